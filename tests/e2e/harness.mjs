// SPDX-License-Identifier: MIT
// Shared pieces of the browser tests: one browser per test file (or per browser's describe
// block), a fresh context per test whose page errors, console errors and dialogs are collected,
// and protected pages written by the engine through the test tool (ZOR_TESTPAGE).
// Chromium is driven by playwright-core, Firefox ESR by puppeteer-core over WebDriver BiDi; both
// are Debian's own builds, never downloaded.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe } from 'node:test';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { launchFirefox } from './firefox.mjs';
import { zorTool } from './zor-tool.mjs';

export const BROWSERS = ['chromium', 'firefox'];

export const CHROMIUM_PATH = process.env.ZOR_CHROMIUM || '/usr/bin/chromium';
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

// How long a test waits for something the page does by itself (decoding, a new window, a timer).
export const WAIT_MS = 15_000;

// Launches headless Chromium with a fresh profile. Playwright turns the popup blocker off;
// `popupBlocking: true` leaves it on, as a visitor's browser has it.
// `chromiumArgs` adds command-line switches (a host-resolver rule, for instance).
export function launchChromium({ popupBlocking = false, chromiumArgs = [] } = {}) {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS, ...chromiumArgs],
    ignoreDefaultArgs: popupBlocking ? ['--disable-popup-blocking'] : [],
  });
}

// Launches a browser on the profile in `userDataDir` (made on first use) and returns its one
// context, whose storage outlives the browser, and the call that closes both.
export async function launchWithProfile(browserName, userDataDir) {
  if (browserName === 'chromium') {
    const context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM_PATH,
      headless: true,
      args: CHROMIUM_ARGS,
    });
    return { context, close: () => context.close() };
  }
  const browser = await launchFirefox({ userDataDir });
  return { context: browser.profileContext(), close: () => browser.close() };
}

function launchBrowser(browserName, options) {
  if (browserName === 'chromium') return launchChromium(options);
  if (browserName === 'firefox') return launchFirefox(options);
  throw new Error(`unknown browser ${browserName}`);
}

