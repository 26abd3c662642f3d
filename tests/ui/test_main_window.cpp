// The main window: start-up state and layout, menus and their enabling, New, Generate Code, Copy,
// help, the default error handler, and the settings kept between runs.
#include <QActionGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTimer>
#include <set>
#include <stdexcept>

#include "generator/generator.h"
#include "persistence/qt/qsettings_key.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/about.h"
#include "ui/newtype.h"
#include "ui/platform/geometry.h"
#include "ui/platform/platform_qt.h"

using namespace wfold;
using namespace wfold::test;

namespace {
// Built from its code point, so it does not depend on how this source file is encoded. The same
// number, 0xA9, is the sign's byte in Windows-1252, which is why the byte-side expectations below
// write it as \xA9.
const QString kCopyrightSign = QString(QChar(0xA9));
}

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so the tests share the member `w` but not its state. A test may leave
// properties, types or queued dialog answers behind without upsetting the next one.
class TestMainWindow : public QObject {
    Q_OBJECT
    Window w;

private slots:
    // When this check fails, Qt Test skips the test function it was called for, so no test body
    // runs on a window that did not open.
    void init() { QVERIFY(w.Open()); }
    void cleanup() { w.Reset(); }

    // Checks a window nobody has touched yet. Most of these values come back as expectations in
    // newResetsTheWindow(), so a changed default usually needs changing in both places.
    void startUpState() {
        QCOMPARE(Caption(*w.form), QString("Wrenfold 1.0"));
        QCOMPARE(w->ComponentNameEdit->text(), QString("TYourComponent"));
        QCOMPARE(w->AncestorComboBox->currentText(), QString("TComponent"));
        QCOMPARE(w->PaletteEdit->text(), QString("Samples"));
        QCOMPARE(w->AuthorEdit->text(), QString("Quenby"));  // the fake account's name
        QCOMPARE(w->EmailEdit->text(), QString());
        QCOMPARE(w->CopyrightEdit->text(), "Copyright " + kCopyrightSign + " 2001 Quenby");
        QCOMPARE(w->ArraySizeEdit->text(), QString("100"));
        QVERIFY(w->CodeMemo->document()->isEmpty());
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::PartiallyChecked);
        QVERIFY(w->ComponentNameEdit->hasFocus());
        for (QAction* a : {w->SaveMenuItem, w->SaveAsMenuItem, w->CopyMenuItem}) QVERIFY(!a->isEnabled());
        // These controls can be used before there is a property; the group after them needs a
        // current one. The casts give the different control types one element type for the list,
        // and the object name in the message tells which control failed.
        for (QWidget* c : {static_cast<QWidget*>(w->TypeComboBox), static_cast<QWidget*>(w->IncludeIFCheckBox),
                           static_cast<QWidget*>(w->IncludeCASECheckBox), static_cast<QWidget*>(w->NewPropertyButton),
                           static_cast<QWidget*>(w->DeleteThisPropertyButton)})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        for (QWidget* c : {static_cast<QWidget*>(w->PropertyComboBox), static_cast<QWidget*>(w->DefaultEdit),
                           static_cast<QWidget*>(w->ArrayCheckBox), static_cast<QWidget*>(w->ArraySizeEdit),
                           static_cast<QWidget*>(w->GetFunctionCheckBox), static_cast<QWidget*>(w->GetFunctionEdit),
                           static_cast<QWidget*>(w->SetFunctionCheckBox), static_cast<QWidget*>(w->SetFunctionEdit)})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        // Opening the window only reads the settings, in this order, between one open and one
        // close. The order matters to TestSettings: a failing read leaves the values after it
        // unread.
        QCOMPARE(w.fake.registry.Log, (QStringList{"open", "read Author", "read Email", "read Copyright",
                                                   "read Path", "read Target", "read Size", "close"}));
    }

    // The rectangles are given in the units Scale120() converts from, so the table holds on any
    // screen scale. The hints are compared character for character, so a new wording in the window
    // has to be entered here as well. A help number of 0 means the control has none of its own.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect120");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("bold");
        struct Row { const char* name; int l, t, wd, h; const char* hint; int help; bool bold; };
        const Row rows[] = {
            {"Label2", 16, 16, 128, 16, "", 0, true},
            {"Label11", 296, 192, 100, 16, "", 0, true},
            {"Label6", 16, 272, 86, 16, "", 0, true},
            {"ComponentNameEdit", 16, 32, 177, 24, "Put the name of your new component here.", 40, false},
            {"AncestorComboBox", 208, 32, 177, 24, "Pick or type an ancestor.", 200, false},
            {"PaletteEdit", 400, 32, 177, 24, "Which  Palette ? (Standard, Additional, etc))", 140, false},
            {"EmailEdit", 208, 80, 177, 24, "What is your email ? (optional)", 160, false},
            {"PropertyComboBox", 16, 184, 177, 24, "A list of existing properties whowing the current property.", 50, false},
            {"DefaultEdit", 208, 136, 177, 24, "Any property can have a default value.", 70, false},
            {"ArrayCheckBox", 232, 192, 57, 17, "Is this Property an array ?", 210, true},
            {"ArraySizeEdit", 320, 189, 41, 24, "You can enter a number or a constant.", 220, false},
            {"EditTypeButton", 496, 136, 81, 25, "Edit this type and change it.", 230, false},
            {"DeleteThisTypeButton", 400, 160, 177, 25, "Blow the current type away.", 100, false},
            {"IncludeIFCheckBox", 400, 224, 169, 17, "Include some \"if (value = xxx) then FProperty := Value;\" code.", 170, true},
            {"SetFunctionEdit", 208, 240, 169, 24, "The \"Set\" function (you can edit this).", 130, false},
            {"CodeMemo", 16, 288, 561, 169, "", 80, false},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.name << QRect(r.l, r.t, r.wd, r.h) << QString::fromUtf8(r.hint) << r.help << r.bold;
    }

    // Controls are looked up by object name, so renaming one in the window breaks its row here.
    // The expected rectangle goes through Scale120() like the window's own size in windowFrame(),
    // and the font is compared by pixel size with the form's font.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, rect120);
        QFETCH(QString, hint);
        QFETCH(int, help);
        QFETCH(bool, bold);
        auto* c = w->findChild<QWidget*>(name);
        QVERIFY(c);
        QCOMPARE(c->geometry(), Scale120(rect120.left(), rect120.top(), rect120.width(), rect120.height()));
        QCOMPARE(c->toolTip(), hint);
        QCOMPARE(HelpContextOf(c), help);
        QCOMPARE(c->font().bold(), bold);
        QCOMPARE(c->font().pixelSize(), FormFont(13).pixelSize());
    }

    void windowFrame() {
        QCOMPARE(w->centralWidget()->size(), QSize(Scale120(591), Scale120(473)));
        // The start-up size is the smallest; the window may grow.
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(Scale120(591), Scale120(473)));
        // The two checks before this one fix the size at start-up and make it the minimum; this
        // one makes sure that the window was not given a fixed size, which would set the maximum
        // equal to the current size.
        QVERIFY(w->maximumWidth() > w->width() && w->maximumHeight() > w->height());
        // HelpContextOf() gives a control's own number, which is 0 for Label6 in the layout table.
        // HelpContextFor() goes on to the window when there is none, hence 10 here.
        QCOMPARE(HelpContextFor(w->Label6, w.form.get()), 10);  // no number of its own: the window's
        QCOMPARE(HelpContextOf(w.form.get()), 10);
        // "[0..", the blanks the field sits in, "] of "
        QVERIFY(QRegularExpression("^\\[0\\.\\. +\\] of $").match(w->Label11->text()).hasMatch());
        QCOMPARE(w->ArrayCheckBox->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
        QVERIFY(w->CodeMemo->lineWrapMode() == QPlainTextEdit::WidgetWidth);
        QCOMPARE(w->CodeMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Pascal in columns: a fixed-width font, as large as the window's
        QVERIFY(QFontInfo(w->CodeMemo->font()).fixedPitch());
        // Equal widths for the narrowest and the widest letters show that the text really lines up
        // in columns, whatever the font's name or its fixed-pitch flag claims.
        QCOMPARE(w->CodeMemo->fontMetrics().horizontalAdvance("iiii"), w->CodeMemo->fontMetrics().horizontalAdvance("WWWW"));
        QCOMPARE(QFontInfo(w->CodeMemo->font()).pixelSize(), QFontInfo(w->Label11->font()).pixelSize());
        // The size field sits in the gap of the "[0..  ] of" label.
        const int gapStart = w->Label11->x() + w->Label11->fontMetrics().horizontalAdvance("[0..");
        // The text up to the bracket is measured with the label's own font, which gives the x
        // position where the gap ends. The field's left and right edges may each miss the gap by
        // two pixels, since text widths differ a little between fonts.
        const QString caption = w->Label11->text();
        const int gapEnd = w->Label11->x() + w->Label11->fontMetrics().horizontalAdvance(caption.left(caption.indexOf(']')));
        QVERIFY(w->ArraySizeEdit->x() >= gapStart - 2);
        QVERIFY(w->ArraySizeEdit->geometry().right() <= gapEnd + 2);
    }

    // Walks Qt's focus chain once around. The chain is a ring, so the loop ends when it is back at
    // the component name field, where it started.
    void tabOrder() {
        const QStringList expected = {
            "ComponentNameEdit", "AncestorComboBox", "PaletteEdit", "AuthorEdit", "EmailEdit", "CopyrightEdit",
            "NewPropertyButton", "DeleteThisPropertyButton", "PropertyComboBox", "DefaultEdit", "PublishInheritedButton", "ArrayCheckBox",
            "ArraySizeEdit", "NewTypeButton", "EditTypeButton", "DeleteThisTypeButton", "TypeComboBox",
            "GetFunctionCheckBox", "GetFunctionEdit", "SetFunctionCheckBox", "SetFunctionEdit", "IncludeIFCheckBox",
            "IncludeCASECheckBox", "CodeMemo"};
        QStringList order;
        QWidget* c = w->ComponentNameEdit;
        do {
            // The chain also holds widgets the user does not tab to as stops of their own, such as
            // the line edit inside the ancestor box. Asking for a name, for tab focus and for the
            // central widget as direct parent leaves the window's own controls.
            if (c->focusPolicy() & Qt::TabFocus && !c->objectName().isEmpty() && c->window() == w.form.get() &&
                c->parentWidget() == w->centralWidget())
                order << c->objectName();
            c = c->nextInFocusChain();
        } while (c != w->ComponentNameEdit);
        QCOMPARE(order, expected);
        // Tab from the memo moves on instead of typing a tab character.
        QTest::mouseClick(w->CodeMemo, Qt::LeftButton);
        // A QPlainTextEdit by default takes Tab as text. The two checks below cover both halves:
        // the focus has gone elsewhere, and no tab character was left in the memo.
        QTest::keyClick(w->CodeMemo, Qt::Key_Tab);
        QVERIFY(!w->CodeMemo->hasFocus());
        QVERIFY(w->CodeMemo->document()->isEmpty());
    }

    // The expected number of ancestors is worked out from the default target's library, not
    // written down, so the list can grow without a change here. Only its first and last names are
    // fixed.
    void pickLists() {
        const QStringList ancestors = TWfoldForm::AncestorNames(DefaultTarget());
        const int offered = int(OfferedAncestors(RowOf(DefaultTarget()).Library).size());
        QCOMPARE(ancestors.size(), offered);
        QCOMPARE(w->AncestorComboBox->count(), offered);
        QCOMPARE(w->AncestorComboBox->itemText(0), QString("TBatchMove"));
        QCOMPARE(w->AncestorComboBox->itemText(offered - 1), QString("TWordField"));
        // Neither a class that is no component nor a form is offered; the bases and TCustom... are.
        QVERIFY(!ancestors.contains("TFont") && !ancestors.contains("TForm") && !ancestors.contains("TApplication"));
        QVERIFY(ancestors.contains("TGraphicControl") && ancestors.contains("TCustomPanel"));
        // The comparison is strict, so besides the order it rules out two names that differ only
        // in case.
        for (int i = 1; i < ancestors.size(); ++i)
            QVERIFY2(ancestors[i - 1].compare(ancestors[i], Qt::CaseInsensitive) < 0, qPrintable(ancestors[i]));
        QVERIFY(w->AncestorComboBox->isEditable());
        QCOMPARE(w->AncestorComboBox->maxVisibleItems(), 20);
        // Typed text stays as typed: no completion from the list.
        QTest::mouseClick(w->AncestorComboBox->lineEdit(), Qt::LeftButton);
        // Qt's own completer for an editable box would fill in the rest of a matching name while
        // "TDB" is typed. The text has to stay at three letters after Tab, and the typed name must
        // not be added to the list.
        w->AncestorComboBox->lineEdit()->selectAll();
        QTest::keyClicks(w->AncestorComboBox->lineEdit(), "TDB");
        QTest::keyClick(w->AncestorComboBox->lineEdit(), Qt::Key_Tab);
        QCOMPARE(w->AncestorComboBox->currentText(), QString("TDB"));
        QCOMPARE(w->AncestorComboBox->count(), offered);

        // The 23 built-in types take positions 0 to 22 in the order of BuiltInTypes(), with none
        // selected at first. Other tests lean on this: index 4 is a built-in type, and index 23 is
        // the first type the user adds.
        QCOMPARE(w->TypeComboBox->count(), 23);
        QCOMPARE(w->TypeComboBox->currentIndex(), -1);
        for (int i = 0; i < 23; ++i) QCOMPARE(Ansi(w->TypeComboBox->itemText(i)), BuiltInTypes()[static_cast<size_t>(i)]);
        QVERIFY(!w->TypeComboBox->isEditable());
        QVERIFY(!w->PropertyComboBox->isEditable());
        QCOMPARE(w->TypeComboBox->maxVisibleItems(), 12);
        QCOMPARE(w->PropertyComboBox->maxVisibleItems(), 12);
    }

    // The captions include the ampersands, so the table also fixes the Alt shortcuts. Items
    // without a member in the window are found by object name.
    void menus() {
        struct Row { QAction* item; const char* caption; int help; };
        const Row rows[] = {
            {w->FileMenu->menuAction(), "&File", 250},
            {w->NewMenuItem, "&New", 260},
            {w->OpenMenuItem, "&Open ...", 270},
            {w->ImportMenuItem, "Import ...", 460},
            {w->SaveMenuItem, "&Save", 280},
            {w->SaveAsMenuItem, "Save &As ...", 290},
            {w->SaveCodeAsMenuItem, "Save &Code As ...", 440},
            {w->ExitMenuItem, "E&xit", 300},
            {w->EditMenu->menuAction(), "&Edit", 310},
            {w->CopyMenuItem, "&Copy", 320},
            {w->GenerateCodeMenuItem, "&Generate Code", 330},
            {w->PaletteIconMenuItem, "&Palette Icon ...", 4200},
            {w->HelpMenu->menuAction(), "&Help", 340},
            {w->ContentsMenuItem, "&Contents ...", 350},
            {w->SearchforHelpOnMenuItem, "&Search for Help On ...", 360},
            {w->AboutMenuItem, "&About ...", 370},
            {w->SaveLazarusPackageAsMenuItem, "Save &Lazarus Package As ...", 480},
            {w->OptionsMenu->menuAction(), "&Options", 470},
            {w->findChild<QAction*>(QStringLiteral("Delphi5MenuItem")), "Delphi &1 - 5", 470},
            {w->findChild<QAction*>(QStringLiteral("Delphi6MenuItem")), "Delphi &6 and later", 470},
            {w->findChild<QAction*>(QStringLiteral("LazarusMenuItem")), "&Lazarus", 470},
        };
        for (const Row& r : rows) {
            QCOMPARE(r.item->text(), QString(r.caption));
            QCOMPARE(HelpContextOf(r.item), r.help);
        }
        // Nine entries with the separator at position 7 leave one entry behind it. The package
        // item stands right before the separator, at position 6.
        QCOMPARE(w->FileMenu->actions().size(), 9);
        QVERIFY(w->N1->isSeparator() && w->N2->isSeparator() && w->N3->isSeparator());
        QCOMPARE(w->FileMenu->actions().indexOf(w->SaveLazarusPackageAsMenuItem), 6);
        QCOMPARE(w->FileMenu->actions().indexOf(w->N1), 7);
        // Options and Component stand between Edit and Help; Options' three targets are one radio group.
        QCOMPARE(w->MainMenu1->actions(),
                 (QList<QAction*>{w->FileMenu->menuAction(), w->EditMenu->menuAction(), w->OptionsMenu->menuAction(),
                                  w->ComponentMenu->menuAction(), w->HelpMenu->menuAction()}));
        QCOMPARE(w->ComponentMenu->actions(), QList<QAction*>{w->CheckMenuItem});
        QCOMPARE(w->CheckMenuItem->text(), QStringLiteral("&Check"));
        QCOMPARE(HelpContextOf(w->CheckMenuItem), int(help::Check));
        // The Options menu holds the targets' items (above), one radio group, the default's checked.
        QCOMPARE(w->OptionsMenu->actions().size(), static_cast<qsizetype>(Targets().size()));
        // Besides membership in the group, this checks that the default target's item is the one
        // checked and that the others are not.
        for (QAction* item : w->OptionsMenu->actions()) {
            QVERIFY(item->isCheckable() && item->actionGroup() == w->TargetMenuGroup);
            QCOMPARE(item->isChecked(), item == w->TargetMenuItem(DefaultTarget()));
        }
        QVERIFY(w->TargetMenuGroup->isExclusive());
        // The default target writes no package, so the item starts disabled.
        // eachTargetItemSwitchesTheUnitsTarget() checks that it follows the target's WritesPackage
        // from then on.
        QVERIFY(!w->SaveLazarusPackageAsMenuItem->isEnabled());
        QCOMPARE(w->EditMenu->actions(), (QList<QAction*>{w->CopyMenuItem, w->N2, w->GenerateCodeMenuItem,
                                                         w->PaletteIconMenuItem}));
    }

    // Each target's item, chosen from the menu, switches the unit's target: Generate Code then writes
    // that target's unit, the item alone is checked, and Save Lazarus Package As follows the target.
    void eachTargetItemSwitchesTheUnitsTarget() {
        // One property gives the unit something to declare. In this file GenerateUnit() gets 1 as
        // its third argument in the tests that add one property and 0 in those that add none; the
        // two have to be changed together.
        w.NewProperty("Size");
        for (const TargetRow& row : Targets()) {
            QAction* item = w->TargetMenuItem(row.Id);
            QVERIFY(item);
            ChooseMenu(w->MainMenu1, w->OptionsMenu, item);
            ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
            // The expected unit is generated directly from the same header fields, document and
            // fake clock, so the comparison covers the way from the menu to the memo, not the
            // wording of the unit itself.
            QCOMPARE(Ansi(w->CodeMemoText()), GenerateUnit(w->HeaderFields(), w.D(), 1, w.fake.clock, row.Id));
            for (QAction* other : w->OptionsMenu->actions()) QCOMPARE(other->isChecked(), other == item);
            QCOMPARE(w->SaveLazarusPackageAsMenuItem->isEnabled(), row.WritesPackage);
        }
        // The units differ: a target's item that changed nothing would not pass the loop above.
        std::set<std::string> units;
        // A set keeps equal texts only once. If two of the three targets wrote the same unit, its
        // size would be 2 and the comparison with the number of targets would fail.
        for (const TargetRow& row : Targets())
            units.insert(GenerateUnit(w->HeaderFields(), w.D(), 1, w.fake.clock, row.Id));
        QCOMPARE(units.size(), Targets().size());
        // The choice is kept in the settings: the next window starts with the default again.
        ChooseMenu(w->MainMenu1, w->OptionsMenu, w->TargetMenuItem(DefaultTarget()));
    }

    void generateCodeFillsTheMemo() {
        w.NewProperty("Size");
        // The text is set on the field alone, without leaving it or pressing a key. The check on
        // the current property's default two lines further on therefore proves that the command
        // itself took the panel over before it generated.
        w->DefaultEdit->setText("10");  // not yet stored: Generate Code stores the panel first
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
        QCOMPARE(w.Current()->DefaultValue, std::string("10"));
        const std::string unit = GenerateUnit(w->HeaderFields(), w.D(), 1, w.fake.clock);
        QCOMPARE(Ansi(w->CodeMemoText()), unit);
        // Memo and expectation come from the same generator, so two empty or cut-off texts would
        // compare equal. The length and the closing "end." with CR LF rule that out.
        QVERIFY(unit.size() > 100 && unit.substr(unit.size() - 6) == "end.\r\n");
        // One memo line per unit line; the final CR LF leaves an empty last line.
        const auto lines = QString::fromLatin1(unit.c_str()).split("\r\n");
        QCOMPARE(w->CodeMemo->document()->blockCount(), int(lines.size()));
        QCOMPARE(w->CodeMemo->document()->firstBlock().text(), QString("unit YourComponent;"));
        for (QAction* a : {w->SaveMenuItem, w->SaveAsMenuItem, w->CopyMenuItem}) QVERIFY(a->isEnabled());
        QCOMPARE(w.Current(), w.D().PropertyList.At(0));  // generating changes no current record
    }

    void memoTextKeepsEveryCharacter() {
        // The header texts reach the memo through the code page: no-break space, © and the
        // Windows-1252 euro sign come back as the same bytes.
        w->AuthorEdit->setText(QString("A") + QChar(0xA0) + QChar(0x20AC) + kCopyrightSign);
        w->GenerateCodeMenuItemClick();
        const std::string unit = GenerateUnit(w->HeaderFields(), w.D(), 0, w.fake.clock);
        QVERIFY(unit.find("A\xA0\x80\xA9") != std::string::npos);
        // The memo has to be read through CodeMemoText() here: Qt's toPlainText() turns a no-break
        // space into an ordinary blank, and the byte 0xA0 would come back as 0x20.
        QCOMPARE(Ansi(w->CodeMemoText()), unit);

        w->SetCodeMemoText("one\r\ntwo\r\n");
        // Two line ends make three blocks, the last one empty. More than three would mean that CR
        // and LF had each started a line.
        QCOMPARE(w->CodeMemo->document()->blockCount(), 3);
        QCOMPARE(w->CodeMemoText(), QString("one\r\ntwo\r\n"));
        w->SetCodeMemoText("");
        QCOMPARE(w->CodeMemoText(), QString());
    }

    // Covers both cases of Copy: with nothing selected it takes the whole memo and leaves it
    // selected, and with a selection it takes just that. The clipboard text has CR LF at its line
    // ends in both.
    void copy() {
        QGuiApplication::clipboard()->clear();
        w->SetCodeMemoText("first line\r\nsecond line\r\nthird\r\n");
        w->CopyMenuItemClick();  // nothing selected: the whole memo, selected and copied
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("first line\r\nsecond line\r\nthird\r\n"));
        QCOMPARE(w->CodeMemo->textCursor().selectionStart(), 0);
        // characterCount() includes the separator that ends the last block, which cannot be
        // selected, so the last position the cursor can reach is one less.
        QCOMPARE(w->CodeMemo->textCursor().selectionEnd(), w->CodeMemo->document()->characterCount() - 1);

        QTextCursor part(w->CodeMemo->document());
        // In the document a line break counts as one position. "first line" takes 0 to 9, the
        // break is 10 and "second line" begins at 11, so 6 to 17 selects "line", the break and
        // "second". On the clipboard that one break becomes the two characters CR LF.
        part.setPosition(6);
        part.setPosition(17, QTextCursor::KeepAnchor);
        w->CodeMemo->setTextCursor(part);
        w->CopyMenuItemClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("line\r\nsecond"));
        QVERIFY(w->CodeMemo->textCursor().hasSelection());  // the selection stays
    }

    // Puts nearly all parts of the window out of their start-up state, chooses New, and compares
    // with that state again. The author is the exception: it describes the user and not the
    // component, and stays as typed.
    void newResetsTheWindow() {
        w->AuthorEdit->setText("Somebody");
        w->ComponentNameEdit->setText("TGauge");
        w.NewProperty("Size");
        ClickBox(w->GetFunctionCheckBox);
        ClickBox(w->SetFunctionCheckBox);
        ClickBox(w->ArrayCheckBox);
        w->ArraySizeEdit->setText("9");
        Pick(w->TypeComboBox, "String");  // fuchsia default field, CASE box off
        // The type goes straight into the document, past the type dialog, so the box has to be
        // given its entry by hand. With 23 built-in names before it, the new entry has index 23.
        w.D().NewTypeList.Append(std::make_unique<TNewType>(TNewType{"TKind", TNewTypeKind::ntEnumerated, "a, b"}));
        w->TypeComboBox->addItem("TKind");
        w->TypeComboBox->setCurrentIndex(23);
        // Answers to the fake dialogs have to be queued before the command that asks, because the
        // command does not return until it has its answer.
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);  // the checks refuse the default ''
        w->GenerateCodeMenuItemClick();
        // A title such as an opened file would leave, so that the caption check after New has
        // something to undo.
        w->setWindowTitle("Wfold - /tmp/x.cpt");

        w.fake.dialogs.ChoiceAnswers.enqueue(1);  // Save changes to TGauge? Discard
        ChooseMenu(w->MainMenu1, w->FileMenu, w->NewMenuItem);
        QCOMPARE(Caption(*w.form), QString("Wrenfold 1.0"));
        QCOMPARE(w->ComponentNameEdit->text(), QString("TYourComponent"));
        QCOMPARE(w->AuthorEdit->text(), QString("Somebody"));  // New leaves the author alone
        QCOMPARE(w->PropertyComboBox->count(), 0);
        QVERIFY(w.D().PropertyList.Empty() && w.D().NewTypeList.Empty() && !w.Current());
        QVERIFY(w->CodeMemo->document()->isEmpty());
        QVERIFY(!w->GetFunctionCheckBox->isChecked() && w->GetFunctionEdit->text().isEmpty());
        QVERIFY(!w->SetFunctionCheckBox->isChecked() && w->SetFunctionEdit->text().isEmpty());
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::PartiallyChecked);
        for (QAction* a : {w->SaveMenuItem, w->SaveAsMenuItem, w->CopyMenuItem}) QVERIFY(!a->isEnabled());
        QVERIFY(!w->DefaultEdit->isEnabled() && !w->PropertyComboBox->isEnabled());
        // The rest of the panel as start-up leaves it.
        QVERIFY(!w->ArrayCheckBox->isChecked() && !w->ArrayCheckBox->isEnabled());
        QCOMPARE(w->ArraySizeEdit->text(), QString("100"));
        QVERIFY(!w->ArraySizeEdit->isEnabled());
        QCOMPARE(w->DefaultEdit->text(), QString());
        // The String type has turned the default field fuchsia above. New must bring back the
        // normal text colour too, not only empty the field.
        QCOMPARE(w->DefaultEdit->palette().color(QPalette::Active, QPalette::Text), TWfoldForm::WindowTextColor());
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::PartiallyChecked);
        QVERIFY(w->IncludeCASECheckBox->isEnabled());
        // The type box lists the built-in names again; the user type's selection is gone.
        QCOMPARE(w->TypeComboBox->count(), 23);
        QCOMPARE(w->TypeComboBox->currentIndex(), -1);

        // A built-in selection stays, as after Open.
        w->TypeComboBox->setCurrentIndex(4);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->NewMenuItem);
        QCOMPARE(w->TypeComboBox->currentIndex(), 4);
    }

    void deleteThisTypeRefusesABuiltInName() {
        w.NewProperty("P");
        // Index 4 lies among the 23 built-in names. The refusal must leave the list, the selection
        // and the property as they were, show its message, and open no help.
        w->TypeComboBox->setCurrentIndex(4);
        QTest::mouseClick(w->DeleteThisTypeButton, Qt::LeftButton);
        QCOMPARE(w->TypeComboBox->count(), 23);
        QCOMPARE(w->TypeComboBox->currentIndex(), 4);
        QCOMPARE(w.D().PropertyList.Count(), 1u);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"You can only delete a type you created !"});
        QVERIFY(w.fake.help.Calls.isEmpty());
    }

    // Both commands reach the help system with the program's help file. Contents sends command 3
    // and Search sends command 11, each with 0 as data, since neither asks for a particular topic.
    void helpCommands() {
        ChooseMenu(w->MainMenu1, w->HelpMenu, w->ContentsMenuItem);
        ChooseMenu(w->MainMenu1, w->HelpMenu, w->SearchforHelpOnMenuItem);
        QCOMPARE(w.fake.help.Calls.size(), 2);
        QCOMPARE(w.fake.help.Calls[0].File, QString("Wfold.hlp"));
        QCOMPARE(w.fake.help.Calls[0].Command, 3u);
        QCOMPARE(w.fake.help.Calls[0].Data, 0ul);
        QCOMPARE(w.fake.help.Calls[1].Command, 11u);
        QCOMPARE(w.fake.help.Calls[1].Data, 0ul);
    }

    // The numbers for the memo, the ancestor box and the button are the same as in the layout
    // table; a topic that gets another number has to be changed in both.
    void contextHelp_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("context");
        QTest::newRow("memo") << "CodeMemo" << 80;
        QTest::newRow("type box") << "TypeComboBox" << 60;
        QTest::newRow("ancestor (its edit part)") << "AncestorComboBox" << 200;
        QTest::newRow("button") << "DeleteThisTypeButton" << 100;
        QTest::newRow("copyright: a topic of its own") << "CopyrightEdit" << 190;
    }

    void contextHelp() {
        QFETCH(QString, focus);
        QFETCH(int, context);
        auto* c = w->findChild<QWidget*>(focus);
        QVERIFY(c);
        // The click lands three pixels from the left edge: inside the edit part of the ancestor
        // box, so it sets the cursor there. On a pick-only box the same click opens the list,
        // which the next line closes again so that F1 goes to the box.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(3, c->height() / 2));
        if (auto* box = qobject_cast<QComboBox*>(c)) box->hidePopup();
        // For the ancestor box the focus sits on the line edit inside it, so a focused child
        // counts as well. The key is then sent to the widget that really has the focus, as the
        // keyboard would do.
        QVERIFY(c->hasFocus() || c->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(w.fake.help.Calls.size(), 1);
        QCOMPARE(w.fake.help.Calls[0].Command, 1u);
        QCOMPARE(w.fake.help.Calls[0].Data, static_cast<unsigned long>(context));
    }

    // The memo gets the focus first because it has a topic of its own, 80. F1 with the File menu
    // open must ask for the highlighted item's topic, 300, and not for the one of the control
    // behind the menu.
    void contextHelpOnAMenuItem() {
        QTest::mouseClick(w->CodeMemo, Qt::LeftButton);
        QTest::mouseClick(w->MainMenu1, Qt::LeftButton, {}, w->MainMenu1->actionGeometry(w->FileMenu->menuAction()).center());
        QTRY_VERIFY(w->FileMenu->isVisible());
        // Highlights Exit as the arrow keys would, without choosing it.
        w->FileMenu->setActiveAction(w->ExitMenuItem);
        QTest::keyClick(w->FileMenu, Qt::Key_F1);
        QCOMPARE(w.fake.help.Calls.size(), 1);
        QCOMPARE(w.fake.help.Calls[0].Command, 1u);
        QCOMPARE(w.fake.help.Calls[0].Data, 300ul);
        QVERIFY(w.form);  // Exit was not chosen
        w->FileMenu->hide();
    }

    // RunCommand() catches what the command throws and shows the exception's text as a message, so
    // the caller carries on. A handler that let the exception through would end this test at its
    // first line.
    void errorHandlerShowsTheTextAndGoesOn() {
        w->RunCommand([] { throw std::runtime_error("Cannot create file /nope/x.pas"); });
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"Cannot create file /nope/x.pas"});
        // A failing handler set off inside another one: shown, and the outer one carries on.
        bool outerFinished = false;
        // The inner call catches its own exception, so the line after it still runs. Were it
        // caught only at the outer level, the flag would stay false although the message was
        // shown.
        w->RunCommand([&] {
            w->RunCommand([] { throw std::runtime_error("inner"); });
            outerFinished = true;
        });
        QVERIFY(outerFinished);
        QCOMPARE(w.fake.dialogs.Messages.last(), QString("inner"));
        w.NewProperty("StillWorks");
        QCOMPARE(w.D().PropertyList.Count(), 1u);
    }

    void aboutIsModal() {
        QString shown;
        // The timer has to be set before the menu item is triggered, because triggering does not
        // return while the dialog is open. It fires inside the dialog's own event loop, notes the
        // class of the modal window and closes it. If no dialog came up, `shown` stays empty and
        // the comparison fails.
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) shown = modal->metaObject()->className();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
        w->AboutMenuItem->trigger();
        QCOMPARE(shown, QString("wfold::TAboutDlg"));
        QVERIFY(w->findChildren<TAboutDlg*>().isEmpty());  // destroyed when it closed
    }

    void exitClosesAndWritesTheSettings() {
        w->AuthorEdit->setText("Wren");
        w->OpenDialog.FileName = "/home/q/box.cpt";
        // Drops the entries of the start-up read, so that the log from here on shows just what
        // leaving the program does.
        w.fake.registry.Log.clear();
        ChooseMenu(w->MainMenu1, w->FileMenu, w->ExitMenuItem);
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w.fake.registry.Log.isEmpty());  // the settings are written when the window goes
        // Exit has only closed the window; the form still exists. Close() takes it away, and that
        // is when the settings are written.
        w.Close();
        QCOMPARE(w.fake.registry.Log, (QStringList{"open", "write Author", "write Email", "write Copyright",
                                                   "write Path", "write Target", "write Size", "close"}));
        QCOMPARE(w.fake.registry.Store["Author"], std::string("Wren"));
        QCOMPARE(w.fake.registry.Store["Email"], std::string());
        QCOMPARE(w.fake.registry.Store["Copyright"], std::string("Copyright \xA9 2001 Quenby"));
        QCOMPARE(w.fake.registry.Store["Path"], std::string("/home/q/box.cpt"));
    }
};

