// SPDX-License-Identifier: MIT
// Debian's Firefox ESR driven by puppeteer-core over WebDriver BiDi, behind the small part of
// Playwright's interface that the tests use, so that one test body runs in both browsers.
import { EventEmitter } from 'node:events';
import puppeteer from 'puppeteer-core';

export const FIREFOX_PATH = process.env.ZOR_FIREFOX || '/usr/bin/firefox-esr';

// How long a call waits by default, as Playwright's own default would be far longer.
const DEFAULT_TIMEOUT_MS = 15_000;

// A document (a page's or a frame's) with Playwright's calls, answered by puppeteer's page or
// frame, which offer the same ones.
class FirefoxDocument {
  constructor(target) {
    this.target = target;
  }

  url() { return this.target.url(); }
  evaluate(fn, arg) { return this.target.evaluate(fn, arg); }

  waitForFunction(fn, arg, { timeout = DEFAULT_TIMEOUT_MS } = {}) {
    return this.target.waitForFunction(fn, { timeout, polling: 50 }, arg);
  }

  // Attached, not necessarily visible, as Playwright's { state: 'attached' }.
  waitForSelector(selector, { timeout = DEFAULT_TIMEOUT_MS } = {}) {
    return this.target.waitForSelector(selector, { timeout });
  }

  // Focuses the field and replaces its value, as Playwright's fill does.
  async fill(selector, text) {
    await this.target.waitForSelector(selector);
    await this.target.$eval(selector, (field, value) => {
      field.focus();
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }, text);
  }

  async click(selector) {
    await this.target.waitForSelector(selector);
    await this.target.click(selector);
  }

  locator(selector) {
    return { count: async () => (await this.target.$$(selector)).length };
  }
}

// A page with Playwright's calls, answered by puppeteer's page.
class FirefoxPage extends FirefoxDocument {
  constructor(page) {
    super(page);
    this.page = page;
    page.setDefaultTimeout(DEFAULT_TIMEOUT_MS);
  }

  on(event, handler) {
    this.page.on(event, handler);
    return this;
  }

  goto(url) { return this.page.goto(url); }
  title() { return this.page.title(); }
  close() { return this.page.close(); }

  async press(selector, key) {
    await this.page.waitForSelector(selector);
    await this.page.focus(selector);
    await this.page.keyboard.press(key);
  }

  // The page's frames, its own document's first, as Playwright's frames().
  frames() { return this.page.frames().map((frame) => new FirefoxDocument(frame)); }

  // Runs before any script of every document the page loads, as Playwright's does.
  addInitScript(fn, arg) { return this.page.evaluateOnNewDocument(fn, arg); }
}

// A browser context that, like Playwright's, emits 'page' for every page it opens, the
// windows that scripts open included.
class FirefoxContext extends EventEmitter {
  constructor(context) {
    super();
    this.context = context;
    this.known = new Map();
    context.on('targetcreated', (target) => {
      if (target.type() !== 'page') return;
      target.page().then((page) => { if (page) this.#adopt(page); }).catch(() => {});
    });
  }

  #adopt(page) {
    let wrapped = this.known.get(page);
    if (!wrapped) {
      wrapped = new FirefoxPage(page);
      this.known.set(page, wrapped);
      this.emit('page', wrapped);
    }
    return wrapped;
  }

  async newPage() {
    return this.#adopt(await this.context.newPage());
  }

  waitForEvent(event, { timeout = DEFAULT_TIMEOUT_MS } = {}) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.off(event, onEvent);
        reject(new Error(`no ${event} event within ${timeout} ms`));
      }, timeout);
      const onEvent = (value) => {
        clearTimeout(timer);
        resolve(value);
      };
      this.once(event, onEvent);
    });
  }

  close() {
    return this.context.close();
  }
}

// Launches headless Firefox ESR with a fresh profile. Like Playwright's Chromium, it starts with
// the popup blocker off; `popupBlocking: true` leaves it on, as a visitor's browser has it.
// `firefoxPrefs` adds preferences (names resolved to this machine, for instance).
// `userDataDir` keeps the profile in that folder, so that a later launch finds what this one
// stored; its default context (`profileContext`) is the one that uses it. `pid` is the browser's
// process (a test that stops it as a crash would).
export async function launchFirefox({ popupBlocking = false, firefoxPrefs = {}, userDataDir } = {}) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX_PATH,
    headless: true,
    ...(userDataDir ? { userDataDir } : {}),
    extraPrefsFirefox: {
      'dom.disable_open_during_load': popupBlocking,
      ...firefoxPrefs,
    },
  });
  return {
    newContext: async () => new FirefoxContext(await browser.createBrowserContext()),
    profileContext: () => new FirefoxContext(browser.defaultBrowserContext()),
    pid: browser.process()?.pid,
    close: () => browser.close(),
  };
}
