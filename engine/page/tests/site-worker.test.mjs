// SPDX-License-Identifier: MIT
// The site's service worker in Node, without a browser: the Range headers it reads, the records a
// range needs, the sealed file opened a record at a time as a body brings it (in pieces of any
// size), the original of a protected page a script fetches, and which addresses it answers.
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import { describe, test } from 'node:test';
import { loadScript, readPageFile } from './load-script.mjs';
import { newSite, protectedPage, sealFile } from './site-maker.mjs';

const self = { addEventListener: () => {} };
loadScript('sealed.js', [], { crypto: webcrypto, self });
const worker = loadScript('site-worker.js', ['rangeOf', 'firstRecordsEnd', 'contentRangeOf', 'withinScope', 'openedPieces',
  'bodySource', 'peek'],
{ crypto: webcrypto, self, importScripts: () => {}, btoa, setTimeout, clearTimeout });

describe('a Range header', () => {
  const length = 1000;
  const cases = [
    ['from a byte to the end', 'bytes=200-', { from: 200, to: 1000 }],
    ['from the start', 'bytes=0-', { from: 0, to: 1000 }],
    ['a closed range', 'bytes=10-19', { from: 10, to: 20 }],
    ['one byte', 'bytes=999-999', { from: 999, to: 1000 }],
    ['a closed range past the end', 'bytes=900-5000', { from: 900, to: 1000 }],
    ['the last bytes', 'bytes=-100', { from: 900, to: 1000 }],
    ['more last bytes than there are', 'bytes=-5000', { from: 0, to: 1000 }],
    ['with blanks', 'bytes= 10 - 19', { from: 10, to: 20 }],
    ['starting at the end', 'bytes=1000-', { unsatisfiable: true }],
    ['no last bytes', 'bytes=-0', { unsatisfiable: true }],
    ['the end before the start', 'bytes=20-10', null],
    ['several ranges', 'bytes=0-1,5-9', null],
    ['another unit', 'items=0-1', null],
    ['no numbers', 'bytes=-', null],
    ['not a number', 'bytes=a-', null],
    ['none', null, null],
  ];
  for (const [why, text, range] of cases) {
    test(why, () => {
      assert.deepEqual(JSON.parse(JSON.stringify(worker.rangeOf(text, length))), range);
    });
  }

  test('of an empty file is never satisfiable', () => {
    assert.deepEqual({ ...worker.rangeOf('bytes=0-', 0) }, { unsatisfiable: true });
    assert.deepEqual({ ...worker.rangeOf('bytes=-1', 0) }, { unsatisfiable: true });
  });

  test('from the first record: asked with the header, up to the end of its last record as the program writes them', () => {
    const record = 65536 + 16;
    const cases = [
      ['bytes=0-', ''], ['bytes=65535-', ''], ['bytes=0-0', 55 + record - 1], ['bytes = 10 - 65535', 55 + record - 1],
      ['bytes=10-65536', 55 + 2 * record - 1], ['bytes=65536-', null], ['bytes=-10', null], ['bytes=0-1,5-9', null],
      [null, null],
    ];
    for (const [text, end] of cases) assert.equal(worker.firstRecordsEnd(text), end, text);
  });

  test("answered: the server's Content-Range read", () => {
    assert.deepEqual({ ...worker.contentRangeOf('bytes 55-120/4096') }, { from: 55, last: 120, size: 4096 });
    for (const text of [null, 'bytes */4096', 'bytes 0-1/*', 'items 0-1/2']) assert.equal(worker.contentRangeOf(text), null);
  });
});

test('answers its scope, but not its own files nor what lies outside', () => {
  const scope = 'http://127.0.0.1:8000/site/';
  const cases = [
    ['http://127.0.0.1:8000/site/a.png', true],
    ['http://127.0.0.1:8000/site/deep/b.css?v=2', true],
    ['http://127.0.0.1:8000/site/', true],
    ['http://127.0.0.1:8000/site/zor-worker.js', false],
    ['http://127.0.0.1:8000/site/zor-sealed.js?x', false],
    ['http://127.0.0.1:8000/site/deep/zor-worker.js', true],
    ['http://127.0.0.1:8000/other/a.png', false],
    ['http://127.0.0.1:8000/sitemap.png', false],
    ['http://127.0.0.1:9000/site/a.png', false],
  ];
  for (const [url, answered] of cases) assert.equal(worker.withinScope(url, scope), answered, url);
});

