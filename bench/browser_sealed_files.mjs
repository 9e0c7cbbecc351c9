// SPDX-License-Identifier: MIT
// A visitor inside an unlocked site, looking at its sealed files through the site's worker:
//   - a second page showing 20 images of 100 to 300 KB: from the start of the navigation until
//     every image is decoded (img.decode()),
//   - a video of about 100 MB (H.264, faststart): from the start of the navigation until it plays
//     (autoplay, muted), and a seek to its middle: from setting currentTime until `seeked`,
// on the copy `zor protect -r -o COPY SITE` writes (its first page unlocked once with the
// password), beside the same pages of the original site, side by side in one run, in Chromium
// and Firefox, over http from 127.0.0.1 (one server, one origin; nothing kept in the browser's
// cache, so that every run fetches what it shows). The media are made with ffmpeg at the start.
// Not a test: run it by hand, with the browser tests' packages installed (`npm ci` in tests/e2e),
// ffmpeg (scripts/test installs it) and zor built:
//
//   ZOR_BUILD_DIR=build [ZOR_BEFORE=/path/to/earlier/zor] node bench/browser_sealed_files.mjs [runs]
//
// Prints, per browser and measure, the original's median, the copy's, their ratio and the median
// of the ratios taken run by run (the two loaded one after the other, in alternating order). The
// target is 1.2. The images and the video's start are also timed from the moment the page shows
// its content: what the worker adds, without the page's own unlocking. With ZOR_BEFORE, a copy
// written by that earlier zor is timed beside in every run too (its worker and its pages).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from '../tests/e2e/harness.mjs';
import { launchFirefox } from '../tests/e2e/firefox.mjs';
import { handleStatic } from '../tests/e2e/static-server.mjs';

const RUNS = Number(process.argv[2] || 7);
const PASSWORD = 'x3/Kp9-ZqR2mWv8/Lt4c';
const zor = process.env.ZOR_CLI || path.join(process.env.ZOR_BUILD_DIR || 'build', 'cli', 'zor');
const IMAGES = 20;
// About 100 MB at 1.5 Mbit/s.
const VIDEO_SECONDS = 540;

