// SPDX-License-Identifier: MIT
// "create new window": the content goes into a window opened with the chosen features.
// Playwright's Chromium runs with the popup blocker off here; popup-blocker.test.mjs has it on.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  nextWindow,
  submitPassword,
  textOf,
  useBrowser,
  writeProtectedPage,
} from './harness.mjs';

const browserTest = useBrowser();

const CONTENT = '<html><head><title>In the window</title></head>'
  + '<body><p id="t">Shown in its own window</p></body></html>';

// What Chromium tells a page about its window.
function windowFacts(page) {
  return page.evaluate(() => ({
    innerWidth: window.innerWidth,
    innerHeight: window.innerHeight,
    bars: [menubar, toolbar, locationbar, statusbar, scrollbars, personalbar].map((bar) => bar.visible),
    hasOpener: window.opener !== null,
    readyState: document.readyState,
  }));
}

// Opens the page, enters the password and returns the window that shows the content.
async function openInNewWindow(test, protectedPage, password) {
  const page = await test.newPage();
  await page.goto(protectedPage.url);
  const opened = nextWindow(test.context);
  await submitPassword(page, password);
  const shown = await opened;
  assert.ok(shown, 'no new window opened');
  assert.equal(await textOf(shown, 't'), 'Shown in its own window');
  return { page, shown };
}

describe('new window', () => {
  it('shows the content in the new window and leaves the password form in place', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { password: 'nw', newWindow: true, width: '640 ', height: '480 ' });
    const { page, shown } = await openInNewWindow(test, protectedPage, 'nw');
    assert.equal(await shown.title(), 'In the window');
    assert.equal(await shown.textContent('a'), 'powered by Zor-html');
    await shown.waitForFunction(() => document.readyState === 'complete', null, { timeout: WAIT_MS });
    assert.equal(await page.locator('form[name="intpsw"]').count(), 1);
    assert.equal(await page.locator('#t').count(), 0);
    assert.deepEqual(test.dialogs, []);
  });

  // Chromium sizes the window's viewport from width and height, and reports every bar as
  // visible only when all of toolbar or location, menubar, resizable, scrollbars and status
  // are Yes; with any of them No it opens a popup whose bars all read as hidden.
  const FEATURES = [
    {
      name: 'every flag on, size as the masked edits give it',
      options: {
        width: '640 ', height: '480 ', toolbar: true, location: true, status: true,
        menubar: true, scrollbars: true, resizable: true,
      },
      size: [640, 480],
      barsVisible: true,
    },
    {
      name: 'toolbar and scrollbars only',
      options: { width: '520 ', height: '360 ', toolbar: true, scrollbars: true },
      size: [520, 360],
      barsVisible: false,
    },
    {
      name: 'every flag off',
      options: { width: '300 ', height: '200 ' },
      size: [300, 200],
      barsVisible: false,
    },
    {
      name: 'full screen ignores the size texts',
      options: {
        fullscreen: true, width: '300 ', height: '200 ', toolbar: true, location: true, status: true,
        menubar: true, scrollbars: true, resizable: true,
      },
      size: null,
      barsVisible: true,
    },
  ];
  for (const feature of FEATURES) {
    it(`opens the window with its features: ${feature.name}`, async () => {
      const test = browserTest();
      const protectedPage = writeProtectedPage(CONTENT, { password: 'nw', newWindow: true, ...feature.options });
      const { shown } = await openInNewWindow(test, protectedPage, 'nw');
      const facts = await windowFacts(shown);
      assert.deepEqual(facts.bars, Array(6).fill(feature.barsVisible));
      assert.equal(facts.hasOpener, true);
      if (feature.size) {
        assert.deepEqual([facts.innerWidth, facts.innerHeight], feature.size);
      } else {
        assert.notDeepEqual([facts.innerWidth, facts.innerHeight], [300, 200]);
      }
    });
  }

  it('an only-crypt page shows its content in the new window when the browser allows it', async () => {
    const test = browserTest();
    const protectedPage = writeProtectedPage(CONTENT, { onlyCrypt: true, newWindow: true, width: '400 ', height: '300 ' });
    const page = await test.newPage();
    const opened = nextWindow(test.context);
    await page.goto(protectedPage.url);
    const shown = await opened;
    assert.ok(shown, 'no new window opened');
    assert.equal(await textOf(shown, 't'), 'Shown in its own window');
    await shown.waitForFunction(() => document.readyState === 'complete', null, { timeout: WAIT_MS });
    // The page itself stays the black page; nothing is written into it.
    assert.equal(await page.locator('#t').count(), 0);
    assert.deepEqual(test.dialogs, []);
  });
});