// A body as a reader of chunks of the sizes given, one after the other, the last size repeated.
function readerOf(bytes, sizes) {
  let at = 0;
  let turn = 0;
  let cancelled = false;
  return {
    read: async () => {
      if (at >= bytes.length || cancelled) return { done: true };
      const size = sizes[Math.min(turn++, sizes.length - 1)];
      const chunk = bytes.slice(at, at + size);
      at += size;
      return { done: false, value: chunk };
    },
    cancel: async () => { cancelled = true; },
  };
}

async function keyFor({ siteKey, keyId }) {
  return { files: await webcrypto.subtle.importKey('raw', siteKey, 'HKDF', false, ['deriveKey']), keyId };
}

async function drained(next) {
  const pieces = [];
  for (let piece = await next(); piece; piece = await next()) pieces.push(Buffer.from(piece));
  return Buffer.concat(pieces);
}

describe('a sealed file opened as its body comes', async () => {
  const site = newSite();
  const recordSize = 1024;
  const original = Buffer.from(random(3 * recordSize + 100));
  const sealed = await sealFile(site, original, recordSize);
  const key = await keyFor(site);
  const header = self.zorSealedHeader(sealed);
  const head = sealed.subarray(0, 55);
  const length = original.length;

  function random(n) {
    return webcrypto.getRandomValues(new Uint8Array(n));
  }

  const ranges = [
    ['the whole', 0, length], ['within the first record', 3, 700], ['across a boundary', recordSize - 5, recordSize + 5],
    ['the last record alone', 3 * recordSize, length], ['the last byte', length - 1, length],
    ['exactly the second record', recordSize, 2 * recordSize], ['nothing', 40, 40],
  ];
  const chunkings = [['in one piece', [1 << 20]], ['a byte at a time at first', [1, 1, 3, 50, 7000]],
    ['in pieces across the records', [recordSize + 16 - 1]]];
  for (const [why, from, to] of ranges) {
    for (const [how, sizes] of chunkings) {
      test(`from its start: ${why}, ${how}`, async () => {
        const source = await worker.peek(readerOf(sealed, sizes), 55);
        assert.ok(original.subarray(from, to).equals(await drained(worker.openedPieces(source, head, header, key, from, to))));
      });
    }
    test(`from the records the range needs: ${why}`, async () => {
      const span = self.zorSealedSpan(header, from, to);
      const part = sealed.subarray(span.start, span.end);
      const source = worker.bodySource(readerOf(part, [333]), new Uint8Array(0), span.start);
      assert.ok(original.subarray(from, to).equals(await drained(worker.openedPieces(source, head, header, key, from, to))));
    });
  }

  test('the records a range needs, and no more', () => {
    const record = recordSize + 16;
    const cases = [
      [0, 1, 0, 0, 55, 55 + record], [recordSize, recordSize + 1, 1, 1, 55 + record, 55 + 2 * record],
      [recordSize - 1, recordSize + 1, 0, 1, 55, 55 + 2 * record], [0, length, 0, 3, 55, sealed.length],
      [length - 1, length, 3, 3, 55 + 3 * record, sealed.length], [length, length, 3, 3, 55 + 3 * record, sealed.length],
      [2 * recordSize, 2 * recordSize, 2, 2, 55 + 2 * record, 55 + 3 * record],
    ];
    for (const [from, to, first, last, start, end] of cases) {
      assert.deepEqual({ ...self.zorSealedSpan(header, from, to) }, { first, last, start, end }, `${from}-${to}`);
    }
  });

  test('a body that ends early, or a changed record, is refused where it is reached', async () => {
    const cut = await worker.peek(readerOf(sealed.subarray(0, sealed.length - 1), [4096]), 55);
    const next = worker.openedPieces(cut, head, header, key, 0, length);
    for (let i = 0; i < 3; i += 1) assert.equal((await next()).length, recordSize);
    await assert.rejects(next(), (error) => error.problem === 'damaged');

    const changed = Buffer.from(sealed);
    changed[55 + recordSize + 16 + 9] ^= 4;
    const source = await worker.peek(readerOf(changed, [4096]), 55);
    const pieces = worker.openedPieces(source, head, header, key, 0, length);
    assert.ok(original.subarray(0, recordSize).equals(Buffer.from(await pieces())));
    await assert.rejects(pieces(), (error) => error.problem === 'damaged');
  });

  test('opens the files the program sealed', async () => {
    const vectors = JSON.parse(readPageFile('tests/sealed-vectors.json'));
    const programKey = await keyFor({ siteKey: Buffer.from(vectors.siteKey, 'base64'), keyId: Buffer.from(vectors.keyId, 'base64') });
    const three = vectors.files.find((f) => f.name === 'three records');
    const bytes = Buffer.from(three.sealed, 'base64');
    const source = await worker.peek(readerOf(bytes, [5000]), 55);
    const theirs = self.zorSealedHeader(bytes);
    const opened = await drained(worker.openedPieces(source, bytes.subarray(0, 55), theirs, programKey, 0, theirs.length));
    assert.ok(Buffer.from(three.original, 'base64').equals(opened));
  });
});

