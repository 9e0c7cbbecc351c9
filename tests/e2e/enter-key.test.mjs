// SPDX-License-Identifier: MIT
// Regression, Enter in the password field of the page: it submitted the page's form, which put
// the password into the address (and the history) and decoded nothing. It now does what "Ok!"
// does. Chromium and Firefox alike.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { forEachBrowser, textOf, writeProtectedPage } from './harness.mjs';

const CONTENT = '<html><head><title>Shown</title></head><body><p id="t">Shown by Enter</p></body></html>';
const PASSWORD_FIELD = 'form[name="intpsw"] input[name="pass"]';

// Opens the protected page in `page` and types `typed` into the password field, then Enter.
async function pressEnter(page, protectedPage, typed) {
  await page.goto(protectedPage.url);
  await page.fill(PASSWORD_FIELD, typed);
  await page.press(PASSWORD_FIELD, 'Enter');
}

forEachBrowser((browserName, browserTest) => {
  describe('Enter in the password field', () => {
    it('shows the content and leaves the address as it was', async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, { password: 'enter-1' });
      const page = await test.newPage();
      await pressEnter(page, protectedPage, 'enter-1');
      assert.equal(await textOf(page, 't'), 'Shown by Enter');
      assert.equal(await page.title(), 'Shown');
      assert.equal(page.url(), protectedPage.url);
      assert.deepEqual(test.dialogs, []);
    });

    it('answers a wrong password with the alert and keeps the form, the address unchanged', async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, { password: 'enter-2' });
      const page = await test.newPage();
      await pressEnter(page, protectedPage, 'wrong');
      await test.waitForDialogs(1);
      assert.deepEqual(test.dialogs, [{ type: 'alert', message: 'password wrong...' }]);
      assert.equal(await page.locator('form[name="intpsw"]').count(), 1);
      assert.equal(page.url(), protectedPage.url);
    });

    it('opens the new window as "Ok!" does', async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, { password: 'enter-3', newWindow: true });
      const page = await test.newPage();
      const opened = test.nextWindow();  // the next window after the page itself
      await pressEnter(page, protectedPage, 'enter-3');
      const window = await opened;
      assert.ok(window, 'no window with the content');
      assert.equal(await textOf(window, 't'), 'Shown by Enter');
      assert.equal(page.url(), protectedPage.url);
    });
  });
});
