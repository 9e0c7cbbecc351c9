// SPDX-License-Identifier: MIT
// Searches the almanac: the home page's JSON output (title, address and plain text of every page),
// fetched once on the first keystroke, matched word by word.
/* global document, fetch, URL */
(function () {
  const input = document.getElementById('search-input');
  const list = document.getElementById('search-results');
  const indexUrl = new URL('../index.json', document.currentScript.src);
  let pages;

  function load() {
    if (!pages) pages = fetch(indexUrl).then((response) => response.json());
    return pages;
  }

  function show(found) {
    list.replaceChildren(...found.map((page) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = new URL(page.url.replace(/^\//, ''), indexUrl).href;
      link.textContent = page.title;
      item.append(link);
      return item;
    }));
  }

  input.addEventListener('input', async () => {
    const words = input.value.toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) {
      show([]);
      return;
    }
    const all = await load();
    show(all.filter((page) => {
      const text = `${page.title} ${page.text}`.toLowerCase();
      return words.every((word) => text.includes(word));
    }));
  });
  const form = document.getElementById('search');
  form.addEventListener('submit', (event) => event.preventDefault());
  // Says that typing now searches: the page can show the field before this script has run.
  form.dataset.ready = 'true';
})();
