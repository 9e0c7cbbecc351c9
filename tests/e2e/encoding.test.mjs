// SPDX-License-Identifier: MIT
// Regression, non-ASCII content declared by its own meta tag: once decoded, the page shows the
// text and title that the original shows when the same browser opens it directly, and has the
// same encoding. The declaration counts where the browsers' prescan finds it. Chromium and
// Firefox alike.
import { describe, it } from 'node:test';
import { forEachBrowser } from './harness.mjs';
import {
  LATIN,
  MIXED,
  RUSSIAN,
  UTF8_DECLARED,
  WINDOWS_1251_DECLARED,
  compareWithOriginal,
  utf8,
  windows1251,
  windows1252,
} from './encoding-fixtures.mjs';

const CASES = [
  UTF8_DECLARED,
  {
    name: 'UTF-8 declared with http-equiv, upper case, unquoted',
    head: '<META HTTP-EQUIV=Content-Type CONTENT="text/html; Charset=UTF-8">',
    text: MIXED,
    encode: utf8,
  },
  WINDOWS_1251_DECLARED,
  { name: 'windows-1251 declared with meta charset', head: '<meta charset=\'cp1251\'>', text: RUSSIAN, encode: windows1251 },
  { name: 'Latin-1 declared as iso-8859-1', head: '<meta charset="iso-8859-1">', text: LATIN, encode: windows1252 },
  {
    name: 'a declaration inside a comment is ignored',
    head: '<!-- <meta charset="windows-1251"> --><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'a declaration inside another tag\'s attribute is ignored',
    head: '<link rel="x" title="<meta charset=windows-1251>"><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'content without charset= declares nothing',
    head: '<meta http-equiv="Content-Type" content="text/html"><meta charset="windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration inside a script is ignored',
    head: '<script>var example = \'<meta charset="windows-1251">\';</script><meta charset="utf-8">',
    text: MIXED,
    encode: utf8,
  },
  {
    name: 'a declaration behind more than 1024 bytes of head counts',
    head: `<style>/* ${'-'.repeat(1500)} */</style><script>var s = "${'x'.repeat(300)}";</script><meta charset="windows-1251">`,
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration in the body within 1024 bytes counts',
    body: '<p>intro</p><meta charset="windows-1251">',
    text: RUSSIAN,
    encode: windows1251,
  },
  {
    name: 'a declaration in the body behind 1024 bytes is ignored',
    body: `<p>${'padding '.repeat(140)}</p><meta charset="windows-1251">`,
    text: MIXED,
    encode: utf8,
  },
  { name: 'an unknown charset label falls back', head: '<meta charset="x-no-such-charset">', text: MIXED, encode: utf8 },
  { name: 'a declared UTF-16 means UTF-8', head: '<meta charset="utf-16">', text: MIXED, encode: utf8 },
];

forEachBrowser((browserName, browserTest) => describe('the decoded page shows what the original shows', () => {
  for (const fixture of CASES) {
    it(fixture.name, async () => {
      await compareWithOriginal(browserTest(), fixture);
    });
  }
}));
