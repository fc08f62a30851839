import { useEffect, useState } from 'preact/hooks';

// Windows wider than 900 px show the three panels side by side; narrower ones one panel at a time.
export const WIDE = '(min-width: 901px)';

export function useWide(): boolean {
  const query = typeof matchMedia === 'function' ? matchMedia(WIDE) : null;
  const [wide, setWide] = useState(query?.matches ?? true);
  useEffect(() => {
    if (!query) return;
    const listen = () => setWide(query.matches);
    query.addEventListener('change', listen);
    return () => query.removeEventListener('change', listen);
  }, []);
  return wide;
}
