// SPDX-License-Identifier: MIT
// Sites as MkDocs, Sphinx and Hugo build them (tests/e2e/sites), the same bytes on every build,
// served from 127.0.0.1 in Chromium and Firefox. The original: every request of every page loads,
// the generator's own search finds a page by one of its words, pictures, font, PDF and feed are
// there, the video plays and seeks. The copy `zor protect -r -o` writes of it: one password on the
// first page, a link from there opens the next page without asking again, and then all of that
// works there as well, its files opened by the copy's service worker.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { forEachBrowser } from './harness.mjs';
import { buildSite, SITE_NAMES } from './sites/build.mjs';
import { checkProtectedSiteFeatures, checkSiteFeatures, visitAll } from './sites/checks.mjs';
import { serveFolder } from './static-server.mjs';
import { zorTool } from './zor-tool.mjs';

const PASSWORD = 'tide-lamp-kite 47';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-generated-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

// The site's pages, as paths below its folder.
function pagesOf(folder) {
  return fs.readdirSync(folder, { recursive: true }).filter((file) => file.endsWith('.html'))
    .map((file) => file.split(path.sep).join('/')).sort();
}

// Each site built into original/NAME and protected into protected/NAME.
for (const name of SITE_NAMES) {
  const original = path.join(root, 'original', name);
  buildSite(name, original);
  const result = spawnSync(zorTool(), ['protect', '-q', '--iterations', '100000', '-r', '-o',
    path.join(root, 'protected', name), original], { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor protect failed on the ${name} site: ${result.stderr}`);
}

// Each copy of each site at the root of an origin of its own, as it is published: MkDocs' 404 page
// addresses its files from the root.
const served = Object.fromEntries(SITE_NAMES.map((name) => [name, {
  original: serveFolder(path.join(root, 'original', name)),
  protected: serveFolder(path.join(root, 'protected', name)),
}]));

// Every file below `folder` with the SHA-256 of its bytes.
function contentsOf(folder) {
  return Object.fromEntries(fs.readdirSync(folder, { recursive: true }).sort()
    .filter((file) => fs.statSync(path.join(folder, file)).isFile())
    .map((file) => [file, crypto.createHash('sha256').update(fs.readFileSync(path.join(folder, file))).digest('hex')]));
}

it('builds each site to the same bytes every time', () => {
  for (const name of SITE_NAMES) {
    const again = path.join(root, 'again', name);
    buildSite(name, again);
    assert.deepEqual(contentsOf(again), contentsOf(path.join(root, 'original', name)), `the ${name} site`);
  }
});

forEachBrowser((browserName, browserTest) => {
  for (const name of SITE_NAMES) {
    describe(`the ${name} site`, () => {
      it('loads every request of every page, searches, and shows its pictures, font, files and video', async () => {
        const page = await browserTest().newPage();
        const siteUrl = served[name].original();
        const pages = pagesOf(path.join(root, 'original', name));
        assert.deepEqual(await visitAll(page, name, siteUrl, pages), [], 'requests that failed');
        await checkSiteFeatures(page, name, siteUrl);
      });

      it('asks for the password once when protected: a link then opens the next page, and everything works', async () => {
        const page = await browserTest().newPage();
        await checkProtectedSiteFeatures(page, name, served[name].protected(), PASSWORD);
      });
    });
  }
});
