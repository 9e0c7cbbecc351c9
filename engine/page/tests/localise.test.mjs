// SPDX-License-Identifier: MIT
// The prompt's language choice, in Node: which of the carried languages the visitor's browser
// gets, and what the script writes into the prompt for it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fakeElement, loadScript } from './load-script.mjs';

const KEYS = ['title', 'password', 'open', 'opening', 'wrong', 'remember', 'link', 'insecure'];
// Rows as the program writes them: tag, direction, then a text for each key.
const ROWS = [
  ['de', 'ltr', ...KEYS.map((k) => `de:${k}`)],
  ['ar', 'rtl', ...KEYS.map((k) => `ar:${k}`)],
  ['pt-BR', 'ltr', ...KEYS.map((k) => `pt:${k} ç`)],
  ['zh', 'ltr', ...KEYS.map((k) => `中文:${k}`)],
];
const TABLE = Buffer.from(ROWS.map((row) => row.join('\u001f')).join('\u001e'), 'utf8').toString('base64');

// A prompt in English with one marked element per key, a form with the texts the unlocking reads,
// and the owner's own button (not marked); `languages` the browser's.
function prompt(languages, texts = TABLE) {
  const root = { lang: 'en', dir: 'ltr' };
  const form = fakeElement({ attributes: { 'data-opening': 'Opening', 'data-wrong': 'Wrong', 'data-link': 'Link' } });
  const marked = Object.fromEntries(KEYS.map((k) => [k, [fakeElement({ textContent: k }), fakeElement({ textContent: k })]]));
  const document = {
    documentElement: root,
    getElementById: (id) => (id === 'zor-unlock' ? form : null),
    querySelectorAll: (selector) => marked[/^\[data-zor-text="([a-z]+)"\]$/.exec(selector)[1]] || [],
  };
  const navigator = Array.isArray(languages) ? { languages, language: languages[0] } : { language: languages };
  const script = loadScript('localise.js', ['languageOf', 'readTable', 'chooseRow'],
    { document, navigator, zorTexts: texts });
  return { script, root, form, marked };
}

describe('the language choice', () => {
  const { script } = prompt(['en']);

  test('reads the table the program writes, in UTF-8', () => {
    assert.deepEqual(Array.from(script.readTable(TABLE), (row) => [...row]), ROWS);
  });

  test('takes the first wanted language the page carries, by its language alone', () => {
    const rows = script.readTable(TABLE);
    const cases = [
      [['de'], 'de'], [['de-AT', 'ar'], 'de'], [['AR'], 'ar'], [['fr', 'ar', 'de'], 'ar'], [['pt'], 'pt-BR'],
      [['pt-PT'], 'pt-BR'], [['zh-Hant-TW'], 'zh'],
      // The page's own language before any other; none of those carried leaves it too.
      [['en-GB', 'de'], null], [['fr', 'en', 'de'], null], [['fr', 'es'], null], [[], null], [[''], null],
    ];
    for (const [wanted, chosen] of cases) {
      const row = script.chooseRow(rows, wanted, 'en');
      assert.equal(row && row[0], chosen, wanted.join(','));
    }
  });

  test('writes the chosen texts into every marked element, the form and the page', () => {
    const { root, form, marked } = prompt(['ar-EG', 'de']);
    assert.deepEqual(root, { lang: 'ar', dir: 'rtl' });
    for (const key of KEYS) for (const element of marked[key]) assert.equal(element.textContent, `ar:${key}`);
    assert.equal(form.getAttribute('data-opening'), 'ar:opening');
    assert.equal(form.getAttribute('data-wrong'), 'ar:wrong');
    assert.equal(form.getAttribute('data-link'), 'ar:link');
    assert.equal(form.hasAttribute('data-title'), false, 'adds no text the form did not have');
  });

  test("takes the browser's one language where it names no list", () => {
    assert.equal(prompt('de-CH').root.lang, 'de');
  });

  test('leaves the prompt as it is where the page comes first, or carries no table', () => {
    for (const [languages, texts] of [[['en', 'de'], TABLE], [['de'], '']]) {
      const { root, form, marked } = prompt(languages, texts);
      assert.deepEqual(root, { lang: 'en', dir: 'ltr' });
      assert.equal(marked.title[0].textContent, 'title');
      assert.equal(form.getAttribute('data-wrong'), 'Wrong');
    }
  });
});