// Settings at start-up and shut-down, each case with its own window.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Each row sets an account name and the stored values, and lists what the fields must show.
    // `nonString` names a value that is stored but has another type than text; empty means there
    // is none.
    void readAtStartUp_data() {
        QTest::addColumn<QString>("account");     // the account's name (UTF-8 in the password entry)
        QTest::addColumn<QStringList>("stored");  // name=value pairs
        QTest::addColumn<QString>("nonString");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("messages");
        const QString built = "Copyright " + kCopyrightSign + " 2001 ";
        const QString zoe = QString("Zo") + QChar(0xEB) + " Smith";
        QTest::newRow("first run: the account's name")
            << "Ann O'Hara" << QStringList{} << "" << "Ann O'Hara" << "" << built + "Ann O'Hara" << "" << QStringList{};
        QTest::newRow("first run: a name beyond ASCII")
            << zoe << QStringList{} << "" << zoe << "" << built + zoe << "" << QStringList{};
        QTest::newRow("all stored") << "Quenby"
                                    << QStringList{"Author=Ann", "Email=a@b.c", "Copyright=(c) Ann", "Path=/x/y.cpt"}
                                    << "" << "Ann" << "a@b.c" << "(c) Ann" << "/x/y.cpt" << QStringList{};
        QTest::newRow("author without copyright: copyright names the stored author")
            << "Quenby" << QStringList{"Author=Ann"} << "" << "Ann" << "" << built + "Ann" << "" << QStringList{};
        QTest::newRow("empty texts are ignored")
            << "Quenby" << QStringList{"Author=", "Email=", "Copyright=", "Path="} << "" << "Quenby" << ""
            << built + "Quenby" << "" << QStringList{};
        QTest::newRow("email not a string")
            << "Quenby" << QStringList{"Author=Ann", "Copyright=(c) Ann"} << "Email" << "Ann" << "" << built + "Ann"
            << "" << QStringList{"Exception Error: could not read from the Registry !"};
    }

    void readAtStartUp() {
        QFETCH(QString, account);
        QFETCH(QStringList, stored);
        QFETCH(QString, nonString);
        QFETCH(QString, author);
        QFETCH(QString, email);
        QFETCH(QString, copyright);
        QFETCH(QString, path);
        QFETCH(QStringList, messages);
        Window w;
        // The account name and the stored values must be in place before Open(), since the window
        // reads them while it is being created.
        w.fake.AccountName = account.toStdString();
        // Splits at the first "=": the name is in front, and all the rest, further equals signs
        // included, is the value. "Author=" therefore stores an empty text, which is a different
        // case from no entry at all.
        for (const QString& pair : stored)
            w.fake.registry.Store[Ansi(pair.section('=', 0, 0))] = Ansi(pair.section('=', 1));
        if (!nonString.isEmpty()) w.fake.registry.NonString.insert(Ansi(nonString));
        QVERIFY(w.Open());
        QCOMPARE(w->AuthorEdit->text(), author);
        QCOMPARE(w->EmailEdit->text(), email);
        QCOMPARE(w->CopyrightEdit->text(), copyright);
        QCOMPARE(w->OpenDialog.FileName, path);
        QCOMPARE(w.fake.dialogs.Messages, messages);
        // what reaches the unit: the copyright and the e-mail in its header comment
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
        const QString unit = w->CodeMemo->toPlainText();
        QVERIFY2(unit.contains("\n    " + copyright + "\n"), qPrintable(unit.left(400)));
        QVERIFY2(unit.contains("\n    e-mail: " + email + "\n"), qPrintable(unit.left(400)));
    }

    void failures() {
        {
            // A key that cannot be opened costs one message at start-up and another at shut-down.
            // The window opens all the same, with the fields filled from the account name, and
            // nothing gets stored.
            Window w;
            w.fake.registry.FailOpen = true;
            QVERIFY(w.Open());
            QCOMPARE(w.fake.dialogs.Messages, QStringList{"Problem: could not open the Registry !"});
            QCOMPARE(w->AuthorEdit->text(), QString("Quenby"));
            QCOMPARE(w->CopyrightEdit->text(), "Copyright " + kCopyrightSign + " 2001 Quenby");
            w.Close();
            QCOMPARE(w.fake.dialogs.Messages,
                     (QStringList{"Problem: could not open the Registry !", "Problem: could not open the Registry !"}));
            QVERIFY(w.fake.registry.Store.empty());
        }
        {
            Window w;
            w.fake.registry.FailWriteOf = "Copyright";
            QVERIFY(w.Open());
            w->AuthorEdit->clear();  // an empty author is stored as such
            w.Close();
            QCOMPARE(w.fake.dialogs.Messages, QStringList{"Exception Error: could not write to the Registry !"});
            // The count is asked before the value is looked at, because the [] operator of the map
            // would itself add an empty entry and hide an author that was not written.
            QCOMPARE(w.fake.registry.Store.count("Author"), 1u);
            QCOMPARE(w.fake.registry.Store["Author"], std::string());
            QCOMPARE(w.fake.registry.Store.count("Email"), 1u);
            QCOMPARE(w.fake.registry.Store.count("Path"), 0u);
        }
    }

    // Two runs over the real settings key, in a configuration folder of the test's own.
    void roundTripThroughTheSettingsFile() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString usual = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        // setPath() holds for the whole process, and a failing check returns from the middle of
        // the function. The guard puts the usual folder back on either way out, before the
        // temporary folder is deleted, since it was declared after it.
        auto restore = qScopeGuard([&] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usual);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, usual);
        });
        const QString author = QString("Zo") + QChar(0xEB) + ", Smith";  // a comma and a non-ASCII letter
        {
            FakePlatform fake;
            Platform p = fake.Get();
            p.registryKey = QSettingsKeyFactory();
            {
                // The inner block ends the first window, and with it the first run: its destructor
                // writes the settings that the second window then reads when it is created.
                TWfoldForm first(p);
                first.AuthorEdit->setText(author);
                first.EmailEdit->setText("zoe@example.org");
                first.OpenDialog.FileName = "*.cpt";
            }
            TWfoldForm second(p);
            QCOMPARE(second.AuthorEdit->text(), author);
            QCOMPARE(second.EmailEdit->text(), QString("zoe@example.org"));
            QCOMPARE(second.CopyrightEdit->text(), "Copyright " + kCopyrightSign + " 2001 Quenby");
            QCOMPARE(second.OpenDialog.FileName, QString("*.cpt"));
            QVERIFY(fake.dialogs.Messages.isEmpty());
        }
        // Listed after the second window is gone as well. The file may lie in the configuration
        // folder itself or in the folder below it, so both are searched.
        const QStringList files = QDir(config.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name) +
                                  QDir(config.path() + "/Tarnwick").entryList(QDir::Files);
        QVERIFY2(files.contains("Wfold 1.0.conf"), qPrintable(files.join(",")));
    }

    // The stored path is a file name: a folder named in Cyrillic comes back whole in the next run.
    // A settings file Qt cannot parse is written at exit without a message.
    void theStoredPathKeepsEveryCharacterAndABrokenFileIsNoWriteFailure() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString usual = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        auto restore =
            qScopeGuard([&] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usual); });
        // Opening a file for writing does not create missing folders, so the one for the settings
        // file has to be made first.
        QDir().mkpath(config.path() + "/Tarnwick");
        QFile broken(config.path() + "/Tarnwick/Wfold 1.0.conf");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The section header without its closing bracket is what Qt cannot parse. The file holds
        // another author than the test sets, so that reading back "Ann" further down shows that
        // the file was really written anew.
        broken.write("[General]\nAuthor=Old\n[broken\nx=1\n");
        broken.close();
        // The UTF-8 bytes of a folder name of five Cyrillic letters. Windows-1252 has none of
        // them, so a path stored through that code page, like the other texts, would not come
        // back.
        const QString path = QString::fromUtf8("/home/q/\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/Box.cpt");
        FakePlatform fake;
        Platform p = fake.Get();
        p.registryKey = QSettingsKeyFactory();
        {
            TWfoldForm first(p);
            first.AuthorEdit->setText("Ann");
            first.OpenDialog.FileName = path;
        }
        // Covers reading and writing: the first window has started on the broken file and ended,
        // and neither step may have shown a message.
        QCOMPARE(fake.dialogs.Messages, QStringList{});
        TWfoldForm second(p);
        QCOMPARE(second.OpenDialog.FileName, path);
        QCOMPARE(second.AuthorEdit->text(), QString("Ann"));
        QCOMPARE(second.EmailEdit->text(), QString());  // the default e-mail is empty
        QCOMPARE(fake.dialogs.Messages, QStringList{});
    }
};

