// SPDX-License-Identifier: MIT
// A strong page's header and sealed text made in Node with WebCrypto, as the program makes them:
// a site key, a password or link slot for each way in, the content sealed under the site key with
// the header as associated data. The page's script opens what this makes; what the program itself
// writes is opened in the tests from its vectors (site-access-vectors.json).
import { webcrypto } from 'node:crypto';

const { subtle } = webcrypto;
const ascii = (text) => new TextEncoder().encode(text);
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
export const random = (n) => webcrypto.getRandomValues(new Uint8Array(n));

// iv || AES-GCM(key bytes, iv, plain, aad) || tag.
export async function seal(keyBytes, plain, aad, iv = random(12)) {
  const key = await subtle.importKey('raw', keyBytes, 'AES-GCM', false, ['encrypt']);
  const sealed = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv, additionalData: ascii(aad) }, key, plain));
  return Uint8Array.from([...iv, ...sealed]);
}

export async function passwordSlotKey(password, salt, iterations) {
  const material = await subtle.importKey('raw', ascii(password), 'PBKDF2', false, ['deriveBits']);
  return new Uint8Array(await subtle.deriveBits({ name: 'PBKDF2', salt, iterations, hash: 'SHA-256' }, material, 256));
}

export async function linkSlotKey(secret, salt) {
  const material = await subtle.importKey('raw', secret, 'HKDF', false, ['deriveBits']);
  const info = ascii('zor-html link slot');
  return new Uint8Array(await subtle.deriveBits({ name: 'HKDF', hash: 'SHA-256', salt, info }, material, 256));
}

// One slot's text for `slotKey`, wrapping the site's key of generation `keyId`.
export async function makeSlot(kind, slotKey, { siteKey, keyId, salt }, expires = 0) {
  const ecdh = { name: 'ECDH', namedCurve: 'P-256' };
  const pair = await subtle.generateKey(ecdh, true, ['deriveBits']);
  const publicKey = new Uint8Array(await subtle.exportKey('raw', pair.publicKey));
  const d = Buffer.from((await subtle.exportKey('jwk', pair.privateKey)).d, 'base64url');
  const privateKey = await seal(slotKey, d, `zor-html slot:${b64(publicKey)}`);
  const ephemeralPair = await subtle.generateKey(ecdh, true, ['deriveBits']);
  const ephemeral = new Uint8Array(await subtle.exportKey('raw', ephemeralPair.publicKey));
  const z = await subtle.deriveBits({ name: 'ECDH', public: pair.publicKey }, ephemeralPair.privateKey, 256);
  const material = await subtle.importKey('raw', z, 'HKDF', false, ['deriveBits']);
  const info = ascii(`zor-html site key:${b64(ephemeral)}:${b64(publicKey)}`);
  const wrappingKey = new Uint8Array(await subtle.deriveBits({ name: 'HKDF', hash: 'SHA-256', salt, info }, material, 256));
  const wrapped = await seal(wrappingKey, siteKey, `zor-html site key:${b64(keyId)}`);
  return [kind, String(expires), b64(publicKey), b64(privateKey), b64(ephemeral), b64(wrapped)].join('.');
}

// A page of a site (`site`: its salt, key and key id, else a new site), with a slot for each
// password and link ({secret, expires}): its header and sealed pieces for `content` (UTF-8).
export async function makePage({ passwords = ['pw'], links = [], iterations = 1000, remember = 'session',
  content = '<p>opened</p>', site = null } = {}) {
  const salt = site?.salt ?? random(16);
  const siteKey = site?.siteKey ?? random(32);
  const keyId = site?.keyId ?? random(16);
  const access = { siteKey, keyId, salt };
  const slots = [];
  for (const password of passwords) slots.push(await makeSlot('p', await passwordSlotKey(password, salt, iterations), access));
  for (const { secret, expires = 0 } of links) slots.push(await makeSlot('l', await linkSlotKey(secret, salt), access, expires));
  const nonce = random(12);
  const plain = ascii(content);
  const header = ['zor-strong', '5', iterations, b64(salt), b64(nonce), remember, plain.length, b64(keyId),
    slots.join(',')].join(':');
  const key = await subtle.importKey('raw', siteKey, 'AES-GCM', false, ['encrypt']);
  const sealed = b64(new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv: nonce, additionalData: ascii(header) },
    key, plain)));
  return { header, sealed: [sealed], salt, siteKey, keyId, iterations, content };
}
