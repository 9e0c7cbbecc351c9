// SPDX-License-Identifier: MIT
// The page's side of a site's sealed files in Node: where the site's root is, which addresses lie
// within it, the addresses a srcset, a style sheet and the content's script tags name, put back
// with others in their place.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { fakeElement, loadScript } from './load-script.mjs';

const files = loadScript('site-files.js', ['siteRoot', 'withinRoot', 'srcsetParts', 'joinedSrcset', 'cssUrls', 'withCssUrls',
  'scriptSources'],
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

describe("the content's script tags", () => {
  // Each case: the text, and each address found with the text standing where its value stands.
  const cases = [
    ['double quotes', '<script src="js/a.js" defer></script>', ['js/a.js']],
    ['single quotes, other attributes first', "<script id='o' data-x=\"1\" src='a.js'>", ['a.js']],
    ['no quotes', '<script src=a.js></script>', ['a.js']],
    ['capitals and blanks', '<SCRIPT\n  SRC = "a.js">', ['a.js']],
    ['an entity in the address', '<script src="a.js?x=1&amp;y=2">', ['a.js?x=1&y=2']],
    ['several, and one inline', '<script src="a.js"></script><script>var s = 1;</script><script src="b.js">', ['a.js', 'b.js']],
    ['a module', '<script type="module" src="m.js"></script><script type=module src=n.js>', []],
    ['no src, only a data-src', '<script data-src="a.js">', []],
    ['another element', '<img src="a.png"><scripts src="b.js">', []],
  ];
  for (const [why, text, urls] of cases) {
    test(`name their addresses and where each stands: ${why}`, () => {
      const found = files.scriptSources(text);
      assert.deepEqual(Array.from(found, (f) => f.written), urls);
      for (const f of found) {
        const value = text.slice(f.at, f.at + f.length);
        assert.equal(value.replace(/&amp;/g, '&'), f.written);
      }
    });
  }

  test('are found again in a second text (the expression keeps no position)', () => {
    files.scriptSources('<script src="a.js">');
    assert.equal(files.scriptSources('<script src="b.js">')[0].written, 'b.js');
  });
});
