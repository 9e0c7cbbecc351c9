// SPDX-License-Identifier: MIT
// The prompt's language choice, in Node: which of the carried languages the visitor's browser
// gets, and what the script writes into the prompt for it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fakeElement, loadScript, pageFolder } from './load-script.mjs';

// The texts the script shows, in the order of the program's own list (the two that show only
// where no script runs left out).
const KEYS = programKeys().filter((k) => k !== 'blocked' && k !== 'noscript');
// Rows as the program writes them: tag, direction, then a text for each key.
const ROWS = [
  ['de', 'ltr', ...KEYS.map((k) => `de:${k}`)],
  ['ar', 'rtl', ...KEYS.map((k) => `ar:${k}`)],
  ['pt-BR', 'ltr', ...KEYS.map((k) => `pt:${k} ç`)],
  ['zh', 'ltr', ...KEYS.map((k) => `中文:${k}`)],
];
const TABLE = JSON.stringify(ROWS).replace(/</g, '\\u003c');

function programKeys() {
  const header = fs.readFileSync(path.join(pageFolder, '..', 'include', 'zor', 'prompt_languages.h'), 'utf8');
  const list = /PromptTextKeys = \{([^}]*)\}/.exec(header);
  assert.ok(list, 'prompt_languages.h lists the keys');
  return [...list[1].matchAll(/"([a-z]+)"/g)].map((m) => m[1]);
}

// A prompt in English with one marked element per key, a form with the texts the unlocking reads,
// and the owner's own button (not marked); `languages` the browser's.
function prompt(languages, texts = TABLE) {
  const root = { lang: 'en', dir: 'ltr' };
  const form = fakeElement({ attributes: { 'data-opening': 'Opening', 'data-wrong': 'Wrong', 'data-link': 'Link',
    'data-changed': 'Changed', 'data-expired': 'Expired' } });
  const marked = Object.fromEntries(KEYS.map((k) => [k, [fakeElement({ textContent: k }), fakeElement({ textContent: k })]]));
  const block = texts === null ? null : { textContent: texts };
  const document = {
    documentElement: root,
    getElementById: (id) => ({ 'zor-unlock': form, 'zor-texts': block })[id] || null,
    querySelectorAll: (selector) => marked[/^\[data-zor-text="([a-z]+)"\]$/.exec(selector)[1]] || [],
  };
  const navigator = Array.isArray(languages) ? { languages, language: languages[0] } : { language: languages };
  const script = loadScript('localise.js', ['languageOf', 'readTable', 'chooseRow'], { document, navigator, JSON });
  return { script, root, form, marked };
}

describe('the language choice', () => {
  const { script } = prompt(['en']);

  test('reads the table the program writes, and no other', () => {
    assert.deepEqual(Array.from(script.readTable({ textContent: TABLE }), (row) => [...row]), ROWS);
    for (const other of [null, { textContent: '' }, { textContent: '{"de": 1}' }, { textContent: '[["de"' }]) {
      assert.deepEqual([...script.readTable(other)], [], JSON.stringify(other));
    }
  });

  test('takes the first wanted language the page carries, by its language alone', () => {
    const rows = script.readTable({ textContent: TABLE });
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
    assert.equal(form.getAttribute('data-changed'), 'ar:changed');
    assert.equal(form.getAttribute('data-expired'), 'ar:expired');
    assert.equal(form.hasAttribute('data-title'), false, 'adds no text the form did not have');
  });

  test("takes the browser's one language where it names no list", () => {
    assert.equal(prompt('de-CH').root.lang, 'de');
  });

  test('leaves the prompt as it is where the page comes first, or carries no table', () => {
    for (const [languages, texts] of [[['en', 'de'], TABLE], [['de'], null], [['de'], 'not json']]) {
      const { root, form, marked } = prompt(languages, texts);
      assert.deepEqual(root, { lang: 'en', dir: 'ltr' });
      assert.equal(marked.title[0].textContent, 'title');
      assert.equal(form.getAttribute('data-wrong'), 'Wrong');
    }
  });
});
