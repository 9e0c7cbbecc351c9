// SPDX-License-Identifier: MIT
// The protection job end to end: a file protected in place on disk by the engine's job (through
// the command-line front end `zor protect`, which runs it as the window's "go!" does), then
// opened in Chromium.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import {
  contentRoom,
  fileUrl,
  openWithPassword,
  textOf,
  useBrowser,
  writeFile,
} from './harness.mjs';
import { zorTool } from './zor-tool.mjs';

const browserTest = useBrowser();

const PAGE = '<html><head><title>Job page</title></head>'
  + '<body><p id="t">Protected on disk, read in the browser.</p></body></html>';

// Runs the job on the file in place, writing the classic page as the window does by default.
// The password goes through standard input.
function protectInPlace(filePath, { password, onlyCrypt = false, backup = true } = {}) {
  const args = ['protect', '--quiet', '--classic'];
  args.push(...(onlyCrypt ? ['--only-crypt'] : ['--password-file', '-']));
  if (!backup) args.push('--no-backup');
  args.push(filePath);
  const result = spawnSync(zorTool(), args, { input: onlyCrypt ? '' : `${password}\n`, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor protect failed: ${result.stderr}`);
}

describe('a file protected by the job', () => {
  it('shows its original content after the right password, the backup holding the file as it was', async () => {
    const test = browserTest();
    const file = writeFile('job.html', PAGE);
    protectInPlace(file.path, { password: 'Job-Secret-7' });
    assert.equal(fs.readFileSync(`${file.path}.BAK`, 'latin1'), PAGE);
    assert.ok(fs.readFileSync(file.path, 'latin1').startsWith('<html>\n<head>\n'));

    const page = await test.newPage();
    await openWithPassword(page, file.url, 'Job-Secret-7');
    assert.equal(await textOf(page, 't'), 'Protected on disk, read in the browser.');
    assert.equal(await page.title(), 'Job page');
    assert.deepEqual(test.dialogs, []);
  });

  it('decodes itself on load with "only crypt"', async () => {
    const test = browserTest();
    const file = writeFile('job-only-crypt.html', PAGE);
    protectInPlace(file.path, { onlyCrypt: true, backup: false });
    assert.equal(fs.existsSync(`${file.path}.BAK`), false);

    const page = await test.newPage();
    await page.goto(file.url);
    assert.equal(await textOf(page, 't'), 'Protected on disk, read in the browser.');
    assert.deepEqual(test.dialogs, []);
  });

  it('holds the largest file the job accepts, whole', async () => {
    const test = browserTest();
    const head = '<html><body><p id="t">first</p><!--';
    const tail = '--><p id="e">last</p></body></html>';
    const room = contentRoom();
    const original = head + 'x'.repeat(room - head.length - tail.length) + tail;
    assert.equal(original.length, room);
    const file = writeFile('job-largest.html', original);
    protectInPlace(file.path, { password: 'big', backup: false });
    assert.ok(fs.statSync(file.path).size > 2 * room, 'the page carries every byte as two digits');

    const page = await test.newPage();
    await openWithPassword(page, file.url, 'big');
    assert.equal(await textOf(page, 't'), 'first');
    assert.equal(await textOf(page, 'e'), 'last');
  });

  it('protects the file a symbolic link points to and leaves the link a link', async () => {
    const test = browserTest();
    const target = writeFile('job-target.html', PAGE);
    const link = path.join(path.dirname(target.path), `link-to-${path.basename(target.path)}`);
    fs.symlinkSync(path.basename(target.path), link);
    protectInPlace(link, { password: 'linked' });
    assert.ok(fs.lstatSync(link).isSymbolicLink());
    assert.equal(fs.readFileSync(`${target.path}.BAK`, 'latin1'), PAGE);

    const page = await test.newPage();
    await openWithPassword(page, fileUrl(link), 'linked');
    assert.equal(await textOf(page, 't'), 'Protected on disk, read in the browser.');
  });
});
