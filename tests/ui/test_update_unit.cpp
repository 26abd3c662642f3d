// Save Code As onto a unit that exists: the question (Update, the default when a base is kept;
// Replace; Cancel), the update keeping the user's lines, and the conflict view (Keep Mine, Take New,
// Write With Markers, Cancel), each choice checked against the whole file and its kept base.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/update_dlg.h"

using namespace wfold;
using namespace wfold::test;

namespace {

const QStringList kUpdateButtons{"Update (keep my code)", "Replace", "Cancel"};

// Every file under a folder (the kept bases included) with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadBytes(path);
    }
    return files;
}

}  // namespace

class UpdateUnitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Window> w_;

    QString Path(const QString& name) const { return dir_->path() + "/" + name; }
    FakeDialogs& dialogs() { return w_->fake.dialogs; }

    // Generate Code, then Save Code As onto Sizer.pas; `answer` is queued for the question box.
    void GenerateAndSave(std::optional<int> answer) {
        w_->form->GenerateCodeMenuItem->trigger();
        dialogs().FileAnswers.enqueue(Path("Sizer.pas"));
        if (answer) dialogs().ChoiceAnswers.enqueue(*answer);
        w_->form->SaveCodeAsMenuItem->trigger();
    }

    // The conflict view, opened by the next Save Code As (Update): `act` runs on it.
    void OnConflictView(const std::function<void(TUpdateConflictDlg*)>& act, bool* seen) {
        QTimer::singleShot(0, [act, seen] {
            auto* dlg = qobject_cast<TUpdateConflictDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            *seen = true;
            act(dlg);
        });
    }

