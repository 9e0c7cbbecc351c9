// SPDX-License-Identifier: MIT
// The sealed file's reader, in Node with its WebCrypto: the files the program sealed
// (sealed-vectors.json, written by engine/tests/sealed_file_test.cpp) open whole and by range, and
// every change to one is refused.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { loadScript, readPageFile } from './load-script.mjs';

const vectors = JSON.parse(readPageFile('tests/sealed-vectors.json'));
const siteKey = Buffer.from(vectors.siteKey, 'base64');
const keyId = Buffer.from(vectors.keyId, 'base64');
const file = (name) => {
  const found = vectors.files.find((f) => f.name === name);
  assert.ok(found, `the vectors have "${name}"`);
  return { ...found, sealed: Buffer.from(found.sealed, 'base64'), original: Buffer.from(found.original ?? '', 'base64') };
};

const self = {};
const { openSealed, sealedHeader } = loadScript('sealed.js', ['openSealed', 'sealedHeader'],
  { crypto: globalThis.crypto, self });

async function opened(...args) {
  return Buffer.from(await openSealed(siteKey, keyId, ...args));
}

async function refusedFor(promise) {
  try {
    await promise;
  } catch (error) {
    return error.problem;
  }
  return 'opened';
}

test('is offered to the other scripts as zorOpenSealed', () => {
  assert.equal(self.zorOpenSealed, openSealed);
});

describe('a file the program sealed', () => {
  for (const f of vectors.files.filter((v) => v.original !== undefined)) {
    test(`opens whole: ${f.name}`, async () => {
      const { sealed, original } = file(f.name);
      assert.ok(original.equals(await opened(sealed)));
      // Whatever the buffer: an ArrayBuffer, or a view into a larger one.
      const larger = new Uint8Array(sealed.length + 10);
      larger.set(sealed, 5);
      assert.ok(original.equals(await opened(larger.subarray(5, 5 + sealed.length))));
      assert.ok(original.equals(await opened(larger.slice(5, 5 + sealed.length).buffer)));
    });
  }

  const three = file('three records');
  const size = sealedHeader(three.sealed).recordSize;
  const length = three.original.length;
  const ranges = [
    ['the first byte', 0, 1], ['within the first record', 10, 1000], ['exactly one record', size, 2 * size],
    ['across a boundary', size - 24, size + 76], ['across every record', 3, length - 3], ['the end', 2 * size + 2, length],
    ['the last byte', length - 1, length], ['nothing, within a record', 500, 500], ['nothing, at the end', length, length],
  ];
  for (const [why, from, to] of ranges) {
    test(`opens a range: ${why}`, async () => {
      assert.ok(three.original.subarray(from, to).equals(await opened(three.sealed, from, to)));
    });
  }

  test('opens a range away from a changed record, and refuses one over it', async () => {
    const changed = Buffer.from(three.sealed);
    changed[55 + 2 * (size + 16) + 3] ^= 1;
    assert.ok(three.original.subarray(0, 2 * size).equals(await opened(changed, 0, 2 * size)));
    assert.equal(await refusedFor(opened(changed, 2 * size, 2 * size + 1)), 'damaged');
  });

  test('refuses a range outside the original', async () => {
    for (const [from, to] of [[0, length + 1], [5, 4], [-1, 3], [0.5, 3], [length + 1, length + 1]]) {
      assert.equal(await refusedFor(opened(three.sealed, from, to)), 'outside-range', `${from}-${to}`);
    }
  });

  test('reads the header the program wrote', () => {
    const header = sealedHeader(three.sealed);
    assert.equal(header.problem, '');
    assert.equal(header.length, length);
    assert.equal(header.records, 3);
    assert.ok(Buffer.from(header.keyId).equals(keyId));
  });
});

