// SPDX-License-Identifier: MIT
// What the strong page leaves behind and what it refuses, in Chromium and Firefox: an unlocked
// page looks as its original does in dark mode, the typed password does not stay in a field,
// and a damaged header (an iteration count out of range above all) is refused at once.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { before, describe, it } from 'node:test';
import {
  WAIT_MS, forEachBrowser, runZor, unlockStrong, waitForStrongPrompt, writeFile, writeProtectedPage,
} from './harness.mjs';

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

// The page as written with its header's text (in its data block) replaced.
const HEADER_BLOCK = '<script type="text/plain" id="zor-header">';
function withHeader(page, change) {
  const start = page.indexOf(HEADER_BLOCK) + HEADER_BLOCK.length;
  const end = page.indexOf('</script>', start);
  return page.slice(0, start) + change(page.slice(start, end)) + page.slice(end);
}

function withField(index, value) {
  return (header) => header.split(':').map((field, i) => (i === index ? value : field)).join(':');
}

// Where the sealed text starts: in its data block.
const SEALED_BLOCK = '<script type="text/plain" id="zor-sealed">';
function sealedAt(page) {
  return page.indexOf(SEALED_BLOCK) + SEALED_BLOCK.length;
}

// A second header and sealed text: those of another page with the same password, behind the first.
function withSecondPair(page, other) {
  const pair = (text) => text.slice(text.indexOf(HEADER_BLOCK), text.indexOf('</script>\r\n', sealedAt(text)) + 11);
  const at = page.indexOf(HEADER_BLOCK);
  return page.slice(0, at) + pair(page) + pair(other) + page.slice(at + pair(page).length);
}

// Each damaged page must be refused, with the message a page changed in its sealed text gets,
// within 2 s of pressing the button (deriving with 2^32-1 iterations would take hours).
const DAMAGED = [
  { name: 'iterations 0', change: (page) => withHeader(page, withField(2, '0')) },
  { name: 'iterations 10,000,001', change: (page) => withHeader(page, withField(2, '10000001')) },
  { name: 'iterations 2^31-1', change: (page) => withHeader(page, withField(2, '2147483647')) },
  { name: 'iterations 2^32-1', change: (page) => withHeader(page, withField(2, '4294967295')) },
  { name: 'iterations with a leading zero', change: (page) => withHeader(page, withField(2, '0100000')) },
  { name: 'another magic', change: (page) => withHeader(page, withField(0, 'zor-strung')) },
  { name: 'an unknown version', change: (page) => withHeader(page, withField(1, '99')) },
  { name: 'a short salt', change: (page) => withHeader(page, withField(3, 'AAAA')) },
  { name: 'a field too many', change: (page) => withHeader(page, (header) => `${header}:1`) },
  { name: 'a short key id', change: (page) => withHeader(page, withField(7, 'AAAA')) },
  { name: 'no key slot', change: (page) => withHeader(page, withField(8, '')) },
  { name: 'a slot of no known kind', change: (page) => withHeader(page, (header) => header.replace(/:p\./, ':x.')) },
  { name: 'a password slot that expires',
    change: (page) => withHeader(page, (header) => header.replace(/:p\.0\./, ':p.1.')) },
  { name: 'a second header and sealed text', change: (page, other) => withSecondPair(page, other) },
  // A copy of the page's own sealed block: it would open, were the blocks not counted.
  { name: 'a second sealed block',
    change: (page) => page.replace(SEALED_BLOCK, `${SEALED_BLOCK}${page.slice(sealedAt(page), page.indexOf('<', sealedAt(page)))}</script>\r\n${SEALED_BLOCK}`) },
  { name: 'an earlier version\'s number', change: (page) => withHeader(page, withField(1, '4')) },
];

forEachBrowser((browserName, browserTest) => describe('a damaged header', () => {
  const password = 'damaged';
  let written;
  let other;
  before(() => {
    written = fs.readFileSync(writeProtectedPage(CONTENT, { strong: true, password }).path, 'latin1');
    other = fs.readFileSync(writeProtectedPage('<p>other</p>', { strong: true, password }).path, 'latin1');
  });

  // The message shown after the password has been given to the page `text`.
  async function messageFor(text, timeout) {
    const page = await browserTest().newPage();
    await page.goto(writeFile('damaged.html', Buffer.from(text, 'latin1')).url);
    await waitForStrongPrompt(page);
    await unlockStrong(page, password);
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

  for (const { name, change } of DAMAGED) {
    it(`${name}: refused at once, as a page changed in its sealed text is`, async () => {
      const changedMessage = await messageForChanged();
      const damaged = change(written, other);
      assert.notEqual(damaged, written);
      assert.equal(await messageFor(damaged, 2000), changedMessage);
    });
  }
}));

// A browser without Uint8Array.fromBase64 and setFromBase64 decodes the sealed text (here in
// several pieces, joined first), the nonce, the salt, the key slots and a link's secret with atob:
// the page opens with the password and with a link.
forEachBrowser((browserName, browserTest) => describe('without the browser\'s own Base64 decode', () => {
  const password = 'older browser';
  let written;
  let secret;
  before(() => {
    const large = CONTENT.replace('</body>', `<!--${'x'.repeat(200000)}--></body>`);
    const original = writeFile('older-original.html', large);
    const siteFile = `${original.path}.site`;
    for (const args of [['protect', '--quiet', '--no-backup', '--iterations', '100000', '--site', siteFile],
      ['link', '--site', siteFile]]) {
      const result = runZor([...args, original.path], { password });
      assert.equal(result.status, 0, `zor ${args[0]} failed: ${result.stderr}`);
      if (args[0] === 'link') secret = result.stdout.trim().split('#zor-link=')[1];
    }
    const text = fs.readFileSync(original.path, 'latin1');
    assert.ok(text.split('</script><script type="text/plain">').length > 2, 'the sealed text is in pieces');
    written = text.replace(/<head[^>]*>\r\n/,
      (head) => `${head}<script>delete Uint8Array.fromBase64;delete Uint8Array.prototype.setFromBase64;</script>\r\n`);
    assert.notEqual(written, text);
  });

  it('opens with the password and with a link', async () => {
    const test = browserTest();
    const url = writeFile('older.html', Buffer.from(written, 'latin1')).url;
    const page = await test.newPage();
    await page.goto(url);
    await waitForStrongPrompt(page);
    assert.equal(await page.evaluate(() => typeof Uint8Array.fromBase64 + typeof Uint8Array.prototype.setFromBase64),
      'undefinedundefined');
    await unlockStrong(page, password);
    await page.waitForFunction(() => document.getElementById('t'), null, { timeout: WAIT_MS });
    // The link is read before any kept key is looked for.
    const linked = await test.newPage();
    await linked.goto(`${url}?again#zor-link=${secret}`);
    await linked.waitForFunction(() => document.getElementById('t'), null, { timeout: WAIT_MS });
    assert.equal(await linked.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
  });
}));
