// SPDX-License-Identifier: MIT
// What a visitor of each generated site does, as the browser tests drive it in Chromium and
// Firefox alike (Playwright's calls, or the Firefox adapter's): every request a page makes loads,
// the site's own search finds a page by a word of it, the pictures and the font show, the PDF and
// the feed (and Sphinx's copy of each page's source) are there, and the video plays and seeks.
import assert from 'node:assert/strict';
import { WAIT_MS, unlockStrong, waitForStrongPrompt } from '../harness.mjs';

// Each site: its first page and a page a link of it leads to (the link's selector), each known by
// its heading; a word of one page and the title its search shows for it; the page with the video;
// the families of the fonts its style sheets load; when its scripts are done fetching; and how its
// search is asked.
export const SITES = {
  mkdocs: {
    entry: { file: 'index.html', heading: 'Tidepool Notes' },
    linked: { link: 'a[href="harbour/"]', file: 'harbour/', heading: 'Harbour log' },
    picture: 'img/tide.png',
    word: 'barnacles',
    found: 'Harbour log',
    fonts: ['Notes Mono'],
    video: { file: 'media/', heading: 'Moving pictures' },
    // The search worker is done fetching once it has sent the page its settings (a navigation
    // that cuts its fetches short is a page error in Firefox).
    loaded: () => typeof window.min_search_length === 'number',
    // jQuery and the theme's own script.
    scripts: () => typeof window.jQuery === 'function' && typeof window.getSearchTerm === 'function',
    // The theme's search page runs the query of its address once its worker has the index.
    search: async (page, siteUrl, word, timeout = WAIT_MS) => {
      await page.goto(`${siteUrl}index.html?q=${encodeURIComponent(word)}`);
      await page.waitForFunction(() => document.querySelector('#mkdocs-search-results article h3 a'), null,
        { timeout });
      return page.evaluate(() => [...document.querySelectorAll('#mkdocs-search-results article h3 a')]
        .map((link) => link.textContent.trim()));
    },
  },
  sphinx: {
    entry: { file: 'index.html', heading: 'Lantern Handbook' },
    linked: { link: '.toctree-wrapper a[href="wicks.html"]', file: 'wicks.html', heading: 'Trimming the wicks' },
    picture: '_images/flame.png',
    word: 'paraffin',
    found: 'Trimming the wicks',
    fonts: ['Lantern Mono'],
    video: { file: 'media.html', heading: 'Moving pictures' },
    loaded: () => true,
    // Sphinx's options and its jQuery.
    scripts: () => typeof window.DOCUMENTATION_OPTIONS === 'object' && typeof window.jQuery === 'function',
    // search.html loads searchindex.js, then each hit's own page, whose main part gives the lines
    // shown under it.
    search: async (page, siteUrl, word, timeout = WAIT_MS) => {
      await page.goto(`${siteUrl}search.html?q=${encodeURIComponent(word)}`);
      await page.waitForFunction(() => {
        const hits = [...document.querySelectorAll('#search-results ul.search li')];
        return hits.length > 0 && hits.every((hit) => hit.querySelector('p.context'));
      }, null, { timeout });
      return page.evaluate(() => [...document.querySelectorAll('#search-results ul.search li > a')]
        .map((link) => link.textContent.trim()));
    },
  },
  hugo: {
    entry: { file: 'index.html', heading: 'Kite Almanac' },
    linked: { link: '#flights', file: 'posts/', heading: 'Flights' },
    picture: 'img/sail.png',
    word: 'kestrel',
    found: 'The box kite',
    fonts: ['Almanac Mono'],
    video: { file: 'posts/moving-pictures/', heading: 'Moving pictures' },
    loaded: () => true,
    // The site's search script, which marks its form ready.
    scripts: () => document.getElementById('search')?.dataset.ready === 'true',
    // The site's own script fetches the home page's JSON output on the first keystroke.
    search: async (page, siteUrl, word, timeout = WAIT_MS) => {
      await page.goto(`${siteUrl}index.html`);
      // A protected page shows its content after its own load, and the content's script after that.
      await page.waitForSelector('#search[data-ready]', { timeout });
      await page.fill('#search-input', word);
      await page.waitForFunction(() => document.querySelector('#search-results a'), null, { timeout });
      return page.evaluate(() => [...document.querySelectorAll('#search-results a')].map((link) => link.textContent));
    },
  },
};

