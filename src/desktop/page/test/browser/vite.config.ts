import preact from '@preact/preset-vite';
import { defineConfig } from 'vite';

// The harnesses of the browser tests, built apart from the page: the engine's, and the 3-D view's.
export default defineConfig({
  root: import.meta.dirname,
  base: '/harness/',
  plugins: [preact()],
  build: {
    outDir: '../../../../../build/page-harness',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: { input: ['harness.html', 'solid.html'] },
  },
  worker: { format: 'es' },
  logLevel: 'warn',
});
