// The user's work is never lost without a question, the code memo follows the description while
// it is not edited by hand, and the window grows: through the real window, with the question boxes
// and file dialogs answered by the scripted fake.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWindow>
#include <functional>

#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/platform/geometry.h"

using namespace wfold;
using namespace wfold::test;

namespace {

// Drives a real application window through its menus, keys and edit fields, then compares what is
// shown and what was written to disk. The dialogs are scripted: a test queues its answers first
// and triggers the command after, because the boxes are answered while the command is still
// running. Texts, buttons and file dialogs that came up are recorded by the fake and checked
// afterwards. TestUserWork opens a window and a temporary folder before a test row and drops both
// after it, so rows share no files. TestLabelsFit needs no dialogs and measures label geometry
// only.
const QStringList kSaveButtons = {"Save", "Discard", "Cancel"};
// The values are positions in kSaveButtons, since a queued answer is a button's index: 1 presses
// Discard. A change in the order of one needs the same change in the other.
enum Answer { kSaveIt = 0, kDiscardIt = 1, kCancelIt = 2 };

// Types at the start of the memo, as the user does.
void TypeIntoMemo(QPlainTextEdit* memo, const QString& text) {
    // The click gives the memo the focus but leaves the cursor wherever the point (5, 5) falls, so
    // the cursor is moved to the start afterwards. Tests rely on this when they expect "{mine}unit
    // Gauge;" with nothing in between.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    memo->moveCursor(QTextCursor::Start);
    // Sent as key events, not set as text, so the window sees a hand edit; CodeEditedByHand() is
    // checked after such a call.
    QTest::keyClicks(memo->viewport(), text);
}

// The title the desktop shows: the modified mark is a "*" where the caption has "[*]".
QString ShownTitle(const TWfoldForm& w) {
    // QWidget::windowTitle() would return the caption with its placeholder, so the native window
    // is asked instead. Its handle exists only once the window has been created, so call this on a
    // window that was shown.
    return w.windowHandle()->title();
}

}  // namespace

using WindowEdit = std::function<void(Window&)>;
// Lets a test data column hold a function. The macro specializes a Qt template, so it has to stand
// at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(WindowEdit)

class TestUserWork : public QObject {
    Q_OBJECT
    Window w;
    // Made anew in init(), so a file left by one row cannot satisfy or disturb the checks of the
    // next.
    std::unique_ptr<QTemporaryDir> dir;

    QString Path(const QString& name) const { return dir->filePath(name); }

    // A component file of another component, to open.
    QString OtherFile() {
        const QString path = Path("Other.cpt");
        // Written with the program's own writer and an empty description, so after opening it the
        // component is TOther and the property list is empty.
        WriteFileAtomic(QFile::encodeName(path).toStdString(),
                        WriteComponentText({"TOther", "TComponent", "Samples"}, TDescription{}));
        return path;
    }

    // TGauge with the property Size (Integer, default 10), never saved.
    void DescribeGauge() {
        // The property has to be made before its type and default are entered, because those two
        // fields edit the property on the panel.
        TypeInto(w->ComponentNameEdit, "TGauge");
        w.NewProperty("Size");
        Pick(w->TypeComboBox, "Integer");
        // The 10 is only typed here and not yet stored in the description. Tests that save right
        // after this call therefore also check that the save stores the panel first.
        TypeInto(w->DefaultEdit, "10");
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs without
        // its folder.
        QVERIFY(dir->isValid());
        QVERIFY(w.Open());
    }
    void cleanup() {
        // The window goes first, then the folder it was saving into.
        w.Reset();
        dir.reset();
    }

