// SPDX-License-Identifier: MIT
// Opens the store of kept keys as the page loads, on a page that keeps keys, where the browser
// can decrypt at all; a store that cannot open is asked again (and fails again) by the unlocking.
if (window.Promise && window.indexedDB && window.crypto && window.crypto.subtle) {
  try {
    zorKeys = zorOpenKeys();
    zorKeys.then(null, function () {});
  } catch (x) {
    zorKeys = null;
  }
}