describe('a changed file', () => {
  const three = file('three records');
  const other = file('three records of another file');
  const size = sealedHeader(three.sealed).recordSize;
  const record = (sealed, i) => sealed.subarray(55 + i * (size + 16), Math.min(sealed.length, 55 + (i + 1) * (size + 16)));
  const header = three.sealed.subarray(0, 55);
  const flipped = (at, mask = 1) => {
    const copy = Buffer.from(three.sealed);
    copy[at] ^= mask;
    return copy;
  };
  const withByte = (at, value) => {
    const copy = Buffer.from(three.sealed);
    copy[at] = value;
    return copy;
  };
  const inOrder = (...indices) => Buffer.concat([header, ...indices.map((i) => record(three.sealed, i))]);

  const cases = [
    ['nothing at all', Buffer.alloc(0), 'not-sealed'],
    ['a page', Buffer.from('<!DOCTYPE html>'), 'not-sealed'],
    ['the magic changed', flipped(0, 0x20), 'not-sealed'],
    ['the magic alone', three.sealed.subarray(0, 10), 'damaged'],
    ['cut within the header', three.sealed.subarray(0, 30), 'damaged'],
    ['a later version', withByte(10, 2), 'newer-version'],
    ['version 0', withByte(10, 0), 'damaged'],
    ['the record size doubled', withByte(13, ((2 * size) >> 8) & 0xff), 'damaged'],
    ['a record size not a power of two', withByte(14, 1), 'damaged'],
    ['the length one more', withByte(22, three.sealed[22] + 1), 'damaged'],
    ['the length beyond what the record size carries', withByte(15, 0xff), 'damaged'],
    ['the key id changed', flipped(23), 'other-key'],
    ['the file id changed', flipped(39), 'damaged'],
    ['a bit of a record flipped', flipped(55 + size + 16 + 7, 0x10), 'damaged'],
    ['a bit of the last tag flipped', flipped(three.sealed.length - 1, 0x80), 'damaged'],
    ['the last record cut by a byte', three.sealed.subarray(0, three.sealed.length - 1), 'damaged'],
    ['the last record dropped', inOrder(0, 1), 'damaged'],
    ['a middle record dropped', inOrder(0, 2), 'damaged'],
    ['two records swapped', inOrder(1, 0, 2), 'damaged'],
    ['a record from another file',
      Buffer.concat([header, record(three.sealed, 0), record(other.sealed, 1), record(three.sealed, 2)]), 'damaged'],
    ["another file's header on this file's records",
      Buffer.concat([other.sealed.subarray(0, 55), three.sealed.subarray(55)]), 'damaged'],
    ['a byte appended', Buffer.concat([three.sealed, Buffer.from([0])]), 'damaged'],
    ['the last record appended again', Buffer.concat([three.sealed, record(three.sealed, 2)]), 'damaged'],
  ];
  for (const [why, sealed, problem] of cases) {
    test(`is refused: ${why}`, async () => {
      assert.equal(await refusedFor(opened(sealed)), problem);
    });
  }

  for (const f of vectors.files.filter((v) => v.refused !== undefined)) {
    test(`is refused as the program refuses it: ${f.name}`, async () => {
      assert.equal(await refusedFor(opened(file(f.name).sealed)), f.refused);
    });
  }

  test('is refused under another key or as another generation of the key', async () => {
    const otherKey = Buffer.from(siteKey).map((b) => b ^ 0x55);
    assert.equal(await refusedFor(openSealed(otherKey, keyId, three.sealed)), 'damaged');
    const otherId = Buffer.from(keyId).map((b) => b ^ 0x55);
    assert.equal(await refusedFor(openSealed(siteKey, otherId, three.sealed)), 'other-key');
  });
});

describe('a part of a file', () => {
  const { openSealedPart, sealedSpan, fileKey } = loadScript('sealed.js', ['openSealedPart', 'sealedSpan', 'fileKey'],
    { crypto: globalThis.crypto, self: {} });
  const three = file('three records');
  const header = sealedHeader(three.sealed);
  const head = three.sealed.subarray(0, 55);
  const size = header.recordSize;
  const recordAt = (i) => 55 + i * (size + 16);
  const part = (from, to) => three.sealed.subarray(from, to);

  test('opens the range its records hold, with the bytes or an HKDF key of the site key, or the file\'s own key', async () => {
    const hkdf = await globalThis.crypto.subtle.importKey('raw', siteKey, 'HKDF', false, ['deriveKey']);
    const own = await fileKey(hkdf, header.fileId);
    // Within one record (a view of it), across two, the whole of one, and none of one.
    const ranges = [[size + 5, 2 * size - 5], [size - 3, size + 3], [size, 2 * size], [size + 7, size + 7]];
    for (const key of [siteKey, hkdf, own]) {
      for (const [from, to] of ranges) {
        const span = sealedSpan(header, from, to);
        const opened = await openSealedPart(key, keyId, head, three.sealed.length, part(span.start, span.end), span.start,
          from, to);
        assert.ok(three.original.subarray(from, to).equals(Buffer.from(opened)), `${from}-${to}`);
      }
    }
    // The file's own key is that file's alone: another file's does not open it.
    const otherHeader = sealedHeader(file('one byte').sealed);
    assert.equal(await refusedFor(openSealedPart(await fileKey(hkdf, otherHeader.fileId), keyId, head, three.sealed.length,
      part(recordAt(1), recordAt(2)), recordAt(1), size, size + 1)), 'damaged');
  });

  const cases = [
    ['without the first record the range needs', recordAt(1) + 1, recordAt(3), three.sealed.length],
    ['without the end of the last', recordAt(1), three.sealed.length - 1, three.sealed.length],
    ['of a file of another size', recordAt(1), recordAt(3), three.sealed.length + 1],
  ];
  for (const [why, from, to, whole] of cases) {
    test(`is refused ${why}`, async () => {
      assert.equal(await refusedFor(openSealedPart(siteKey, keyId, head, whole, part(from, to), from, size, 2 * size + 1)),
        'damaged');
    });
  }

  test('is refused where it was taken from elsewhere in the file than it says', async () => {
    assert.equal(await refusedFor(openSealedPart(siteKey, keyId, head, three.sealed.length, part(recordAt(0), recordAt(2)),
      recordAt(1), size, size + 1)), 'damaged');
  });
});
