const app = document.getElementById("app");
app.textContent = "test page";
window.pageFacts = { secure: window.isSecureContext, uuid: typeof crypto.randomUUID };
