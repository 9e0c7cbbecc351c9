// SPDX-License-Identifier: MIT
// Where a strong page's time goes, and how other ways of carrying its sealed text compare: the
// largest page a strong page holds, written by this build's zor (v3 and later) and by an earlier build given
// as ZOR_BEFORE (v2, string literal; both in one site, so one key opens both), and variants of the
// earlier page changed here that differ only in how the sealed text is carried or read, loaded
// side by side (alternating, several rounds) in Chromium and Firefox over http from 127.0.0.1 with
// a share link's key. Each load is timed inside the page: the head's first script, the unlocking
// script's start, after `sound`, after the Base64 decode, after decrypting, when the content is
// written, and the content's last script. Not a test:
//
//   ZOR_BUILD_DIR=build ZOR_BEFORE=/path/to/earlier/zor node bench/browser_strong_steps.mjs [rounds] [variant,...]
//
// Prints per browser and variant the median of each step (ms from the navigation's start).
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { contentRoom, launchChromium } from '../tests/e2e/harness.mjs';
import { launchFirefox } from '../tests/e2e/firefox.mjs';

const ROUNDS = Number(process.argv[2] || 7);
const ONLY = process.argv[3] ? process.argv[3].split(',') : null;
const PASSWORD = 'bench-steps-password';
const zor = process.env.ZOR_CLI || path.join(process.env.ZOR_BUILD_DIR || 'build', 'cli', 'zor');

