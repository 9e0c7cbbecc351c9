// SPDX-License-Identifier: MIT
// What the generated sites' protected copies do where no service worker opens their sealed files
// (tests/e2e/generator-sites-no-worker.test.mjs, generator-sites-private.test.mjs): what works,
// as measured, and the errors a browser reports on the way that the tests expect.
import assert from 'node:assert/strict';

// Everything works: the worker opens every sealed file. A sealed file opened directly before any
// page of the site ran the worker is its sealed bytes all the same.
export const WITH_WORKER = {
  lockedFile: 'sealed', unlock: true, pictures: 2, of: 2, style: true, font: true, scripts: true, pdf: true,
  follow: true, search: true, video: true,
};

// The page opens what its content names itself: pictures, style sheets and their fonts, the
// video, its scripts before they run, and what they fetch; not what a web worker of the site's
// fetches, nor the worker's own script, where MkDocs' search runs.
export function pageOpens(name) {
  return { ...WITH_WORKER, search: name !== 'mkdocs' };
}

// From file:// the page can fetch nothing: the content shows, none of its sealed files opens.
export const NOTHING_OPENS = {
  ...WITH_WORKER, pictures: 0, style: false, font: false, scripts: false, pdf: false, search: false, video: false,
};

// A sealed script that runs as it stands: its first bytes are no JavaScript.
const SEALED_SCRIPT = /^page error: (Invalid or unexpected token|SyntaxError: illegal character U\+0001)$/;

// Takes out of `seen`'s errors those of the copy's sealed scripts (there must be some).
export function takeSealedScriptErrors(seen) {
  assert.ok(seen.takeErrors((error) => SEALED_SCRIPT.test(error)).length > 0, 'the sealed scripts ran as they stand');
}
