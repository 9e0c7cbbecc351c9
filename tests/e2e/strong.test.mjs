// SPDX-License-Identifier: MIT
// The strong page in Chromium and Firefox: WebCrypto opens it with the right password only,
// the prompt behaves (button, Enter, inline "wrong password", working state), the content is
// shown as the classic page shows it (add-ons), also over http from 127.0.0.1. The tests that
// need a browser started with settings of its own are in strong-browser-settings.test.mjs.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  contentRoom,
  forEachBrowser,
  promptTexts,
  textOf,
  unlockStrong,
  waitForStrongPrompt,
  writeFile,
} from './harness.mjs';
import { CONTENT, servedPage, strongPage } from './strong-fixtures.mjs';

async function openStrong(page, url, password, how) {
  await page.goto(url);
  await waitForStrongPrompt(page);
  await unlockStrong(page, password, how);
}

const ENGLISH = promptTexts().en;

async function waitForWrongPassword(page) {
  await page.waitForFunction((wrong) => document.getElementById('zor-message')?.textContent === wrong,
    ENGLISH.wrong, { timeout: WAIT_MS });
}

// The prompt after a refused password: the field focused and marked, the button back.
function promptState(page) {
  return page.evaluate(() => ({
    focused: document.activeElement?.id,
    invalid: document.getElementById('zor-password').getAttribute('aria-invalid'),
    disabled: document.getElementById('zor-open').disabled,
    caption: document.getElementById('zor-open').textContent,
  }));
}

