// SPDX-License-Identifier: MIT
// Pages written by the command-line front end `zor protect`, opened in Chromium: the password
// from each of its sources opens them, and the options given on the command line act there.
// With a password zor writes the strong page unless --classic asks for the classic one.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import {
  fileUrl,
  nextWindow,
  submitPassword,
  textOf,
  unlockStrong,
  useBrowser,
  writeFile,
} from './harness.mjs';
import { zorTool } from './zor-tool.mjs';

const browserTest = useBrowser();

const PAGE = '<html><head><meta charset="utf-8"><title>From zor</title></head>'
  + '<body><p id="t">Written by zor protect – geöffnet.</p></body></html>';
const SHOWN = 'Written by zor protect – geöffnet.';

// Runs zor with ZOR_PASSWORD set only when `password` is given; returns the finished process.
function zor(args, { password, input = '' } = {}) {
  const env = { ...process.env };
  delete env.ZOR_PASSWORD;
  if (password !== undefined) env.ZOR_PASSWORD = password;
  const result = spawnSync(zorTool(), args, { env, input, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor ${args.join(' ')} failed: ${result.stderr}`);
  return result;
}

// The fewest iterations zor takes keep the strong pages quick to open here.
const QUICK = ['--iterations', '100000'];

describe('pages written by zor protect', () => {
  it('a non-ASCII password from the environment opens the page; a wrong one is refused; the comments show', async () => {
    const test = browserTest();
    const file = writeFile('cli.html', PAGE);
    zor(['protect', '--no-backup', '--classic', '--comments', 'first line\nsecond "line"', file.path],
      { password: 'pässwört-1' });

    const page = await test.newPage();
    await page.goto(file.url);
    await submitPassword(page, 'passwort-1');
    await test.waitForDialogs(1);
    assert.equal(test.dialogs[0].message, 'password wrong...');
    await submitPassword(page, 'pässwört-1');
    await page.waitForFunction(() => !document.forms.intpsw);
    assert.equal(await textOf(page, 't'), SHOWN);
    await test.waitForDialogs(2);
    assert.equal(test.dialogs[1].message, 'first line\nsecond "line"');
  });

  it('the printed random password opens every (strong) page written into the output folder', async () => {
    const test = browserTest();
    const source = writeFile('site-a.html', PAGE);
    const folder = path.join(path.dirname(source.path), `cli-site-${process.pid}`);
    fs.mkdirSync(path.join(folder, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'sub', 'b.htm'), PAGE);
    const output = `${folder}-out`;
    const result = zor(['protect', '-q', '--random-password', ...QUICK, '-r', folder, '-o', output]);
    const password = result.stdout.trim();
    assert.match(password, /^[0-9a-zA-Z/-]{20,}$/, 'a strong page gets a long password');
    assert.equal(fs.readFileSync(path.join(folder, 'sub', 'b.htm'), 'utf8'), PAGE, 'the original stays');

    const page = await test.newPage();
    await page.goto(fileUrl(path.join(output, 'sub', 'b.htm')));
    await unlockStrong(page, password);
    assert.equal(await textOf(page, 't'), SHOWN);
    assert.equal(await page.title(), 'From zor');
  });

  it('--password-file - and --new-window: the content opens in a window of the size given', async () => {
    const test = browserTest();
    const file = writeFile('cli-window.html', PAGE);
    zor(['protect', '--no-backup', ...QUICK, '--password-file', '-', '--new-window', '--width', '420', '--height', '310',
      file.path], { input: 'from-stdin\nnot this line\n' });

    const page = await test.newPage();
    await page.goto(file.url);
    const opened = nextWindow(test.context);
    await unlockStrong(page, 'from-stdin');
    const shown = await opened;
    assert.ok(shown, 'no new window opened');
    assert.equal(await textOf(shown, 't'), SHOWN);
    const size = await shown.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    assert.deepEqual(size, { width: 420, height: 310 });
  });

  it('--only-crypt with --no-context-menu decodes on load and blocks the context menu', async () => {
    const test = browserTest();
    const file = writeFile('cli-only-crypt.html', PAGE);
    zor(['protect', '--no-backup', '--only-crypt', '--no-context-menu', file.path]);

    const page = await test.newPage();
    await page.goto(file.url);
    assert.equal(await textOf(page, 't'), SHOWN);
    const allowed = await page.evaluate(() => document.getElementById('t').dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
    assert.equal(allowed, false, 'the context menu event was not cancelled');
    assert.deepEqual(test.dialogs, []);
  });
});
