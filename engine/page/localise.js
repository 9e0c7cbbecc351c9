// SPDX-License-Identifier: MIT
// Puts the prompt into the first of the visitor's languages the page carries, else leaves it in
// the page's own (English, which the table leaves out). The table stands in the data block
// zor-texts, JSON: an array of rows [tag, dir, text, text, ...] (texts in KEYS' order); only a
// page left to the visitor's browser carries it.
(function () {
  var KEYS = ['title', 'password', 'open', 'opening', 'wrong', 'remember', 'link', 'insecure', 'changed', 'expired',
    'framed'];

  // "pt-BR" and "pt" are one language.
  function languageOf(tag) {
    return String(tag).toLowerCase().split('-')[0];
  }

  // The table's rows, or [] where the page carries none (or one that is not a table).
  function readTable(block) {
    var rows;
    if (!block || !window.JSON) return [];
    try {
      rows = JSON.parse(block.textContent);
    } catch (x) {
      return [];
    }
    return Object.prototype.toString.call(rows) === '[object Array]' ? rows : [];
  }

  // The row of the first wanted language carried, null where the page's own comes first.
  function chooseRow(rows, wanted, pageLanguage) {
    var i, j;
    for (i = 0; i < wanted.length; i++) {
      if (languageOf(wanted[i]) === languageOf(pageLanguage)) return null;
      for (j = 0; j < rows.length; j++) if (languageOf(rows[j][0]) === languageOf(wanted[i])) return rows[j];
    }
    return null;
  }

  // Writes the page's lang and dir, every element marked data-zor-text (the owner's words are
  // not) and the form's data-* texts, which the unlocking reads.
  function localise() {
    var root = document.documentElement, form, row, elements, j, k;
    form = document.getElementById('zor-unlock');
    row = chooseRow(readTable(document.getElementById('zor-texts')), navigator.languages && navigator.languages.length
      ? navigator.languages : [navigator.language || ''], root.lang);
    if (!row) return;
    root.lang = row[0];
    root.dir = row[1];
    for (k = 0; k < KEYS.length; k++) {
      elements = document.querySelectorAll('[data-zor-text="' + KEYS[k] + '"]');
      for (j = 0; j < elements.length; j++) elements[j].textContent = row[k + 2];
      if (form.hasAttribute('data-' + KEYS[k])) form.setAttribute('data-' + KEYS[k], row[k + 2]);
    }
  }

  localise();
})();
