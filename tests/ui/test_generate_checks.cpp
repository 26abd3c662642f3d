// Generate Code shows what the checks find before it writes the unit: one box, answered Yes to
// write the unit all the same, No to leave the code as it was; a clean description asks nothing.
#include <QTest>

#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"

using namespace wfold;

class GenerateChecksTest : public QObject {
    Q_OBJECT
private slots:
    void generateShowsTheChecksBeforeTheUnit() {
        test::Window w;
        QVERIFY(w.Open());
        test::TypeInto(w->ComponentNameEdit, "MyLight");
        w.NewProperty("Size");
        w.NewProperty("begin");

        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::No);
        w->GenerateCodeMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 1);
        const QString shown = w.fake.dialogs.ConfirmTexts[0];
        for (const char* line :
             {"Error: component \"MyLight\": the name must start with T: the unit is named after the rest of it "
              "(\"yLight\")\n",
              "Error: property \"begin\": the name \"begin\" is a reserved word of Pascal\n"})
            QVERIFY2(shown.contains(QString::fromUtf8(line)), qPrintable(shown));
        QCOMPARE(w.fake.dialogs.ConfirmHelpContexts[0], TWfoldForm::kChecksHelpContext);
        QVERIFY(QFile::exists(QString(":/help/topic_%1.html").arg(TWfoldForm::kChecksHelpContext)));
        QCOMPARE(w->CodeMemoText(), QString());  // No: nothing written

        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        w->GenerateCodeMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 2);
        QVERIFY(w->CodeMemoText().startsWith("unit yLight;"));

        // Mended, the description asks nothing (an unexpected box fails the test).
        test::TypeInto(w->ComponentNameEdit, "TMyLight");
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);  // delete "begin"
        QTest::mouseClick(w->DeleteThisPropertyButton, Qt::LeftButton);
        w->GenerateCodeMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 3);
        QVERIFY(w->CodeMemoText().startsWith("unit MyLight;"));
    }
};

WFOLD_UI_TEST(GenerateChecksTest)
#include "test_generate_checks.moc"
