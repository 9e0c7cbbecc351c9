// SPDX-License-Identifier: MIT
// A visitor inside an unlocked site: how long the largest page a site can hold takes to show
//   - as the original page, loaded directly (no protection at all),
//   - as a second page of a site unlocked on another page (the kept key, no derivation),
//   - from a share link in a fresh browser context (the key in the link, no derivation), set
//     against the original loaded in a fresh context too,
//   - as the first page of a visit: the password typed as soon as the prompt shows, in a fresh
//     context; the derivation alone is timed beside it in the same browser, and what the page
//     takes beyond the derivation is set against the original,
// side by side in one run, in Chromium and Firefox, over http from 127.0.0.1. Each time runs
// from the start of the navigation to the content's last script, taken inside the page. Not a
// test: run it by hand, with the browser tests' packages installed (`npm ci` in tests/e2e) and
// zor built:
//
//   ZOR_BUILD_DIR=build [ZOR_BEFORE=/path/to/earlier/zor] node bench/browser_site.mjs [runs]
//
// Prints, per browser, each kind's median and its ratio to the original's (for the first page,
// of the time beyond the derivation), and the median of the ratios taken run by run, each set
// against the original loaded just before it (steadier on a machine whose speed drifts). The
// target is 1.2. With ZOR_BEFORE, the same site is also
// written by that earlier zor (the same site file, so one unlock and one key serve both) and its
// pages are timed beside this build's in every run, in alternating order.
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { contentRoom, launchChromium } from '../tests/e2e/harness.mjs';
import { launchFirefox } from '../tests/e2e/firefox.mjs';

const RUNS = Number(process.argv[2] || 7);
const PASSWORD = 'bench-site-password';
const zor = process.env.ZOR_CLI || path.join(process.env.ZOR_BUILD_DIR || 'build', 'cli', 'zor');

