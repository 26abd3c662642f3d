// A main window on the scripted platform, shown and active, and the few moves a user makes on it
// through the real widgets (clicks, keys, picks from an open list).
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "tests/ui/fake_platform.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold::test {

struct Window {
    FakePlatform fake;
    std::unique_ptr<TWfoldForm> form;

    // Creates the window (FormCreate runs), shows it and waits until it is active.
    bool Open() {
        form = std::make_unique<TWfoldForm>(fake.Get());
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
    // Destroys the window (FormDestroy runs).
    void Close() { form.reset(); }
    // Closes the window and forgets every answer and record of the platform.
    void Reset() {
        Close();
        fake = FakePlatform{};
    }

    TWfoldForm* operator->() const { return form.get(); }
    TDescription& D() const { return form->Description; }
    TProperty* Current() const { return form->Description.CurrentProperty; }

    // New Property with the input box answered `name`.
    void NewProperty(const QString& name) {
        fake.dialogs.InputAnswers.enqueue(name);
        QTest::mouseClick(form->NewPropertyButton, Qt::LeftButton);
    }
};

// The entries of a list box, in order.
inline QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// A click on a check box's indicator.
inline void ClickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// The user's pick of entry `index`: a click opens the list (moving the focus to the box), the
// entry is highlighted and Return takes it.
inline void Pick(QComboBox* box, int index) {
    QTest::mouseClick(box, Qt::LeftButton);
    if (!box->view()->isVisible()) box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(view->model()->index(index, box->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
}

inline void Pick(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(text));
    Pick(box, index);
}

// A click into a field (moving the focus there) and typing that replaces its text.
inline void TypeInto(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Chooses a command from the menu bar with the mouse: the menu opens, the item is clicked.
inline void ChooseMenu(QMenuBar* bar, QMenu* menu, QAction* item) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

inline std::string Ansi(const QString& s) { return ToAnsi(s); }

// A whole file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes `bytes` as the whole file (a failure fails the test).
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A fruit box: two types (one with commas in its definition, one record with CRLF tokens) and two
// properties, Size being the last one.
inline const QByteArray kBoxFile =
    "[Wrenfold 1.0]\r\n"
    "TFruitBox\r\n"
    "TControl\r\n"
    "Fruit\r\n"
    "\r\n"
    "[NewTypes]\r\n"
    "TFruit,1,Apple, Pear, Plum\r\n"
    "TSpot,2,X: Integer;CRLFY: Integer;CRLF\r\n"
    "\r\n"
    "[Properties]\r\n"
    "Fruit,TFruit,Apple,,SetFruit,,F,T,F\r\n"
    "Size,Integer,10,GetSize,,,F,F,F\r\n"
    "\r\n"
    "[End]\r\n";

// The window's caption without the placeholder of its modified mark.
inline QString Caption(const QWidget& window) {
    return window.windowTitle().remove(QStringLiteral("[*]"));
}

}  // namespace wfold::test
