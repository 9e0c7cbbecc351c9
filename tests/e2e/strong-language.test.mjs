// SPDX-License-Identifier: MIT
// The strong prompt in the visitor's language and with the owner's words, in Chromium and
// Firefox: a page left to the browser follows its languages (English when it knows none of
// them), a page in a fixed language keeps it, Arabic is laid out right to left, the wrong
// password is told in the language shown, and the owner's words show as typed and run nothing.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { WAIT_MS, forEachBrowser, textOf, writeProtectedPage } from './harness.mjs';

const CONTENT = '<html><head><meta charset="utf-8"><title>Inside</title></head>'
  + '<body><p id="t">Secret text</p></body></html>';

// What the visitor sees in each language the tests look at.
const SHOWN = {
  en: { dir: 'ltr', title: 'Protected page', label: 'Password', button: 'Open page', wrong: 'wrong password' },
  de: { dir: 'ltr', title: 'Geschützte Seite', label: 'Passwort', button: 'Seite öffnen', wrong: 'Falsches Passwort' },
  ja: { dir: 'ltr', title: '保護されたページ', label: 'パスワード', button: 'ページを開く', wrong: 'パスワードが違います' },
  ar: { dir: 'rtl', title: 'صفحة محمية', label: 'كلمة المرور', button: 'فتح الصفحة', wrong: 'كلمة المرور غير صحيحة' },
};

function strongPage(content, options) {
  return writeProtectedPage(content, { strong: true, password: 'right', ...options });
}

async function openPrompt(page, url) {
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
async function liveRegionAfterWrongPassword(page) {
  await page.fill('#zor-password', 'wrong');
  await page.click('#zor-open');
  await page.waitForFunction(() => document.getElementById('zor-password').getAttribute('aria-invalid') === 'true',
    null, { timeout: WAIT_MS });
  return page.evaluate(() => {
    const region = document.getElementById('zor-message');
    return { live: region.getAttribute('aria-live'), role: region.getAttribute('role'), text: region.textContent };
  });
}

async function expectPrompt(page, language) {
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

// Each browser is started in the visitor's languages: Playwright's locale for Chromium, the
// accept-languages preference for Firefox.
const VISITORS = [
  { name: 'a German browser', locale: 'de-DE', accept: 'de-DE, de', shows: 'de' },
  { name: 'a Swedish browser, a language the page does not carry', locale: 'sv-SE', accept: 'sv-SE, sv', shows: 'en' },
  { name: 'an Arabic browser', locale: 'ar-EG', accept: 'ar-EG, ar', shows: 'ar' },
];

for (const visitor of VISITORS) {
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

      it('the content\'s own language comes before the browser\'s', async () => {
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
          elements: document.querySelectorAll('main img, main b, body script').length,
          owned: window.zorOwned,
        }));
        assert.deepEqual(seen, {
          title: words.title,
          heading: words.title,
          instructions: words.instructions,
          button: words.button,
          elements: 1,  // the page's own script, nothing else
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

// Without JavaScript a page fixed to a language says so in it.
forEachBrowser((browserName, browserTest) => describe('JavaScript off', () => {
  it('the no-script text is in the page\'s language', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(strongPage(CONTENT, { lang: 'de' }).url);
    const text = await page.evaluate(() => document.body.innerText);
    assert.match(text, /braucht JavaScript/);
  });
}), {
  chromiumArgs: ['--blink-settings=scriptEnabled=false'],
  firefoxPrefs: { 'javascript.enabled': false },
});
