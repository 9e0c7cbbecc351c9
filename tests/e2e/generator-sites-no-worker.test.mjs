// SPDX-License-Identifier: MIT
// The generated sites' protected copies (tests/e2e/sites) where no service worker runs, in
// Chromium and Firefox. Served over http with a policy that refuses workers (worker-src 'none'):
// one password, the next page without asking, and the page opens its pictures, style sheet,
// font, video and scripts itself, and what the scripts fetch: all works but MkDocs' search, which
// runs in a web worker. Opened from file:// (Firefox with its default strict origin for files):
// the content shows and nothing it names opens; Firefox asks for the password on every page.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { forEachBrowser } from './harness.mjs';
import { SITE_NAMES } from './sites/build.mjs';
import { measureProtectedSite } from './sites/checks.mjs';
import { NOTHING_OPENS, pageOpens, takeSealedScriptErrors } from './sites/no-worker.mjs';
import { protectedSites } from './sites/protect.mjs';
import { serveFolder } from './static-server.mjs';

const PASSWORD = 'tide-lamp-kite 47';
const copies = protectedSites(PASSWORD);
const refusing = Object.fromEntries(SITE_NAMES.map((name) => [name,
  serveFolder(copies[name], { 'content-security-policy': "worker-src 'none'" })]));

// The policy's refusal of the copy's worker, on each page that unlocks (and of MkDocs' search worker).
const REFUSED = [/^console error: Creating a worker from '[^']*\.js' violates the following Content Security Policy directive: "worker-src 'none'"/,
  /^page error: Content-Security-Policy: .* blocked a worker script \(worker-src\) at \S*\.js /];
// The test's own fetch of the PDF from file://.
const FETCH_REFUSED = [/^console error: Access to fetch at 'file:.*\.pdf' from origin 'null' has been blocked by CORS policy/,
  /^console error: Failed to load resource: net::ERR_FAILED$/,
  /^page error: Cross-Origin Request Blocked: .* at file:.*\.pdf\. \(Reason: CORS request not http\)\.$/];

forEachBrowser((browserName, browserTest) => {
  for (const name of SITE_NAMES) {
    describe(`the ${name} site's protected copy`, () => {
      it('with the worker refused by the policy: one password, and the page opens its files itself', async () => {
        const page = await browserTest().newPage();
        assert.deepEqual(await measureProtectedSite(page, name, refusing[name](), PASSWORD), pageOpens(name));
        assert.ok(browserTest().takeErrors((error) => REFUSED.some((refused) => refused.test(error))).length > 0,
          'the policy refused the worker');
      });

      it('from file://: the content only; Firefox asks on every page', async () => {
        const page = await browserTest().newPage();
        const folder = `${pathToFileURL(copies[name]).href}/`;
        // Nothing the page names can open later, so a feature gets little time to show.
        assert.deepEqual(await measureProtectedSite(page, name, folder, PASSWORD, { onDisk: true, wait: 500 }),
          { ...NOTHING_OPENS, follow: browserName === 'chromium' });
        takeSealedScriptErrors(browserTest());
        browserTest().takeErrors((error) => FETCH_REFUSED.some((refused) => refused.test(error)));
      });
    });
  }
}, { firefoxPrefs: { 'security.fileuri.strict_origin_policy': true } });