    void commandsAskBeforeDroppingTheWork_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        // Six commands with three answers give 18 rows, named like "Ctrl+N, save". Menu item and
        // shortcut are separate rows, so a shortcut that bypassed the question would show up.
        for (const char* command : {"New", "Ctrl+N", "Open", "Exit", "Ctrl+Q", "close box"})
            for (const auto& [name, answer] :
                 {std::pair{"cancel", kCancelIt}, std::pair{"discard", kDiscardIt}, std::pair{"save", kSaveIt}})
                QTest::addRow("%s, %s", command, name) << QString(command) << int(answer);
    }
    void commandsAskBeforeDroppingTheWork() {
        QFETCH(QString, command);
        QFETCH(int, answer);
        DescribeGauge();
        // The precondition for the question: on unmodified work no box would open, and the queued
        // answer would stay unused.
        QVERIFY(w->isWindowModified());
        const QString other = OtherFile();
        const QString saved = Path("Gauge.cpt");

        w.fake.dialogs.ChoiceAnswers.enqueue(answer);
        if (answer == kSaveIt) w.fake.dialogs.FileAnswers.enqueue(saved);  // never saved: Save asks a name
        // Must be queued after the name for Save. For "Open, save" the queue is Gauge.cpt, then
        // Other.cpt; the other way round the gauge would be saved over the file about to be
        // opened.
        if (command == "Open" && answer != kCancelIt) w.fake.dialogs.FileAnswers.enqueue(other);
        // The row's command matches one of these six conditions, so a single command runs.
        if (command == "New") w->NewMenuItem->trigger();
        if (command == "Ctrl+N") QTest::keyClick(w.form.get(), Qt::Key_N, Qt::ControlModifier);
        if (command == "Open") w->OpenMenuItem->trigger();
        if (command == "Exit") w->ExitMenuItem->trigger();
        if (command == "Ctrl+Q") QTest::keyClick(w.form.get(), Qt::Key_Q, Qt::ControlModifier);
        // close() sends the window a close event, the same path as a click on its close box.
        if (command == "close box") w->close();

        // Comparing the whole list also proves that the question came once.
        QCOMPARE(w.fake.dialogs.ChoiceTexts, QStringList{"Save changes to TGauge?"});
        QCOMPARE(w.fake.dialogs.ChoiceButtons.first(), kSaveButtons);
        // Names left over would mean that an expected file dialog did not open. Up to two are
        // queued, for "Open, save".
        QVERIFY(w.fake.dialogs.FileAnswers.isEmpty());
        if (answer == kCancelIt) {
            // Everything stays: the window, the description, the panel's edit, the mark.
            QVERIFY(w->isVisible());
            QCOMPARE(w->ComponentNameEdit->text(), QString("TGauge"));
            QCOMPARE(w.D().PropertyList.Count(), std::size_t(1));
            QCOMPARE(w->DefaultEdit->text(), QString("10"));
            QVERIFY(w->isWindowModified());
            // Cancel stops the command before its own dialog: even Open asks for no file.
            QVERIFY(w.fake.dialogs.FileDialogsShown.isEmpty());
            return;
        }
        if (answer == kSaveIt) {
            const QByteArray file = ReadBytes(saved);
            QVERIFY(file.startsWith("[Wrenfold 1.0]\r\nTGauge\r\n"));
            QVERIFY(file.contains("Size,Integer,10,"));  // the panel's edit was stored first
        } else {
            // Discard must not write the component on its way out.
            QVERIFY(!QFile::exists(saved));
        }
        const bool closes = command == "Exit" || command == "Ctrl+Q" || command == "close box";
        QCOMPARE(w->isVisible(), !closes);
        if (closes) return;
        // New goes back to the starting name, while Open takes the name from the file; neither may
        // keep TGauge.
        QCOMPARE(w->ComponentNameEdit->text(), command == "Open" ? QString("TOther") : QString("TYourComponent"));
        QVERIFY(w.D().PropertyList.Empty());
        // The fresh or loaded component is the new clean state, so a second command would not ask
        // again.
        QVERIFY(!w->isWindowModified());
    }

    // Nothing to lose, nothing asked (the fake fails on an unexpected box).
    void unchangedWorkIsDroppedWithoutAQuestion() {
        // Three clean states follow one another: an untouched window before New, a component just
        // saved before Open, and one just loaded before Exit. The last check covers them together.
        w->NewMenuItem->trigger();
        DescribeGauge();
        w.fake.dialogs.FileAnswers.enqueue(Path("Gauge.cpt"));
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        w.fake.dialogs.FileAnswers.enqueue(OtherFile());
        w->OpenMenuItem->trigger();
        QCOMPARE(w->ComponentNameEdit->text(), QString("TOther"));
        w->ExitMenuItem->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(w.fake.dialogs.ChoiceTexts.isEmpty());
    }

    void theTitleCarriesTheModifiedMark_data() {
        // A row carries its edit as a function and whether the title must be marked after it.
        QTest::addColumn<WindowEdit>("edit");
        QTest::addColumn<bool>("modified");
        using Edit = WindowEdit;
        // Qt Test builds the rows before init() opens a window, so the edits capture nothing and
        // get the window as a parameter, which hides the member of the same name.
        QTest::newRow("component name") << Edit([](Window& w) { TypeInto(w->ComponentNameEdit, "TDial"); }) << true;
        QTest::newRow("ancestor") << Edit([](Window& w) { TypeInto(w->AncestorComboBox->lineEdit(), "TEdit"); }) << true;
        QTest::newRow("palette page") << Edit([](Window& w) { TypeInto(w->PaletteEdit, "Extra"); }) << true;
        QTest::newRow("new property") << Edit([](Window& w) { w.NewProperty("Width"); }) << true;
        QTest::newRow("default typed, not stored yet")
            << Edit([](Window& w) { TypeInto(w->DefaultEdit, "12"); }) << true;
        QTest::newRow("IF box") << Edit([](Window& w) { ClickBox(w->IncludeIFCheckBox); }) << true;
        // The mark has to come from a comparison with the saved state; a flag set at the first
        // keystroke would still be on after TGauge is typed back.
        QTest::newRow("typed and typed back") << Edit([](Window& w) {
            TypeInto(w->ComponentNameEdit, "TDial");
            TypeInto(w->ComponentNameEdit, "TGauge");
        }) << false;
        // Not kept in the component file: the settings keep them.
        QTest::newRow("author") << Edit([](Window& w) { TypeInto(w->AuthorEdit, "Wren"); }) << false;
        QTest::newRow("copyright") << Edit([](Window& w) { TypeInto(w->CopyrightEdit, "(c) Wren"); }) << false;
        QTest::newRow("target") << Edit([](Window& w) { w->TargetMenuItem(Target::Lazarus)->trigger(); }) << false;
    }
    void theTitleCarriesTheModifiedMark() {
        QFETCH(WindowEdit, edit);
        QFETCH(bool, modified);
        DescribeGauge();
        const QString file = Path("Gauge.cpt");
        w.fake.dialogs.FileAnswers.enqueue(file);
        // Saving first gives a clean starting point, so a mark seen later can come only from the
        // row's edit.
        w->SaveAsMenuItem->trigger();
        QVERIFY(!w->isWindowModified());
        QCOMPARE(ShownTitle(*w.form), "Wfold - " + file);

        edit(w);
        QCOMPARE(w->isWindowModified(), modified);
        QCOMPARE(ShownTitle(*w.form), "Wfold - " + file + (modified ? "*" : ""));
        if (!modified) return;
        // No file name is queued, so this passes only if the save reuses the known path without a
        // dialog.
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);  // saved where it came from
        QVERIFY(!w->isWindowModified());
        QCOMPARE(ShownTitle(*w.form), "Wfold - " + file);
    }

    // Save is there as soon as there is something to save: Ctrl+S before any Generate Code asks a
    // name the first time and saves there after.
    void ctrlSWorksBeforeAnyGenerate() {
        // Must be checked before DescribeGauge(), which is what enables the item.
        QVERIFY(!w->SaveMenuItem->isEnabled());  // nothing described yet
        DescribeGauge();
        QVERIFY(w->SaveMenuItem->isEnabled() && w->SaveAsMenuItem->isEnabled());
        const QString file = Path("Gauge.cpt");
        w.fake.dialogs.FileAnswers.enqueue(file);
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.fake.dialogs.FileDialogsShown.size(), 1);
        QCOMPARE(w.fake.dialogs.FileDialogsShown[0].Title, QString("Save Component As"));
        QVERIFY(ReadBytes(file).contains("Size,Integer,10,"));

        w.NewProperty("Width");
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        // Still 1, the dialog of the first save: the second one went straight to the known file.
        QCOMPARE(w.fake.dialogs.FileDialogsShown.size(), 1);
        QVERIFY(ReadBytes(file).contains("Width,"));
        QVERIFY(QDir(dir->path()).entryList({"*.pas"}).isEmpty());  // Save writes the component file only
    }

    void anUneditedMemoFollowsTheTargetAndThePanel() {
        DescribeGauge();
        QCOMPARE(w->TargetStatus->text(), QString("Target: Delphi 1-5"));
        w->GenerateCodeMenuItem->trigger();
        // Fragments of the code tell the targets apart: DsgnIntf for the starting target, {$mode
        // delphi} for Lazarus, and "Windows, Messages" for Delphi 6.
        QVERIFY(w->CodeMemo->toPlainText().contains("DsgnIntf"));

        // Generate Code is not triggered again, so the new text shows that the change of target
        // alone rewrote the memo.
        w->TargetMenuItem(Target::Lazarus)->trigger();
        QVERIFY(w->CodeMemo->toPlainText().contains("{$mode delphi}"));
        QVERIFY(w->CodeMemo->toPlainText().contains("{$mode delphi}"));
        QVERIFY(!w->CodeNote->isVisible());
        QCOMPARE(w->TargetStatus->text(), QString("Target: Lazarus"));

        // The panel is stored when another property is made: the memo has both, and the new default.
        TypeInto(w->DefaultEdit, "7");
        w.NewProperty("Width");
        QVERIFY(w->CodeMemo->toPlainText().contains("FSize := 7;"));
        QVERIFY2(w->CodeMemo->toPlainText().contains("Width"), qPrintable(w->CodeMemo->toPlainText()));
        QVERIFY(w.fake.dialogs.ChoiceTexts.isEmpty());

        // Edited by hand, the memo stays as the user left it and the note says it is behind.
        TypeIntoMemo(w->CodeMemo, "{mine}");
        // A hand edit alone does not bring up the note. The memo is still up to date here and
        // falls behind only with the next change of target.
        QVERIFY(w->CodeEditedByHand() && !w->CodeNote->isVisible());
        w->TargetMenuItem(Target::Delphi6)->trigger();
        QVERIFY(w->CodeMemo->toPlainText().startsWith("{mine}"));
        // The target is now Delphi 6, yet the Lazarus directive is still there: the memo was left
        // alone and not regenerated around the user's text.
        QVERIFY(w->CodeMemo->toPlainText().contains("{$mode delphi}"));
        QVERIFY(w->CodeNote->isVisible());
        // Generate Code brings it up to date.
        w->GenerateCodeMenuItem->trigger();
        QVERIFY(!w->CodeNote->isVisible());
        QVERIFY(w->CodeMemo->toPlainText().contains("Windows, Messages"));
    }

    void saveCodeAsOfAnEditedStaleMemoAsks_data() {
        // These numbers are positions among Generate, Save As It Is and Cancel. They are not the
        // Answer values, where 0 means Save.
        QTest::addColumn<int>("answer");
        QTest::newRow("generate first") << 0;
        QTest::newRow("save it as it is") << 1;
        QTest::newRow("cancel") << 2;
    }
    void saveCodeAsOfAnEditedStaleMemoAsks() {
        QFETCH(int, answer);
        DescribeGauge();
        w->GenerateCodeMenuItem->trigger();
        TypeIntoMemo(w->CodeMemo, "{mine}");
        // This change after the hand edit makes the memo stale; without it there would be nothing
        // to ask about generating.
        w->TargetMenuItem(Target::Delphi6)->trigger();
        const QString unit = Path("Gauge.pas");
        w.fake.dialogs.ChoiceAnswers.enqueue(answer);
        if (answer != 2) w.fake.dialogs.FileAnswers.enqueue(unit);
        w->SaveCodeAsMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ChoiceTexts.size(), 1);
        QCOMPARE(w.fake.dialogs.ChoiceButtons[0], (QStringList{"Generate", "Save As It Is", "Cancel"}));
        const QByteArray written = ReadBytes(unit);
        switch (answer) {
            case 0:
                // Generated afresh for Delphi 6, so the typed {mine} no longer precedes the unit
                // line.
                QVERIFY(written.startsWith("unit Gauge;") && written.contains("Windows, Messages"));
                break;
            case 1:
                // Both the hand edit and the code of the earlier target reach the file unchanged.
                QVERIFY(written.startsWith("{mine}unit Gauge;") && written.contains("DsgnIntf"));
                break;
            default:
                // Cancel ends the command at the question, before a file name is asked for.
                QVERIFY(w.fake.dialogs.FileDialogsShown.isEmpty() && !QFile::exists(unit));
        }
    }

    // The code edited by hand is asked about on its own, after the description (saved here).
    void exitAsksAboutCodeEditedByHand_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("save") << int(kSaveIt);
        QTest::newRow("discard") << int(kDiscardIt);
        QTest::newRow("cancel") << int(kCancelIt);
    }
    void exitAsksAboutCodeEditedByHand() {
        QFETCH(int, answer);
        DescribeGauge();
        w.fake.dialogs.FileAnswers.enqueue(Path("Gauge.cpt"));
        w->SaveAsMenuItem->trigger();
        w->GenerateCodeMenuItem->trigger();
        w->ExitMenuItem->trigger();  // generated, not edited: nothing to ask
        QVERIFY(!w->isVisible());
        // Closing only hid the window and the object is still alive, so the same one can be shown
        // again with its state.
        w->show();
        // Shortcuts such as the Ctrl+S below work only in an active window, and activation may
        // come some time after show().
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));

        TypeIntoMemo(w->CodeMemo, "{mine}");
        TypeInto(w->DefaultEdit, "11");
        w.NewProperty("Width");  // the memo, edited, is now behind too
        // Saves the description, Width and the default 11 included, so the code is the only thing
        // left for Exit to ask about.
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->isWindowModified());
        w.fake.dialogs.ChoiceAnswers.enqueue(answer);
        if (answer == kSaveIt) w.fake.dialogs.FileAnswers.enqueue(Path("Gauge.pas"));
        w->ExitMenuItem->trigger();
        // A single question, although the memo is edited and behind: the one about generating
        // first, which Save Code As would ask, must not appear.
        QCOMPARE(w.fake.dialogs.ChoiceTexts, QStringList{"Save changes to Gauge.pas?"});
        QCOMPARE(w->isVisible(), answer == kCancelIt);
        // Saved as the user left it, without a question about generating first.
        QCOMPARE(QFile::exists(Path("Gauge.pas")), answer == kSaveIt);
        if (answer == kSaveIt) QVERIFY(ReadBytes(Path("Gauge.pas")).startsWith("{mine}unit Gauge;"));
    }

    void thePackageIsRefusedBesideAUnitOfAnotherTarget_data() {
        // True takes the way that saves the unit again for the new target; false cancels and must
        // leave the disk as it was.
        QTest::addColumn<bool>("saveTheUnit");
        QTest::newRow("save the Lazarus unit first") << true;
        QTest::newRow("cancel") << false;
    }
    void thePackageIsRefusedBesideAUnitOfAnotherTarget() {
        QFETCH(bool, saveTheUnit);
        TypeInto(w->ComponentNameEdit, "TDial");
        w.NewProperty("Size");
        w->TargetMenuItem(Target::Delphi6)->trigger();
        w->GenerateCodeMenuItem->trigger();
        const QString unit = Path("Dial.pas");
        w.fake.dialogs.FileAnswers.enqueue(unit);
        w->SaveCodeAsMenuItem->trigger();
        QVERIFY(ReadBytes(unit).contains("Windows, Messages"));

        w->TargetMenuItem(Target::Lazarus)->trigger();
        // 0 accepts saving the unit first and 1 cancels the whole command.
        w.fake.dialogs.ChoiceAnswers.enqueue(saveTheUnit ? 0 : 1);
        if (saveTheUnit) {
            w.fake.dialogs.FileAnswers.enqueue(unit);
            // Dial.pas exists and its save kept a base, so the second box offers Update, Replace
            // and Cancel, and 1 is Replace. The file names are used in the order unit, then
            // package.
            w.fake.dialogs.ChoiceAnswers.enqueue(1);  // Replace the Delphi unit
            w.fake.dialogs.FileAnswers.enqueue(Path("dialpkg.lpk"));
        }
        w->SaveLazarusPackageAsMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ChoiceTexts.size(), saveTheUnit ? 2 : 1);
        QVERIFY(w.fake.dialogs.ChoiceTexts[0].contains("Dial.pas was saved for Delphi 6 and later"));
        QCOMPARE(QFile::exists(Path("dialpkg.lpk")), saveTheUnit);
        // After Cancel the file must still be the Delphi unit, with no Lazarus directive in it.
        QCOMPARE(ReadBytes(unit).contains("{$mode delphi}"), saveTheUnit);
        QVERIFY(w.fake.dialogs.Messages.isEmpty());
    }

    void theMemoGrowsWithTheWindowAndTheSizeComesBack() {
        // The central widget is measured and not the window, whose height also includes the menu
        // bar and status line.
        const QSize start = w->centralWidget()->size();
        const QRect memo = w->CodeMemo->geometry();
        QMap<QString, QRect> others;
        // Direct children only: their positions are relative to the central widget, and the inner
        // parts of the memo are left out. They are kept by object name, so two controls sharing a
        // name would overwrite each other's entry.
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != w->CodeMemo) others[c->objectName()] = c->geometry();
        // Guards the comparison below, which would pass without checking anything if no controls
        // were found.
        QVERIFY(others.size() > 20);

        const QSize grow(220, 170);
        w->resize(w->size() + grow);
        // The window system may apply a resize later, so the size is polled until it arrives; the
        // geometry is read only after that.
        QTRY_COMPARE(w->centralWidget()->size(), start + grow);
        // The top left corner stays and the right and bottom edges move by 220 and 170, so the
        // memo takes up the whole growth.
        QCOMPARE(w->CodeMemo->geometry(), memo.adjusted(0, 0, grow.width(), grow.height()));
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != w->CodeMemo) QCOMPARE(c->geometry(), others[c->objectName()]);

        // The next start opens at that size; a smaller window than the start-up one is not offered.
        w.Close();
        QVERIFY(w.Open());
        QTRY_COMPARE(w->centralWidget()->size(), start + grow);
        QCOMPARE(w->CodeMemo->geometry(), memo.adjusted(0, 0, grow.width(), grow.height()));
        // From start + grow this asks for start - grow, 220 by 170 below the start-up size. The
        // window must stop at start.
        w->resize(w->size() - grow - grow);
        QTRY_COMPARE(w->centralWidget()->size(), start);
        QCOMPARE(w->CodeMemo->geometry(), memo);
    }

    void theStatusLineShowsTheTargetAndTheIcon() {
        QVERIFY(w->statusBar()->isVisible());
        QCOMPARE(w->IconStatus->text(), QString("Palette icon: none"));
        const QString icon = Path("dial24.png");
        QFile png(icon);
        // Opening for writing creates an empty file. It holds no image that could be decoded, so
        // "set" depends on the icon's path and not on its picture.
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.close();
        const QString file = Path("Dial.cpt");
        TDescription withIcon;
        withIcon.Icon.Path24 = QFile::encodeName(icon).toStdString();
        WriteFileAtomic(QFile::encodeName(file).toStdString(),
                        WriteComponentText({"TDial", "TComponent", "Samples"}, withIcon, QFile::encodeName(dir->path()).toStdString()));
        w.fake.dialogs.FileAnswers.enqueue(file);
        w->OpenMenuItem->trigger();
        QCOMPARE(w->IconStatus->text(), QString("Palette icon: set"));
        // The target is changed after the file is opened, to see the status line follow the menu
        // as well.
        w->TargetMenuItem(Target::Delphi6)->trigger();
        QCOMPARE(w->TargetStatus->text(), QString("Target: Delphi 6 and later"));
    }
};
WFOLD_UI_TEST(TestUserWork)

