// SPDX-License-Identifier: MIT
// A protected site in Chromium and Firefox, served over http from 127.0.0.1 (its pages protected
// in two runs that share a site file): one password opens
// every page of the site for the browser session (links, reload, back, a new tab), another site on
// the same origin still asks, `--remember off` asks on every page, "Remember me" outlives a
// restart of the browser on the same profile until it expires, #zor-forget forgets, a link made
// by zor link --site opens the site without typing and leaves its secret behind nowhere, and the
// origin keeps the site's key only sealed, never the password.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  BROWSERS, BrowserTest, WAIT_MS, forEachBrowser, launchWithProfile, promptTexts, unlockStrong,
} from './harness.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-site-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

const ENGLISH = promptTexts().en;

function zorTool() {
  const tool = process.env.ZOR_CLI
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'cli', 'zor'));
  assert.ok(tool && fs.existsSync(tool), 'set ZOR_CLI to the built zor (or ZOR_BUILD_DIR)');
  return tool;
}

// Four linked pages, one of them in a subfolder; each shows its title in #t.
function pageText(title, links) {
  const anchors = Object.entries(links).map(([id, href]) => `<a id="${id}" href="${href}">${id}</a>`).join(' ');
  return `<html><head><meta charset="utf-8"><title>${title}</title></head>`
    + `<body><p id="t">${title}</p><nav>${anchors}</nav></body></html>`;
}

// Writes a site into `folder` and protects it with its own password in two runs of zor that
// share one site file (one salt), as an owner who adds pages later does. Returns what the tests
// need of it.
function makeSite(folder, password, remember) {
  const base = path.join(root, folder);
  const name = folder[0].toUpperCase() + folder.slice(1);
  const pages = {
    'index.html': pageText(`${name} home`, { 'to-a': 'a.html', 'to-b': 'b.html', out: 'index.html#zor-forget' }),
    'a.html': pageText(`${name} A`, { 'to-b': 'b.html', 'to-c': 'deep/c.html', home: 'index.html' }),
    'b.html': pageText(`${name} B`, { 'to-a': 'a.html', home: 'index.html' }),
    'deep/c.html': pageText(`${name} C`, { home: '../index.html', 'to-a': '../a.html' }),
  };
  for (const [file, text] of Object.entries(pages)) {
    fs.mkdirSync(path.dirname(path.join(base, file)), { recursive: true });
    fs.writeFileSync(path.join(base, file), text);
  }
  const env = { ...process.env, ZOR_PASSWORD: password };
  const siteFile = path.join(root, `${folder}.site`);
  for (const files of [['index.html', 'a.html'], ['b.html', 'deep/c.html']]) {
    const result = spawnSync(zorTool(), ['protect', '--quiet', '--no-backup', '--iterations', '100000',
      '--site', siteFile, '--remember', remember, ...files.map((file) => path.join(base, file))],
    { env, encoding: 'utf8' });
    assert.equal(result.status, 0, `zor protect failed: ${result.stderr}`);
  }
  const headers = Object.keys(pages).map((file) => fs.readFileSync(path.join(base, file), 'latin1')
    .match(/zor-strong:\d:(\d+):([^:]+):/).slice(1).join(':'));
  assert.equal(new Set(headers).size, 1, 'one salt and iteration count for the whole site');
  const salt = headers[0].split(':')[1];
  // One link slot in every page: its secret, for addresses over http and from disk alike.
  const links = spawnSync(zorTool(), ['link', '--site', siteFile, '--label', 'link',
    ...Object.keys(pages).map((file) => path.join(base, file))], { env, encoding: 'utf8' });
  assert.equal(links.status, 0, `zor link failed: ${links.stderr}`);
  const secrets = new Set(links.stdout.trim().split('\n').map((line) => line.split('#zor-link=')[1]));
  assert.equal(secrets.size, 1, 'one secret for the site');
  const keyId = fs.readFileSync(path.join(base, 'index.html'), 'latin1').match(/zor-strong:5:(?:[^:]*:){5}([^:]+):/)[1];
  return { folder, name, password, secret: [...secrets][0], keyId, entry: `site5:${salt}` };
}

const SITE = makeSite('site', 'site pass 1', 'session');
const OTHER = makeSite('other', 'other pass 2', 'session');
const OFF = makeSite('off', 'off pass 3', 'off');
const DAYS = makeSite('days', 'days pass 4', '30');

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

