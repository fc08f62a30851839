// The solid module's Emscripten glue: an ES module whose default export is the module factory.
declare module 'opencascade.js/dist/opencascade.wasm.js' {
  const factory: (settings: Record<string, unknown>) => Promise<Record<string, any>>;
  export default factory;
}
