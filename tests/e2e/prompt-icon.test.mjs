// SPDX-License-Identifier: MIT
// zor protect --icon in Chromium and Firefox: the prompt's page links the owner's image as a
// data: URL of its bytes, which the browser loads under zor csp's policy, and asks the server for
// no favicon.ico (which this server does not have); without --icon, the page's empty icon does the same.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, it } from 'node:test';
import { forEachBrowser, runZor, waitForStrongPrompt } from './harness.mjs';
import { png, svg } from './sites/assets.mjs';

const PASSWORD = 'lamp-tide-kite 58';

// An icon directory of one 24×24 image, a PNG as Windows Vista's icons hold them.
function ico() {
  const image = png();
  const header = Buffer.alloc(22);
  header.set([0, 0, 1, 0, 1, 0, 24, 24, 0, 0, 1, 0, 32, 0]);
  header.writeUInt32LE(image.length, 14);
  header.writeUInt32LE(header.length, 18);
  return Buffer.concat([header, image]);
}

// Each icon under a name that does not tell what it is: zor goes by the bytes.
const ICONS = [
  { name: 'a PNG', file: 'owner-icon', bytes: png(), type: 'image/png' },
  { name: 'an ICO', file: 'owner-icon.bin', bytes: ico(), type: 'image/x-icon' },
  { name: 'an SVG', file: 'owner-icon.txt', bytes: Buffer.from(svg()), type: 'image/svg+xml' },
  { name: 'none', file: null },
];

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-icon-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

// Each case's page protected into a folder of its own: site/CASE/index.html.
fs.writeFileSync(path.join(root, 'index.html'), '<!DOCTYPE html><html lang="en"><title>Log</title><p>The tide log.</p>');
ICONS.forEach((icon, index) => {
  const args = ['protect', '-q', '--iterations', '100000', '-o', path.join(root, 'site', String(index))];
  if (icon.file) {
    fs.writeFileSync(path.join(root, icon.file), icon.bytes);
    args.push('--icon', path.join(root, icon.file));
  }
  const result = runZor([...args, path.join(root, 'index.html')], { password: PASSWORD });
  assert.equal(result.status, 0, result.stderr);
});
const policy = runZor(['csp']).stdout.trim();

// The pages served with zor's policy; every path asked for is noted, and anything but a page is
// not found: an icon asked of the server fails, as on a site that has none.
const asked = [];
let server;
before(async () => {
  server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    asked.push(pathname);
    const file = path.join(root, 'site', path.normalize(pathname));
    if (!pathname.endsWith('/index.html') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'content-security-policy': policy })
      .end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
});
after(() => new Promise((resolve) => {
  server.closeAllConnections();
  server.close(resolve);
}));

forEachBrowser((browserName, browserTest) => {
  ICONS.forEach((icon, index) => {
    it(`shows the prompt with ${icon.name === 'none' ? 'its empty icon' : `the owner's icon, ${icon.name},`} `
      + 'and asks the server for no favicon.ico', async () => {
      const page = await browserTest().newPage();
      const requests = [];
      const failed = [];
      page.on('request', (request) => requests.push(request.url()));
      page.on('requestfailed', (request) => failed.push(request.url()));
      asked.length = 0;
      const address = `http://127.0.0.1:${server.address().port}/${index}/index.html`;
      await page.goto(address);
      await waitForStrongPrompt(page);
      // The browser asks for its icon, if at all, once the page has loaded.
      await page.waitForFunction(() => document.readyState === 'complete');
      await new Promise((resolve) => setTimeout(resolve, 500));
      const url = icon.file ? `data:${icon.type};base64,${icon.bytes.toString('base64')}` : 'data:,';
      assert.deepEqual(asked, [`/${index}/index.html`], 'what the server was asked for');
      assert.deepEqual(failed, [], 'requests that failed');
      assert.deepEqual(requests.filter((request) => !request.startsWith('data:')), [address]);
      // Firefox tells its page of the icon it loads: the data: URL.
      if (browserName === 'firefox') assert.deepEqual(requests, [address, url]);
      // The icon as the page links it, and what it is as an image under the page's policy.
      const seen = await page.evaluate(async () => {
        const links = [...document.querySelectorAll('link[rel~="icon"]')].map((link) => link.href);
        const image = new Image();
        image.src = links[0];
        await image.decode().catch(() => {});
        const bytes = new Uint8Array(await (await fetch(links[0])).arrayBuffer());
        return { links, width: image.naturalWidth, bytes: [...bytes] };
      });
      assert.deepEqual(seen.links, [url]);
      assert.deepEqual(Buffer.from(seen.bytes), icon.file ? icon.bytes : Buffer.alloc(0));
      if (icon.file) assert.ok(seen.width > 0, 'the icon shows as an image');
    });
  });
});
