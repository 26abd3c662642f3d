/*
 * Converts between bytes and Unicode characters with one table for 0x80 to 0x9F, read by index one
 * way and searched the other; other bytes keep their value.
 */
#include "model/ansi.h"

namespace wfold {
namespace {
// Bytes 0x80..0x9F; 0 marks the five that the code page leaves undefined.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char16_t UnicodeOfAnsi(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

char AnsiOf(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<char>(character);
    // U+20AC matches entry 0 and gives 0x80, and U+0081 matches the undefined entry 1 and gives
    // 0x81, but U+0080 falls through to '?'.
    for (unsigned i = 0; i < 32; ++i)
        if (kHigh[i] == character || (kHigh[i] == 0 && character == 0x80 + i)) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace wfold
