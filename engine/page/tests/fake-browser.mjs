// SPDX-License-Identifier: MIT
// Just enough of a browser for the unlocking to run its whole course in Node: the prompt's
// elements, a cookie jar, sessionStorage, the address and its history, frames above the page, and
// the store of kept keys (an in-memory IndexedDB store). WebCrypto is Node's own. What a real
// browser does with them is tested in the browser (tests/e2e).
import { webcrypto } from 'node:crypto';
import { fakeElement, loadScript } from './load-script.mjs';

// A cookie jar that keeps name=value and honours max-age=0; `kept: false` keeps nothing (Chromium
// on file://). `written` lists every cookie text set.
export function cookieJar({ kept = true } = {}) {
  const values = new Map();
  const written = [];
  return {
    written,
    values,
    get text() {
      return [...values].map(([n, v]) => `${n}=${v}`).join('; ');
    },
    set(text) {
      written.push(text);
      if (!kept) return;
      const [pair, ...attributes] = text.split(/;\s*/);
      const [name, value] = [pair.slice(0, pair.indexOf('=')), pair.slice(pair.indexOf('=') + 1)];
      if (attributes.includes('max-age=0')) values.delete(name);
      else values.set(name, value);
    },
  };
}

// The store of kept keys: entries by name, each transaction done after its request.
export function keyStore(entries = new Map()) {
  const database = {
    entries,
    transaction() {
      const transaction = {};
      const request = {};
      const store = {
        get(name) {
          request.result = entries.get(name);
          return request;
        },
        put(value, name) {
          entries.set(name, value);
          return request;
        },
        delete(name) {
          entries.delete(name);
          return request;
        },
      };
      transaction.objectStore = () => store;
      setTimeout(() => transaction.oncomplete && transaction.oncomplete(), 0);
      return transaction;
    },
  };
  return database;
}

// Loads unlock.js into a page holding `header` and the sealed `pieces`; `hash` the address's
// fragment. What it does shows in the returned elements, `shown` (what zorShow got), the jar, the
// store and the address.
export function openPage({ header, pieces = [], hash = '', jar = cookieJar(), entries = new Map(),
  session = new Map(), attributes = { 'data-remember': 'session' }, frames = null, remember = false,
  names = [], protocol = 'http:' } = {}) {
  const shown = [];
  const address = { href: `${protocol}//127.0.0.1/site/page.html${hash}`, hash, protocol, reloaded: 0 };
  const location = {
    get href() {
      return address.href;
    },
    get hash() {
      return address.hash;
    },
    get protocol() {
      return address.protocol;
    },
    origin: 'http://127.0.0.1',
    reload() {
      address.reloaded++;
    },
    replace(url) {
      address.href = address.href.split('#')[0] + url;
    },
  };
  const history = {
    state: null,
    replaceState(state, title, url) {
      address.href = url;
      address.hash = '';
    },
  };
  const blocks = pieces.map((text) => fakeElement({ type: 'text/plain', textContent: text }));
  blocks.forEach((block, i) => (block.nextElementSibling = blocks[i + 1] || fakeElement({ type: '' })));
  const form = fakeElement({
    attributes: { 'data-opening': 'Opening', 'data-wrong': 'Wrong', 'data-link': 'Link', 'data-changed': 'Changed',
      'data-expired': 'Expired' },
  });
  const listeners = {};
  form.addEventListener = (type, listener) => (listeners[type] = listener);
  const field = fakeElement({ type: 'hidden', value: '' });
  field.focus = field.select = () => {};
  field.removeAttribute = (n) => field.attributes.delete(n);
  const elements = {
    'zor-header': header === undefined ? null : fakeElement({ textContent: header }),
    'zor-sealed': blocks[0] || null,
    'zor-unlock': form,
    'zor-password': field,
    'zor-open': fakeElement({ textContent: 'Open' }),
    'zor-message': fakeElement(),
    'zor-remember': remember === null ? null : fakeElement({ checked: remember }),
    'zor-framed': fakeElement(),
    'zor-framed-open': fakeElement(),
    'zor-insecure': fakeElement(),
  };
  const root = fakeElement();
  // The page apart from its sealed text, as the header check serialises it.
  Object.defineProperty(root, 'outerHTML', {
    get: () => `<html><script type="text/plain" id="zor-header">${header}</script>` +
      `<script type="text/plain" id="zor-sealed"></script></html>`,
  });
  const document = {
    documentElement: root,
    head: fakeElement({ attributes }),
    getElementById: (id) => elements[id],
    get cookie() {
      return jar.text;
    },
    set cookie(text) {
      jar.set(text);
    },
  };
  const sessionStorage = {
    getItem: (n) => (session.has(n) ? session.get(n) : null),
    setItem: (n, v) => session.set(n, String(v)),
    removeItem: (n) => session.delete(n),
  };
  const globals = {
    document, location, history, sessionStorage, crypto: webcrypto, btoa, setTimeout,
    zorShow: (bytes) => shown.push(new TextDecoder().decode(bytes)),
    zorKeys: Promise.resolve(keyStore(entries)),
    zorOpenKeys: () => Promise.resolve(keyStore(entries)),
    addEventListener: () => {},
    ...frames,
  };
  const script = loadScript('unlock.js', names, globals);
  const submit = (password) => {
    field.value = password;
    listeners.submit({ preventDefault() {} });
  };
  return { script, elements, form, field, shown, jar, entries, session, address, submit };
}

// Resolves once the page has shown its content or its prompt has settled (a message, or the
// prompt shown with the button free).
export async function settled(page, test = () => page.shown.length > 0 || (!page.form.hidden &&
  !page.elements['zor-open'].disabled)) {
  for (let i = 0; i < 2000; i++) {
    if (test()) {
      await new Promise((done) => setTimeout(done, 5));
      return page;
    }
    await new Promise((done) => setTimeout(done, 1));
  }
  throw new Error('the page never settled');
}