// Every entry of every IndexedDB database of the page's origin, keys described, not exported.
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

  it('a kept key that does not open is dropped without a word', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await changeEntry(page, SITE.entry, 'e.sealed[0] ^= 1;');
    await visit(page, SITE, 'a.html', 'prompt');
    assert.equal(await page.evaluate(() => document.getElementById('zor-message').textContent), '');
    assert.deepEqual(await keptFor(page, SITE), []);
  });

  it('#zor-forget forgets the site, from another page and from the content\'s own link', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await visit(page, SITE, 'b.html#zor-forget', 'prompt');
    assert.equal(page.url(), url(SITE, 'b.html'));
    assert.deepEqual(await keptFor(page, SITE), []);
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
  });

  it('a link that does not open the page shows the prompt and says so; a right one followed there opens it', async () => {
    const test = browserTest();
    const page = await test.newPage();
    // Secrets that open no slot, one spelled wrong, and a key link of the pages before slots.
    const wrongLinks = [Buffer.alloc(16).toString('base64url'), OTHER.secret, SITE.secret.slice(1), `${SITE.secret}A`,
      'a+b/c='].map((secret) => `zor-link=${secret}`).concat(`zor-key=${Buffer.alloc(32).toString('base64url')}`);
    for (const key of wrongLinks) {
      await page.goto('about:blank');
      await page.goto(`${url(SITE, 'b.html')}#${key}`);
      await waitFor(page, 'prompt');
      assert.equal(await page.evaluate(() => document.getElementById('zor-message').textContent), ENGLISH.link, key);
      assert.equal(await page.evaluate(() => location.href), url(SITE, 'b.html'), key);
    }
    assert.deepEqual(await keptFor(page, SITE), []);
    // A link followed from the prompt changes only the fragment: the page takes it all the same.
    await page.goto(`${url(SITE, 'b.html')}#zor-link=${SITE.secret}`);
    await waitFor(page, 'Site B');
    assert.equal(await page.evaluate(() => location.href), url(SITE, 'b.html'));
  });

  it('the origin keeps the site key only sealed, and never the password', async () => {
    const test = browserTest();
    const page = await test.newPage();
    await visitAndUnlock(page, SITE, 'index.html', 'Site home');
    await visit(page, DAYS, 'index.html', 'prompt');
    assert.equal(await page.evaluate(() => document.getElementById('zor-remember').checked), false);
    await unlock(page, DAYS, { remember: true });
    await waitFor(page, 'Days home');

    const entries = await storedEntries(page);
    assert.deepEqual(entries.map((stored) => stored.key).sort(), [SITE.entry, DAYS.entry].sort());
    for (const stored of entries) {
      const site = stored.key === SITE.entry ? SITE : DAYS;
      assert.deepEqual({ ...stored.value, expires: 0 }, { iv: { bytes: 12 }, sealed: { bytes: 48 }, keyId: site.keyId,
        expires: 0 });
    }
    const days = entries.find((stored) => stored.key === DAYS.entry).value.expires;
    const fromNow = days - Date.now();
    assert.ok(fromNow > 29 * 86_400_000 && fromNow <= 30 * 86_400_000, `expires in ${fromNow} ms`);
    assert.equal(entries.find((stored) => stored.key === SITE.entry).value.expires, 0);

    const everything = JSON.stringify({
      entries,
      stores: await page.evaluate(() => ({
        local: { ...localStorage },
        session: { ...sessionStorage },
        cookies: document.cookie,
      })),
    });
    for (const site of [SITE, DAYS]) {
      assert.equal(everything.includes(site.password), false);
      assert.equal(everything.includes(site.secret), false);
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

// A folder opened from disk. Both browsers keep the sealed key in IndexedDB there and open the
// other pages, subfolders included; Chromium keeps no cookie for file:// pages, so the secret the
// key is sealed under lives in the tab (sessionStorage) and a new tab asks again, while Firefox
// keeps the cookie.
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
    it(`${browserName}: "Remember me" opens the site after a restart until it expires; the session and a folder on disk do not`,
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
        // A folder opened from disk keeps its entry, but neither browser keeps a file:// page's
        // cookie, which holds the secret the entry is sealed under, across a restart: it asks again.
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