// Where Qt's defaults differ from the classic desktop's, through the real window: texts of any
// length, no line break in a one-line field, Shift+Enter in the memo, F1 and the rows of an open
// pick list.
class TestWindowEdges : public QObject {
    Q_OBJECT
    Window w;
    // Shared by all tests of this class and deleted with the test object, so the tests use
    // different file names in it.
    QTemporaryDir dir;

    // `n` bytes of Windows-1252 text without a comma or a quote, beginning with `first`.
    static QByteArray LongText(char first, int n) {
        // The pool has 43 bytes, three of them beyond ASCII, and the text picks from it by its
        // current length. LongText('T', 5) is "Tbcde": the first byte takes the place of the "a".
        // Commas are left out because they separate the fields of a line in the file.
        static const QByteArray cycle = "abcdefghijklmnopqrstuvwxyz0123456789 .;:\xE9\xA9\x80";
        QByteArray text(1, first);
        while (text.size() < n) text += cycle.at(text.size() % cycle.size());
        return text;
    }
    // The number of rows of an open pick list that the user sees whole.
    static int VisibleRows(QComboBox* box) {
        // Row and view rectangles are both in the viewport's coordinates. A row counts when it
        // lies wholly inside the view, so one cut off at the lower edge does not.
        QAbstractItemView* list = box->view();
        const QRect shown = list->viewport()->rect();
        int rows = 0;
        for (int i = 0; i < box->count(); ++i) {
            const QRect r = list->visualRect(list->model()->index(i, box->modelColumn()));
            if (!r.isEmpty() && shown.contains(r)) ++rows;
        }
        return rows;
    }
    // Opens a box's list with a click, as the user does.
    static bool DropDown(QComboBox* box) {
        // Six pixels from the right edge is the arrow. On the ancestor box a click further left
        // would only put the cursor into its text. The result is false if the list does not show
        // up in time, so callers have to check it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        return QTest::qWaitFor([box] { return box->view()->isVisible(); });
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        QVERIFY(w.Open());
    }
    void cleanup() { w.Reset(); }

