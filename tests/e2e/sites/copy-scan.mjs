// SPDX-License-Identifier: MIT
// What a protected copy of a site must not give away, looked for in its files' bytes: the text of
// the original (every run of RUN_WORDS words of a page's visible text, of Sphinx's copies of the
// sources, of search indexes and feeds), whatever escaping a generator wrote it in (HTML
// entities, JSON escapes, markup escaped as text), and any of the original's files byte for byte.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

// Shorter runs of words are phrases any two pages may share ("the second ledge").
export const RUN_WORDS = 6;

// Named entities that stand for letters or for separators; any other is a separator too.
const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ', eacute: 'é', egrave: 'è' };
const JSON_ESCAPES = { n: '\n', r: '\r', t: '\t', b: ' ', f: ' ', '/': '/', '"': '"', '\\': '\\' };
// A tag starts with a letter (or a slash and a letter), so that "a < b" stays text.
const TAG = /<\/?[A-Za-z][^<>]*>/g;

function decodeEntities(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);/g, (whole, name) => {
    if (name.startsWith('#')) {
      const point = name[1] === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return point <= 0x10FFFF ? String.fromCodePoint(point) : ' ';
    }
    return ENTITIES[name] ?? ' ';
  });
}

function decodeJson(text) {
  return text.replace(/\\(u[0-9a-fA-F]{4}|["\\/bfnrt])/g,
    (whole, escape) => (escape.length === 5 ? String.fromCharCode(parseInt(escape.slice(1), 16)) : JSON_ESCAPES[escape]));
}

function wordsOf(text) {
  return text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? [];
}

// The words a visitor reads on a page: its markup, scripts, styles and comments left out.
export function pageWords(html) {
  const visible = html.replace(/<!--[\s\S]*?-->|<![^>]*>/g, ' ')
    .replace(/<(script|style|template)\b[\s\S]*?<\/\1\s*>/gi, ' ')
    .replace(TAG, ' ');
  return wordsOf(decodeEntities(visible));
}

// The words of any file, read as UTF-8 with every escaping undone twice over: a feed holds a
// page's markup escaped as text, a JSON index its text with \u escapes and entities.
export function fileWords(bytes) {
  let text = bytes.toString('utf8');
  for (let round = 0; round < 2; round += 1) text = decodeEntities(decodeJson(text).replace(TAG, ' ')).replace(TAG, ' ');
  return wordsOf(text);
}

function runsOf(words) {
  const runs = [];
  for (let at = 0; at + RUN_WORDS <= words.length; at += 1) runs.push(words.slice(at, at + RUN_WORDS).join(' '));
  return runs;
}

// Every file below `folder`, as paths with forward slashes.
export function filesBelow(folder) {
  return fs.readdirSync(folder, { recursive: true })
    .filter((file) => fs.statSync(path.join(folder, file)).isFile())
    .map((file) => file.split(path.sep).join('/')).sort();
}

// Text files that carry what the pages say, beside the pages: sources, indexes, feeds, sitemaps.
const TEXT_OF_PAGES = /(\.txt|\.json|\.xml|\.md|\.rst|[/]?searchindex\.js)$/;

// The runs of words of the original site in `folder`: of each page's visible text and of each
// text file that carries the pages' text; a run maps to the files it is found in.
export function siteSentences(folder) {
  const sentences = new Map();
  for (const file of filesBelow(folder)) {
    const bytes = fs.readFileSync(path.join(folder, file));
    let words;
    if (/\.html?$/.test(file)) words = pageWords(bytes.toString('utf8'));
    else if (TEXT_OF_PAGES.test(file)) words = fileWords(bytes);
    else continue;
    for (const run of runsOf(words)) {
      if (!sentences.has(run)) sentences.set(run, new Set());
      sentences.get(run).add(file);
    }
  }
  return sentences;
}

// The original's files whose runs `bytes` holds, each with the first run found.
export function sentencesIn(sentences, bytes) {
  const found = new Map();
  for (const run of runsOf(fileWords(bytes))) {
    for (const file of sentences.get(run) ?? []) if (!found.has(file)) found.set(file, run);
  }
  return found;
}

export function sha256(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// Each file below the folders with the SHA-256 of its bytes: a map of hash to a file's path.
export function hashesBelow(folders) {
  const hashes = new Map();
  for (const folder of folders) {
    for (const file of filesBelow(folder)) hashes.set(sha256(fs.readFileSync(path.join(folder, file))), path.join(folder, file));
  }
  return hashes;
}
