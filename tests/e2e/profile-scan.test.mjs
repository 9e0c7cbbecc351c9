// SPDX-License-Identifier: MIT
// What a person who holds a browser profile's files can open of a protected site, in Chromium
// and Firefox with their default settings: every file of the profile is looked through by
// profile_scan (every 32-byte window and every Base64 text of 32 bytes, also in the forms the
// browsers encode them in) for a site key, a slot key or a kept secret that opens the site's
// pages or its kept entry, and for the password.
import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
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
import { zorTool } from './zor-tool.mjs';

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

function pageText(folder, file) {
  return `<p id="t">${folder} ${file[0].toUpperCase()}</p>`;
}

// The site: its pages protected by zor in one run, kept for the browser session.
const SITE = makeSite('site', 'site pass 1', (base, password) => {
  const pages = ['a.html', 'b.html'].map((file) => path.join(base, file));
  for (const page of pages) {
    fs.writeFileSync(page, `<html><head><meta charset="utf-8"><title>Site</title></head><body>${
      pageText('site', path.basename(page))}</body></html>`);
  }
  const result = spawnSync(zorTool(), ['protect', '--quiet', '--no-backup', '--iterations', '100000',
    '--site', path.join(root, 'site.site'), '--remember', 'session', ...pages],
  { env: { ...process.env, ZOR_PASSWORD: password }, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor protect failed: ${result.stderr}`);
  return pages;
});

// The control: pages that leak their site key (leaking-page.mjs).
const LEAKING = makeSite('leaking', 'leaking pass 2', (base, password) => {
  const salt = crypto.randomBytes(16).toString('base64');
  return ['a.html', 'b.html'].map((file) => {
    const target = path.join(base, file);
    fs.writeFileSync(target, leakingPage({ password, salt, content: pageText('leaking', file) }));
    return target;
  });
});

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
  const args = [...(seen ? ['--seen', seen] : []), ...site.pages.flatMap((page) => ['--page', page]),
    ...entries.flatMap((entry) => ['--entry', entry]), '--text', site.password, profile];
  const { stdout } = await promisify(execFile)(scanTool(), args, { maxBuffer: 64 * 1024 * 1024 });
  return JSON.parse(stdout);
}

// What opens the site (or is the password), and in which file: "kept secret in Default/Cookies".
// Where a kept entry's own bytes lie is only told (`entries` are tried as found anyway).
function openers(result) {
  return [...new Set(result.found.filter((found) => !found.what.startsWith('entry'))
    .map((found) => `${found.what} in ${found.file}`))].sort();
}

// Each of `expected` (regular expressions) matches some line, and every line one of them. A file
// that could not be decoded is one the browser was writing as it was read (FILE.tmp).
function assertFound(result, expected, moment) {
  assert.deepEqual(result.broken.filter((file) => !file.endsWith('.tmp')), [], `${moment}: files not decoded`);
  const lines = openers(result);
  const unexpected = lines.filter((line) => !expected.some((pattern) => pattern.test(line)));
  const missing = expected.filter((pattern) => !lines.some((line) => pattern.test(line)));
  assert.deepEqual({ unexpected, missing }, { unexpected: [], missing: [] },
    `${moment}: found ${JSON.stringify(lines)}`);
}

// Scans until the kept secret is on disk (the browser's delayed write), or the time is up.
async function scanUntilFound(profile, site, entries, seen) {
  const start = Date.now();
  for (;;) {
    const result = await scan(profile, site, entries, seen);
    result.waited = Date.now() - start;
    if (openers(result).some((line) => line.startsWith('kept secret')) || result.waited > FLUSH_MS) return result;
    await new Promise((resolve) => setTimeout(resolve, 2000));
  }
}

function report(t, moment, result) {
  const waited = result.waited === undefined ? '' : ` (written after ${(result.waited / 1000).toFixed(0)} s)`;
  t.diagnostic(`${moment}${waited}: ${result.files} files, ${result.bytes} bytes (+${result.decodedBytes} decoded), `
    + `${result.windows} windows, ${result.textKeys} Base64 texts, ${result.tried} keys tried, `
    + `${result.skipped} bytes as scanned before, ${result.seconds} s`);
  for (const file of result.broken) t.diagnostic(`  not decoded: ${file}`);
  for (const found of result.found) {
    t.diagnostic(`  ${found.what} in ${found.file} (${found.form}, ${found.as}) x${found.count}`);
  }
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

// What a person who holds the profile's files can open of the site at each moment, as measured:
// what opens it and the file it is in (no line: nothing opens it). The entry itself stays in the
// files until they are compacted, also after #zor-forget; the secret is what these lines follow.
const KEPT_SECRET = {
  chromium: {
    // Chromium writes its cookies, session cookies too, to Default/Cookies a little after they
    // were set; without a keyring their values are sealed under a key every Chromium knows (v10).
    'session live': [/^kept secret in Default\/Cookies$/],
    // A clean close leaves the session's cookies in the file until the next start.
    'clean close': [/^kept secret in Default\/Cookies$/],
    'next start': [],
    'crash': [/^kept secret in Default\/Cookies$/],
    // After a crash the session's cookies live on: the page opens from the kept key again.
    'next start after a crash': [/^kept secret in Default\/Cookies$/],
    'after #zor-forget': [],
    'after #zor-forget once written': [],
  },
  firefox: {
    // Firefox keeps session cookies out of cookies.sqlite but in its session store, written
    // every 15 s while it runs and at a clean close.
    'session live': [/^kept secret in sessionstore-backups\/recovery\.(jsonlz4|baklz4)$/],
    'clean close': [/^kept secret in sessionstore\.jsonlz4$/],
    // The session that ended stays in previous.jsonlz4 (and, when a build starts on the profile
    // for the first time, in upgrade.jsonlz4-BUILD): no page reaches it, the files' holder does.
    'next start': [/^kept secret in sessionstore-backups\/previous\.jsonlz4$/,
      /^kept secret in sessionstore-backups\/upgrade\.jsonlz4-\d+$/],
    'crash': [/^kept secret in sessionstore-backups\/recovery\.(jsonlz4|baklz4)$/],
    // Crash recovery gives the restored session its cookies: the page opens from the kept key,
    // and the clean close that follows writes them again.
    'next start after a crash': [/^kept secret in sessionstore\.jsonlz4$/],
    'after #zor-forget': [],
    'after #zor-forget once written': [],
  },
};

// Each way a session ends, on a profile of its own: `steps` go through it, `moment(name,
// entries)` scans the profile and holds what it finds to KEPT_SECRET; `ended` names the
// moments after the session.
const FLOWS = {
  // #zor-forget before the browser wrote the secret, then a clean close.
  'forgotten at once': {
    ended: ['after #zor-forget'],
    steps: async (browserName, profile, site, moment) => {
      const entries = await run(browserName, profile, async (page) => {
        await unlockSite(page, site);
        const kept = await keptEntries(page);
        await visit(page, `${url(site, 'a.html')}#zor-forget`, 'prompt');
        return kept;
      });
      await moment('after #zor-forget', entries);
    },
  },
  // #zor-forget once the browser wrote the secret, then a clean close.
  'forgotten once written': {
    ended: ['after #zor-forget once written'],
    steps: async (browserName, profile, site, moment) => {
      let entries;
      await run(browserName, profile, async (page) => {
        await unlockSite(page, site);
        entries = await keptEntries(page);
        await moment('session live', entries, { untilFound: true });
        await visit(page, `${url(site, 'a.html')}#zor-forget`, 'prompt');
      });
      await moment('after #zor-forget once written', entries);
    },
  },
  // A clean close, and the browser started again on the site's origin.
  'closed and started again': {
    ended: ['clean close', 'next start'],
    steps: async (browserName, profile, site, moment) => {
      const entries = await run(browserName, profile, async (page) => {
        await unlockSite(page, site);
        return keptEntries(page);
      });
      await moment('clean close', entries);
      await run(browserName, profile, (page) => page.goto(`http://127.0.0.1:${server.address().port}/blank`));
      await moment('next start', entries);
    },
  },
  // The browser killed once it wrote the secret, then started again.
  'crashed': {
    ended: ['crash', 'next start after a crash'],
    steps: async (browserName, profile, site, moment) => {
      let entries;
      await run(browserName, profile, async (page) => {
        await unlockSite(page, site);
        entries = await keptEntries(page);
        await moment('session live', entries, { untilFound: true });
      }, { crash: true });
      await moment('crash', entries);
      await run(browserName, profile, (page) => visit(page, url(site, 'b.html'), site.names.b));
      await moment('next start after a crash', entries);
    },
  },
};

describe('what a profile\'s files open', { concurrency: true }, () => {
  for (const browserName of BROWSERS) {
    for (const [flow, { ended, steps }] of Object.entries(FLOWS)) {
      // The title says where the files open the site once the session ended.
      const opening = ended.filter((moment) => KEPT_SECRET[browserName][moment].length > 0);
      const keeps = opening.length > 0 ? `the files still open the site: ${opening.join(', ')}` : 'then nothing opens it';
      it(`${browserName}: ${flow} (${keeps})`, async (t) => {
        const profile = fs.mkdtempSync(path.join(root, `profile-${browserName}-`));
        const seen = `${profile}.seen`;
        await steps(browserName, profile, SITE, async (moment, entries, { untilFound = false } = {}) => {
          const result = untilFound ? await scanUntilFound(profile, SITE, entries, seen)
            : await scan(profile, SITE, entries, seen);
          report(t, moment, result);
          assertFound(result, KEPT_SECRET[browserName][moment], moment);
        });
      });
    }
  }
});

// The leaking page's key and kept secret, where each store put them: the scan finds them.
const LEAKS = {
  chromium: [/^site key in Default\/IndexedDB\/[^/]+\/\d+\.log$/, /^site key in Default\/Cookies$/,
    /^kept secret in Default\/Cookies$/, /^site key in Default\/Local Storage\/leveldb\/\d+\.log$/,
    /^site key in Default\/Session Storage\/\d+\.log$/],
  firefox: [/^site key in storage\/default\/[^/]+\/idb\/[^/]+\.sqlite$/, /^site key in sessionstore\.jsonlz4$/,
    /^kept secret in sessionstore\.jsonlz4$/, /^site key in storage\/default\/[^/]+\/ls\/data\.sqlite$/],
};

describe('a page that leaks its key', { concurrency: true }, () => {
  for (const browserName of BROWSERS) {
    it(`${browserName}: is found out after a clean close`, async (t) => {
      const profile = fs.mkdtempSync(path.join(root, `profile-${browserName}-`));
      const entries = await run(browserName, profile, async (page) => {
        await unlockSite(page, LEAKING);
        return keptEntries(page);
      });
      const result = await scan(profile, LEAKING, entries);
      report(t, 'clean close', result);
      assertFound(result, LEAKS[browserName], 'clean close');
    });
  }
});
