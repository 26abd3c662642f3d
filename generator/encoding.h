// The character sets of the generator's texts: the core's texts are Windows-1252; a target's
// files may be UTF-8; the clock text comes in the locale's character set.
#pragma once

#include <string>
#include <string_view>

#include "generator/targets.h"

namespace wfold {

// Converts a text in the character set `charset` (as nl_langinfo(CODESET) names it, "UTF-8",
// "ISO-8859-7", "EUC-JP", ...) to Windows-1252: a character the code page cannot hold, and every
// byte that is no character of that set, becomes '?'. A charset the C library does not know
// leaves the ASCII characters and makes every other byte '?'.
std::string LocaleTextToAnsi(std::string_view text, const char* charset);

// The bytes of a unit file of `target`: the text as it is, or converted to UTF-8.
std::string EncodeForTarget(Target target, std::string_view ansiText);
// Windows-1252 bytes as UTF-8.
std::string AnsiToUtf8(std::string_view ansiText);

}  // namespace wfold
