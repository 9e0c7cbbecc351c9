// SPDX-License-Identifier: MIT
// What the head does as the page loads. It marks the page as one whose scripts run, which hides
// the paragraph saying that they cannot (shown where a site's policy blocks them). On a page that
// keeps keys (its head element names the remember mode), where the browser can decrypt at all, it
// opens the store of kept keys, the slowest step of a page that opens with a kept key, while the
// browser is still reading the sealed text; a store that cannot open is asked again (and fails
// again) by the unlocking.
(function () {
  var root = document.documentElement;
  root.className += (root.className ? ' ' : '') + 'zor-runs';
  if (document.head.getAttribute('data-remember') === 'off') return;
  if (window.Promise && window.indexedDB && window.crypto && window.crypto.subtle) {
    try {
      zorKeys = zorOpenKeys();
      zorKeys.then(null, function () {});
    } catch (x) {
      zorKeys = null;
    }
  }
})();
