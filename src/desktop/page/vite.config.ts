import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

// The page is built into out/desktop, which the desktop program embeds. No inline script may
// appear in index.html (the served policy allows only hashed script files), so the module-preload
// polyfill is off; the module store gets a chunk of its own, which index.html preloads.
export default defineConfig({
  base: '/',
  plugins: [preact()],
  build: {
    outDir: '../../../out/desktop',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        manualChunks: (id: string) => (id.includes('/src/engine/store/') ? 'store' : undefined),
      },
    },
  },
  worker: { format: 'es' },
  test: {
    environment: 'happy-dom',
    include: ['test/page/**/*.test.{ts,tsx}'],
  },
});
