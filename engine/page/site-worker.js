// SPDX-License-Identifier: MIT
// The site's service worker (the program writes it as zor-worker.js at the root of a protected
// copy, beside zor-sealed.js, the sealed file reader). It holds no secret of its own: a page that
// opened the site's key hands it that key as CryptoKeys that cannot be read out (an HKDF key for
// the sealed files, an AES-GCM key for the pages), and it keeps them in memory only. The browser
// stops an idle worker and its memory goes with it; a request then asks the open pages of the
// site for the key again.
//
// Within its scope it answers a request for a sealed file with the original's bytes (a range
// opens only the records it covers); a file that is not sealed passes untouched; a protected page
// that a script fetches comes back as the page's original, so that scripts reading other pages
// work, while a navigation to one is left to the page, which unlocks itself. A sealed file
// navigated to while no page hands the key gets a short page saying it is protected.
(function () {
  'use strict';

  importScripts('zor-sealed.js');

  var HEADER_SIZE = 55;
  var TAG_SIZE = 16;
  // The record size the program writes (a file's header may give another).
  var WRITTEN_RECORD_SIZE = 65536;
  var OWN_FILES = ['zor-worker.js', 'zor-sealed.js'];
  // How long a page may take to answer when asked for the key (one that never unlocked never does).
  var ASK_MS = 2000;
  var KEY_ID = /^[A-Za-z0-9+/]{21}[AQgw]==$/;

  // The site keys handed by pages, by key id (a page of another generation may be open beside).
  var held = {};
  // The questions for a key on their way, by key id, so that a burst of requests asks once.
  var asking = {};

  // The range a Range header asks of `length` bytes: {from, to} (to exclusive); {unsatisfiable}
  // where it starts past the end; null where the header is to be ignored and the whole sent
  // (none, not of bytes, malformed, or several ranges).
  function rangeOf(text, length) {
    var match = /^bytes=(\d*)-(\d*)$/.exec(String(text).replace(/\s+/g, ''));
    if (text === null || text === undefined || !match || (match[1] === '' && match[2] === '')) return null;
    if (match[1] === '') {
      var suffix = Number(match[2]);
      if (suffix === 0 || length === 0) return { unsatisfiable: true };
      return { from: Math.max(0, length - suffix), to: length };
    }
    var from = Number(match[1]);
    var last = match[2] === '' ? Infinity : Number(match[2]);
    if (last < from) return null;
    if (from >= length) return { unsatisfiable: true };
    return { from: from, to: Math.min(length, last + 1) };
  }

  // The start and the whole size of a Content-Range answer ("bytes 0-54/1234"), or null.
  function contentRangeOf(text) {
    var match = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(String(text));
    return match ? { from: Number(match[1]), last: Number(match[2]), size: Number(match[3]) } : null;
  }

  // Whether `url` is the worker's to answer: of its scope, and none of its own files.
  function withinScope(url, scope) {
    if (url.indexOf(scope) !== 0) return false;
    var rest = url.slice(scope.length).replace(/[?#].*$/, '');
    return OWN_FILES.indexOf(rest) < 0;
  }

  function base64Bytes(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // One character per byte: the page's own texts are ASCII, whatever its content's encoding.
  function byteText(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 8192) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
    }
    return parts.join('');
  }

  function keyIdText(bytes) {
    return btoa(byteText(bytes));
  }

  // Takes a site key a page hands over; true when it is one.
  function hold(data) {
    if (!data || data.type !== 'zor-site-key' || !KEY_ID.test(data.keyId) || !data.files || !data.pages) return false;
    held[data.keyId] = { files: data.files, pages: data.pages, keyId: base64Bytes(data.keyId) };
    return true;
  }

  // Asks one page for the key of `keyId`: resolves with it, or null when the page has none or
  // does not answer in time.
  function askClient(client, keyId) {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      var timer = setTimeout(function () {
        channel.port1.close();
        resolve(null);
      }, ASK_MS);
      channel.port1.onmessage = function (event) {
        clearTimeout(timer);
        channel.port1.close();
        resolve(hold(event.data) && held[keyId] ? held[keyId] : null);
      };
      client.postMessage({ type: 'zor-key-wanted', keyId: keyId }, [channel.port2]);
    });
  }

  // The first of the pages that hands the key; null when none does.
  function askClients(list, keyId) {
    return new Promise(function (resolve) {
      var left = list.length;
      if (!left) resolve(null);
      list.forEach(function (client) {
        askClient(client, keyId).then(function (key) {
          left -= 1;
          if (key) resolve(key);
          else if (!left) resolve(null);
        });
      });
    });
  }

  // The site key of `keyId` for a request: held, or asked of the page that made the request, else
  // of every window of the origin (a navigation's page is not there yet; the one being left is).
  // A request of a worker the site runs itself (a search index's) asks the windows at once: such a
  // worker never answers, and Firefox would hand it the question.
  function keyFor(event, keyId) {
    if (held[keyId]) return Promise.resolve(held[keyId]);
    if (asking[keyId]) return asking[keyId];
    var own = event.clientId ? self.clients.get(event.clientId) : Promise.resolve(undefined);
    asking[keyId] = own.then(function (client) {
      return client && client.type === 'window' ? askClient(client, keyId) : null;
    }).then(function (key) {
      if (key) return key;
      return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (list) {
        return askClients(list, keyId);
      });
    }).then(function (key) {
      delete asking[keyId];
      return key;
    }, function () {
      delete asking[keyId];
      return null;
    });
    return asking[keyId];
  }

  // Bytes of a body read on demand: `at` is the offset of `pending`'s first byte in the file.
  function bodySource(reader, pending, at) {
    return { reader: reader, pending: pending, at: at, done: false };
  }

  // A body's chunk as bytes: a fetched body gives Uint8Arrays, taken as they are (a copy of every
  // chunk cost as much as the opening of its records).
  function chunkBytes(value) {
    return value instanceof Uint8Array ? value : new Uint8Array(value);
  }

  function joined(a, b) {
    if (!a.length) return b;
    var c = new Uint8Array(a.length + b.length);
    c.set(a, 0);
    c.set(b, a.length);
    return c;
  }

  // The file's bytes [start, end) from `source`, skipping what comes before them; rejects as
  // damaged where the body ends first.
  function take(source, start, end) {
    function step() {
      if (source.at < start) {
        var drop = Math.min(start - source.at, source.pending.length);
        source.pending = source.pending.subarray(drop);
        source.at += drop;
      }
      if (source.at === start && source.pending.length >= end - start) {
        var bytes = source.pending.subarray(0, end - start);
        source.pending = source.pending.subarray(end - start);
        source.at = end;
        return Promise.resolve(bytes);
      }
      if (source.done) {
        var error = new Error('The sealed file ends early');
        error.problem = 'damaged';
        return Promise.reject(error);
      }
      return source.reader.read().then(function (chunk) {
        if (chunk.done) source.done = true;
        else source.pending = joined(source.pending, chunkBytes(chunk.value));
        return step();
      });
    }
    return step();
  }

  // The first `n` bytes of a body (fewer where it is shorter) and the source that goes on after them.
  function peek(reader, n) {
    var source = bodySource(reader, new Uint8Array(0), 0);
    function step() {
      if (source.pending.length >= n || source.done) return Promise.resolve(source);
      return reader.read().then(function (chunk) {
        if (chunk.done) source.done = true;
        else source.pending = joined(source.pending, chunkBytes(chunk.value));
        return step();
      });
    }
    return step();
  }

  // The opened bytes [from, to) of a sealed file, a record at a time as the body brings them:
  // `next()` resolves with the next piece, or null after the last. An empty range still opens a
  // record: only that vouches for the header. The file's own key is derived once for all its records.
  function openedPieces(source, head, header, key, from, to) {
    var span = self.zorSealedSpan(header, from, to);
    var index = span.first;
    var size = header.recordSize;
    var fileKey = null;
    return function next() {
      if (index > span.last) return Promise.resolve(null);
      var start = HEADER_SIZE + index * (size + 16);
      var end = Math.min(header.sealedSize, start + size + 16);
      var pieceFrom = Math.max(from, index * size);
      var pieceTo = Math.min(to, (index + 1) * size);
      index += 1;
      if (!fileKey) fileKey = self.zorSealedFileKey(key.files, header.fileId);
      return Promise.all([take(source, start, end), fileKey]).then(function (both) {
        return self.zorOpenSealedPart(both[1], key.keyId, head, header.sealedSize, both[0], start, pieceFrom, pieceTo);
      });
    };
  }

  // A response whose body is the pieces `next` gives, the first of them already opened (so that a
  // file that does not open is answered as such, not cut off after its headers).
  function streamed(first, next, source, init) {
    var pending = first;
    var body = new ReadableStream({
      pull: function (controller) {
        var piece = pending;
        pending = null;
        // A pull that enqueues nothing is not called again: empty pieces are skipped here.
        function filled(bytes) {
          return bytes && !bytes.length ? next().then(filled) : bytes;
        }
        return (piece ? Promise.resolve(piece) : next()).then(filled).then(function (bytes) {
          if (bytes) controller.enqueue(bytes);
          else {
            controller.close();
            source.reader.cancel().then(null, function () {});
          }
        });
      },
      cancel: function () {
        return source.reader.cancel();
      },
    });
    return new Response(body, init);
  }

  function escaped(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  }

  // What a visitor sees of a sealed file opened before any page of the site handed the key, or
  // one that does not open.
  function notice(text, status) {
    var start = self.registration.scope + 'index.html';
    var page = '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
      '<meta name="viewport" content="width=device-width, initial-scale=1"><title>Protected file</title></head>\n' +
      '<body><p>' + escaped(text) + '</p>\n<p><a href="' + escaped(start) + '">Open the site</a></p></body></html>\n';
    return new Response(page, { status: status, headers: { 'Content-Type': 'text/html; charset=utf-8' } });
  }

  var PROTECTED = 'This file is protected. Open the site and unlock it; the file then opens here.';
  var UNOPENED = 'This file cannot be opened: it has been changed, or it was sealed under a key the site no longer uses.';

  // The answer for a sealed file whose key is missing or which does not open.
  function refused(request, why) {
    if (request.mode === 'navigate') return notice(why === 'no-key' ? PROTECTED : UNOPENED, why === 'no-key' ? 200 : 500);
    return new Response(null, { status: why === 'no-key' ? 403 : 500 });
  }

  // The upstream's Content-Type, for the answer's headers.
  function typeOf(headers) {
    var type = headers.get('Content-Type');
    return type ? { 'Content-Type': type } : {};
  }

  // Answers from a sealed file's body (`source` at its start, its header read): the range `range`
  // asks (a 206) or the whole (a 200).
  function openedAnswer(event, source, head, header, type, range) {
    var request = event.request;
    var keyId = keyIdText(header.keyId);
    return keyFor(event, keyId).then(function (key) {
      if (!key) {
        source.reader.cancel().then(null, function () {});
        return refused(request, 'no-key');
      }
      var from = range ? range.from : 0;
      var to = range ? range.to : header.length;
      var next = openedPieces(source, head, header, key, from, to);
      return next().then(function (first) {
        var headers = typeOf(type);
        headers['Content-Length'] = String(to - from);
        headers['Accept-Ranges'] = 'bytes';
        if (range) headers['Content-Range'] = 'bytes ' + from + '-' + (to - 1) + '/' + header.length;
        return streamed(first, next, source, { status: range ? 206 : 200, headers: headers });
      }, function () {
        source.reader.cancel().then(null, function () {});
        return refused(request, 'damaged');
      });
    });
  }

  // A protected page a script fetched: its original where a page hands the key, else the page as it is.
  function pageAnswer(event, response) {
    return response.clone().arrayBuffer().then(function (buffer) {
      var parts = self.zorProtectedPageParts(byteText(new Uint8Array(buffer)));
      if (!parts) return response;
      return keyFor(event, parts.keyId).then(function (key) {
        if (!key) return response;
        return self.zorOpenProtectedPage(key.pages, parts).then(function (original) {
          return new Response(original, { status: 200, headers: typeOf(response.headers) });
        }, function () {
          return response;
        });
      });
    });
  }

  // A request without a range: the file comes whole; it is looked at before it is passed on.
  function wholeAnswer(event) {
    var request = event.request;
    return fetch(request).then(function (response) {
      if (response.status !== 200 || response.type !== 'basic' || response.redirected || !response.body) return response;
      var copy = response.clone();
      return peek(copy.body.getReader(), HEADER_SIZE).then(function (source) {
        var header = self.zorSealedHeader(source.pending);
        if (header.problem === 'not-sealed') {
          source.reader.cancel().then(null, function () {});
          var markup = /html/i.test(response.headers.get('Content-Type') || '');
          return markup && request.mode !== 'navigate' ? pageAnswer(event, response) : response;
        }
        response.body.cancel().then(null, function () {});
        if (header.problem) return refused(request, header.problem);
        return openedAnswer(event, source, source.pending.slice(0, HEADER_SIZE), header, response.headers, null);
      });
    });
  }

  function ranged(url, from, last) {
    return fetch(new Request(url, { headers: { Range: 'bytes=' + from + '-' + last }, credentials: 'same-origin' }));
  }

  // Where a range that starts in the first record ends in the sealed file, were its records of
  // the size the program writes: '' for the end of the file, null for a range that starts later
  // (or one of the end's bytes, whose start only the header tells).
  function firstRecordsEnd(rangeText) {
    var match = /^bytes=(\d+)-(\d*)$/.exec(String(rangeText).replace(/\s+/g, ''));
    if (!match || Number(match[1]) >= WRITTEN_RECORD_SIZE) return null;
    if (match[2] === '') return '';
    return HEADER_SIZE + (Math.floor(Number(match[2]) / WRITTEN_RECORD_SIZE) + 1) * (WRITTEN_RECORD_SIZE + TAG_SIZE) - 1;
  }

  // A request with a range: the header first, then only the records the range covers. A range
  // that starts in the first record (a video's first request) is asked with the header in one
  // request, which a file of other records answers short: its records are then asked again. A
  // file that is not sealed is fetched as asked; a server that ignores ranges sends the whole,
  // which is read up to the records.
  function rangeAnswer(event, rangeText) {
    var request = event.request;
    var url = request.url;
    var firstEnd = firstRecordsEnd(rangeText);
    return ranged(url, 0, firstEnd === null ? HEADER_SIZE - 1 : firstEnd).then(function (response) {
      if ((response.status !== 206 && response.status !== 200) || response.type !== 'basic' || !response.body) {
        return fetch(request);
      }
      var whole = response.status === 200;
      var told = whole ? null : contentRangeOf(response.headers.get('Content-Range'));
      return peek(response.body.getReader(), HEADER_SIZE).then(function (source) {
        var header = self.zorSealedHeader(source.pending);
        if (header.problem === 'not-sealed') {
          source.reader.cancel().then(null, function () {});
          return fetch(request);
        }
        if (header.problem || (told && (told.from !== 0 || told.size !== header.sealedSize))) {
          source.reader.cancel().then(null, function () {});
          return refused(request, header.problem || 'damaged');
        }
        var head = source.pending.slice(0, HEADER_SIZE);
        var range = rangeOf(rangeText, header.length);
        if (range && range.unsatisfiable) {
          source.reader.cancel().then(null, function () {});
          return new Response(null, { status: 416, headers: { 'Content-Range': 'bytes */' + header.length } });
        }
        var span = self.zorSealedSpan(header, range ? range.from : 0, range ? range.to : header.length);
        if (whole || (told && told.last + 1 >= span.end)) return openedAnswer(event, source, head, header, response.headers, range);
        source.reader.cancel().then(null, function () {});
        return ranged(url, span.start, span.end - 1).then(function (records) {
          var at = records.status === 206 ? contentRangeOf(records.headers.get('Content-Range')) : { from: 0, size: header.sealedSize };
          if ((records.status !== 206 && records.status !== 200) || !records.body || !at || at.size !== header.sealedSize) {
            return refused(request, 'damaged');
          }
          var rest = bodySource(records.body.getReader(), new Uint8Array(0), at.from);
          return openedAnswer(event, rest, head, header, records.headers, range);
        });
      });
    });
  }

  function answer(event) {
    var range = event.request.headers.get('Range');
    return range !== null && event.request.mode !== 'navigate' ? rangeAnswer(event, range) : wholeAnswer(event);
  }

  self.addEventListener('install', function (event) {
    event.waitUntil(self.skipWaiting());
  });

  self.addEventListener('activate', function (event) {
    event.waitUntil(self.clients.claim());
  });

  self.addEventListener('message', function (event) {
    if (hold(event.data) && event.ports && event.ports[0]) event.ports[0].postMessage({ type: 'zor-site-key-held' });
  });

  self.addEventListener('fetch', function (event) {
    var request = event.request;
    if (request.method !== 'GET' || !withinScope(request.url, self.registration.scope)) return;
    event.respondWith(answer(event).then(null, function (error) {
      // A request the page gave up on (it went to another page) ends here: nobody reads the answer,
      // and a rejection would be reported as the worker's fault.
      if (request.signal && request.signal.aborted) return new Response(null, { status: 204 });
      // The network itself failed (Firefox does not mark a request a navigation cut short as
      // aborted): the page gets the failure it would have had without the worker.
      if (error instanceof TypeError) return Response.error();
      throw error;
    }));
  });
})();
