// SPDX-License-Identifier: MIT
// Regression, a new window that the browser refuses: with the popup blocker on (as a visitor
// has it, in Chromium and in Firefox), an "only crypt" page that opens its window on load, without a click, is
// refused the window and must show its content in the page itself.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  forEachBrowser,
  submitPassword,
  textOf,
  writeProtectedPage,
} from './harness.mjs';

const CONTENT = '<html><head><meta charset="utf-8"><title>Blocked</title></head>'
  + '<body><p id="t">Here after all: привет</p>'
  + '<script>document.addEventListener("DOMContentLoaded", function () {'
  + ' document.getElementById("t").setAttribute("data-ready", "yes"); });</script>'
  + '</body></html>';

forEachBrowser((browserName, browserTest) => describe('popup blocker on', () => {
  it('an only-crypt page writes its content into the page itself when no window opens', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { onlyCrypt: true, newWindow: true, width: '400 ', height: '300 ' });
    const page = await test.newPage();
    const opened = test.nextWindow(1500);
    await page.goto(protectedPage.url);
    assert.equal(await textOf(page, 't'), 'Here after all: привет');
    assert.equal(await opened, null, 'the blocker let the window open; the test proves nothing');
    assert.equal(await page.title(), 'Blocked');
    await page.waitForFunction(() => document.readyState === 'complete', null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => document.getElementById('t').getAttribute('data-ready')), 'yes');
    assert.deepEqual(test.dialogs, []);
  });

  it('a password page opens its window on the click, which the blocker allows', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { password: 'pb', newWindow: true, width: '400 ', height: '300 ' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    const opened = test.nextWindow();
    await submitPassword(page, 'pb');
    const shown = await opened;
    assert.ok(shown, 'no new window opened');
    assert.equal(await textOf(shown, 't'), 'Here after all: привет');
    assert.equal(await page.locator('#t').count(), 0);
  });
}), { popupBlocking: true });
