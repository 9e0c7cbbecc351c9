// SPDX-License-Identifier: MIT
// The protected page in Chromium: password mode, "only crypt", the checksum alerts, the
// alphabet the page carries and a content at the size limit.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  cipherAlphabet,
  contentRoom,
  damageProtectedPage,
  openWithPassword,
  protectStatus,
  submitPassword,
  textOf,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';

const browserTest = useBrowser();

const SIMPLE_PAGE = '<html><head><title>Plain page</title></head>'
  + '<body><p id="t">The quick brown fox jumps over the lazy dog.</p></body></html>';

describe('password mode', () => {
  it('shows the content after the right password', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(SIMPLE_PAGE, { password: 'Secret-42' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    assert.equal(await page.locator('body').innerText().then((text) => text.includes('Enter Password:')), true);
    assert.equal(await page.textContent('a'), 'powered by Zor-html');
    await submitPassword(page, 'Secret-42');
    assert.equal(await textOf(page, 't'), 'The quick brown fox jumps over the lazy dog.');
    assert.equal(await page.title(), 'Plain page');
    assert.deepEqual(test.dialogs, []);
  });

  it('answers a wrong password with "password wrong..." and keeps the form for another try', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(SIMPLE_PAGE, { password: 'Secret-42' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    for (const wrong of ['Secret-43', 'secret-42', 'Secret-4', '']) {
      const before = test.dialogs.length;
      await submitPassword(page, wrong);
      await test.waitForDialogs(before + 1);
      assert.deepEqual(test.dialogs[before], { type: 'alert', message: 'password wrong...' });
      assert.equal(await page.locator('#t').count(), 0, `content shown for a wrong password`);
      assert.equal(await page.locator('form[name="intpsw"]').count(), 1);
    }
    await submitPassword(page, 'Secret-42');
    assert.equal(await textOf(page, 't'), 'The quick brown fox jumps over the lazy dog.');
  });

  it('carries the writer\'s alphabet as deci', async () => {
    const test = browserTest();
    const alphabet = cipherAlphabet();
    assert.equal(alphabet.length, 94);
    const page = await test.newPage();
    for (const onlyCrypt of [false, true]) {
      const protectedPage = writeProtectedPage(SIMPLE_PAGE, { password: 'x', onlyCrypt });
      // The script's globals stay with the window after the content has been written.
      await page.goto(protectedPage.url);
      assert.equal(await page.evaluate(() => deci), alphabet);  // eslint-disable-line no-undef -- the page's own
    }
  });

  it('opens with every character of the alphabet in the password', async () => {
    // Each character numbers a key byte by its position in deci: the writer's and the page's
    // numbering must agree for all 94, the quote and the backslash included.
    const test = browserTest();
    const alphabet = cipherAlphabet();
    const page = await test.newPage();
    for (let start = 0; start < alphabet.length; start += 32) {
      const password = alphabet.slice(start, start + 32);
      const protectedPage = writeProtectedPage(SIMPLE_PAGE, { password });
      await openWithPassword(page, protectedPage.url, password);
      assert.equal(await textOf(page, 't'), 'The quick brown fox jumps over the lazy dog.');
    }
    assert.deepEqual(test.dialogs, []);
  });
});

describe('only crypt', () => {
  it('decodes itself on load, without a password', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(SIMPLE_PAGE, { onlyCrypt: true });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    assert.equal(await textOf(page, 't'), 'The quick brown fox jumps over the lazy dog.');
    assert.equal(await page.textContent('a'), 'powered by Zor-html');
    assert.deepEqual(test.dialogs, []);
  });

  it('answers a damaged page with "bad crc..." and shows nothing', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(SIMPLE_PAGE, { onlyCrypt: true });
    damageProtectedPage(protectedPage.path);
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    await test.waitForDialogs(1);
    assert.deepEqual(test.dialogs, [{ type: 'alert', message: 'bad crc...' }]);
    assert.equal(await page.locator('#t').count(), 0);
    assert.equal((await page.locator('body').innerText()).trim(), '');
  });
});

describe('content at the size limit', () => {
  // A page whose content fills the content buffer to its last byte with the trailer.
  function pageOfSize(size) {
    const head = '<html><head><meta charset="utf-8"></head><body><p id="first">first line</p><pre id="fill">';
    const tail = '</pre><p id="last">last line: Ünïcödé ✓</p></body></html>';
    const fillLength = size - Buffer.byteLength(head) - Buffer.byteLength(tail);
    const line = 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n';
    const fill = line.repeat(Math.ceil(fillLength / line.length)).slice(0, fillLength);
    return { html: head + fill + tail, fillLength };
  }

  it('decodes a content that fills the buffer, in password mode and only crypt', async () => {
    const test = browserTest();
    for (const options of [{ password: 'big-page' }, { onlyCrypt: true }]) {
      const room = contentRoom(options);
      assert.ok(room > 650_000 && room < 655_360, `room ${room}`);
      const { html, fillLength } = pageOfSize(room);
      assert.equal(Buffer.byteLength(html), room);
      const protectedPage = writeProtectedPage(html, options);
      const page = await test.newPage();
      if (options.onlyCrypt) {
        await page.goto(protectedPage.url);
      } else {
        await openWithPassword(page, protectedPage.url, options.password);
      }
      assert.equal(await textOf(page, 'last'), 'last line: Ünïcödé ✓');
      assert.equal(await page.evaluate(() => document.getElementById('fill').textContent.length), fillLength);
      assert.equal(await page.textContent('a'), 'powered by Zor-html');
      await page.close();
    }
    assert.deepEqual(test.dialogs, []);
  });

  it('is refused by the writer one byte past the buffer', () => {
    const room = contentRoom({ onlyCrypt: true });
    assert.notEqual(protectStatus(pageOfSize(room + 1).html, { onlyCrypt: true }), 0);
  });
});
