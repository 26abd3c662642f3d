/*
 * Converts text between the locale's character set, Windows-1252 and UTF-8. Locale text goes
 * through iconv to one UTF-32 code at a time and then through AnsiOf; text for a UTF-8 target goes
 * byte by byte through UnicodeOfAnsi and AppendUtf8.
 */
#include "generator/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "model/ansi.h"

namespace wfold {

namespace {

// Three bytes are the longest form needed, as the characters of Windows-1252 all lie below
// U+10000. The euro sign, U+20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string LocaleTextToAnsi(std::string_view text, const char* charset) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    // The byte order is named so that iconv puts no byte order mark before the first character.
    const iconv_t cd = ::iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        return out;
    }
    // One character at a time, so that a byte that is no character costs one '?' and the rest goes on.
    std::string in(text);
    char* from = in.data();
    std::size_t left = in.size();
    while (left > 0) {
        unsigned char utf32[4];
        char* to = reinterpret_cast<char*>(utf32);
        std::size_t room = sizeof utf32;
        const std::size_t r = ::iconv(cd, &from, &left, &to, &room);
        // Room for just one character makes iconv stop with E2BIG while more text follows, so a
        // full buffer is tested before the return value: it means success even when r is -1.
        if (room == 0) {
            out.push_back(AnsiOf(char32_t(utf32[0]) | char32_t(utf32[1]) << 8 | char32_t(utf32[2]) << 16 |
                                 char32_t(utf32[3]) << 24));
        } else if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');  // no character of the set, or one cut off at the end
            // Stepping over one byte guarantees progress; the call below then resets the shift
            // state.
            ++from;
            --left;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return out;
}

std::string AnsiToUtf8(std::string_view ansiText) {
    std::string out;
    out.reserve(ansiText.size() + ansiText.size() / 8);
    for (char c : ansiText) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out.push_back(c);
        else
            AppendUtf8(out, UnicodeOfAnsi(byte));
    }
    return out;
}

std::string EncodeForTarget(Target target, std::string_view ansiText) {
    return RowOf(target).Utf8 ? AnsiToUtf8(ansiText) : std::string(ansiText);
}

}  // namespace wfold