// The largest content a strong page holds, ending in the script that says when it was shown.
function largestContent() {
  const room = contentRoom({ strong: true });
  const head = '<html><head><title>Largest</title></head><body><p>start</p><div>';
  const tail = '</div><p id="end">end</p><script>window.zorShown=performance.now()</script></body></html>';
  const words = 'protected page text with <b>some</b> markup ';
  let body = '';
  while (body.length < room - head.length - tail.length) body += words;
  return head + body.slice(0, room - head.length - tail.length) + tail;
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-bench-site-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
const content = largestContent();
fs.writeFileSync(path.join(root, 'original.html'), content);
const BUILDS = [{ name: 'this build', folder: 'site', tool: zor }];
if (process.env.ZOR_BEFORE) BUILDS.push({ name: 'before', folder: 'site-before', tool: process.env.ZOR_BEFORE });
for (const { folder, tool } of BUILDS) {
  fs.mkdirSync(path.join(root, folder));
  for (const name of ['first.html', 'second.html']) fs.writeFileSync(path.join(root, folder, name), content);
  const run = spawnSync(tool, ['protect', '-r', '--quiet', '--no-backup', '--site', path.join(root, 'site.txt'),
    path.join(root, folder)], { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`zor protect failed: ${run.stderr}`);
}
const [, iterations] = fs.readFileSync(path.join(root, 'site', 'second.html'), 'latin1')
  .match(/zor-strong:\d:(\d+):/);
// Each build's share link to its second page, as `zor link` makes it (a link slot of the site, or
// the derived key in pages of earlier versions).
const LINKS = {};
for (const { folder, tool } of BUILDS) {
  const site = tool === zor ? ['--site', path.join(root, 'site.txt')] : [];
  const run = spawnSync(tool, ['link', ...site, path.join(root, folder, 'second.html')],
    { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`zor link failed: ${run.stderr}`);
  LINKS[folder] = run.stdout.trim().slice(run.stdout.indexOf('#'));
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

// Each load starts once the pages before it are at rest: the layout and painting of the page just
// shown, in another context, would otherwise run beside the next load (on two cores, a share link's
// first script ran at 85 ms instead of 46).
const SETTLE_MS = 300;
function settle() {
  return new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
}

async function shownAfter(page, url) {
  await settle();
  await page.goto(url);
  await page.waitForFunction(() => typeof window.zorShown === 'number', null, { timeout: 60_000 });
  return page.evaluate(() => window.zorShown);
}

// When the prompt shows, taken inside the page as it happens (polling from outside would take it
// at a later frame): the form's hidden attribute goes.
function notePrompt() {
  new MutationObserver(() => {
    const form = document.getElementById('zor-unlock');
    if (form && !form.hidden && !window.zorAsked) window.zorAsked = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['hidden'] });
}

// The first page: from the start of the navigation to the prompt, and from the password's
// submission to the content; the time the visitor takes to type is nobody's.
async function firstShown(page, url) {
  await settle();
  await page.goto(url);
  await page.waitForFunction(() => typeof window.zorAsked === 'number', null, { timeout: 30_000 });
  await page.evaluate(() => document.getElementById('zor-unlock').addEventListener('submit', () => {
    window.zorSubmitted = performance.now();
  }));
  await page.fill('#zor-password', PASSWORD);
  await page.click('#zor-open');
  await page.waitForFunction(() => typeof window.zorShown === 'number', null, { timeout: 60_000 });
  return page.evaluate(() => window.zorAsked + (window.zorShown - window.zorSubmitted));
}

// The derivation alone, as the page asks the browser for it, with a salt of its own: Firefox keeps
// the last derivations it made and gives the same one again at once.
function derivationTime(page) {
  return page.evaluate(async ({ password, salt, iterations }) => {
    const subtle = window.crypto.subtle;
    const bytes = Uint8Array.from(atob(salt), (c) => c.charCodeAt(0));
    const started = performance.now();
    const k = await subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveKey']);
    await subtle.deriveKey({ name: 'PBKDF2', salt: bytes, iterations, hash: 'SHA-256' }, k,
      { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
    return performance.now() - started;
  }, { password: PASSWORD, salt: crypto.randomBytes(16).toString('base64'), iterations: Number(iterations) });
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

for (const [name, launch] of [['chromium', launchChromium], ['firefox', launchFirefox]]) {
  const browser = await launch();
  const times = { original: [], originalFresh: [], derivation: [] };
  for (const { folder } of BUILDS) {
    Object.assign(times, { [`${folder}/second`]: [], [`${folder}/link`]: [], [`${folder}/first`]: [], [`${folder}/derivation`]: [] });
  }
  // The first page unlocked once with the password; every run then opens the second page.
  const site = await browser.newContext();
  const page = await site.newPage();
  await page.goto(`${base}/site/first.html`);
  await page.waitForFunction(() => !document.getElementById('zor-unlock').hidden, null, { timeout: 30_000 });
  await page.fill('#zor-password', PASSWORD);
  await page.click('#zor-open');
  await page.waitForFunction(() => typeof window.zorShown === 'number', null, { timeout: 60_000 });
  for (let i = 0; i < RUNS; i += 1) {
    times.original.push(await shownAfter(page, `${base}/original.html`));
    // A share link reaches a browser that has not seen the site: its original is loaded so too.
    const unseen = await browser.newContext();
    times.originalFresh.push(await shownAfter(await unseen.newPage(), `${base}/original.html`));
    await unseen.close();
    for (const { folder } of i % 2 ? [...BUILDS].reverse() : BUILDS) {
      times[`${folder}/second`].push(await shownAfter(page, `${base}/${folder}/second.html`));
      const fresh = await browser.newContext();
      times[`${folder}/link`].push(await shownAfter(await fresh.newPage(), `${base}/${folder}/second.html${LINKS[folder]}`));
      await fresh.close();
      const visit = await browser.newContext();
      const visitor = await visit.newPage();
      await visitor.addInitScript(notePrompt);
      await visitor.goto(`${base}/original.html`);
      const derivation = await derivationTime(visitor);
      times.derivation.push(derivation);
      times[`${folder}/derivation`].push(derivation);
      times[`${folder}/first`].push(await firstShown(visitor, `${base}/${folder}/first.html`));
      await visit.close();
    }
  }
  const original = median(times.original);
  const originalFresh = median(times.originalFresh);
  console.log(`${name}: original ${original.toFixed(0)} ms, in a fresh context ${originalFresh.toFixed(0)} ms `
    + `(runs ${times.original.map((t) => t.toFixed(0)).join(', ')}; fresh ${times.originalFresh.map((t) => t.toFixed(0)).join(', ')})`);
  const derivation = median(times.derivation);
  for (const { name: build, folder } of BUILDS) {
    for (const [kind, label, against, what, pairedWith] of [['second', 'second page', original, 'the original', 'original'],
      ['link', 'share link', originalFresh, 'the original in a fresh context', 'originalFresh']]) {
      const runs = times[`${folder}/${kind}`];
      const taken = median(runs);
      const paired = median(runs.map((t, i) => t / times[pairedWith][i]));
      console.log(`${name}, ${build}: ${label} ${taken.toFixed(0)} ms `
        + `(${(taken / against).toFixed(2)}x ${what}, run by run ${paired.toFixed(2)}x; `
        + `runs ${runs.map((t) => t.toFixed(0)).join(', ')})`);
    }
    const runs = times[`${folder}/first`];
    const first = median(runs);
    const paired = median(runs.map((t, i) => (t - times[`${folder}/derivation`][i]) / times.original[i]));
    console.log(`${name}, ${build}: first page ${first.toFixed(0)} ms = derivation ${derivation.toFixed(0)} ms + `
      + `${((first - derivation) / original).toFixed(2)}x the original, run by run ${paired.toFixed(2)}x `
      + `(runs ${runs.map((t) => t.toFixed(0)).join(', ')})`);
  }
  await site.close();
  await browser.close();
}
server.close();
