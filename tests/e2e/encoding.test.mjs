// SPDX-License-Identifier: MIT
// Regression, non-ASCII content: once decoded, the page shows the text that the original file
// shows when Chromium opens it directly, whatever its encoding.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  nextWindow,
  openWithPassword,
  submitPassword,
  textOf,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';

const browserTest = useBrowser();

// windows-1251 bytes of ASCII and Russian letters (А to я, Ё, ё).
function windows1251(text) {
  const bytes = [];
  for (const c of text) {
    const code = c.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (code >= 0x410 && code <= 0x44f) bytes.push(code - 0x410 + 0xc0);
    else if (c === 'Ё') bytes.push(0xa8);
    else if (c === 'ё') bytes.push(0xb8);
    else throw new Error(`no windows-1251 byte for ${c}`);
  }
  return Buffer.from(bytes);
}

// windows-1252 bytes: Latin-1 letters as themselves, the euro sign as 0x80.
function windows1252(text) {
  return Buffer.from([...text].map((c) => (c === '€' ? 0x80 : c.codePointAt(0))).map((code) => {
    if (code > 0xff) throw new Error(`no windows-1252 byte for code ${code}`);
    return code;
  }));
}

const utf8 = (text) => Buffer.from(text, 'utf8');
const utf16le = (text) => Buffer.from(text, 'utf16le');

// A page with a title and a paragraph #t, encoded with `encode`; `head` goes first in <head>.
// `body` goes first in <body>.
function pageBytes({ head = '', body = '', title, text, encode, prefix = Buffer.alloc(0) }) {
  const html = `<html><head>${head}<title>${title}</title></head>`
    + `<body>${body}<h1>Heading</h1><p id="t">${text}</p></body></html>`;
  return Buffer.concat([prefix, encode(html)]);
}

const MIXED = 'café – Привет, мир – 日本語 – 😀 – naïve façade';
const RUSSIAN = 'Съешь же ещё этих мягких французских булок, Ёжик';
const LATIN = 'Grüße aus Köln: façade, naïve, crème brûlée? Preis 5 €';

const CASES = [
  { name: 'UTF-8 declared with meta charset', head: '<meta charset="utf-8">', text: MIXED, encode: utf8 },
  {
    name: 'UTF-8 declared with http-equiv, upper case, unquoted',
    head: '<META HTTP-EQUIV=Content-Type CONTENT="text/html; Charset=UTF-8">',
    text: MIXED,
    encode: utf8,
  },
  { name: 'UTF-8 without declaration', text: MIXED, encode: utf8 },
  { name: 'UTF-8 with a byte-order mark', text: MIXED, encode: utf8, prefix: Buffer.from([0xef, 0xbb, 0xbf]) },
  {
    name: 'byte-order mark wins over a declared charset',
    head: '<meta charset="windows-1251">',
    text: MIXED,
    encode: utf8,
    prefix: Buffer.from([0xef, 0xbb, 0xbf]),
  },
  { name: 'UTF-16LE with a byte-order mark', text: MIXED, encode: utf16le, prefix: Buffer.from([0xff, 0xfe]) },
  {
    name: 'windows-1251 declared with http-equiv',
    head: '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  { name: 'windows-1251 declared with meta charset', head: '<meta charset=\'cp1251\'>', text: RUSSIAN, encode: windows1251 },
  { name: 'Latin-1 declared as iso-8859-1', head: '<meta charset="iso-8859-1">', text: LATIN, encode: windows1252 },
  { name: 'Latin-1 without declaration', text: LATIN, encode: windows1252 },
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

const UTF8_DECLARED = CASES.find((fixture) => fixture.name === 'UTF-8 declared with meta charset');
const WINDOWS_1251_DECLARED = CASES.find((fixture) => fixture.name === 'windows-1251 declared with http-equiv');

// Title and text of a page opened directly from its file.
async function shownDirectly(page, url) {
  await page.goto(url);
  return { title: await page.title(), text: await textOf(page, 't') };
}

describe('the decoded page shows the original\'s text', () => {
  for (const fixture of CASES) {
    it(fixture.name, async () => {
      const test = browserTest();
      const title = `Title ${fixture.text.slice(0, 12)}`;
      const protectedPage = writeProtectedPage(pageBytes({ ...fixture, title }), { password: 'enc-1' });
      const page = await test.newPage();

      const direct = await shownDirectly(page, protectedPage.original.url);
      // The direct view is the reference; make sure it is itself what the file means.
      assert.deepEqual(direct, { title, text: fixture.text });

      await openWithPassword(page, protectedPage.url, 'enc-1');
      assert.equal(await textOf(page, 't'), direct.text);
      assert.equal(await page.title(), direct.title);
    });
  }

  // The three forms of the statement: the page itself by password, by "only crypt" on load,
  // and the new window.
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
        const shown = mode.options.newWindow ? nextWindow(test.context) : Promise.resolve(page);
        await page.goto(protectedPage.url);
        if (!mode.options.onlyCrypt) await submitPassword(page, mode.options.password);
        const target = await shown;
        assert.ok(target, 'no window with the content');
        assert.equal(await textOf(target, 't'), fixture.text);
      }
    });
  }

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
    // The protected page itself declares windows-1251; the content declares UTF-8.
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