    // Open a file whose texts pass 32,767 characters, let the set type go once through the type
    // dialog (Edit Type, OK), and Save As: the file comes back byte for byte.
    void longTextsSurviveOpenEditTypeAndSaveAs() {
        // Seven long texts, one for each place that takes free text: component, ancestor, palette,
        // the set's elements, the default and the two function names. Any limit on a field's
        // length between opening and saving would shorten one of them.
        const QByteArray file = "[Wrenfold 1.0]\r\n" + LongText('T', 40001) + "\r\n" + LongText('A', 40000) +
                                "\r\n" + LongText('P', 40000) + "\r\n\r\n[NewTypes]\r\nTLetters,0," +
                                LongText('\'', 40000) + "\r\n\r\n[Properties]\r\nSize,TLetters," +
                                LongText('1', 40000) + "," + LongText('G', 40000) + "," +
                                LongText('S', 40000) + ",,T,F,F\r\n\r\n[End]\r\n";
        const QString in = dir.filePath("Long.cpt"), out = dir.filePath("Copy.cpt");
        WriteBytes(in, file);
        w.fake.dialogs.FileAnswers.enqueue(in);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->OpenMenuItem);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{});
        QCOMPARE(w->ComponentNameEdit->text().size(), 40001);
        QCOMPARE(w->DefaultEdit->text().size(), 40000);
        QCOMPARE(w->TypeComboBox->currentText(), QString("TLetters"));

        // Starts at -1, so a type dialog that did not appear is told apart from one that came up
        // with an empty field. As in aboutIsModal(), the timer is set before the click that opens
        // the dialog.
        int shownInTheDialog = -1;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<TNewTypeDlg*>(QApplication::activeModalWidget());
            QVERIFY(d);
            shownInTheDialog = int(d->SetEdit->text().size());
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w->EditTypeButton, Qt::LeftButton);
        QCOMPARE(shownInTheDialog, 40000);

        w.fake.dialogs.FileAnswers.enqueue(out);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveAsMenuItem);
        const QByteArray written = ReadBytes(out);
        QCOMPARE(written.size(), file.size());
        QVERIFY(written == file);
    }

    // A paste (Ctrl+V) into any one-line field keeps the first line of the clipboard's text, at the
    // cursor, whatever its length.
    void aPasteKeepsItsFirstLine_data() {
        // The bar is taken out of the text before it is put into the field, and its position
        // becomes the cursor's. "ab|cd" stands for "abcd" with the cursor at 2, so pasting "X", a
        // break and "Y" gives "abXcd".
        QTest::addColumn<QString>("before");  // the field's text; "|" marks the cursor
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("CR LF") << "|"
                               << "Sam\r\nples"
                               << "Sam";
        QTest::newRow("lone LF, inside a text") << "ab|cd"
                                                << "X\nY"
                                                << "abXcd";
        QTest::newRow("lone CR") << "|"
                                 << "one\rtwo"
                                 << "one";
        QTest::newRow("line separator") << "x|" << QString("a") + QChar(0x2028) + "b"
                                        << "xa";
        // The first line of this clipboard text is empty, so nothing is inserted: the field keeps
        // its old text and does not take the second line instead.
        QTest::newRow("break first") << "keep|"
                                     << "\r\nlost"
                                     << "keep";
        const QString longLine = QString::fromLatin1(LongText('L', 40001));
        QTest::newRow("40,001 characters") << "|" << longLine + "\r\n" + longLine << longLine;
    }
    void aPasteKeepsItsFirstLine() {
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        // Every one-line field of the window, the ancestor box's included: the array size field
        // takes input with the Array box ticked, the default field without.
        const QList<QLineEdit*> fields = w->findChildren<QLineEdit*>();
        // Guards against a search that finds too little and would let the loops pass without
        // testing much. Ten is the eight fields that are named Edit plus the two function fields
        // less the two not counted twice: every one-line input the tab order lists, the ancestor
        // box's included.
        QVERIFY(fields.size() >= 10);
        QSet<QLineEdit*> tried;
        w.NewProperty("P");
        for (const bool array : {false, true}) {
            if (array) ClickBox(w->ArrayCheckBox);
            for (QLineEdit* field : fields) {
                if (!field->isEnabled()) continue;
                tried.insert(field);
                field->setFocus();
                field->setText(QString(before).remove('|'));
                // The cursor has to be placed after the text is set, because setText() moves it to
                // the end.
                field->setCursorPosition(int(before.indexOf('|')));
                QGuiApplication::clipboard()->setText(clipboard);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                const QString name =
                    field->objectName().isEmpty() ? field->parent()->objectName() : field->objectName();
                QVERIFY2(field->text() == after, qPrintable(name + ": " + field->text().left(40)));
            }
        }
        // A field that was disabled in both passes would have been skipped without a sign. Equal
        // sizes prove that each field found was enabled, and pasted into, at least once.
        QCOMPARE(tried.size(), fields.size());
    }

    void aPastedLineBreakNeverReachesTheFile() {
        w->PaletteEdit->setFocus();
        // With everything selected the paste replaces "Samples". The palette has a line of its own
        // in the saved file, so a break inside it would push the rest of the file down by a line.
        w->PaletteEdit->selectAll();
        QGuiApplication::clipboard()->setText("Sam\r\nples");
        QTest::keyClick(w->PaletteEdit, Qt::Key_V, Qt::ControlModifier);
        // Save As is disabled until there is code in the memo, so the unit has to be generated
        // before the file can be saved from the menu.
        w->GenerateCodeMenuItemClick();
        const QString out = dir.filePath("Palette.cpt");
        w.fake.dialogs.FileAnswers.enqueue(out);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveAsMenuItem);
        QCOMPARE(ReadBytes(out),
                 QByteArray("[Wrenfold 1.0]\r\nTYourComponent\r\nTComponent\r\nSam\r\n\r\n[NewTypes]\r\n"
                            "\r\n[Properties]\r\n\r\n[End]\r\n"));
    }

    // Shift+Enter in the memo starts a line that Save Code As and Copy end with CR LF.
    void shiftEnterInTheMemoIsALineBreak() {
        w->GenerateCodeMenuItemClick();
        QTest::mouseClick(w->CodeMemo, Qt::LeftButton);
        w->CodeMemo->moveCursor(QTextCursor::Start);
        w->CodeMemo->moveCursor(QTextCursor::EndOfBlock);  // behind "unit YourComponent;"
        // For Shift+Enter Qt puts a line separator character inside the block instead of starting
        // a new one. Code that only joins blocks with CR LF would miss this break.
        QTest::keyClick(w->CodeMemo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(w->CodeMemo, "{x}");
        const QByteArray unit =
            QByteArray::fromStdString(GenerateUnit(w->HeaderFields(), w.D(), 0, w.fake.clock));
        QByteArray expected = unit;
        // The first CR LF ends the unit line. Inserting before it gives that line, CR LF, "{x}",
        // and then the old CR LF, just where the cursor stood in the memo.
        expected.insert(unit.indexOf("\r\n"), "\r\n{x}");

        const QString pas = dir.filePath("Unit1.pas");
        w.fake.dialogs.FileAnswers.enqueue(pas);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveCodeAsMenuItem);
        QCOMPARE(ReadBytes(pas), expected);

        QGuiApplication::clipboard()->clear();
        w->CodeMemo->moveCursor(QTextCursor::Start);  // nothing selected: Copy takes it all
        ChooseMenu(w->MainMenu1, w->EditMenu, w->CopyMenuItem);
        QCOMPARE(QByteArray::fromStdString(Ansi(QGuiApplication::clipboard()->text())), expected);
    }

    // F1 while a pick list is dropped down asks for the topic of its box; the list stays open.
    void f1InADroppedDownList_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("context");
        QTest::newRow("ancestor") << "AncestorComboBox" << 200;
        QTest::newRow("property") << "PropertyComboBox" << 50;
        QTest::newRow("type") << "TypeComboBox" << 60;
    }
    void f1InADroppedDownList() {
        QFETCH(QString, box);
        QFETCH(int, context);
        // The property box is disabled while there are no properties, and its list could not be
        // opened.
        w.NewProperty("Size");
        auto* combo = w->findChild<QComboBox*>(box);
        QVERIFY(DropDown(combo));
        // The key goes where the desktop sends it: to the window, which hands it to the open list.
        QTest::keyClick(w->windowHandle(), Qt::Key_F1);
        QCOMPARE(w.fake.help.Calls.size(), 1);
        QCOMPARE(w.fake.help.Calls[0].Command, unsigned(HELP_CONTEXT));
        QCOMPARE(w.fake.help.Calls[0].Data, static_cast<unsigned long>(context));
        QVERIFY(combo->view()->isVisible());
        combo->hidePopup();
    }

    // The rows the user sees in an open list: 20 for the ancestors, 12 for the two pick-only boxes.
    void droppedDownListsShowTheirRows() {
        // Fifteen properties, because a list shorter than the limit of 12 would show all its rows
        // and prove nothing. The check on the count in the loop asks the same of the other two
        // boxes.
        for (int i = 0; i < 15; ++i) w.NewProperty(QString("P%1").arg(i));
        const std::pair<QComboBox*, int> boxes[] = {
            {w->AncestorComboBox, 20}, {w->PropertyComboBox, 12}, {w->TypeComboBox, 12}};
        for (const auto& [box, rows] : boxes) {
            QVERIFY(box->count() > rows);
            QVERIFY(DropDown(box));
            // Retried, since the list may still be taking its final size when it first counts as
            // visible. The wait after hidePopup() keeps the next box's click from reaching a list
            // that is still open.
            QTRY_COMPARE(VisibleRows(box), rows);
            box->hidePopup();
            QTRY_VERIFY(!box->view()->isVisible());
        }
    }
};

