// SPDX-License-Identifier: MIT
// What the strong page leaves behind and what it refuses, in Chromium and Firefox: an unlocked
// page looks as its original does in dark mode, the typed password does not stay in a field,
// a damaged header (an iteration count out of range above all) is refused at once, on a page
// written now and on the kept version 4 page, and both open where the browser has no Base64
// decode of its own.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { WAIT_MS, forEachBrowser, unlockStrong, waitForStrongPrompt, writeFile, writeProtectedPage } from './harness.mjs';

// Sets only its text colour: every other colour is the browser's own for the page's scheme.
const DARK_ORIGINAL = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Plain</title>'
  + '<style>body{color:#333}</style></head><body><p id="t">Only the text colour is set.</p>'
  + '<p><a href="#x">a link</a> <input value="a field"> <button>a button</button></p></body></html>';

const CONTENT = '<html><head><meta charset="utf-8"><title>Tight</title></head><body><p id="t">Kept</p></body></html>';

// The colours that the page's colour scheme decides, as the browser computes them.
function coloursOf(page) {
  return page.evaluate(() => {
    const style = (element) => {
      const s = getComputedStyle(element);
      return { scheme: s.colorScheme, color: s.color, background: s.backgroundColor, border: s.borderTopColor };
    };
    return {
      dark: window.matchMedia('(prefers-color-scheme: dark)').matches,
      root: style(document.documentElement),
      body: style(document.body),
      link: style(document.querySelector('a')),
      field: style(document.querySelector('input')),
      button: style(document.querySelector('button')),
    };
  });
}

// Chromium is told through Playwright's media emulation, Firefox through its preference below.
forEachBrowser((browserName, browserTest) => describe('dark mode', () => {
  it('an unlocked page shows the colours of its original', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(DARK_ORIGINAL, { strong: true, password: 'dark' });
    const original = await test.newPage();
    if (browserName === 'chromium') await original.emulateMedia({ colorScheme: 'dark' });
    await original.goto(protectedPage.original.url);
    const expected = await coloursOf(original);
    assert.equal(expected.dark, true);

    const page = await test.newPage();
    if (browserName === 'chromium') await page.emulateMedia({ colorScheme: 'dark' });
    await page.goto(protectedPage.url);
    await waitForStrongPrompt(page);
    await unlockStrong(page, 'dark');
    await page.waitForFunction(() => document.getElementById('t'), null, { timeout: WAIT_MS });
    assert.deepEqual(await coloursOf(page), expected);
  });
}), { firefoxPrefs: { 'layout.css.prefers-color-scheme.content-override': 0 } });

forEachBrowser((browserName, browserTest) => describe('the typed password', () => {
  it('is emptied from the field when the page opens in its own window', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { strong: true, password: 'same window' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    await waitForStrongPrompt(page);
    // The window object outlives the document written over the prompt, and so does the field.
    await page.evaluate(() => { window.keptField = document.getElementById('zor-password'); });
    await unlockStrong(page, 'same window');
    await page.waitForFunction(() => document.getElementById('t'), null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => window.keptField.value), '');
  });

  it('is emptied from the opener\'s field when the page opens in a new window', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { strong: true, password: 'new window', newWindow: true,
      width: '400 ', height: '300 ' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    await waitForStrongPrompt(page);
    const opened = test.nextWindow();
    await unlockStrong(page, 'new window');
    const shown = await opened;
    assert.ok(shown, 'no new window opened');
    await shown.waitForFunction(() => document.getElementById('t'), null, { timeout: WAIT_MS });
    // What the opened page can read through window.opener.
    assert.equal(await shown.evaluate(() => window.opener.document.getElementById('zor-password').value), '');
    assert.equal(await page.evaluate(() => document.getElementById('zor-password').value), '');
  });
}));

// The kept version 4 page (fixtures/README.md): its own script checks its header, in a script
// variable rather than a data block.
const KEPT_4 = {
  name: 'the kept version 4 page',
  version: 4,
  path: path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'engine', 'tests', 'fixtures',
    'strong-4.html'),
  password: 'kept: Grüße 7',
  shown: 'text',
};

