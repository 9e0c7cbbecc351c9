// SPDX-License-Identifier: MIT
// Regression, passwords with non-ASCII characters, in Chromium and Firefox: the page numbers every UTF-16 unit of the
// typed text, and the writer numbers the same units the same way.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  forEachBrowser,
  submitPassword,
  textOf,
  writeProtectedPage,
} from './harness.mjs';

// ASCII content, so that only the password decides.
const CONTENT = '<html><body><p id="t">Opened - geoeffnet</p></body></html>';

// Every wrong try differs from the password in an ASCII character or in its count of UTF-16
// units (any two non-ASCII units count the same, so swapping one for another opens the page).
const PASSWORDS = [
  { name: 'accented letters', password: 'pässwörd', wrong: ['passwörd', 'pässword', 'pässwör', 'pässwörd1'] },
  { name: 'an emoji (two UTF-16 units)', password: '🔑 key 😀', wrong: ['🔑 key é', '🔑 key ', ' key 😀', '🔑 Key 😀'] },
  { name: 'only an emoji', password: '😀', wrong: ['a', 'x😀'] },
];

forEachBrowser((browserName, browserTest) => describe('non-ASCII passwords', () => {
  for (const entry of PASSWORDS) {
    it(`${entry.name}: the right one opens the page, a wrong one is refused`, async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, { password: entry.password });
      const page = await test.newPage();
      await page.goto(protectedPage.url);
      for (const [index, wrong] of entry.wrong.entries()) {
        await submitPassword(page, wrong);
        await test.waitForDialogs(index + 1);
        assert.equal(test.dialogs[index].message, 'password wrong...', `wrong try ${index + 1}`);
      }
      assert.equal(await page.locator('#t').count(), 0);
      await submitPassword(page, entry.password);
      assert.equal(await textOf(page, 't'), 'Opened - geoeffnet');
      assert.equal(test.dialogs.length, entry.wrong.length);
    });
  }

  it('the same password opens a new window page', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { password: 'pässwörd', newWindow: true, width: '400 ', height: '300 ' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    const opened = test.nextWindow();
    await submitPassword(page, 'pässwörd');
    const shown = await opened;
    assert.ok(shown, 'no new window opened');
    assert.equal(await textOf(shown, 't'), 'Opened - geoeffnet');
  });

  it('an only-crypt page ignores the password', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { password: 'pässwörd', onlyCrypt: true });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    assert.equal(await textOf(page, 't'), 'Opened - geoeffnet');
  });
}));
