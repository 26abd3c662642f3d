/*
 * Splits Object Pascal source into coloured spans, one line at a time. Qt calls highlightBlock for
 * a line; it takes the state saved for the line before, has Scan cut the line into spans, applies
 * FormatOf to each and saves the state Scan leaves behind. That saved state is the only link
 * between lines, so a line's colours are right only once the line above has been scanned. Scan and
 * FormatOf touch no document and can be called on their own.
 */
#include "ui/pascal_highlighter.h"

#include <QColor>
#include <QSet>

namespace wfold {
namespace {

// The reserved words, and the words that are reserved only inside declarations (visibility,
// method and property directives): a unit reads best with both coloured.
const QSet<QString>& Keywords() {
    // Entries must be in lower case: Scan lowers a word before the lookup, so BEGIN and Begin both
    // find "begin". The set is built once, on the first call.
    static const QSet<QString> words = {
        // reserved words
        "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
        "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization",
        "finally", "for", "function", "goto", "if", "implementation", "in", "inherited", "initialization",
        "inline", "interface", "is", "label", "library", "mod", "nil", "not", "object", "of", "or", "out",
        "packed", "procedure", "program", "property", "raise", "record", "repeat", "resourcestring", "set",
        "shl", "shr", "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var",
        "while", "with", "xor",
        // directives of declarations
        "private", "protected", "public", "published", "automated", "strict", "override", "virtual",
        "dynamic", "abstract", "overload", "reintroduce", "message", "forward", "external", "cdecl",
        "stdcall", "register", "pascal", "safecall", "read", "write", "default", "nodefault", "stored",
        "index"};
    return words;
}

bool IsIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
bool IsHexDigit(QChar c) {
    return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

// The end of a comment or directive that started (or carries on) at `from`: the position after its
// closing mark, or -1 when the line ends first.
int CloseOf(const QString& line, int from, bool paren) {
    // The search must start behind the opening mark: in "(*)" it starts at 2, so the star of the
    // opening is not taken for part of a closing mark and the comment stays open.
    const int at = paren ? line.indexOf(QLatin1String("*)"), from) : line.indexOf(QLatin1Char('}'), from);
    return at < 0 ? -1 : at + (paren ? 2 : 1);
}

// The end of a number starting at `i` (a digit, or one of $ % & followed by its digits).
int NumberEnd(const QString& s, int i) {
    const int n = static_cast<int>(s.size());
    const QChar c = s[i];
    if (c == QLatin1Char('$')) {
        ++i;
        while (i < n && IsHexDigit(s[i])) ++i;
        return i;
    }
    if (c == QLatin1Char('%') || c == QLatin1Char('&')) {
        // The highest digit of the base ends the run: "%102" stops before the 2 and returns 3.
        const QChar top = c == QLatin1Char('%') ? QLatin1Char('1') : QLatin1Char('7');
        ++i;
        while (i < n && s[i] >= QLatin1Char('0') && s[i] <= top) ++i;
        return i;
    }
    while (i < n && s[i].isDigit()) ++i;
    // A fraction needs a digit after the point: "0..100" is two numbers and a range.
    if (i + 1 < n && s[i] == QLatin1Char('.') && s[i + 1].isDigit()) {
        ++i;
        while (i < n && s[i].isDigit()) ++i;
    }
    // An exponent counts only with a digit behind it: "2.5e-3" ends at 6, while "2e+" ends at 1
    // and leaves the e to be read as a name.
    if (i < n && s[i].toLower() == QLatin1Char('e')) {
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
        if (j < n && s[j].isDigit()) {
            while (j < n && s[j].isDigit()) ++j;
            i = j;
        }
    }
    return i;
}

}  // namespace

PascalHighlighter::PascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat PascalHighlighter::FormatOf(Kind kind) {
    QTextCharFormat f;
    switch (kind) {
        case Keyword:
            f.setForeground(QColor(0x00, 0x00, 0x80));
            f.setFontWeight(QFont::Bold);
            break;
        case Comment:
            f.setForeground(QColor(0x00, 0x80, 0x00));
            f.setFontItalic(true);
            break;
        case Directive:
            f.setForeground(QColor(0x80, 0x00, 0x80));
            break;
        case String:
            f.setForeground(QColor(0xA0, 0x20, 0x20));
            break;
        case Number:
            f.setForeground(QColor(0x00, 0x70, 0x90));
            break;
    }
    return f;
}

// Works from left to right; each turn of the main loop moves i forward or leaves the loop, so the
// spans come out in order and never overlap. Characters without a span keep the plain look.
QVector<PascalHighlighter::Span> PascalHighlighter::Scan(const QString& line, State& state) {
    QVector<Span> spans;
    const int n = static_cast<int>(line.size());
    int i = 0;

    // A comment or directive carried over from the line before.
    if (state != Code) {
        const bool paren = state == InParenComment || state == InParenDirective;
        const Kind kind = state == InBraceComment || state == InParenComment ? Comment : Directive;
        const int end = CloseOf(line, 0, paren);
        // With no closing mark the whole line is one span and `state` stays as it was, so the next
        // line carries on too. An empty line gives a span of length 0.
        spans.append({0, end < 0 ? n : end, kind});
        if (end < 0) return spans;
        state = Code;
        i = end;
    }

    while (i < n) {
        const QChar c = line[i];
        // At the last character `next` is a null character, which matches none of the marks tested
        // below.
        const QChar next = i + 1 < n ? line[i + 1] : QChar();
        // A // inside a string never gets here, because the string branch consumes the string
        // whole. `state` stays Code, as this comment ends with its line.
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            spans.append({i, n - i, Comment});
            break;
        }
        if (c == QLatin1Char('{') || (c == QLatin1Char('(') && next == QLatin1Char('*'))) {
            const bool paren = c == QLatin1Char('(');
            const int open = paren ? 2 : 1;
            // The $ must follow the opening mark directly: "{$R+}" is a directive, "{ $R+}" a
            // comment.
            const bool directive = i + open < n && line[i + open] == QLatin1Char('$');
            const int end = CloseOf(line, i + open, paren);
            spans.append({i, (end < 0 ? n : end) - i, directive ? Directive : Comment});
            if (end < 0) {
                state = directive ? (paren ? InParenDirective : InBraceDirective)
                                  : (paren ? InParenComment : InBraceComment);
                break;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            // A string: quoted parts (a doubled quote stays inside) and #n / #$n character codes,
            // joined without blanks, are one constant. An unclosed quote ends at the line's end.
            const int start = i;
            // For 'it''s'#13 the doubled quote at 3 and 4 is skipped as a pair, the quote at 6
            // closes the part, and #13 runs on to 10: one span of length 10.
            while (i < n) {
                if (line[i] == QLatin1Char('\'')) {
                    ++i;
                    while (i < n) {
                        if (line[i] == QLatin1Char('\'')) {
                            if (i + 1 < n && line[i + 1] == QLatin1Char('\'')) {
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        ++i;
                    }
                } else if (line[i] == QLatin1Char('#') && i + 1 < n &&
                           (line[i + 1].isDigit() || line[i + 1] == QLatin1Char('$'))) {
                    i = NumberEnd(line, i + 1);
                } else {
                    break;
                }
            }
            // Nothing was consumed, so step over the character here; otherwise the main loop would
            // stay on it forever.
            if (i == start) {
                ++i;  // a lone '#'
                continue;
            }
            spans.append({start, i - start, String});
            continue;
        }
        // The signs $, % and & start a number only with a fitting digit behind them: "&7" is
        // octal, while the & of "&begin" falls through to the last step and the word is read next.
        if (c.isDigit() ||
            ((c == QLatin1Char('$') && i + 1 < n && IsHexDigit(next)) ||
             (c == QLatin1Char('%') && (next == QLatin1Char('0') || next == QLatin1Char('1'))) ||
             (c == QLatin1Char('&') && next >= QLatin1Char('0') && next <= QLatin1Char('7')))) {
            const int end = NumberEnd(line, i);
            spans.append({i, end - i, Number});
            i = end;
            continue;
        }
        if (IsIdentStart(c)) {
            const int start = i;
            while (i < n && IsIdentChar(line[i])) ++i;
            // &name is an escaped identifier, never a keyword; a name after a point is a member.
            const bool escaped = start > 0 && line[start - 1] == QLatin1Char('&');
            const bool member = start > 0 && line[start - 1] == QLatin1Char('.');
            if (!escaped && !member && Keywords().contains(line.mid(start, i - start).toLower()))
                spans.append({start, i - start, Keyword});
            continue;
        }
        // Blanks, operators and other punctuation get no span.
        ++i;
    }
    return spans;
}

void PascalHighlighter::highlightBlock(const QString& text) {
    // Qt reports -1 when there is no line before or it has no state yet; both count as plain code.
    const int previous = previousBlockState();
    State state = previous < 0 ? Code : static_cast<State>(previous);
    for (const Span& span : Scan(text, state)) setFormat(span.start, span.length, FormatOf(span.kind));
    // Must follow Scan, which updates `state`. When the saved value changes, Qt highlights the
    // next line again, so opening or closing a comment recolours the lines below as far as needed.
    setCurrentBlockState(state);
}

}  // namespace wfold
