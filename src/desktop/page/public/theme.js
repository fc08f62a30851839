// Applies a stored light or system appearance before the first paint; dark needs no attribute.
try {
  var theme = localStorage.getItem("kv-theme");
  if (theme === "light" || theme === "system") {
    document.documentElement.setAttribute("data-theme", theme);
  }
} catch (error) {
  // Storage that cannot be read leaves the default appearance.
}
