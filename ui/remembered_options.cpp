// SPDX-License-Identifier: MIT
#include "remembered_options.h"

using namespace Qt::StringLiterals;

namespace {
// Keeps the strong encryption choice in the user's settings, through a short-lived QSettings for
// each read or write; a missing entry reads as true.
const QString StrongEncryptionKey = u"options/strongEncryption"_s;
}  // namespace

QSettings RememberedSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"zor-html"_s, u"zor-html"_s);
}

bool RememberedStrongEncryption() { return RememberedSettings().value(StrongEncryptionKey, true).toBool(); }

void RememberStrongEncryption(bool strong) { RememberedSettings().setValue(StrongEncryptionKey, strong); }
