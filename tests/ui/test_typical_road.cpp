// The typical road through the editor: a component name, New Property "Size", Integer picked, the
// Set box ticked, a default of 10, Generate Code. The memo then holds the unit of that description.
#include <QTest>

#include "generator/generator.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"

using namespace wfold;
using namespace wfold::test;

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
        expected.PropertyList.Append(std::make_unique<TProperty>(
            TProperty{"Size", "Integer", "10", "", "SetSize", "", true, true, false}));
        const UnitHeader header{"TSizer", "TComponent", "Samples", "Quenby", "",
                                "Copyright \xA9 2001 Quenby"};
        FakeClock clock;
        const std::string unit = GenerateUnit(header, expected, 1, clock);
        QCOMPARE(*w.Current(), *expected.PropertyList.At(0));
        QCOMPARE(Ansi(w->CodeMemoText()), unit);

        const QStringList lines = w->CodeMemo->toPlainText().split('\n');
        for (const char* line : {"unit Sizer;", "    FSize: Integer;", "    Procedure SetSize(Value: Integer);",
                                 "    Property Size: Integer read FSize write SetSize default 10;",
                                 "  TSizer = class(TComponent)", "No of Properties: 1", "end."})
            QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
        QVERIFY(w->SaveMenuItem->isEnabled() && w->SaveAsMenuItem->isEnabled() && w->CopyMenuItem->isEnabled());
        QVERIFY(w.fake.dialogs.Messages.isEmpty());
    }
};

WFOLD_UI_TEST(TestTypicalRoad)
#include "test_typical_road.moc"
