// SPDX-License-Identifier: MIT
// The strong prompt without JavaScript, in Chromium and Firefox: the no-script text is in the
// page's language.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { forEachBrowser, promptTexts } from './harness.mjs';
import { CONTENT, strongPage } from './strong-prompt.mjs';

// Without JavaScript a page fixed to a language says so in it.
forEachBrowser((browserName, browserTest) => describe('JavaScript off', () => {
  it('the no-script text is in the page\'s language', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(strongPage(CONTENT, { lang: 'de' }).url);
    const text = await page.evaluate(() => document.body.innerText);
    assert.ok(text.includes(promptTexts().de.noscript), text);
  });
}), {
  chromiumArgs: ['--blink-settings=scriptEnabled=false'],
  firefoxPrefs: { 'javascript.enabled': false },
});
