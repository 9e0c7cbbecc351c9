// SPDX-License-Identifier: MIT
// A protected site in Chromium and Firefox, served over http from 127.0.0.1 (its pages protected
// in two runs that share a site file, or in a second run that joins the folder's site): one
// password opens every page of the site for the browser session (links, reload, back, a new tab),
// another site on the same origin still asks, `--remember off` asks on every page, "Remember me"
// outlives a restart of the browser on the same profile until it expires, #zor-forget forgets, a
// link made by `zor link` opens the site without typing, a kept key of another key id is left
// for the password to replace, a changed page says so and leaves the site open, and no store of
// the origin ever holds the password or a link's secret.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  BROWSERS, BrowserTest, WAIT_MS, forEachBrowser, launchWithProfile, promptTexts, unlockStrong,
} from './harness.mjs';
import { zorTool } from './zor-tool.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-site-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

const ENGLISH = promptTexts().en;

// Four linked pages, one of them in a subfolder; each shows its title in #t.
function pageText(title, links) {
  const anchors = Object.entries(links).map(([id, href]) => `<a id="${id}" href="${href}">${id}</a>`).join(' ');
  return `<html><head><meta charset="utf-8"><title>${title}</title></head>`
    + `<body><p id="t">${title}</p><nav>${anchors}</nav></body></html>`;
}

// Writes `pages` (file: text) below `base`.
function writePages(base, pages) {
  for (const [file, text] of Object.entries(pages)) {
    fs.mkdirSync(path.dirname(path.join(base, file)), { recursive: true });
    fs.writeFileSync(path.join(base, file), text);
  }
}

