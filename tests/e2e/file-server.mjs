// SPDX-License-Identifier: MIT
// A static server for the browser tests: the files below a folder over http on 127.0.0.1 (a port
// of its own, so an origin of its own), with the Content-Type of their names, single Range requests
// answered 206 as a web server does, nothing cached, and every request kept in `requests` (its
// path and Range header), so that a test can see what the browser, or a service worker, asked for.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.png': 'image/png', '.webm': 'video/webm', '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

// The bytes a Range header asks of `size`: [from, to) or 'unsatisfiable'; null: the whole.
function asked(range, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(range ?? '');
  if (!match || (match[1] === '' && match[2] === '')) return null;
  if (match[1] === '') return Number(match[2]) === 0 ? 'unsatisfiable' : [Math.max(0, size - Number(match[2])), size];
  const from = Number(match[1]);
  const last = match[2] === '' ? size - 1 : Math.min(size - 1, Number(match[2]));
  if (last < from && match[2] !== '') return null;
  return from >= size ? 'unsatisfiable' : [from, last + 1];
}

// Serves `folder`; `headersFor(path)` gives headers to add to the answer for a path (a policy, for
// instance). Resolves with { origin, url(file), requests, close() }.
export async function serveFolder(folder, headersFor = () => ({})) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const wanted = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requests.push({ path: wanted, range: request.headers.range ?? null });
    const file = path.join(folder, wanted);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      // The browser asks for a favicon by itself.
      response.writeHead(wanted === '/favicon.ico' ? 204 : 404).end();
      return;
    }
    const bytes = fs.readFileSync(file);
    const headers = { 'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store',
      'accept-ranges': 'bytes', ...headersFor(wanted) };
    const range = asked(request.headers.range, bytes.length);
    if (range === 'unsatisfiable') {
      response.writeHead(416, { ...headers, 'content-range': `bytes */${bytes.length}` }).end();
    } else if (range) {
      const [from, to] = range;
      response.writeHead(206, { ...headers, 'content-range': `bytes ${from}-${to - 1}/${bytes.length}` })
        .end(bytes.subarray(from, to));
    } else {
      response.writeHead(200, headers).end(bytes);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    requests,
    url: (file) => `${origin}/${file}`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