// What one test saw: every page of its context adds its page errors, console errors and dialogs.
// `context` is Playwright's BrowserContext, or the Firefox adapter's, which emits the same
// 'page' event with pages that offer the same calls.
export class BrowserTest {
  constructor(context, browserName = 'chromium') {
    this.context = context;
    this.browserName = browserName;
    this.errors = [];
    this.dialogs = [];
    this.pages = [];
    context.on('page', (page) => this.#watch(page));
  }

  #watch(page) {
    this.pages.push(page);
    page.on('pageerror', (error) => this.errors.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') this.errors.push(`console error: ${message.text()}`);
    });
    page.on('dialog', async (dialog) => {
      this.dialogs.push({ type: dialog.type(), message: dialog.message() });
      await dialog.accept().catch(() => {});
    });
  }

  newPage() {
    return this.context.newPage();
  }

  // Resolves with the next window the context opens, or null after `timeout`.
  nextWindow(timeout = WAIT_MS) {
    return nextWindow(this.context, timeout);
  }

  // Waits until `count` dialogs have been shown.
  async waitForDialogs(count = 1, timeout = WAIT_MS) {
    const end = Date.now() + timeout;
    while (this.dialogs.length < count) {
      if (Date.now() > end) assert.fail(`expected ${count} dialog(s), saw ${JSON.stringify(this.dialogs)}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return this.dialogs;
  }

  // Takes the collected errors that `matches` accepts out of the list (for tests that expect them).
  takeErrors(matches) {
    const taken = this.errors.filter(matches);
    this.errors = this.errors.filter((error) => !matches(error));
    return taken;
  }
}

// Registers the hooks of a test file (or of the describe block it is called in): one browser,
// a fresh context for each test, and after each test the assertion that no page error or
// console error occurred. `browser` is 'chromium' (the default) or 'firefox'.
// Returns a function that gives the running test's BrowserTest.
// `chromiumContext` holds Playwright's context options for Chromium ({ locale: 'de-DE' }, for
// instance); Firefox takes the same settings as preferences (`firefoxPrefs`) at its launch.
export function useBrowser({ browser: browserName = 'chromium', chromiumContext = {}, ...options } = {}) {
  let browser;
  let current;
  before(async () => {
    browser = await launchBrowser(browserName, options);
  });
  after(async () => {
    await browser?.close();
  });
  beforeEach(async () => {
    current = new BrowserTest(await browser.newContext(browserName === 'chromium' ? chromiumContext : undefined),
      browserName);
  });
  afterEach(async () => {
    const seen = current;
    current = undefined;
    await seen.context.close();
    assert.deepEqual(seen.errors, [], 'page errors or console errors');
  });
  return () => {
    assert.ok(current, 'no browser context: call inside a test');
    return current;
  };
}

// One describe block per browser, each with its own browser and hooks: `body(browserName,
// browserTest)` registers the tests, which then run in Chromium and in Firefox alike.
export function forEachBrowser(body, options = {}) {
  for (const browserName of BROWSERS) {
    describe(browserName, () => {
      body(browserName, useBrowser({ ...options, browser: browserName }));
    });
  }
}

// A folder of its own for the files of one test file, removed when the process ends.
const workDirectory = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-e2e-'));
process.on('exit', () => fs.rmSync(workDirectory, { recursive: true, force: true }));
let fileCounter = 0;

export function fileUrl(filePath) {
  return pathToFileURL(filePath).href;
}

// Writes bytes (a Buffer or a UTF-8 string) to a new file and returns its path and URL.
export function writeFile(name, bytes) {
  fileCounter += 1;
  const filePath = path.join(workDirectory, `${fileCounter}-${name}`);
  fs.writeFileSync(filePath, bytes);
  return { path: filePath, url: fileUrl(filePath) };
}

function testTool() {
  const tool = process.env.ZOR_TESTPAGE
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'tests', 'e2e', 'zor_testpage'));
  assert.ok(tool && fs.existsSync(tool), 'set ZOR_TESTPAGE to the built zor_testpage (or ZOR_BUILD_DIR)');
  return tool;
}

function runTestTool(args, password, encoding = 'latin1') {
  const env = { ...process.env };
  delete env.ZOR_TEST_PASSWORD;
  if (password !== undefined) env.ZOR_TEST_PASSWORD = password;
  return spawnSync(testTool(), args, { env, encoding, maxBuffer: 64 * 1024 * 1024 });
}

// What the test tool prints as JSON (UTF-8), read once.
const printed = new Map();
function printedByTestTool(flag) {
  if (!printed.has(flag)) {
    const result = runTestTool([flag], undefined, 'utf8');
    assert.equal(result.status, 0, `zor_testpage failed: ${result.stderr}`);
    printed.set(flag, JSON.parse(result.stdout));
  }
  return printed.get(flag);
}

// "--no-status-text" is the page option noStatusText.
function optionKey(name) {
  return name.replace(/^--/, '').replace(/-(.)/g, (dash, letter) => letter.toUpperCase());
}

// Command-line flags of the test tool for the page options below: zor protect's own options,
// listed by the tool, each by its name in camelCase (a flag when true, else `--name=value`).
function optionFlags(options) {
  const pageOptions = printedByTestTool('--print-options');
  const known = new Set(['password', 'strong', 'link', ...pageOptions.map(({ name }) => optionKey(name))]);
  const unknown = Object.keys(options).filter((key) => !known.has(key));
  assert.deepEqual(unknown, [], 'options that are no page option');
  const flags = [];
  if (options.link) flags.push('--link');
  // zor writes the strong page unless told otherwise; these tests ask for it by name.
  if (!options.strong && !options.onlyCrypt) flags.push('--classic');
  for (const { name, value } of pageOptions) {
    const given = options[optionKey(name)];
    if (given === undefined || name === '--classic' || name === '--comments') continue;
    if (value === 'flag') {
      if (given) flags.push(name);
    } else {
      flags.push(`${name}=${given}`);
    }
  }
  // The comments' bytes go through a file, line ends and all.
  if (options.comments !== undefined) {
    flags.push('--comments-file', writeFile('comments.txt', options.comments).path);
  }
  return flags;
}

// Protects `original` (a Buffer or a UTF-8 string) with the engine. Options: password (UTF-8
// text, required unless onlyCrypt), strong (the strong page, 100,000 iterations unless
// `iterations` says otherwise; else the classic page), comments (bytes or text), and zor
// protect's page options by their names in camelCase: onlyCrypt, newWindow, width, height,
// toolbar, noContextMenu, timer ('M:S'), timerUrl, credit (the "powered by" line, which zor
// leaves out unless asked), remember ('off', 'session' or days), lang (a tag), title (UTF-8
// text), and so on; link (a strong page gets a link slot as well).
// Returns { path, url, original: { path, url } }, and with link the link's fragment
// ('#zor-link=SECRET') as `link`.
export function writeProtectedPage(original, options = {}) {
  const source = writeFile('original.html', original);
  const target = path.join(workDirectory, `${++fileCounter}-protected.html`);
  const result = runTestTool(['--in', source.path, '--out', target, ...optionFlags(options)], options.password);
  assert.equal(result.status, 0, `zor_testpage failed: ${result.stderr}`);
  const written = { path: target, url: fileUrl(target), original: source };
  if (options.link) {
    assert.match(result.stdout, /^zor-link=[A-Za-z0-9_-]{22}\n$/);
    written.link = `#${result.stdout.trim()}`;
  }
  return written;
}

// What the strong prompt says in each language, from the engine's table: { en: { dir: 'ltr',
// title, password, open, opening, wrong, remember, link, insecure, noscript }, de: ... }.
export function promptTexts() {
  return printedByTestTool('--print-prompt-texts');
}

// The engine's cipher alphabet, as the test tool prints it.
export function cipherAlphabet() {
  const result = runTestTool(['--print-alphabet']);
  assert.equal(result.status, 0, `zor_testpage failed: ${result.stderr}`);
  return result.stdout;
}

// How many content bytes fit in the content buffer beside the add-ons of these options.
export function contentRoom(options = {}) {
  const result = runTestTool(['--print-room', ...optionFlags(options)]);
  assert.equal(result.status, 0, `zor_testpage failed: ${result.stderr}`);
  return Number(result.stdout.trim());
}

// Runs the test tool and returns its exit status (for refusals).
export function protectStatus(original, options = {}) {
  const source = writeFile('original.html', original);
  const target = path.join(workDirectory, `${++fileCounter}-protected.html`);
  return runTestTool(['--in', source.path, '--out', target, ...optionFlags(options)], options.password).status;
}

// Changes one hexadecimal digit of the enciphered content, as a damaged download would.
export function damageProtectedPage(filePath) {
  const page = fs.readFileSync(filePath, 'latin1');
  const start = page.indexOf('var html = "') + 'var html = "'.length + 10;
  const digit = page[start];
  const other = digit === '0' ? '1' : '0';
  fs.writeFileSync(filePath, page.slice(0, start) + other + page.slice(start + 1), 'latin1');
}

// Types the password into the page's form and presses "Ok!".
export async function submitPassword(page, password) {
  await page.fill('form[name="intpsw"] input[name="pass"]', password);
  await page.click('form[name="intpsw"] input[type="button"][value="Ok!"]');
}

// Opens a password-mode page and enters the password; resolves once the form is gone.
export async function openWithPassword(page, url, password) {
  await page.goto(url);
  await submitPassword(page, password);
  await page.waitForFunction(() => !document.forms.intpsw, null, { timeout: WAIT_MS });
}

// The strong page's prompt, once its script has shown it.
export async function waitForStrongPrompt(page) {
  await page.waitForFunction(() => !document.getElementById('zor-unlock').hidden, null, { timeout: WAIT_MS });
}

// Types the password into the strong page's prompt and unlocks with the button, or with Enter.
export async function unlockStrong(page, password, how = 'button') {
  await page.fill('#zor-password', password);
  if (how === 'enter') await page.press('#zor-password', 'Enter');
  else await page.click('#zor-open');
}

// Opens a strong page and unlocks it; resolves once the prompt is gone.
export async function openStrongWithPassword(page, url, password) {
  await page.goto(url);
  await waitForStrongPrompt(page);
  await unlockStrong(page, password);
  await page.waitForFunction(() => !document.getElementById('zor-unlock'), null, { timeout: WAIT_MS });
}

// The text of the element with id `id` once it exists.
export async function textOf(page, id) {
  const element = await page.waitForSelector(`#${id}`, { state: 'attached', timeout: WAIT_MS });
  return element.evaluate((node) => node.textContent);
}

// Resolves with the next page (window) the context opens, or null after `timeout`.
export function nextWindow(context, timeout = WAIT_MS) {
  return context.waitForEvent('page', { timeout }).catch(() => null);
}

// Serves the files below `folder` over http on 127.0.0.1 (a port of its own, so another origin
// than any other server's) with `headers` added to every answer (a Content-Security-Policy, for
// instance). Nothing is cached: a page written again is the one the browser gets next.
// Resolves with { origin, url(file), close() }.
export async function serveFolder(folder, headers = {}) {
  const server = http.createServer((request, response) => {
    const wanted = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(folder, wanted);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      // The browser asks for a favicon by itself.
      response.writeHead(wanted === '/favicon.ico' ? 204 : 404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html', 'cache-control': 'no-store', ...headers })
      .end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: (file) => `${origin}/${file}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Runs the built zor with ZOR_PASSWORD set only when `password` is given, in `cwd`; returns
// the finished process (its status, stdout and stderr as UTF-8).
export function runZor(args, { password, input = '', cwd } = {}) {
  const env = { ...process.env };
  delete env.ZOR_PASSWORD;
  if (password !== undefined) env.ZOR_PASSWORD = password;
  return spawnSync(zorTool(), args, { env, input, cwd, encoding: 'utf8' });
}
