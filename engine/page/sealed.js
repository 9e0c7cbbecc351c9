// SPDX-License-Identifier: MIT
// Opens a sealed file (a site's file that is not a page, under the site key) with WebCrypto, whole
// or a range of it, opening only the records the range covers. The layout is the one the program
// writes (engine/include/zor/sealed_file.h). Runs in a page and in a service worker alike, so it
// touches nothing but WebCrypto; a refusal rejects with an Error whose `problem` says why:
// 'not-sealed', 'newer-version', 'other-key' (sealed under another generation of the site key),
// 'damaged' (changed, cut, lengthened or of another key) or 'outside-range'.
(function () {
  'use strict';

  var MAGIC = 'zor-sealed';
  var VERSION = 1;
  var HEADER_SIZE = 55;
  var TAG_SIZE = 16;
  var SMALLEST_RECORD = 1024;
  var LARGEST_RECORD = 1048576;
  var TWO_TO_32 = 4294967296;
  var FILE_KEY_INFO = 'zor-html sealed file';

  function refusal(problem) {
    var error = new Error('This sealed file cannot be opened (' + problem + ')');
    error.problem = problem;
    return error;
  }

  // A view of the bytes, whatever kind of buffer or view they came in.
  function bytesOf(data) {
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new Uint8Array(data);
  }

  function asciiBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  function bigEndian32(bytes, at) {
    return ((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3];
  }

  // The header's fields, or {problem}: strict, and nothing yet vouches for them (only a record that opens does).
  function sealedHeader(data) {
    var bytes = bytesOf(data);
    if (bytes.length < MAGIC.length || !sameBytes(bytes.subarray(0, MAGIC.length), asciiBytes(MAGIC))) {
      return { problem: 'not-sealed' };
    }
    if (bytes.length === MAGIC.length) return { problem: 'damaged' };
    var version = bytes[MAGIC.length];
    if (version > VERSION) return { problem: 'newer-version' };
    if (version !== VERSION || bytes.length < HEADER_SIZE) return { problem: 'damaged' };
    var recordSize = bigEndian32(bytes, 11);
    // Below 2^52 at most, so exact in a number.
    var length = bigEndian32(bytes, 15) * TWO_TO_32 + bigEndian32(bytes, 19);
    var powerOfTwo = (recordSize & (recordSize - 1)) === 0;
    if (recordSize < SMALLEST_RECORD || recordSize > LARGEST_RECORD || !powerOfTwo ||
        length > recordSize * TWO_TO_32) {
      return { problem: 'damaged' };
    }
    var count = length === 0 ? 1 : Math.floor((length - 1) / recordSize) + 1;
    return {
      problem: '',
      recordSize: recordSize,
      length: length,
      keyId: bytes.slice(23, 39),
      fileId: bytes.slice(39, 55),
      records: count,
      sealedSize: HEADER_SIZE + length + TAG_SIZE * count,
    };
  }

  // 7 zero bytes, the record's index, 1 for the last record.
  function recordNonce(index, last) {
    var nonce = new Uint8Array(12);
    nonce[7] = (index >>> 24) & 0xff;
    nonce[8] = (index >>> 16) & 0xff;
    nonce[9] = (index >>> 8) & 0xff;
    nonce[10] = index & 0xff;
    nonce[11] = last ? 1 : 0;
    return nonce;
  }

  // The file's own key: HKDF-SHA256 of the site key over the file id.
  function fileKey(siteKey, fileId) {
    var subtle = crypto.subtle;
    return subtle.importKey('raw', siteKey, 'HKDF', false, ['deriveKey']).then(function (base) {
      return subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: fileId, info: asciiBytes(FILE_KEY_INFO) },
        base, { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
    });
  }

  // The original's bytes [from, to) (the whole file without them) as a Uint8Array. `siteKey` is the
  // site key's 32 bytes, `keyId` the 16 of its generation; `sealed` the whole sealed file.
  function openSealed(siteKey, keyId, sealed, from, to) {
    var bytes = bytesOf(sealed);
    var header = sealedHeader(bytes);
    if (header.problem) return Promise.reject(refusal(header.problem));
    if (bytes.length !== header.sealedSize) return Promise.reject(refusal('damaged'));
    if (!sameBytes(header.keyId, bytesOf(keyId))) return Promise.reject(refusal('other-key'));
    if (from === undefined) from = 0;
    if (to === undefined) to = header.length;
    var whole = function (n) { return typeof n === 'number' && n % 1 === 0; };
    if (!whole(from) || !whole(to) || from < 0 || from > to || to > header.length) {
      return Promise.reject(refusal('outside-range'));
    }
    var size = header.recordSize;
    var first = Math.min(Math.floor(from / size), header.records - 1);
    var last = to > from ? Math.floor((to - 1) / size) : first;
    var associated = bytes.subarray(0, HEADER_SIZE);
    var opened = new Uint8Array(to - from);

    function openRecord(key, index) {
      var start = index * size;
      var plain = Math.min(size, header.length - start);
      var at = HEADER_SIZE + index * (size + TAG_SIZE);
      var algorithm = { name: 'AES-GCM', iv: recordNonce(index, index === header.records - 1),
        additionalData: associated, tagLength: 128 };
      return crypto.subtle.decrypt(algorithm, key, bytes.subarray(at, at + plain + TAG_SIZE)).then(function (record) {
        var begin = Math.max(from, start) - start;
        var end = Math.min(to, start + plain) - start;
        if (end > begin) opened.set(new Uint8Array(record, begin, end - begin), start + begin - from);
        return index < last ? openRecord(key, index + 1) : opened;
      }, function () {
        throw refusal('damaged');
      });
    }

    return fileKey(bytesOf(siteKey), header.fileId).then(function (key) {
      return openRecord(key, first);
    });
  }

  // For the page's and the service worker's other scripts.
  self.zorOpenSealed = openSealed;
})();
