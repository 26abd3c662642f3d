// The File menu through the real window: Open, Import, Save, Save As, Save Code As, with the file
// dialogs answered by the scripted fake (and, in one test, by the real Qt dialogs).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "generator/package.h"
#include "persistence/file_io.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/platform/platform_qt.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold::test {
namespace {

const QString kNilMessage = QStringLiteral("Error: NIL pointer passed to DisplayProperty !");
const QString kNotMine = QStringLiteral("This is not one of my files !");
const QString kWentWrong = QStringLiteral("Sorry - something went badly wrong !");

QStringList PropertyNames(const TDescription& d) {
    QStringList names;
    for (const auto& p : d.PropertyList) names << FromAnsi(p->Name);
    return names;
}

QStringList TypeNames(const TDescription& d) {
    QStringList names;
    for (const auto& t : d.NewTypeList) names << FromAnsi(t->Name);
    return names;
}

// The eight controls that EnablePropertyControls switches, all enabled or all disabled.
bool PanelEnabled(const TWfoldForm& w) {
    const QWidget* controls[] = {w.PropertyComboBox, w.DefaultEdit,         w.ArrayCheckBox,
                                 w.ArraySizeEdit,    w.SetFunctionCheckBox, w.GetFunctionCheckBox,
                                 w.SetFunctionEdit,  w.GetFunctionEdit};
    int enabled = 0;
    for (const QWidget* c : controls) enabled += c->isEnabled() ? 1 : 0;
    if (enabled != 0 && enabled != 8) qWarning("property panel half enabled: %d of 8", enabled);
    return enabled == 8;
}

bool SaveAndCopyEnabled(const TWfoldForm& w) {
    return w.SaveMenuItem->isEnabled() && w.SaveAsMenuItem->isEnabled() && w.CopyMenuItem->isEnabled();
}

// Everything the wfoldc check needs: the built command line tool next to the tests' build folder.
QString WfoldcPath() {
#ifdef WFOLD_WFOLDC
    return QStringLiteral(WFOLD_WFOLDC);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../cli/wfoldc");
#endif
}

// The user types a name into the file dialog's name field.
void TypeFileName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

// Answers the next modal file dialog of the real platform: waits for it, lets `act` fill it in,
// then accepts it. Any message box that shows up meanwhile is recorded and closed.
class RealDialogDriver : public QObject {
public:
    void AnswerNext(std::function<void(QFileDialog*)> act) {
        act_ = std::move(act);
        auto* timer = new QTimer(this);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Seen << QStringLiteral("message: ") + box->text();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            Seen << QStringLiteral("dialog: ") + dialog->windowTitle();
            act_(dialog);
            // The user presses the dialog's Open or Save button.
            QPushButton* confirm = nullptr;
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : buttons->buttons())
                    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                        confirm = qobject_cast<QPushButton*>(b);
            if (confirm && confirm->isEnabled()) {
                confirm->click();
            } else {
                Seen << QStringLiteral("could not confirm");
                dialog->reject();
            }
        });
        timer->start();
    }
    QStringList Seen;

private:
    std::function<void(QFileDialog*)> act_;
};

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> fp_;
    std::unique_ptr<TWfoldForm> w_;
    std::unique_ptr<QTemporaryDir> dir_;

    TWfoldForm& w() { return *w_; }
    FakeDialogs& dialogs() { return fp_->dialogs; }
    QString Path(const QString& name) const { return dir_->filePath(name); }

    // Runs a menu command the way the user does: through the action, so the window's default
    // error handler wraps it.
    static void Choose(QAction* item) {
        QVERIFY2(item->isEnabled(), qPrintable(item->text() + " is disabled"));
        item->trigger();
    }

    void Open(const QString& path) {
        dialogs().FileAnswers.enqueue(path);
        Choose(w().OpenMenuItem);
    }

    void Import(const QString& path) {
        dialogs().FileAnswers.enqueue(path);
        Choose(w().ImportMenuItem);
    }

    void NewProperty(const QString& name) {
        dialogs().InputAnswers.enqueue(name);
        w().NewPropertyButton->click();
    }

    // The user picks a type name in the type box.
    void PickType(const QString& name) {
        const int i = w().TypeComboBox->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        w().TypeComboBox->setCurrentIndex(i);
        emit w().TypeComboBox->activated(i);
    }

