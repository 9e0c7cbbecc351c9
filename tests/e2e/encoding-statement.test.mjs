// SPDX-License-Identifier: MIT
// Regression, non-ASCII content in every form of the page's output statement: "only crypt",
// the new window, and the fallbacks of a browser without TextDecoder. Declared UTF-8 and
// windows-1251 content decode alike in all of them.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  forEachBrowser,
  openStrongWithPassword,
  openWithPassword,
  submitPassword,
  textOf,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';
import {
  MIXED,
  UTF8_DECLARED,
  WINDOWS_1251_DECLARED,
  pageBytes,
  windows1252,
} from './encoding-fixtures.mjs';

forEachBrowser((browserName, browserTest) => describe('every form of the output statement', () => {
  // The three other forms of the statement: "only crypt" on load, and the new window.
  const MODES = [
    { name: 'only crypt', options: { onlyCrypt: true } },
    { name: 'new window', options: { password: 'enc-2', newWindow: true, width: '500 ', height: '400 ' } },
    { name: 'only crypt in a new window', options: { onlyCrypt: true, newWindow: true } },
  ];
  for (const mode of MODES) {
    it(`decodes UTF-8 and windows-1251 content alike with ${mode.name}`, async () => {
      const test = browserTest();
      for (const fixture of [UTF8_DECLARED, WINDOWS_1251_DECLARED]) {
        const protectedPage = writeProtectedPage(pageBytes({ ...fixture, title: 'T' }), mode.options);
        const page = await test.newPage();
        const shownIn = mode.options.newWindow ? test.nextWindow() : Promise.resolve(page);
        await page.goto(protectedPage.url);
        if (!mode.options.onlyCrypt) await submitPassword(page, mode.options.password);
        const target = await shownIn;
        assert.ok(target, 'no window with the content');
        assert.equal(await textOf(target, 't'), fixture.text);
      }
    });
  }
}));

// What only Chromium's driver can arrange: a browser without TextDecoder, and a count of
// navigations.
describe('chromium: the decoder\'s fallbacks', () => {
  const browserTest = useBrowser();

  // Long enough that the strong page's fallback joins several slices of bytes.
  const latin = 'Grüße aus Köln: façade, naïve. '.repeat(400);
  for (const { format, open } of [
    { format: 'classic', open: openWithPassword },
    { format: 'strong', open: openStrongWithPassword },
  ]) {
    it(`a browser without TextDecoder still gets one character per byte (${format} page)`, async () => {
      const test = browserTest();
      await test.context.addInitScript(() => {
        delete window.TextDecoder;
      });
      const protectedPage = writeProtectedPage(
        pageBytes({ head: '<meta charset="iso-8859-1">', title: 'T', text: latin, encode: windows1252 }),
        { password: 'enc-4', strong: format === 'strong' },
      );
      const page = await test.newPage();
      await open(page, protectedPage.url, 'enc-4');
      assert.equal(await page.evaluate(() => typeof TextDecoder), 'undefined');
      assert.equal(await textOf(page, 't'), latin);
    });
  }

  it('a charset declared by the content neither reloads nor re-decodes the page', async () => {
    // The content declares UTF-8 again, behind the protected page's own declaration.
    const test = browserTest();
    const protectedPage = writeProtectedPage(pageBytes({ ...UTF8_DECLARED, title: 'T' }), { password: 'enc-3' });
    const page = await test.newPage();
    let navigations = 0;
    page.on('framenavigated', (frame) => {
      if (frame === page.mainFrame()) navigations += 1;
    });
    await page.goto(protectedPage.url);
    const afterLoad = navigations;
    await page.evaluate(() => {
      window.zorNotReloaded = true;
    });
    await submitPassword(page, 'enc-3');
    await page.waitForFunction(() => document.readyState === 'complete', null, { timeout: WAIT_MS });
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.zorNotReloaded), true, 'the page was reloaded');
    assert.equal(navigations, afterLoad, 'the page navigated again');
    assert.equal(await textOf(page, 't'), MIXED);
  });
});
