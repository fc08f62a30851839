// The shell's global interface, placed in the page before its own scripts run.
// invoke(name, argumentsOrBytes, {headers}) posts one call to the shell's command channel and
// answers its JSON value or bytes; a failure rejects with the shell's text.
(() => {
  const channel = "ipc://localhost/";
  const isBytes = (value) =>
    value instanceof ArrayBuffer || ArrayBuffer.isView(value) || value instanceof Blob;

  async function invoke(name, payload, options) {
    const headers = Object.assign({}, options && options.headers);
    let body;
    if (isBytes(payload)) {
      headers["Content-Type"] = "application/octet-stream";
      body = payload;
    } else {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(payload === undefined ? {} : payload);
    }
    let response;
    try {
      response = await fetch(channel + encodeURIComponent(name), { method: "POST", headers, body });
    } catch (error) {
      throw String(error);
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/json")) return response.json();
    return new Uint8Array(await response.arrayBuffer());
  }

  Object.defineProperty(window, "__KAVRIN_SHELL__", {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