private slots:
    // A Delphi unit of TSizer with Size: Integer = 10, saved once (no question: the file is new).
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        w_ = std::make_unique<Window>();
        QVERIFY(w_->Open());
        TypeInto(w_->form->ComponentNameEdit, "TSizer");
        w_->NewProperty("Size");
        Pick(w_->form->TypeComboBox, "Integer");
        TypeInto(w_->form->DefaultEdit, "10");
        GenerateAndSave(std::nullopt);
        QVERIFY(dialogs().ChoiceTexts.isEmpty());
        QCOMPARE(ReadBytes(Path(".wrenfold/Sizer.pas")), ReadBytes(Path("Sizer.pas")));
    }
    void cleanup() {
        w_.reset();
        dir_.reset();
    }

    // Update is offered first (the default) with its help topic; it keeps the user's line and brings
    // in the new property; Replace writes the memo over it; Cancel changes no byte.
    void updateKeepsTheUsersLinesReplaceDoesNot() {
        const QString unit = Path("Sizer.pas");
        const QByteArray edited = "// Kept by the user \xE9\r\n" + ReadBytes(unit);
        WriteBytes(unit, edited);
        w_->NewProperty("Width");
        Pick(w_->form->TypeComboBox, "Integer");

        // Cancel: nothing written, the base neither.
        auto before = Snapshot(dir_->path());
        GenerateAndSave(2);
        QCOMPARE(dialogs().ChoiceButtons.last(), kUpdateButtons);
        QCOMPARE(dialogs().ChoiceHelpContexts.last(), int(help::UpdatingEditedUnit));
        QCOMPARE(dialogs().ChoiceTexts.last(), UpdateQuestion("Sizer.pas", true));
        QVERIFY(Snapshot(dir_->path()) == before);

        // Update: the user's line first, then the new unit; the base is the new unit.
        GenerateAndSave(0);
        const QByteArray memo = QByteArray::fromStdString(Ansi(w_->form->CodeMemoText()));
        QVERIFY(memo.contains("FWidth: Integer;"));
        QCOMPARE(ReadBytes(unit), "// Kept by the user \xE9\r\n" + memo);
        QCOMPARE(ReadBytes(Path(".wrenfold/Sizer.pas")), memo);
        QCOMPARE(dialogs().Messages,
                 QStringList{"Updated, with your edits kept:\n  the unit Sizer.pas: 1 line of yours kept\n"
                             "Properties added: Width"});

        // Replace: the memo as it is, and a new base.
        GenerateAndSave(1);
        QCOMPARE(ReadBytes(unit), memo);
        QCOMPARE(ReadBytes(Path(".wrenfold/Sizer.pas")), memo);
        QCOMPARE(dialogs().Messages.size(), 1);

        // Unedited: Update simply writes over it, and says nothing.
        TypeInto(w_->form->DefaultEdit, "3");
        GenerateAndSave(0);
        QVERIFY(ReadBytes(unit).contains("FWidth := 3;"));
        QCOMPARE(dialogs().Messages.size(), 1);
    }

    // A file Wrenfold kept no base of can only be replaced (or left).
    void withoutABaseOnlyReplaceIsOffered() {
        QVERIFY(QDir(Path(".wrenfold")).removeRecursively());
        const QString unit = Path("Sizer.pas");
        WriteBytes(unit, "my own unit\r\n");
        GenerateAndSave(1);
        QCOMPARE(dialogs().ChoiceButtons.last(), QStringList({"Replace", "Cancel"}));
        QCOMPARE(dialogs().ChoiceTexts.last(), UpdateQuestion("Sizer.pas", false));
        QCOMPARE(ReadBytes(unit), QByteArray("my own unit\r\n"));
        QVERIFY(!QFileInfo::exists(Path(".wrenfold")));
        GenerateAndSave(0);
        QCOMPARE(ReadBytes(unit), QByteArray::fromStdString(Ansi(w_->form->CodeMemoText())));
        QCOMPARE(ReadBytes(Path(".wrenfold/Sizer.pas")), ReadBytes(unit));
    }

    // A base that is a link to a file elsewhere (someone else's .wrenfold): Update is refused with the
    // link named and nothing written, the file it points to included; Replace writes over the link
    // itself.
    void aLinkedBaseIsRefusedAndReplacedAsAnEntry() {
        const QString unit = Path("Sizer.pas"), base = Path(".wrenfold/Sizer.pas"), outside = Path("outside.txt");
        WriteBytes(unit, "// mine\r\n" + ReadBytes(unit));
        WriteBytes(outside, "outside\n");
        QVERIFY(QFile::remove(base));
        QVERIFY(QFile::link(outside, base));
        const auto before = Snapshot(dir_->path());
        GenerateAndSave(0);
        QCOMPARE(dialogs().ChoiceButtons.last(), kUpdateButtons);
        QVERIFY(Snapshot(dir_->path()) == before);
        QCOMPARE(dialogs().Messages.size(), 1);
        QVERIFY(dialogs().Messages.last().startsWith(base + " is a symbolic link, not a copy Wrenfold kept"));
        QVERIFY(dialogs().Messages.last().contains("choose Replace"));

        GenerateAndSave(1);
        QCOMPARE(ReadBytes(outside), QByteArray("outside\n"));
        QVERIFY(!QFileInfo(base).isSymLink());
        QCOMPARE(ReadBytes(base), ReadBytes(unit));
    }

    // The user and the description both change the constructor's default: the conflict view shows
    // the region with each side's line numbers and text (the user's Windows-1252 decoded), and each
    // of its four ways out gives its file.
    void conflictViewChoices_data() {
        QTest::addColumn<QString>("choice");  // "mine", "new", "markers", "cancel"
        QTest::newRow("keep mine") << "mine";
        QTest::newRow("take new") << "new";
        QTest::newRow("write with markers") << "markers";
        QTest::newRow("cancel") << "cancel";
    }
    void conflictViewChoices() {
        QFETCH(QString, choice);
        const QString unit = Path("Sizer.pas");
        const QByteArray generated = ReadBytes(unit);
        const QByteArray newLine = "  FSize := 20;\r\n", oldLine = "  FSize := 10;\r\n";
        const QByteArray mineLine = "  FSize := 12; // caf\xE9\r\n";
        QVERIFY(generated.contains(oldLine));
        QByteArray edited = generated;
        edited.replace(oldLine, mineLine);
        edited.prepend("// mine\r\n");
        WriteBytes(unit, edited);
        const int mineLineNo = static_cast<int>(edited.left(edited.indexOf(mineLine)).count('\n')) + 1;
        TypeInto(w_->form->DefaultEdit, "20");
        const auto before = Snapshot(dir_->path());

        bool seen = false;
        int helpCalls = 0;
        OnConflictView(
            [&](TUpdateConflictDlg* dlg) {
                QCOMPARE(dlg->Regions.size(), std::size_t(1));
                const auto& r = dlg->Regions[0];
                QCOMPARE(r.Lines->item(0, 0)->text(), QString::number(mineLineNo));
                QCOMPARE(r.Lines->item(0, 1)->text(), QString::fromUtf8("  FSize := 12; // caf\u00e9"));
                QCOMPARE(r.Lines->item(0, 2)->text(), QString::number(mineLineNo - 1));
                QCOMPARE(r.Lines->item(0, 3)->text(), QString("  FSize := 20;"));
                QVERIFY(!dlg->WriteBtn->isEnabled());
                QTest::mouseClick(dlg->HelpBtn, Qt::LeftButton);
                helpCalls = static_cast<int>(w_->fake.help.Calls.size());
                if (choice == "mine" || choice == "new") {
                    QTest::mouseClick(choice == "mine" ? r.KeepMine : r.TakeNew, Qt::LeftButton);
                    QVERIFY(dlg->WriteBtn->isEnabled());
                    QTest::mouseClick(dlg->WriteBtn, Qt::LeftButton);
                } else {
                    QTest::mouseClick(choice == "markers" ? dlg->MarkersBtn : dlg->CancelBtn, Qt::LeftButton);
                }
            },
            &seen);
        GenerateAndSave(0);
        QVERIFY(seen);
        QCOMPARE(helpCalls, 1);
        QCOMPARE(w_->fake.help.Calls[0].Data, static_cast<unsigned long>(help::UpdatingEditedUnit));

        const QByteArray memo = QByteArray::fromStdString(Ansi(w_->form->CodeMemoText()));
        QVERIFY(memo.contains(newLine) && memo.contains("default 20;"));
        if (choice == "cancel") {
            QVERIFY(Snapshot(dir_->path()) == before);
            QVERIFY(dialogs().Messages.isEmpty());
            return;
        }
        QByteArray expected = "// mine\r\n" + memo;
        if (choice == "mine") expected.replace(newLine, mineLine);
        if (choice == "markers")
            expected.replace(newLine, "<<<<<<< mine\r\n" + mineLine + "=======\r\n" + newLine + ">>>>>>> new\r\n");
        QCOMPARE(ReadBytes(unit), expected);
        QCOMPARE(ReadBytes(Path(".wrenfold/Sizer.pas")), memo);
        QCOMPARE(dialogs().Messages.size(), 1);
        QVERIFY2(dialogs().Messages[0].contains(choice == "mine" ? "2 lines of yours kept" : "1 line of yours kept"),
                 qPrintable(dialogs().Messages[0]));
        QCOMPARE(dialogs().Messages[0].contains("1 conflicting region between the markers"), choice == "markers");
    }

    void conflictViewAnswersF1WithItsTopic() {
        FakePlatform fake;
        MergeRegion region{3, 1, 3, 2, "a\r\n", "b\r\n", "c\r\nd\r\n"};
        TUpdateConflictDlg dlg(fake.Get(), {{OutputRole::Unit, "/x/Foo.pas", {region, region}}}, false);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(fake.help.Calls.size(), 1);
        QCOMPARE(fake.help.Calls[0].Data, static_cast<unsigned long>(TUpdateConflictDlg::kHelpContext));
        QVERIFY(QFile::exists(QString(":/help/topic_%1.html").arg(TUpdateConflictDlg::kHelpContext)));
        // Two regions: Write waits for both choices, and each file's choices come back in order.
        QTest::mouseClick(dlg.Regions[1].TakeNew, Qt::LeftButton);
        QVERIFY(!dlg.WriteBtn->isEnabled());
        QTest::mouseClick(dlg.Regions[0].KeepMine, Qt::LeftButton);
        QVERIFY(dlg.WriteBtn->isEnabled());
        const auto resolutions = dlg.Resolutions();
        QCOMPARE(resolutions.size(), std::size_t(1));
        QVERIFY(resolutions[0].Choices == std::vector<ConflictChoice>({ConflictChoice::KeepMine, ConflictChoice::TakeNew}));
        QCOMPARE(dlg.Regions[0].Lines->rowCount(), 2);

        // A Lazarus unit's lines are UTF-8; a side without lines says so.
        MergeRegion utf8{7, 1, 7, 0, "caf\xC3\xA9\n", "x\n", ""};
        TUpdateConflictDlg lazarus(fake.Get(), {{OutputRole::RegistrationUnit, "/x/FooReg.pas", {utf8}}}, true);
        QCOMPARE(lazarus.Regions[0].Lines->item(0, 1)->text(), QString::fromUtf8("caf\u00e9"));
        QCOMPARE(lazarus.Regions[0].Lines->item(0, 3)->text(), QString("(no lines)"));
        QCOMPARE(lazarus.Regions[0].Title->text(), QString("Region 1: mine line 7, new no lines (after line 6)"));
    }

    // The summary names each merged file with the user's lines it kept, the properties the
    // description added and removed (Windows-1252 names), and the defaults it changed or dropped.
    void summaryOfAnUpdate() {
        OutputResult r;
        r.Merged = {{OutputRole::Unit, "/x/Foo.pas"}, {OutputRole::RegistrationUnit, "/x/FooReg.pas"}};
        r.KeptUserLines = {12, 1};
        r.PropertiesAdded = {"Width", "H\xF6he"};
        r.PropertiesRemoved = {"Size"};
        r.DefaultsChanged = {{"Position", "50", "40"}, {"Mark", "'\xE9'", ""}};
        QCOMPARE(UpdateSummary(r, false),
                 QString::fromUtf8("Updated, with your edits kept:\n"
                                   "  the unit Foo.pas: 12 lines of yours kept\n"
                                   "  the registration unit FooReg.pas: 1 line of yours kept\n"
                                   "Properties added: Width, H\u00f6he\n"
                                   "Properties removed: Size\n"
                                   "Position: default 50 \u2192 40; forms saved with the old default will read 40\n"
                                   "Mark: default '\u00e9' removed; forms saved with the old default will read the "
                                   "value a new component starts with"));
    }
};

WFOLD_UI_TEST(UpdateUnitTest)
#include "test_update_unit.moc"
