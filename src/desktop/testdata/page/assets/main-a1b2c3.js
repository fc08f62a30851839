const violations = [];
// The eval probe below is the one refusal expected.
document.addEventListener("securitypolicyviolation", (event) => {
  if (event.blockedURI !== "eval") violations.push(event.violatedDirective + " " + event.blockedURI);
});
let evalBlocked = false;
try {
  eval("1");
} catch {
  evalBlocked = true;
}
document.getElementById("app").textContent = "test page";
window.pageFacts = { secure: window.isSecureContext, uuid: typeof crypto.randomUUID, evalBlocked, violations };
