// SPDX-License-Identifier: MIT
// The visitor's wait on a strong page: from the password entered (the button pressed) to the
// content shown, for the largest content a page can hold, at the default 600,000 iterations,
// in Chromium and in Firefox on this machine. Not a test: run it by hand, with the browser
// tests' packages installed (`npm ci` in tests/e2e) and zor_testpage built:
//
//   ZOR_BUILD_DIR=build node bench/browser_unlock.mjs [runs]
//
// Prints, per browser, each run's time and the median. The target is under one second.
import { launchChromium, contentRoom, writeProtectedPage } from '../tests/e2e/harness.mjs';
import { launchFirefox } from '../tests/e2e/firefox.mjs';

const RUNS = Number(process.argv[2] || 5);
const PASSWORD = 'bench-password';

function largestContent() {
  const room = contentRoom({ strong: true });
  const head = '<html><head><title>Largest</title></head><body><p>start</p><div>';
  const tail = '</div><p id="end">end</p></body></html>';
  const words = 'protected page text with <b>some</b> markup ';
  let body = '';
  while (body.length < room - head.length - tail.length) body += words;
  return head + body.slice(0, room - head.length - tail.length) + tail;
}

// Milliseconds from the press of the button to the content's last element being there, taken
// inside the page: the window stays the same while its document is rewritten.
async function unlockTime(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('zor-unlock').hidden, null, { timeout: 30_000 });
  await page.fill('#zor-password', PASSWORD);
  await page.evaluate(() => {
    document.getElementById('zor-unlock').addEventListener('submit', () => {
      window.zorPressed = performance.now();
    }, true);
  });
  await page.click('#zor-open');
  await page.waitForFunction(() => document.getElementById('end') !== null, null, { timeout: 60_000 });
  return page.evaluate(() => performance.now() - window.zorPressed);
}

// The part no page can avoid: the browser's own PBKDF2 at 600,000 iterations, alone. Each run
// derives with a salt of its own, as each unlocks a page of its own: Firefox keeps the last
// derivations it made and gives the same one again at once.
async function derivationTime(page, url) {
  await page.goto(url);
  return page.evaluate(async () => {
    const started = performance.now();
    const key = await crypto.subtle.importKey('raw', new TextEncoder().encode('x'), 'PBKDF2', false, ['deriveBits']);
    await crypto.subtle.deriveBits({ name: 'PBKDF2', salt: crypto.getRandomValues(new Uint8Array(16)), iterations: 600000,
      hash: 'SHA-256' }, key, 256);
    return performance.now() - started;
  });
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return `${times.map((t) => t.toFixed(0)).join(', ')} ms (median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)})`;
}

const content = largestContent();
const protectedPage = () => writeProtectedPage(content, { strong: true, password: PASSWORD, iterations: '600000' });
console.log(`largest strong page: ${content.length} content bytes, 600,000 iterations`);

for (const [name, launch] of [['chromium', launchChromium], ['firefox', launchFirefox]]) {
  const browser = await launch();
  try {
    const times = [];
    for (let run = 0; run < RUNS; run += 1) {
      const context = await browser.newContext();
      const page = await context.newPage();
      times.push(await unlockTime(page, protectedPage().url));
      await context.close();
    }
    const derivations = [];
    const anyPage = protectedPage();
    for (let run = 0; run < RUNS; run += 1) {
      const context = await browser.newContext();
      derivations.push(await derivationTime(await context.newPage(), anyPage.url));
      await context.close();
    }
    console.log(`${name}: password to content ${summary(times)}; PBKDF2 alone ${summary(derivations)}`);
  } finally {
    await browser.close();
  }
}
