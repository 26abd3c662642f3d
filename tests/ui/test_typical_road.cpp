// The typical road through the editor: a component name, New Property "Size", Integer picked, the
// Set box ticked, a default of 10, Generate Code. The memo then holds the unit of that description.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "generator/generator.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"

using namespace wfold;
using namespace wfold::test;

// Drives a real window through typing, picks, ticks and menu commands, then compares the outcome
// with independently known bytes. One test sets the generated unit against a direct GenerateUnit
// call; the other follows a component file through save, New, a refused open and another save.
// Each test opens its own Window, and file dialogs take their answers from a queue, so an answer
// must be queued before the command that shows the dialog.
class TestTypicalRoad : public QObject {
    Q_OBJECT

private slots:
    void generateCodeForOneProperty() {
        Window w;
        QVERIFY(w.Open());
        TypeInto(w->ComponentNameEdit, "TSizer");
        w.NewProperty("Size");
        Pick(w->TypeComboBox, "Integer");
        ClickBox(w->SetFunctionCheckBox);
        QCOMPARE(w->SetFunctionEdit->text(), QString("SetSize"));
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        TypeInto(w->DefaultEdit, "10");
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);

        // The same description built by hand gives the same unit, byte for byte.
        TDescription expected;
        // The initializers go by position, in the same order as a property line of the component
        // file: name, type and default first, the flags last.
        expected.PropertyList.Append(std::make_unique<TProperty>(
            TProperty{"Size", "Integer", "10", "", "SetSize", "", true, true, false}));
        // Only TSizer was typed above; the other header values must equal what the window already
        // holds, or the byte comparison fails.
        const UnitHeader header{"TSizer", "TComponent", "Samples", "Quenby", "",
                                "Copyright \xA9 2001 Quenby"};
        FixedClock clock;
        const std::string unit = GenerateUnit(header, expected, 1, clock);
        // Comparing the property first makes a wrong entry fail here, before it shows up as a
        // difference somewhere in the whole unit.
        QCOMPARE(*w.Current(), *expected.PropertyList.At(0));
        QCOMPARE(Ansi(w->CodeMemoText()), unit);

        // Splitting makes contains() match whole lines, so indentation counts too.
        const QStringList lines = w->CodeMemo->toPlainText().split('\n');
        for (const char* line :
             {"unit Sizer;", "    FSize: Integer;", "    Procedure SetSize(Value: Integer);",
              "    Property Size: Integer read FSize write SetSize default 10;",
              "  TSizer = class(TComponent)", "No of Properties: 1", "end."})
            QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
        QVERIFY(w->SaveMenuItem->isEnabled() && w->SaveAsMenuItem->isEnabled() &&
                w->CopyMenuItem->isEnabled());
        QVERIFY(w.fake.dialogs.Messages.isEmpty());
    }

    // A day's work: a tick survives a switch between properties, the unit file is named after
    // the unit, New forgets the component file, and a stray file does not wipe the work.
    void workSurvivesSwitchesNewAndAStrayFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The marker text keeps a file that cannot be opened from passing as an empty one.
        const auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        Window w;
        QVERIFY(w.Open());
        TypeInto(w->ComponentNameEdit, "TLedIndicator");
        w.NewProperty("Lit");
        w.NewProperty("Hue");
        Pick(w->PropertyComboBox, "Lit");
        ClickBox(w->SetFunctionCheckBox);
        // Lit is left straight after the tick, with no Generate Code between, so the switch itself
        // has to store the box.
        Pick(w->PropertyComboBox, "Hue");
        Pick(w->PropertyComboBox, "Lit");
        QVERIFY(w->SetFunctionCheckBox->isChecked());
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
        QVERIFY(w->CodeMemo->toPlainText().contains("    Property Lit: Integer read FLit write SetLit;"));

        const QString cpt = dir.filePath("led.cpt");
        w.fake.dialogs.FileAnswers.enqueue(cpt);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveAsMenuItem);
        // No file is chosen, but the dialog is still recorded, and its proposed name can be
        // checked: TLedIndicator gives LedIndicator.pas, in the folder of led.cpt.
        w.fake.dialogs.FileAnswers.enqueue(std::nullopt);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveCodeAsMenuItem);
        QCOMPARE(w.fake.dialogs.FileDialogsShown.last().FileName, dir.filePath("LedIndicator.pas"));
        const QByteArray saved = read(cpt);
        // The line breaks on both sides pin the complete line; the empty third field is the
        // default that Lit lacks.
        QVERIFY(saved.contains("\r\nLit,Integer,,,SetLit,,T,T,F\r\n"));

        ChooseMenu(w->MainMenu1, w->FileMenu, w->NewMenuItem);
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
        w.fake.dialogs.FileAnswers.enqueue(std::nullopt);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveMenuItem);
        // Save has to ask for a name again after New; had it kept led.cpt, the new component would
        // have overwritten that file.
        QCOMPARE(w.fake.dialogs.FileDialogsShown.last().Title, QString("Save Component As"));
        QCOMPARE(read(cpt), saved);

        const QString list = dir.filePath("shopping.txt");
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Milk\r\nEggs\r\n");
        }
        w.fake.dialogs.FileAnswers.enqueue(cpt);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->OpenMenuItem);
        w.fake.dialogs.FileAnswers.enqueue(list);
        ChooseMenu(w->MainMenu1, w->FileMenu, w->OpenMenuItem);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"This is not one of my files !"});
        QCOMPARE(Caption(*w.form), "Wfold - " + cpt);
        QCOMPARE(w->PropertyComboBox->count(), 2);
        // No answer is queued for this Save: it must still write to led.cpt, not to the refused
        // shopping.txt.
        ChooseMenu(w->MainMenu1, w->FileMenu, w->SaveMenuItem);
        QCOMPARE(read(cpt), saved);
        QCOMPARE(read(list), QByteArray("Milk\r\nEggs\r\n"));
    }
};

WFOLD_UI_TEST(TestTypicalRoad)
#include "test_typical_road.moc"
