// Component > Check: the memo's unit compiled with Free Pascal against the LCL and looked at in the
// designer's view; the report in its box (the fake records it), its Copy button, and a compile error
// mapped back to the description's type. The check's cache is the class's XDG_CACHE_HOME.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/check_dlg.h"

using namespace wfold;

class TestCheck : public QObject {
    Q_OBJECT

    // Opens `cpt`, generates its unit for `target` (the checks' box answered Yes) and checks it with
    // the menu's key; the one report shown.
    static QString CheckExample(test::Window& w, const QString& cpt, Target target) {
        w->OpenComponentFile(cpt);
        w->SetTarget(target);
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);  // warnings, if any
        w->GenerateCodeMenuItem->trigger();
        w.fake.dialogs.ConfirmAnswers.clear();
        QTest::keyClick(w.form.get(), Qt::Key_F9, Qt::ControlModifier);
        return w.fake.dialogs.Reports.value(0);
    }

private slots:
    void theGeneratedUnitPasses() {
        test::Window w;
        QVERIFY(w.Open());
        QCOMPARE(w->CheckMenuItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
        const QString report = CheckExample(w, WFOLD_EXAMPLES "/ratingbar.cpt", Target::Lazarus);
        QCOMPARE(w.fake.dialogs.Reports.size(), 1);
        QCOMPARE(w.fake.dialogs.ReportTitles[0], QStringLiteral("Check RatingBar.pas"));
        QCOMPARE(w.fake.dialogs.ReportHelpContexts[0], int(help::Check));
        QVERIFY(QFile::exists(":/help/topic_4500.html"));
        for (const char* line : {"compiles: RatingBar.pas\n", "compiles: RatingBarReg.pas\n",
                                 "designer's view of TRatingBar: ok\n", "leaks: none\n"})
            QVERIFY2(report.contains(QString::fromUtf8(line)), qPrintable(report));
        QVERIFY2(report.endsWith("result: pass\n"), qPrintable(report));
        QVERIFY(w.fake.dialogs.Messages.isEmpty());
    }

    // A type that names a constant declared nowhere: the error comes back with the type it came from.
    void aCompileErrorNamesTheType() {
        const QString cpt = QDir::temp().filePath("stargauge.cpt");
        QFile f(cpt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Wrenfold 1.0]\r\nTStarGauge\r\nTComponent\r\nSamples\r\n\r\n[NewTypes]\r\nTStars,4,1..MaxStars\r\n\r\n"
                "[Properties]\r\nStars,TStars,1,,,,F,F,F\r\n\r\n[End]\r\n");
        f.close();
        test::Window w;
        QVERIFY(w.Open());
        const QString report = CheckExample(w, cpt, Target::Delphi6);
        QVERIFY2(report.contains("StarGauge.pas(") && report.contains("Error: Identifier not found \"MaxStars\"\n"
                                                                     "    from the type TStars (its definition names MaxStars)\n"),
                 qPrintable(report));
        QVERIFY2(report.contains("checked with Free Pascal; Delphi may differ\n"), qPrintable(report));
        QVERIFY2(report.endsWith("result: 1 fault found\n"), qPrintable(report));
    }

    void anEmptyMemoHasNothingToCheck() {
        test::Window w;
        QVERIFY(w.Open());
        w->CheckMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.Reports.size(), 0);
        QCOMPARE(w.fake.dialogs.Messages,
                 QStringList{"There is no code to check. Generate Code writes the unit into the memo."});
    }

    // The real box: the report as it came, Copy puts all of it on the clipboard, Help asks for its topic.
    void theReportBoxCopiesTheReport() {
        test::FakePlatform fake;
        const QString report = QStringLiteral("check of Foo.pas for Lazarus\ncompiles: Foo.pas\nresult: pass\n");
        TCheckDlg dlg(nullptr, QStringLiteral("Check Foo.pas"), report, &fake.help, help::Check);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Check Foo.pas"));
        QCOMPARE(dlg.ReportMemo->toPlainText(), report);
        QVERIFY(dlg.ReportMemo->isReadOnly());
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dlg.CopyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), report);
        QTest::mouseClick(dlg.HelpButton, Qt::LeftButton);
        QCOMPARE(fake.help.Calls.size(), 1);
        QCOMPARE(fake.help.Calls[0].Data, static_cast<unsigned long>(help::Check));
    }
};

WFOLD_UI_TEST(TestCheck)
#include "test_check.moc"
