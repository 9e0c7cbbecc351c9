// SPDX-License-Identifier: MIT
// The add-ons take effect in the decoded page: each one observed in Chromium, against a page
// without it where that shows the difference.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  WAIT_MS,
  textOf,
  useBrowser,
  writeFile,
  writeProtectedPage,
} from './harness.mjs';

const browserTest = useBrowser();

const CONTENT = '<html><head><title>With add-ons</title></head>'
  + '<body><p id="t">Some text to select and drag</p><img id="picture" alt="" src="" width="10" height="10">'
  + '</body></html>';

// Opens an only-crypt page with these add-ons; returns the decoded page.
async function decodedPage(test, options) {
  const protectedPage = writeProtectedPage(CONTENT, { onlyCrypt: true, ...options });
  const page = await test.newPage();
  await page.goto(protectedPage.url);
  assert.equal(await textOf(page, 't'), 'Some text to select and drag');
  return page;
}

// Dispatches a cancelable event of `type` at #t and tells whether a handler cancelled it.
function cancelled(page, type) {
  return page.evaluate((eventType) => {
    const event = new Event(eventType, { bubbles: true, cancelable: true });
    document.getElementById('t').dispatchEvent(event);
    return event.defaultPrevented;
  }, type);
}

describe('add-ons', () => {
  it('the trailer shows the credit link after the content', async () => {
    const test = browserTest();
    const page = await decodedPage(test, {});
    const link = page.locator('a', { hasText: 'powered by Zor-html' });
    assert.equal(await link.count(), 1);
    assert.match(await link.getAttribute('href'), /^https?:\/\//);
  });

  const BLOCKERS = [
    { name: 'right button', option: 'noContextMenu', events: ['contextmenu'] },
    { name: 'text selection', option: 'noSelection', events: ['selectstart', 'dragstart'] },
  ];
  for (const blocker of BLOCKERS) {
    it(`"${blocker.name}" cancels ${blocker.events.join(' and ')}, and only with the option`, async () => {
      const test = browserTest();
      const withOption = await decodedPage(test, { [blocker.option]: true });
      const without = await decodedPage(test, {});
      for (const type of blocker.events) {
        assert.equal(await cancelled(withOption, type), true, `${type} with the option`);
        assert.equal(await cancelled(without, type), false, `${type} without the option`);
      }
    });
  }

  it('the right button is blocked on a real right click', async () => {
    const test = browserTest();
    const page = await decodedPage(test, { noContextMenu: true });
    await page.evaluate(() => {
      window.zorContextMenus = [];
      window.addEventListener('contextmenu', (event) => window.zorContextMenus.push(event.defaultPrevented));
    });
    await page.click('#t', { button: 'right' });
    assert.deepEqual(await page.evaluate(() => window.zorContextMenus), [true]);
  });

  it('"disabled status bar text" keeps clearing the status text', async () => {
    const test = browserTest();
    const page = await decodedPage(test, { noStatusText: true });
    const without = await decodedPage(test, {});
    for (const target of [page, without]) {
      await target.evaluate(() => {
        window.status = 'a link address';
      });
    }
    await page.waitForFunction(() => window.status === '', null, { timeout: WAIT_MS });
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => window.status), '');
    assert.equal(await without.evaluate(() => window.status), 'a link address');
  });

  it('the full-screen script moves the window to the corner and sizes it to the screen', async () => {
    const test = browserTest();
    // Chromium ignores both calls for a window that no script opened, so they are recorded.
    await test.context.addInitScript(() => {
      window.zorWindowCalls = [];
      window.moveTo = (x, y) => window.zorWindowCalls.push(['moveTo', x, y]);
      window.resizeTo = (w, h) => window.zorWindowCalls.push(['resizeTo', w, h]);
    });
    const page = await decodedPage(test, { fullscreen: true });
    const screen = await page.evaluate(() => [window.screen.availWidth, window.screen.availHeight]);
    assert.deepEqual(await page.evaluate(() => window.zorWindowCalls), [['moveTo', 0, 0], ['resizeTo', ...screen]]);
  });

  describe('the comments alert shows the memo text exactly', () => {
    const COMMENTS = [
      { name: 'plain text', memo: 'Welcome to the page', shown: 'Welcome to the page' },
      { name: 'double quotes', memo: 'He said "hello" and left', shown: 'He said "hello" and left' },
      { name: 'a Windows path', memo: 'Files in C:\\temp\\new and \\\\server', shown: 'Files in C:\\temp\\new and \\\\server' },
      { name: 'a script end tag', memo: 'Not the end: </script><b>bold?</b>', shown: 'Not the end: </script><b>bold?</b>' },
      { name: 'a comment start', memo: 'a <!-- b', shown: 'a <!-- b' },
      { name: 'CR LF line ends', memo: 'first\r\nsecond\r\n', shown: 'first\nsecond\n' },
      { name: 'LF line ends', memo: 'first\nsecond', shown: 'first\nsecond' },
      { name: 'CR line ends', memo: 'first\rsecond\r\rthird', shown: 'first\nsecond\n\nthird' },
      { name: 'a single quote and a tab', memo: 'it\'s\there', shown: 'it\'s\there' },
    ];
    for (const comment of COMMENTS) {
      it(comment.name, async () => {
        const test = browserTest();
        const page = await decodedPage(test, { comments: comment.memo });
        await test.waitForDialogs(1);
        assert.deepEqual(test.dialogs, [{ type: 'alert', message: comment.shown }]);
        // Nothing of the alert's script is left as text in the page.
        const text = await page.locator('body').innerText();
        assert.equal(text.trim().split('\n').filter((line) => line.trim() !== '').join('|'),
          'Some text to select and drag|powered by Zor-html');
      });
    }
  });

  describe('the timer', () => {
    it('leaves for its address when the limit has run out', async () => {
      const test = browserTest();
      const target = writeFile('target.html', '<html><body><p id="arrived">arrived</p></body></html>');
      const page = await decodedPage(test, { timer: '0:6', timerUrl: target.url });
      await page.waitForURL(target.url, { timeout: WAIT_MS });
      assert.equal(await textOf(page, 'arrived'), 'arrived');
    });

    it('shows the time left in the status text while it counts down', async () => {
      const test = browserTest();
      const target = writeFile('target.html', '<html><body>arrived</body></html>');
      const page = await decodedPage(test, { timer: '1:5', timerUrl: target.url });
      assert.match(await page.evaluate(() => window.status), /^1 min\. [0-9] sec\.$/);
      assert.equal(page.url().endsWith('target.html'), false);
    });

    it('goes to exactly the typed address, quotes, backslashes and "</script>" included', async () => {
      const test = browserTest();
      const target = writeFile('target.html', '<html><body><p id="arrived">arrived</p></body></html>');
      const typed = `${target.url}?say="hi"&path=C:\\temp\\new&end=</script>#top`;
      // Seconds enough for the decoded page to be read before it leaves, on a busy machine too.
      const page = await decodedPage(test, { timer: '0:6', timerUrl: typed });
      const expected = new URL(typed).href;
      // A string would be read as a glob pattern, and the address holds "?".
      await page.waitForURL((url) => url.href === expected, { timeout: WAIT_MS });
      assert.equal(page.url(), expected);
      assert.equal(await textOf(page, 'arrived'), 'arrived');
    });
  });

  it('all add-ons but the status text work together', async () => {
    const test = browserTest();
    const target = writeFile('target.html', '<html><body><p id="arrived">arrived</p></body></html>');
    const page = await decodedPage(test, {
      fullscreen: true,
      comments: 'All\r\ntogether',
      noContextMenu: true,
      noSelection: true,
      timer: '0:6',
      timerUrl: target.url,
    });
    await test.waitForDialogs(1);
    assert.deepEqual(test.dialogs, [{ type: 'alert', message: 'All\ntogether' }]);
    for (const type of ['contextmenu', 'selectstart', 'dragstart']) {
      assert.equal(await cancelled(page, type), true, type);
    }
    await page.waitForURL(target.url, { timeout: WAIT_MS });
  });
});
