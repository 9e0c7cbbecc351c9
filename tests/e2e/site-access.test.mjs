// SPDX-License-Identifier: MIT
// Who may open a site, in Chromium and Firefox over http from 127.0.0.1: sites written by zor
// protect --site, their ways in changed by zor access and zor link, the pages republished.
// Two passwords open the same site; a removed password and a withdrawn link open nothing; a link
// opens without typing and leaves its secret nowhere in the address or the history; an expired
// link says so; a rotated site key leaves a kept key useless; a changed page says so and leaves
// the site unlocked; the pages work under zor csp's policy and say why under one that blocks
// them; framed by another origin they ask for nothing unless written to allow it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { WAIT_MS, forEachBrowser, promptTexts, runZor, serveFolder, unlockStrong } from './harness.mjs';

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-access-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

const ENGLISH = promptTexts().en;
const DAY_MS = 86_400_000;

// Runs zor in the folder the servers serve (the links' --base is its address); it must succeed.
function zor(args, password) {
  const result = runZor(args, { password, cwd: root });
  assert.equal(result.status, 0, `zor ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// Three pages, one in a subfolder; each shows its title in #t and links to the last.
const PAGES = ['index.html', 'a.html', 'deep/b.html'];

// Writes the original of `file` into the site's folder.
function writeOriginal(site, file) {
  const title = site.title(file);
  fs.mkdirSync(path.dirname(site.path(file)), { recursive: true });
  fs.writeFileSync(site.path(file), `<html><head><meta charset="utf-8"><title>${title}</title></head>`
    + `<body><p id="t">${title}</p><nav><a id="to-b" href="/${site.file('deep/b.html')}">b</a></nav></body></html>`);
}

let siteCounter = 0;

// A new site of PAGES (and of the runs' other files) in a folder of its own, protected by
// `password` in one run of zor protect per entry of `runs` (page files and their options), all
// sharing one site file.
// Returns { folder, siteFile, password, title(file), path(file), file(file) }.
function newSite(password, runs = [{ files: PAGES, options: [] }]) {
  siteCounter += 1;
  const folder = `site${siteCounter}`;
  const site = {
    folder,
    password,
    siteFile: path.join(root, `${folder}.site`),
    title: (file) => `${folder} ${file}`,
    path: (file) => path.join(root, folder, file),
    file: (file) => `${folder}/${file}`,
  };
  for (const file of new Set([...PAGES, ...runs.flatMap(({ files }) => files)])) writeOriginal(site, file);
  for (const { files, options = [] } of runs) protect(site, files, password, options);
  return site;
}

// Protects files of the site with `password`, which must open a password slot of its site file.
function protect(site, files, password, options = []) {
  zor(['protect', '--quiet', '--no-backup', '--iterations', '100000', '--site', site.siteFile, ...options,
    ...files.map(site.path)], password);
}

// Gives the site a second password labelled `label` (the current one opening a slot).
function addPassword(site, label, password) {
  const file = path.join(root, `${site.folder}-${label}.txt`);
  fs.writeFileSync(file, `${password}\n`);
  zor(['access', 'add', '--site', site.siteFile, '--label', label, '--new-password-file', file, site.folder],
    site.password);
}

// The link `zor link --site` prints for `file` of the site, served by `server`.
function linkTo(site, server, file, more = []) {
  const printed = zor(['link', '--site', site.siteFile, '--label', 'shared', '--base', `${server.origin}/`, ...more,
    site.file(file)], site.password);
  const link = printed.trim();
  assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/.+#zor-link=[A-Za-z0-9_-]{22}$/);
  assert.equal(link.split('#')[0], server.url(site.file(file)));
  return link;
}

// Flips one bit of a byte of the page's sealed text, as a damaged copy would have it: the
// Base64 group holding it decoded, changed and encoded again.
function changeSealedText(filePath) {
  const page = fs.readFileSync(filePath, 'latin1');
  const blockStart = page.indexOf('id="zor-sealed">');
  assert.notEqual(blockStart, -1, 'no sealed text in the page');
  const at = blockStart + 'id="zor-sealed">'.length + 20;
  const group = Buffer.from(page.slice(at, at + 4), 'base64');
  assert.equal(group.length, 3, 'four Base64 characters there');
  group[1] ^= 1;
  fs.writeFileSync(filePath, page.slice(0, at) + group.toString('base64') + page.slice(at + 4), 'latin1');
}

let servers;
before(async () => {
  servers = {
    plain: await serveFolder(root),
    // Another origin of the same machine: framing pages.
    other: await serveFolder(root),
    csp: await serveFolder(root, { 'content-security-policy': zor(['csp']).trim() }),
    selfOnly: await serveFolder(root, { 'content-security-policy': "script-src 'self'" }),
  };
});
after(async () => {
  await Promise.all(Object.values(servers).map((server) => server.close()));
});

// What a document shows: the content's title (its #t), or the prompt (visible or not), the
// message under it and the text a visitor sees. Null while a navigation replaces the document.
function view(target) {
  return target.evaluate(() => {
    const content = document.getElementById('t');
    if (content) return { content: content.textContent };
    const form = document.getElementById('zor-unlock');
    const message = document.getElementById('zor-message');
    return {
      prompt: Boolean(form && !form.hidden),
      message: message ? message.textContent : '',
      seen: document.body ? document.body.innerText : '',
    };
  }).catch(() => null);
}

// Waits until what the document shows satisfies `expected`, which names it: a title, or
// { prompt, message, seen (a text the visitor sees) } in any part.
async function waitFor(target, expected) {
  const wanted = typeof expected === 'string' ? { content: expected } : expected;
  assert.ok(Object.values(wanted).every((value) => value !== undefined),
    `a text the prompt lacks: ${JSON.stringify(wanted)}`);
  const matches = (seen) => seen && Object.entries(wanted).every(([field, value]) => {
    if (field === 'seen') return (seen.seen || '').includes(value);
    return seen[field] === value;
  });
  const end = Date.now() + WAIT_MS;
  let seen;
  while (!matches(seen = await view(target))) {
    if (Date.now() > end) {
      assert.fail(`expected ${JSON.stringify(wanted)}, the page shows ${JSON.stringify(seen)} at ${target.url()}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

const PROMPT = { prompt: true, message: '' };
const WRONG = { prompt: true, message: ENGLISH.wrong };

async function visit(page, url, expected) {
  await page.goto('about:blank');
  await page.goto(url);
  await waitFor(page, expected);
}

// Types the password into the prompt and waits for what the page then shows.
async function unlock(target, password, expected) {
  await waitFor(target, { prompt: true });
  await unlockStrong(target, password);
  await waitFor(target, expected);
}

// Goes through the site's pages: each opens without a prompt.
async function walk(page, server, site, files = PAGES) {
  for (const file of files) await visit(page, server.url(site.file(file)), site.title(file));
}

// Forgets what the browser keeps of the site, as a visitor following #zor-forget does.
async function forget(page, server, site) {
  await visit(page, `${server.url(site.file('index.html'))}#zor-forget`, PROMPT);
}

// The URLs of the tab's back/forward list, gone through from its first entry to its last. The
// count is the history's own, so that no entry is left out; next to each other, the entries
// here have different URLs, which tells when a step has arrived.
async function historyUrls(page) {
  const href = () => page.evaluate(() => location.href).catch(() => null);
  const step = async (steps) => {
    const from = await href();
    await page.evaluate((n) => setTimeout(() => history.go(n), 0), steps);
    const end = Date.now() + WAIT_MS;
    let now;
    while ((now = await href()) === from || now === null) {
      if (Date.now() > end) assert.fail(`history.go(${steps}) stayed at ${from}`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    return now;
  };
  const count = await page.evaluate(() => history.length);
  if (count === 1) return [await href()];
  const urls = [await step(-(count - 1))];
  while (urls.length < count) urls.push(await step(1));
  return urls;
}

forEachBrowser((browserName, browserTest) => {
  describe('two passwords', () => {
    let site;
    before(() => {
      // Written by the first password; then a second is added and writes the last page.
      site = newSite('first pass 1', [{ files: PAGES.slice(0, 2) }]);
      addPassword(site, 'second', 'second pass 2');
      protect(site, PAGES.slice(2), 'second pass 2');
    });

    const cases = [
      { who: 'the first password', password: 'first pass 1', start: 'deep/b.html' },
      { who: 'the added password', password: 'second pass 2', start: 'index.html' },
    ];
    for (const { who, password, start } of cases) {
      it(`${who} opens the other's pages: one prompt for the walk`, async () => {
        const page = await browserTest().newPage();
        await visit(page, servers.plain.url(site.file(start)), PROMPT);
        await unlock(page, password, site.title(start));
        await walk(page, servers.plain, site);
      });
    }
  });

  it('a removed password opens none of the republished pages; the other still does', async () => {
    const site = newSite('first pass 1');
    addPassword(site, 'second', 'second pass 2');
    zor(['access', 'remove', 'password', '--site', site.siteFile, site.folder], 'second pass 2');
    const page = await browserTest().newPage();
    for (const file of PAGES) {
      await visit(page, servers.plain.url(site.file(file)), PROMPT);
      await unlock(page, 'first pass 1', WRONG);
    }
    await unlockStrong(page, 'second pass 2');
    await waitFor(page, site.title(PAGES[PAGES.length - 1]));
    await walk(page, servers.plain, site);
  });

  it('a link opens without typing, leaves no secret in the address or the history, and once removed opens nothing',
    async () => {
      const site = newSite('link pass');
      const link = linkTo(site, servers.plain, 'a.html');
      const secret = link.split('#')[1];
      const page = await browserTest().newPage();
      await page.goto(link);
      await waitFor(page, site.title('a.html'));
      assert.equal(await page.evaluate(() => location.href), servers.plain.url(site.file('a.html')));
      await page.click('#to-b');
      await waitFor(page, site.title('deep/b.html'));
      const urls = await historyUrls(page);
      assert.deepEqual(urls.filter((url) => url.includes(secret) || url.includes('#')), [], urls.join(' '));
      assert.ok(urls.includes(servers.plain.url(site.file('a.html'))), urls.join(' '));
      await walk(page, servers.plain, site);

      zor(['access', 'remove', 'shared', '--site', site.siteFile, site.folder], site.password);
      await forget(page, servers.plain, site);
      await visit(page, link, { prompt: true, message: ENGLISH.link });
      assert.equal(await page.evaluate(() => location.href), servers.plain.url(site.file('a.html')));
    });

  it('a link past its expiry says so and asks; before it, it opens', async () => {
    const site = newSite('expiry pass');
    const tomorrow = new Date(Date.now() + DAY_MS).toISOString().slice(0, 10);
    const link = linkTo(site, servers.plain, 'index.html', ['--expires', tomorrow]);
    const test = browserTest();
    const later = await test.newPage();
    // The page's clock three days on: the link's day has ended.
    await later.addInitScript((moved) => {
      const RealDate = Date;
      class MovedDate extends RealDate {
        constructor(...given) {
          if (given.length) super(...given);
          else super(RealDate.now() + moved);
        }

        static now() { return RealDate.now() + moved; }
      }
      window.Date = MovedDate;
    }, 3 * DAY_MS);
    await visit(later, link, { prompt: true, message: ENGLISH.expired });
    await later.close();
    const now = await test.newPage();
    await visit(now, link, site.title('index.html'));
  });

  it('after a rotation a kept key opens nothing; the password, links made before and the walk still open',
    async () => {
      const site = newSite('rotate pass');
      const link = linkTo(site, servers.plain, 'a.html');
      const page = await browserTest().newPage();
      await visit(page, servers.plain.url(site.file('index.html')), PROMPT);
      await unlock(page, site.password, site.title('index.html'));
      await visit(page, servers.plain.url(site.file('a.html')), site.title('a.html'));

      zor(['access', 'rotate', '--site', site.siteFile, site.folder], site.password);
      await visit(page, servers.plain.url(site.file('a.html')), PROMPT);
      await unlock(page, site.password, site.title('a.html'));
      await walk(page, servers.plain, site);
      await forget(page, servers.plain, site);
      await visit(page, link, site.title('a.html'));
    });

  it('a changed page says so, opened by the kept key or the password, and leaves the site unlocked', async () => {
    const site = newSite('changed pass');
    changeSealedText(site.path('a.html'));
    const page = await browserTest().newPage();
    await visit(page, servers.plain.url(site.file('index.html')), PROMPT);
    await unlock(page, site.password, site.title('index.html'));
    await visit(page, servers.plain.url(site.file('a.html')), { prompt: true, message: ENGLISH.changed });
    await visit(page, servers.plain.url(site.file('deep/b.html')), site.title('deep/b.html'));

    await forget(page, servers.plain, site);
    await visit(page, servers.plain.url(site.file('a.html')), PROMPT);
    await unlockStrong(page, site.password);
    await waitFor(page, { prompt: true, message: ENGLISH.changed });
  });

  describe('under a Content-Security-Policy', () => {
    // A page for each way the page's scripts differ (the visitor's language chosen or the page's
    // own, keys kept for the session, for days or not at all) and for each add-on of the content,
    // whose scripts the policy allows by their hashes too.
    const variants = [
      { what: 'the visitor\'s language, kept for the session', options: [] },
      { what: 'its own language, kept for days', options: ['--lang', 'en', '--remember', '30'] },
      { what: 'kept for no page', options: ['--remember', 'off'] },
      { what: 'full screen', options: ['--fullscreen'] },
      { what: 'no context menu', options: ['--no-context-menu'] },
      { what: 'no selection', options: ['--no-selection'] },
      { what: 'no status text', options: ['--no-status-text'] },
      { what: 'a timer', options: ['--timer', '10:00'] },
      { what: 'a window of its own', options: ['--new-window'], window: true },
    ];
    const variantFile = (index) => `deep/variant-${index}.html`;
    let site;
    let link;
    before(() => {
      site = newSite('policy pass', [{ files: PAGES },
        ...variants.map(({ options }, index) => ({ files: [variantFile(index)], options }))]);
      link = linkTo(site, servers.csp, 'a.html');
    });

    it('zor csp\'s policy: one prompt for the walk; a link opens; forgetting forgets', async () => {
      const page = await browserTest().newPage();
      await visit(page, servers.csp.url(site.file('index.html')), PROMPT);
      assert.equal((await view(page)).seen.includes(ENGLISH.blocked), false, 'the page says it cannot run');
      await unlock(page, site.password, site.title('index.html'));
      await walk(page, servers.csp, site);
      await forget(page, servers.csp, site);
      await visit(page, link, site.title('a.html'));
    });

    variants.forEach(({ what, options, window }, index) => {
      const written = options.join(' ') || 'the defaults';
      it(`zor csp's policy, ${what} (${written}): the page asks and opens`, async () => {
        const test = browserTest();
        const page = await test.newPage();
        await visit(page, servers.csp.url(site.file(variantFile(index))), PROMPT);
        if (!window) {
          await unlock(page, site.password, site.title(variantFile(index)));
          return;
        }
        const opened = test.nextWindow();
        await unlockStrong(page, site.password);
        const shown = await opened;
        assert.ok(shown, 'no window opened');
        await waitFor(shown, site.title(variantFile(index)));
      });
    });

    it('script-src \'self\': the page says it cannot run here and asks for nothing', async () => {
      const test = browserTest();
      const page = await test.newPage();
      await visit(page, servers.selfOnly.url(site.file('index.html')), { prompt: false, seen: ENGLISH.blocked });
      // The browser reports each script it refused.
      test.takeErrors((error) => /Content[- ]Security[- ]Policy/i.test(error));
    });
  });

  describe('in a frame', () => {
    let site;
    before(() => {
      site = newSite('frame pass', [
        { files: ['index.html'], options: [] },
        { files: ['a.html'], options: ['--allow-framing'] },
      ]);
      for (const file of ['index.html', 'a.html']) {
        fs.writeFileSync(site.path(`frame-${file}`),
          `<!DOCTYPE html><title>Frame</title><iframe src="${servers.plain.url(site.file(file))}"></iframe>`);
      }
    });

    const cases = [
      { framedBy: 'another origin', framer: 'other', file: 'index.html', prompt: false },
      { framedBy: 'another origin, written with --allow-framing', framer: 'other', file: 'a.html', prompt: true },
      { framedBy: 'its own origin', framer: 'plain', file: 'index.html', prompt: true },
    ];
    for (const { framedBy, framer, file, prompt } of cases) {
      it(`framed by ${framedBy}: ${prompt ? 'the prompt shows and opens' : 'no prompt, a link to the page'}`,
        async () => {
          const page = await browserTest().newPage();
          await page.goto(servers[framer].url(site.file(`frame-${file}`)));
          const pageUrl = servers.plain.url(site.file(file));
          const frame = page.frames().find((each) => each.url() === pageUrl);
          assert.ok(frame, `no frame of ${pageUrl}`);
          if (prompt) {
            await unlock(frame, site.password, site.title(file));
            return;
          }
          // The page has made up its mind once it shows the link.
          await frame.waitForFunction(() => [...document.querySelectorAll('a[href]')].some((a) => a.offsetParent),
            null, { timeout: WAIT_MS });
          await waitFor(frame, { prompt: false, seen: ENGLISH.framed });
          assert.deepEqual(await frame.evaluate(() => [...document.querySelectorAll('a[href]')]
            .filter((anchor) => anchor.offsetParent).map((anchor) => anchor.href)), [pageUrl]);
          assert.notEqual(await frame.evaluate(() => document.getElementById('zor-password')?.type), 'password');
        });
    }
  });
});