// Where each version carries its header, and what follows its sealed text's blocks: the script
// that unlocks, which in version 4 also closes the script that holds the header.
const HEADER_BLOCK = '<script type="text/plain" id="zor-header">';
const LAYOUTS = {
  5: { start: HEADER_BLOCK, end: '</script>', pairEnd: '' },
  4: { start: 'var zorStrong = "', end: '"', pairEnd: '<script>\r\n' },
};

function headerAt(page, version) {
  const { start, end } = LAYOUTS[version];
  const from = page.indexOf(start) + start.length;
  return { from, to: page.indexOf(end, from) };
}

function headerOf(page, version) {
  const { from, to } = headerAt(page, version);
  return page.slice(from, to);
}

// The page as written with its header's text replaced.
function withHeader(change) {
  return (page, other, version) => {
    const { from, to } = headerAt(page, version);
    return page.slice(0, from) + change(page.slice(from, to)) + page.slice(to);
  };
}

function withField(index, value) {
  return (header) => header.split(':').map((field, i) => (i === index ? value : field)).join(':');
}

function withFields(change) {
  return (header) => change(header.split(':')).join(':');
}

// Where the sealed text starts: in its data block.
const SEALED_BLOCK = '<script type="text/plain" id="zor-sealed">';
function sealedAt(page) {
  return page.indexOf(SEALED_BLOCK) + SEALED_BLOCK.length;
}

// A second header and sealed text behind the first: those of another page with the same password
// (the kept page's own again, there being one of its version).
function withSecondPair(page, other, version) {
  const { start, pairEnd } = LAYOUTS[version];
  const pair = (text) => text.slice(text.indexOf(start), text.indexOf('<script>\r\n', sealedAt(text)) + pairEnd.length);
  const at = page.indexOf(start);
  return page.slice(0, at) + pair(page) + pair(other) + page.slice(at + pair(page).length);
}

const keptHeader4 = () => headerOf(fs.readFileSync(KEPT_4.path, 'latin1'), 4);

// Each damaged page must be refused, with the message a page changed in its sealed text gets,
// within 2 s of pressing the button (deriving with 2^32-1 iterations would take hours). A case
// with `versions` is of a field or layout that only those versions have; the others damage both.
const DAMAGED = [
  { name: 'iterations 0', change: withHeader(withField(2, '0')) },
  { name: 'iterations 10,000,001', change: withHeader(withField(2, '10000001')) },
  { name: 'iterations 2^31-1', change: withHeader(withField(2, '2147483647')) },
  { name: 'iterations 2^32-1', change: withHeader(withField(2, '4294967295')) },
  { name: 'iterations with a leading zero', change: withHeader(withField(2, '0100000')) },
  { name: 'another magic', change: withHeader(withField(0, 'zor-strung')) },
  { name: 'an unknown version', change: withHeader(withField(1, '99')) },
  { name: 'a short salt', change: withHeader(withField(3, 'AAAA')) },
  { name: 'a field after the last', change: withHeader((header) => `${header}:1`) },
  { name: 'a second header and sealed text', change: withSecondPair },
  // A copy of the page's own sealed block: it would open, were the blocks not counted.
  { name: 'a second sealed block',
    change: (page) => page.replace(SEALED_BLOCK, `${SEALED_BLOCK}${page.slice(sealedAt(page), page.indexOf('<', sealedAt(page)))}</script>\r\n${SEALED_BLOCK}`) },
  { name: 'version 2, whose sealed text is no data block', versions: [4], change: withHeader(withField(1, '2')) },
  // Sound as a header of its own version, whose pages carry their own script.
  { name: 'a version 4 header', versions: [5], change: withHeader(keptHeader4) },
  { name: 'no key id', versions: [5], change: withHeader(withFields((fields) => fields.filter((field, i) => i !== 7))) },
  { name: 'no slot', versions: [5], change: withHeader(withField(8, '')) },
  { name: 'a slot of no known kind', versions: [5], change: withHeader((header) => header.replace(':p.0.', ':x.0.')) },
];

