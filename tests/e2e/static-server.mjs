// SPDX-License-Identifier: MIT
// A folder served over http on 127.0.0.1 as a plain static host serves a published site: a
// folder's address gives its index.html, each file goes with its media type, and a Range
// request gets its part (206), as a video that seeks asks for.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before } from 'node:test';

const MEDIA_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.json': 'application/json',
  '.xml': 'application/xml',
  '.txt': 'text/plain; charset=utf-8',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.pdf': 'application/pdf',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.webm': 'video/webm',
  '.mp4': 'video/mp4',
  '.gz': 'application/gzip',
};

// The file a request's path names below `root`, or null.
function fileFor(root, pathname) {
  let wanted;
  try {
    wanted = path.join(root, path.normalize(decodeURIComponent(pathname)));
  } catch {
    return null;
  }
  if (wanted !== root && !wanted.startsWith(root + path.sep)) return null;
  if (fs.existsSync(wanted) && fs.statSync(wanted).isDirectory()) wanted = path.join(wanted, 'index.html');
  return fs.existsSync(wanted) && fs.statSync(wanted).isFile() ? wanted : null;
}

// The one range of "bytes=A-B", "bytes=A-" or "bytes=-N" within `size`; null when it lies past the
// end; undefined for any other header (several ranges, say), which is answered with the whole file.
function byteRange(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return undefined;
  let start;
  let end;
  if (match[1] === '') {
    start = Math.max(0, size - Number(match[2]));
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  }
  return start <= end && start < size ? { start, end } : null;
}

export function handleStatic(root, request, response) {
  const { pathname } = new URL(request.url, 'http://127.0.0.1');
  if (pathname === '/favicon.ico') {
    response.writeHead(204).end();  // the browser asks for one by itself
    return;
  }
  const file = fileFor(root, pathname);
  if (!file) {
    response.writeHead(404).end();
    return;
  }
  const size = fs.statSync(file).size;
  const headers = {
    'content-type': MEDIA_TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'accept-ranges': 'bytes',
  };
  const range = request.headers.range === undefined ? undefined : byteRange(request.headers.range, size);
  if (range === undefined) {
    response.writeHead(200, { ...headers, 'content-length': size });
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(file).pipe(response);
    return;
  }
  if (range === null) {
    response.writeHead(416, { 'content-range': `bytes */${size}` }).end();
    return;
  }
  response.writeHead(206, {
    ...headers,
    'content-length': range.end - range.start + 1,
    'content-range': `bytes ${range.start}-${range.end}/${size}`,
  });
  if (request.method === 'HEAD') response.end();
  else fs.createReadStream(file, range).pipe(response);
}

// Serves `root` for the tests of the file (or describe block) it is called in, with `headers`
// added to every answer (a Content-Security-Policy, say); returns a function that gives the
// address of a path below it: served('index.html'), or of the folder itself.
export function serveFolder(root, headers = {}) {
  let server;
  before(async () => {
    server = http.createServer((request, response) => {
      for (const [name, value] of Object.entries(headers)) response.setHeader(name, value);
      handleStatic(root, request, response);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  });
  after(() => new Promise((resolve) => {
    server.closeAllConnections();
    server.close(resolve);
  }));
  return (file = '') => `http://127.0.0.1:${server.address().port}/${file}`;
}
