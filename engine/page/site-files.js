// SPDX-License-Identifier: MIT
// The page's side of a protected site's other files, which stand sealed under the site's key at
// their own names. Once the page has opened the site's key, zorSiteFiles registers the site's
// service worker (zor-worker.js at the site's root, which the page's data-root names relative to
// the page), waits a short while for it to control the page and hands it the key as
// CryptoKeys that cannot be read out; the worker then opens each sealed file the content asks
// for. It also answers the worker when it asks again (a worker stopped for idleness forgets).
// Where no worker runs (registration refused, or a browser without them), the page opens what its
// content refers to itself: the content's scripts before it is written (zorSiteFiles.content),
// images, sources, media, style sheets and their url()s as the document is written, all as blob:
// URLs of the opened bytes, and its scripts' fetches. That needs fetch, which a page opened from
// file:// does not have: there nothing is done.
(function () {
  'use strict';

  var WORKER = 'zor-worker.js';
  // How long the content waits for the worker, at most.
  var WORKER_MS = 3000;
  var HEADER_SIZE = 55;
  var URL_IN_CSS = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)'"\s]*))\s*\)/g;
  // Spelt in parts: the page carries this script inline, where the tag's own name would be read as markup.
  var SCRIPT_TAG = new RegExp('<' + 'script\\b[^>]*>', 'gi');
  // A script tag's src: what comes before its value, and the value (quoted or not).
  var SRC_ATTRIBUTE = /(\ssrc\s*=\s*)("[^"]*"|'[^']*'|[^\s"'=<>`]+)/i;

  // The site's root as an absolute address ending in '/', from the page's data-root (on the head
  // element with the page's other options, or on the form); null where the page names none.
  function siteRoot(doc) {
    var form = doc.getElementById('zor-unlock');
    var root = doc.head ? doc.head.getAttribute('data-root') : null;
    if (root === null && form) root = form.getAttribute('data-root');
    if (root === null) return null;
    var url = new URL(root || './', doc.baseURI).href.replace(/[?#].*$/, '');
    return /\/$/.test(url) ? url : url + '/';
  }

  // Whether the address `url` stands within the site's root (and is none of the worker's files).
  function withinRoot(url, root) {
    return url.indexOf(root) === 0 && url.slice(root.length).replace(/[?#].*$/, '') !== WORKER;
  }

  // The addresses a srcset names, each with what follows it, so that they can be put back.
  function srcsetParts(text) {
    var parts = [];
    var items = String(text).split(',');
    for (var i = 0; i < items.length; i++) {
      var match = /^(\s*)(\S+)([\s\S]*)$/.exec(items[i]);
      if (match) parts.push({ before: match[1], url: match[2], after: match[3] });
    }
    return parts;
  }

  function joinedSrcset(parts) {
    var items = [];
    for (var i = 0; i < parts.length; i++) items.push(parts[i].before + parts[i].url + parts[i].after);
    return items.join(',');
  }

  // The addresses a style sheet's url()s name, in order, as written.
  function cssUrls(text) {
    var urls = [];
    var match;
    URL_IN_CSS.lastIndex = 0;
    while ((match = URL_IN_CSS.exec(text)) !== null) {
      urls.push(match[1] !== undefined ? match[1] : match[2] !== undefined ? match[2] : match[3]);
    }
    return urls;
  }

  // The style sheet with each url() written as `replace(address as written)` says (null: kept).
  function withCssUrls(text, replace) {
    return text.replace(URL_IN_CSS, function (whole, double, single, bare) {
      var written = double !== undefined ? double : single !== undefined ? single : bare;
      var instead = replace(written);
      return instead === null ? whole : 'url("' + instead + '")';
    });
  }

  // One character per byte, and back: the content's markup is ASCII in every encoding read here.
  function byteText(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 8192) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
    return parts.join('');
  }

  function textBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The classic scripts a page's text names by src, each with where its value stands (quotes
  // left out) and the address as written; a module's imports would resolve against another address.
  function scriptSources(text) {
    var found = [];
    var match;
    SCRIPT_TAG.lastIndex = 0;
    while ((match = SCRIPT_TAG.exec(text)) !== null) {
      var src = SRC_ATTRIBUTE.exec(match[0]);
      if (!src || /\stype\s*=\s*["']?module/i.test(match[0])) continue;
      var quoted = /^["']/.test(src[2]) ? 1 : 0;
      found.push({ at: match.index + src.index + src[1].length + quoted, length: src[2].length - 2 * quoted,
        written: src[2].slice(quoted, src[2].length - quoted).replace(/&amp;/g, '&') });
    }
    return found;
  }

  function timeout(ms, value) {
    return new Promise(function (resolve) {
      setTimeout(function () {
        resolve(value);
      }, ms);
    });
  }

  function siteFiles(siteKey, keyId, salt) {
    var doc = document;
    var root = siteRoot(doc);
    if (root === null || !window.crypto || !crypto.subtle) return Promise.resolve('none');
    // Both keys are made from the bytes now (importKey copies them), so the caller may wipe them.
    var keys = Promise.all([
      crypto.subtle.importKey('raw', siteKey, 'HKDF', false, ['deriveKey']),
      crypto.subtle.importKey('raw', siteKey, { name: 'AES-GCM' }, false, ['decrypt']),
    ]).then(function (made) {
      return { type: 'zor-site-key', files: made[0], pages: made[1], keyId: keyId, salt: salt };
    });
    var container = null;
    // A sandboxed document may not even look.
    try {
      container = navigator.serviceWorker || null;
    } catch (x) {}
    var web = /^https?:$/.test(location.protocol);
    var registered;
    if (!web) return keys.then(function () { return 'none'; }, function () { return 'none'; });
    // A browser that refuses the worker may say so by throwing (a private window, a policy) rather
    // than by rejecting: the page opens what it can itself.
    try {
      if (container) {
        // A worker stopped for idleness asks the open pages again.
        container.addEventListener('message', function (event) {
          var data = event.data;
          if (!data || data.type !== 'zor-key-wanted' || data.keyId !== keyId || !event.ports || !event.ports[0]) return;
          keys.then(function (message) {
            event.ports[0].postMessage(message);
          });
        });
        container.startMessages();
        registered = container.register(root + WORKER, { scope: root });
      }
    } catch (x) {
      container = null;
    }
    if (!container) return keys.then(function (message) { return fallback(message); }, function () { return 'none'; });

    // Hands the key to the worker that controls the page; resolves once it holds it.
    function hand(message) {
      var worker = container.controller;
      if (!worker) return Promise.resolve(false);
      return new Promise(function (resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function (event) {
          channel.port1.close();
          resolve(Boolean(event.data && event.data.type === 'zor-site-key-held'));
        };
        worker.postMessage(message, [channel.port2]);
      });
    }

    function controlled() {
      if (container.controller) return Promise.resolve(true);
      return new Promise(function (resolve) {
        container.addEventListener('controllerchange', function () {
          resolve(true);
        });
      });
    }

    // A page the site's worker already controls hands it the key at once: Chromium holds the
    // registration back behind its check for a newer worker, which it starts after a navigation
    // (well over a second, now and then).
    var ours = Boolean(container.controller && container.controller.scriptURL === root + WORKER);
    if (ours) registered.then(null, function () {});
    var handed = Promise.all([keys, ours || registered]).then(function (both) {
      return controlled().then(function () {
        // A newer worker that takes over later gets the key as well.
        container.addEventListener('controllerchange', function () {
          hand(both[0]);
        });
        return hand(both[0]);
      });
    });
    return Promise.race([handed, timeout(WORKER_MS, false)]).then(function (held) {
      return held ? 'worker' : keys.then(fallback);
    }, function () {
      return keys.then(fallback, function () { return 'none'; });
    });
  }

  // The content before it is written: the same bytes, unless the page opens its files itself.
  var prepared = null;
  function content(bytes) {
    return prepared ? prepared(bytes).then(null, function () { return bytes; }) : Promise.resolve(bytes);
  }

  // Without a worker: the content's sealed files opened by the page itself, as blob: URLs, for
  // what the document holds once written and for what is added to it later, and for its scripts'
  // fetches.
  function fallback(message) {
    var root = siteRoot(document);
    var opened = {};
    var keyIdBytes = base64Bytes(message.keyId);
    var ownFetch = window.fetch;
    // The addresses the content's scripts were written with, by the blob: URL each now has.
    var scriptAddresses = {};
    if (!self.zorOpenSealed || !window.MutationObserver || !window.fetch) return 'none';

    function base64Bytes(text) {
      var binary = atob(text);
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return bytes;
    }

    // The file at `url` as {bytes, type}, opened where it is sealed, else as it came.
    function fetched(url) {
      return ownFetch.call(window, url, { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error('not found');
        var type = response.headers.get('Content-Type') || '';
        return response.arrayBuffer().then(function (buffer) {
          var bytes = new Uint8Array(buffer);
          var header = self.zorSealedHeader(bytes.subarray(0, HEADER_SIZE));
          if (header.problem === 'not-sealed') return { bytes: bytes, type: type, sealed: false };
          return self.zorOpenSealed(message.files, keyIdBytes, bytes).then(function (original) {
            return { bytes: original, type: type, sealed: true };
          });
        });
      });
    }

    // A blob: URL of the opened file at `url` (absolute); null where it is not sealed or does not
    // open. A style sheet's is made with the sheets it imports opened too, a few deep; `within`:
    // the sheets that import it, which it does not open again (sheets may import each other).
    function blobUrl(url, within) {
      var clean = url.replace(/#.*$/, '');
      var chain = (within || []).concat([clean]);
      if ((within || []).indexOf(clean) >= 0) return Promise.resolve(null);
      if (!opened[clean]) {
        opened[clean] = fetched(clean).then(function (file) {
          if (!file.sealed) return null;
          var made = /css/i.test(file.type) && chain.length < 4
            ? openedSheet(file, clean, chain).then(function (sheet) { return sheet.text; })
            : Promise.resolve(file.bytes);
          return made.then(function (bytes) {
            return URL.createObjectURL(new Blob([bytes], { type: file.type }));
          });
        }).then(null, function () {
          return null;
        });
      }
      return opened[clean];
    }

    function absolute(written, base) {
      try {
        return new URL(written, base).href;
      } catch (x) {
        return null;
      }
    }

    // The address an attribute names, rewritten to the opened file's blob: URL.
    function rewriteAttribute(element, name, then) {
      var written = element.getAttribute(name);
      var url = written && absolute(written, document.baseURI);
      if (!url || !withinRoot(url, root)) return;
      blobUrl(url).then(function (blob) {
        if (blob && element.getAttribute(name) === written) {
          element.setAttribute(name, blob);
          if (then) then();
        }
      });
    }

    function rewriteSrcset(element) {
      var written = element.getAttribute('srcset');
      var parts = srcsetParts(written);
      var waits = [];
      parts.forEach(function (part) {
        var url = absolute(part.url, document.baseURI);
        if (url && withinRoot(url, root)) {
          waits.push(blobUrl(url).then(function (blob) {
            if (blob) part.url = blob;
          }));
        }
      });
      if (!waits.length) return;
      Promise.all(waits).then(function () {
        if (element.getAttribute('srcset') === written) element.setAttribute('srcset', joinedSrcset(parts));
      });
    }

    // The text of the style sheet `file` (fetched from `url`) with its url()s made blob: URLs of
    // the opened files, and the others written out in full, as the text no longer stands at its
    // own address (a fragment names the document and stays); `opens`: whether any was opened.
    // `within`: the sheets it stands in, itself the last.
    function openedSheet(file, url, within) {
      var text = new TextDecoder().decode(file.bytes);
      var inside = {};
      var waits = cssUrls(text).map(function (each) {
        var target = absolute(each, url);
        if (!target || !withinRoot(target, root)) return null;
        return blobUrl(target, within).then(function (blob) {
          if (blob) inside[each] = blob;
        });
      });
      return Promise.all(waits).then(function () {
        var changed = withCssUrls(text, function (each) {
          if (Object.prototype.hasOwnProperty.call(inside, each)) return inside[each];
          return /^\s*#/.test(each) ? null : absolute(each, url);
        });
        return { text: changed, opens: Object.keys(inside).length > 0 };
      });
    }

    // A style sheet from within the site: its text (opened where sealed) with its url()s made
    // blob: URLs, in a style element that takes the link's place.
    function rewriteStyleSheet(link) {
      var written = link.getAttribute('href');
      var url = written && absolute(written, document.baseURI);
      if (!url || !withinRoot(url, root)) return;
      fetched(url).then(function (file) {
        return openedSheet(file, url, [url.replace(/#.*$/, '')]).then(function (sheet) {
          if (!file.sealed && !sheet.opens) return;
          var style = document.createElement('style');
          if (link.media) style.media = link.media;
          style.textContent = sheet.text;
          if (link.parentNode && link.getAttribute('href') === written) link.parentNode.replaceChild(style, link);
        });
      }).then(null, function () {});
    }

    function reloadMedia(element) {
      var media = element.parentNode;
      if (media && typeof media.load === 'function') media.load();
    }

    function rewrite(element) {
      var tag = element.nodeName.toLowerCase();
      if (tag === 'img' || tag === 'source') {
        if (element.hasAttribute('srcset')) rewriteSrcset(element);
        if (element.hasAttribute('src')) {
          rewriteAttribute(element, 'src', tag === 'source' ? function () { reloadMedia(element); } : null);
        }
      } else if (tag === 'video' || tag === 'audio') {
        if (element.hasAttribute('src')) rewriteAttribute(element, 'src');
        if (element.hasAttribute('poster')) rewriteAttribute(element, 'poster');
      } else if (tag === 'link' && /(^|\s)stylesheet(\s|$)/i.test(element.getAttribute('rel') || '')) {
        rewriteStyleSheet(element);
      }
    }

    function rewriteWithin(node) {
      if (node.nodeType !== 1) return;
      rewrite(node);
      var inner = node.querySelectorAll('img, source, video, audio, link');
      for (var i = 0; i < inner.length; i++) rewrite(inner[i]);
    }

    // The parser fetches a script as soon as it reads its tag, before anything could change its
    // address: the content's text gets the opened scripts' addresses before it is written.
    function withOpenedScripts(bytes) {
      var text = byteText(bytes);
      var sources = scriptSources(text).filter(function (source) {
        source.url = absolute(source.written.trim(), document.baseURI);
        return source.url && withinRoot(source.url, root);
      });
      return Promise.all(sources.map(function (source) { return blobUrl(source.url); })).then(function (blobs) {
        var parts = [];
        var from = 0;
        sources.forEach(function (source, i) {
          if (!blobs[i]) return;
          scriptAddresses[blobs[i]] = source.url;
          parts.push(text.slice(from, source.at), blobs[i]);
          from = source.at + source.length;
        });
        if (!from) return bytes;
        parts.push(text.slice(from));
        tellScriptsTheirAddress();
        return textBytes(parts.join(''));
      });
    }

    // A script that reads its own address (document.currentScript.src, to find the files beside
    // it) gets the one it was written with, not its blob: URL.
    function tellScriptsTheirAddress() {
      var described = window.HTMLScriptElement && Object.getOwnPropertyDescriptor(HTMLScriptElement.prototype, 'src');
      if (!described || !described.get || !described.configurable) return;
      Object.defineProperty(HTMLScriptElement.prototype, 'src', {
        configurable: true,
        enumerable: described.enumerable,
        set: described.set,
        get: function () {
          var address = described.get.call(this);
          return Object.prototype.hasOwnProperty.call(scriptAddresses, address) ? scriptAddresses[address] : address;
        },
      });
    }

    // A script's fetch of a sealed file of the site gets the opened bytes.
    window.fetch = function (input, init) {
      var request;
      try {
        request = new Request(input, init);
      } catch (x) {
        return ownFetch.apply(window, arguments);
      }
      if (request.method !== 'GET' || request.headers.has('Range') || !withinRoot(request.url, root)) {
        return ownFetch.call(window, request);
      }
      return ownFetch.call(window, request).then(function (response) {
        if (!response.ok || response.type !== 'basic') return response;
        var type = response.headers.get('Content-Type');
        function answer(original) {
          return new Response(original, { status: 200, headers: type ? { 'Content-Type': type } : {} });
        }
        return response.clone().arrayBuffer().then(function (buffer) {
          var bytes = new Uint8Array(buffer);
          var opening;
          if (self.zorSealedHeader(bytes.subarray(0, HEADER_SIZE)).problem !== 'not-sealed') {
            opening = self.zorOpenSealed(message.files, keyIdBytes, bytes);
          } else {
            // A protected page of the site, for scripts that read other pages (as search does).
            var parts = /html/i.test(type || '') ? self.zorProtectedPageParts(byteText(bytes)) : null;
            if (!parts || parts.keyId !== message.keyId) return response;
            opening = self.zorOpenProtectedPage(message.pages, parts);
          }
          return opening.then(answer, function () {
            return response;
          });
        });
      });
    };

    prepared = withOpenedScripts;
    // Sees the written document's elements as the parser adds them, and any a script adds later.
    new MutationObserver(function (records) {
      for (var i = 0; i < records.length; i++) {
        var record = records[i];
        if (record.type === 'attributes') rewrite(record.target);
        for (var j = 0; j < record.addedNodes.length; j++) rewriteWithin(record.addedNodes[j]);
      }
    }).observe(document, { childList: true, subtree: true, attributes: true,
      attributeFilter: ['src', 'srcset', 'href', 'poster'] });
    return 'fallback';
  }

  siteFiles.content = content;
  window.zorSiteFiles = siteFiles;
})();
