// SPDX-License-Identifier: MIT
// The strong prompt in the visitor's language, in Chromium and Firefox: Arabic, right to left,
// with the content's own language before the browser's; and English first in a browser that
// reads German too.
import { describeVisitor } from './strong-prompt.mjs';

describeVisitor({ name: 'an Arabic browser', locale: 'ar-EG', accept: 'ar-EG, ar', shows: 'ar', content: true });
describeVisitor({ name: 'an English browser that reads German too', locale: 'en-GB', accept: 'en-GB, de', shows: 'en' });
