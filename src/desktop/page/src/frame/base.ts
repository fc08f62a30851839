// The page's base address: the meta element 'kv-home' (else './') resolved against the document.
export function pageBase(document: Document): URL {
  const home = document.querySelector('meta[name="kv-home"]')?.getAttribute('content') ?? './';
  return new URL(home, document.baseURI);
}