forEachBrowser((browserName, browserTest) => describe('a damaged header', () => {
  const password = 'damaged';
  const pages = [
    { name: 'a page written now', version: 5, password,
      read: () => [CONTENT, '<p>other</p>'].map((content) =>
        fs.readFileSync(writeProtectedPage(content, { strong: true, password }).path, 'latin1')) },
    { ...KEPT_4, read: () => [fs.readFileSync(KEPT_4.path, 'latin1')] },
  ];

  for (const { name: pageName, version, password: pagePassword, read } of pages) describe(pageName, () => {
    let written;
    let other;
    before(() => {
      [written, other = written] = read();
      assert.match(headerOf(written, version), new RegExp(`^zor-strong:${version}:`));
    });

    // The message shown after the password has been given to the page `text`.
    async function messageFor(text, timeout) {
      const page = await browserTest().newPage();
      await page.goto(writeFile('damaged.html', Buffer.from(text, 'latin1')).url);
      await waitForStrongPrompt(page);
      await unlockStrong(page, pagePassword);
      await page.waitForFunction(() => document.getElementById('zor-message').textContent !== '', null, { timeout });
      return page.evaluate(() => document.getElementById('zor-message').textContent);
    }

    // The message of the page changed in its sealed text: the same for every case, so found once,
    // in the first case that runs (a page must be opened inside a test).
    let changedMessage;
    async function messageForChanged() {
      if (changedMessage === undefined) {
        const at = sealedAt(written) + 4;
        const changed = written.slice(0, at) + (written[at] === 'A' ? 'B' : 'A') + written.slice(at + 1);
        const message = await messageFor(changed, WAIT_MS);
        assert.notEqual(message, '');
        changedMessage = message;
      }
      return changedMessage;
    }

    for (const { name, versions, change } of DAMAGED) {
      if (versions && !versions.includes(version)) continue;
      it(`${name}: refused at once, as a page changed in its sealed text is`, async () => {
        const changedMessage = await messageForChanged();
        const damaged = change(written, other, version);
        assert.notEqual(damaged, written);
        assert.equal(await messageFor(damaged, 2000), changedMessage);
      });
    }
  });
}));

// A browser without Uint8Array.fromBase64 and setFromBase64 decodes the sealed text (on the page
// written now in several pieces, joined first), the nonce, the salt and a share link's secret
// (the key, on the kept version 4 page) with atob: the page opens with the password and with a link.
forEachBrowser((browserName, browserTest) => describe('without the browser\'s own Base64 decode', () => {
  const pages = [
    { name: 'a page written now', password: 'older browser', shown: 't',
      read() {
        const large = CONTENT.replace('</body>', `<!--${'x'.repeat(200000)}--></body>`);
        const protectedPage = writeProtectedPage(large, { strong: true, password: this.password, link: true });
        const text = fs.readFileSync(protectedPage.path, 'latin1');
        assert.ok(text.split('</script><script type="text/plain">').length > 2, 'the sealed text is in pieces');
        return { text, link: protectedPage.link };
      } },
    { ...KEPT_4,
      read() {
        const text = fs.readFileSync(this.path, 'latin1');
        const [, iterations, salt] = text.match(/zor-strong:4:(\d+):([^:]+):/);
        const key = crypto.pbkdf2Sync(this.password, Buffer.from(salt, 'base64'), Number(iterations), 32, 'sha256')
          .toString('base64url');
        return { text, link: `#zor-key=${key}` };
      } },
  ];

  for (const kind of pages) {
    it(`${kind.name} opens with the password and with a share link`, async () => {
      const { text, link } = kind.read();
      const written = text.replace(/<head[^>]*>\r\n/,
        (start) => `${start}<script>delete Uint8Array.fromBase64;delete Uint8Array.prototype.setFromBase64;</script>\r\n`);
      assert.notEqual(written, text);
      const test = browserTest();
      const url = writeFile('older.html', Buffer.from(written, 'latin1')).url;
      const page = await test.newPage();
      await page.goto(url);
      await waitForStrongPrompt(page);
      assert.equal(await page.evaluate(() => typeof Uint8Array.fromBase64 + typeof Uint8Array.prototype.setFromBase64),
        'undefinedundefined');
      await unlockStrong(page, kind.password);
      await page.waitForFunction((id) => document.getElementById(id), kind.shown, { timeout: WAIT_MS });
      // The link is read before any kept key is looked for.
      const linked = await test.newPage();
      await linked.goto(`${url}?again${link}`);
      await linked.waitForFunction((id) => document.getElementById(id), kind.shown, { timeout: WAIT_MS });
      assert.equal(await linked.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
    });
  }
}));
