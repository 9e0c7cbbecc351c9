// SPDX-License-Identifier: MIT
// Regression, a form in non-ASCII content: it submits its fields in the document's encoding
// (letters the encoding has as their bytes, others as character references), so the decoded
// page, which takes the original's encoding, submits exactly what the original submits.
// Chromium and Firefox alike.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { WAIT_MS, forEachBrowser, openWithPassword, writeFile, writeProtectedPage } from './harness.mjs';
import {
  JAPANESE,
  MIXED,
  RUSSIAN,
  iconv,
  pageBytes,
  utf16le,
  utf8,
  windows1251,
} from './encoding-fixtures.mjs';

forEachBrowser((browserName, browserTest) => {
  describe('a form in the content submits what the original submits', () => {
    const FORMS = [
      { name: 'undeclared Shift_JIS', encode: iconv('SHIFT_JIS'), text: JAPANESE.slice(0, 40) },
      { name: 'declared windows-1251', head: '<meta charset="windows-1251">', encode: windows1251, text: RUSSIAN },
      { name: 'undeclared UTF-8', encode: utf8, text: MIXED },
      { name: 'UTF-16LE with a byte-order mark', encode: utf16le, prefix: Buffer.from([0xff, 0xfe]), text: MIXED },
    ];
    // Russian and Japanese letters: each page's encoding lacks some of them.
    const TYPED = 'Привет 日本語 ok';
    for (const fixture of FORMS) {
      it(fixture.name, async () => {
        const test = browserTest();
        const target = writeFile('target.html', '<html><body><p id="t">sent</p></body></html>');
        const body = `<form id="f" action="${target.url}" method="get"><input name="q">`
          + '<input type="submit" id="send" value="Send"></form>';
        const protectedPage = writeProtectedPage(pageBytes({ ...fixture, body, title: 'Form' }), { password: 'form-1' });
        const page = await test.newPage();

        const submitted = async () => {
          await page.fill('input[name="q"]', TYPED);
          await page.click('#send');
          await page.waitForFunction(() => document.getElementById('t')?.textContent === 'sent', null,
            { timeout: WAIT_MS });
          return new URL(page.url()).search;
        };
        await page.goto(protectedPage.original.url);
        const direct = await submitted();
        assert.match(direct, /^\?q=/);

        await openWithPassword(page, protectedPage.url, 'form-1');
        assert.equal(await submitted(), direct);
      });
    }
  });

});
