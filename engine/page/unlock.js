// SPDX-License-Identifier: MIT
// The unlocking. A right password derives the key with PBKDF2 and opens the content with AES-GCM
// (the header as associated data); zorWrite, which holds the classic page's output statement,
// then shows it. What the page keeps is that key, as a non-extractable CryptoKey in IndexedDB
// under the site's salt and iteration count, never the password: for the browser session (an id
// in a session cookie, or in the tab's sessionStorage where the browser keeps no cookie) or, with
// "Remember me" ticked on a page that offers it, until an expiry. On load a kept key that opens
// the page shows it without a derivation; one that does not is dropped. A share link (#zor-key=
// and the raw key in base64url) and #zor-forget leave the address before anything is shown;
// followed within the page (a fragment only), they load it again. Enter and the button both
// submit the form; the submission is always cancelled.
//
// The program writes zorStrong (the header) before this script, and up to version 2 zorSealed
// (the sealed text); from version 3 the sealed text stands in data blocks just before it.
(function () {
  // The texts the header check counts in the page: the header's and the sealed text's starts, in
  // either way of carrying it. They are put together from parts, so that this script never spells
  // one out: the program itself looks for them, and each must be in the page exactly as often as
  // the page's version carries it.
  var PREFIX = 'var zor';
  var COUNTED = [PREFIX + 'Strong = "', PREFIX + 'Sealed = "', 'id="zor' + '-sealed"'];
  var SESSION_NAME = 'zor-session';
  var LINK_START = '#zor-key=';
  var FORGET = '#zor-forget';
  var DAY = 864e5;

  // Whether the header's fields are as this program writes them and the counted texts (`counts`,
  // in COUNTED's order) stand in the page as often as the header's version carries them. A header
  // not as written (an iteration count that would derive for hours above all), a second header or
  // sealed text, or one carried as another version carries it, is refused before anything else.
  // Each field is a string: the comparisons with numbers are of numbers.
  function isSoundHeader(fields, counts) {
    var version = fields[1];
    var fieldsOfVersion =
      (version === '1' && fields.length === 5) ||
      (/^[234]$/.test(version) &&
        fields.length === 7 &&
        /^(off|session|[1-9][0-9]{0,2})$/.test(fields[5]) &&
        !(Number(fields[5]) > 365) &&
        /^(0|[1-9][0-9]{0,6})$/.test(fields[6]) &&
        Number(fields[6]) <= 655360);
    var literal = Number(version) < 3;
    return (
      fields[0] === 'zor-strong' &&
      fieldsOfVersion &&
      /^[1-9][0-9]{0,7}$/.test(fields[2]) &&
      Number(fields[2]) <= 10000000 &&
      /^[A-Za-z0-9+/]{21}[AQgw]==$/.test(fields[3]) &&
      /^[A-Za-z0-9+/]{16}$/.test(fields[4]) &&
      counts[0] === 1 &&
      counts[1] === (literal ? 1 : 0) &&
      counts[2] === (literal ? 0 : 1)
    );
  }

  // The bytes of a Base64 text: decoded by the browser itself where it can (far faster than atob
  // and a loop over a page's worth of text).
  function base64Bytes(text) {
    var binary;
    var bytes;
    var i;
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    binary = atob(text);
    bytes = new Uint8Array(binary.length);
    for (i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The bytes of the Base64 texts one after the other: each piece decoded straight into one array
  // where the browser can (joining the pieces first costs Firefox dearly on the largest page).
  function joinedBase64Bytes(pieces) {
    var length = 0;
    var bytes;
    var written = 0;
    var i;
    for (i = 0; i < pieces.length; i++) length += pieces[i].length;
    if (!Uint8Array.prototype.setFromBase64) return base64Bytes(pieces.join(''));
    bytes = new Uint8Array(Math.ceil(length / 4) * 3);
    for (i = 0; i < pieces.length; i++) written += bytes.subarray(written).setFromBase64(pieces[i]).written;
    return bytes.subarray(0, written);
  }

  // The session id in a cookie's text, or ''.
  function sessionInCookie(cookieText) {
    var match = /(?:^|;\s*)zor-session=([0-9a-f]{32})(?:;|$)/.exec(cookieText);
    return match ? match[1] : '';
  }

  // A new session id: 16 random bytes in lowercase hexadecimal.
  function newSessionId(random) {
    var bytes = new Uint8Array(16);
    var id = '';
    var i;
    random.getRandomValues(bytes);
    for (i = 0; i < bytes.length; i++) id += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return id;
  }

  // The raw key of a share link's fragment after #zor-key= (base64url of 32 bytes) as standard
  // Base64, or null for one that cannot be a key.
  function linkKeyBase64(text) {
    if (!/^[A-Za-z0-9_-]{43}$/.test(text)) return null;
    return text.replace(/-/g, '+').replace(/_/g, '/') + '=';
  }

  // Whether a fragment asks the page to load again: a share link or the forgetting, followed
  // within the page.
  function reloads(hash) {
    return hash === FORGET || hash.indexOf(LINK_START) === 0;
  }

  // Asks for the password, opens with a kept key or a share link, and keeps the key that opened.
  function unlock() {
    var form = document.getElementById('zor-unlock');
    var field = document.getElementById('zor-password');
    var button = document.getElementById('zor-open');
    var message = document.getElementById('zor-message');
    var subtle = window.crypto && window.crypto.subtle;
    var caption = button.textContent;
    var fields;
    var encoder;
    var ok;
    var sealedBytes = null;
    var mode;
    var site;
    var hash;

    if (!subtle || typeof TextEncoder === 'undefined' || typeof Promise === 'undefined') {
      document.getElementById('zor-insecure').hidden = false;
      return;
    }
    fields = zorStrong.split(':');
    encoder = new TextEncoder();
    ok = isSoundHeader(fields, countsInPage(COUNTED));
    // Version 1 keeps no key; the store's entry is the site's: salt and iteration count.
    mode = ok && fields[1] !== '1' ? fields[5] : 'off';
    site = fields[3] + ':' + fields[2];
    hash = location.hash;

    // The button while the key is derived, and after.
    function working(on) {
      button.disabled = on;
      button.textContent = on ? form.getAttribute('data-opening') : caption;
      form.setAttribute('aria-busy', on ? 'true' : 'false');
    }

    // Shows the prompt, with a message where there is one. Only now does the field become a
    // password field: a page that opens with a kept key or a share link never has a field a
    // visitor could type into, and the browser's password manager stays out of the way.
    function ask(text) {
      field.type = 'password';
      form.hidden = false;
      if (text) message.textContent = text;
      field.focus();
    }

    function wrong() {
      working(false);
      message.textContent = form.getAttribute('data-wrong');
      field.setAttribute('aria-invalid', 'true');
      field.focus();
      field.select();
    }

    // Shows the content. The typed password leaves the field first: an opened window could read
    // it through window.opener.
    function show(plain) {
      field.value = '';
      sealedBytes = null;
      zorWrite(plain);
      setTimeout(listen, 0);
    }

    function listen() {
      window.addEventListener('hashchange', function () {
        if (reloads(location.hash)) location.reload();
      });
    }

    // The data blocks of the sealed text (version 3 on), in order.
    function sealedBlocks() {
      var element = document.getElementById('zor-sealed');
      var blocks = [];
      for (; element && element.type === 'text/plain'; element = element.nextElementSibling) blocks.push(element);
      return blocks;
    }

    // How often each of `texts` stands in the page: in the sealed text's blocks apart from the
    // rest, whose serialisation is taken with those blocks emptied for a moment (serialising the
    // sealed text as well costs dearly on a large page). No counted text can run from a block's
    // text into the tags around it.
    function countsInPage(texts) {
      var blocks = sealedBlocks();
      var parts = [];
      var counts = [];
      var i;
      var j;
      for (i = 0; i < blocks.length; i++) {
        parts.push(blocks[i].textContent);
        blocks[i].textContent = '';
      }
      parts.push(document.documentElement.outerHTML);
      for (i = 0; i < blocks.length; i++) blocks[i].textContent = parts[i];
      for (j = 0; j < texts.length; j++) {
        for (counts[j] = 0, i = 0; i < parts.length; i++) counts[j] += parts[i].split(texts[j]).length - 1;
      }
      return counts;
    }

    // The sealed text's bytes, decoded once.
    function cipherBytes() {
      if (!sealedBytes) {
        sealedBytes = Number(fields[1]) < 3 ? base64Bytes(zorSealed) : joinedBase64Bytes(blockTexts());
      }
      return sealedBytes;
    }

    function blockTexts() {
      var blocks = sealedBlocks();
      var texts = [];
      var i;
      for (i = 0; i < blocks.length; i++) texts.push(blocks[i].textContent);
      return texts;
    }

    // Decodes the sealed text while the browser opens the store or imports a link's key.
    function decodeEarly() {
      try {
        cipherBytes();
      } catch (x) {}
    }

    function unseal(key) {
      return subtle.decrypt(
        { name: 'AES-GCM', iv: base64Bytes(fields[4]), additionalData: encoder.encode(zorStrong), tagLength: 128 },
        key,
        cipherBytes()
      );
    }

    // Takes the fragment out of the address without a new entry in the history.
    function cleanAddress() {
      var here = location.href.split('#')[0];
      try {
        history.replaceState(history.state, '', here);
      } catch (x) {
        location.replace('#');
      }
    }

    // Runs `job` on the store of keys in a transaction of its own (`how`: readonly or readwrite);
    // the result of the request `job` returns, once the transaction is done.
    function store(how, job) {
      return (zorKeys || (zorKeys = zorOpenKeys())).then(function (database) {
        return new Promise(function (done, fail) {
          var transaction;
          var request;
          try {
            transaction = database.transaction('keys', how);
            request = job(transaction.objectStore('keys'));
          } catch (x) {
            fail(x);
            return;
          }
          transaction.oncomplete = function () {
            done(request && request.result);
          };
          transaction.onabort = function (event) {
            event.preventDefault();
            fail(transaction.error);
          };
        });
      });
    }

    function sessionCookie() {
      try {
        return sessionInCookie(document.cookie);
      } catch (x) {
        return '';
      }
    }

    // The browser session's id, from its cookie, else from the tab's sessionStorage; with `make`,
    // a new one where there is none, in a cookie where the browser keeps one, else in sessionStorage.
    function session(make) {
      var id = sessionCookie();
      try {
        id = id || sessionStorage.getItem(SESSION_NAME) || '';
      } catch (x) {}
      if (id || !make) return id;
      id = newSessionId(crypto);
      try {
        document.cookie = SESSION_NAME + '=' + id + '; path=/; SameSite=Strict';
      } catch (x) {}
      if (sessionCookie() !== id) {
        try {
          sessionStorage.setItem(SESSION_NAME, id);
        } catch (x) {}
      }
      return id;
    }

    function forget() {
      return store('readwrite', function (keys) {
        keys['delete'](site);
      });
    }

    // The kept key that may open the page: one of this session's, or a remembered one on a page
    // that remembers for days; an expired one is forgotten.
    function kept() {
      return store('readonly', function (keys) {
        return keys.get(site);
      }).then(function (entry) {
        if (!entry || !entry.key) return null;
        if (entry.expires && entry.expires <= Date.now()) {
          return forget().then(function () {
            return null;
          });
        }
        return (entry.session && entry.session === session(false)) || (entry.expires && /^[0-9]+$/.test(mode))
          ? entry.key
          : null;
      });
    }

    // Keeps the key that opened the page, as the page's remember mode says; a store that fails
    // only keeps nothing.
    function keep(key) {
      var box = document.getElementById('zor-remember');
      var entry;
      if (mode === 'off') return Promise.resolve();
      entry = { key: key, session: session(true), expires: 0 };
      if (box && box.checked && /^[0-9]+$/.test(mode)) entry.expires = Date.now() + Number(mode) * DAY;
      return store('readwrite', function (keys) {
        keys.put(entry, site);
      }).then(null, function () {});
    }

    function unlockWith(key) {
      return unseal(key).then(function (plain) {
        return keep(key).then(function () {
          show(new Uint8Array(plain));
        });
      });
    }

    // Opens with a share link's key; one that does not open the page shows the prompt and says so.
    function fromLink(text) {
      var told = function () {
        ask(form.getAttribute('data-link'));
      };
      var key = linkKeyBase64(text);
      var importing;
      if (key === null) {
        told();
        return;
      }
      importing = subtle.importKey('raw', base64Bytes(key), { name: 'AES-GCM' }, false, ['decrypt']);
      decodeEarly();
      importing.then(unlockWith).then(null, told);
    }

    // A page that keeps keys for the session only has none to look for while the session has no
    // id: it asks at once.
    function fromKeptKey() {
      var waiting = kept();
      decodeEarly();
      waiting
        .then(function (key) {
          if (!key) {
            ask();
            return;
          }
          return unseal(key).then(
            function (plain) {
              show(new Uint8Array(plain));
            },
            function () {
              return forget().then(function () {
                ask();
              });
            }
          );
        })
        .then(null, function () {
          ask();
        });
    }

    function derive(password) {
      return subtle.importKey('raw', encoder.encode(password), 'PBKDF2', false, ['deriveKey']).then(function (material) {
        return subtle.deriveKey(
          { name: 'PBKDF2', salt: base64Bytes(fields[3]), iterations: parseInt(fields[2], 10), hash: 'SHA-256' },
          material,
          { name: 'AES-GCM', length: 256 },
          false,
          ['decrypt']
        );
      });
    }

    function submitted(event) {
      event.preventDefault();
      if (button.disabled) return;
      message.textContent = '';
      field.removeAttribute('aria-invalid');
      working(true);
      if (!ok) {
        wrong();
        return;
      }
      derive(field.value)
        .then(function (key) {
          return unseal(key).then(function (plain) {
            return keep(key).then(function () {
              return plain;
            });
          });
        })
        .then(function (plain) {
          show(new Uint8Array(plain));
        }, wrong);
    }

    listen();
    if (!ok) ask();
    else if (hash === FORGET) {
      cleanAddress();
      forget().then(
        function () {
          ask();
        },
        function () {
          ask();
        }
      );
    } else if (hash.indexOf(LINK_START) === 0) {
      cleanAddress();
      fromLink(hash.slice(LINK_START.length));
    } else if (mode === 'off' || (mode === 'session' && !session(false))) ask();
    else fromKeptKey();
    form.addEventListener('submit', submitted);
  }

  unlock();
})();
