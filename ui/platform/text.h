// Conversion between widget text and the core's Windows-1252 bytes. A character the code page
// cannot hold becomes '?'.
#pragma once

#include <QString>
#include <string>

namespace wfold {

QString FromAnsi(const std::string& bytes);
std::string ToAnsi(const QString& text);

}  // namespace wfold
