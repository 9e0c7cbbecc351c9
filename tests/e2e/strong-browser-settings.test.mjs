// SPDX-License-Identifier: MIT
// The strong page in browsers started with settings of their own: the new window with the popup
// blocker off and on, a host that is not a secure context (no WebCrypto: the page says why it
// cannot open), JavaScript off, and dark mode.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { forEachBrowser, promptTexts, textOf, unlockStrong } from './harness.mjs';
import { CONTENT, servedPage, strongPage } from './strong-fixtures.mjs';

// The window is opened once the key has been derived: the click's activation still stands then,
// so the browser allows it with its popup blocker off and on.
for (const popupBlocking of [false, true]) {
  forEachBrowser((browserName, browserTest) => describe(`new window, popup blocker ${popupBlocking ? 'on' : 'off'}`, () => {
    it('shows the content in the new window and leaves the prompt in place', async () => {
      const test = browserTest();
      const protectedPage = strongPage(CONTENT, { password: 'nw', newWindow: true, width: '400 ', height: '300 ' });
      const page = await test.newPage();
      await page.goto(protectedPage.url);
      const opened = test.nextWindow();
      await unlockStrong(page, 'nw');
      const shown = await opened;
      assert.ok(shown, 'no new window opened');
      assert.equal(await textOf(shown, 't'), 'Secret text: привет, 日本語');
      assert.equal(await shown.title(), 'Strong');
      assert.equal(await page.locator('#zor-password').count(), 1);
      assert.deepEqual(test.dialogs, []);
    });

    it('a refused window (open gives null) puts the content into the page itself', async () => {
      const test = browserTest();
      const protectedPage = strongPage(CONTENT, { password: 'nw', newWindow: true, width: '400 ', height: '300 ' });
      const page = await test.newPage();
      await page.goto(protectedPage.url);
      await page.evaluate(() => { window.open = () => null; });
      await unlockStrong(page, 'nw');
      assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
      assert.equal(await page.title(), 'Strong');
    });
  }), { popupBlocking });
}

// Another host name over plain http is not a secure context: WebCrypto is missing there.
describe('not a secure context', () => {
  const address = servedPage('insecure');

  forEachBrowser((browserName, browserTest) => {
    it('says in words why the page cannot open, and offers no password field', async () => {
      const test = browserTest();
      const page = await test.newPage();
      await page.goto(address('insecure.test'));
      const state = await page.evaluate(() => ({
        secure: window.isSecureContext,
        insecureShown: !document.getElementById('zor-insecure').hidden,
        formShown: !document.getElementById('zor-unlock').hidden,
        text: document.getElementById('zor-insecure').textContent,
      }));
      assert.equal(state.secure, false);
      assert.equal(state.insecureShown, true);
      assert.equal(state.formShown, false);
      assert.match(state.text, /secure \(https\) connections/);
    });
  }, {
    chromiumArgs: ['--host-resolver-rules=MAP insecure.test 127.0.0.1'],
    firefoxPrefs: { 'network.dns.localDomains': 'insecure.test' },
  });
});

// Without JavaScript the page says that it needs it.
forEachBrowser((browserName, browserTest) => describe('JavaScript off', () => {
  it('the noscript text is shown, and no form', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'nojs' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    const state = await page.evaluate(() => ({
      text: document.body.innerText,
      formShown: !document.getElementById('zor-unlock').hidden,
    }));
    assert.ok(state.text.includes(promptTexts().en.noscript), state.text);
    assert.equal(state.formShown, false);
  });
}), {
  chromiumArgs: ['--blink-settings=scriptEnabled=false'],
  firefoxPrefs: { 'javascript.enabled': false },
});

// A visitor whose system is in dark mode gets the prompt in dark colours.
forEachBrowser((browserName, browserTest) => describe('dark mode', () => {
  it('the prompt follows the dark colour scheme', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'dark' });
    const page = await test.newPage();
    // Chromium is told through Playwright's media emulation, Firefox through its preference below.
    if (browserName === 'chromium') await page.emulateMedia({ colorScheme: 'dark' });
    await page.goto(protectedPage.url);
    const colours = await page.evaluate(() => ({
      dark: window.matchMedia('(prefers-color-scheme: dark)').matches,
      body: getComputedStyle(document.body).backgroundColor,
      main: getComputedStyle(document.querySelector('main')).backgroundColor,
    }));
    assert.deepEqual(colours, { dark: true, body: 'rgb(24, 24, 27)', main: 'rgb(39, 39, 42)' });
  });
}), { firefoxPrefs: { 'layout.css.prefers-color-scheme.content-override': 0 } });
