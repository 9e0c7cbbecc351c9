// SPDX-License-Identifier: MIT
// The generated sites' protected copies (tests/e2e/sites) in a private window of Firefox, served
// over http. Firefox ESR runs service workers there: one password, and everything works as in a
// normal window. With the workers of private windows refused (as earlier versions did), the page
// opens its files itself, and all works but MkDocs' search, which runs in a web worker.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { useBrowser } from './harness.mjs';
import { SITE_NAMES } from './sites/build.mjs';
import { measureProtectedSite } from './sites/checks.mjs';
import { WITH_WORKER, pageOpens } from './sites/no-worker.mjs';
import { protectedSites } from './sites/protect.mjs';
import { serveFolder } from './static-server.mjs';

const PASSWORD = 'tide-lamp-kite 47';
const copies = protectedSites(PASSWORD);
const served = Object.fromEntries(SITE_NAMES.map((name) => [name, serveFolder(copies[name])]));

const PRIVATE = { 'browser.privatebrowsing.autostart': true };

describe('a private window of Firefox', () => {
  const browserTest = useBrowser({ browser: 'firefox', firefoxPrefs: PRIVATE });
  for (const name of SITE_NAMES) {
    it(`opens the ${name} site's protected copy with one password, everything through the worker`, async () => {
      const page = await browserTest().newPage();
      assert.deepEqual(await measureProtectedSite(page, name, served[name](), PASSWORD), WITH_WORKER);
    });
  }
});

describe('a private window of Firefox that refuses service workers', () => {
  const browserTest = useBrowser({ browser: 'firefox',
    firefoxPrefs: { ...PRIVATE, 'dom.serviceWorkers.privateBrowsing.enabled': false } });
  for (const name of SITE_NAMES) {
    it(`opens the ${name} site's protected copy with one password, the page opening its files itself`, async () => {
      const page = await browserTest().newPage();
      assert.deepEqual(await measureProtectedSite(page, name, served[name](), PASSWORD), pageOpens(name));
    });
  }
});
