// SPDX-License-Identifier: MIT
#pragma once
// Texts between the window (QString) and the engine (8-bit strings).
#include <QFile>
#include <QString>
#include <string>

namespace toolkit {

// A path as the file system takes it.
inline std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
// An option text as the engine copies it into the page (UTF-8, the system's code page here).
inline std::string EngineText(const QString& text) { return text.toStdString(); }
inline QString FromEngineText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace toolkit