private slots:
    void init() {
        fp_ = std::make_unique<FakePlatform>();
        fp_->clock.Year = 2001;
        fp_->clock.Texts = {"05/03/2001 14:30:00"};
        w_ = std::make_unique<TWfoldForm>(fp_->Get());
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        dialogs().Messages.clear();
        dialogs().FileDialogsShown.clear();
    }

    void cleanup() {
        if (QTest::currentTestFailed() && !dialogs().Messages.isEmpty())
            qWarning() << "messages shown:" << dialogs().Messages;
        w_.reset();
        fp_.reset();
        dir_.reset();
    }

    void openLoadsTheFileAndPointsEverythingAtIt() {
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);

        QCOMPARE(dialogs().FileDialogsShown.size(), 1);
        const FileDialogState& shown = dialogs().FileDialogsShown[0];
        QCOMPARE(shown.DialogKind, FileDialogState::Open);
        QCOMPARE(shown.Title, QString("Open Component File"));
        QCOMPARE(shown.FileName, QString("*.cpt"));
        QCOMPARE(shown.Filters.size(), 2);
        QCOMPARE(shown.Filters[0].Description, QString("Component Files"));
        QCOMPARE(shown.Filters[0].Pattern, QString("*.cpt"));
        QCOMPARE(shown.Filters[1].Description, QString("All Files"));
        QCOMPARE(shown.Filters[1].Pattern, QString("*.*"));
        QCOMPARE(shown.DefaultExt, QString("cpt"));
        QVERIFY(shown.FileMustExist && shown.PathMustExist && shown.HideReadOnly && !shown.OverwritePrompt);
        QCOMPARE(shown.HelpContext, 380);

        QCOMPARE(dialogs().Messages, QStringList());
        QCOMPARE(Caption(w()), "Wfold - " + box);
        QCOMPARE(w().OpenDialog.FileName, box);
        QCOMPARE(w().SaveDialog.FileName, box);
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Box.pas"));
        QVERIFY(SaveAndCopyEnabled(w()));
        QVERIFY(PanelEnabled(w()));

        QCOMPARE(w().ComponentNameEdit->text(), QString("TFruitBox"));
        QCOMPARE(w().AncestorComboBox->currentText(), QString("TControl"));
        QCOMPARE(w().PaletteEdit->text(), QString("Fruit"));
        QCOMPARE(TypeNames(w().Description), QStringList({"TFruit", "TSpot"}));
        QCOMPARE(w().Description.NewTypeList.At(0)->Definition, std::string("Apple, Pear, Plum"));
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size"}));
        QCOMPARE(Items(w().PropertyComboBox), QStringList({"Fruit", "Size"}));
        QCOMPARE(w().PropertyComboBox->currentText(), QString("Size"));
        QCOMPARE(w().Description.CurrentProperty, w().Description.PropertyList.At(1));
        // The panel shows Size.
        QCOMPARE(w().TypeComboBox->currentText(), QString("Integer"));
        QCOMPARE(w().DefaultEdit->text(), QString("10"));
        QVERIFY(w().GetFunctionCheckBox->isChecked());
        QCOMPARE(w().GetFunctionEdit->text(), QString("GetSize"));

        // The type box lists the built-in names and then the file's types, once each, however often
        // the file is opened (also after New, which keeps the names).
        const int builtIns = static_cast<int>(BuiltInTypes().size());
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(w().TypeComboBox->count(), builtIns + 2);
            QCOMPARE(w().TypeComboBox->itemText(builtIns), QString("TFruit"));
            QCOMPARE(w().TypeComboBox->itemText(builtIns + 1), QString("TSpot"));
            Choose(w().NewMenuItem);
            Open(box);
        }
        QCOMPARE(dialogs().Messages, QStringList());
    }

    void cancelledOpenChangesNothingButTheDialogsName() {
        fp_->registry.Store["Path"] = ToAnsi(Path("Old.cpt"));
        w_ = std::make_unique<TWfoldForm>(fp_->Get());
        QCOMPARE(w().OpenDialog.FileName, Path("Old.cpt"));
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);

        dialogs().FileAnswers.enqueue(std::nullopt);
        Choose(w().OpenMenuItem);
        QCOMPARE(Caption(w()), "Wfold - " + box);
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size"}));
        QCOMPARE(w().SaveDialog.FileName, box);
        QVERIFY(PanelEnabled(w()));
        QCOMPARE(w().OpenDialog.FileName, QString("*.cpt"));
        QCOMPARE(w().OpenDialog.Title, QString("Open Component File"));

        // The settings store keeps what the open dialog was left with.
        w_.reset();
        QCOMPARE(fp_->registry.Store["Path"], std::string("*.cpt"));
    }

    void failedOpenKeepsWhatWasRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("header");  // the three fields afterwards
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("properties");

        QTest::newRow("cut inside the header")
            << QByteArray("[Wrenfold 1.0]\r\nTHalf\r\n") << kWentWrong
            << QStringList({"THalf", "TOldBase", "OldPage"}) << QStringList() << QStringList();
        QTest::newRow("cut after the last type")
            << QByteArray("[Wrenfold 1.0]\nTFruitBox\nTControl\nFruit\n\n[NewTypes]\nTFruit,1,Apple\n")
            << kWentWrong << QStringList({"TFruitBox", "TControl", "Fruit"}) << QStringList({"TFruit"})
            << QStringList();
        QByteArray cut = kBoxFile;
        cut.truncate(cut.indexOf("Size,") + QByteArray("Size,Integer,10,GetSize,,,F,F,F\r\n").size());
        QTest::newRow("cut after the last property")
            << cut << kWentWrong << QStringList({"TFruitBox", "TControl", "Fruit"})
            << QStringList({"TFruit", "TSpot"}) << QStringList({"Fruit", "Size"});
    }

    void failedOpenKeepsWhatWasRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QStringList, header);
        QFETCH(QStringList, types);
        QFETCH(QStringList, properties);

        // A description is open, showing a property with values of its own.
        const QString old = Path("Old.cpt");
        WriteBytes(old,
                   "[Wrenfold 1.0]\r\nTOld\r\nTOldBase\r\nOldPage\r\n\r\n[NewTypes]\r\nTGone,0,[a..b]\r\n\r\n"
                   "[Properties]\r\nStale,String,'stale',GetStale,SetStale,5,T,T,F\r\n\r\n[End]\r\n");
        Open(old);
        QCOMPARE(w().DefaultEdit->text(), QString("'stale'"));

        const QString bad = Path("Bad.cpt");
        WriteBytes(bad, bytes);
        QStringList selectorsAtMessage;
        dialogs().OnMessage = [&](const QString&) { selectorsAtMessage = Items(w().PropertyComboBox); };
        Open(bad);

        QCOMPARE(dialogs().Messages, QStringList({message}));
        QCOMPARE(selectorsAtMessage, properties);
        QCOMPARE(QStringList({w().ComponentNameEdit->text(), w().AncestorComboBox->currentText(),
                              w().PaletteEdit->text()}),
                 header);
        QCOMPARE(TypeNames(w().Description), types);
        QCOMPARE(PropertyNames(w().Description), properties);
        QCOMPARE(Items(w().PropertyComboBox), properties);
        QVERIFY(w().TypeComboBox->findText("TGone") < 0);
        for (const QString& t : types) QCOMPARE(w().TypeComboBox->findText(t) >= 0, true);
        // The window points at the rejected file, Save is on, the panel is off.
        QCOMPARE(Caption(w()), "Wfold - " + bad);
        QCOMPARE(w().SaveDialog.FileName, bad);
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Bad.pas"));
        QVERIFY(SaveAndCopyEnabled(w()));
        QVERIFY(!PanelEnabled(w()));

        if (properties.isEmpty()) {
            QCOMPARE(w().Description.CurrentProperty, nullptr);
        } else {
            // The last property read is current, selected and shown, so that storing the panel
            // cannot give it the values of the property shown before.
            TProperty* last = w().Description.PropertyList.Last();
            QCOMPARE(w().Description.CurrentProperty, last);
            QCOMPARE(w().PropertyComboBox->currentText(), properties.last());
            const TProperty before = *last;
            w().StoreProperty(last);
            QCOMPARE(*last, before);
            QCOMPARE(last->GetFunction, std::string("GetSize"));
        }

        // The file holds more than the window does now: Save asks for a name as Save As does,
        // offering the damaged file, and a cancel leaves that file as it was.
        dialogs().FileAnswers.enqueue(std::nullopt);
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 3);
        QCOMPARE(dialogs().FileDialogsShown.last().Title, QString("Save Component As"));
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, bad);
        QCOMPARE(ReadBytes(bad), bytes);
        // Once saved under a name of the user's choice, Save writes there without asking.
        const QString fixed = Path("Fixed.cpt");
        dialogs().FileAnswers.enqueue(fixed);
        Choose(w().SaveMenuItem);
        QVERIFY(ReadBytes(fixed).startsWith("[Wrenfold 1.0]\r\n"));
        WriteBytes(fixed, "x");
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 4);
        QVERIFY(ReadBytes(fixed).startsWith("[Wrenfold 1.0]\r\n"));
        QCOMPARE(ReadBytes(bad), bytes);
    }

    // A file that gives nothing (refused at its first line, empty, not readable, or ending after
    // its first line) leaves the work as it was: the description, the panel, the caption, the
    // file names and the menu items. Save then goes on to write the work's own file.
    void refusedOpenChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");  // "<folder>": the chosen name is a folder
        QTest::addColumn<QString>("message");
        QTest::newRow("shopping list") << QByteArray("Milk, 2\r\nEggs, 12\r\n\r\n") << kNotMine;
        QTest::newRow("wrong first line")
            << QByteArray("[wrenfold 1.0]\r\nTFruitBox\r\nTControl\r\nFruit\r\n") << kNotMine;
        QTest::newRow("empty file") << QByteArray() << kWentWrong;
        QTest::newRow("first line only") << QByteArray("[Wrenfold 1.0]\r\n") << kWentWrong;
        QTest::newRow("a folder") << QByteArray("<folder>") << kWentWrong;
    }

    void refusedOpenChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString bad = Path("Bad.cpt");
        if (bytes == "<folder>")
            QVERIFY(QDir(dir_->path()).mkdir("Bad.cpt"));
        else
            WriteBytes(bad, bytes);

        // Fresh work: never saved, Copy off, the panel on and showing an unstored edit. The user
        // lets it go, but the file is refused: the work stays, still modified and ready to save.
        NewProperty("Size");
        PickType("Double");
        w().DefaultEdit->setText("4");
        dialogs().ChoiceAnswers.enqueue(1);  // Discard
        Open(bad);
        QCOMPARE(dialogs().Messages, QStringList({message}));
        QCOMPARE(Caption(w()), QString("Wrenfold 1.0"));
        QVERIFY(w().isWindowModified());
        QVERIFY(w().SaveMenuItem->isEnabled() && w().SaveAsMenuItem->isEnabled() &&
                !w().CopyMenuItem->isEnabled());
        QCOMPARE(w().SaveDialog.FileName, QString());
        QCOMPARE(w().SaveCodeAsDialog.FileName, QString());
        QVERIFY(w().PropertyComboBox->isEnabled() && w().DefaultEdit->isEnabled());
        QCOMPARE(PropertyNames(w().Description), QStringList({"Size"}));
        QCOMPARE(w().Description.CurrentProperty, w().Description.PropertyList.At(0));
        QCOMPARE(Items(w().PropertyComboBox), QStringList({"Size"}));
        QCOMPARE(w().TypeComboBox->currentText(), QString("Double"));
        QCOMPARE(w().DefaultEdit->text(), QString("4"));

        // The work once saved: a refused Open keeps its caption and names, and Save writes the
        // work's file, never the refused one.
        const QString mine = Path("Mine.cpt");
        Choose(w().GenerateCodeMenuItem);
        dialogs().FileAnswers.enqueue(mine);
        Choose(w().SaveAsMenuItem);
        Open(bad);
        QCOMPARE(Caption(w()), "Wfold - " + mine);
        QCOMPARE(w().OpenDialog.FileName, mine);  // the settings store keeps the work's file
        QCOMPARE(w().SaveDialog.FileName, mine);
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Mine.pas"));
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 3);
        QVERIFY(ReadBytes(mine).contains("\r\nSize,Double,4,"));
        if (bytes != "<folder>") QCOMPARE(ReadBytes(bad), bytes);
    }

    void openWithTypesButNoPropertiesCountsAsLoaded() {
        const QString f = Path("Types.cpt");
        WriteBytes(f,
                   "[Wrenfold 1.0]\r\nT\r\nTComponent\r\nP\r\n\r\n[NewTypes]\r\nTA,0,[a..b]\r\nTB,4,Word\r\n"
                   "\r\n[Properties]\r\n\r\n[End]\r\n");
        bool panelAtMessage = true;
        dialogs().OnMessage = [&](const QString&) { panelAtMessage = PanelEnabled(w()); };
        Open(f);
        QCOMPARE(dialogs().Messages, QStringList({kNilMessage}));
        QVERIFY(!panelAtMessage);
        QVERIFY(PanelEnabled(w()));
        QCOMPARE(w().TypeComboBox->currentText(), QString("TB"));
        QCOMPARE(w().PropertyComboBox->count(), 0);
        QCOMPARE(w().Description.CurrentProperty, nullptr);
    }

    void importMergesNewNamesAndKeepsThePanelsEdit() {
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);
        // The user picks Fruit and edits its default without leaving the field.
        w().PropertyComboBox->setCurrentIndex(0);
        emit w().PropertyComboBox->activated(0);
        QCOMPARE(w().DefaultEdit->text(), QString("Apple"));
        w().DefaultEdit->setText("Plum");

        const QString more = Path("More.cpt");
        WriteBytes(more,
                   "[Wrenfold 1.0]\r\nTOther\r\nTOtherBase\r\nOther\r\n\r\n[NewTypes]\r\n"
                   "TFruit,0,[x..y]\r\nTNut,1,Hazel, Pecan\r\nSize,4,Word\r\n\r\n[Properties]\r\n"
                   "Size,Word,1,,,,F,F,F\r\nWeight,Integer,3,,SetWeight,,T,F,F\r\n"
                   "Weight,String,'x',,,,F,F,F\r\nDepth,Double,2.5,,,,F,F,F\r\n\r\n[End]\r\n");
        const QString caption = Caption(w());
        Import(more);

        QCOMPARE(dialogs().Messages, QStringList());
        const FileDialogState& shown = dialogs().FileDialogsShown.last();
        QCOMPARE(shown.Title, QString("Import Types and Properties"));
        QCOMPARE(shown.FileName, QString("*.cpt"));
        QCOMPARE(shown.HelpContext, 380);
        QCOMPARE(w().OpenDialog.FileName, more);

        // The edit went into Fruit before the merge.
        QCOMPARE(w().Description.PropertyList.At(0)->DefaultValue, std::string("Plum"));
        // Taken names are skipped, also names taken earlier in the same file; a type named like a
        // property is added.
        QCOMPARE(TypeNames(w().Description), QStringList({"TFruit", "TSpot", "TNut", "Size"}));
        QCOMPARE(w().Description.NewTypeList.At(0)->Kind, TNewTypeKind::ntEnumerated);
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size", "Weight", "Depth"}));
        QCOMPARE(Items(w().PropertyComboBox), QStringList({"Fruit", "Size", "Weight", "Depth"}));
        QCOMPARE(w().Description.PropertyList.At(2)->PropType, std::string("Integer"));
        QCOMPARE(w().PropertyComboBox->currentText(), QString("Depth"));
        QCOMPARE(w().DefaultEdit->text(), QString("2.5"));
        const int builtIns = static_cast<int>(BuiltInTypes().size());
        QCOMPARE(Items(w().TypeComboBox).mid(builtIns), QStringList({"TFruit", "TSpot", "TNut", "Size"}));

        // Header, caption and the save dialogs' names stay.
        QCOMPARE(w().ComponentNameEdit->text(), QString("TFruitBox"));
        QCOMPARE(Caption(w()), caption);
        QCOMPARE(w().SaveDialog.FileName, box);
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Box.pas"));
        QVERIFY(PanelEnabled(w()));

        // Importing the same file again adds nothing and leaves the panel where it was.
        Import(more);
        QCOMPARE(dialogs().Messages, QStringList());
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size", "Weight", "Depth"}));
        QCOMPARE(w().PropertyComboBox->currentText(), QString("Depth"));
        QCOMPARE(w().Description.CurrentProperty, w().Description.PropertyList.At(3));

        // A cancelled import leaves only the dialog's name behind.
        dialogs().FileAnswers.enqueue(std::nullopt);
        Choose(w().ImportMenuItem);
        QCOMPARE(w().OpenDialog.FileName, QString("*.cpt"));
        QCOMPARE(PropertyNames(w().Description).size(), 4);
    }

    void importOfAForeignOrBrokenFile() {
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);
        const QString foreign = Path("Foreign.cpt");
        WriteBytes(foreign, "[Wrenfold 2.0]\r\n");
        Import(foreign);
        QCOMPARE(dialogs().Messages, QStringList({kNotMine}));
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size"}));

        // Cut off after a new property: it stays, is selected and is shown.
        const QString cut = Path("Cut.cpt");
        WriteBytes(cut,
                   "[Wrenfold 1.0]\r\nX\r\nY\r\nZ\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n"
                   "Colour,Integer,7,,,,F,F,F\r\n");
        Import(cut);
        QCOMPARE(dialogs().Messages, QStringList({kNotMine, kWentWrong}));
        QCOMPARE(Items(w().PropertyComboBox), QStringList({"Fruit", "Size", "Colour"}));
        QCOMPARE(w().PropertyComboBox->currentText(), QString("Colour"));
        QCOMPARE(w().DefaultEdit->text(), QString("7"));
        QCOMPARE(w().ComponentNameEdit->text(), QString("TFruitBox"));
    }

    void saveAsThenSave() {
        // Right after Generate Code there is no file name yet: Save asks like Save As.
        w().ComponentNameEdit->setText("TBox");
        Choose(w().GenerateCodeMenuItem);
        const QString unit1 = Path("unit1.txt");
        dialogs().FileAnswers.enqueue(unit1);
        Choose(w().SaveMenuItem);

        QCOMPARE(dialogs().FileDialogsShown.size(), 1);
        const FileDialogState& shown = dialogs().FileDialogsShown[0];
        QCOMPARE(shown.DialogKind, FileDialogState::Save);
        QCOMPARE(shown.Title, QString("Save Component As"));
        QCOMPARE(shown.FileName, QString());
        QCOMPARE(shown.Filters.size(), 2);
        QCOMPARE(shown.Filters[0].Description, QString("Component File"));
        QCOMPARE(shown.Filters[0].Pattern, QString("*.cpt"));
        QCOMPARE(shown.Filters[1].Description, QString("Text File"));
        QCOMPARE(shown.Filters[1].Pattern, QString("*.txt"));
        QCOMPARE(shown.DefaultExt, QString("cpt"));
        QVERIFY(shown.OverwritePrompt && shown.PathMustExist && shown.HideReadOnly && !shown.FileMustExist);
        QCOMPARE(shown.HelpContext, 390);

        QCOMPARE(ReadBytes(unit1), QByteArray("[Wrenfold 1.0]\r\nTBox\r\nTComponent\r\nSamples\r\n\r\n"
                                              "[NewTypes]\r\n\r\n[Properties]\r\n\r\n[End]\r\n"));
        QCOMPARE(Caption(w()), "Wfold - " + unit1);
        QCOMPARE(w().OpenDialog.FileName, unit1);
        QCOMPARE(w().SaveDialog.FileName, unit1);
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("unit1.pas"));

        // Save now writes there without a dialog, with the panel's latest edit.
        NewProperty("Size");
        PickType("Double");
        w().DefaultEdit->setText("4");
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 1);
        QCOMPARE(ReadBytes(unit1), QByteArray("[Wrenfold 1.0]\r\nTBox\r\nTComponent\r\nSamples\r\n\r\n"
                                              "[NewTypes]\r\n\r\n[Properties]\r\nSize,Double,4,,,,F,F,F\r\n"
                                              "\r\n[End]\r\n"));
        QCOMPARE(w().Description.CurrentProperty, w().Description.PropertyList.At(0));
        QCOMPARE(dialogs().Messages, QStringList());

        // New forgets the name: after New and Generate Code, Save asks for one (with an empty
        // name), and a cancel leaves the previous component's file as it was.
        const QByteArray saved = ReadBytes(unit1);
        Choose(w().NewMenuItem);
        QCOMPARE(w().SaveDialog.FileName, QString());
        Choose(w().GenerateCodeMenuItem);
        dialogs().FileAnswers.enqueue(std::nullopt);
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 2);
        QCOMPARE(dialogs().FileDialogsShown.last().Title, QString("Save Component As"));
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, QString());
        QCOMPARE(ReadBytes(unit1), saved);
        QCOMPARE(Caption(w()), QString("Wrenfold 1.0"));
        QCOMPARE(w().SaveDialog.FileName, QString());
    }

    void failedSavesLeaveTheOldFilesAndTheProgramGoesOn() {
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);
        NewProperty("Extra");
        QStringList shownNames;
        {
            ScopedWriteFailureForTesting failure(40);
            Choose(w().SaveMenuItem);
            QCOMPARE(dialogs().Messages.size(), 1);
            QVERIFY2(dialogs().Messages[0].contains("No space left on device"),
                     qPrintable(dialogs().Messages[0]));
            QCOMPARE(ReadBytes(box), kBoxFile);

            // Save As: the caption already names the new file; the other dialogs keep their names.
            const QString other = Path("Other.cpt");
            dialogs().FileAnswers.enqueue(other);
            Choose(w().SaveAsMenuItem);
            QCOMPARE(dialogs().Messages.size(), 2);
            QVERIFY(!QFile::exists(other));
            QCOMPARE(Caption(w()), "Wfold - " + other);
            QCOMPARE(w().OpenDialog.FileName, box);
            QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Box.pas"));

            // Save Code As of an earlier unit.
            WriteBytes(Path("Box.pas"), "old unit\r\n");
            Choose(w().GenerateCodeMenuItem);
            dialogs().FileAnswers.enqueue(Path("Box.pas"));
            dialogs().ChoiceAnswers.enqueue(0);  // Replace (it has no kept base)
            Choose(w().SaveCodeAsMenuItem);
            QCOMPARE(dialogs().Messages.size(), 3);
            QCOMPARE(ReadBytes(Path("Box.pas")), QByteArray("old unit\r\n"));
        }
        // Nothing but the files written by the test is left in the folder.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Box.cpt", "Box.pas"}));
        // The window goes on working: Save now goes to the name chosen in Save As, and succeeds once
        // the disk has room.
        Choose(w().SaveMenuItem);
        QCOMPARE(dialogs().Messages.size(), 3);
        QVERIFY(ReadBytes(Path("Other.cpt")).contains("\r\nExtra,"));
        QCOMPARE(ReadBytes(box), kBoxFile);
    }

    // The palette icon's section: read by Open (a missing PNG is named, the rest of the load stands),
    // written back by Save, moved along by Save As, and left alone by Import.
    void iconSectionThroughOpenSaveAsAndImport() {
        QVERIFY(QDir(dir_->path()).mkpath("icons"));
        QVERIFY(QDir(dir_->path()).mkpath("sub"));
        WriteBytes(Path("icons/box24.png"), "\x89PNG");
        const QByteArray withIcon = kBoxFile + "[Icon]\r\n24=icons/box24.png\r\n48=box48.png\r\n";
        const QString box = Path("Box.cpt");
        WriteBytes(box, withIcon);
        Open(box);
        QCOMPARE(dialogs().Messages, QStringList{"Cannot find the icon file " + Path("box48.png") + " !"});
        QVERIFY(PanelEnabled(w()));
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size"}));
        QCOMPARE(QString::fromStdString(w().Description.Icon.Path24), Path("icons/box24.png"));
        QCOMPARE(QString::fromStdString(w().Description.Icon.Path48), Path("box48.png"));

        Choose(w().SaveMenuItem);
        QCOMPARE(ReadBytes(box), withIcon);

        dialogs().FileAnswers.enqueue(Path("sub/Moved.cpt"));
        Choose(w().SaveAsMenuItem);
        QCOMPARE(ReadBytes(Path("sub/Moved.cpt")),
                 kBoxFile + "[Icon]\r\n24=../icons/box24.png\r\n48=../box48.png\r\n");

        const QString other = Path("Other.cpt");
        WriteBytes(other, QByteArray(kBoxFile).replace("Size,", "Width,") + "[Icon]\r\n36=other36.png\r\n");
        Import(other);
        QCOMPARE(PropertyNames(w().Description), QStringList({"Fruit", "Size", "Width"}));
        QCOMPARE(QString::fromStdString(w().Description.Icon.Path24), Path("icons/box24.png"));
        QVERIFY(w().Description.Icon.Path36.empty());
        QCOMPARE(dialogs().Messages.size(), 1);  // nothing about the other file's icon

        // Open of a file without an icon leaves none (the imported records are let go)
        WriteBytes(other, kBoxFile);
        dialogs().ChoiceAnswers.enqueue(1);
        Open(other);
        QVERIFY(w().Description.Icon.Empty());
        Choose(w().SaveMenuItem);
        QCOMPARE(ReadBytes(other), kBoxFile);
    }

    void saveCodeAsWritesTheMemo() {
        // An empty memo: no dialog at all.
        QVERIFY(w().CodeMemo->toPlainText().isEmpty());
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.size(), 0);

        // A typed memo is written as it stands, in the code page, lines joined by CR LF.
        w().CodeMemo->setPlainText(QString::fromUtf8("unit Typed;\n{ \u00a9 Quenby \u20ac }\nend."));
        const QString typed = Path("typed.pas");
        dialogs().FileAnswers.enqueue(typed);
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(ReadBytes(typed), QByteArray("unit Typed;\r\n{ \xa9 Quenby \x80 }\r\nend."));

        const FileDialogState& shown = dialogs().FileDialogsShown[0];
        QCOMPARE(shown.DialogKind, FileDialogState::Save);
        QCOMPARE(shown.Title, QString("Save Pascal Code As"));
        QCOMPARE(shown.FileName, QString("Typed.pas"));  // the unit's name
        QCOMPARE(shown.Filters.size(), 2);
        QCOMPARE(shown.Filters[0].Description, QString("Pascal File"));
        QCOMPARE(shown.Filters[0].Pattern, QString("*.pas"));
        QCOMPARE(shown.Filters[1].Description, QString("Text File"));
        QCOMPARE(shown.Filters[1].Pattern, QString("*.txt"));
        QCOMPARE(shown.DefaultExt, QString("pas"));
        // The dialog asks nothing about a file that exists: Save Code As asks Update or Replace.
        QVERIFY(!shown.OverwritePrompt && shown.PathMustExist && shown.HideReadOnly && !shown.FileMustExist);
        QCOMPARE(shown.HelpContext, 441);
        QCOMPARE(w().SaveCodeAsDialog.FileName, typed);

        // A generated unit ends with CR LF after "end."; the next dialog offers the unit's name in
        // the folder of the last one.
        Choose(w().GenerateCodeMenuItem);
        const QString generated = Path("generated.pas");
        dialogs().FileAnswers.enqueue(generated);
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown[1].FileName, Path("YourComponent.pas"));
        const QByteArray bytes = ReadBytes(generated);
        QVERIFY(bytes.endsWith("\r\nend.\r\n"));
        QVERIFY(!bytes.contains("\r\r") && bytes.count('\n') == bytes.count("\r\n"));
        // Not named after its unit: written all the same, with a warning (none for "typed.pas").
        QCOMPARE(dialogs().Messages,
                 QStringList{"The file name \"generated\" differs from the unit name \"YourComponent\": the "
                             "compilers look for the unit YourComponent in YourComponent.pas."});
        // A file name beyond ASCII is shown as the window shows file names.
        dialogs().FileAnswers.enqueue(Path(QString::fromUtf8("J\u00e4ger.pas")));
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(dialogs().Messages.last(),
                 QString::fromUtf8("The file name \"J\u00e4ger\" differs from the unit name \"YourComponent\": the "
                                   "compilers look for the unit YourComponent in YourComponent.pas."));
    }

    void codeFileNameFollowsTheComponentFile_data() {
        QTest::addColumn<QString>("chosen");  // relative to the test's folder
        QTest::addColumn<QString>("code");
        QTest::newRow("cpt") << "x/Box.cpt"
                             << "x/Box.pas";
        QTest::newRow("txt") << "x/unit1.txt"
                             << "x/unit1.pas";
        QTest::newRow("other ending") << "x/notes"
                                      << "x/nopas";
        QTest::newRow("three characters") << "ab"
                                          << "pas";
        QTest::newRow("two characters") << "a"
                                        << "pas";
    }

    void codeFileNameFollowsTheComponentFile() {
        QFETCH(QString, chosen);
        QFETCH(QString, code);
        const QString previous = QDir::currentPath();
        auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        QVERIFY(QDir(dir_->path()).mkdir("x") && QDir::setCurrent(dir_->path()));
        Choose(w().GenerateCodeMenuItem);
        dialogs().FileAnswers.enqueue(chosen);
        Choose(w().SaveAsMenuItem);
        QCOMPARE(dialogs().Messages, QStringList());
        QCOMPARE(Caption(w()), "Wfold - " + chosen);
        QCOMPARE(w().SaveDialog.FileName, chosen);
        QCOMPARE(w().SaveCodeAsDialog.FileName, code);
    }

    // The compilers want a unit in a file of its own name: Save Code As offers the name the memo's
    // unit declares, whatever the component file is called, in that file's folder.
    void saveCodeAsOffersTheUnitsName_data() {
        QTest::addColumn<QString>("memo");  // empty: Generate Code
        QTest::addColumn<QString>("offered");
        QTest::newRow("generated") << QString() << "LedIndicator.pas";
        QTest::newRow("edited unit line") << "\n  UNIT  Led.Lamp ;\ninterface\nend."
                                          << "Led.Lamp.pas";
        QTest::newRow("no unit line") << "program Demo;\nbegin\nend."
                                      << "led.pas";
    }

    void saveCodeAsOffersTheUnitsName() {
        QFETCH(QString, memo);
        QFETCH(QString, offered);
        w().ComponentNameEdit->setText("TLedIndicator");
        Choose(w().GenerateCodeMenuItem);
        const QString led = Path("led.cpt");
        dialogs().FileAnswers.enqueue(led);
        Choose(w().SaveAsMenuItem);
        if (!memo.isEmpty()) w().CodeMemo->setPlainText(memo);

        dialogs().FileAnswers.enqueue(std::optional<QString>());
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.last().Title, QString("Save Pascal Code As"));
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, Path(offered));
        // Confirmed as offered, the file holds the memo.
        dialogs().FileAnswers.enqueue(Path(offered));
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, Path(offered));
        QCOMPARE(ReadBytes(Path(offered)), QByteArray::fromStdString(ToAnsi(w().CodeMemoText())));
    }

    void roundTripGivesTheSameUnit() {
        const QString box = Path("Box.cpt");
        WriteBytes(box, kBoxFile);
        Open(box);
        NewProperty("Title");  // "Label" is a reserved word
        PickType("String");
        w().DefaultEdit->setText("'Hello world'");
        w().SetFunctionCheckBox->setChecked(true);
        NewProperty("Items");
        PickType("TSpot");
        w().ArrayCheckBox->setChecked(true);
        w().ArraySizeEdit->setText("9");
        Choose(w().GenerateCodeMenuItem);
        const QString before = w().CodeMemo->toPlainText();
        QVERIFY(before.contains("Title"));

        const QString copy = Path("Copy.cpt");
        dialogs().FileAnswers.enqueue(copy);
        Choose(w().SaveAsMenuItem);
        Choose(w().NewMenuItem);
        QVERIFY(w().CodeMemo->toPlainText().isEmpty());
        Open(copy);
        Choose(w().GenerateCodeMenuItem);
        const QStringList a = w().CodeMemo->toPlainText().split('\n'), b = before.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i) QCOMPARE(a[i], b[i]);
        QCOMPARE(a.size(), b.size());
        QCOMPARE(dialogs().Messages, QStringList());
    }

    // The window, given an unedited memo, and wfoldc write the same files for a description: the
    // fruit box, and every example for every target (the note box owns its Font and Lines,
    // references its Buddy and fires OnChange): the unit, the registration unit, the palette icon's
    // file and, where the target has them, the two packages (Save Lazarus Package As and --package).
    void savedUnitMatchesWfoldc_data() {
        QTest::addColumn<QString>("file");  // in examples/; empty: the fruit box
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArrayList>("lines");  // lines the unit holds
        const QByteArrayList box = {"  FSize := 10;\r", "  CompanyName = 'Ren\xE9"
                                                          "e O''Neil';\r"};
        QTest::newRow("box") << QString() << "delphi5" << box;
        const QByteArrayList holdings = {"  FFont := TFont.Create;\r",
                                         "  FLines := TStringList.Create;\r",
                                         "  FLines.Assign(Value);\r",
                                         // the note box fires OnChange: its Set procedure compares first
                                         "    if FBuddy <> nil then FBuddy.FreeNotification(Self);\r",
                                         "  TStringList(FLines).OnChange := LinesChanged;\r",
                                         "    if AComponent = FBuddy then FBuddy := nil;\r",
                                         "  if Assigned(FOnChange) then FOnChange(Self);\r"};
        const QStringList examples = QDir(QStringLiteral(WFOLD_EXAMPLES)).entryList({"*.cpt"}, QDir::Files, QDir::Name);
        QVERIFY(examples.size() >= 4);
        for (const QString& example : examples)
            for (const TargetRow& row : Targets())
                QTest::addRow("%s %s", qPrintable(example), std::string(row.Key).c_str())
                    << example << QString::fromLatin1(row.Key.data(), qsizetype(row.Key.size()))
                    << (example == "notebox.cpt" ? holdings : QByteArrayList());
    }

    void savedUnitMatchesWfoldc() {
        QFETCH(QString, file);
        QFETCH(QString, target);
        QFETCH(QByteArrayList, lines);
        const QString wfoldc = WfoldcPath();
        if (!QFile::exists(wfoldc)) QSKIP("wfoldc is not built");
        const TargetRow& row = *TargetOfKey(target.toStdString());
        // The clock text of the window is what wfoldc prints for the instant 0 in UTC.
        fp_->clock.Year = 1970;
        fp_->clock.Texts = {"01/01/1970"};
        QString source = Path("Box.cpt");
        if (file.isEmpty())
            WriteBytes(source, kBoxFile);
        else
            source = QStringLiteral(WFOLD_EXAMPLES "/") + file;
        Open(source);
        Choose(w().TargetMenuItem(row.Id));
        w().AuthorEdit->setText(QString::fromUtf8("Ren\u00e9e O'Neil"));
        w().EmailEdit->setText("renee.o'neil@example.org");
        w().CopyrightEdit->setText(QString::fromUtf8("Copyright \u00a9 1970 Ren\u00e9e"));
        // A unit with a warning is generated and saved when the user agrees, as wfoldc writes it
        // with the warning.
        for (int i = 0; i < 4; ++i) dialogs().ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        Choose(w().GenerateCodeMenuItem);
        // Each writes the unit under its own name into a folder of its own.
        const QString unitName = w().ComponentNameEdit->text().mid(1);
        const QString unitFile = unitName + ".pas";
        const QString package = FromAnsi(PackageNameFor(ToAnsi(unitName))) + ".lpk";
        QVERIFY(QDir(Path("")).mkpath("window") && QDir(Path("")).mkpath("wfoldc"));
        dialogs().FileAnswers.enqueue(Path("window/" + unitFile));
        Choose(w().SaveCodeAsMenuItem);
        if (row.WritesPackage) {
            dialogs().FileAnswers.enqueue(Path("window/" + package));
            Choose(w().SaveLazarusPackageAsMenuItem);
        }
        QCOMPARE(dialogs().Messages, QStringList());
        dialogs().ConfirmAnswers.clear();

        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("SOURCE_DATE_EPOCH", "0");
        env.insert("TZ", "UTC");
        env.insert("LC_ALL", "C");
        p.setProcessEnvironment(env);
        QStringList arguments = {"--author", QString::fromUtf8("Ren\u00e9e O'Neil"), "--email", "renee.o'neil@example.org",
                                 "--copyright", QString::fromUtf8("Copyright \u00a9 1970 Ren\u00e9e"), "--target", target,
                                 "-o", Path("wfoldc/" + unitFile)};
        if (row.WritesPackage) arguments << "--package" << Path("wfoldc/" + package);
        p.start(wfoldc, arguments << source);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);

        // The same files, the same bytes, but for the lines with the date.
        auto filesIn = [&](const QString& folder) {
            QStringList names;
            QDirIterator it(Path(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) names << it.next().mid(Path(folder).size() + 1);
            names.sort();
            return names;
        };
        const QStringList written = filesIn("window");
        QCOMPARE(written, filesIn("wfoldc"));
        QVERIFY2(written.contains(unitFile), qPrintable(written.join(' ')));
        const QString designFolder = row.DesignFolder.empty() ? QString() : QString::fromLatin1(row.DesignFolder.data(), qsizetype(row.DesignFolder.size())) + "/";
        QCOMPARE(written.contains(designFolder + unitName + "Reg.pas"), !row.RegistrationUnits.empty());
        QCOMPARE(written.contains(package), row.WritesPackage);
        QCOMPARE(written.size(), 1 + int(!row.RegistrationUnits.empty()) + 2 * int(row.WritesPackage) +
                                     int(!w().Description.Icon.Empty()));
        for (const QString& name : written) {
            const QList<QByteArray> a = ReadBytes(Path("window/" + name)).split('\n');
            const QList<QByteArray> b = ReadBytes(Path("wfoldc/" + name)).split('\n');
            QCOMPARE(a.size(), b.size());
            int dateLines = 0;
            for (int i = 0; i < a.size(); ++i) {
                if (a[i].contains("01/01/1970") && b[i].contains("01/01/1970")) {
                    ++dateLines;
                    continue;
                }
                QCOMPARE(a[i], b[i]);
            }
            if (name == unitFile) {
                QCOMPARE(dateLines, 2);
                for (const QByteArray& line : lines) QVERIFY2(a.contains(line), line.constData());
            }
        }
    }

    // The typical road for Lazarus: pick the target, write the unit and its package, and find the
    // choice kept after a restart.
    void lazarusTargetUnitAndPackage() {
        QVERIFY(!w().SaveLazarusPackageAsMenuItem->isEnabled());
        Choose(w().TargetMenuItem(Target::Lazarus));
        QVERIFY(w().TargetMenuItem(Target::Lazarus)->isChecked() && !w().TargetMenuItem(Target::Delphi5)->isChecked());
        QVERIFY(w().SaveLazarusPackageAsMenuItem->isEnabled());

        w().ComponentNameEdit->setText("TDial");
        w().EmailEdit->setText("quenby@example.org");
        w().AuthorEdit->setText(QString::fromUtf8("Ren\u00e9e O'Neil"));
        NewProperty("Size");
        PickType("Integer");
        w().DefaultEdit->setText("10");
        Choose(w().GenerateCodeMenuItem);
        const QString memo = w().CodeMemo->toPlainText();
        QVERIFY(memo.startsWith("unit Dial;\n\n{$mode delphi}\n\n{--- TDial generated"));
        QVERIFY(memo.contains("  SysUtils, Classes, Graphics, Controls, Forms, Dialogs;\n"));
        QVERIFY(!memo.contains("Register"));

        // No unit saved yet: the package has nothing to list; the user does not save the unit now.
        dialogs().ChoiceAnswers.enqueue(1);
        Choose(w().SaveLazarusPackageAsMenuItem);
        QCOMPARE(dialogs().ChoiceTexts.size(), 1);
        QVERIFY(dialogs().FileDialogsShown.isEmpty());

        const QString unit = Path("Dial.pas");
        dialogs().FileAnswers.enqueue(unit);
        Choose(w().SaveCodeAsMenuItem);
        const QByteArray bytes = ReadBytes(unit);
        QVERIFY(bytes.startsWith("unit Dial;\r\n\r\n{$mode delphi}\r\n\r\n"));
        QVERIFY(
            bytes.contains("  CompanyName = 'Ren\xC3\xA9"
                           "e O''Neil';\r\n"));  // UTF-8, no 1252 byte
        QVERIFY(
            bytes.contains("'Copyright \xC2\xA9 2001 Ren\xC3\xA9"
                           "e O''Neil' + #10;\r\n"));
        QVERIFY(bytes.contains("  FSize := 10;\r\n"));
        // The registration unit in design/ beside it, named after the unit.
        const QByteArray reg = ReadBytes(Path("design/DialReg.pas"));
        QVERIFY(reg.startsWith("unit DialReg;\r\n\r\n{$mode delphi}\r\n"));
        QVERIFY(reg.contains("  Classes, LResources, PropEdits, Dial;\r\n"));
        QVERIFY(reg.contains("  RegisterComponents('Samples', [TDial]);\r\n"));
        QCOMPARE(dialogs().Messages, QStringList());

        // The package dialog proposes the unit's folder and a name made from the unit's.
        dialogs().FileAnswers.enqueue(Path("dialpkg.lpk"));  // the proposal, accepted
        Choose(w().SaveLazarusPackageAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, Path("dialpkg.lpk"));
        QCOMPARE(dialogs().FileDialogsShown.last().DefaultExt, QString("lpk"));
        // The runtime package holds the unit; the design-time package in design/ the registration unit.
        const QByteArray lpk = ReadBytes(Path("dialpkg.lpk"));
        for (const char* line : {"<Name Value=\"dialpkg\"/>", "<Type Value=\"RunTime\"/>",
                                 "<Filename Value=\"Dial.pas\"/>", "<UnitName Value=\"Dial\"/>",
                                 "<PackageName Value=\"LCL\"/>",
                                 "<Author Value=\"Ren\xC3\xA9"
                                 "e O&apos;Neil &lt;quenby@example.org&gt;\"/>"})
            QVERIFY2(lpk.contains(line), line);
        QVERIFY(!lpk.contains("IDEIntf"));
        const QByteArray design = ReadBytes(Path("design/dialpkg_dsgn.lpk"));
        for (const char* line : {"<Name Value=\"dialpkg_dsgn\"/>", "<Type Value=\"DesignTime\"/>",
                                 "<Filename Value=\"DialReg.pas\"/>", "<UnitName Value=\"DialReg\"/>",
                                 "<HasRegisterProc Value=\"True\"/>", "<PackageName Value=\"dialpkg\"/>",
                                 "<PackageName Value=\"IDEIntf\"/>"})
            QVERIFY2(design.contains(line), line);
        QCOMPARE(dialogs().Messages, QStringList());

        // Another folder, or the unit's own name, is refused with a message and writes nothing.
        QDir(dir_->path()).mkdir("elsewhere");
        for (const QString& refused : {Path("elsewhere/dialpkg.lpk"), Path("dial.lpk")}) {
            dialogs().FileAnswers.enqueue(refused);
            Choose(w().SaveLazarusPackageAsMenuItem);
            QVERIFY(!QFile::exists(refused));
            QVERIFY(!QFile::exists(QFileInfo(refused).path() + "/design/" + QFileInfo(refused).completeBaseName() +
                                   "_dsgn.lpk"));
        }
        QCOMPARE(dialogs().Messages.size(), 2);

        // The choice is the fifth stored value, and the next start picks it up.
        w_.reset();
        QCOMPARE(fp_->registry.Store["Target"], std::string("lazarus"));
        w_ = std::make_unique<TWfoldForm>(fp_->Get());
        QVERIFY(w().TargetMenuItem(Target::Lazarus)->isChecked());
        QVERIFY(w().SaveLazarusPackageAsMenuItem->isEnabled());
        Choose(w().TargetMenuItem(Target::Delphi6));
        w_.reset();
        QCOMPARE(fp_->registry.Store["Target"], std::string("delphi"));
        // An unknown stored value means Delphi 1-5.
        fp_->registry.Store["Target"] = "kylix";
        w_ = std::make_unique<TWfoldForm>(fp_->Get());
        QVERIFY(w().TargetMenuItem(Target::Delphi5)->isChecked() && !w().SaveLazarusPackageAsMenuItem->isEnabled());
    }

    // Save Code As through a link writes the registration unit beside the file the link names, and
    // Save Lazarus Package As proposes that folder, where the packages then go.
    void packagesGoBesideTheUnitALinkNames() {
        Choose(w().TargetMenuItem(Target::Lazarus));
        w().ComponentNameEdit->setText("TDial");
        NewProperty("Size");
        PickType("Integer");
        Choose(w().GenerateCodeMenuItem);
        QVERIFY(QDir(Path("")).mkpath("real"));
        QVERIFY(QFile::link(Path("real/Dial.pas"), Path("Dial.pas")));
        dialogs().FileAnswers.enqueue(Path("Dial.pas"));
        Choose(w().SaveCodeAsMenuItem);
        QVERIFY(QFileInfo(Path("Dial.pas")).isSymLink());
        QVERIFY(QFile::exists(Path("real/design/DialReg.pas")));
        const QString proposed = QFileInfo(Path("real")).canonicalFilePath() + "/dialpkg.lpk";
        dialogs().FileAnswers.enqueue(proposed);
        Choose(w().SaveLazarusPackageAsMenuItem);
        QCOMPARE(dialogs().FileDialogsShown.last().FileName, proposed);
        QCOMPARE(dialogs().Messages, QStringList());
        QVERIFY(QFile::exists(Path("real/dialpkg.lpk")) && QFile::exists(Path("real/design/dialpkg_dsgn.lpk")));
        QVERIFY(ReadBytes(Path("real/dialpkg.lpk")).contains("<Filename Value=\"Dial.pas\"/>"));
        // A package beside the link, away from the unit's file, is refused with the folder to use.
        dialogs().FileAnswers.enqueue(Path("dialpkg.lpk"));
        Choose(w().SaveLazarusPackageAsMenuItem);
        QCOMPARE(dialogs().Messages,
                 QStringList{"Save the package in the folder of its unit: " + QFileInfo(Path("real")).canonicalFilePath()});
        QVERIFY(!QFile::exists(Path("dialpkg.lpk")));
    }

    // The same commands through the real Qt file dialogs.
    void realDialogsEndToEnd() {
        // The file dialog keeps its own state in the user's settings: a folder of the test's own.
        QTemporaryDir config;
        const QString usual = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        auto restore = qScopeGuard([&] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usual);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, usual);
        });
        QtDialogs qtDialogs(&fp_->help);
        OneRealDialog realDialogs(OneRealDialog::RealFileDialog, dialogs(), qtDialogs);
        Platform platform = fp_->Get();
        platform.dialogs = &realDialogs;
        w_ = std::make_unique<TWfoldForm>(platform);
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));

        NewProperty("Size");  // the input box is the fake's
        PickType("Double");
        Choose(w().GenerateCodeMenuItem);
        const QString unit = w().CodeMemo->toPlainText();

        // Save As with a typed name without extension: the dialog appends "cpt".
        RealDialogDriver driver;
        driver.AnswerNext([&](QFileDialog* d) {
            QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(d->defaultSuffix(), QString("cpt"));
            QCOMPARE(d->nameFilters().size(), 2);
            QVERIFY(d->nameFilters()[0].startsWith("Component File"));
            QVERIFY(d->selectedNameFilter().startsWith("Component File"));
            TypeFileName(d, dir_->filePath("Box"));
        });
        Choose(w().SaveAsMenuItem);
        const QString box = Path("Box.cpt");
        QCOMPARE(driver.Seen, QStringList({"dialog: Save Component As"}));
        QCOMPARE(Caption(w()), "Wfold - " + box);
        QVERIFY(ReadBytes(box).contains("\r\nSize,Double,"));

        Choose(w().NewMenuItem);
        driver.AnswerNext([&](QFileDialog* d) {
            QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
            QVERIFY(d->selectedNameFilter().startsWith("Component Files"));
            TypeFileName(d, box);
        });
        Choose(w().OpenMenuItem);
        QCOMPARE(driver.Seen.last(), QString("dialog: Open Component File"));
        QCOMPARE(PropertyNames(w().Description), QStringList({"Size"}));
        QCOMPARE(w().SaveCodeAsDialog.FileName, Path("Box.pas"));

        Choose(w().GenerateCodeMenuItem);
        QCOMPARE(w().CodeMemo->toPlainText(), unit);
        driver.AnswerNext([&](QFileDialog* d) {
            QVERIFY(d->selectedNameFilter().startsWith("Pascal File"));
            QCOMPARE(d->defaultSuffix(), QString("pas"));
        });
        Choose(w().SaveCodeAsMenuItem);
        QCOMPARE(driver.Seen.last(), QString("dialog: Save Pascal Code As"));
        QByteArray expected = ToAnsi(unit).c_str();
        expected.replace("\n", "\r\n");
        QCOMPARE(ReadBytes(Path("YourComponent.pas")), expected);  // named after the unit
        QCOMPARE(dialogs().Messages, QStringList());
    }
};

WFOLD_UI_TEST(FileCommandsTest)

}  // namespace wfold::test

#include "test_file_commands.moc"
