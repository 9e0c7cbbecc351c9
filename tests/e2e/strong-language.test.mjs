// SPDX-License-Identifier: MIT
// The strong prompt in the visitor's language, in Chromium and Firefox: a page left to the
// browser follows its languages, a page in a fixed language keeps it, and the wrong password is
// told in the language shown. German, and a language the page cannot carry (English): a
// private-use tag, which never names a language of the prompt (qaa: Chromium takes no x-none).
import { describeVisitor } from './strong-prompt.mjs';

describeVisitor({ name: 'a German browser', locale: 'de-DE', accept: 'de-DE, de', shows: 'de' });
describeVisitor({
  name: 'a browser in a language the page cannot carry', locale: 'qaa', accept: 'qaa', shows: 'en',
});
