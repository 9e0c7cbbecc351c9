// SPDX-License-Identifier: MIT
// A protected site's sealed files in Chromium and Firefox, served over http from 127.0.0.1 (with
// Range): once the page hands the site key to the site's service worker, every file the content
// refers to loads as its original (images, srcset and picture, a style sheet with its font and
// background, a script, fetched JSON and a fetched protected page), a video plays and seeks with
// ranges, a sealed file opened before any key says it is protected, and a worker that the browser
// stopped for idleness asks the page for the key again. Where a policy refuses the worker (or
// registering throws), the page opens what its content names itself, its scripts before they run,
// and its scripts' fetches; from file:// nothing can be opened.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { WAIT_MS, fileUrl, forEachBrowser, useBrowser } from './harness.mjs';
import { makeSealedSite } from './site-files-fixture.mjs';
import { handleStatic } from './static-server.mjs';

let fixture;
let server;
// What was asked of the server, the worker's own requests among them: the path, the query and the Range.
const requests = [];
before(async () => {
  fixture = await makeSealedSite();
  server = http.createServer((request, response) => {
    const { pathname, search } = new URL(request.url, 'http://127.0.0.1');
    requests.push({ path: pathname, search, range: request.headers.range ?? null });
    // A page whose policy refuses the worker.
    if (pathname === '/pages/no-worker.html') response.setHeader('content-security-policy', "worker-src 'none'");
    handleStatic(fixture.folder, request, response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.url = (file) => `http://127.0.0.1:${server.address().port}/${file}`;
});
after(async () => {
  server?.closeAllConnections();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  fixture?.remove();
});

const base64 = (name) => fixture.originals[name].toString('base64');

// Firefox says a worker's answer failed whenever a video abandons the stream of one (it reads the
// start for the metadata and stops; a seek leaves the stream it was reading), naming no address;
// a stream that a worker of a few lines answers with draws the same.
function takeAbandonedStreams(seen) {
  seen.takeErrors((error) => error.includes('Failed to load \u2018\u2019. A ServiceWorker intercepted the request'));
}

// From file://, where nothing can be opened, the sealed script runs as it stands: its bytes are no
// JavaScript.
function takeSealedScriptError(seen) {
  const taken = seen.takeErrors((error) => /^page error: (Invalid or unexpected token|SyntaxError: illegal character)/.test(error));
  assert.equal(taken.length, 1, 'the sealed script ran as it stands');
}

// Opens one of the site's unlocked pages; resolves once its content is written, with what
// zorSiteFiles said.
async function unlocked(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zorShown === true, null, { timeout: WAIT_MS });
  return page.evaluate(() => window.zorHow);
}

// What the written page shows of the sealed files: images' sizes, the font, the background, the
// script's mark.
function shown(page) {
  return page.evaluate(async () => {
    const loaded = (img) => (img.complete ? Promise.resolve() : new Promise((done) => {
      img.onload = done;
      img.onerror = done;
    }));
    const width = async (id) => {
      const img = document.getElementById(id);
      await loaded(img);
      return img.naturalWidth;
    };
    await document.fonts.load('16px "Sealed Sans"');
    const background = getComputedStyle(document.getElementById('bg')).backgroundImage;
    const image = new Image();
    image.src = /^url\("(.*)"\)$/.exec(background)?.[1] ?? '';
    await loaded(image);
    return {
      pic: await width('pic'),
      set: await width('set'),
      picture: await width('inpicture'),
      font: [...document.fonts].filter((f) => f.family.includes('Sealed Sans')).map((f) => f.status),
      titleFont: getComputedStyle(document.getElementById('title')).fontFamily,
      imported: getComputedStyle(document.getElementById('title')).letterSpacing,
      background: image.naturalWidth,
      script: window.appRan ?? null,
    };
  });
}

// The bytes a page's fetch gets, in Base64, with the answer's status and headers.
function fetched(page, url, range = null) {
  return page.evaluate(async ({ url: address, range: asked }) => {
    const response = await fetch(address, asked ? { headers: { Range: asked } } : {});
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return { status: response.status, type: response.headers.get('content-type'),
      contentRange: response.headers.get('content-range'), bytes: btoa(text) };
  }, { url, range });
}

// Plays the video from its start, then seeks far into it; resolves with where it stands.
function playedAndSought(page, to) {
  return page.evaluate(async (target) => {
    const video = document.getElementById('clip');
    const event = (name) => new Promise((done) => video.addEventListener(name, done, { once: true }));
    await video.play();
    while (video.currentTime < 0.3) await event('timeupdate');
    video.pause();
    const sought = event('seeked');
    video.currentTime = target;
    await sought;
    if (video.readyState < 2) await event('loadeddata');
    return { duration: video.duration, at: video.currentTime, ready: video.readyState >= 2, error: video.error?.code ?? 0 };
  }, to);
}

forEachBrowser((browserName, browserTest) => {
  test('with the key handed to the worker, every sealed file loads as its original', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    assert.deepEqual(await shown(page), { pic: 64, set: 32, picture: 64, font: ['loaded'],
      titleFont: '"Sealed Sans", monospace', imported: '3px', background: 8, script: 'the sealed script ran' });
    for (const name of ['media/pic.png', 'data/info.json', 'style/fonts/sealed.ttf', 'plain/readme.txt', 'pages/other.html']) {
      const answer = await fetched(page, `../${name}`);
      assert.equal(answer.status, 200, name);
      assert.equal(answer.bytes, base64(name), name);
    }
    assert.equal((await fetched(page, '../data/info.json')).type, 'application/json');
    assert.equal(await page.evaluate(() => window.zorAsked), 0, 'the worker held the key it was handed');
    takeAbandonedStreams(browserTest());
  });

  test('a sealed video plays and seeks, its ranges opened a few records at a time', async () => {
    assert.ok(fixture.originals['media/clip.webm'].length > 10 * 65536, 'the video is many records long');
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    const video = await playedAndSought(page, 8);
    assert.ok(video.duration > 9.5 && video.ready && video.error === 0, JSON.stringify(video));
    // The worker fetched records far from the start for the seek, not the file from byte 0.
    const far = requests.filter((r) => r.path === '/media/clip.webm' && /^bytes=(\d+)-/.exec(r.range ?? '')?.[1] > 65536);
    assert.ok(far.length > 0, JSON.stringify(requests.filter((r) => r.path === '/media/clip.webm')));

    const length = fixture.originals['media/clip.webm'].length;
    const slice = (from, to) => fixture.originals['media/clip.webm'].subarray(from, to).toString('base64');
    const cases = [
      ['bytes=70000-70999', 206, `bytes 70000-70999/${length}`, slice(70000, 71000)],
      ['bytes=65530-65545', 206, `bytes 65530-65545/${length}`, slice(65530, 65546)],
      [`bytes=${length - 100}-`, 206, `bytes ${length - 100}-${length - 1}/${length}`, slice(length - 100, length)],
      ['bytes=-10', 206, `bytes ${length - 10}-${length - 1}/${length}`, slice(length - 10, length)],
      ['bytes=0-', 206, `bytes 0-${length - 1}/${length}`, slice(0, length)],
      [`bytes=${length}-`, 416, `bytes */${length}`, ''],
    ];
    for (const [range, status, contentRange, bytes] of cases) {
      const answer = await fetched(page, '../media/clip.webm', range);
      assert.deepEqual([answer.status, answer.contentRange, answer.bytes === bytes], [status, contentRange, true], range);
    }
    browserTest().takeErrors((error) => error.includes('status of 416'));
    takeAbandonedStreams(browserTest());
  });

  test('a range from the start is asked of the server with the header in one request, whatever the records\' size', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    const cases = [
      ['media/clip.webm', 'bytes=0-', 0, undefined, 1],
      ['media/clip.webm', 'bytes=10-70000', 10, 70001, 1],
      ['media/small-records.bin', 'bytes=0-', 0, undefined, 1],
      ['media/small-records.bin', 'bytes=1500-2999', 1500, 3000, 1],
      // Its records are larger than the first request takes: they are asked again.
      ['media/large-records.bin', 'bytes=0-', 0, undefined, 1],
      ['media/large-records.bin', 'bytes=5-1200000', 5, 1200001, 2],
    ];
    for (const [name, range, from, to, asked] of cases) {
      // A query of its own, apart from what the page's video asks.
      const search = `?from-start-${requests.length}`;
      const answer = await fetched(page, `../${name}${search}`, range);
      const original = fixture.originals[name];
      const end = to ?? original.length;
      assert.deepEqual([answer.status, answer.contentRange, answer.bytes === original.subarray(from, end).toString('base64')],
        [206, `bytes ${from}-${end - 1}/${original.length}`, true], `${name} ${range}`);
      assert.equal(requests.filter((r) => r.search === search).length, asked, `${name} ${range}`);
    }
    takeAbandonedStreams(browserTest());
  });

  test('a page the worker already controls hands it the key without waiting for the registration', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    // Its files loaded before it is left: Firefox reports a font download cut short.
    await shown(page);
    // A registration held back, as Chromium holds it behind its check for a newer worker.
    await page.addInitScript(() => {
      ServiceWorkerContainer.prototype.register = () => new Promise(() => {});
    });
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    assert.deepEqual(await shown(page), { pic: 64, set: 32, picture: 64, font: ['loaded'],
      titleFont: '"Sealed Sans", monospace', imported: '3px', background: 8, script: 'the sealed script ran' });
    takeAbandonedStreams(browserTest());
  });

  test('a sealed file opened before any page handed the key says it is protected', async () => {
    const page = await browserTest().newPage();
    await page.goto(server.url('pages/register.html'));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: WAIT_MS });
    await page.goto(server.url('media/pic.png'));
    await page.waitForFunction(() => document.querySelector('a') !== null, null, { timeout: WAIT_MS });
    const notice = await page.evaluate(() => ({ text: document.body.textContent, link: document.querySelector('a').href }));
    assert.match(notice.text, /This file is protected/);
    assert.equal(notice.link, server.url('index.html'));

    // Once a page of the site has the key, the same address shows the image.
    const other = await browserTest().newPage();
    assert.equal(await unlocked(other, server.url('pages/page.html')), 'worker');
    await page.goto(server.url('media/pic.png'));
    await page.waitForFunction(() => document.images[0]?.complete, null, { timeout: WAIT_MS });
    assert.equal(await page.evaluate(() => document.images[0].naturalWidth), 64);
    takeAbandonedStreams(browserTest());
  });

  test('where a policy refuses the worker, the page opens what its content names itself', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/no-worker.html')), 'fallback');
    await page.waitForFunction(() => document.getElementById('pic').src.startsWith('blob:') &&
      document.getElementById('clip').src.startsWith('blob:') && document.querySelector('style') !== null,
    null, { timeout: WAIT_MS });
    // The content's script was given its opened bytes before the content was written.
    assert.deepEqual(await shown(page), { pic: 64, set: 32, picture: 64, font: ['loaded'],
      titleFont: '"Sealed Sans", monospace', imported: '3px',
      background: 8, script: 'the sealed script ran' });
    assert.match(await page.evaluate(() => document.querySelector('script[src]').getAttribute('src')), /^blob:/);
    assert.equal(await page.evaluate(() => document.querySelector('script[src]').src), server.url('js/app.js'),
      'a script reads the address it was written with');
    // A script's fetch gets the opened file, and a protected page's original.
    for (const name of ['data/info.json', 'pages/other.html', 'plain/readme.txt']) {
      const answer = await fetched(page, `../${name}`);
      assert.deepEqual([answer.status, answer.bytes], [200, base64(name)], name);
    }
    const video = await playedAndSought(page, 8);
    assert.ok(video.duration > 9.5 && video.ready && video.error === 0, JSON.stringify(video));
    assert.equal(browserTest().takeErrors((error) => error.includes("worker-src 'none'")).length, 1, 'the policy refused the worker');
  });

  test('where registering throws instead of refusing, the page opens what its content names itself', async () => {
    const page = await browserTest().newPage();
    await page.addInitScript(() => {
      ServiceWorkerContainer.prototype.register = () => {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      };
    });
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'fallback');
    await page.waitForFunction(() => document.getElementById('pic').src.startsWith('blob:') &&
      document.querySelector('style') !== null, null, { timeout: WAIT_MS });
    assert.deepEqual(await shown(page), { pic: 64, set: 32, picture: 64, font: ['loaded'],
      titleFont: '"Sealed Sans", monospace', imported: '3px', background: 8, script: 'the sealed script ran' });
  });

  test('from file:// no worker runs and nothing can be fetched: the content shows, its sealed files do not open', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, fileUrl(path.join(fixture.folder, 'pages', 'page.html'))), 'none');
    assert.equal(await page.evaluate(() => document.getElementById('pic').getAttribute('src')), '../media/pic.png');
    takeSealedScriptError(browserTest());
  });
});