// Every label's text stands inside its box and under no other control: run at 96, 120 and 144 dpi
// (QT_FONT_DPI) by ctest.
class TestLabelsFit : public QObject {
    Q_OBJECT
    Window w;

private slots:
    void init() { QVERIFY(w.Open()); }
    void cleanup() { w.Reset(); }

    void noLabelTextIsCoveredOrClipped() {
        // Labels and controls are taken from this one parent, so their rectangles share a
        // coordinate system and can be compared directly.
        QWidget* client = w->centralWidget();
        const QList<QWidget*> controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        int checked = 0;
        for (QLabel* label : client->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QString text = label->text();
            const QFontMetrics fm(label->font());
            // contentsRect() is in the label's own coordinates; adding its position moves it into
            // those of the parent.
            const QRect inside = label->contentsRect().translated(label->pos());
            // The label centres its line in its box; the ink is what must stay clear.
            const int ink = fm.tightBoundingRect(text).height();
            QVERIFY2(ink <= label->height(), qPrintable(label->objectName()));
            // Centres the ink in the box: with a top of 40, a height of 17 and an ink height of 9
            // it starts at 40 + 8 / 2 = 44.
            const int inkTop = inside.top() + (inside.height() - ink) / 2;
            // Each run of characters other than blanks, where the label draws it.
            for (qsizetype i = 0; i < text.size();) {
                // Blanks draw nothing, so a control standing over one covers no text and is not
                // reported.
                if (text[i] == QLatin1Char(' ')) {
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < text.size() && text[end] != QLatin1Char(' ')) ++end;
                // Both edges are measured from the start of the text. In "Palette page" the second
                // run has i = 8 and end = 12: it starts at the width of "Palette " and is as wide
                // as the whole text less that part.
                const QRect run(inside.left() + fm.horizontalAdvance(text.left(i)), inkTop,
                                fm.horizontalAdvance(text.left(end)) - fm.horizontalAdvance(text.left(i)), ink);
                const QString what = label->objectName() + " \"" + text.mid(i, end - i) + "\"";
                // QRect::right() is the last pixel inside the rectangle on both sides, so a run
                // that exactly fills the box still passes.
                QVERIFY2(run.right() <= inside.right(), qPrintable(what + " runs past its box"));
                // Other labels count as covering controls too. Hidden controls do not, nor does
                // the label itself, which would always intersect its own text.
                for (QWidget* other : controls)
                    if (other != label && other->isVisible() && other->geometry().intersects(run))
                        QFAIL(qPrintable(what + " runs under " + other->objectName()));
                ++checked;
                i = end;
            }
        }
        // Without a single run measured, the loops above would pass having proved nothing.
        QVERIFY(checked > 0);
    }
};
WFOLD_UI_TEST(TestLabelsFit)

#include "test_user_work.moc"
