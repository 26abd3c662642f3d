// Colour for Object Pascal in the code memo: reserved words and directives of declarations,
// comments in their three forms ({ }, (* *), //), compiler directives ({$ }, (*$ *)), strings
// with their doubled quotes and #n character codes, and numbers ($hex, %binary, &octal, reals).
//
// Only the memo's look changes: the formats live in the text layout, never in the document's
// text, so the memo's text, Copy and Save Code As see the same characters as without colour.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

namespace wfold {

class PascalHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum Kind { Keyword, Comment, Directive, String, Number };
    struct Span {
        int start;
        int length;
        Kind kind;
        bool operator==(const Span&) const = default;
    };
    // A comment or directive left open at the end of a line carries over to the next one.
    enum State { Code = 0, InBraceComment, InParenComment, InBraceDirective, InParenDirective };

    explicit PascalHighlighter(QTextDocument* document);

    // The coloured spans of one line, which starts in `state`; `state` becomes the state at its end.
    static QVector<Span> Scan(const QString& line, State& state);
    static QTextCharFormat FormatOf(Kind kind);

protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace wfold
