import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';

// The engine, views, dialogs and 3-D view harnesses of the browser tests, built apart from the page.
export default defineConfig({
  root: import.meta.dirname,
  base: '/harness/',
  plugins: [preact()],
  build: {
    outDir: '../../../../../build/page-harness',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: { input: ['harness.html', 'views.html', 'dialogs.html', 'solid.html'] },
  },
  worker: { format: 'es' },
  logLevel: 'warn',
});
