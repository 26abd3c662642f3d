// The Publish Inherited button and its dialog: the lists follow the ancestor and the target, the
// checked members reach the unit and the component file and come back with Open and Import, the
// unit of an ancestor the table does not know round-trips, and a checked name that the description
// declares as a property shows as an error in the dialog and before Generate Code writes the unit.
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/publish_dlg.h"

using namespace wfold;

namespace {

// Returns the texts in row order, not in the order they were checked, so the tests read the
// published order from PublishedMembers instead. With checkedOnly, a row counts only when its
// state is exactly Qt::Checked.
QStringList Names(const QListWidget* list, bool checkedOnly = false) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
    return names;
}

// Clicks Publish Inherited; `act` runs in the open dialog, which is then closed with OK (or Cancel).
void RunPublishDialog(test::Window& w, const std::function<void(TPublishDlg&)>& act, bool ok = true) {
    // Stays false when the callback never runs or finds no TPublishDlg, so a dialog that did not
    // open fails the test instead of passing with its checks skipped.
    bool ran = false;
    // Queued before the click because the dialog is modal: the click returns only once the dialog
    // has closed, so the callback has to run from the dialog's own event loop. That is also why
    // capturing the locals by reference works here.
    QTimer::singleShot(0, w.form.get(), [&] {
        auto* dlg = qobject_cast<TPublishDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg != nullptr);
        // A failing QVERIFY or QCOMPARE inside act leaves only act. The failure is recorded, and
        // the click below still closes the dialog, so the test does not hang.
        act(*dlg);
        ran = true;
        QTest::mouseClick(ok ? dlg->OKBtn : dlg->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(w->PublishInheritedButton, Qt::LeftButton);
    QVERIFY(ran);
}

// Sets the state name by name in the order given, which is the order the published members are
// expected to keep. MemberItem covers both lists, so properties and events can be mixed. A missing
// name fails the test and leaves the names after it untouched.
void Check(TPublishDlg& dlg, const QStringList& names, Qt::CheckState state = Qt::Checked) {
    for (const QString& name : names) {
        QListWidgetItem* item = dlg.MemberItem(name);
        QVERIFY2(item != nullptr, qPrintable(name));
        item->setCheckState(state);
    }
}

// Goes through the menu item and the combo box's line edit, so the form's own handlers see both
// changes. The dialog's lists depend on both values, so call this before RunPublishDialog.
void SetAncestor(test::Window& w, const QString& ancestor, Target target) {
    w->TargetMenuItem(target)->trigger();
    test::TypeInto(w->AncestorComboBox->lineEdit(), ancestor);
}

}  // namespace

// Each test builds its own Window, so no description, queued answer or recorded call carries over
// from one test to the next.
class PublishInheritedTest : public QObject {
    Q_OBJECT
private slots:
    // The target travels as an int and is cast back in the test. An empty offered list has a
    // second role: it marks the ancestor as one the table does not know.
    void listsFollowTheAncestorAndTheTarget_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("ancestor");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("Lazarus panel") << int(Target::Lazarus) << "TCustomPanel"
                                       << QStringList{"Align", "BevelOuter", "Caption", "ChildSizing", "OnClick", "OnPaint"}
                                       << QStringList{"PasswordChar", "Name", "Tag"};
        // Same ancestor as the row above with another target: ChildSizing moves from offered to
        // absent, which shows that the target alone changes the list.
        QTest::newRow("Delphi panel") << int(Target::Delphi5) << "TCustomPanel"
                                      << QStringList{"Align", "BevelOuter", "Caption", "OnClick"}
                                      << QStringList{"ChildSizing", "BorderSpacing"};
        // The ancestor is typed in lower case and must still find its members.
        QTest::newRow("Lazarus edit, case aside") << int(Target::Lazarus) << "tcustomedit"
                                                  << QStringList{"PasswordChar", "OnChange", "Text"}
                                                  << QStringList{"BevelOuter", "OnPaint"};
        QTest::newRow("unknown") << int(Target::Lazarus) << "TMyBase" << QStringList{} << QStringList{"Align"};
    }
    void listsFollowTheAncestorAndTheTarget() {
        QFETCH(int, target);
        QFETCH(QString, ancestor);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, absent);
        test::Window w;
        QVERIFY(w.Open());
        SetAncestor(w, ancestor, Target(target));
        // Closed with Cancel, as this test only looks at what the dialog offers.
        RunPublishDialog(w, [&](TPublishDlg& dlg) {
            const QStringList properties = Names(dlg.PropertiesList), events = Names(dlg.EventsList);
            // The prefix picks the list to search: OnClick must be among the events and Align
            // among the properties, so a member in the wrong list fails too.
            for (const QString& name : offered)
                QVERIFY2((name.startsWith("On") ? events : properties).contains(name), qPrintable(name));
            for (const QString& name : absent) QVERIFY2(dlg.MemberItem(name) == nullptr, qPrintable(name));
            QVERIFY(Names(dlg.PropertiesList, true).isEmpty() && Names(dlg.EventsList, true).isEmpty());
            // Sorted, events apart from properties.
            QStringList sorted = properties;
            // The expected order ignores case; a plain sort would put every upper-case letter
            // before the lower-case ones.
            sorted.sort(Qt::CaseInsensitive);
            QCOMPARE(properties, sorted);
            for (const QString& e : events) QVERIFY2(e.startsWith("On"), qPrintable(e));
            // The unit field is the user's only for a class the table does not know.
            QCOMPARE(dlg.UnitEdit->isEnabled(), offered.isEmpty());
            if (offered.isEmpty()) {
                QVERIFY(dlg.AncestorLabel->text().contains("TMyBase is not in the Lazarus ancestor table"));
                QVERIFY(dlg.FindingsLabel->text().contains("give the unit that declares it"));
            } else {
                // contains() is case-sensitive, so for the row typed as tcustomedit this text
                // cannot come from the typed name alone.
                QVERIFY(dlg.AncestorLabel->text().contains("TCustom"));
                QVERIFY(!dlg.UnitEdit->text().isEmpty());
            }
        }, false);
    }

    void checkedMembersReachTheUnitAndTheFileAndComeBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pubpanel.cpt");
        test::Window w;
        QVERIFY(w.Open());
        test::TypeInto(w->ComponentNameEdit, "TPubPanel");
        SetAncestor(w, "TCustomPanel", Target::Lazarus);
        QCOMPARE(w->PublishInheritedButton->text(), QString("Publish Inherited ..."));

        // Checked in this order; one checked and unchecked again; the order is the unit's.
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            // The order is deliberately not alphabetical, so a result taken from the sorted lists
            // would differ from the one expected below.
            Check(dlg, {"Caption", "Color", "Font", "Align", "OnClick"});
            // Taking Font out of the middle must close the gap and leave the other four in their
            // order.
            Check(dlg, {"Font"}, Qt::Unchecked);
            QCOMPARE(dlg.FindingsLabel->text(), QString());
        });
        const std::vector<std::string> four = {"Caption", "Color", "Align", "OnClick"};
        QCOMPARE(w.D().PublishedMembers, four);
        QCOMPARE(w->PublishInheritedButton->text(), QString("Publish Inherited (4) ..."));
        QVERIFY(w->isWindowModified());

        // Cancel changes nothing.
        RunPublishDialog(w, [](TPublishDlg& dlg) { dlg.UncheckAllClick(); }, false);
        QCOMPARE(w.D().PublishedMembers, four);

        w->GenerateCodeMenuItem->trigger();
        // One unbroken string, so it proves the order and also that nothing stands between the
        // four declarations.
        QVERIFY2(w->CodeMemoText().contains("    property Caption;\r\n    property Color;\r\n    property Align;\r\n"
                                            "    property OnClick;\r\n"),
                 qPrintable(w->CodeMemoText()));
        QVERIFY(w->CodeMemoText().contains("ExtCtrls"));

        // The fake dialogs answer from a queue, so the path has to be there before the menu item
        // is triggered.
        w.fake.dialogs.FileAnswers.enqueue(path);
        w->SaveAsMenuItem->trigger();
        // The members follow [End] in their own section, one to a line in published order.
        // Matching the end of the file also rules out a Unit= line, as no unit was given for this
        // ancestor.
        QVERIFY(test::ReadBytes(path).endsWith("[End]\r\n[Ancestor]\r\nCaption\r\nColor\r\nAlign\r\nOnClick\r\n"));

        // New forgets them; Open brings them back, checked in the dialog.
        w->NewMenuItem->trigger();
        QVERIFY(w.D().PublishedMembers.empty());
        QCOMPARE(w->PublishInheritedButton->text(), QString("Publish Inherited ..."));
        w.fake.dialogs.FileAnswers.enqueue(path);
        w->OpenMenuItem->trigger();
        QCOMPARE(w.D().PublishedMembers, four);
        QCOMPARE(w->PublishInheritedButton->text(), QString("Publish Inherited (4) ..."));
        QVERIFY(!w->isWindowModified());
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            // Row order again: Align comes first here, although the description holds Caption,
            // Color, Align, OnClick.
            QCOMPARE(Names(dlg.PropertiesList, true), (QStringList{"Align", "Caption", "Color"}));
            QCOMPARE(Names(dlg.EventsList, true), QStringList{"OnClick"});
            // OK without a change keeps the order, and the file stays unmodified.
        });
        // Rebuilding the list from the rows on OK would give Align, Caption, Color, OnClick and
        // fail here.
        QCOMPARE(w.D().PublishedMembers, four);
        QVERIFY(!w->isWindowModified());

        // Import adds the members the description does not publish yet, after its own.
        w->NewMenuItem->trigger();
        SetAncestor(w, "TCustomPanel", Target::Lazarus);
        RunPublishDialog(w, [](TPublishDlg& dlg) { Check(dlg, {"OnResize", "Color"}); });
        w.fake.dialogs.FileAnswers.enqueue(path);
        w->ImportMenuItem->trigger();
        // The description's own OnResize and Color stay in front. Of the file's Caption, Color,
        // Align and OnClick, Color is already published and is skipped, and the other three are
        // appended in file order.
        QCOMPARE(w.D().PublishedMembers, (std::vector<std::string>{"OnResize", "Color", "Caption", "Align", "OnClick"}));
    }

    void theUnitOfAnAncestorTheTableDoesNotKnowRoundTrips() {
        QTemporaryDir dir;
        const QString path = dir.filePath("mybased.cpt");
        test::Window w;
        QVERIFY(w.Open());
        test::TypeInto(w->ComponentNameEdit, "TMyBased");
        SetAncestor(w, "TMyBase", Target::Lazarus);
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            QVERIFY(dlg.FindingsLabel->text().contains("give the unit that declares it"));
            // The blanks around the name are intended: the finding, the description, the uses
            // clause and the file must all show it trimmed.
            test::TypeInto(dlg.UnitEdit, " MyBaseUnit ");
            QVERIFY(dlg.FindingsLabel->text().contains("the unit uses MyBaseUnit for it"));
            // The table offers nothing for this ancestor, so the member is typed in. Adding it
            // also checks it, and without an On prefix it lands among the properties.
            dlg.AddEdit->setText("Align");
            QTest::mouseClick(dlg.AddBtn, Qt::LeftButton);
            QCOMPARE(Names(dlg.PropertiesList, true), QStringList{"Align"});
        });
        QCOMPARE(w.D().AncestorUnit, std::string("MyBaseUnit"));
        QCOMPARE(w.D().PublishedMembers, std::vector<std::string>{"Align"});

        // Yes lets the generation go on despite the warning; it must be queued before the trigger.
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);  // the warning: not in the table
        w->GenerateCodeMenuItem->trigger();
        QVERIFY(w.fake.dialogs.ConfirmTexts.last().contains("the unit uses MyBaseUnit for it"));
        QVERIFY(w->CodeMemoText().contains("uses\r\n  MyBaseUnit,"));
        QVERIFY(w->CodeMemoText().contains("    property Align;\r\n"));

        w.fake.dialogs.FileAnswers.enqueue(path);
        w->SaveAsMenuItem->trigger();
        const QByteArray bytes = test::ReadBytes(path);
        QVERIFY(bytes.contains("\r\nTMyBase\r\n"));  // never on the ancestor's line
        // The unit comes first in the section as a Unit= line, which sets it apart from the member
        // names below it.
        QVERIFY(bytes.endsWith("[End]\r\n[Ancestor]\r\nUnit=MyBaseUnit\r\nAlign\r\n"));

        w->NewMenuItem->trigger();
        QVERIFY(w.D().AncestorUnit.empty());
        w.fake.dialogs.FileAnswers.enqueue(path);
        w->OpenMenuItem->trigger();
        QCOMPARE(w.D().AncestorUnit, std::string("MyBaseUnit"));
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            QVERIFY(dlg.UnitEdit->isEnabled());
            QCOMPARE(dlg.UnitEdit->text(), QString("MyBaseUnit"));
        }, false);

        // For a class of the table, the field shows its unit and the description's stays as it was.
        SetAncestor(w, "TCustomPanel", Target::Lazarus);
        // Closed with OK on purpose: the ExtCtrls shown in the disabled field must not replace the
        // stored MyBaseUnit.
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            QVERIFY(!dlg.UnitEdit->isEnabled());
            QCOMPARE(dlg.UnitEdit->text(), QString("ExtCtrls"));
        });
        QCOMPARE(w.D().AncestorUnit, std::string("MyBaseUnit"));
    }

    void aCheckedNameThatIsAlsoAPropertyIsAnError() {
        test::Window w;
        QVERIFY(w.Open());
        test::TypeInto(w->ComponentNameEdit, "TPubPanel");
        SetAncestor(w, "TCustomPanel", Target::Lazarus);
        // Declared before the dialog opens, so the clash is already known when the rows are first
        // shown.
        w.NewProperty("Caption");
        const QString error = "Error: property \"Caption\": the property is declared and also checked in the "
                              "ancestor's publish list";
        RunPublishDialog(w, [&](TPublishDlg& dlg) {
            QListWidgetItem* caption = dlg.MemberItem("Caption");
            // The row is marked red with a tooltip while still unchecked; the error itself appears
            // only once Caption is checked.
            QCOMPARE(caption->foreground().color(), QColor(Qt::red));
            QVERIFY(caption->toolTip().contains("declares a property of this name"));
            QVERIFY(dlg.MemberItem("Color")->toolTip().isEmpty());
            QVERIFY(dlg.FindingsLabel->isHidden());
            Check(dlg, {"Caption", "Color"});
            // The label holds HTML, so the quotes around Caption appear there as entities, while
            // the confirmation text further down has them plain.
            QVERIFY2(dlg.FindingsLabel->text().contains(error.toHtmlEscaped()), qPrintable(dlg.FindingsLabel->text()));
            QVERIFY(!dlg.FindingsLabel->isHidden());
        });

        // No stops the generation, so the code memo must still be empty afterwards.
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::No);
        w->GenerateCodeMenuItem->trigger();
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 1);
        QVERIFY2(w.fake.dialogs.ConfirmTexts[0].contains(error), qPrintable(w.fake.dialogs.ConfirmTexts[0]));
        QCOMPARE(w->CodeMemoText(), QString());

        // Unchecked again, the property re-declares the member as before, which needs no word: the
        // unit is written at once.
        RunPublishDialog(w, [](TPublishDlg& dlg) { Check(dlg, {"Caption"}, Qt::Unchecked); });
        QCOMPARE(w.D().PublishedMembers, std::vector<std::string>{"Color"});
        w->GenerateCodeMenuItem->trigger();
        // Still the one confirmation from before: the second generation asked nothing, and no
        // answer was queued for it.
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 1);
        // With Caption unchecked, this line comes from the declared property and not from the
        // publish list.
        QVERIFY2(w->CodeMemoText().contains("    property Caption;\r\n"), qPrintable(w->CodeMemoText()));
        QVERIFY(w->CodeMemoText().contains("    property Color;\r\n"));
    }

    // F1 on the button, the dialog's Help and F1 in the dialog open the dialog's topic.
    void helpIsTheDialogsTopic() {
        test::Window w;
        QVERIFY(w.Open());
        w->PublishInheritedButton->setFocus();
        QTest::keyClick(w->PublishInheritedButton, Qt::Key_F1);
        RunPublishDialog(w, [](TPublishDlg& dlg) {
            // Help leaves the dialog open, so the F1 key press that follows still reaches its
            // list.
            QTest::mouseClick(dlg.HelpBtn, Qt::LeftButton);
            QTest::keyClick(dlg.PropertiesList, Qt::Key_F1);
        }, false);
        // One call each from F1 on the button, the Help button and F1 in the list, all with the
        // same context number.
        QCOMPARE(w.fake.help.Calls.size(), 3);
        for (const auto& call : w.fake.help.Calls)
            QCOMPARE(call.Data, static_cast<unsigned long>(TPublishDlg::kHelpContext));
        // The topic page must also be built into the resources under that number, or the help
        // calls would lead nowhere.
        QVERIFY(QFile::exists(QString(":/help/topic_%1.html").arg(TPublishDlg::kHelpContext)));
    }
};

WFOLD_UI_TEST(PublishInheritedTest)
#include "test_publish_inherited.moc"