describe('a protected page fetched by a script', async () => {
  const site = newSite();
  const pageKey = await webcrypto.subtle.importKey('raw', site.siteKey, 'AES-GCM', false, ['decrypt']);
  const content = '<!DOCTYPE html><title>Inside</title><p>caf\u00e9 \u2713</p>';
  // One character per byte, as the worker reads a page whatever its encoding.
  const asBytes = (text) => Buffer.from(text, 'latin1').toString('latin1');

  test('comes back as its original, whatever its pieces', async () => {
    for (const piece of [4, 8, 65536]) {
      const page = asBytes(await protectedPage(site, content, { piece }));
      const parts = self.zorProtectedPageParts(page);
      assert.ok(parts, `pieces of ${piece}`);
      assert.equal(parts.keyId, Buffer.from(site.keyId).toString('base64'));
      const opened = await self.zorOpenProtectedPage(pageKey, parts);
      assert.equal(new TextDecoder().decode(opened), content);
    }
  });

  test('is cut to the length its header gives', async () => {
    const page = await protectedPage(site, Buffer.from('<p>kept</p>\0\0\0\0'));
    const shorter = page.replace(/(zor-strong:5:(?:[^:]*:){4})15:/, '$111:');
    // The header is the associated data: changed, it no longer opens.
    await assert.rejects(self.zorOpenProtectedPage(pageKey, self.zorProtectedPageParts(shorter)));
    const parts = self.zorProtectedPageParts(page);
    parts.length = 11;
    assert.equal(new TextDecoder().decode(await self.zorOpenProtectedPage(pageKey, { ...parts })), '<p>kept</p>');
  });

  test('is refused where its content was changed', async () => {
    const page = await protectedPage(site, content);
    const parts = self.zorProtectedPageParts(page);
    const flipped = { ...parts, sealed: (parts.sealed[0] === 'A' ? 'B' : 'A') + parts.sealed.slice(1) };
    await assert.rejects(self.zorOpenProtectedPage(pageKey, flipped));
  });

  test('is another text where it is no version 5 page', async () => {
    const page = await protectedPage(site, content);
    const cases = [
      ['a page of its own', '<!DOCTYPE html><p>plain</p>'],
      ['two headers', page.replace('<body>', '<body><script type="text/plain" id="zor-header">x</script>')],
      ['a version 4 header', page.replace('zor-strong:5:', 'zor-strong:4:')],
      ['the sealed block not directly after the header', page.replace('</script>\r\n<script type="text/plain" id="zor-sealed">',
        '</script>\r\n\r\n<script type="text/plain" id="zor-sealed">')],
      ['no end to the sealed text', page.replace(/<\/script>\r\n<\/body>/, '</body>')],
      ['not Base64 in the sealed text', page.replace('id="zor-sealed">', 'id="zor-sealed">*')],
      ['a key id cut short', page.replace(/:([A-Za-z0-9+/]{22}==):p\./, ':$1A:p.')],
    ];
    for (const [why, text] of cases) assert.equal(self.zorProtectedPageParts(text), null, why);
  });
});

