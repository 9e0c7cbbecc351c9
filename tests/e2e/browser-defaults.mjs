// SPDX-License-Identifier: MIT
// Chromium and Firefox ESR on a profile folder, with what the drivers change about where a
// page's values are written put back to the browsers' own defaults, so that a test of what the
// profile's files keep sees what a visitor's browser writes.
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS, CHROMIUM_PATH } from './harness.mjs';
import { launchFirefox } from './firefox.mjs';

// Playwright's own switches are left out (they turn the back/forward cache off, keep a profile
// alive after its last window, fake the system's keychain, among others): only these are given.
// The keyring: none is reachable in a test, so the password store is the one Chromium falls back
// to without one, named here so that a desktop's keyring does not change what the files hold.
function chromiumArgs(userDataDir) {
  return [...CHROMIUM_ARGS, '--headless', '--password-store=basic', `--user-data-dir=${userDataDir}`,
    '--remote-debugging-pipe', 'about:blank'];
}

// What puppeteer's profile changes that decides what Firefox keeps and gives back: crash
// recovery (off in puppeteer's profile, on by default) and the strict origin of file:// pages.
export const FIREFOX_DEFAULT_PREFS = {
  'browser.sessionstore.resume_from_crash': true,
  'security.fileuri.strict_origin_policy': true,
};

// Launches the browser on the profile in `userDataDir` (made on first use). Returns its one
// context (Playwright's, or the Firefox adapter's), the browser's process id, and the call that
// closes the browser as its user would.
export async function launchWithDefaults(browserName, userDataDir) {
  if (browserName === 'chromium') {
    const context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM_PATH,
      headless: true,
      ignoreDefaultArgs: true,
      args: chromiumArgs(userDataDir),
    });
    // Chromium's lock on the profile names its process: HOST-PID.
    const pid = Number(fs.readlinkSync(path.join(userDataDir, 'SingletonLock')).split('-').pop());
    return { context, pid, close: () => context.close() };
  }
  const browser = await launchFirefox({ userDataDir, firefoxPrefs: FIREFOX_DEFAULT_PREFS, popupBlocking: true });
  return { context: browser.profileContext(), pid: browser.pid, close: () => browser.close() };
}
