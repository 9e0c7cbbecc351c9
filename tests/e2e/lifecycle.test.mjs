// SPDX-License-Identifier: MIT
// Regression, the written document is never closed: after decoding, the document finishes
// loading, so the content's own DOMContentLoaded and load handlers run and the browser
// reports the page complete.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  nextWindow,
  submitPassword,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';

const browserTest = useBrowser();

// A page that fills its fields from its own handlers and writes part of itself, as many real
// pages do.
const CONTENT = `<html><head><meta charset="utf-8"><title>Events</title>
<script>
document.addEventListener('DOMContentLoaded', function () {
  document.getElementById('ready').value = 'ready';
});
window.addEventListener('load', function () {
  document.getElementById('loaded').value = 'loaded';
});
</script></head>
<body onload="document.getElementById('onload').value = 'body onload ran'">
<input id="ready" value="not ready"><input id="loaded" value="not loaded"><input id="onload" value="not loaded">
<script>document.write('<p id="written">written by the page</p>');</script>
</body></html>`;

const FILLED = {
  ready: 'ready', loaded: 'loaded', onload: 'body onload ran', written: 'written by the page', readyState: 'complete',
};

const MODES = [
  { name: 'password, same window', options: { password: 'events' } },
  { name: 'only crypt, same window', options: { onlyCrypt: true } },
  { name: 'password, new window', options: { password: 'events', newWindow: true, width: '400 ', height: '300 ' } },
  { name: 'only crypt, new window', options: { onlyCrypt: true, newWindow: true, width: '400 ', height: '300 ' } },
];

describe('the decoded document is closed', () => {
  for (const mode of MODES) {
    it(`runs the content's load and DOMContentLoaded handlers: ${mode.name}`, async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, mode.options);
      const page = await test.newPage();
      const opened = mode.options.newWindow ? nextWindow(test.context) : null;
      await page.goto(protectedPage.url);
      if (!mode.options.onlyCrypt) await submitPassword(page, mode.options.password);
      const shown = opened ? await opened : page;
      assert.ok(shown, 'no new window opened');
      await shown.waitForSelector('#onload', { state: 'attached', timeout: WAIT_MS });
      try {
        await shown.waitForFunction(() => document.readyState === 'complete'
          && document.getElementById('onload').value !== 'not loaded', null, { timeout: 3000 });
      } catch {
        // Reported below with what the page shows.
      }
      const state = await shown.evaluate(() => ({
        ready: document.getElementById('ready').value,
        loaded: document.getElementById('loaded').value,
        onload: document.getElementById('onload').value,
        written: document.getElementById('written')?.textContent,
        readyState: document.readyState,
      }));
      assert.deepEqual(state, FILLED);
      assert.equal(await shown.title(), 'Events');
    });
  }
});