function ffmpeg(args, out) {
  const run = spawnSync('ffmpeg', ['-v', 'error', '-y', ...args, out], { encoding: 'utf8' });
  if (run.error || run.status !== 0) throw new Error(`ffmpeg failed: ${run.stderr ?? run.error}`);
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-bench-sealed-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
const site = path.join(root, 'site');
fs.mkdirSync(path.join(site, 'media'), { recursive: true });

// Noise over a test picture, so that it does not compress below the size wanted: JPEGs of about
// 100 to 300 KB, and every fourth a PNG of about 240 KB.
const images = [];
for (let i = 0; i < IMAGES; i += 1) {
  const name = i % 4 === 3 ? `media/photo${i}.png` : `media/photo${i}.jpg`;
  const noise = i % 4 === 3 ? 12 : 28 + 2 * i;
  ffmpeg(['-f', 'lavfi', '-i', `testsrc=size=${i % 4 === 3 ? '480x320' : '640x480'},noise=alls=${noise}:allf=t`,
    '-frames:v', '1', '-q:v', '3'], path.join(site, name));
  images.push(name);
}
ffmpeg(['-f', 'lavfi', '-i', `testsrc=duration=${VIDEO_SECONDS}:size=320x240:rate=25,noise=alls=20:allf=t`,
  '-c:v', 'libx264', '-preset', 'ultrafast', '-b:v', '1500k', '-maxrate', '1500k', '-bufsize', '3000k', '-g', '50',
  '-pix_fmt', 'yuv420p', '-movflags', '+faststart', '-threads', '4'], path.join(site, 'media', 'movie.mp4'));
const sizeOf = (name) => fs.statSync(path.join(site, name)).size;
const imageBytes = images.map(sizeOf);
const videoBytes = sizeOf('media/movie.mp4');

const page = (title, body) => `<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>${title}</title></head>`
  + `<body>\n${body}\n<script>window.zorShown = performance.now();</script>\n</body></html>\n`;
fs.writeFileSync(path.join(site, 'index.html'), page('Start', '<p>start</p>'));
// Every image decoded, or the first that fails.
fs.writeFileSync(path.join(site, 'gallery.html'), page('Gallery', images.map((name) => `<img src="${name}" alt="">`).join('\n')
  + '\n<script>Promise.all(Array.from(document.images, (img) => img.decode())).then(() => { window.zorImages = performance.now(); },'
  + ' (error) => { window.zorImages = -1; window.zorFailed = String(error); });</script>'));
fs.writeFileSync(path.join(site, 'video.html'), page('Video', '<video id="movie" src="media/movie.mp4" muted autoplay preload="auto"></video>\n'
  + '<script>(function () { var video = document.getElementById("movie");'
  + ' video.addEventListener("playing", function () { window.zorPlaying = performance.now(); }, { once: true });'
  + ' video.addEventListener("error", function () { window.zorPlaying = -1; }); })();</script>'));

const COPIES = [{ name: 'protected copy', folder: 'copy', tool: zor }];
if (process.env.ZOR_BEFORE) COPIES.push({ name: 'copy by the earlier zor', folder: 'copy-before', tool: process.env.ZOR_BEFORE });
for (const { folder, tool } of COPIES) {
  const made = spawnSync(tool, ['protect', '-r', '--quiet', '-o', path.join(root, folder), site],
    { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`zor protect failed: ${made.stderr}`);
}

// Nothing kept: every load fetches what it shows, through the worker or not.
const server = http.createServer((request, response) => {
  response.setHeader('cache-control', 'no-store');
  handleStatic(root, request, response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

// Each load starts once the one before is at rest (see browser_site.mjs).
const SETTLE_MS = 300;
const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS));

// When the page said `name`, and how long that was after it showed its content.
async function valueAfter(tab, url, name) {
  await settle();
  await tab.goto(url);
  await tab.waitForFunction((wanted) => typeof window[wanted] === 'number', name, { timeout: 60_000 });
  const [value, shown] = await tab.evaluate((wanted) => [window[wanted], window.zorShown], name);
  if (value < 0) throw new Error(`${url}: ${await tab.evaluate(() => window.zorFailed || 'the video failed')}`);
  return { value, afterShown: value - shown };
}

// The video page: when it played, and how long a seek to its middle took.
async function videoTimes(tab, url) {
  const { value: playing, afterShown: playingAfterShown } = await valueAfter(tab, url, 'zorPlaying');
  const seek = await tab.evaluate(() => new Promise((resolve) => {
    const video = document.getElementById('movie');
    const started = performance.now();
    video.addEventListener('seeked', () => resolve(performance.now() - started), { once: true });
    video.currentTime = video.duration / 2;
  }));
  return { playing, playingAfterShown, seek };
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const kib = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`${IMAGES} images of ${kib(Math.min(...imageBytes))} to ${kib(Math.max(...imageBytes))} `
  + `(${(imageBytes.reduce((a, b) => a + b, 0) / 1048576).toFixed(1)} MB); a video of ${(videoBytes / 1048576).toFixed(0)} MB`);

// The times from the start of the navigation include the page's own unlocking, which
// browser_site.mjs measures; those from the content's showing are the worker's alone.
const MEASURES = [['images', 'gallery: 20 images decoded'], ['imagesAfterShown', '  from the content shown'],
  ['playing', 'video: playing'], ['playingAfterShown', '  from the content shown'], ['seek', 'video: seek to the middle']];
for (const [name, launch] of [['chromium', launchChromium], ['firefox', launchFirefox]]) {
  const browser = await launch();
  const kinds = ['site', ...COPIES.map((c) => c.folder)];
  const times = {};
  for (const kind of kinds) times[kind] = Object.fromEntries(MEASURES.map(([measure]) => [measure, []]));
  const context = await browser.newContext();
  const tab = await context.newPage();
  // Each copy's first page unlocked once (each copy has a site key of its own).
  for (const { folder } of COPIES) {
    await tab.goto(`${base}/${folder}/index.html`);
    await tab.waitForFunction(() => !document.getElementById('zor-unlock').hidden, null, { timeout: 30_000 });
    await tab.fill('#zor-password', PASSWORD);
    await tab.click('#zor-open');
    await tab.waitForFunction(() => typeof window.zorShown === 'number', null, { timeout: 60_000 });
  }
  for (let i = 0; i < RUNS; i += 1) {
    for (const kind of i % 2 ? [...kinds].reverse() : kinds) {
      const gallery = await valueAfter(tab, `${base}/${kind}/gallery.html`, 'zorImages');
      times[kind].images.push(gallery.value);
      times[kind].imagesAfterShown.push(gallery.afterShown);
      const video = await videoTimes(tab, `${base}/${kind}/video.html`);
      for (const measure of ['playing', 'playingAfterShown', 'seek']) times[kind][measure].push(video[measure]);
    }
  }
  const runs = (list) => list.map((t) => t.toFixed(0)).join(', ');
  for (const [measure, label] of MEASURES) {
    const original = median(times.site[measure]);
    const parts = COPIES.map(({ name: copyName, folder }) => {
      const taken = median(times[folder][measure]);
      const paired = median(times[folder][measure].map((t, i) => t / times.site[measure][i]));
      return `${copyName} ${taken.toFixed(0)} ms (${(taken / original).toFixed(2)}x, run by run ${paired.toFixed(2)}x; `
        + `runs ${runs(times[folder][measure])})`;
    });
    console.log(`${name}, ${label}: original ${original.toFixed(0)} ms (runs ${runs(times.site[measure])}); ${parts.join('; ')}`);
  }
  await context.close();
  await browser.close();
}
server.close();
