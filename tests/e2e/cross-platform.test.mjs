// SPDX-License-Identifier: MIT
// Pages travel between systems: those written by the Windows zor.exe (run under wine) are told
// protected and restored byte for byte by the Linux zor and open with the password in Chromium
// and Firefox; those written by the Linux zor are told protected and restored byte for byte by
// zor.exe. Both formats, with a non-ASCII file name, content and password.
// ZOR_WINDOWS_BUILD_DIR names the Windows build (scripts/test-windows sets it; its zor.exe is in
// bin/, its wine prefix in wine/ unless WINEPREFIX says otherwise); without it the file is skipped.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import {
  fileUrl,
  forEachBrowser,
  openStrongWithPassword,
  openWithPassword,
  textOf,
  writeFile,
} from './harness.mjs';

const WINDOWS_BUILD = process.env.ZOR_WINDOWS_BUILD_DIR;

const NAME = 'Grüße-日本.html';
const PASSWORD = 'pässwort-Ω-7';
const SHOWN = 'Grüße aus Köln – 日本語のページ ✓';
const PAGE = '<html><head><meta charset="utf-8"><title>Übersicht</title></head>'
  + `<body><p id="t">${SHOWN}</p></body></html>`;

// The formats with the options that ask for them; the fewest iterations keep strong pages quick.
const FORMATS = [
  { format: 'classic', args: ['--classic'], open: openWithPassword },
  { format: 'strong', args: ['--iterations', '100000'], open: openStrongWithPassword },
];

function linuxZor() {
  const tool = process.env.ZOR_CLI
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'cli', 'zor'));
  assert.ok(tool && fs.existsSync(tool), 'set ZOR_CLI to the built Linux zor (or ZOR_BUILD_DIR)');
  return tool;
}

function windowsZor() {
  const tool = path.join(WINDOWS_BUILD, 'bin', 'zor.exe');
  assert.ok(fs.existsSync(tool), `${tool} is missing: build it with scripts/build-windows`);
  return tool;
}

// Runs a zor in `folder`, naming files relative to it (a Unix absolute path is no Windows path);
// the password, when given, from the environment. Returns the finished process.
function run(system, folder, args, password) {
  const env = { ...process.env };
  delete env.ZOR_PASSWORD;
  if (password !== undefined) env.ZOR_PASSWORD = password;
  let command = linuxZor();
  let commandArgs = args;
  if (system === 'windows') {
    Object.assign(env, {
      WINEPREFIX: process.env.WINEPREFIX || path.join(WINDOWS_BUILD, 'wine'),
      WINEDEBUG: '-all',
      // No menu entries or file associations in the user's desktop from wine.
      WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
    });
    command = 'wine';
    commandArgs = [windowsZor(), ...args];
  }
  return spawnSync(command, commandArgs, { cwd: folder, env, encoding: 'utf8' });
}

function succeeds(system, folder, args, password) {
  const result = run(system, folder, args, password);
  assert.equal(result.status, 0,
    `${system} zor ${args.join(' ')} ended with ${result.status}: ${result.stderr}${result.error ?? ''}`);
  return result;
}

// A folder of its own holding the original page under the non-ASCII name.
function folderWithOriginal(label) {
  const folder = path.dirname(writeFile(`${label}.txt`, '').path);
  const own = fs.mkdtempSync(path.join(folder, `${label}-`));
  fs.writeFileSync(path.join(own, NAME), PAGE);
  return own;
}

const OTHER = { windows: 'linux', linux: 'windows' };

describe('pages between Windows and Linux', { skip: WINDOWS_BUILD ? false : 'ZOR_WINDOWS_BUILD_DIR is not set: no Windows build to run under wine' }, () => {
  // For each format and writer: the folder with the page as written, and its bytes.
  const written = {};

  before(() => {
    for (const { format, args } of FORMATS) {
      for (const writer of ['windows', 'linux']) {
        const folder = folderWithOriginal(`${writer}-${format}`);
        succeeds(writer, folder, ['protect', '--no-backup', ...args, NAME], PASSWORD);
        written[`${writer}-${format}`] = { folder, bytes: fs.readFileSync(path.join(folder, NAME)) };
      }
    }
  });

  for (const { format } of FORMATS) {
    for (const writer of ['windows', 'linux']) {
      const reader = OTHER[writer];
      it(`a ${format} page written by the ${writer} zor is told ${format} and restored byte for byte by the ${reader} zor`, () => {
        const { folder, bytes } = written[`${writer}-${format}`];
        assert.notDeepEqual(bytes, Buffer.from(PAGE), 'the page was protected');
        // A copy to restore, so that the page as written stays for the browsers.
        const copy = fs.mkdtempSync(path.join(folder, 'restore-'));
        fs.writeFileSync(path.join(copy, NAME), bytes);

        const check = succeeds(reader, copy, ['check', '--format', NAME]);
        assert.equal(check.stdout, `${NAME}: stated (${format})\n`);
        succeeds(reader, copy, ['restore', '--no-backup', NAME], PASSWORD);
        assert.deepEqual(fs.readFileSync(path.join(copy, NAME)), Buffer.from(PAGE));
        assert.deepEqual(fs.readdirSync(copy), [NAME], 'nothing but the restored page is left');
      });
    }
  }

  forEachBrowser((browserName, browserTest) => {
    for (const { format, open } of FORMATS) {
      it(`the ${format} page written by zor.exe opens with the password`, async () => {
        const test = browserTest();
        const page = await test.newPage();
        await open(page, fileUrl(path.join(written[`windows-${format}`].folder, NAME)), PASSWORD);
        assert.equal(await textOf(page, 't'), SHOWN);
        assert.equal(await page.title(), 'Übersicht');
      });
    }
  });
});
