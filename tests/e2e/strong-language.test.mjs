// SPDX-License-Identifier: MIT
// The strong prompt in the visitor's language, in Chromium and Firefox: a page left to the
// browser follows its languages, a page in a fixed language keeps it, and the wrong password is
// told in the language shown. German, and a language the page does not carry (English).
import { describeVisitor } from './strong-prompt.mjs';

describeVisitor({ name: 'a German browser', locale: 'de-DE', accept: 'de-DE, de', shows: 'de' });
describeVisitor({
  name: 'a Swedish browser, a language the page does not carry', locale: 'sv-SE', accept: 'sv-SE, sv', shows: 'en',
});