// Exit ends the program whatever other window is open: the event loop returns, and the window then
// goes (writing the settings) as it does at the end of main().
class TestExit : public QObject {
    Q_OBJECT

private slots:
    void exitWithTheHelpWindowOpenEndsTheProgram_data() {
        QTest::addColumn<bool>("fromAbout");
        QTest::newRow("help from the window") << false;
        QTest::newRow("help from the About box, which then closed") << true;
    }
    void exitWithTheHelpWindowOpenEndsTheProgram() {
        QFETCH(bool, fromAbout);
        FakePlatform fake;
        // The real help viewer instead of the fake one, because the test needs a second window
        // that stays open. It is declared before the form and so outlives it, as the form keeps
        // using it through the platform.
        HelpViewer help;
        Platform platform = fake.Get();
        platform.help = &help;
        int result = -1;
        {
            TWfoldForm form(platform);
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            if (fromAbout) {
                // Runs inside the About box's event loop: F1 on its button opens the help, then
                // the box closes and trigger() returns. The help window must still be there
                // afterwards, which is checked below for both rows.
                QTimer::singleShot(0, &form, [] {
                    auto* about = qobject_cast<TAboutDlg*>(QApplication::activeModalWidget());
                    QVERIFY(about);
                    QTest::keyClick(about->OKButton, Qt::Key_F1);
                    about->OKButton->click();
                });
                form.AboutMenuItem->trigger();
            } else {
                QTest::mouseClick(form.CodeMemo, Qt::LeftButton);
                QTest::keyClick(form.CodeMemo, Qt::Key_F1);
            }
            QVERIFY(help.Window() && help.Window()->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(help.Window()));
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            fake.registry.Log.clear();

            // Queued now, carried out once exec() below is running. Choosing Exit directly would
            // come before there is an event loop to end.
            QTimer::singleShot(0, &form,
                               [&] { ChooseMenu(form.MainMenu1, form.FileMenu, form.ExitMenuItem); });
            QTimer watchdog;
            watchdog.setSingleShot(true);
            // If Exit fails to end the event loop, this ends it after 15 seconds with code 1, so
            // the test fails on the comparison with 0 instead of hanging.
            connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
            watchdog.start(15000);
            result = QApplication::exec();
            QVERIFY(!help.Window() || !help.Window()->isVisible());
        }
        // The form's block has ended by now, so the log also holds what its destructor did: one
        // complete write of the settings.
        QCOMPARE(result, 0);
        QCOMPARE(fake.registry.Log, (QStringList{"open", "write Author", "write Email", "write Copyright",
                                                 "write Path", "write Target", "write Size", "close"}));
    }
};

// A new test class needs a line of its own here. The .moc file included below holds the code Qt's
// tool generates for the Q_OBJECT classes of this .cpp file, and without it they would not link.
WFOLD_UI_TEST(TestMainWindow)
WFOLD_UI_TEST(TestSettings)
WFOLD_UI_TEST(TestWindowEdges)
WFOLD_UI_TEST(TestExit)
#include "test_main_window.moc"
