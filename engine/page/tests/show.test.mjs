// SPDX-License-Identifier: MIT
// Showing the opened content, in Node: decoded with the page's encoding (one character per byte
// where the browser lacks it), written in pieces that end after a '>', into the new window the
// page asks for or over the page itself.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import vm from 'node:vm';
import { fakeElement, readPageFile } from './load-script.mjs';

// A document that records what is written into it.
function fakeDocument(attributes = {}) {
  return { head: fakeElement({ attributes }), pieces: [], closed: 0,
    write(text) { this.pieces.push(text); }, close() { this.closed++; } };
}

// Runs zorShow(bytes) on a page with `attributes`; `opened` is what open() gives (null: refused).
async function show(bytes, attributes, { opened = undefined, TextDecoder = globalThis.TextDecoder } = {}) {
  const document = fakeDocument(attributes);
  const asked = [];
  const context = vm.createContext({
    document, TextDecoder, String, setTimeout,
    open: (...args) => {
      asked.push(args);
      return opened === undefined ? fakeDocumentWindow() : opened;
    },
  });
  let window = null;
  function fakeDocumentWindow() {
    window = { document: fakeDocument() };
    return window;
  }
  vm.runInContext(readPageFile('show.js'), context, { filename: 'show.js' });
  context.zorShow(bytes);
  await new Promise((done) => setTimeout(done, 5));
  return { document, asked, window };
}

const utf8 = (text) => new TextEncoder().encode(text);

describe('the content', () => {
  test('is decoded with the encoding the page names', async () => {
    const cases = [
      ['utf-8', utf8('<p>é€😀</p>'), '<p>é€😀</p>'],
      ['windows-1251', Uint8Array.from([0x3c, 0x70, 0x3e, 0xe9, 0xff]), '<p>йя'],
      ['shift_jis', Uint8Array.from([0x82, 0xa0]), 'あ'],
      ['utf-16le', Uint8Array.from([0x3c, 0, 0x62, 0]), '<b'],
    ];
    for (const [encoding, bytes, text] of cases) {
      const { document } = await show(bytes, { 'data-encoding': encoding });
      assert.equal(document.pieces.join(''), text, encoding);
    }
  });

  test('is one character per byte where the browser cannot decode it, however large', async () => {
    class NoDecoder {
      constructor() {
        throw new RangeError('unknown encoding');
      }
    }
    const bytes = Uint8Array.from({ length: 70000 }, (_, i) => (i * 31) % 256);
    const { document } = await show(bytes, { 'data-encoding': 'x-unknown' }, { TextDecoder: NoDecoder });
    assert.equal(document.pieces.join(''), String.fromCharCode(...bytes));
  });

  // A strong page holds up to 256 MiB: nothing may grow with the square of the size, nor spread
  // the bytes into one call's arguments.
  test('of ten megabytes is written whole, also one character per byte', async () => {
    class NoDecoder {
      constructor() {
        throw new RangeError('unknown encoding');
      }
    }
    const line = '<p>a line of the large page</p>\r\n';
    const text = line.repeat(Math.ceil(10 * 1000 * 1000 / line.length));
    for (const [label, decoder] of [['utf-8', globalThis.TextDecoder], ['x-unknown', NoDecoder]]) {
      const { document } = await show(utf8(text), { 'data-encoding': label }, { TextDecoder: decoder });
      assert.equal(document.pieces.join(''), text, label);
      assert.ok(document.pieces.length >= text.length / 65536, label);
    }
  });

  test('is written in pieces of at most 64 K characters, each ending after a >, the first even when empty', async () => {
    const tag = '<p>' + 'x'.repeat(1000) + '</p>';
    const cases = [
      ['', ['']],
      ['<p>a</p>', ['<p>a</p>']],
      [tag.repeat(100), null],
      // No '>' to end a piece at: the rest goes at once.
      ['y'.repeat(70000), ['y'.repeat(70000)]],
    ];
    for (const [text, expected] of cases) {
      const { document } = await show(utf8(text), { 'data-encoding': 'utf-8' });
      assert.equal(document.pieces.join(''), text);
      assert.equal(document.closed, 1);
      if (expected) assert.deepEqual(document.pieces, expected);
      for (const piece of document.pieces.slice(0, -1)) {
        assert.ok(piece.length <= 65536 && piece.endsWith('>'), `${piece.length}`);
      }
    }
    assert.ok((await show(utf8(tag.repeat(100)), { 'data-encoding': 'utf-8' })).document.pieces.length > 1);
  });

  test('goes into the new window the page asks for, with its features, else over the page itself', async () => {
    const features = 'width=0,height=0,toolbar=no';
    const inWindow = await show(utf8('<p>w</p>'), { 'data-encoding': 'utf-8', 'data-new-window': features });
    assert.deepEqual(inWindow.asked, [['', '', features]]);
    assert.deepEqual(inWindow.window.document.pieces, ['<p>w</p>']);
    assert.deepEqual(inWindow.document.pieces, []);
    const refused = await show(utf8('<p>w</p>'), { 'data-encoding': 'utf-8', 'data-new-window': '' }, { opened: null });
    assert.deepEqual(refused.asked, [['', '', '']]);
    assert.deepEqual(refused.document.pieces, ['<p>w</p>']);
    const same = await show(utf8('<p>w</p>'), { 'data-encoding': 'utf-8' });
    assert.deepEqual(same.asked, [], 'no window without the attribute');
    assert.deepEqual(same.document.pieces, ['<p>w</p>']);
  });
});
