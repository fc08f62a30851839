// A static server for the browser tests: the built page at / (index.html for any unknown path, as
// the desktop program serves it), the engine harness under /harness/ and the deliveries of the
// demo folder under /demo/ (<folder>/index.json lists a folder's files by relative name), every
// HTML answer with the page's policy; and the one way the tests and benchmarks start Chromium.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
};

function scripts(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && /\.m?js$/.test(entry.name)) found.push(join(entry.parentPath, entry.name));
  }
  return found;
}

export function policy(folders) {
  const hashes = folders.flatMap(scripts)
    .map((file) => `'sha256-${createHash('sha256').update(readFileSync(file)).digest('base64')}'`)
    .sort();
  return [
    "default-src 'self'", `script-src 'self' 'wasm-unsafe-eval' ${hashes.join(' ')}`,
    "style-src 'self' 'unsafe-inline'", "img-src 'self' data:", "font-src 'self'",
    "connect-src 'self' ipc: http://ipc.localhost", "worker-src 'self'", "object-src 'none'",
    "base-uri 'none'", "form-action 'none'",
  ].join('; ');
}

// Serves the folders; gives the server's origin.
export async function serve({ page, harness, demo }) {
  const header = policy([page, harness]);
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let file;
    let listing;
    if (path.startsWith('/harness/')) file = join(harness, path.slice('/harness/'.length));
    else if (path.startsWith('/demo/')) {
      file = join(demo, path.slice('/demo/'.length));
      if (file.endsWith('/index.json')) {
        const folder = file.slice(0, -'/index.json'.length);
        listing = readdirSync(folder, { recursive: true, withFileTypes: true })
          .filter((entry) => entry.isFile()).map((entry) => join(entry.parentPath, entry.name).slice(folder.length + 1));
      }
    } else {
      file = join(page, path);
      if (!statSync(file, { throwIfNoEntry: false })?.isFile()) file = join(page, 'index.html');
    }
    if (listing) {
      response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(listing));
      return;
    }
    let body;
    try {
      if (statSync(file).isFile()) body = readFileSync(file);
    } catch {}
    if (!body) {
      response.writeHead(404).end();
      return;
    }
    const type = types[extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, type === 'text/html' ? { 'content-type': type, 'content-security-policy': header }
      : { 'content-type': type }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// Headless Chromium (KAVRIN_CHROMIUM, else Debian's), with `args`; without the sandbox as root.
export function launchChromium(args = []) {
  return chromium.launch({
    executablePath: process.env.KAVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: [...args, ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
}
