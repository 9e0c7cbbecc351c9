// SPDX-License-Identifier: MIT
// A strong page of ten megabytes, far beyond the classic page's 640 KiB, in Chromium and Firefox:
// it opens with the password and shows the whole content to its last line, with the browser's own
// Base64 decode and without it, also where a long stretch of the content holds no '>'.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, it } from 'node:test';
import { WAIT_MS, forEachBrowser, unlockStrong, waitForStrongPrompt, writeFile, writeProtectedPage } from './harness.mjs';

const SIZE = 10 * 1000 * 1000;
const PASSWORD = 'large page';
const END = '<p id="end">the end of the large page: конец</p></body></html>\n';

// Paragraphs numbered from 0 up to the size, and where `plainRun` says, one paragraph of that
// many characters without a '>' in the middle of them.
function largeContent(plainRun = 0) {
  const parts = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Large</title></head><body>\n'];
  let length = parts[0].length + END.length + plainRun;
  let count = 0;
  for (; length < SIZE; count++) {
    const line = `<p class="n">${count} текст, 日本語 ${'abcdefghij'.repeat(4)}</p>\r\n`;
    parts.push(line);
    length += Buffer.byteLength(line);
    if (plainRun && count === 1000) parts.push(`<p id="plain">${'y'.repeat(plainRun - 13)}</p>`);
  }
  parts.push(END);
  return { text: parts.join(''), paragraphs: count };
}

// The page opened in a fresh page of the test's context; what it shows once its last line is there.
async function openedLarge(test, url) {
  const page = await test.newPage();
  await page.goto(url, { timeout: WAIT_MS });
  await waitForStrongPrompt(page);
  await unlockStrong(page, PASSWORD);
  await page.waitForFunction(() => document.getElementById('end'), null, { timeout: 4 * WAIT_MS });
  return {
    page,
    shown: await page.evaluate(() => ({
      end: document.getElementById('end').textContent,
      paragraphs: document.querySelectorAll('p.n').length,
      last: document.querySelectorAll('p.n')[document.querySelectorAll('p.n').length - 1].textContent.split(' ')[0],
      plain: document.getElementById('plain')?.textContent.length ?? 0,
    })),
  };
}

forEachBrowser((browserName, browserTest) => describe('a page of ten megabytes', () => {
  const cases = [
    { name: 'opens with the password and shows its end', plainRun: 0, ownDecode: true },
    { name: 'opens where a megabyte of it holds no ">"', plainRun: 1000 * 1000, ownDecode: true },
    { name: 'opens where the browser has no Base64 decode of its own', plainRun: 0, ownDecode: false },
  ];
  for (const { name, plainRun, ownDecode } of cases) {
    it(name, async () => {
      const { text, paragraphs } = largeContent(plainRun);
      assert.ok(Buffer.byteLength(text) >= SIZE);
      const written = writeProtectedPage(text, { strong: true, password: PASSWORD });
      let url = written.url;
      if (!ownDecode) {
        const page = fs.readFileSync(written.path, 'latin1');
        const older = page.replace(/<head[^>]*>\r\n/, (start) =>
          `${start}<script>delete Uint8Array.fromBase64;delete Uint8Array.prototype.setFromBase64;</script>\r\n`);
        assert.notEqual(older, page);
        url = writeFile('older.html', Buffer.from(older, 'latin1')).url;
      }
      const test = browserTest();
      const { shown } = await openedLarge(test, url);
      assert.deepEqual(shown, {
        end: 'the end of the large page: конец',
        paragraphs,
        last: String(paragraphs - 1),
        plain: plainRun ? plainRun - 13 : 0,
      });
    });
  }
}));
