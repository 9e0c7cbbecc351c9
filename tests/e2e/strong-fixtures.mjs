// SPDX-License-Identifier: MIT
// What the strong page's browser tests share: one content, its page, and that page served over http.
import fs from 'node:fs';
import http from 'node:http';
import { after, before } from 'node:test';
import { writeProtectedPage } from './harness.mjs';

export const CONTENT = '<html><head><meta charset="utf-8"><title>Strong</title></head>'
  + '<body><p id="t">Secret text: привет, 日本語</p></body></html>';

export function strongPage(content, options) {
  return writeProtectedPage(content, { strong: true, ...options });
}

// Serves a strong page with `password` over http on 127.0.0.1 for the tests of the enclosing
// block; the returned function gives its address under `host`.
export function servedPage(password) {
  let server;
  before(async () => {
    const protectedPage = strongPage(CONTENT, { password });
    server = http.createServer((request, response) => {
      if (new URL(request.url, 'http://x').pathname !== '/page.html') {
        response.writeHead(204).end();  // the browser's question for a favicon, among others
        return;
      }
      response.writeHead(200, { 'content-type': 'text/html' }).end(fs.readFileSync(protectedPage.path));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  });
  after(() => server.close());
  return (host) => `http://${host}:${server.address().port}/page.html`;
}
