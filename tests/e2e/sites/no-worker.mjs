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

// The page opens pictures, style sheets (their fonts) and the video itself; a script runs as the
// browser fetched it, sealed, and so does not run; a script's fetch (the PDF, a search's index)
// gets the sealed bytes.
export const PAGE_OPENS = { ...WITH_WORKER, scripts: false, pdf: false, search: false };

// From file:// the page can fetch nothing: the content shows, none of its sealed files opens.
export const NOTHING_OPENS = { ...PAGE_OPENS, pictures: 0, style: false, font: false, video: false };

// A sealed script that runs as it stands: its first bytes are no JavaScript.
const SEALED_SCRIPT = /^page error: (Invalid or unexpected token|SyntaxError: illegal character U\+0001)$/;

// Takes out of `seen`'s errors those of the copy's sealed scripts (there must be some) and those
// `others` match.
export function takeExpectedErrors(seen, others = []) {
  const scripts = seen.takeErrors((error) => SEALED_SCRIPT.test(error));
  assert.ok(scripts.length > 0, 'the sealed scripts ran as they stand');
  seen.takeErrors((error) => others.some((pattern) => pattern.test(error)));
}
