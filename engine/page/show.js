// SPDX-License-Identifier: MIT
// Shows the opened content: its bytes decoded with the content's encoding and written over the
// page, or into a new window where the page was written to open one (the page itself when the
// browser refuses that window). The head element carries both: data-encoding, and
// data-new-window with the window's features. The page is written from a task of its own, in
// pieces of at most 64 K characters each ending just after a '>' (never inside a surrogate pair or
// a CR LF), as Firefox parses a whole page written at once far more slowly; the parser reads the
// pieces as one text, and the first is written even for an empty content, as that is what replaces
// the document.
/* exported zorShow */
function zorShow(bytes) {
  var options = document.head;
  var features = options.getAttribute('data-new-window');
  var w = features === null ? null : open('', '', features);
  var text = decoded(bytes, options.getAttribute('data-encoding'));

  // One character per byte where TextDecoder lacks the encoding, in slices small enough for
  // fromCharCode's argument count.
  function decoded(a, label) {
    var s = '';
    var i;
    try {
      return new TextDecoder(label).decode(a);
    } catch (x) {}
    for (i = 0; i < a.length; i += 8192) s += String.fromCharCode.apply(null, a.subarray(i, i + 8192));
    return s;
  }

  function put(d) {
    var i = 0;
    var j;
    do {
      j = i + 65536;
      if (j < text.length) {
        j = text.lastIndexOf('>', j - 1) + 1;
        if (j <= i) j = text.length;
      } else j = text.length;
      d.write(text.slice(i, j));
      i = j;
    } while (i < text.length);
    d.close();
  }

  if (w) put(w.document);
  else {
    setTimeout(function () {
      put(document);
    }, 0);
  }
}
