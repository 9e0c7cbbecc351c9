// SPDX-License-Identifier: MIT
// What the tests of the strong prompt's languages and words share: the texts each language shows,
// and the prompt as a visitor sees it and hears it after a wrong password.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { WAIT_MS, forEachBrowser, promptTexts, textOf, writeProtectedPage } from './harness.mjs';

export const CONTENT = '<html><head><meta charset="utf-8"><title>Inside</title></head>'
  + '<body><p id="t">Secret text</p></body></html>';

// What the visitor sees in each language, from the engine's table.
export const SHOWN = Object.fromEntries(Object.entries(promptTexts()).map(([tag, texts]) => [tag, {
  dir: texts.dir, title: texts.title, label: texts.password, button: texts.open, wrong: texts.wrong,
}]));

export function strongPage(content, options) {
  return writeProtectedPage(content, { strong: true, password: 'right', ...options });
}

export async function openPrompt(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('zor-unlock').hidden, null, { timeout: WAIT_MS });
}

function promptSeen(page) {
  return page.evaluate(() => ({
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    direction: getComputedStyle(document.querySelector('main')).direction,
    title: document.title,
    heading: document.getElementById('zor-title').textContent,
    label: document.querySelector('label[for="zor-password"]').textContent,
    button: document.getElementById('zor-open').textContent,
  }));
}

// Types a wrong password and returns what the live region then says.
export async function liveRegionAfterWrongPassword(page) {
  await page.fill('#zor-password', 'wrong');
  await page.click('#zor-open');
  await page.waitForFunction(() => document.getElementById('zor-password').getAttribute('aria-invalid') === 'true',
    null, { timeout: WAIT_MS });
  return page.evaluate(() => {
    const region = document.getElementById('zor-message');
    return { live: region.getAttribute('aria-live'), role: region.getAttribute('role'), text: region.textContent };
  });
}

export async function expectPrompt(page, language) {
  const expected = SHOWN[language];
  assert.deepEqual(await promptSeen(page), {
    lang: language,
    dir: expected.dir,
    direction: expected.dir,
    title: expected.title,
    heading: expected.title,
    label: expected.label,
    button: expected.button,
  });
  assert.deepEqual(await liveRegionAfterWrongPassword(page),
    { live: 'assertive', role: 'status', text: expected.wrong });
  assert.equal((await promptSeen(page)).button, expected.button, 'the caption is back after the working state');
}

// The tests of one visitor's browser, started in the visitor's languages: Playwright's locale
// for Chromium (one language), the accept-languages preference for Firefox (a list).
// `content`: also the test that the content's own language comes first.
export function describeVisitor(visitor) {
  describe(visitor.name, () => {
    forEachBrowser((browserName, browserTest) => {
      it(`a page left to the browser shows ${visitor.shows}, and unlocks`, async () => {
        const test = browserTest();
        const page = await test.newPage();
        await openPrompt(page, strongPage(CONTENT).url);
        assert.equal(await page.evaluate(() => navigator.languages[0]), visitor.locale);
        await expectPrompt(page, visitor.shows);
        await page.fill('#zor-password', 'right');
        await page.click('#zor-open');
        assert.equal(await textOf(page, 't'), 'Secret text');
        assert.equal(await page.title(), 'Inside');
      });

      it('a page fixed to Japanese stays Japanese', async () => {
        const test = browserTest();
        const page = await test.newPage();
        await openPrompt(page, strongPage(CONTENT, { lang: 'ja' }).url);
        await expectPrompt(page, 'ja');
      });

      if (visitor.content) it('the content\'s own language comes before the browser\'s', async () => {
        const test = browserTest();
        const page = await test.newPage();
        await openPrompt(page, strongPage('<html lang="de-CH"><body><p id="t">x</p></body></html>').url);
        await expectPrompt(page, 'de');
      });
    }, {
      chromiumContext: { locale: visitor.locale },
      firefoxPrefs: { 'intl.accept_languages': visitor.accept },
    });
  });
}

