// SPDX-License-Identifier: MIT
// profile_scan on folders made here: each way a key can lie in a file is found, in the file and
// form it lies in, and nothing is found where no key lies.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { leakingPage } from './leaking-page.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-scan-tool-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

function tool(name, ...parts) {
  const found = process.env[name] || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, ...parts));
  assert.ok(found && fs.existsSync(found), `set ${name} (or ZOR_BUILD_DIR)`);
  return found;
}

const PASSWORD = 'scan pass 1';

// A page of zor's own: its slot key is the password's PBKDF2 under the site's salt.
const PAGE = (() => {
  const page = path.join(root, 'page.html');
  fs.writeFileSync(page, '<html><body><p id="t">Scanned</p></body></html>');
  const result = spawnSync(tool('ZOR_CLI', 'cli', 'zor'), ['protect', '--quiet', '--no-backup', '--iterations',
    '100000', '--remember', 'session', page], { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor protect failed: ${result.stderr}`);
  const [, iterations, salt] = fs.readFileSync(page, 'latin1').match(/zor-strong:5:(\d+):([^:]+):/);
  const slotKey = crypto.pbkdf2Sync(PASSWORD, Buffer.from(salt, 'base64'), Number(iterations), 32, 'sha256');
  return { page, slotKey };
})();

// The leaking page's site key is the password's PBKDF2 with its 1000 iterations.
const LEAKING = (() => {
  const page = path.join(root, 'leaking.html');
  const salt = crypto.randomBytes(16);
  fs.writeFileSync(page, leakingPage({ password: PASSWORD, salt: salt.toString('base64'), content: '<p>x</p>' }));
  return { page, siteKey: crypto.pbkdf2Sync(PASSWORD, salt, 1000, 32, 'sha256') };
})();

// A kept entry: the site key sealed under a kept secret.
const KEPT = (() => {
  const secret = crypto.randomBytes(32);
  const iv = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv('aes-256-gcm', secret, iv);
  cipher.setAAD(Buffer.from('zor-html kept key'));
  const sealed = Buffer.concat([cipher.update(LEAKING.siteKey), cipher.final(), cipher.getAuthTag()]);
  return { secret, entry: `${iv.toString('base64')}:${sealed.toString('base64')}` };
})();

const noise = (size) => crypto.randomBytes(size);

// A mozlz4 file of `text`: one LZ4 block of literals only, as a block may be.
function mozLz4(text) {
  const bytes = Buffer.from(text);
  // The literals' length: 15 in the token, then bytes of 255 and one below 255 for the rest.
  const lengths = [];
  if (bytes.length >= 15) {
    let rest = bytes.length - 15;
    for (; rest >= 255; rest -= 255) lengths.push(255);
    lengths.push(rest);
  }
  const size = Buffer.alloc(4);
  size.writeUInt32LE(bytes.length);
  return Buffer.concat([Buffer.from('mozLz40\0', 'latin1'), size,
    Buffer.from([Math.min(bytes.length, 15) << 4, ...lengths]), bytes]);
}

// A cookie value as Chromium seals it where no keyring holds its key, inside other bytes.
function chromiumCookie(value) {
  const key = crypto.pbkdf2Sync('peanuts', 'saltysalt', 1, 16, 'sha1');
  const cipher = crypto.createCipheriv('aes-128-cbc', key, Buffer.alloc(16, ' '));
  const plain = Buffer.concat([crypto.createHash('sha256').update('127.0.0.1').digest(), Buffer.from(value)]);
  return Buffer.concat([noise(100), Buffer.from('v10'), cipher.update(plain), cipher.final(), noise(50)]);
}

// Each case: the files of a profile folder, and what the scan must find there: "what in file
// (form, as)" and where the first one starts in that form.
const CASES = [
  { name: 'a slot key as bytes', files: { 'a/raw.bin': Buffer.concat([noise(100), PAGE.slotKey, noise(7)]) },
    found: { 'slot key in a/raw.bin (raw, bytes)': 100 } },
  { name: 'a slot key in base64url in UTF-16',
    files: { 'ss.log': Buffer.from(`"k":"${PAGE.slotKey.toString('base64url')}"`, 'utf16le') },
    found: { 'slot key in ss.log (raw, utf-16 base64)': 10 } },
  // LZ4 keeps literals as they are: the text is found in the file as it is too.
  { name: 'a site key in Base64 in a mozlz4 file',
    files: { 'session.jsonlz4': mozLz4(`{"value":"${LEAKING.siteKey.toString('base64')}"}`) },
    found: { 'site key in session.jsonlz4 (mozlz4, base64)': 10, 'site key in session.jsonlz4 (raw, base64)': 24 } },
  { name: 'a kept secret in a Chromium cookie', files: { Cookies: chromiumCookie(KEPT.secret.toString('base64url')) },
    found: { 'kept secret in Cookies (cookie v10, base64)': 32 } },
  { name: 'a key across the edge of a 1 MiB stretch',
    files: { big: Buffer.concat([Buffer.alloc((1 << 20) - 10), LEAKING.siteKey, noise(10)]) },
    found: { 'site key in big (raw, bytes)': (1 << 20) - 10 } },
  { name: 'the password', files: { 'form.txt': Buffer.from(`password=${PASSWORD}`) },
    found: { 'text 0 in form.txt (raw, text)': 9 } },
  { name: 'nothing among random bytes and texts',
    files: { noise: noise(1 << 16), 'text.txt': Buffer.from(noise(3000).toString('base64')) }, found: {} },
];

function scan(folder, extra = []) {
  const stdout = execFileSync(tool('ZOR_PROFILE_SCAN', 'tests', 'e2e', 'profile_scan'), ['--page', PAGE.page,
    '--page', LEAKING.page, '--entry', KEPT.entry, '--text', PASSWORD, ...extra, folder], { encoding: 'utf8' });
  return JSON.parse(stdout);
}

function writeFolder(name, files) {
  const folder = path.join(root, name.replace(/\W+/g, '-'));
  for (const [file, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
    fs.writeFileSync(path.join(folder, file), bytes);
  }
  return folder;
}

describe('profile_scan', () => {
  for (const { name, files, found } of CASES) {
    it(`finds ${name}`, () => {
      const result = scan(writeFolder(name, files));
      assert.deepEqual(result.broken, []);
      assert.deepEqual(Object.fromEntries(result.found.map((f) => [`${f.what} in ${f.file} (${f.form}, ${f.as})`,
        f.offset])), found);
    });
  }

  it('passes over what an earlier scan found nothing in, and finds again what it found', () => {
    const found = Buffer.concat([noise(9), PAGE.slotKey]);
    const folder = writeFolder('seen', { noise: noise(3 << 20), 'a/raw.bin': found });
    const seen = path.join(root, 'seen.txt');
    const first = scan(folder, ['--seen', seen]);
    const second = scan(folder, ['--seen', seen]);
    assert.equal(first.skipped, 0);
    // Everything but the file the key is in, decoded forms too (random bytes hold "v10" at times).
    assert.equal(second.skipped, first.bytes + first.decodedBytes - found.length);
    assert.deepEqual(second.found, first.found);
    assert.equal(first.found.length, 1);
  });

  it('tells where a kept entry\'s own bytes lie', () => {
    const [iv] = KEPT.entry.split(':');
    const files = { 'idb/000003.log': Buffer.concat([noise(40), Buffer.from(iv, 'base64')]) };
    const result = scan(writeFolder('entry', files));
    assert.deepEqual(result.found.map((f) => [f.what, f.file, f.offset]), [['entry 0', 'idb/000003.log', 40]]);
  });
});
