// SPDX-License-Identifier: MIT
// A protected site's files made in Node with WebCrypto as the program makes them: sealed files in
// the layout of engine/include/zor/sealed_file.h, and version 5 pages whose content is sealed under
// the site key with the header as associated data (one slot that nothing here opens: the tests
// hand the site key to the page's scripts directly).
import { webcrypto } from 'node:crypto';

const { subtle } = webcrypto;
const ascii = (text) => new TextEncoder().encode(text);
const b64 = (bytes) => Buffer.from(bytes).toString('base64');
export const random = (n) => webcrypto.getRandomValues(new Uint8Array(n));

// A site: its key, key id and salt.
export function newSite() {
  return { siteKey: random(32), keyId: random(16), salt: random(16) };
}

function bigEndian(value, bytes) {
  const out = new Uint8Array(bytes);
  for (let i = bytes - 1, v = BigInt(value); i >= 0; i -= 1, v >>= 8n) out[i] = Number(v & 0xffn);
  return out;
}

// The sealed file of `original` (bytes) under the site's key.
export async function sealFile({ siteKey, keyId }, original, recordSize = 65536) {
  const fileId = random(16);
  const header = Buffer.concat([ascii('zor-sealed'), Uint8Array.of(1), bigEndian(recordSize, 4),
    bigEndian(original.length, 8), keyId, fileId]);
  const base = await subtle.importKey('raw', siteKey, 'HKDF', false, ['deriveKey']);
  const key = await subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: fileId, info: ascii('zor-html sealed file') },
    base, { name: 'AES-GCM', length: 256 }, false, ['encrypt']);
  const count = Math.max(1, Math.ceil(original.length / recordSize));
  const records = [];
  for (let i = 0; i < count; i += 1) {
    const iv = Buffer.concat([new Uint8Array(7), bigEndian(i, 4), Uint8Array.of(i === count - 1 ? 1 : 0)]);
    const plain = original.subarray(i * recordSize, Math.min(original.length, (i + 1) * recordSize));
    records.push(new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv, additionalData: header }, key, plain)));
  }
  return Buffer.concat([header, ...records]);
}

// A slot as the header carries it; it opens nothing.
const slot = ['p', '0', b64(Uint8Array.of(4, ...random(64))), b64(random(60)), b64(Uint8Array.of(4, ...random(64))),
  b64(random(60))].join('.');

// A version 5 page of the site for `content` (bytes or UTF-8 text), its sealed text in pieces of
// at most `piece` Base64 characters (a multiple of 4), and `body` after its data blocks (the
// page's scripts). Returns the page's text.
export async function protectedPage({ siteKey, keyId, salt }, content, { piece = 65536, body = '' } = {}) {
  const plain = typeof content === 'string' ? ascii(content) : content;
  const nonce = random(12);
  const header = ['zor-strong', '5', 1000, b64(salt), b64(nonce), 'session', plain.length, b64(keyId), slot].join(':');
  const key = await subtle.importKey('raw', siteKey, 'AES-GCM', false, ['encrypt']);
  const sealed = b64(new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv: nonce, additionalData: ascii(header) },
    key, plain)));
  const pieces = [];
  for (let at = 0; at < sealed.length; at += piece) pieces.push(sealed.slice(at, at + piece));
  return '<!DOCTYPE html>\r\n<html><head><meta charset="utf-8"><title>Protected</title></head><body>\r\n' +
    `<script type="text/plain" id="zor-header">${header}</script>\r\n<script type="text/plain" id="zor-sealed">` +
    `${pieces.join('</script><script type="text/plain">')}</script>\r\n${body}</body></html>\r\n`;
}
