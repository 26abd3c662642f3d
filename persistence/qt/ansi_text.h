// Conversion between Qt's text and the core's Windows-1252 bytes, used wherever text crosses
// into Qt: the widgets and the settings key. A character the code page cannot hold becomes '?'.
#pragma once

#include <QString>
#include <string>

namespace wfold {

QString FromAnsi(const std::string& bytes);
std::string ToAnsi(const QString& text);

}  // namespace wfold