// Follows the requests of `page`: those that failed or were answered with an error, and a wait
// until none is open.
export function watchRequests(page) {
  const open = new Set();
  const failed = [];
  page.on('request', (request) => open.add(request));
  page.on('requestfinished', (request) => open.delete(request));
  page.on('requestfailed', (request) => {
    open.delete(request);
    failed.push(`${request.url()}: ${request.failure()?.errorText}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) failed.push(`${response.url()}: ${response.status()}`);
  });
  return {
    failed,
    // Resolves once no request has been open for a moment (a page's scripts may start more).
    async settled() {
      const end = Date.now() + WAIT_MS;
      let quietSince = Date.now();
      while (Date.now() - quietSince < 200) {
        if (open.size > 0) quietSince = Date.now();
        if (Date.now() > end) assert.fail(`requests still open: ${[...open].map((request) => request.url())}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
    },
  };
}

// Waits until the pictures of the page have loaded (or failed), its fonts are settled and the
// site's scripts have fetched what they fetch by themselves.
async function pageSettled(page, name) {
  await page.waitForFunction(() => [...document.images].every((image) => image.complete), null, { timeout: WAIT_MS });
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.waitForFunction(SITES[name].loaded, null, { timeout: WAIT_MS });
}

// Opens each page of `files` of site `name` under `siteUrl` and says which requests failed.
export async function visitAll(page, name, siteUrl, files) {
  const requests = watchRequests(page);
  for (const file of files) {
    await page.goto(siteUrl + file);
    await pageSettled(page, name);
    await requests.settled();
  }
  return requests.failed;
}

// What the files a page links to begin with: the PDF, the feed, the source text Sphinx keeps of
// each page (reStructuredText, never a page of HTML).
const KINDS = [
  { address: /\.pdf$/, start: /^%PDF-/ },
  { address: /\.xml$/, start: /^<\?xml[^>]*>\s*<rss/ },
  { address: /\/_sources\/.*\.txt$/, start: /^(?!\s*<)\S/ },
];

// The open page's pictures, the fonts of site `name`, and the PDF and feeds it links to.
export async function checkPageFiles(page, name) {
  const families = SITES[name].fonts;
  await pageSettled(page, name);
  const seen = await page.evaluate(async (wanted) => {
    const images = [...document.images].map((image) => ({ src: image.src, shown: image.naturalWidth > 0 }));
    const fonts = wanted.map((family) => [...document.fonts]
      .some((face) => face.family.replace(/"/g, '') === family && face.status === 'loaded'));
    const linked = [...document.querySelectorAll('a[href$=".pdf"], link[rel="alternate"], a[href*="_sources/"]')]
      .map((element) => element.href);
    const files = await Promise.all(linked.map(async (address) => {
      const response = await fetch(address);
      const text = await response.text();
      return { address, status: response.status, start: text.slice(0, 200) };
    }));
    return { images, fonts, files };
  }, families);
  assert.ok(seen.images.length >= 2, `pictures: ${JSON.stringify(seen.images)}`);
  assert.deepEqual(seen.images.filter((image) => !image.shown), [], 'pictures that do not show');
  assert.deepEqual(seen.fonts, families.map(() => true), `fonts loaded: ${families}`);
  assert.ok(seen.files.some((file) => file.address.endsWith('.pdf')), 'a link to the PDF');
  for (const file of seen.files) {
    assert.equal(file.status, 200, file.address);
    const kind = KINDS.find(({ address }) => address.test(file.address));
    assert.ok(kind, `a file of no known kind: ${file.address}`);
    assert.match(file.start, kind.start, file.address);
  }
}

// Plays the page's video (muted, as a page may without a click), then seeks into its second
// second: its duration, the time it seeked to, and its error code, if any.
function playAndSeek(page) {
  return page.evaluate(async (waitMs) => {
    const video = document.getElementById('clip');
    const event = (name, until = () => true) => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${name} within ${waitMs} ms`)), waitMs);
      const heard = () => {
        if (!until()) return;
        clearTimeout(timer);
        video.removeEventListener(name, heard);
        resolve();
      };
      video.addEventListener(name, heard);
    });
    video.muted = true;
    const playing = event('timeupdate', () => video.currentTime > 0.2);
    await video.play();
    await playing;
    video.pause();
    const seeked = event('seeked');
    video.currentTime = 1.5;
    await seeked;
    return { duration: video.duration, time: video.currentTime, error: video.error && video.error.code };
  }, WAIT_MS);
}

export async function checkVideo(page) {
  const seen = await playAndSeek(page);
  assert.equal(seen.error, null, 'the video failed');
  assert.ok(Math.abs(seen.duration - 2) < 0.2, `a video of about two seconds, not ${seen.duration}`);
  assert.ok(Math.abs(seen.time - 1.5) < 0.15, `seeked to 1.5 s, at ${seen.time}`);
}

// Goes to a page of the site and waits for its heading (a protected page shows it once opened).
async function visit(page, siteUrl, { file, heading }) {
  await page.goto(siteUrl + file);
  await waitForShown(page, heading);
}

// Everything a visitor of the site at `siteUrl` uses, page by page: search, pictures, font, PDF,
// feed, video. The protected copy passes it only once its other files are sealed as well.
export async function checkSiteFeatures(page, name, siteUrl) {
  const site = SITES[name];
  const results = await site.search(page, siteUrl, site.word);
  assert.ok(results.includes(site.found), `search for ${site.word} shows ${JSON.stringify(results)}`);
  await visit(page, siteUrl, site.entry);
  await checkPageFiles(page, name);
  await visit(page, siteUrl, site.video);
  await checkVideo(page);
}

// The heading the page shows, 'prompt' while the strong prompt asks, null while neither (or while
// the document a navigation leaves is still there).
export async function shown(page) {
  try {
    return await page.evaluate(() => {
      if (window.zorLeaving) return null;
      const prompt = document.getElementById('zor-unlock');
      if (prompt) return prompt.hidden ? null : 'prompt';
      const heading = document.querySelector('h1');
      return heading ? heading.firstChild.textContent.trim() : null;
    });
  } catch {
    return null;  // the document went away while it was asked
  }
}

// Waits until the page shows `expected`; a prompt on the way fails at once unless `prompt` allows it.
export async function waitForShown(page, expected, { prompt = false } = {}) {
  const end = Date.now() + WAIT_MS;
  let seen;
  while ((seen = await shown(page)) !== expected) {
    if (seen === 'prompt' && !prompt) assert.fail(`asked for the password again at ${page.url()}`);
    if (Date.now() > end) assert.fail(`expected ${expected}, the page shows ${seen} at ${page.url()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Opens the protected copy's first page with the password, then, once the page has loaded what it
// uses (as a reader would, and a font cut short is an error in Firefox), follows a link to a
// second page, which opens without asking again, and lets that one load as well: Firefox stops a
// page's loads when it is left, and the theme's scripts report what was cut short (the original
// site does too: jQuery stopped gives "$ is not defined", the search worker's script a page error).
export async function unlockAndFollow(page, name, siteUrl, password) {
  const site = SITES[name];
  const requests = watchRequests(page);
  await page.goto(siteUrl + site.entry.file);
  await waitForStrongPrompt(page);
  await unlockStrong(page, password);
  await waitForShown(page, site.entry.heading, { prompt: true });
  await pageSettled(page, name);
  await requests.settled();
  await page.evaluate((selector) => {
    const link = document.querySelector(selector);
    window.zorLeaving = true;
    setTimeout(() => link.click(), 0);
  }, site.linked.link);
  await waitForShown(page, site.linked.heading);
  assert.equal(new URL(page.url()).pathname, new URL(siteUrl + site.linked.file).pathname);
  await pageSettled(page, name);
  await requests.settled();
}

// For the protected copy once its other files are sealed too: one password, then everything of
// checkSiteFeatures works there as it does on the original.
export async function checkProtectedSiteFeatures(page, name, siteUrl, password) {
  await unlockAndFollow(page, name, siteUrl, password);
  await checkSiteFeatures(page, name, siteUrl);
}

// How long a feature that may not work at all is waited for before it counts as not working.
const MAYBE_MS = 4000;

// Resolves true once `fn` holds in the page, false after `timeout`.
async function within(page, fn, arg, timeout) {
  try {
    await page.waitForFunction(fn, arg, { timeout });
    return true;
  } catch (error) {
    if (error.name === 'TimeoutError') return false;
    throw error;
  }
}

// What the open page of site `name` shows of its files, given `wait` ms to show it: how many of
// its pictures show (of how many), whether its style sheet's font rule was read, its font
// loaded, and its scripts ran.
async function pageFeatures(page, name, wait) {
  const site = SITES[name];
  const family = site.fonts[0];
  await within(page, () => [...document.images].every((image) => image.complete && image.naturalWidth > 0), null, wait);
  await within(page, (wanted) => [...document.fonts].some((face) => face.family.replace(/"/g, '') === wanted
    && face.status === 'loaded'), family, wait);
  await within(page, site.scripts, null, Math.min(wait, 1000));
  const seen = await page.evaluate((wanted) => ({
    pictures: [...document.images].filter((image) => image.naturalWidth > 0).length,
    of: document.images.length,
    style: [...document.styleSheets].some((sheet) => {
      try {
        return [...sheet.cssRules].some((rule) => rule.cssText.startsWith('@font-face') && rule.cssText.includes(wanted));
      } catch {
        return false;
      }
    }),
    font: [...document.fonts].some((face) => face.family.replace(/"/g, '') === wanted && face.status === 'loaded'),
  }), family);
  seen.scripts = await page.evaluate(site.scripts);
  return seen;
}

// Plays the page's video and seeks (as checkVideo does) once it is there within `wait` ms; says
// whether both worked.
async function videoPlays(page, wait) {
  // Where the page opens the video itself, it does so once the document is written.
  if (!await within(page, () => document.getElementById('clip').readyState >= 1, null, wait)) return false;
  const seen = await playAndSeek(page);
  return Math.abs(seen.time - 1.5) < 0.15 && Math.abs(seen.duration - 2) < 0.2;
}

// Whether the page's link to the PDF gives a script the PDF (false: the sealed bytes, or nothing).
function pdfFetched(page) {
  return page.evaluate(async () => {
    const link = document.querySelector('a[href$=".pdf"]');
    try {
      const response = await fetch(link.href);
      return response.ok && (await response.text()).startsWith('%PDF-');
    } catch {
      return false;
    }
  });
}

// Waits until the page shows `heading`, typing the password where it asks first; says whether it
// opened without asking.
async function openedUnasked(page, heading, password) {
  const end = Date.now() + WAIT_MS;
  let seen;
  while ((seen = await shown(page)) !== heading && seen !== 'prompt') {
    if (Date.now() > end) assert.fail(`expected ${heading}, the page shows ${seen} at ${page.url()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  if (seen === heading) return true;
  await unlockStrong(page, password);
  await waitForShown(page, heading, { prompt: true });
  return false;
}

// A page's file in the folder as written on disk, where a folder's address gives no index.html.
function fileOnDisk(file) {
  return file.endsWith('/') ? `${file}index.html` : file;
}

// What of the protected copy of site `name` at `siteUrl` works as a visitor uses it. First what
// the site's PNG (SITES' `picture`) shows opened directly, before any unlock: 'sealed' where the
// browser gets its sealed bytes. Then whether the first page unlocks with the password, its
// pictures, style sheet, font, scripts and PDF link, whether a second page then opens without
// asking (by its link; `onDisk`, at its file, as a folder's link leads to the folder there), the
// site's search, and the video's play and seek. `wait`: how long a feature is given to show.
export async function measureProtectedSite(page, name, siteUrl, password, { onDisk = false, wait = MAYBE_MS } = {}) {
  const site = SITES[name];
  const requests = watchRequests(page);
  const seen = {};
  await page.goto(siteUrl + site.picture);
  seen.lockedFile = await page.evaluate(() => (document.images.length === 1 && document.images[0].complete
    && document.images[0].naturalWidth === 0 ? 'sealed' : document.body.textContent.slice(0, 100)));
  await page.goto(siteUrl + site.entry.file);
  await waitForStrongPrompt(page);
  await unlockStrong(page, password);
  await waitForShown(page, site.entry.heading, { prompt: true });
  seen.unlock = true;
  Object.assign(seen, await pageFeatures(page, name, wait));
  seen.pdf = await pdfFetched(page);
  // A font or picture cut short by the next navigation is an error in Firefox.
  await requests.settled();
  if (onDisk) {
    await page.goto(siteUrl + fileOnDisk(site.linked.file));
  } else {
    await page.evaluate((selector) => {
      const link = document.querySelector(selector);
      window.zorLeaving = true;
      setTimeout(() => link.click(), 0);
    }, site.linked.link);
  }
  seen.follow = await openedUnasked(page, site.linked.heading, password);
  await pageFeatures(page, name, wait);
  await requests.settled();
  try {
    const results = await site.search(page, siteUrl, site.word, wait);
    seen.search = results.includes(site.found);
  } catch (error) {
    if (error.name !== 'TimeoutError') throw error;
    seen.search = false;
  }
  await requests.settled();
  await page.goto(siteUrl + (onDisk ? fileOnDisk(site.video.file) : site.video.file));
  await openedUnasked(page, site.video.heading, password);
  seen.video = await videoPlays(page, wait);
  await requests.settled();
  return seen;
}
