// SPDX-License-Identifier: MIT
// The unlocking. The page's content is sealed with the site's key (AES-GCM, the header as
// associated data), and the header carries that key wrapped for each way in, its key slots: a
// password slot opens with the key PBKDF2 derives from the password, a link slot with the key
// HKDF derives from a link's secret (#zor-link=). A slot key opens the slot's private P-256 key;
// ECDH with the ephemeral key stored beside it and HKDF give the key that unwraps the site's key.
// No slot opens: a wrong password. A slot opens and the rest does not: the page has been changed.
//
// What the page keeps is the site's key sealed under a secret of 32 random bytes, in IndexedDB
// under the site's salt, and that secret in a cookie of the site's own (in the tab's
// sessionStorage where the browser keeps no cookie): for the browser session or, with "Remember
// me" ticked on a page that offers it, for the page's number of days. Neither is of use without
// the other, and the entry names the generation of the key (the key id), so that a page sealed
// after the key changed asks again. #zor-forget deletes both. A link's fragment and #zor-forget
// leave the address before anything is shown; followed within the page, they load it again. A
// page inside a frame of another site shows no prompt unless written to allow that. Enter and the
// button both submit the form; the submission is always cancelled.
//
// The program writes the header and the sealed text in data blocks before this script; the
// page's options are attributes of the head element.
(function () {
  // The texts the header check counts in the page: the earlier versions' script variables (never
  // in this version) and the data blocks of the header and the sealed text (once each). They are
  // put together from parts, so that this script never spells one out: the program itself looks
  // for them, and each must be in the page exactly as often as the page's version carries it.
  var PREFIX = 'var zor';
  var ID = 'id="zor';
  var COUNTED = [PREFIX + 'Strong = "', PREFIX + 'Sealed = "', ID + '-header"', ID + '-sealed"'];
  var COUNTS = [0, 0, 1, 1];
  var LINK_START = '#zor-link=';
  var KEY_LINK_START = '#zor-key=';
  var FORGET = '#zor-forget';
  var DAY = 864e5;
  var MAX_SLOTS = 1000;
  // The associated data and HKDF infos the program seals with.
  var SLOT_DATA = 'zor-html slot:';
  var SITE_KEY_DATA = 'zor-html site key:';
  var LINK_INFO = 'zor-html link slot';
  var KEPT_DATA = 'zor-html kept key';
  var KEPT_COOKIE = 'zor-kept-';
  var KEPT_ENTRY = 'site5:';
  // Base64 of 16 bytes; of a P-256 point (65 bytes); of a sealed key (60 bytes).
  var SIXTEEN = /^[A-Za-z0-9+/]{21}[AQgw]==$/;
  var POINT = /^[A-Za-z0-9+/]{86}[AEIMQUYcgkosw048]=$/;
  var SEALED = /^[A-Za-z0-9+/]{80}$/;
  // Why a slot that opened gives no key, or the key no content.
  var CHANGED = 'changed';

  // The key slots of a header's last field, each {kind, expires, publicKey, privateKey, ephemeral,
  // wrapped} (the last four in Base64), or null where any is not as the program writes it.
  function slotsOf(text) {
    var parts = String(text).split(',');
    var slots = [];
    var fields;
    var i;
    if (parts.length > MAX_SLOTS) return null;
    for (i = 0; i < parts.length; i++) {
      fields = parts[i].split('.');
      if (
        fields.length !== 6 ||
        !/^[pl]$/.test(fields[0]) ||
        !/^(0|[1-9][0-9]{0,11})$/.test(fields[1]) ||
        (fields[0] === 'p' && fields[1] !== '0') ||
        !POINT.test(fields[2]) ||
        !SEALED.test(fields[3]) ||
        !POINT.test(fields[4]) ||
        !SEALED.test(fields[5])
      ) {
        return null;
      }
      slots.push({
        kind: fields[0],
        expires: Number(fields[1]),
        publicKey: fields[2],
        privateKey: fields[3],
        ephemeral: fields[4],
        wrapped: fields[5],
      });
    }
    return slots;
  }

  // Whether the header's fields are as this program writes them and the counted texts (`counts`,
  // in COUNTED's order) stand in the page as often as this version carries them. A header not as
  // written (an iteration count that would derive for hours above all), a second header or sealed
  // text, or one of an earlier version (whose pages carry their own script), is refused before
  // anything else. Each field is a string: the comparisons with numbers are of numbers.
  function isSoundHeader(fields, counts) {
    var i;
    for (i = 0; i < COUNTS.length; i++) if (counts[i] !== COUNTS[i]) return false;
    return (
      fields.length === 9 &&
      fields[0] === 'zor-strong' &&
      fields[1] === '5' &&
      /^[1-9][0-9]{0,7}$/.test(fields[2]) &&
      Number(fields[2]) <= 10000000 &&
      SIXTEEN.test(fields[3]) &&
      /^[A-Za-z0-9+/]{16}$/.test(fields[4]) &&
      /^(off|session|[1-9][0-9]{0,2})$/.test(fields[5]) &&
      !(Number(fields[5]) > 365) &&
      /^(0|[1-9][0-9]{0,9})$/.test(fields[6]) &&
      Number(fields[6]) <= 4294967295 &&
      SIXTEEN.test(fields[7]) &&
      slotsOf(fields[8]) !== null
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

  // Bytes in base64url without padding.
  function base64Url(bytes) {
    var binary = '';
    var i;
    for (i = 0; i < bytes.length; i++) binary += String.fromCharCode(bytes[i]);
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The 16-byte secret of a link's fragment after #zor-link= (base64url, 22 characters), or null
  // for a text that cannot be one.
  function linkSecretBytes(text) {
    if (!/^[A-Za-z0-9_-]{21}[AQgw]$/.test(text)) return null;
    return base64Bytes(text.replace(/-/g, '+').replace(/_/g, '/') + '==');
  }

  // Whether a link slot that opened has expired: its time (Unix seconds) is past; 0 never expires.
  function linkExpired(expires, now) {
    return expires !== 0 && now > expires * 1000;
  }

  // Whether a fragment asks the page to load again: a link or the forgetting, followed within the page.
  function reloads(hash) {
    return hash === FORGET || hash.indexOf(LINK_START) === 0 || hash.indexOf(KEY_LINK_START) === 0;
  }

  // Whether `win` stands in a frame of another origin: one of the frames above it cannot be read.
  function framedElsewhere(win) {
    var frame = win;
    try {
      for (; frame !== win.top; frame = frame.parent) {
        if (frame.parent.location.origin !== win.location.origin) return true;
      }
    } catch (x) {
      return true;
    }
    return false;
  }

  // The name of the cookie that holds the secret of a site's kept key: from its salt (Base64).
  function keptCookieName(salt) {
    var bytes = base64Bytes(salt);
    var name = KEPT_COOKIE;
    var i;
    for (i = 0; i < 8; i++) name += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return name;
  }

  // The kept secret in a cookie's text, or ''.
  function keptSecretIn(cookieText, name) {
    var match = new RegExp('(?:^|;\\s*)' + name + '=([A-Za-z0-9_-]{43})(?:;|$)').exec(cookieText);
    return match ? match[1] : '';
  }

  // What a kept entry is worth on a page of key id `keyId`: 'none' (no entry), 'gone' (its secret
  // is gone, or it has expired: it is deleted), 'rotated' (sealed before the key changed: the
  // page asks and leaves it, a password that opens replaces it) or 'open'.
  function keptVerdict(entry, secret, keyId, now) {
    if (!entry || !entry.iv || !entry.sealed) return 'none';
    if (!secret || (entry.expires && entry.expires <= now)) return 'gone';
    return entry.keyId === keyId ? 'open' : 'rotated';
  }

  // The AES-GCM key a password slot opens with (PBKDF2 of the password).
  function passwordSlotKey(subtle, password, salt, iterations) {
    return subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveKey'])
      .then(function (material) {
        return subtle.deriveKey(
          { name: 'PBKDF2', salt: salt, iterations: iterations, hash: 'SHA-256' },
          material,
          { name: 'AES-GCM', length: 256 },
          false,
          ['decrypt']
        );
      });
  }

  // The AES-GCM key a link slot opens with (HKDF of the link's secret, wiped here).
  function linkSlotKey(subtle, secret, salt) {
    return subtle.importKey('raw', secret, 'HKDF', false, ['deriveKey']).then(function (material) {
      secret.fill(0);
      return subtle.deriveKey(
        { name: 'HKDF', hash: 'SHA-256', salt: salt, info: new TextEncoder().encode(LINK_INFO) },
        material,
        { name: 'AES-GCM', length: 256 },
        false,
        ['decrypt']
      );
    });
  }

  // Opens iv(12) || sealed || tag(16) with an AES-GCM key.
  function openSealed(subtle, key, bytes, data) {
    return subtle.decrypt(
      { name: 'AES-GCM', iv: bytes.subarray(0, 12), additionalData: new TextEncoder().encode(data), tagLength: 128 },
      key,
      bytes.subarray(12)
    );
  }

  function wrongKey() {
    return null;
  }

  function changed() {
    throw new Error(CHANGED);
  }

  // The site's key (32 bytes) from `slot` with `slotKey`: null where the slot key does not open its
  // private key; an error CHANGED where that opens and the rest does not.
  function openSlot(subtle, slot, slotKey, salt, keyId) {
    var publicBytes = base64Bytes(slot.publicKey);
    return openSealed(subtle, slotKey, base64Bytes(slot.privateKey), SLOT_DATA + slot.publicKey).then(function (d) {
      var scalar = new Uint8Array(d);
      var jwk = {
        kty: 'EC',
        crv: 'P-256',
        x: base64Url(publicBytes.subarray(1, 33)),
        y: base64Url(publicBytes.subarray(33, 65)),
        d: base64Url(scalar),
        ext: false,
      };
      var ecdh = { name: 'ECDH', namedCurve: 'P-256' };
      scalar.fill(0);
      return Promise.all([
        subtle.importKey('jwk', jwk, ecdh, false, ['deriveBits']),
        subtle.importKey('raw', base64Bytes(slot.ephemeral), ecdh, false, []),
      ])
        .then(function (keys) {
          jwk.d = '';
          return subtle.deriveBits({ name: 'ECDH', public: keys[1] }, keys[0], 256);
        })
        .then(function (shared) {
          var z = new Uint8Array(shared);
          return subtle.importKey('raw', z, 'HKDF', false, ['deriveKey']).then(function (material) {
            z.fill(0);
            return subtle.deriveKey(
              {
                name: 'HKDF',
                hash: 'SHA-256',
                salt: salt,
                info: new TextEncoder().encode(SITE_KEY_DATA + slot.ephemeral + ':' + slot.publicKey),
              },
              material,
              { name: 'AES-GCM', length: 256 },
              false,
              ['decrypt']
            );
          });
        })
        .then(function (wrappingKey) {
          return openSealed(subtle, wrappingKey, base64Bytes(slot.wrapped), SITE_KEY_DATA + keyId);
        })
        .then(function (siteKey) {
          return new Uint8Array(siteKey);
        }, changed);
    }, wrongKey);
  }

  // The site's key from the first of the slots of `kind` that `slotKey` opens, as {key, slot}; null
  // where none opens; an error CHANGED where one opens and gives no key.
  function openSiteKey(subtle, slots, kind, slotKey, salt, keyId) {
    var i = 0;
    function next() {
      var slot;
      while (i < slots.length && slots[i].kind !== kind) i++;
      if (i >= slots.length) return Promise.resolve(null);
      slot = slots[i++];
      return openSlot(subtle, slot, slotKey, salt, keyId).then(function (key) {
        return key ? { key: key, slot: slot } : next();
      });
    }
    return next();
  }

  // The site's key as a CryptoKey that only opens; the bytes are wiped unless `keep`.
  function siteKeyOf(subtle, bytes, keep) {
    return subtle.importKey('raw', bytes, { name: 'AES-GCM' }, false, ['decrypt']).then(function (key) {
      if (!keep) bytes.fill(0);
      return key;
    });
  }

  // A kept entry for the site's key: sealed under a new secret, which comes back in base64url.
  function sealKept(subtle, random, siteKey, keyId, expires) {
    var secret = random.getRandomValues(new Uint8Array(32));
    var iv = random.getRandomValues(new Uint8Array(12));
    var text = base64Url(secret);
    return subtle.importKey('raw', secret, { name: 'AES-GCM' }, false, ['encrypt'])
      .then(function (key) {
        secret.fill(0);
        return subtle.encrypt(
          { name: 'AES-GCM', iv: iv, additionalData: new TextEncoder().encode(KEPT_DATA), tagLength: 128 },
          key,
          siteKey
        );
      })
      .then(function (sealed) {
        return { secret: text, entry: { iv: iv, sealed: new Uint8Array(sealed), keyId: keyId, expires: expires } };
      });
  }

  // The site's key (32 bytes) from a kept entry and its secret (base64url of 32 bytes).
  function openKept(subtle, entry, secret) {
    var bytes = base64Bytes(secret.replace(/-/g, '+').replace(/_/g, '/') + '=');
    return subtle.importKey('raw', bytes, { name: 'AES-GCM' }, false, ['decrypt']).then(function (key) {
      bytes.fill(0);
      return subtle
        .decrypt(
          { name: 'AES-GCM', iv: entry.iv, additionalData: new TextEncoder().encode(KEPT_DATA), tagLength: 128 },
          key,
          entry.sealed
        )
        .then(function (siteKey) {
          return new Uint8Array(siteKey);
        });
    });
  }

  // Asks for the password, opens with a kept key or a link, and keeps the key that opened.
  function unlock() {
    var form = document.getElementById('zor-unlock');
    var field = document.getElementById('zor-password');
    var button = document.getElementById('zor-open');
    var message = document.getElementById('zor-message');
    var subtle = window.crypto && window.crypto.subtle;
    var caption = button.textContent;
    var hash = location.hash;
    var address = location.href;
    var header;
    var fields;
    var ok;
    var slots;
    var salt;
    var sealedBytes = null;
    var mode;
    var cookieName;
    var entryName;

    // Takes the fragment out of the address without a new entry in the history.
    function cleanAddress() {
      var here = location.href.split('#')[0];
      try {
        history.replaceState(history.state, '', here);
      } catch (x) {
        location.replace('#');
      }
    }

    if (reloads(hash)) cleanAddress();
    if (framedElsewhere(window) && document.head.getAttribute('data-framing') !== 'allow') {
      document.getElementById('zor-framed-open').href = address;
      document.getElementById('zor-framed').hidden = false;
      return;
    }
    if (!subtle || typeof TextEncoder === 'undefined' || typeof Promise === 'undefined') {
      document.getElementById('zor-insecure').hidden = false;
      return;
    }
    header = document.getElementById('zor-header');
    header = header ? header.textContent : '';
    fields = header.split(':');
    ok = isSoundHeader(fields, countsInPage(COUNTED));
    mode = ok ? fields[5] : 'off';
    if (ok) {
      slots = slotsOf(fields[8]);
      salt = base64Bytes(fields[3]);
      cookieName = keptCookieName(fields[3]);
      entryName = KEPT_ENTRY + fields[3];
    }

    // The button while the key is derived, and after.
    function working(on) {
      button.disabled = on;
      button.textContent = on ? form.getAttribute('data-opening') : caption;
      form.setAttribute('aria-busy', on ? 'true' : 'false');
    }

    // Shows the prompt, with a message where there is one. Only now does the field become a
    // password field: a page that opens with a kept key or a link never has a field a visitor
    // could type into, and the browser's password manager stays out of the way.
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

    function askAgain() {
      ask();
    }

    // Said where no password can help: the page is not as the program wrote it.
    function refused() {
      working(false);
      ask(form.getAttribute('data-changed'));
    }

    // Shows the content. The typed password leaves the field first: an opened window could read
    // it through window.opener.
    function show(plain) {
      field.value = '';
      sealedBytes = null;
      zorShow(plain);
      setTimeout(listen, 0);
    }

    function listen() {
      window.addEventListener('hashchange', function () {
        if (reloads(location.hash)) location.reload();
      });
    }

    // The data blocks of the sealed text, in order.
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
      var blocks;
      var texts = [];
      var i;
      if (!sealedBytes) {
        blocks = sealedBlocks();
        for (i = 0; i < blocks.length; i++) texts.push(blocks[i].textContent);
        sealedBytes = joinedBase64Bytes(texts);
      }
      return sealedBytes;
    }

    // Decodes the sealed text while the browser opens the store or derives a key.
    function decodeEarly() {
      try {
        cipherBytes();
      } catch (x) {}
    }

    // The content, opened with the site's key; an error CHANGED where it does not open.
    function unseal(key) {
      return subtle
        .decrypt(
          { name: 'AES-GCM', iv: base64Bytes(fields[4]), additionalData: new TextEncoder().encode(header),
            tagLength: 128 },
          key,
          cipherBytes()
        )
        .then(function (plain) {
          return new Uint8Array(plain);
        }, changed);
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

    // The kept secret, from its cookie, else from the tab's sessionStorage.
    function keptSecret() {
      var secret = '';
      try {
        secret = keptSecretIn(document.cookie, cookieName);
      } catch (x) {}
      try {
        secret = secret || keptSecretIn(cookieName + '=' + (sessionStorage.getItem(cookieName) || ''), cookieName);
      } catch (x) {}
      return secret;
    }

    // Keeps the secret in a cookie for `days` (0: the browser session), else in sessionStorage.
    function keepSecret(secret, days) {
      var cookie = cookieName + '=' + secret + '; path=/; SameSite=Strict';
      if (location.protocol === 'https:') cookie += '; Secure';
      if (days) cookie += '; max-age=' + days * 86400;
      try {
        document.cookie = cookie;
      } catch (x) {}
      try {
        if (keptSecret() === secret) sessionStorage.removeItem(cookieName);
        else sessionStorage.setItem(cookieName, secret);
      } catch (x) {}
    }

    function forgetEntry() {
      return store('readwrite', function (keys) {
        keys['delete'](entryName);
      });
    }

    function forget() {
      var cookie = cookieName + '=; path=/; SameSite=Strict; max-age=0';
      try {
        document.cookie = location.protocol === 'https:' ? cookie + '; Secure' : cookie;
      } catch (x) {}
      try {
        sessionStorage.removeItem(cookieName);
      } catch (x) {}
      return forgetEntry();
    }

    // Keeps the site's key as the page's remember mode says, for days only where the visitor ticked
    // the box (`chosen`); a store that fails only keeps nothing. Wipes the key's bytes.
    function keep(siteKey, chosen) {
      var box = document.getElementById('zor-remember');
      var days = chosen && box && box.checked && /^[0-9]+$/.test(mode) ? Number(mode) : 0;
      if (mode === 'off') {
        siteKey.fill(0);
        return Promise.resolve();
      }
      return sealKept(subtle, window.crypto, siteKey, fields[7], days ? Date.now() + days * DAY : 0)
        .then(function (kept) {
          siteKey.fill(0);
          return store('readwrite', function (keys) {
            keys.put(kept.entry, entryName);
          }).then(function () {
            keepSecret(kept.secret, days);
          });
        })
        .then(null, function () {
          siteKey.fill(0);
        });
    }

    // Opens the content with the site's key, keeps the key (unless `kept` already) and shows it
    // once the site's other files can be opened too (zorSiteFiles takes the key's bytes at once,
    // before they are wiped, and always resolves), as the site's files make it ready to be written.
    function openWith(siteKey, chosen, kept) {
      var files = window.zorSiteFiles ? zorSiteFiles(siteKey, fields[7], fields[3]) : Promise.resolve();
      return siteKeyOf(subtle, siteKey, !kept)
        .then(unseal)
        .then(function (plain) {
          return Promise.all([kept ? Promise.resolve() : keep(siteKey, chosen), files]).then(function () {
            return window.zorSiteFiles && zorSiteFiles.content ? zorSiteFiles.content(plain) : plain;
          }).then(show);
        }, function (error) {
          siteKey.fill(0);
          throw error;
        });
    }

    // Opens with a link's secret; one that opens no slot shows the prompt and says so, one whose
    // slot has expired says that.
    function fromLink(text) {
      var secret = linkSecretBytes(text);
      var told = function () {
        ask(form.getAttribute('data-link'));
      };
      if (secret === null) {
        told();
        return;
      }
      decodeEarly();
      linkSlotKey(subtle, secret, salt)
        .then(function (slotKey) {
          return openSiteKey(subtle, slots, 'l', slotKey, salt, fields[7]);
        })
        .then(function (opened) {
          if (!opened) return told();
          if (linkExpired(opened.slot.expires, Date.now())) {
            opened.key.fill(0);
            return ask(form.getAttribute('data-expired'));
          }
          return openWith(opened.key, false, false);
        })
        .then(null, function (error) {
          if (error && error.message === CHANGED) refused();
          else told();
        });
    }

    // Opens with the kept key where its entry and secret are there and of this key id.
    function fromKeptKey() {
      var secret = keptSecret();
      var waiting = store('readonly', function (keys) {
        return keys.get(entryName);
      });
      decodeEarly();
      waiting
        .then(function (entry) {
          var verdict = keptVerdict(entry, secret, fields[7], Date.now());
          if (verdict === 'gone') return forgetEntry().then(askAgain, askAgain);
          if (verdict !== 'open') return ask();
          return openKept(subtle, entry, secret).then(
            function (siteKey) {
              return openWith(siteKey, false, true).then(null, refused);
            },
            function () {
              return forgetEntry().then(askAgain, askAgain);
            }
          );
        })
        .then(null, askAgain);
    }

    function submitted(event) {
      event.preventDefault();
      if (button.disabled) return;
      message.textContent = '';
      field.removeAttribute('aria-invalid');
      working(true);
      if (!ok) {
        refused();
        return;
      }
      passwordSlotKey(subtle, field.value, salt, parseInt(fields[2], 10))
        .then(function (slotKey) {
          return openSiteKey(subtle, slots, 'p', slotKey, salt, fields[7]);
        })
        .then(function (opened) {
          if (!opened) return wrong();
          return openWith(opened.key, true, false);
        })
        .then(null, function (error) {
          if (error && error.message === CHANGED) refused();
          else wrong();
        });
    }

    listen();
    form.addEventListener('submit', submitted);
    if (!ok) ask();
    else if (hash === FORGET) forget().then(askAgain, askAgain);
    else if (hash.indexOf(LINK_START) === 0) fromLink(hash.slice(LINK_START.length));
    else if (hash.indexOf(KEY_LINK_START) === 0) ask(form.getAttribute('data-link'));
    else if (mode === 'off') ask();
    else fromKeptKey();
  }

  unlock();
})();