// A worker stopped for idleness has lost the key: a request asks the page for it again.
async function askedAgain(page, stop) {
  assert.equal(await page.evaluate(() => window.zorAsked), 0);
  await stop();
  const answer = await fetched(page, '../data/info.json?again');
  assert.equal(answer.bytes, base64('data/info.json'));
  assert.ok(await page.evaluate(() => window.zorAsked) >= 1, 'the worker asked the page again');
  const width = await page.evaluate(async () => {
    const image = new Image();
    image.src = '../media/pic.png?again';
    await image.decode();
    return image.naturalWidth;
  });
  assert.equal(width, 64);
}

// The same, where the request is one of a worker the content runs itself (not sealed, so that the
// first request to need the key is its own): the page is asked, that worker never, and it gets the
// original bytes.
async function askedForWorker(page, stop) {
  await stop();
  const searched = await page.evaluate((waitMs) => new Promise((resolve) => {
    const worker = new Worker('../plain/search-worker.js');
    worker.onmessage = (event) => resolve(event.data);
    setTimeout(() => resolve('no answer'), waitMs);
  }), WAIT_MS);
  assert.deepEqual(searched, { text: fixture.originals['data/info.json'].toString(), got: [] });
  assert.ok(await page.evaluate(() => window.zorAsked) >= 1, 'the service worker asked the page');
}

