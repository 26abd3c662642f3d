#include "ui/platform/fields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QValidator>
#include <limits>

namespace wfold {

bool IsLineBreak(QChar c) {
    switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

namespace {

qsizetype IndexOfLineBreak(const QString& text, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i)
        if (IsLineBreak(text[i])) return i;
    return -1;
}

// Runs after every change of the field's text, with the cursor just behind what was inserted. The
// field held no line break before the change, so a break now came with the inserted text: the
// text before it stays, and the rest of the insertion (from the break up to the cursor) goes.
class FirstLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const qsizetype firstBreak = IndexOfLineBreak(input);
        if (firstBreak < 0) return Acceptable;
        QString tail = input.mid(std::max<qsizetype>(pos, firstBreak));
        if (const qsizetype again = IndexOfLineBreak(tail); again >= 0) tail.truncate(again);
        input.truncate(firstBreak);
        input += tail;
        pos = static_cast<int>(firstBreak);
        return Acceptable;
    }
};

void SetUpOneLine(QLineEdit* edit) {
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(new FirstLineValidator(edit));
}

// The list of a pick-only box drops down below it with its number of rows, as an editable box's
// does, instead of a menu of every entry.
class DropDownStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* SharedDropDownStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropDownStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

class F1Watcher : public QObject {
public:
    F1Watcher(QObject* parent, std::function<void()> help) : QObject(parent), help_(std::move(help)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (help_) help_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> help_;
};

}  // namespace

QString FirstLine(const QString& text) {
    const qsizetype end = IndexOfLineBreak(text);
    return end < 0 ? text : text.left(end);
}

OneLineEdit::OneLineEdit(QWidget* parent) : QLineEdit(parent) {
    SetUpOneLine(this);
}

OneLineEdit::OneLineEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
    SetUpOneLine(this);
    setText(text);
}

void SetUpComboBox(QComboBox* box, bool editable, int dropDownRows) {
    box->setStyle(SharedDropDownStyle());
    box->setEditable(editable);
    if (editable) {
        auto* field = new OneLineEdit(box);
        field->setPalette(box->palette());
        box->setLineEdit(field);  // replaces Qt's own field
    }
    if (dropDownRows > 0) box->setMaxVisibleItems(dropDownRows);
}

void OnF1InDropDown(QComboBox* box, std::function<void()> help) {
    QAbstractItemView* list = box->view();
    list->installEventFilter(new F1Watcher(list, std::move(help)));
}

QString MemoText(QString raw, const QString& lineBreak) {
    raw.replace(QChar::ParagraphSeparator, lineBreak);
    raw.replace(QChar::LineSeparator, lineBreak);
    return raw;
}

}  // namespace wfold
