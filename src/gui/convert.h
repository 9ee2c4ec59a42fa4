#pragma once

#include <QString>

#include <string>

namespace corvane::gui {

// The core keeps every text as UTF-8.
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }
inline QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace corvane::gui
