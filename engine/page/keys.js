// SPDX-License-Identifier: MIT
// The store of kept keys, opened from the page's head: opening it is the slowest step of a page
// that opens with a kept key, so it runs while the browser is still reading the sealed text.
// Only a page that keeps keys opens it on load (keys-on-load.js); the unlocking opens it later
// otherwise. The two names are the page's own globals, shared with the unlocking.
/* exported zorOpenKeys, zorKeys */

// Opens the store (a promise of the database). One connection serves the page's whole life; it
// gives way to a newer version of the store.
function zorOpenKeys() {
  return new Promise(function (done, fail) {
    var request = indexedDB.open('zor-html', 1);
    request.onupgradeneeded = function () {
      request.result.createObjectStore('keys');
    };
    request.onerror = function (event) {
      event.preventDefault();
      fail(request.error);
    };
    request.onsuccess = function () {
      var database = request.result;
      database.onversionchange = function () {
        database.close();
      };
      done(database);
    };
  });
}

// The store once asked for (the promise zorOpenKeys gave), or null.
var zorKeys = null;
