// SPDX-License-Identifier: MIT
// Regression, non-ASCII content that no meta tag declares: a byte-order mark, valid UTF-8, or
// legacy bytes that the browsers recognise by themselves. Once decoded, the page shows the text
// and title the original shows when the same browser opens it directly, and has the same
// encoding. Chromium and Firefox alike.
import { describe, it } from 'node:test';
import { forEachBrowser } from './harness.mjs';
import {
  CHINESE,
  JAPANESE,
  LATIN,
  MIXED,
  RUSSIAN_PROSE,
  compareWithOriginal,
  iconv,
  utf16be,
  utf16le,
  utf8,
  windows1252,
} from './encoding-fixtures.mjs';

const CASES = [
  { name: 'UTF-8 without declaration', text: MIXED, encode: utf8 },
  { name: 'UTF-8 with a byte-order mark', text: MIXED, encode: utf8, prefix: Buffer.from([0xef, 0xbb, 0xbf]) },
  {
    name: 'byte-order mark wins over a declared charset',
    head: '<meta charset="windows-1251">',
    text: MIXED,
    encode: utf8,
    prefix: Buffer.from([0xef, 0xbb, 0xbf]),
  },
  // A UTF-16 page cannot be declared by the protected page, which is ASCII: it declares UTF-8,
  // in which the document's forms submit just as in a UTF-16 one.
  {
    name: 'UTF-16LE with a byte-order mark',
    text: MIXED,
    encode: utf16le,
    prefix: Buffer.from([0xff, 0xfe]),
    characterSet: 'UTF-8',
  },
  {
    name: 'UTF-16BE with a byte-order mark',
    text: MIXED,
    encode: utf16be,
    prefix: Buffer.from([0xfe, 0xff]),
    characterSet: 'UTF-8',
  },
  { name: 'Latin-1 without declaration', text: LATIN, encode: windows1252 },
  // Undeclared legacy pages, which the browsers recognise by their bytes.
  { name: 'undeclared Shift_JIS', text: JAPANESE, encode: iconv('SHIFT_JIS') },
  { name: 'undeclared EUC-JP', text: JAPANESE, encode: iconv('EUC-JP') },
  { name: 'undeclared GBK', text: CHINESE, encode: iconv('GBK') },
  { name: 'undeclared windows-1251', text: RUSSIAN_PROSE, encode: iconv('WINDOWS-1251') },
  // Chromium calls it KOI8-R, Firefox KOI8-U (which reads Russian text the same); the page
  // declares KOI8-R, the name the detector gives it.
  { name: 'undeclared KOI8-R', text: RUSSIAN_PROSE, encode: iconv('KOI8-R'), characterSet: 'KOI8-R' },
];

forEachBrowser((browserName, browserTest) => describe('the decoded page shows what the original shows', () => {
  for (const fixture of CASES) {
    it(fixture.name, async () => {
      await compareWithOriginal(browserTest(), fixture);
    });
  }
}));
