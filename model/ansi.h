// The Windows-1252 code page of the core's texts, character by character.
#pragma once

namespace wfold {

// The Unicode character of one byte. The five bytes the code page leaves undefined stand for the
// C1 control of the same value.
char16_t UnicodeOfAnsi(unsigned char byte);

// The byte of one Unicode character, or '?' when the code page cannot hold it.
char AnsiOf(char32_t character);

}  // namespace wfold
