// Regression, non-ASCII content declared by its own meta tag: once decoded, the page shows the
// text and title that the original shows when the same browser opens it directly, and has the
// same encoding. The declaration counts where the browsers' prescan finds it. Chromium and
// Firefox alike.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  forEachBrowser,
  openWithPassword,
  submitPassword,
  textOf,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';
import {
  LATIN,
  MIXED,
  RUSSIAN,
  compareWithOriginal,
  pageBytes,
  utf8,
  windows1251,
  windows1252,
} from './encoding-fixtures.mjs';

const CASES = [
  { name: 'UTF-8 declared with meta charset', head: '<meta charset="utf-8">', text: MIXED, encode: utf8 },
  {
    name: 'UTF-8 declared with http-equiv, upper case, unquoted',
    head: '<META HTTP-EQUIV=Content-Type CONTENT="text/html; Charset=UTF-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'windows-1251 declared with http-equiv',
    head: '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  { name: 'windows-1251 declared with meta charset', head: '<meta charset=\'cp1251\'>', text: RUSSIAN, encode: windows1251 },
  { name: 'Latin-1 declared as iso-8859-1', head: '<meta charset="iso-8859-1">', text: LATIN, encode: windows1252 },
  {
    name: 'a declaration inside a comment is ignored',
    head: '<!-- <meta charset="windows-1251"> --><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'a declaration inside another tag\'s attribute is ignored',
    head: '<link rel="x" title="<meta charset=windows-1251>"><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'content without charset= declares nothing',
    head: '<meta http-equiv="Content-Type" content="text/html"><meta charset="windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration inside a script is ignored',
    head: '<script>var example = \'<meta charset="windows-1251">\';</script><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'a declaration behind more than 1024 bytes of head counts',
    head: `<style>/* ${'-'.repeat(1500)} */</style><script>var s = "${'x'.repeat(300)}";</script><meta charset="windows-1251">`,
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration in the body within 1024 bytes counts',
    body: '<p>intro</p><meta charset="windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration in the body behind 1024 bytes is ignored',
    body: `<p>${'padding '.repeat(140)}</p><meta charset="windows-1251">`,
    text: MIXED,
    encode: utf8,
  },
  { name: 'an unknown charset label falls back', head: '<meta charset="x-no-such-charset">', text: MIXED, encode: utf8 },
  { name: 'a declared UTF-16 means UTF-8', head: '<meta charset="utf-16">', text: MIXED, encode: utf8 },
];

forEachBrowser((browserName, browserTest) => describe('the decoded page shows what the original shows', () => {
  for (const fixture of CASES) {
    it(fixture.name, async () => {
      await compareWithOriginal(browserTest(), fixture);
    });
  }
}));

const UTF8_DECLARED = CASES.find((fixture) => fixture.name === 'UTF-8 declared with meta charset');
const WINDOWS_1251_DECLARED = CASES.find((fixture) => fixture.name === 'windows-1251 declared with http-equiv');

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

  it('a browser without TextDecoder still gets one character per byte', async () => {
    const test = browserTest();
    await test.context.addInitScript(() => {
      delete window.TextDecoder;
    });
    const latin = 'Grüße aus Köln: façade, naïve';
    const protectedPage = writeProtectedPage(
      pageBytes({ head: '<meta charset="iso-8859-1">', title: 'T', text: latin, encode: windows1252 }),
      { password: 'enc-4' },
    );
    const page = await test.newPage();
    await openWithPassword(page, protectedPage.url, 'enc-4');
    assert.equal(await page.evaluate(() => typeof TextDecoder), 'undefined');
    assert.equal(await textOf(page, 't'), latin);
  });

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
