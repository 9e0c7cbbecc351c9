// SPDX-License-Identifier: MIT
#pragma once
// The choices the window keeps between runs, beside the last folder: "strong encryption".
#include <QSettings>

// Where the window's remembered choices are kept (the user's configuration, or a test's folder).
QSettings RememberedSettings();

// "strong encryption" as the user left it; ticked when nothing is remembered yet.
bool RememberedStrongEncryption();
void RememberStrongEncryption(bool strong);
