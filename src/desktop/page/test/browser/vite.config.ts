import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';

// The harnesses of the browser tests (the engine's and the dialogs'), built apart from the page.
export default defineConfig({
  root: import.meta.dirname,
  base: '/harness/',
  plugins: [preact()],
  build: {
    outDir: '../../../../../build/page-harness',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: { input: ['harness.html', 'dialogs.html'] },
  },
  worker: { format: 'es' },
  logLevel: 'warn',
});
