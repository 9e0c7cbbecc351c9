// SPDX-License-Identifier: MIT
// A protected site's copy for the sealed files' browser tests, made in a folder of its own: every
// file but the pages sealed under the site key (as engine/include/zor/sealed_file.h lays them
// out), a protected page of version 5, the worker and the reader at the root as the program writes
// them, and pages of the test's own that stand for an unlocked page: they take the site key from a
// test value, call zorSiteFiles as the page's script does before it shows the content, and then
// write the content over the page as the page does.
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { newSite, protectedPage, sealFile } from '../../engine/page/tests/site-maker.mjs';

const pageFolder = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'engine', 'page');
const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

// The content the unlocked page writes: something of every kind a page refers to.
const CONTENT = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Inside</title>
<link rel="stylesheet" href="../style/site.css">
</head><body>
<h1 id="title" class="fancy">Inside</h1>
<img id="pic" src="../media/pic.png" alt="">
<img id="set" srcset="../media/small.png 1x, ../media/pic.png 2x" alt="">
<picture><source id="source" srcset="../media/pic.png" type="image/png"><img id="inpicture" src="../media/small.png" alt=""></picture>
<div id="bg"></div>
<video id="clip" src="../media/clip.webm" muted preload="metadata"></video>
<script src="../js/app.js"></script>
<script>window.zorShown = true;</script>
</body></html>
`;

// The style sheet imports one that imports it back, as sheets may.
const STYLE = `@import url("imported.css");
@font-face { font-family: "Sealed Sans"; src: url("fonts/sealed.ttf"); }
.fancy { font-family: "Sealed Sans", monospace; }
#bg { width: 8px; height: 8px; background-image: url(../media/bg.png); }
`;
const IMPORTED = `@import url("site.css");
.fancy { letter-spacing: 3px; }
`;

// Stands for the page's unlocking: the site key from the html element's test value, handed to
// zorSiteFiles; the key's bytes are wiped as soon as it returns, as the page does, and the content
// is written as zorSiteFiles makes it ready. What zorSiteFiles
// said and every question the worker asked the page are kept for the test.
const UNLOCK = `(function () {
  var root = document.documentElement;
  function bytes(text) {
    return Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
  }
  var key = bytes(root.getAttribute('data-test-key'));
  var content = bytes(root.getAttribute('data-test-content'));
  window.zorAsked = 0;
  if (navigator.serviceWorker) {
    navigator.serviceWorker.addEventListener('message', function (event) {
      if (event.data && event.data.type === 'zor-key-wanted') window.zorAsked += 1;
    });
  }
  var waiting = zorSiteFiles(key, root.getAttribute('data-test-key-id'), root.getAttribute('data-test-salt'));
  key.fill(0);
  waiting.then(function (how) {
    window.zorHow = how;
    return zorSiteFiles.content(content);
  }).then(function (ready) {
    setTimeout(function () {
      document.open();
      document.write(new TextDecoder().decode(ready));
      document.close();
    }, 0);
  });
})();
`;

// A worker of the content's own, as a search index runs: it fetches a sealed file and says what it
// got and every message it was handed.
const SEARCH_WORKER = `var got = [];
if (self.navigator.serviceWorker) {
  navigator.serviceWorker.onmessage = function (event) { got.push(event.data && event.data.type); };
}
self.onmessage = function (event) { got.push(event.data && event.data.type); };
fetch('../data/info.json?worker').then(function (response) { return response.text(); }).then(function (text) {
  postMessage({ text: text, got: got });
});
`;

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

function ffmpeg(args, out) {
  const result = spawnSync('ffmpeg', ['-v', 'error', '-y', ...args, out]);
  if (result.error || result.status !== 0) throw new Error(`ffmpeg (Debian's) is needed for the media: ${result.stderr ?? result.error}`);
  return fs.readFileSync(out);
}

