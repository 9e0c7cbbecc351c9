// SPDX-License-Identifier: MIT
// What a person who holds a browser profile's files can open of a protected site, in Chromium
// and Firefox with their default settings: every file of the profile is looked through by
// profile_scan (every 32-byte window and every Base64 text of 32 bytes, also in the forms the
// browsers encode them in) for a site key, a slot key or a kept secret that opens the site's
// pages or its kept entry, and for the password.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { launchWithDefaults } from './browser-defaults.mjs';
import { BROWSERS, BrowserTest, WAIT_MS, unlockStrong } from './harness.mjs';
import { leakingPage } from './leaking-page.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-scan-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

// How long a browser is given to write what a page stored: Chromium writes cookies some 30-45 s
// after they were set, Firefox its session store every 15 s.
const FLUSH_MS = 75_000;

function scanTool() {
  const tool = process.env.ZOR_PROFILE_SCAN
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'tests', 'e2e', 'profile_scan'));
  assert.ok(tool && fs.existsSync(tool), 'set ZOR_PROFILE_SCAN to the built profile_scan (or ZOR_BUILD_DIR); '
    + 'it is built where liblz4-dev is installed');
  return tool;
}

// A site of two pages under one password, written by `write(folder, password)`.
function makeSite(folder, password, write) {
  fs.mkdirSync(path.join(root, folder));
  const pages = write(path.join(root, folder), password);
  return { folder, password, pages, names: { a: `${folder} A`, b: `${folder} B` } };
}

function leakingSite(folder, password, leaks) {
  const salt = crypto.randomBytes(16).toString('base64');
  return makeSite(folder, password, (base) => ['a.html', 'b.html'].map((file) => {
    const target = path.join(base, file);
    const content = `<p id="t">${folder} ${file[0].toUpperCase()}</p>`;
    fs.writeFileSync(target, leakingPage({ password, salt, content, leaks }));
    return target;
  }));
}

// The control: pages that leak their site key (leaking-page.mjs).
const LEAKING = leakingSite('leaking', 'leaking pass 1', true);
// The site.
const SITE = leakingSite('site', 'site pass 2', false);

