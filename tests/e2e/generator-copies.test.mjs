// SPDX-License-Identifier: MIT
// The copies `zor protect -r -o` writes of the MkDocs, Sphinx and Hugo sites (tests/e2e/sites),
// read file by file: no file but those left public holds a sentence of the site, whether of a page,
// of Sphinx's copies of the sources and pickled documents, of a search index or a feed; no file is
// one of the site's or of its sources byte for byte; every file is a strong page or sealed. With
// --public, the files it names are the original's bytes, and the run's warning names those of
// them that hold the pages' text, with how many pages each exposes. No browser: bytes alone.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';
import { writeAssets } from './sites/assets.mjs';
import { buildSite, GENERATORS, SITE_NAMES } from './sites/build.mjs';
import { filesBelow, hashesBelow, sentencesIn, sha256, siteSentences } from './sites/copy-scan.mjs';
import { zorTool } from './zor-tool.mjs';

const PASSWORD = 'tide-lamp-kite 47';
const HERE = path.dirname(fileURLToPath(import.meta.url));
// What zor writes into a copy beside the site's own files: the same scripts for every site.
const ZOR_FILES = ['zor-sealed.js', 'zor-worker.js'];

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-copies-'));
process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));

// Each site built into original/NAME, Sphinx with its doctrees in the output as sphinx-build
// keeps them by default; its sources (the test's folder and the pictures, PDF, font and video
// written beside it) in sources/NAME.
const sites = Object.fromEntries(SITE_NAMES.map((name) => {
  const original = path.join(root, 'original', name);
  buildSite(name, original, { doctrees: name === 'sphinx' });
  const assets = path.join(root, 'sources', name);
  writeAssets(assets, GENERATORS[name].assets);
  return [name, {
    original,
    sentences: siteSentences(original),
    sources: hashesBelow([original, path.join(HERE, 'sites', name), assets]),
  }];
}));

// Protects site `name` into a folder of its own with `args` added; the run's warnings that a
// public file holds the pages' text, as { file below the original: pages exposed }.
let runs = 0;
function protectCopy(name, args = []) {
  runs += 1;
  const copy = path.join(root, 'copies', `${name}-${runs}`);
  const result = spawnSync(zorTool(), ['protect', '--iterations', '100000', '-r', '-o', copy, ...args,
    sites[name].original], { env: { ...process.env, ZOR_PASSWORD: PASSWORD }, encoding: 'utf8' });
  assert.equal(result.status, 0, `zor protect failed on the ${name} site: ${result.stderr}`);
  const warned = {};
  for (const [, file, count] of result.stderr.matchAll(/warning: (.*) is public but holds text of (\d+) protected pages? \(/g)) {
    warned[path.relative(sites[name].original, file).split(path.sep).join('/')] = Number(count);
  }
  return { copy, warned };
}

// What in `copy` of site `name` gives the site away, outside the files in `open` (public).
function leaksOf(name, copy, open = new Set()) {
  const site = sites[name];
  const leaks = [];
  for (const file of filesBelow(copy)) {
    if (open.has(file)) continue;
    const bytes = fs.readFileSync(path.join(copy, file));
    for (const [source, run] of sentencesIn(site.sentences, bytes)) leaks.push(`${file} holds "${run}" of ${source}`);
    if (ZOR_FILES.includes(file)) continue;
    const same = site.sources.get(sha256(bytes));
    if (same) leaks.push(`${file} is ${same} byte for byte`);
  }
  return leaks;
}

// A file of the copy is a strong page, a sealed file of the original's length, or zor's own.
function unsealedOf(name, copy, open = new Set()) {
  const wrong = [];
  for (const file of filesBelow(copy)) {
    if (open.has(file) || ZOR_FILES.includes(file)) continue;
    const bytes = fs.readFileSync(path.join(copy, file));
    if (/\.html?$/.test(file)) {
      if (!bytes.includes('<script type="text/plain" id="zor-header">')) wrong.push(`${file}: no strong page`);
      continue;
    }
    const size = fs.statSync(path.join(sites[name].original, file)).size;
    if (bytes.subarray(0, 10).toString('latin1') !== 'zor-sealed' || bytes.readBigUInt64BE(15) !== BigInt(size)) {
      wrong.push(`${file}: not sealed from the original's ${size} bytes`);
    }
  }
  return wrong;
}

describe('the scan of a copy', () => {
  // A sentence of a page, in the forms generators write it in beside the page.
  it('finds a page\'s sentence however it is escaped, and nothing of it in fewer words', () => {
    const folder = path.join(root, 'escapes');
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'page.html'),
      '<!DOCTYPE html><title>T</title><script>var hidden = "one two three four five six";</script>'
      + '<p>The keeper&#8217;s <em>lamp</em> burns “all night” &amp; the wick is trimmed at dawn.</p>');
    const sentences = siteSentences(folder);
    const forms = {
      plain: 'the keeper’s lamp burns “all night” & the wick',
      'HTML entities': 'The keeper&rsquo;s lamp burns &#x201C;all night&#x201D; &amp; the wick',
      'JSON escapes': '{"text":"The keeper\\u2019s lamp burns \\"all night\\" \\u0026 the wick"}',
      'markup in JSON': '{"text":"\\u003cp\\u003eThe keeper\\u2019s \\u003cem\\u003elamp\\u003c/em\\u003e burns all night"}',
      'markup escaped in a feed': '<description>&lt;p&gt;The keeper&amp;#8217;s &lt;em&gt;lamp&lt;/em&gt; burns all night</description>',
    };
    for (const [form, text] of Object.entries(forms)) {
      assert.deepEqual([...sentencesIn(sentences, Buffer.from(text)).keys()], ['page.html'], form);
    }
    // Five words are a phrase; a script's text is not what the page shows.
    for (const text of ['the keeper’s lamp burns', 'one two three four five six']) {
      assert.deepEqual([...sentencesIn(sentences, Buffer.from(text)).keys()], [], text);
    }
  });

  // The scan has to see what a copy made of the files as they are would give away: the very leaks
  // each site's generator writes beside its pages.
  const leaky = {
    mkdocs: ['search/search_index.json', 'img/tide.png', 'sitemap.xml.gz'],
    sphinx: ['_sources/wicks.rst.txt', '.doctrees/wicks.doctree', '_images/flame.png'],
    hugo: ['index.xml', 'index.json', 'img/sail.png'],
  };
  for (const name of SITE_NAMES) {
    it(`finds the ${name} site's own index, sources, feeds and pictures`, () => {
      const named = new Set(leaksOf(name, sites[name].original).map((leak) => leak.split(' ')[0]));
      assert.deepEqual(leaky[name].filter((file) => !named.has(file)), [], 'leaks not found');
      // Every page gives itself away.
      for (const file of filesBelow(sites[name].original).filter((page) => page.endsWith('.html'))) {
        assert.ok(named.has(file), `${file} not found`);
      }
    });
  }
});

