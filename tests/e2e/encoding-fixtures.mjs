// SPDX-License-Identifier: MIT
// The pages of the encoding tests: one small page in many encodings, built from real text, and
// the comparison of a protected page with its original opened directly in the same browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { openWithPassword, textOf, writeProtectedPage } from './harness.mjs';

// windows-1251 bytes of ASCII and Russian letters (А to я, Ё, ё).
export function windows1251(text) {
  const bytes = [];
  for (const c of text) {
    const code = c.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else if (code >= 0x410 && code <= 0x44f) bytes.push(code - 0x410 + 0xc0);
    else if (c === 'Ё') bytes.push(0xa8);
    else if (c === 'ё') bytes.push(0xb8);
    else throw new Error(`no windows-1251 byte for ${c}`);
  }
  return Buffer.from(bytes);
}

// windows-1252 bytes: Latin-1 letters as themselves, the euro sign as 0x80.
export function windows1252(text) {
  return Buffer.from([...text].map((c) => (c === '€' ? 0x80 : c.codePointAt(0))).map((code) => {
    if (code > 0xff) throw new Error(`no windows-1252 byte for code ${code}`);
    return code;
  }));
}

export const utf8 = (text) => Buffer.from(text, 'utf8');
export const utf16le = (text) => Buffer.from(text, 'utf16le');
export const utf16be = (text) => utf16le(text).swap16();
// Any encoding glibc's iconv knows (the legacy ones Node cannot write).
export const iconv = (encoding) => (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', encoding], { input: text });

// Real text in several languages, shared with the engine's tests.
const realText = (name) => fs.readFileSync(new URL(`../../engine/tests/texts/${name}.txt`, import.meta.url), 'utf8')
  .trim();
export const JAPANESE = realText('japanese');
export const CHINESE = realText('chinese');
export const RUSSIAN_PROSE = realText('russian');

// A page with a title and a paragraph #t, encoded with `encode`; `head` goes first in <head>.
// `body` goes first in <body>.
export function pageBytes({ head = '', body = '', title, text, encode, prefix = Buffer.alloc(0) }) {
  const html = `<html><head>${head}<title>${title}</title></head>`
    + `<body>${body}<h1>Heading</h1><p id="t">${text}</p></body></html>`;
  return Buffer.concat([prefix, encode(html)]);
}

export const MIXED = 'café – Привет, мир – 日本語 – 😀 – naïve façade';
export const RUSSIAN = 'Съешь же ещё этих мягких французских булок, Ёжик';
export const LATIN = 'Grüße aus Köln: façade, naïve, crème brûlée? Preis 5 €';

// What the reader sees of the page once its #t stands there.
export async function shown(page) {
  const text = await textOf(page, 't');
  return { title: await page.title(), text, characterSet: await page.evaluate(() => document.characterSet) };
}

// Opens the original directly, then the protected page, in the same browser, and compares title,
// text and encoding. `fixture.characterSet`, where given, is the encoding the protected page
// reports instead of the original's (see the fixtures that give one).
export async function compareWithOriginal(test, fixture) {
  const title = `Title ${fixture.text.slice(0, 12)}`;
  const protectedPage = writeProtectedPage(pageBytes({ ...fixture, title }), { password: 'enc-1' });
  const page = await test.newPage();
  await page.goto(protectedPage.original.url);
  const direct = await shown(page);
  // The direct view is the reference; make sure it is itself what the file means.
  assert.deepEqual({ title: direct.title, text: direct.text }, { title, text: fixture.text });
  // Firefox reports what it thinks of the original's own declaration (too late, unknown,
  // UTF-16) as console errors; they belong to the original, not to the protected page.
  test.takeErrors(() => true);

  await openWithPassword(page, protectedPage.url, 'enc-1');
  assert.deepEqual(await shown(page), { ...direct, characterSet: fixture.characterSet ?? direct.characterSet });
}

// Two declared pages that every form of the statement is tried with.
export const UTF8_DECLARED = {
  name: 'UTF-8 declared with meta charset',
  head: '<meta charset="utf-8">',
  text: MIXED,
  encode: utf8,
};
export const WINDOWS_1251_DECLARED = {
  name: 'windows-1251 declared with http-equiv',
  head: '<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">',
  text: RUSSIAN,
  encode: windows1251,
};
