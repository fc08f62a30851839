import { defineConfig } from 'vite';

// The engine harness of the browser tests, built apart from the page.
export default defineConfig({
  root: import.meta.dirname,
  base: '/harness/',
  build: {
    outDir: '../../../../../build/page-harness',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: { input: 'harness.html' },
  },
  worker: { format: 'es' },
  logLevel: 'warn',
});