function largestContent() {
  const room = contentRoom({ strong: true });
  const head = '<html><head><title>Largest</title></head><body><p>start</p><div>';
  const tail = '</div><p id="end">end</p><script>window.zorShown=performance.now()</script></body></html>';
  const words = 'protected page text with <b>some</b> markup ';
  let body = '';
  while (body.length < room - head.length - tail.length) body += words;
  return head + body.slice(0, room - head.length - tail.length) + tail;
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-bench-steps-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
const content = largestContent();
fs.writeFileSync(path.join(root, 'original.html'), content);
function protect(tool, name) {
  fs.writeFileSync(path.join(root, name), content);
  const run = spawnSync(tool, ['protect', '--quiet', '--no-backup', '--site', path.join(root, 'site.txt'), path.join(root, name)],
    { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`zor protect failed: ${run.stderr}`);
  return fs.readFileSync(path.join(root, name), 'latin1');
}
const current = protect(zor, 'v3.html');
const written = protect(process.env.ZOR_BEFORE || zor, 'v2.html');
const [, iterations, salt] = written.match(/zor-strong:\d:(\d+):([^:]+):/);
const key = crypto.pbkdf2Sync(PASSWORD, Buffer.from(salt, 'base64'), Number(iterations), 32, 'sha256')
  .toString('base64url');

// Marks every step; the same in every variant.
function instrument(page) {
  const replace = (text, from, to) => {
    if (!(typeof from === 'string' ? text.includes(from) : from.test(text))) throw new Error(`not found: ${from}`);
    return text.replace(from, to);
  };
  let p = page;
  p = replace(p, '<head>\r\n', '<head>\r\n<script>window.zorM={head:performance.now()};</script>\r\n');
  p = replace(p, 'var zorStrong = "', 'zorM.start=performance.now();var zorStrong = "');
  p = replace(p, 'ok=sound(f),', 'ok=sound(f),zorS=(zorM.sound=performance.now()),');
  // The bytes of the sealed text as the page reads them: bytes(TEXT), or its own expression.
  const sealedExpression = p.match(/function unseal\(key\)\{[^\r]*,key,(.*)\);\}\r\n/)[1];
  p = replace(p, /function unseal\(key\)\{[^\r]*\r\n/, () => `function unseal(key){var iv=bytes(f[4]),ad=text.encode(zorStrong);zorM.b0=performance.now();var c=${sealedExpression};zorM.bytes=performance.now();`
    + "return subtle.decrypt({name:'AES-GCM',iv:iv,additionalData:ad,tagLength:128},key,c).then(function(p){zorM.decrypt=performance.now();return p;});}\r\n");
  p = replace(p, /\}\)\(htmN,'[^']*'\);\r\n/, (m) => `${m}zorM.decoded=performance.now();`);
  return p;
}

const sealedStart = 'var zorSealed = "';
const at = written.indexOf(sealedStart) + sealedStart.length;
const end = written.indexOf('";', at);
const sealed = written.slice(at, end);
const before = written.slice(0, written.indexOf('var zorStrong = "'));
const headerLine = written.slice(before.length, written.indexOf('\r\n', before.length) + 2);
const after = written.slice(end + 4);
const noSealedCount = (p) => p.replace("&&d.split(v+'Sealed = \"').length==2", '');

const VARIANTS = {
  // The pages as the two builds write them.
  v2: (p) => p,
  v3: () => current,
  // This build's page with `sound` reading no serialisation at all (a bound, not a page to write).
  v3nosound: () => current.replace('var d=document.documentElement.outerHTML', "var d='var zorStrong = \"id=\\\"zor-sealed\\\"'"),
  // This build's page with the sealed block's text left out of the serialisation `sound` reads.
  v3detach: () => current.replace('var d=document.documentElement.outerHTML', "var d=(function(){var b=document.getElementById('zor-sealed'),t=b&&b.firstChild,s;if (t) b.removeChild(t);s=document.documentElement.outerHTML;if (t) b.appendChild(t);return s;})()"),
  // The same, with `sound` reading no serialisation of the whole page.
  nosound: (p) => p.replace('var d=document.documentElement.outerHTML', "var d='var zorStrong = \"var zorSealed = \"'"),
  // Base64 decoded by the browser where it can.
  frombase64: (p) => p.replace('function bytes(s){', 'function bytes(s){if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);'),
  // The sealed text in 4 KB string literals, joined.
  pieces: () => noSealedCount(`${before}${headerLine}var zorSealed = [\r\n"${sealed.match(/.{1,4096}/g).join('",\r\n"')}"].join('');\r\n${after}`),
  // A data block before the script, read with textContent.
  block: () => noSealedCount(`${before.replace('</main>\r\n<script>\r\n', `</main>\r\n<script type="text/plain" id="zor-sealed">${sealed}</script>\r\n<script>\r\n`)}`
    + `${headerLine}var zorSealed = document.getElementById('zor-sealed').textContent;\r\n${after}`),
  // The same, with the browser's Base64 decode.
  blockfast: (p) => VARIANTS.frombase64(VARIANTS.block(p)),
  // An HTML comment before the script.
  comment: () => noSealedCount(`${before.replace('</main>\r\n<script>\r\n', `</main>\r\n<!--zor-sealed:${sealed}-->\r\n<script>\r\n`)}`
    + `${headerLine}var zorSealed = (function(){var n=document.body.firstChild;for (;n;n=n.nextSibling) if (n.nodeType==8&&n.data.indexOf('zor-sealed:')==0) return n.data.slice(11);return '';})();\r\n${after}`),
};
const names = Object.keys(VARIANTS).filter((n) => (ONLY ? ONLY.includes(n) : ['v2', 'v3'].includes(n)));
for (const name of names) {
  fs.writeFileSync(path.join(root, `${name}-timed.html`), instrument(VARIANTS[name](written)), 'latin1');
}

const server = http.createServer((request, response) => {
  const file = path.join(root, path.normalize(new URL(request.url, 'http://x').pathname));
  if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(204).end();
    return;
  }
  response.writeHead(200, { 'content-type': 'text/html' }).end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

function median(values) {
  const sorted = values.filter((v) => typeof v === 'number').sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

const STEPS = ['head', 'start', 'sound', 'bytes', 'decrypt', 'decoded', 'shown'];
let serial = 0;
for (const [browserName, launch] of [['chromium', launchChromium], ['firefox', launchFirefox]]) {
  const browser = await launch();
  const times = Object.fromEntries(['original', ...names].map((n) => [n, []]));
  for (let round = 0; round < ROUNDS; round += 1) {
    const order = round % 2 ? [...names].reverse() : names;
    for (const name of ['original', ...order]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      serial += 1;
      const url = name === 'original' ? `${base}/original.html?r=${serial}` : `${base}/${name}-timed.html?r=${serial}#zor-key=${key}`;
      await page.goto(url);
      try {
        await page.waitForFunction(() => typeof window.zorShown === 'number', null, { timeout: 60_000 });
      } catch (error) {
        throw new Error(`${browserName} ${name}: not shown (${await page.evaluate(() => document.body && document.body.innerText.slice(0, 300))})`,
          { cause: error });
      }
      times[name].push(await page.evaluate(() => ({ ...(window.zorM || {}), shown: window.zorShown })));
      await context.close();
    }
  }
  console.log(`${browserName} (${ROUNDS} rounds, medians in ms from the navigation)`);
  console.log(['variant'.padEnd(11), ...STEPS.map((s) => s.padStart(8))].join(''));
  for (const name of ['original', ...names]) {
    console.log([name.padEnd(11), ...STEPS.map((s) => median(times[name].map((t) => t[s])).toFixed(0).padStart(8))].join(''));
  }
  await browser.close();
}
server.close();
