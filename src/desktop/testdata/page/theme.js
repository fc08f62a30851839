document.documentElement.dataset.theme = localStorage.getItem("kv-theme") || "light";
