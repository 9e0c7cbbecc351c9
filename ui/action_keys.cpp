// SPDX-License-Identifier: MIT
#include "action_keys.h"

using namespace Qt::StringLiterals;

const QList<TActionKey>& ActionKeys() {
    static const QList<TActionKey> keys = {
        {u"open"_s, u"choose the page"_s, QKeySequence(Qt::CTRL | Qt::Key_O), {}, u"OpenFileButton"_s, {u"open1"_s}},
        {u"random"_s, u"make a random password"_s, QKeySequence(Qt::CTRL | Qt::Key_G), {}, u"SpeedButton1"_s, {}},
        {u"check"_s, u"preview the comments"_s, QKeySequence(Qt::CTRL | Qt::Key_P), {}, u"check"_s, {}},
        {u"go!"_s,
         u"protect the page"_s,
         QKeySequence(Qt::CTRL | Qt::Key_Return),
         QKeySequence(Qt::CTRL | Qt::Key_Enter),
         u"go"_s,
         {}},
        {u"test"_s, u"open the page in the browser"_s, QKeySequence(Qt::CTRL | Qt::Key_T), {}, u"testhtml"_s, {}},
        {u"restore original"_s, u"restore the original page"_s, QKeySequence(Qt::CTRL | Qt::Key_R), {}, u"goun"_s, {}},
        {u"Copy share link"_s,
         u"copy a link that opens the page"_s,
         QKeySequence(Qt::CTRL | Qt::Key_L),
         {},
         {},
         {u"copyLink1"_s}},
        {u"about"_s, u"about Zor-html"_s, QKeySequence(Qt::Key_F1), {}, {}, {u"about2"_s, u"about1"_s}},
    };
    return keys;
}

QString ActionToolTip(const TActionKey& action) {
    return action.Action + u": "_s + action.Does + u" ("_s + action.Key.toString(QKeySequence::NativeText) + u")"_s;
}