// Stops Chromium's service workers as the browser does when they idle; resolves once one stopped.
async function stopWorkers(page) {
  const session = await page.context().newCDPSession(page);
  await session.send('ServiceWorker.enable');
  const stopped = new Promise((done) => {
    session.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      if (versions.some((v) => v.runningStatus === 'stopped')) done();
    });
  });
  await session.send('ServiceWorker.stopAllWorkers');
  await stopped;
}

describe('chromium, its worker stopped', () => {
  const browserTest = useBrowser({ browser: 'chromium' });
  test('asks the page for the key again', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    await askedAgain(page, () => stopWorkers(page));
    takeAbandonedStreams(browserTest());
  });

  test("asks the page, never the content's own worker, for that worker's request", async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    await askedForWorker(page, () => stopWorkers(page));
    takeAbandonedStreams(browserTest());
  });
});

describe('firefox, its worker stopped when idle', () => {
  const browserTest = useBrowser({ browser: 'firefox',
    firefoxPrefs: { 'dom.serviceWorkers.idle_timeout': 300, 'dom.serviceWorkers.idle_extended_timeout': 300 } });
  test('asks the page for the key again', async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    // Idle for well over the shortened timeout: Firefox stops the worker by itself.
    await askedAgain(page, () => new Promise((done) => setTimeout(done, 3000)));
    takeAbandonedStreams(browserTest());
  });

  test("asks the page, never the content's own worker, for that worker's request", async () => {
    const page = await browserTest().newPage();
    assert.equal(await unlocked(page, server.url('pages/page.html')), 'worker');
    await askedForWorker(page, () => new Promise((done) => setTimeout(done, 3000)));
    takeAbandonedStreams(browserTest());
  });
});