describe('a worker without the key', () => {
  const keyId = Buffer.from(newSite().keyId).toString('base64');
  const handed = (id = keyId) => ({ type: 'zor-site-key', files: { id }, pages: { id }, keyId: id });

  // A page: `answer` is what it hands when asked (null: it never answers), after the asking; of
  // `type` 'worker', a worker the site runs itself.
  function page(id, answer, type = 'window') {
    const client = { id, type, asked: 0 };
    client.postMessage = (message, [port]) => {
      assert.deepEqual({ ...message }, { type: 'zor-key-wanted', keyId });
      client.asked += 1;
      if (answer) setImmediate(() => port.postMessage(answer));
    };
    return client;
  }

  // A worker of its own (nothing held), its pages and timers in the test's hands.
  function workerWith(pages) {
    const timers = [];
    const clients = {
      matched: 0,
      get: async (id) => pages.find((p) => p.id === id),
      matchAll: async (options) => {
        assert.deepEqual({ ...options }, { type: 'window', includeUncontrolled: true });
        clients.matched += 1;
        return pages;
      },
    };
    const own = loadScript('site-worker.js', ['keyFor'], {
      crypto: webcrypto, btoa, MessageChannel, clearTimeout: () => {}, importScripts: () => {},
      setTimeout: (fn) => timers.push(fn),
      self: { ...self, clients },
    });
    return { keyFor: own.keyFor, clients, timeUp: () => timers.splice(0).forEach((fn) => fn()) };
  }

  test('asks the page that made the request, and no other when it hands the key', async () => {
    const asking = page('a', handed());
    const other = page('b', handed());
    const { keyFor, clients } = workerWith([asking, other]);
    const key = await keyFor({ clientId: 'a' }, keyId);
    assert.deepEqual([key.files.id, asking.asked, other.asked, clients.matched], [keyId, 1, 0, 0]);
    // Held from then on: asked no more.
    assert.equal(await keyFor({ clientId: 'a' }, keyId), key);
    assert.equal(asking.asked, 1);
  });

  test('asks every window for a navigation, and takes the first key handed', async () => {
    const silent = page('a', null);
    const locked = page('b', handed(Buffer.from(newSite().keyId).toString('base64')));
    const unlocked = page('c', handed());
    const { keyFor, timeUp } = workerWith([silent, locked, unlocked]);
    const key = await keyFor({ clientId: '' }, keyId);
    assert.equal(key.files.id, keyId);
    assert.deepEqual([silent.asked, locked.asked, unlocked.asked], [1, 1, 1]);
    // The silent page's question is given up in time (its channel closed).
    timeUp();
  });

  test('asks every window when the requesting page has no key', async () => {
    const asking = page('a', { type: 'zor-no-key' });
    const other = page('b', handed());
    const { keyFor, clients } = workerWith([asking, other]);
    assert.equal((await keyFor({ clientId: 'a' }, keyId)).files.id, keyId);
    assert.equal(clients.matched, 1);
  });

  test("asks every window at once for a request of the site's own worker, and never that worker", async () => {
    // Even one that would answer is not asked: a real one has no key to hand.
    const searching = page('w', handed(), 'worker');
    const unlocked = page('c', handed());
    const { keyFor, clients } = workerWith([unlocked]);
    clients.get = async (id) => (id === 'w' ? searching : undefined);
    const key = await keyFor({ clientId: 'w' }, keyId);
    assert.deepEqual([key.files.id, searching.asked, unlocked.asked, clients.matched], [keyId, 0, 1, 1]);
  });

  test('has none when no page answers in time, and asks again for the next request', async () => {
    const silent = page('a', null);
    const { keyFor, timeUp } = workerWith([silent]);
    const waiting = keyFor({ clientId: 'a' }, keyId);
    for (let turn = 0; turn < 2; turn += 1) {
      await new Promise(setImmediate);
      timeUp();
    }
    assert.equal(await waiting, null);
    const again = keyFor({ clientId: '' }, keyId);
    await new Promise(setImmediate);
    timeUp();
    assert.equal(await again, null);
    assert.equal(silent.asked, 3);
  });

  test('asks once for a burst of requests', async () => {
    const asking = page('a', handed());
    const { keyFor } = workerWith([asking]);
    const keys = await Promise.all([1, 2, 3].map(() => keyFor({ clientId: 'a' }, keyId)));
    assert.deepEqual([keys[0] === keys[1] && keys[1] === keys[2], asking.asked], [true, 1]);
  });

  test('has none where no window is open', async () => {
    const { keyFor } = workerWith([]);
    assert.equal(await keyFor({ clientId: '' }, keyId), null);
  });
});