for (const name of SITE_NAMES) {
  describe(`the ${name} site's copy`, () => {
    it('holds no sentence and no file of the site: every file is a strong page or sealed', () => {
      const { copy, warned } = protectCopy(name);
      assert.deepEqual(filesBelow(copy), [...filesBelow(sites[name].original), ...ZOR_FILES].sort());
      assert.deepEqual(leaksOf(name, copy), []);
      assert.deepEqual(unsealedOf(name, copy), []);
      assert.deepEqual(warned, {});
    });
  });
}

// Files left public: pictures that hold no text, the files of a search or a feed that hold it all,
// Sphinx's pickled documents, which hold it among zero bytes.
const PUBLIC_RUNS = [
  { name: 'hugo', globs: ['img/*'] },
  { name: 'hugo', globs: ['index.xml', 'posts/index.xml'] },
  { name: 'mkdocs', globs: ['search/*'] },
  { name: 'sphinx', globs: ['_sources/*', '_images/*.png'] },
  { name: 'sphinx', globs: ['.doctrees/*'] },
];

describe('a copy with public files', () => {
  for (const { name, globs } of PUBLIC_RUNS) {
    it(`of the ${name} site with --public ${globs.join(' --public ')}: those as they were, the rest sealed, `
      + 'a warning for each that holds the pages\' text', () => {
      const { copy, warned } = protectCopy(name, globs.flatMap((glob) => ['--public', glob]));
      // The globs here have * within a folder alone.
      const globbed = globs.map((glob) => new RegExp(`^${glob.replace(/[.]/g, '\\.').replace(/[*]/g, '[^/]*')}$`));
      const open = new Set(filesBelow(sites[name].original).filter((file) => globbed.some((glob) => glob.test(file))));
      assert.ok(open.size > 0, 'no file public');
      for (const file of open) {
        assert.equal(sha256(fs.readFileSync(path.join(copy, file))), sha256(fs.readFileSync(path.join(sites[name].original, file))),
          `${file} as it was`);
      }
      assert.deepEqual(leaksOf(name, copy, open), []);
      assert.deepEqual(unsealedOf(name, copy, open), []);
      // The pages whose sentences each public file holds, as this scan counts them.
      const exposing = {};
      for (const file of open) {
        const pages = [...sentencesIn(sites[name].sentences, fs.readFileSync(path.join(copy, file))).keys()]
          .filter((source) => source.endsWith('.html'));
        if (pages.length > 0) exposing[file] = pages.length;
      }
      assert.deepEqual(warned, exposing);
    });
  }
});
