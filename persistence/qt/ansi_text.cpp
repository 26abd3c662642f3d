/*
 * Converts one character at a time in both directions, so each byte pairs with one code point, not
 * one UTF-16 unit.
 */
#include "persistence/qt/ansi_text.h"

#include "model/ansi.h"

namespace wfold {

QString FromAnsi(const std::string& bytes) {
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* p = out.data();
    // Through plain char, a byte such as 0xE9 could turn negative before the lookup.
    for (unsigned char c : bytes) *p++ = QChar(UnicodeOfAnsi(c));
    return out;
}

std::string ToAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype k = 0; k < text.size(); ++k) {
        char32_t u = text[k].unicode();
        // An unpaired surrogate, even at the text's end, goes to AnsiOf by itself.
        if (QChar::isHighSurrogate(u) && k + 1 < text.size() && QChar::isLowSurrogate(text[k + 1].unicode())) {
            u = QChar::surrogateToUcs4(text[k].unicode(), text[k + 1].unicode());  // one character, one '?'
            ++k;
        }
        out.push_back(AnsiOf(u));
    }
    return out;
}

}  // namespace wfold
