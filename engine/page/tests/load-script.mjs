// SPDX-License-Identifier: MIT
// Loads one of the page's scripts in Node, with no browser: each is one function called at once,
// whose own functions the page never shares. The loader runs that function's body in a context of
// its own (small fakes of what the script reads of the browser), then hands back the functions
// named, so that a test can call them as the page does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

export const pageFolder = path.join(path.dirname(new URL(import.meta.url).pathname), '..');

export function readPageFile(name) {
  return fs.readFileSync(path.join(pageFolder, name), 'utf8');
}

// What the script's body leaves behind it when the page loads it, with `globals` as the browser.
export function loadScript(name, names, globals = {}) {
  const source = readPageFile(name);
  const opening = '(function () {\n';
  const closing = '})();\n';
  const start = source.indexOf(opening);
  assert.ok(start >= 0 && source.endsWith(closing), `${name} is one function called at once`);
  const body = source.slice(start + opening.length, source.length - closing.length);
  const context = vm.createContext({ atob, TextDecoder, TextEncoder, ...globals });
  context.window ??= context;
  // A page in a window of its own, unless the fakes put frames above it.
  context.top ??= context;
  context.parent ??= context;
  const exported = names.map((n) => `${n}: ${n}`).join(', ');
  return vm.runInContext(`(function () {\n${body}\nreturn { ${exported} };\n})();`, context, { filename: name });
}

// A stand-in for an element: what the scripts set and read of one.
export function fakeElement(fields = {}) {
  const attributes = new Map(Object.entries(fields.attributes || {}));
  return {
    hidden: true,
    textContent: '',
    ...fields,
    hasAttribute: (n) => attributes.has(n),
    getAttribute: (n) => (attributes.has(n) ? attributes.get(n) : null),
    setAttribute: (n, v) => attributes.set(n, String(v)),
    attributes,
  };
}
