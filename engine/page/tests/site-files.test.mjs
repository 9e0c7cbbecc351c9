// SPDX-License-Identifier: MIT
// The page's side of a site's sealed files in Node: where the site's root is, which addresses lie
// within it, and the addresses a srcset and a style sheet name, put back with others in their place.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fakeElement, loadScript } from './load-script.mjs';

const files = loadScript('site-files.js', ['siteRoot', 'withinRoot', 'srcsetParts', 'joinedSrcset', 'cssUrls', 'withCssUrls'],
  { URL });

function pageAt(address, { onHead = null, onForm = null } = {}) {
  const head = fakeElement({ attributes: onHead === null ? {} : { 'data-root': onHead } });
  const form = fakeElement({ attributes: onForm === null ? {} : { 'data-root': onForm } });
  return { baseURI: address, head, getElementById: (id) => (id === 'zor-unlock' ? form : null) };
}

test("the site's root, from the page's data-root", () => {
  const cases = [
    ['http://h/site/a/b/page.html', { onHead: '../../' }, 'http://h/site/'],
    ['http://h/site/page.html?x=1#top', { onHead: '' }, 'http://h/site/'],
    ['http://h/site/page.html', { onHead: './' }, 'http://h/site/'],
    ['http://h/site/a/page.html', { onHead: '..' }, 'http://h/site/'],
    ['http://h/site/a/page.html', { onForm: '../' }, 'http://h/site/'],
    ['http://h/site/a/page.html', { onHead: '../', onForm: './' }, 'http://h/site/'],
    ['file:///home/me/site/a/page.html', { onHead: '../' }, 'file:///home/me/site/'],
    ['http://h/site/page.html', {}, null],
  ];
  for (const [address, where, root] of cases) assert.equal(files.siteRoot(pageAt(address, where)), root, address);
});

test('addresses within the root, but not the worker itself', () => {
  const root = 'http://h/site/';
  const cases = [['http://h/site/img/a.png', true], ['http://h/site/a.css?v=1', true], ['http://h/site/zor-worker.js', false],
    ['http://h/other/a.png', false], ['http://h/sitemap.xml', false], ['https://h/site/a.png', false]];
  for (const [url, within] of cases) assert.equal(files.withinRoot(url, root), within, url);
});

describe('a srcset', () => {
  const cases = [
    ['one address', 'a.png', ['a.png']],
    ['widths', 'a.png 100w, b.png 200w', ['a.png', 'b.png']],
    ['densities without blanks', 'a.png 1x,b.png 2x', ['a.png', 'b.png']],
    ['blanks and line ends', '\n  a.png  1x,\n  b.png 2x\n', ['a.png', 'b.png']],
  ];
  for (const [why, text, urls] of cases) {
    test(`names its addresses and is put back as it was: ${why}`, () => {
      const parts = files.srcsetParts(text);
      assert.deepEqual(Array.from(parts, (p) => p.url), urls);
      assert.equal(files.joinedSrcset(parts), text);
    });
  }

  test('takes other addresses in their places', () => {
    const parts = files.srcsetParts('a.png 1x, b.png 2x');
    parts[1].url = 'blob:x';
    assert.equal(files.joinedSrcset(parts), 'a.png 1x, blob:x 2x');
  });
});

describe("a style sheet's url()s", () => {
  const sheet = '@font-face { src: url("f.woff2") format("woff2"), url(\'g.woff\'); }\n' +
    'body { background: url( bg.png ) no-repeat; }\ni { background-image: url(data:image/gif;base64,R0lGOD); }';

  test('are named as written, in order', () => {
    assert.deepEqual([...files.cssUrls(sheet)], ['f.woff2', 'g.woff', 'bg.png', 'data:image/gif;base64,R0lGOD']);
    // The same sheet read twice names the same (the expression's position is not left behind).
    assert.deepEqual([...files.cssUrls(sheet)], [...files.cssUrls(sheet)]);
  });

  test('take other addresses where asked, and stay as written elsewhere', () => {
    const changed = files.withCssUrls(sheet, (url) => ({ 'f.woff2': 'blob:f', 'bg.png': 'blob:bg' }[url] ?? null));
    assert.equal(changed, sheet.replace('url("f.woff2")', 'url("blob:f")').replace('url( bg.png )', 'url("blob:bg")'));
  });
});