function runZor(args, password) {
  const result = spawnSync(zorTool(), args, { env: { ...process.env, ZOR_PASSWORD: password }, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor ${args[0]} failed: ${result.stderr}`);
  return result.stdout;
}

// Writes a site into `folder` and protects it with its own password in two runs of zor, as an
// owner who adds pages later does: sharing one site file, or (`joined`) the second run given the
// folder alone, which joins the site of the pages already protected there. With `link`, one
// link made by `zor link` opens every page. Returns what the tests need of it.
function makeSite(folder, password, remember, { joined = false, link = false } = {}) {
  const base = path.join(root, folder);
  const name = folder[0].toUpperCase() + folder.slice(1);
  const pages = {
    'index.html': pageText(`${name} home`, { 'to-a': 'a.html', 'to-b': 'b.html', out: 'index.html#zor-forget' }),
    'a.html': pageText(`${name} A`, { 'to-b': 'b.html', 'to-c': 'deep/c.html', home: 'index.html' }),
    'b.html': pageText(`${name} B`, { 'to-a': 'a.html', home: 'index.html' }),
    'deep/c.html': pageText(`${name} C`, { home: '../index.html', 'to-a': '../a.html' }),
  };
  const siteFile = path.join(root, `${folder}.site`);
  for (const files of [['index.html', 'a.html'], ['b.html', 'deep/c.html']]) {
    writePages(base, Object.fromEntries(files.map((file) => [file, pages[file]])));
    const options = ['protect', '--quiet', '--no-backup', '--remember', remember];
    if (!joined) options.push('--iterations', '100000', '--site', siteFile, ...files.map((file) => path.join(base, file)));
    else if (files.includes('index.html')) options.push('--iterations', '100000', '-r', base);
    else options.push('-r', base);
    runZor(options, password);
  }
  const headers = Object.keys(pages).map((file) => fs.readFileSync(path.join(base, file), 'latin1')
    .match(/zor-strong:5:(\d+):([^:]+):[^:]*:[^:]*:[^:]*:([^:]+):/).slice(1).join(':'));
  assert.equal(new Set(headers).size, 1, 'one salt, iteration count and key id for the whole site');
  const [iterations, salt, keyId] = headers[0].split(':');
  // What a version 4 link carried: the key the password derives, which opens no version 5 page.
  const key = crypto.pbkdf2Sync(Buffer.from(password, 'utf8'), Buffer.from(salt, 'base64'), Number(iterations), 32,
    'sha256').toString('base64url');
  let secret = null;
  if (link) {
    const printed = runZor(['link', '--site', siteFile, '--label', 'share',
      ...Object.keys(pages).map((file) => path.join(base, file))], password).trim().split('\n');
    const secrets = printed.map((line) => line.match(/#zor-link=([A-Za-z0-9_-]{22})$/)[1]);
    assert.equal(secrets.length, Object.keys(pages).length);
    assert.equal(new Set(secrets).size, 1, 'one link for the whole site');
    [secret] = secrets;
  }
  const cookie = `zor-kept-${Buffer.from(salt, 'base64').subarray(0, 8).toString('hex')}`;
  return { folder, name, password, key, secret, keyId, cookie, entry: `site5:${salt}` };
}

const SITE = makeSite('site', 'site pass 1', 'session', { link: true });
const OTHER = makeSite('other', 'other pass 2', 'session', { link: true });
const OFF = makeSite('off', 'off pass 3', 'off');
const DAYS = makeSite('days', 'days pass 4', '30');
const JOINED = makeSite('joined', 'joined pass 5', 'session', { joined: true });

// A page of the site whose sealed text lost a bit on the way: its header is as written.
{
  const page = fs.readFileSync(path.join(root, SITE.folder, 'b.html'), 'latin1');
  const at = page.indexOf('id="zor-sealed">') + 'id="zor-sealed">'.length + 10;
  const other = page[at] === 'A' ? 'B' : 'A';
  fs.writeFileSync(path.join(root, SITE.folder, 'changed.html'), page.slice(0, at) + other + page.slice(at + 1), 'latin1');
}

// A version 4 page, as an earlier release wrote it (engine/tests/fixtures/README.md), and the key
// its #zor-key= link carries.
const OLD = (() => {
  const fixture = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'engine', 'tests', 'fixtures',
    'strong-4.html');
  const text = fs.readFileSync(fixture, 'latin1');
  const [, iterations, salt] = text.match(/zor-strong:4:(\d+):([^:]+):/);
  fs.mkdirSync(path.join(root, 'old'));
  fs.copyFileSync(fixture, path.join(root, 'old', 'strong-4.html'));
  const key = crypto.pbkdf2Sync(Buffer.from('kept: Grüße 7', 'utf8'), Buffer.from(salt, 'base64'), Number(iterations),
    32, 'sha256').toString('base64url');
  return { folder: 'old', key };
})();

let server;
before(async () => {
  server = http.createServer((request, response) => {
    const wanted = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(root, wanted);
    if (wanted === '/favicon.ico') {
      response.writeHead(204).end();  // the browser asks for one by itself
      return;
    }
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html' }).end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
});
after(() => server.close());

function url(site, file) {
  return `http://127.0.0.1:${server.address().port}/${site.folder}/${file}`;
}

// What the page shows: the content's title, 'prompt' when the form asks, null while neither.
// Asked again when a navigation replaced the document meanwhile.
async function shown(page) {
  try {
    return await page.evaluate(() => {
      if (window.zorLeaving) return null;  // the document a navigation started from
      const content = document.getElementById('t');
      if (content) return content.textContent;
      const form = document.getElementById('zor-unlock');
      return form && !form.hidden ? 'prompt' : null;
    });
  } catch {
    return null;
  }
}

async function waitFor(page, expected) {
  const end = Date.now() + WAIT_MS;
  let seen;
  while ((seen = await shown(page)) !== expected) {
    if (Date.now() > end) assert.fail(`expected ${expected}, the page shows ${seen} at ${page.url()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Goes to a page of a site and waits for what it shows.
async function visit(page, site, file, expected) {
  await page.goto(url(site, file));
  await waitFor(page, expected);
}

// Goes to a page of a site, types its password and waits for its content.
async function visitAndUnlock(page, site, file, expected) {
  await page.goto(url(site, file));
  await unlock(page, site);
  await waitFor(page, expected);
}

// Types the site's password into the prompt (ticking "Remember me" first when asked).
async function unlock(page, site, { remember = false } = {}) {
  await waitFor(page, 'prompt');
  if (remember) await page.click('#zor-remember');
  await unlockStrong(page, site.password);
}

// The page's own navigation, started from a task so that the evaluation returns first. The
// document it leaves is marked, so that waiting for what the next one shows never ends early.
function navigate(page, how) {
  return page.evaluate((what) => {
    window.zorLeaving = true;
    setTimeout(() => {
      if (what === 'reload') location.reload();
      else history.back();
    }, 0);
  }, how);
}

// Every entry of every IndexedDB database of the page's origin: keys described, not exported, and
// byte arrays by their length.
function storedEntries(page) {
  return page.evaluate(async () => {
    const all = [];
    const names = (await indexedDB.databases()).map((database) => database.name);
    for (const name of names) {
      const database = await new Promise((resolve, reject) => {
        const request = indexedDB.open(name);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      for (const store of database.objectStoreNames) {
        const [keys, values] = await Promise.all(['getAllKeys', 'getAll'].map((call) => new Promise((resolve, reject) => {
          const request = database.transaction(store).objectStore(store)[call]();
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        })));
        for (let i = 0; i < keys.length; i += 1) {
          const value = values[i];
          const described = {};
          for (const [field, held] of Object.entries(value)) {
            if (held instanceof CryptoKey) {
              let exported = false;
              await crypto.subtle.exportKey('raw', held).then(() => { exported = true; }, () => {});
              described[field] = { cryptoKey: true, extractable: held.extractable, exported, usages: held.usages };
            } else if (held instanceof Uint8Array) {
              described[field] = { bytes: held.length };
            } else {
              described[field] = held;
            }
          }
          all.push({ database: name, store, key: keys[i], value: described });
        }
      }
      database.close();
    }
    return all;
  });
}

// Changes the kept entry of `entry` in the page's origin with `change` (a function's source).
function changeEntry(page, entry, change) {
  return page.evaluate(async ({ key, body }) => {
    const edit = new Function('e', body);  // eslint-disable-line no-new-func
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('zor-html');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const value = await new Promise((resolve) => {
      const request = database.transaction('keys').objectStore('keys').get(key);
      request.onsuccess = () => resolve(request.result);
    });
    await edit(value);
    await new Promise((resolve, reject) => {
      const transaction = database.transaction('keys', 'readwrite');
      transaction.objectStore('keys').put(value, key);
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    database.close();
  }, { key: entry, body: change });
}

async function keptFor(page, site) {
  return (await storedEntries(page)).filter((stored) => stored.key === site.entry);
}

// Sets the site's cookie of the kept secret to `value` ('' removes it).
function setKeptCookie(page, site, value) {
  return page.evaluate(({ name, text }) => {
    document.cookie = `${name}=${text}; path=/; SameSite=Strict${text ? '' : '; max-age=0'}`;
  }, { name: site.cookie, text: value });
}

const message = (page) => page.evaluate(() => document.getElementById('zor-message').textContent);

// What a kept entry is worth once it or its secret changed: an entry sealed before the site's key
// changed (another key id) is left for the password to replace; one whose secret is gone or does
// not open it is deleted. Either way the page asks, without a word.
const KEPT_CHANGES = [
  { name: 'of another key id is left for the password to replace', entry: "e.keyId = 'AAAAAAAAAAAAAAAAAAAAAA==';",
    left: true },
  { name: 'whose secret is not the one it was sealed under is deleted', cookie: 'A'.repeat(43), left: false },
  { name: 'whose secret is gone is deleted', cookie: '', left: false },
];

forEachBrowser((browserName, browserTest) => {
  it('one password opens every page: links, a subfolder, reload, back and a new tab', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    assert.equal(await page.evaluate(() => document.getElementById('zor-password')), null);
    await page.click('#to-a');
    await waitFor(page, 'Site A');
    await page.click('#to-c');
    await waitFor(page, 'Site C');
    await navigate(page, 'reload');
    await waitFor(page, 'Site C');
    await navigate(page, 'back');
    await waitFor(page, 'Site A');
    const tab = await test.newPage();
    await visit(tab, SITE, 'b.html', 'Site B');
  });

  it('another site on the same origin still asks, and `off` asks on every page', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'a.html', 'Site A');
    await visit(page, OTHER, 'a.html', 'prompt');
    await page.fill('#zor-password', SITE.password);  // the first site's password opens nothing here
    await page.click('#zor-open');
    await page.waitForFunction((wrong) => document.getElementById('zor-message').textContent === wrong, ENGLISH.wrong,
      { timeout: WAIT_MS });
    await unlock(page, OTHER);
    await waitFor(page, 'Other A');
    await visit(page, SITE, 'b.html', 'Site B');

    await visitAndUnlock(page, OFF, 'index.html', 'Off home');
    await visit(page, OFF, 'a.html', 'prompt');
    await unlock(page, OFF);
    await waitFor(page, 'Off A');
    await navigate(page, 'reload');
    await waitFor(page, 'prompt');
    assert.deepEqual((await storedEntries(page)).map((stored) => stored.key).sort(), [SITE.entry, OTHER.entry].sort());
  });

  it('an `off` page neither opens nor makes the store of kept keys', async () => {
    const test = browserTest();
    const page = await test.newPage();
    const databases = () => page.evaluate(async () => (await indexedDB.databases()).map((database) => database.name));
    await visit(page, OFF, 'index.html', 'prompt');
    assert.deepEqual(await databases(), []);
    await unlock(page, OFF);
    await waitFor(page, 'Off home');
    assert.deepEqual(await databases(), []);
  });

  for (const change of KEPT_CHANGES) {
    it(`a kept key ${change.name}`, async () => {
      const test = browserTest();
      const page = await test.newPage();
      await visitAndUnlock(page, SITE, 'index.html', 'Site home');
      if (change.entry) await changeEntry(page, SITE.entry, change.entry);
      if (change.cookie !== undefined) await setKeptCookie(page, SITE, change.cookie);
      const before = await keptFor(page, SITE);
      await visit(page, SITE, 'a.html', 'prompt');
      assert.equal(await message(page), '');
      assert.deepEqual(await keptFor(page, SITE), change.left ? before : []);
      await unlock(page, SITE);
      await waitFor(page, 'Site A');
      assert.deepEqual((await keptFor(page, SITE)).map((stored) => stored.value.keyId), [SITE.keyId]);
      await visit(page, SITE, 'deep/c.html', 'Site C');
    });
  }

  it('a changed page says so, to the kept key and to the password, and leaves the site open', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    const before = await keptFor(page, SITE);
    await visit(page, SITE, 'changed.html', 'prompt');
    assert.equal(await message(page), ENGLISH.changed);
    await unlockStrong(page, SITE.password);
    await page.waitForFunction(() => !document.getElementById('zor-open').disabled, null, { timeout: WAIT_MS });
    assert.equal(await message(page), ENGLISH.changed);
    assert.deepEqual(await keptFor(page, SITE), before);
    await visit(page, SITE, 'b.html', 'Site B');
  });

  it('pages a later run adds to the folder join its site: one password opens them all', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, JOINED, 'a.html', 'Joined A');
    await page.click('#to-c');
    await waitFor(page, 'Joined C');
    await visit(page, JOINED, 'b.html', 'Joined B');
  });

  it('#zor-forget forgets the site, from another page and from the content\'s own link', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await visit(page, SITE, 'b.html#zor-forget', 'prompt');
    assert.equal(page.url(), url(SITE, 'b.html'));
    assert.deepEqual(await keptFor(page, SITE), []);
    assert.equal((await page.evaluate(() => document.cookie)).includes(SITE.cookie), false);
    await visit(page, SITE, 'a.html', 'prompt');

    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await page.click('#out');  // index.html#zor-forget on index.html itself
    await waitFor(page, 'prompt');
    assert.equal(page.url(), url(SITE, 'index.html'));
    await visit(page, SITE, 'b.html', 'prompt');
  });

  it('a link opens the site without typing and leaves its secret nowhere', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(`${url(SITE, 'a.html')}#zor-link=${SITE.secret}`);
    await waitFor(page, 'Site A');
    assert.equal(page.url(), url(SITE, 'a.html'));
    assert.equal(await page.evaluate(() => location.href), url(SITE, 'a.html'));
    await page.click('#to-b');
    await waitFor(page, 'Site B');
    await navigate(page, 'back');
    await waitFor(page, 'Site A');
    assert.equal(await page.evaluate(() => location.href), url(SITE, 'a.html'));
    const tab = await test.newPage();
    await visit(tab, SITE, 'deep/c.html', 'Site C');
    const everything = JSON.stringify({
      entries: await storedEntries(tab),
      stores: await tab.evaluate(() => ({ local: { ...localStorage }, session: { ...sessionStorage }, cookies: document.cookie })),
    });
    assert.equal(everything.includes(SITE.secret), false);
  });

  it('a link that opens no slot of the page shows the prompt and says so; a right one followed there opens it', async () => {
    const test = browserTest();
    const page = await test.newPage();
    const wrongLinks = [
      `#zor-link=${Buffer.alloc(16).toString('base64url')}`, `#zor-link=${OTHER.secret}`,
      `#zor-link=${SITE.secret.slice(1)}`, `#zor-link=${SITE.secret}A`, '#zor-link=a+b/c=',
      // What opened a page of version 4 opens nothing here.
      `#zor-key=${SITE.key}`,
    ];
    for (const fragment of wrongLinks) {
      await page.goto('about:blank');
      await page.goto(`${url(SITE, 'b.html')}${fragment}`);
      await waitFor(page, 'prompt');
      assert.equal(await message(page), ENGLISH.link, fragment);
      assert.equal(await page.evaluate(() => location.href), url(SITE, 'b.html'), fragment);
    }
    assert.deepEqual(await keptFor(page, SITE), []);
    // A link followed from the prompt changes only the fragment: the page takes it all the same.
    await page.goto(`${url(SITE, 'b.html')}#zor-link=${SITE.secret}`);
    await waitFor(page, 'Site B');
    assert.equal(await page.evaluate(() => location.href), url(SITE, 'b.html'));
  });

  it('a page of version 4 still opens with its #zor-key= link', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(`${url(OLD, 'strong-4.html')}#zor-key=${OLD.key}`);
    // The original's title (engine/tests/fixtures/original.html), once the prompt has gone.
    await page.waitForFunction(() => !document.getElementById('zor-unlock') && document.title === 'Kept page', null,
      { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => location.href), url(OLD, 'strong-4.html'));
  });

  it('the origin keeps the site key sealed under its cookie\'s secret, and never the password', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await visit(page, DAYS, 'index.html', 'prompt');
    assert.equal(await page.evaluate(() => document.getElementById('zor-remember').checked), false);
    await unlock(page, DAYS, { remember: true });
    await waitFor(page, 'Days home');

    const entries = await storedEntries(page);
    assert.deepEqual(entries.map((stored) => stored.key).sort(), [SITE.entry, DAYS.entry].sort());
    for (const site of [SITE, DAYS]) {
      const { value } = entries.find((stored) => stored.key === site.entry);
      assert.deepEqual(Object.keys(value).sort(), ['expires', 'iv', 'keyId', 'sealed']);
      assert.deepEqual([value.iv, value.sealed, value.keyId], [{ bytes: 12 }, { bytes: 48 }, site.keyId]);
    }
    const days = entries.find((stored) => stored.key === DAYS.entry).value.expires;
    const fromNow = days - Date.now();
    assert.ok(fromNow > 29 * 86_400_000 && fromNow <= 30 * 86_400_000, `expires in ${fromNow} ms`);
    assert.equal(entries.find((stored) => stored.key === SITE.entry).value.expires, 0);

    const stores = await page.evaluate(() => ({
      local: { ...localStorage },
      session: { ...sessionStorage },
      cookies: document.cookie,
    }));
    for (const site of [SITE, DAYS]) {
      assert.match(stores.cookies, new RegExp(`(^|; )${site.cookie}=[A-Za-z0-9_-]{43}($|;)`));
    }
    const everything = JSON.stringify({ entries, stores });
    for (const site of [SITE, DAYS]) {
      assert.equal(everything.includes(site.password), false);
      assert.equal(everything.includes(site.key), false);
    }
  });

  it('only a page that remembers for days offers the box', async () => {
    const test = browserTest();
    const page = await test.newPage();
    for (const [site, offered] of [[DAYS, true], [SITE, false], [OFF, false]]) {
      await visit(page, site, 'b.html', 'prompt');
      assert.equal(await page.evaluate(() => {
        const box = document.getElementById('zor-remember');
        return Boolean(box && box.offsetParent && !box.checked);
      }), offered, site.folder);
    }
  });
});

