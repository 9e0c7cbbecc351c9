// SPDX-License-Identifier: MIT
// Each test site built once and protected by the built zor (`zor protect -r -o`) for the tests of
// one file, in a folder of its own removed when the process ends.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { SITE_NAMES, buildSite } from './build.mjs';
import { zorTool } from '../zor-tool.mjs';

// Builds every site and protects it with `password`; returns each copy's folder by site name.
export function protectedSites(password) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-generated-'));
  process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
  return Object.fromEntries(SITE_NAMES.map((name) => {
    const original = path.join(root, 'original', name);
    const copy = path.join(root, 'protected', name);
    buildSite(name, original);
    const result = spawnSync(zorTool(), ['protect', '-q', '--iterations', '100000', '-r', '-o', copy, original],
      { env: { ...process.env, ZOR_PASSWORD: password }, encoding: 'utf8' });
    assert.equal(result.status, 0, `zor protect failed on the ${name} site: ${result.stderr}`);
    return [name, copy];
  }));
}
