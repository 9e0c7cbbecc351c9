// SPDX-License-Identifier: MIT
// ESLint over the strong page's scripts, the browser tests and the browser benchmarks
// (scripts/lint runs it; any finding fails).
import js from '@eslint/js';
import globals from 'globals';

// What every script is held to: eslint's recommended set and a few rules that each catch a fault.
const faults = {
  'no-unused-vars': ['error', { args: 'after-used' }],
  'prefer-const': 'error',
  eqeqeq: ['error', 'always', { null: 'ignore' }],
  'array-callback-return': 'error',
  'no-self-compare': 'error',
  'no-template-curly-in-string': 'error',
  'no-unmodified-loop-condition': 'error',
  // No code from strings: a page that asks for a password evaluates nothing it was given.
  'no-eval': 'error',
  'no-implied-eval': 'error',
  'no-new-func': 'error',
};

// The globals the page's scripts share on purpose: each defined in one script and used in the
// next. Everything the program writes per page stands in data blocks and attributes.
const pageShared = {
  zorOpenKeys: 'writable',
  zorKeys: 'writable',
  zorShow: 'writable',
};

// Code that Node runs also hands functions to the browser (page.evaluate, waitForFunction,
// addInitScript), which run in the page: they see the browser's globals. These names read like
// a Node script's own variables and are left out, so that a forgotten declaration is still found.
const wordsLikeOurOwn = new Set(['name', 'status', 'length', 'event', 'top', 'parent', 'self', 'close', 'open',
  'print', 'stop', 'find', 'focus', 'blur', 'origin', 'closed', 'opener', 'frames', 'external', 'scroll', 'screen']);
const inThePage = Object.fromEntries(Object.entries(globals.browser).filter(([name]) => !wordsLikeOurOwn.has(name)));

export default [
  { ignores: ['build*/', 'tests/e2e/test-results/'] },
  { linterOptions: { reportUnusedDisableDirectives: 'error' } },
  js.configs.recommended,
  { rules: faults },
  {
    // The page's classic scripts. They must run far enough in any browser to say when it cannot
    // decrypt there (one without WebCrypto, a promise or TextEncoder): ECMAScript 5 syntax only;
    // newer built-ins are looked for before they are used.
    files: ['engine/page/**/*.js'],
    ignores: ['engine/page/tests/**'],
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      globals: { ...globals.builtin, ...globals.browser, ...pageShared },
    },
    rules: {
      // Every script shares one global scope: nothing but the names above is declared there.
      'no-implicit-globals': 'error',
      // A shared name is defined in one script and used in another: no-implicit-globals looks after
      // the global scope, so unused variables are looked for in functions only. A catch needs its
      // binding in ECMAScript 5, used or not.
      'no-unused-vars': ['error', { vars: 'local', args: 'after-used', caughtErrors: 'none' }],
      'no-redeclare': ['error', { builtinGlobals: false }],
      // With var and no block scope, a variable read before its declaration is undefined, and a
      // function made in a loop sees the loop's last value.
      'no-use-before-define': ['error', { functions: false, variables: false }],
      'no-loop-func': 'error',
      // Storage, cookies and history may each throw where a browser locks them; the page goes on without.
      'no-empty': ['error', { allowEmptyCatch: true }],
    },
  },
  {
    // Node's own: the page scripts' unit tests, the browser tests and the benchmarks (Node 20).
    files: ['**/*.mjs', 'engine/page/tests/**/*.js'],
    languageOptions: {
      ecmaVersion: 2023,
      sourceType: 'module',
      globals: { ...globals.node },
    },
  },
  {
    files: ['tests/e2e/**/*.mjs', 'bench/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...inThePage } },
  },
];
