// SPDX-License-Identifier: MIT
// A site written by `zor protect -r -o OUT SITE`, served from OUT over http as it would be
// published: once unlocked, each page shows with the style sheet, image and script sealed beside
// it, which the copy's service worker opens; the second page opens without asking again.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { it } from 'node:test';
import { WAIT_MS, forEachBrowser, writeFile } from './harness.mjs';
import { serveFolder } from './static-server.mjs';
import { zorTool } from './zor-tool.mjs';

const PASSWORD = 'x3/Kp9-ZqR2mWv8/Lt4c';
// A 1×1 PNG.
const DOT = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64');

// A page that uses a style sheet, an image and a script, all at paths relative to it.
function pageUsing(up) {
  return '<html><head><meta charset="utf-8"><title>Site</title>'
    + `<link rel="stylesheet" href="${up}css/style.css"></head>`
    + `<body><p id="t">styled</p><img id="dot" src="${up}img/dot.png" alt="">`
    + `<p id="s"></p><script src="${up}js/sub/app.js"></script></body></html>`;
}

// The site in SITE, protected into OUT (both new folders); returns OUT.
function publishedSite() {
  const site = path.join(path.dirname(writeFile('marker', '').path), `site-${process.pid}-${Date.now()}`);
  const files = {
    'index.html': pageUsing(''),
    'sub/page.html': pageUsing('../'),
    'css/style.css': '#t { color: rgb(1, 2, 3); }\n',
    'img/dot.png': DOT,
    'js/sub/app.js': "document.getElementById('s').textContent = 'script ran';\n",
  };
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
    fs.writeFileSync(path.join(site, name), bytes);
  }
  const output = `${site}-out`;
  const result = spawnSync(zorTool(), ['protect', '-q', '--iterations', '100000', '-r', '-o', output, site],
    { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  // Fewer iterations than recommended are warned of; nothing else may be said.
  assert.equal(result.status, 0, result.stderr);
  assert.doesNotMatch(result.stderr, /^(?!zor: warning:).+/m);
  return output;
}

const served = serveFolder(publishedSite());

forEachBrowser((browserName, browserTest) => {
  it('each page of the published copy shows with its style sheet, image and script', async () => {
    const test = browserTest();
    for (const name of ['index.html', 'sub/page.html']) {
      const page = await test.newPage();
      await page.goto(served(name));
      // The first page asks; the next opens with the key kept for the session.
      if (name === 'index.html') {
        await page.fill('#zor-password', PASSWORD);
        await page.click('#zor-open');
      }
      await page.waitForFunction(() => document.getElementById('s')?.textContent === 'script ran', null,
        { timeout: WAIT_MS });
      const shown = await page.evaluate(async () => {
        const dot = document.getElementById('dot');
        if (!dot.complete) await new Promise((resolve) => { dot.onload = resolve; dot.onerror = resolve; });
        return {
          color: getComputedStyle(document.getElementById('t')).color,
          width: dot.naturalWidth,
        };
      });
      assert.deepEqual(shown, { color: 'rgb(1, 2, 3)', width: 1 }, `${browserName}: ${name}`);
      await page.close();
    }
  });
});
