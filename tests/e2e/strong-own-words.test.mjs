// SPDX-License-Identifier: MIT
// The owner's words on the strong prompt, in Chromium and Firefox: title, instructions and button
// shown exactly as typed in every language, hostile ones as text that runs nothing.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { forEachBrowser, textOf } from './harness.mjs';
import { CONTENT, SHOWN, liveRegionAfterWrongPassword, openPrompt, strongPage } from './strong-prompt.mjs';

// The owner's words, hostile ones included, are text: shown as typed, in every language.
const OWN_WORDS = [
  {
    name: 'plain words, with line breaks in the instructions',
    title: 'Family photos 2024',
    instructions: 'Ask Anna for the password.\nShe is at anna@example.org.',
    button: 'Let me in',
  },
  {
    name: 'markup, quotes, script ends and U+2028',
    title: '<script>window.zorOwned=1</script> & "quotes" \'too\'',
    instructions: '</script><script>window.zorOwned=2</script>\n<img src=x onerror="window.zorOwned=3">\u2028&amp; done',
    button: '\';window.zorOwned=4;// <b>bold</b>',
  },
];

forEachBrowser((browserName, browserTest) => {
  for (const words of OWN_WORDS) {
    for (const lang of [undefined, 'ar']) {
      it(`${words.name}${lang ? ', on an Arabic page' : ''}`, async () => {
        const test = browserTest();
        const page = await test.newPage();
        await openPrompt(page, strongPage(CONTENT, { lang, title: words.title, instructions: words.instructions,
          button: words.button }).url);
        const seen = await page.evaluate(() => ({
          title: document.title,
          heading: document.getElementById('zor-title').textContent,
          // Text and line breaks only: <br> for each break the owner typed.
          instructions: Array.from(document.getElementById('zor-instructions').childNodes)
            .map((node) => (node.nodeName === 'BR' ? '\n' : node.nodeType === Node.TEXT_NODE ? node.textContent : '?'))
            .join(''),
          button: document.getElementById('zor-open').textContent,
          markup: document.querySelectorAll('main img, main b').length,
          scripts: Array.from(document.querySelectorAll('body script')).map((script) => script.id || 'script'),
          owned: window.zorOwned,
        }));
        assert.deepEqual(seen, {
          title: words.title,
          heading: words.title,
          instructions: words.instructions,
          button: words.button,
          markup: 0,
          // The page's own: the other languages' texts where the visitor's browser chooses, the header,
          // the sealed text and the unlocking, nothing else.
          scripts: [...(lang ? [] : ['zor-texts']), 'zor-header', 'zor-sealed', 'script'],
          owned: undefined,
        });
        // The unlocking works whatever the words, and the button says its own words again.
        const region = await liveRegionAfterWrongPassword(page);
        assert.equal(region.text, SHOWN[lang ?? 'de'].wrong);
        assert.equal(await page.evaluate(() => document.getElementById('zor-open').textContent), words.button);
        await page.fill('#zor-password', 'right');
        await page.click('#zor-open');
        assert.equal(await textOf(page, 't'), 'Secret text');
        assert.equal(await page.evaluate(() => window.zorOwned), undefined);
      });
    }
  }
}, {
  chromiumContext: { locale: 'de-DE' },
  firefoxPrefs: { 'intl.accept_languages': 'de-DE, de' },
});