forEachBrowser((browserName, browserTest) => {
  it('the right password shows the content, with the button', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'right' });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'right');
    assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
    assert.equal(await page.title(), 'Strong');
    assert.equal(await page.evaluate(() => document.getElementById('zor-password')), null);
    assert.deepEqual(test.dialogs, []);
  });

  it('a wrong password is said inline, with no alert, and the right one then opens', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'right' });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'wrong');
    await waitForWrongPassword(page);
    assert.deepEqual(await promptState(page),
      { focused: 'zor-password', invalid: 'true', disabled: false, caption: ENGLISH.open });
    assert.equal(await page.locator('#t').count(), 0);
    await unlockStrong(page, 'right');
    assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
    assert.deepEqual(test.dialogs, []);
  });

  // The field is a text field until the prompt shows (a page opened with a kept key never has a
  // password field); shown, it must hide what is typed.
  it('the prompt shows a password field', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'right' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    await waitForStrongPrompt(page);
    assert.equal(await page.evaluate(() => document.getElementById('zor-password').type), 'password');
  });

  it('Enter unlocks, and the address never carries the password', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'enter-key' });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'nope', 'enter');
    await waitForWrongPassword(page);
    assert.equal(page.url(), protectedPage.url);
    await unlockStrong(page, 'enter-key', 'enter');
    assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
    assert.equal(page.url(), protectedPage.url);
  });

  it('the button shows that it is working while the key is derived', async () => {
    const test = browserTest();
    // Enough iterations that the working state lasts while the page is looked at.
    const protectedPage = strongPage(CONTENT, { password: 'slow', iterations: '1500000' });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    await waitForStrongPrompt(page);
    // The state is recorded by the page itself at its first change, so a derivation that ends
    // before the test could look cannot hide it.
    await page.evaluate(() => {
      const form = document.getElementById('zor-unlock');
      const button = document.getElementById('zor-open');
      const observer = new MutationObserver(() => {
        window.zorWorking = { disabled: button.disabled, caption: button.textContent, busy: form.getAttribute('aria-busy') };
        observer.disconnect();
      });
      observer.observe(form, { attributes: true, subtree: true, childList: true, characterData: true });
    });
    await unlockStrong(page, 'not it');
    await waitForWrongPassword(page);
    assert.deepEqual(await page.evaluate(() => window.zorWorking), { disabled: true, caption: ENGLISH.opening, busy: 'true' });
    assert.equal((await promptState(page)).disabled, false);
  });

  describe('passwords are their exact characters', () => {
    const CASES = [
      { name: 'accented letters', password: 'pässwörd', others: ['pøsswérd', 'passwörd', 'PÄSSWÖRD'] },
      { name: 'an emoji', password: 'key \u{1F511} to 🏠', others: ['key  to ', 'key \u{1F510} to 🏠'] },
    ];
    for (const { name, password, others } of CASES) {
      it(name, async () => {
        const test = browserTest();
        const protectedPage = strongPage(CONTENT, { password });
        const page = await test.newPage();
        await page.goto(protectedPage.url);
        for (const other of others) {
          await unlockStrong(page, other);
          await waitForWrongPassword(page);
          await page.evaluate(() => { document.getElementById('zor-message').textContent = ''; });
        }
        await unlockStrong(page, password);
        assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
      });
    }
  });

  it('every add-on works in the decoded page', async () => {
    const test = browserTest();
    const target = writeFile('target.html', '<html><body><p id="arrived">arrived</p></body></html>');
    const content = '<html><head><title>Add-ons</title></head><body><p id="t">Some text</p></body></html>';
    const protectedPage = strongPage(content, {
      password: 'addons',
      credit: true,
      fullscreen: true,
      comments: 'Hello\r\n"there" & </script><b>',
      noContextMenu: true,
      noSelection: true,
      timer: '0:8',
      timerUrl: target.url,
    });
    const page = await test.newPage();
    await page.goto(protectedPage.url);
    // The window stays the same across the document's rewriting, so the calls are recorded.
    await page.evaluate(() => {
      window.zorWindowCalls = [];
      window.moveTo = (x, y) => window.zorWindowCalls.push(['moveTo', x, y]);
      window.resizeTo = (w, h) => window.zorWindowCalls.push(['resizeTo', w, h]);
    });
    await unlockStrong(page, 'addons');
    assert.equal(await textOf(page, 't'), 'Some text');
    await test.waitForDialogs(1);
    assert.deepEqual(test.dialogs, [{ type: 'alert', message: 'Hello\n"there" & </script><b>' }]);
    // The add-ons behind the comments' alert run only once it has been answered.
    await page.waitForFunction(() => Boolean(document.oncontextmenu && document.onselectstart && document.ondragstart));
    const seen = await page.evaluate(() => {
      const cancelled = (type) => {
        const event = new Event(type, { bubbles: true, cancelable: true });
        document.getElementById('t').dispatchEvent(event);
        return event.defaultPrevented;
      };
      const link = [...document.querySelectorAll('a')].find((a) => a.textContent === 'powered by Zor-html');
      return {
        blocked: ['contextmenu', 'selectstart', 'dragstart'].map(cancelled),
        credit: Boolean(link),
        status: window.status,
        calls: window.zorWindowCalls.map((call) => call[0]),
      };
    });
    assert.deepEqual(seen.blocked, [true, true, true]);
    assert.equal(seen.credit, true);
    assert.match(seen.status, /sec\.$/);
    assert.deepEqual(seen.calls, ['moveTo', 'resizeTo']);
    await page.waitForFunction((url) => location.href === url, target.url, { timeout: WAIT_MS });
  });

  it('"disabled status bar text" keeps the status text empty', async () => {
    const test = browserTest();
    const protectedPage = strongPage(CONTENT, { password: 'st', noStatusText: true });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'st');
    await textOf(page, 't');
    await page.evaluate(() => { window.status = 'a link address'; });
    await page.waitForFunction(() => window.status === '', null, { timeout: WAIT_MS });
  });

  it('the largest content that fits is shown', async () => {
    const test = browserTest();
    const room = contentRoom({ strong: true });
    const head = '<html><head><title>Large</title></head><body><p id="t">start</p><!-- ';
    const tail = ' --><p id="end">end</p></body></html>';
    const content = head + 'x'.repeat(room - head.length - tail.length) + tail;
    assert.equal(Buffer.byteLength(content), room);
    const protectedPage = strongPage(content, { password: 'large' });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'large');
    assert.equal(await textOf(page, 'end'), 'end');
  });

  // Written in pieces: a script in a later piece sees everything before it and writes where it
  // stands; characters outside the BMP and line ends read as in the original, also in a run of
  // text longer than a piece without a '>' in it.
  it('a large content written in pieces reads as the original', async () => {
    const test = browserTest();
    const lines = (from, to) => Array.from({ length: to - from }, (_, i) => `<p class="l">${from + i} \u{1F600} \u00F1\r\n</p>`).join('');
    const long = '\u{1F600}a\r\n'.repeat(30000);
    const content = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Pieces</title></head><body>'
      + `${lines(0, 5000)}<script>document.write('<b id="w">' + document.querySelectorAll('p.l').length + '</b>')</script>`
      + `${lines(5000, 10000)}<pre id="long">${long}</pre><p id="end">end</p></body></html>`;
    assert.ok(Buffer.byteLength(content) <= contentRoom({ strong: true }));
    const protectedPage = strongPage(content, { password: 'pieces' });
    const page = await test.newPage();
    await openStrong(page, protectedPage.url, 'pieces');
    assert.equal(await textOf(page, 'end'), 'end');
    assert.deepEqual(await page.evaluate(() => {
      const paragraphs = document.querySelectorAll('p.l');
      return {
        count: paragraphs.length,
        written: document.getElementById('w').textContent,
        afterScript: document.getElementById('w').nextElementSibling.textContent,
        last: paragraphs[paragraphs.length - 1].textContent,
        long: document.getElementById('long').textContent,
      };
    }), { count: 10000, written: '5000', afterScript: '5000 \u{1F600} \u00F1\n', last: '9999 \u{1F600} \u00F1\n', long: '\u{1F600}a\n'.repeat(30000) });
  });

  describe('a page served over http', () => {
    const address = servedPage('served');

    it('from 127.0.0.1, a secure context, opens', async () => {
      const test = browserTest();
      const page = await test.newPage();
      await openStrong(page, address('127.0.0.1'), 'served');
      assert.equal(await textOf(page, 't'), 'Secret text: привет, 日本語');
    });
  });
});
