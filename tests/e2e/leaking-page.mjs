// SPDX-License-Identifier: MIT
// A page laid out as a page of header version 5 whose script keeps its site key as such a page
// does (the key sealed under a kept secret in IndexedDB, the secret in a session cookie) and
// also leaks it: the key itself in IndexedDB, in Base64 in localStorage and in base64url in a
// session cookie and in sessionStorage. The profile scan must find all of it, so that a scan that finds
// nothing in the real page's profile is known to be able to find something.
// The site key is derived from the password with PBKDF2 here (no slots: its one slot is noise).
import crypto from 'node:crypto';

const ITERATIONS = 1000;

function base64(bytes) {
  return Buffer.from(bytes).toString('base64');
}

// The page's script: it runs after the two data blocks.
function script() {
  const header = document.getElementById('zor-header').textContent;
  const sealed = document.getElementById('zor-sealed').textContent;
  const [, , iterations, salt, nonce] = header.split(':');
  const bytesOf = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const textOf = (bytes) => btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_')
    .replace(/=+$/, '');
  const tag = [...bytesOf(salt).slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('');
  const cookieName = `zor-kept-${tag}`;
  const entryKey = `site5:${salt}`;
  const utf8 = (text) => new TextEncoder().encode(text);
  const done = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const database = () => {
    const request = indexedDB.open('zor-html', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('keys');
    return done(request);
  };
  const keys = async (mode) => (await database()).transaction('keys', mode).objectStore('keys');
  const cookie = () => document.cookie.split('; ').find((c) => c.startsWith(`${cookieName}=`))?.split('=')[1];
  const gcm = (key, iv, aad, usage) => crypto.subtle.importKey('raw', key, 'AES-GCM', false, [usage])
    .then((imported) => ({ key: imported, params: { name: 'AES-GCM', iv, additionalData: aad } }));
  const show = async (siteKey) => {
    const { key, params } = await gcm(siteKey, bytesOf(nonce), utf8(header), 'decrypt');
    const content = new TextDecoder().decode(await crypto.subtle.decrypt(params, key, bytesOf(sealed)));
    document.getElementById('zor-unlock').remove();
    document.body.insertAdjacentHTML('beforeend', content);
  };
  const keep = async (siteKey) => {
    const secret = crypto.getRandomValues(new Uint8Array(32));
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const { key, params } = await gcm(secret, iv, utf8('zor-html kept key'), 'encrypt');
    const entry = { iv, sealed: new Uint8Array(await crypto.subtle.encrypt(params, key, siteKey)), expires: 0 };
    await done((await keys('readwrite')).put(entry, entryKey));
    document.cookie = `${cookieName}=${textOf(secret)}; path=/; SameSite=Strict`;
    // The leaks.
    await done((await keys('readwrite')).put(siteKey, 'leak'));
    document.cookie = `zor-leak=${textOf(siteKey)}; path=/; SameSite=Strict`;
    sessionStorage.setItem('zor-leak', textOf(siteKey));
    localStorage.setItem('zor-leak', btoa(String.fromCharCode(...siteKey)));
  };
  const unlock = async () => {
    const password = await crypto.subtle.importKey('raw', utf8(document.getElementById('zor-password').value),
      'PBKDF2', false, ['deriveBits']);
    const siteKey = new Uint8Array(await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256',
      salt: bytesOf(salt), iterations: Number(iterations) }, password, 256));
    await keep(siteKey);
    await show(siteKey);
  };
  const opened = async () => {
    const secret = cookie();
    const entry = secret && await done((await keys('readonly')).get(entryKey));
    if (!entry) return false;
    const { key, params } = await gcm(bytesOf(secret.replace(/-/g, '+').replace(/_/g, '/') + '='), entry.iv,
      utf8('zor-html kept key'), 'decrypt');
    await show(new Uint8Array(await crypto.subtle.decrypt(params, key, entry.sealed)));
    return true;
  };
  const forget = async () => {
    history.replaceState(null, '', location.pathname);
    await done((await keys('readwrite')).delete(entryKey));
    document.cookie = `${cookieName}=; path=/; SameSite=Strict; max-age=0`;
  };
  (async () => {
    if (location.hash === '#zor-forget') await forget();
    if (!await opened()) {
      document.getElementById('zor-open').onclick = unlock;
      document.getElementById('zor-unlock').hidden = false;
    }
  })();
}

// The page for `content` (HTML of the body) under `password`, in the site of `salt` (Base64).
export function leakingPage({ password, salt, content }) {
  const siteKey = crypto.pbkdf2Sync(Buffer.from(password, 'utf8'), Buffer.from(salt, 'base64'), ITERATIONS, 32,
    'sha256');
  const nonce = crypto.randomBytes(12);
  const slot = ['p', '0', base64(crypto.randomBytes(65)), base64(crypto.randomBytes(60)),
    base64(crypto.randomBytes(65)), base64(crypto.randomBytes(60))].join('.');
  const header = ['zor-strong', '5', ITERATIONS, salt, base64(nonce), 'session', Buffer.byteLength(content),
    base64(crypto.randomBytes(16)), slot].join(':');
  const cipher = crypto.createCipheriv('aes-256-gcm', siteKey, nonce);
  cipher.setAAD(Buffer.from(header, 'latin1'));
  const sealed = Buffer.concat([cipher.update(content, 'utf8'), cipher.final(), cipher.getAuthTag()]);
  return '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Leaking page</title></head><body>'
    + '<form id="zor-unlock" hidden onsubmit="return false"><input id="zor-password" type="password">'
    + '<button id="zor-open" type="button">Open</button></form>'
    + `<script type="text/plain" id="zor-header">${header}</script>\r\n`
    + `<script type="text/plain" id="zor-sealed">${base64(sealed)}</script>\r\n`
    + `<script>(${script.toString()})();</script></body></html>`;
}
