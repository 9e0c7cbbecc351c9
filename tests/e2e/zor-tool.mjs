// SPDX-License-Identifier: MIT
// The built zor the browser tests run: ZOR_CLI, or the one in ZOR_BUILD_DIR.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

export function zorTool() {
  const tool = process.env.ZOR_CLI
    || (process.env.ZOR_BUILD_DIR && path.join(process.env.ZOR_BUILD_DIR, 'cli', 'zor'));
  assert.ok(tool && fs.existsSync(tool), 'set ZOR_CLI to the built zor (or ZOR_BUILD_DIR)');
  return tool;
}
