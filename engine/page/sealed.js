// SPDX-License-Identifier: MIT
// Opens a sealed file (a site's file that is not a page, under the site key) with WebCrypto, whole
// or a range of it, opening only the records the range covers (from the whole file, or from its
// header and the part that holds those records, as a worker answering a Range request has them). The layout is the one the program
// writes (engine/include/zor/sealed_file.h). Runs in a page and in a service worker alike, so it
// touches nothing but WebCrypto; a refusal rejects with an Error whose `problem` says why:
// 'not-sealed', 'newer-version', 'other-key' (sealed under another generation of the site key),
// 'damaged' (changed, cut, lengthened or of another key) or 'outside-range'. It also opens a
// protected page of the site that a script fetched, for the scripts that read other pages.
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
  var KEY_ID = /^[A-Za-z0-9+/]{21}[AQgw]==$/;
  // The version 5 page's data blocks, as the program writes them. They are put together from
  // parts, so that this script never spells one out: the program finds pages by them, and a page
  // carries this script inline.
  var DATA_BLOCK = '<' + 'script type="text/plain"';
  var END = '</' + 'script>';
  var ID = ' id="zor';
  var HEADER_BLOCK_START = DATA_BLOCK + ID + '-header">';
  var HEADER_BLOCK_END = END + '\r\n' + DATA_BLOCK + ID + '-sealed">';
  var PIECE_BREAK = END + DATA_BLOCK + '>';
  var SEALED_BLOCK_END = END + '\r\n';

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

  function base64Bytes(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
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

  // The file's own key: HKDF-SHA256 of the site key over the file id. The site key comes as its
  // bytes, or as an HKDF CryptoKey of them (which a page can hand a worker without the bytes).
  function fileKey(siteKey, fileId) {
    var subtle = crypto.subtle;
    var base = typeof siteKey.byteLength === 'number'
      ? subtle.importKey('raw', bytesOf(siteKey), 'HKDF', false, ['deriveKey'])
      : Promise.resolve(siteKey);
    return base.then(function (material) {
      return subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: fileId, info: asciiBytes(FILE_KEY_INFO) },
        material, { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
    });
  }

  // Where the original's bytes [from, to) stand in the sealed file of `header`: the records first
  // to last that hold them (an empty range: the record at `from`), which take the sealed bytes
  // [start, end).
  function sealedSpan(header, from, to) {
    var size = header.recordSize;
    var first = Math.min(Math.floor(from / size), header.records - 1);
    var last = to > from ? Math.floor((to - 1) / size) : first;
    return {
      first: first,
      last: last,
      start: HEADER_SIZE + first * (size + TAG_SIZE),
      end: Math.min(header.sealedSize, HEADER_SIZE + (last + 1) * (size + TAG_SIZE)),
    };
  }

  // The original's bytes [from, to) (the whole file without them) as a Uint8Array, from a part of
  // the sealed file: `head` its first bytes (the header at least), `size` the whole file's size,
  // and `part` its bytes from offset `at` on, which must hold the records the range needs
  // (sealedSpan), so that a range opens without the rest of the file. `siteKey` is the site key
  // (its 32 bytes or an HKDF CryptoKey), or the file's own key from zorSealedFileKey (which a
  // reader opening a file a record at a time derives once), `keyId` the 16 bytes of its generation.
  function openSealedPart(siteKey, keyId, head, size, part, at, from, to) {
    var headBytes = bytesOf(head);
    var partBytes = bytesOf(part);
    var header = sealedHeader(headBytes);
    if (header.problem) return Promise.reject(refusal(header.problem));
    if (size !== header.sealedSize) return Promise.reject(refusal('damaged'));
    if (!sameBytes(header.keyId, bytesOf(keyId))) return Promise.reject(refusal('other-key'));
    if (from === undefined) from = 0;
    if (to === undefined) to = header.length;
    var whole = function (n) { return typeof n === 'number' && n % 1 === 0; };
    if (!whole(from) || !whole(to) || from < 0 || from > to || to > header.length) {
      return Promise.reject(refusal('outside-range'));
    }
    var span = sealedSpan(header, from, to);
    if (at > span.start || at + partBytes.length < span.end) return Promise.reject(refusal('damaged'));
    var recordSize = header.recordSize;
    var associated = headBytes.slice(0, HEADER_SIZE);
    var opened = span.first === span.last ? null : new Uint8Array(to - from);

    function openRecord(key, index) {
      var start = index * recordSize;
      var plain = Math.min(recordSize, header.length - start);
      var recordAt = HEADER_SIZE + index * (recordSize + TAG_SIZE) - at;
      var algorithm = { name: 'AES-GCM', iv: recordNonce(index, index === header.records - 1),
        additionalData: associated, tagLength: 128 };
      var sealedRecord = partBytes.subarray(recordAt, recordAt + plain + TAG_SIZE);
      return crypto.subtle.decrypt(algorithm, key, sealedRecord).then(function (record) {
        var begin = Math.max(from, start) - start;
        var end = Math.min(to, start + plain) - start;
        // A range within one record is a view of it: nothing to copy.
        if (span.first === span.last) return new Uint8Array(record, begin, Math.max(0, end - begin));
        if (end > begin) opened.set(new Uint8Array(record, begin, end - begin), start + begin - from);
        return index < span.last ? openRecord(key, index + 1) : opened;
      }, function () {
        throw refusal('damaged');
      });
    }

    var ownKey = typeof siteKey.byteLength !== 'number' && siteKey.algorithm && siteKey.algorithm.name === 'AES-GCM';
    return (ownKey ? Promise.resolve(siteKey) : fileKey(siteKey, header.fileId)).then(function (key) {
      return openRecord(key, span.first);
    });
  }

  // The original's bytes [from, to) (the whole file without them) of the whole sealed file `sealed`.
  function openSealed(siteKey, keyId, sealed, from, to) {
    var bytes = bytesOf(sealed);
    return openSealedPart(siteKey, keyId, bytes, bytes.length, bytes, 0, from, to);
  }

  // A version 5 page's header, its fields and its sealed text (Base64), or null for any other text.
  function protectedPageParts(text) {
    var start = text.indexOf(HEADER_BLOCK_START);
    if (start < 0 || text.indexOf(HEADER_BLOCK_START, start + 1) >= 0) return null;
    var headerAt = start + HEADER_BLOCK_START.length;
    var headerEnd = text.indexOf(HEADER_BLOCK_END, headerAt);
    if (headerEnd < 0) return null;
    var sealedAt = headerEnd + HEADER_BLOCK_END.length;
    var sealedEnd = text.indexOf(SEALED_BLOCK_END, sealedAt);
    if (sealedEnd < 0) return null;
    var header = text.slice(headerAt, headerEnd);
    var fields = header.split(':');
    var sealed = text.slice(sealedAt, sealedEnd).split(PIECE_BREAK).join('');
    if (fields.length !== 9 || fields[0] !== 'zor-strong' || fields[1] !== '5' || !/^[A-Za-z0-9+/]{16}$/.test(fields[4]) ||
        !/^(0|[1-9][0-9]{0,9})$/.test(fields[6]) || !KEY_ID.test(fields[7]) || !/^[A-Za-z0-9+/]*={0,2}$/.test(sealed)) {
      return null;
    }
    return { header: header, nonce: fields[4], length: Number(fields[6]), keyId: fields[7], sealed: sealed };
  }

  // The original of a protected page (`parts` from protectedPageParts) opened with the site's
  // AES-GCM key; rejects where it does not open.
  function openProtectedPage(pageKey, parts) {
    var data = new Uint8Array(parts.header.length);
    for (var i = 0; i < data.length; i++) data[i] = parts.header.charCodeAt(i);
    return crypto.subtle.decrypt({ name: 'AES-GCM', iv: base64Bytes(parts.nonce), additionalData: data, tagLength: 128 },
      pageKey, base64Bytes(parts.sealed)).then(function (plain) {
      var bytes = new Uint8Array(plain);
      return bytes.subarray(0, Math.min(bytes.length, parts.length));
    });
  }

  // For the page's and the service worker's other scripts.
  self.zorOpenSealed = openSealed;
  self.zorOpenSealedPart = openSealedPart;
  self.zorSealedHeader = sealedHeader;
  self.zorSealedSpan = sealedSpan;
  self.zorSealedFileKey = fileKey;
  self.zorProtectedPageParts = protectedPageParts;
  self.zorOpenProtectedPage = openProtectedPage;
})();
