// SPDX-License-Identifier: MIT
// Pages written by an earlier release (engine/tests/fixtures) open in Chromium and Firefox with
// their passwords and show their original, as written and with their line ends turned into LF.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { WAIT_MS, forEachBrowser, openStrongWithPassword, openWithPassword, textOf, writeFile } from './harness.mjs';

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'engine', 'tests', 'fixtures');

// The passwords the fixtures were written with (fixtures/README.md).
const KEPT_PAGES = [
  { file: 'strong.html', password: 'kept: Grüße 7', strong: true },
  { file: 'strong-2.html', password: 'kept: Grüße 7', strong: true },
  { file: 'strong-3.html', password: 'kept: Grüße 7', strong: true },
  { file: 'strong-4.html', password: 'kept: Grüße 7', strong: true },
  { file: 'classic.html', password: 'Kept-Classic-7', strong: false },
];

const LINE_ENDS = [
  { name: 'as written', change: (bytes) => bytes },
  { name: 'with LF line ends', change: (bytes) => Buffer.from(bytes.toString('latin1').replaceAll('\r\n', '\n'), 'latin1') },
];

async function unlock(page, url, { password, strong }) {
  if (!strong) {
    await openWithPassword(page, url, password);
    return;
  }
  await openStrongWithPassword(page, url, password);
}

forEachBrowser((browserName, browserTest) => {
  for (const kept of KEPT_PAGES) {
    for (const { name, change } of LINE_ENDS) {
      it(`${kept.file} ${name} opens and shows its original`, async () => {
        const test = browserTest();
        const protectedPage = writeFile(kept.file, change(fs.readFileSync(path.join(FIXTURES, kept.file))));
        const page = await test.newPage();
        await unlock(page, protectedPage.url, kept);
        assert.equal(await textOf(page, 'text'), 'Grüße, привет, 日本語 & "quotes" \'apostrophes\'');
        assert.equal(await page.title(), 'Kept page');
        // The original's own script ran once the content was written.
        await page.waitForFunction(() => document.getElementById('text').dataset.ran === 'yes', null,
          { timeout: WAIT_MS });
        assert.deepEqual(test.dialogs, []);
      });
    }
  }
});