// A folder opened from disk. Both browsers keep the key in IndexedDB there and open the other
// pages, subfolders included; Chromium keeps no cookie for file:// pages, so the session's id
// lives in the tab (sessionStorage) and a new tab asks again, while Firefox keeps the cookie.
forEachBrowser((browserName, browserTest) => {
  const fileUrl = (file) => pathToFileURL(path.join(root, SITE.folder, file)).href;

  it('file://: one password opens the folder\'s pages in the tab; a new tab as this browser allows', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(fileUrl('index.html'));
    await unlock(page, SITE);
    await waitFor(page, 'Site home');
    await page.click('#to-a');
    await waitFor(page, 'Site A');
    await page.click('#to-c');
    await waitFor(page, 'Site C');
    await navigate(page, 'reload');
    await waitFor(page, 'Site C');
    const tab = await test.newPage();
    await tab.goto(fileUrl('b.html'));
    await waitFor(tab, browserName === 'firefox' ? 'Site B' : 'prompt');
  });

  it('file://: a link opens the folder and #zor-forget forgets it', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await page.goto(`${fileUrl('b.html')}#zor-link=${SITE.secret}`);
    await waitFor(page, 'Site B');
    assert.equal(await page.evaluate(() => location.href), fileUrl('b.html'));
    await page.goto(fileUrl('deep/c.html'));
    await waitFor(page, 'Site C');
    await page.goto(`${fileUrl('a.html')}#zor-forget`);
    await waitFor(page, 'prompt');
    assert.equal(await page.evaluate(() => location.href), fileUrl('a.html'));
    await page.goto(fileUrl('index.html'));
    await waitFor(page, 'prompt');
  });
});

