// SPDX-License-Identifier: MIT
// The whole road through the window: an ordinary page chosen with "open", a password typed and
// options ticked, "go!", the written page opened in Chromium with that password, and the page
// chosen again, now "stated". The window is the real one, driven on the offscreen platform by
// window_drive (ui/tests).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import {
  WAIT_MS, forEachBrowser, openStrongWithPassword, openWithPassword, promptTexts, textOf, unlockStrong,
  waitForStrongPrompt, writeFile,
} from './harness.mjs';

const PAGE = '<html><head><title>Window page</title></head>'
  + '<body><p id="t">Chosen, protected and read again.</p></body></html>';

// A build without the window (ZOR_BUILD_UI=OFF) has no driver: the test is skipped there.
function windowBuilt() {
  const cache = process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'CMakeCache.txt');
  return !(cache && fs.existsSync(cache) && /^ZOR_BUILD_UI:BOOL=OFF$/m.test(fs.readFileSync(cache, 'utf8')));
}

function windowDriver() {
  const driver = process.env.ZOR_WINDOW_DRIVE
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'ui', 'tests', 'window_drive'));
  assert.ok(driver && fs.existsSync(driver), 'set ZOR_WINDOW_DRIVE to the built window_drive (or ZOR_BUILD_DIR)');
  return driver;
}

// Runs the driver and returns what the window showed, as an object of name -> values.
function driveWindow(mode, filePath, password) {
  const result = spawnSync(windowDriver(), [mode, filePath], {
    input: password === undefined ? '' : `${password}\n`,
    encoding: 'utf8',
    env: process.env,
    timeout: 60_000,
  });
  assert.equal(result.status, 0, `window_drive ${mode} failed: ${result.stderr}`);
  const shown = {};
  for (const line of result.stdout.split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) (shown[line.slice(0, at)] ??= []).push(line.slice(at + 1));
  }
  return shown;
}

// The strong page (the window's default) and the classic page each open with the typed password.
async function openAsWritten(page, url, password, strong) {
  if (!strong) {
    await openWithPassword(page, url, password);
    return;
  }
  await openStrongWithPassword(page, url, password);
}

forEachBrowser((browserName, browserTest) => describe('the window, from choosing a page to reading it in the browser', () => {
  for (const { mode, strong } of [{ mode: 'protect', strong: true }, { mode: 'protect-classic', strong: false }]) {
    it(`protects the chosen page (${strong ? 'strong' : 'classic'}) with the typed password and shows it "stated" when chosen again`, {
      skip: !windowBuilt() && 'the window is not built (ZOR_BUILD_UI=OFF)',
    }, async () => {
      const test = browserTest();
      const file = writeFile('window.html', PAGE);
      const password = 'Gö-Secret-5';

      const first = driveWindow(mode, file.path, password);
      assert.equal(first.question, undefined, `the window asked ${first.question}`);
      assert.deepEqual(first.zorstatedold, ['not stated']);
      assert.deepEqual(first.zorstatednew, ['stated']);
      assert.deepEqual(first.testhtml, ['shown']);
      assert.equal(first.message, undefined, `the window showed ${first.message}`);
      const format = strong ? 'strong' : 'classic';
      assert.ok(first.status[0].startsWith(`${path.basename(file.path)} protected (${format}); `), first.status[0]);
      assert.equal(fs.readFileSync(`${file.path}.BAK`, 'latin1'), PAGE);
      assert.equal(first.filesizenew[0], String(fs.statSync(file.path).size));

      const page = await test.newPage();
      await openAsWritten(page, file.url, password, strong);
      assert.equal(await textOf(page, 't'), 'Chosen, protected and read again.');
      assert.equal(await page.title(), 'Window page');
      // "insert comments": the two lines of the memo in one alert.
      const dialogs = await test.waitForDialogs(1);
      assert.deepEqual(dialogs, [{ type: 'alert', message: 'first line\nsecond line' }]);
      // "disabled right button": the context menu is refused.
      const refused = await page.evaluate(() => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        return !document.body.dispatchEvent(event);
      });
      assert.equal(refused, true);

      const second = driveWindow('inspect', file.path);
      assert.deepEqual(second.PathFile, [file.path]);
      assert.deepEqual(second.zorstatedold, ['stated']);
    });
  }

  // The field takes a passphrase whole: the page refuses its first 32 characters and opens with
  // all 38 that were typed.
  it('writes a strong page that opens with exactly the 38-character passphrase typed', {
    skip: !windowBuilt() && 'the window is not built (ZOR_BUILD_UI=OFF)',
  }, async () => {
    const test = browserTest();
    const file = writeFile('passphrase.html', PAGE);
    const passphrase = 'seven wooden ladders lean on a quiet b';
    assert.equal(passphrase.length, 38);

    const shown = driveWindow('protect', file.path, passphrase);
    assert.equal(shown.question, undefined, `the window asked ${shown.question}`);
    assert.equal(shown.message, undefined, `the window showed ${shown.message}`);
    assert.deepEqual(shown.zorstatednew, ['stated']);

    const page = await test.newPage();
    await page.goto(file.url);
    await waitForStrongPrompt(page);
    await unlockStrong(page, passphrase.slice(0, 32));
    await page.waitForFunction((wrong) => document.getElementById('zor-message').textContent === wrong,
      promptTexts().en.wrong, { timeout: WAIT_MS });
    await unlockStrong(page, passphrase);
    await page.waitForFunction(() => !document.getElementById('zor-unlock'), null, { timeout: WAIT_MS });
    assert.equal(await textOf(page, 't'), 'Chosen, protected and read again.');
  });
}));