// Makes the site in a new folder; returns { folder, site, originals: {path: Buffer}, remove() }.
export async function makeSealedSite() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-sealed-site-'));
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zor-media-'));
  const site = newSite();
  const originals = {
    'media/pic.png': ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=64x48', '-frames:v', '1'], path.join(scratch, 'pic.png')),
    'media/small.png': ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=32x24', '-frames:v', '1'], path.join(scratch, 'small.png')),
    'media/bg.png': ffmpeg(['-f', 'lavfi', '-i', 'color=c=red:size=8x8', '-frames:v', '1'], path.join(scratch, 'bg.png')),
    // Ten seconds with a key frame each half second, a good many records long, so that a seek needs
    // a record far from the first
    // (noise, so that it does not compress below that).
    'media/clip.webm': ffmpeg(['-f', 'lavfi', '-i', 'testsrc=duration=10:size=320x240:rate=10', '-vf',
      'noise=alls=30:allf=t', '-c:v', 'libvpx', '-b:v', '1M', '-g', '5'], path.join(scratch, 'clip.webm')),
    'style/site.css': Buffer.from(STYLE),
    'style/imported.css': Buffer.from(IMPORTED),
    'style/fonts/sealed.ttf': fs.readFileSync(FONT),
    'js/app.js': Buffer.from("window.appRan = 'the sealed script ran';\n"),
    'data/info.json': Buffer.from(JSON.stringify({ answer: 42, text: 'caf\u00e9 \u2713' })),
  };
  fs.rmSync(scratch, { recursive: true, force: true });
  const write = (name, bytes) => {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), bytes);
  };
  for (const [name, bytes] of Object.entries(originals)) write(name, await sealFile(site, bytes));
  // Records of other sizes than the program writes, smaller and larger, which a reader takes all the same.
  for (const [name, length, recordSize] of [['media/small-records.bin', 5000, 1024], ['media/large-records.bin', 1_500_000, 1_048_576]]) {
    originals[name] = crypto.randomBytes(length);
    write(name, await sealFile(site, originals[name], recordSize));
  }
  // Not sealed: passes as it is.
  originals['plain/readme.txt'] = Buffer.from('left as it is\n');
  write('plain/readme.txt', originals['plain/readme.txt']);
  originals['plain/search-worker.js'] = Buffer.from(SEARCH_WORKER);
  write('plain/search-worker.js', originals['plain/search-worker.js']);
  originals['pages/other.html'] = Buffer.from('<!DOCTYPE html><title>Other</title><p>the other page</p>');
  write('pages/other.html', await protectedPage(site, originals['pages/other.html']));

  write('zor-worker.js', fs.readFileSync(path.join(pageFolder, 'site-worker.js')));
  write('zor-sealed.js', fs.readFileSync(path.join(pageFolder, 'sealed.js')));
  write('test/site-files.js', fs.readFileSync(path.join(pageFolder, 'site-files.js')));
  write('test/unlock.js', UNLOCK);
  write('index.html', '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Start</title></head><body><p>start</p></body></html>');
  // The unlocked page, in a folder below the root as a site's pages are.
  const attributes = `data-test-key="${b64(site.siteKey)}" data-test-key-id="${b64(site.keyId)}" ` +
    `data-test-salt="${b64(site.salt)}" data-test-content="${b64(Buffer.from(CONTENT))}"`;
  const unlocked = `<!DOCTYPE html>\n<html ${attributes}><head data-root="../"><meta charset="utf-8"><title>Page</title></head>` +
    '<body>\n' +
    '<p>locked</p>\n<script src="../zor-sealed.js"></script>\n<script src="../test/site-files.js"></script>\n' +
    '<script src="../test/unlock.js"></script>\n</body></html>\n';
  write('pages/page.html', unlocked);
  // The same, where a policy refuses the worker (see the server's headers).
  write('pages/no-worker.html', unlocked);
  // A page of the site that only registers the worker and hands it nothing.
  write('pages/register.html', '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Register</title></head><body>\n' +
    "<script>navigator.serviceWorker.register('../zor-worker.js', { scope: '../' });</script></body></html>\n");
  return { folder, site, originals, remove: () => fs.rmSync(folder, { recursive: true, force: true }) };
}
