// The editor's text fields and pick lists, made to behave as the classic desktop's controls do where
// Qt's defaults differ: a one-line field takes a text of any length and never holds a line break;
// a pick list drops down its number of rows whatever the style; F1 reaches the help while a list
// is dropped down; a memo's lines end in one kind of line break.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

class QComboBox;

namespace wfold {

// CR, LF, next line (U+0085), line separator (U+2028) and paragraph separator (U+2029).
bool IsLineBreak(QChar c);
// The text up to its first line break.
QString FirstLine(const QString& text);

// A one-line field. It takes texts of any length (Qt's default cuts at 32,767 characters), and a
// text that brings a line break (pasted, dropped, set from code) keeps its first line only: what
// came before the break stays, the rest of the inserted text goes. The field keeps a validator of
// its own for that: setting another one would undo it.
class OneLineEdit : public QLineEdit {
public:
    explicit OneLineEdit(QWidget* parent = nullptr);
    explicit OneLineEdit(const QString& text, QWidget* parent = nullptr);
};

// Sets up a combo box: editable (type or pick, its field a OneLineEdit) or pick-only, and a list
// that drops down below the box with at most `dropDownRows` rows. Some styles show a pick-only
// box's list as a menu of every entry instead; the box gets a style that does not.
void SetUpComboBox(QComboBox* box, bool editable, int dropDownRows);

// Calls `help` for F1 pressed while the box's list is dropped down. The open list holds the
// keyboard, so the F1 of the window never sees that key.
void OnF1InDropDown(QComboBox* box, std::function<void()> help);

// A memo's text with `lineBreak` at the end of each line but the last: a QTextDocument's raw or
// selected text separates its blocks by U+2029, and Shift+Enter puts U+2028 inside a block; both
// end a line.
QString MemoText(QString raw, const QString& lineBreak);

}  // namespace wfold