describe('a browser restarted on the same profile', () => {
  for (const browserName of BROWSERS) {
    it(`${browserName}: "Remember me" opens the site after a restart until it expires; the session and file:// do not`,
      async () => {
        const profile = fs.mkdtempSync(path.join(root, `profile-${browserName}-`));
        const run = async (steps) => {
          const browser = await launchWithProfile(browserName, profile);
          const test = new BrowserTest(browser.context, browserName);
          try {
            await steps(await test.newPage());
          } finally {
            await browser.close();
          }
          assert.deepEqual(test.errors, [], 'page errors or console errors');
        };
        // A folder opened from disk keeps the sealed key in IndexedDB, but neither browser keeps
        // its secret past a restart (Chromium holds it in the tab, Firefox keeps no cookie of
        // file:// beyond the session), so it asks again there and the entry goes.
        const fromDisk = (file) => pathToFileURL(path.join(root, DAYS.folder, file)).href;
        await run(async (page) => {
          await page.goto(fromDisk('index.html'));
          await unlock(page, DAYS, { remember: true });
          await waitFor(page, 'Days home');
          await page.goto(url(DAYS, 'index.html'));
          await unlock(page, DAYS, { remember: true });
          await waitFor(page, 'Days home');
          await visitAndUnlock(page, SITE, 'index.html', 'Site home');
        });
        await run(async (page) => {
          await visit(page, DAYS, 'deep/c.html', 'Days C');
          await page.goto(fromDisk('b.html'));
          await waitFor(page, 'prompt');
          assert.deepEqual(await keptFor(page, DAYS), []);
          await visit(page, SITE, 'a.html', 'prompt');
          // Expired: the entry is deleted and the prompt shows.
          await changeEntry(page, DAYS.entry, 'e.expires = Date.now() - 1000;');
          await visit(page, DAYS, 'a.html', 'prompt');
          assert.deepEqual(await keptFor(page, DAYS), []);
        });
      });
  }
});

// The box and the link's message speak the visitor's language like the rest of the prompt.
describe('a German visitor', () => {
  forEachBrowser((browserName, browserTest) => {
    it('sees the box and a wrong link\'s message in German', async () => {
      const test = browserTest();
      const page = await test.newPage();
      await page.goto(`${url(DAYS, 'a.html')}#zor-link=${Buffer.alloc(16).toString('base64url')}`);
      await waitFor(page, 'prompt');
      assert.deepEqual(await page.evaluate(() => ({
        message: document.getElementById('zor-message').textContent,
        box: document.querySelector('#zor-keep [data-zor-text="remember"]').textContent,
      })), {
        message: 'Dieser Link öffnet die Seite nicht; geben Sie das Passwort ein.',
        box: 'Auf diesem Gerät merken',
      });
    });
  }, { chromiumContext: { locale: 'de-DE' }, firefoxPrefs: { 'intl.accept_languages': 'de-DE, de' } });
});