let server;
before(async () => {
  server = http.createServer((request, response) => {
    const wanted = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(root, wanted);
    if (file.startsWith(root + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) {
      response.writeHead(200, { 'content-type': 'text/html' }).end(fs.readFileSync(file));
      return;
    }
    if (wanted === '/favicon.ico') {
      response.writeHead(204).end();  // the browser asks for one by itself
      return;
    }
    // The site's origin without a page: what a browser started again shows.
    response.writeHead(wanted === '/blank' ? 200 : 404, { 'content-type': 'text/plain' }).end('nothing here');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
});
after(() => server.close());

function url(site, file) {
  return `http://127.0.0.1:${server.address().port}/${site.folder}/${file}`;
}

// What the page shows: the content's text, 'prompt' when the form asks, null while neither.
async function shown(page) {
  try {
    return await page.evaluate(() => {
      const content = document.getElementById('t');
      if (content) return content.textContent;
      const form = document.getElementById('zor-unlock');
      return form && !form.hidden ? 'prompt' : null;
    });
  } catch {
    return null;
  }
}

async function visit(page, address, expected) {
  await page.goto(address);
  await waitFor(page, expected);
}

async function waitFor(page, expected) {
  const end = Date.now() + WAIT_MS;
  let seen;
  while ((seen = await shown(page)) !== expected) {
    if (Date.now() > end) assert.fail(`expected ${expected}, the page shows ${seen} at ${page.url()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Opens the site's first page with its password, then its second page from the kept key.
async function unlockSite(page, site) {
  await visit(page, url(site, 'a.html'), 'prompt');
  await unlockStrong(page, site.password);
  await waitFor(page, site.names.a);
  await visit(page, url(site, 'b.html'), site.names.b);
}

// The kept entries of the page's origin ({iv, sealed} in Base64), as the browser holds them.
function keptEntries(page) {
  return page.evaluate(async () => {
    const done = (request) => new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const database = await done(indexedDB.open('zor-html'));
    const values = await done(database.transaction('keys').objectStore('keys').getAll());
    database.close();
    const text = (bytes) => btoa(String.fromCharCode(...bytes));
    return values.filter((value) => value.iv && value.sealed).map((value) => `${text(value.iv)}:${text(value.sealed)}`);
  });
}

// Looks through the profile for what opens the site; `entries` are its kept entries as read
// while they existed (a deleted entry's remnants in the files count as found).
async function scan(profile, site, entries, seen) {
  const args = [...(seen ? ['--seen', seen] : []), ...site.pages.flatMap((page) => ['--page', page]), ...entries.flatMap((entry) => ['--entry', entry]),
    '--text', site.password, profile];
  const { stdout } = await promisify(execFile)(scanTool(), args, { maxBuffer: 64 * 1024 * 1024 });
  return JSON.parse(stdout);
}

// What opens the site, one line each: "kept secret in Default/Cookies (cookie v10, base64)".
function openers(result) {
  return [...new Set(result.found.filter((found) => !found.what.startsWith('entry'))
    .map((found) => `${found.what} in ${found.file} (${found.form}, ${found.as})`))].sort();
}

// Scans until what opens the site is on disk (the browser's delayed write), or the time is up.
async function scanUntilFound(profile, site, entries, seen) {
  const end = Date.now() + FLUSH_MS;
  for (;;) {
    const result = await scan(profile, site, entries, seen);
    if (openers(result).some((line) => line.startsWith('kept secret')) || Date.now() > end) return result;
    await new Promise((resolve) => setTimeout(resolve, 2000));
  }
}

function report(t, moment, result) {
  t.diagnostic(`${moment}: ${result.files} files, ${result.bytes} bytes (+${result.decodedBytes} decoded), `
    + `${result.windows} windows, ${result.textKeys} Base64 texts, ${result.tried} keys tried, ${result.skipped} bytes as before, ${result.seconds} s`);
  for (const found of result.found) t.diagnostic(`  ${found.what} in ${found.file} (${found.form}, ${found.as}) x${found.count}`);
}

// One run of the browser on the profile: `steps(page)` with errors collected, then the close.
async function run(browserName, profile, steps, { crash = false } = {}) {
  const browser = await launchWithDefaults(browserName, profile);
  const test = new BrowserTest(browser.context, browserName);
  let result;
  try {
    result = await steps(await test.newPage());
  } finally {
    if (crash) process.kill(browser.pid, 'SIGKILL');
    else await browser.close();
  }
  assert.deepEqual(test.errors, [], 'page errors or console errors');
  return result;
}

// Each way a session ends, on a profile of its own: the moments it scans, by name.
const FLOWS = {
  // #zor-forget before the browser wrote the secret, then a clean close.
  'forgotten at once': async (browserName, profile, site, moment) => {
    const entries = await run(browserName, profile, async (page) => {
      await unlockSite(page, site);
      const kept = await keptEntries(page);
      await visit(page, `${url(site, 'a.html')}#zor-forget`, 'prompt');
      return kept;
    });
    await moment('after #zor-forget, then closed', entries);
  },
  // #zor-forget once the secret was written, then a clean close.
  'forgotten once written': async (browserName, profile, site, moment) => {
    let entries;
    await run(browserName, profile, async (page) => {
      await unlockSite(page, site);
      entries = await keptEntries(page);
      await moment('session live', entries, { untilFound: true });
      await visit(page, `${url(site, 'a.html')}#zor-forget`, 'prompt');
    });
    await moment('after #zor-forget once written, then closed', entries);
  },
  // The session ends with a clean close; the browser is started again.
  'closed and started again': async (browserName, profile, site, moment) => {
    const entries = await run(browserName, profile, async (page) => {
      await unlockSite(page, site);
      return keptEntries(page);
    });
    await moment('clean close', entries);
    await run(browserName, profile, (page) => page.goto(`http://127.0.0.1:${server.address().port}/blank`));
    await moment('next start', entries);
  },
  // The browser is killed once the secret was written; then started again.
  crashed: async (browserName, profile, site, moment) => {
    let entries;
    await run(browserName, profile, async (page) => {
      await unlockSite(page, site);
      entries = await keptEntries(page);
      await moment('session live before the crash', entries, { untilFound: true });
    }, { crash: true });
    await moment('crash', entries);
    let reopened;
    await run(browserName, profile, async (page) => {
      await page.goto(url(site, 'b.html'));
      await new Promise((resolve) => setTimeout(resolve, 2000));
      reopened = await shown(page);
    });
    await moment(`next start after the crash (b.html shows ${reopened})`, entries);
  },
};

describe('a profile\'s files', { concurrency: true }, () => {
  for (const browserName of BROWSERS) {
    for (const [flow, steps] of Object.entries(FLOWS)) {
      it(`${browserName}: ${flow}`, async (t) => {
        const profile = fs.mkdtempSync(path.join(root, `profile-${browserName}-`));
        const seen = `${profile}.seen`;
        await steps(browserName, profile, SITE, async (moment, entries, { untilFound = false } = {}) => {
          const result = untilFound ? await scanUntilFound(profile, SITE, entries, seen)
            : await scan(profile, SITE, entries, seen);
          report(t, moment, result);
        });
      });
    }
    it(`${browserName}: the leaking page's key is found`, async (t) => {
      const profile = fs.mkdtempSync(path.join(root, `profile-${browserName}-`));
      const entries = await run(browserName, profile, async (page) => {
        await unlockSite(page, LEAKING);
        return keptEntries(page);
      });
      report(t, 'clean close', await scan(profile, LEAKING, entries));
    });
  }
});
