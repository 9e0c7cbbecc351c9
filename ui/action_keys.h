// SPDX-License-Identifier: MIT
#pragma once
// The key of every action of the window: the buttons and menu items take it as their shortcut,
// their tool tips tell it, and the manual lists it (its KEYS section, checked against this table).
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

struct TActionKey {
    QString Action;  // as the window and the manual call it
    QString Does;    // what it does, in a few words for the tool tip
    QKeySequence Key;
    QKeySequence KeypadKey;  // the same key on the keypad, where that is another key; empty for none
    QString Button;          // the button's object name; empty for an action of the menus only
    QStringList MenuItems;   // the menu items that do the same
};

// None of them is a key a text field takes for itself (Ctrl+A, C, V, X, Z and the others), so
// every text field keeps its editing keys.
const QList<TActionKey>& ActionKeys();

// "go!: protect the page (Ctrl+Return)", the key as this system writes it.
QString ActionToolTip(const TActionKey& action);
