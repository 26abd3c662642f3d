// The property panel driven through its real widgets: creating, picking, typing, ticking and
// deleting properties, and the rules for when an edit reaches the record.
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "model/model.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/platform/platform_qt.h"

using namespace wfold;
using namespace wfold::test;

namespace {
// Reads the Active colour group whatever state the field is in, so a field that is disabled or in
// an inactive window gives the same answer as one in use.
QColor TextColor(QLineEdit* field) {
    return field->palette().color(QPalette::Active, QPalette::Text);
}

// Runs `act` on the next message box that becomes modal.
void WhenMessageBox(QObject* owner, std::function<void(QMessageBox*)> act) {
    // A modal box runs its own event loop inside the click that opens it, so code after that click
    // waits until the box closes. The timer has to be started before the click; its ticks are what
    // reach the box while it is open.
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No visible message box yet: the timer keeps running and looks again 20 ms later.
        if (!box || !box->isVisible()) return;
        // Stopped before act runs, because act may process events while the box is still open and
        // a second tick would run it again. The deletion is deferred since the timer is still
        // sending its signal here.
        timer->stop();
        timer->deleteLater();
        act(box);
    });
    timer->start();
}

// The panel's eight controls that New and New Property disable and enable.
QList<QWidget*> PanelControls(TWfoldForm* w) {
    // The type box and the two include boxes are not in this list; tests that depend on their
    // state check them separately.
    return {w->PropertyComboBox,    w->DefaultEdit,         w->ArrayCheckBox,   w->ArraySizeEdit,
            w->SetFunctionCheckBox, w->GetFunctionCheckBox, w->SetFunctionEdit, w->GetFunctionEdit};
}
}  // namespace

// Each private slot is a test that Qt Test finds through the meta-object, and a slot ending in
// _data supplies the rows for the test of the same name. Tests drive the widgets, then compare
// three things: what the panel shows, what the current record holds and what the fake dialogs were
// asked. The panel and the record may differ until something stores the panel, and much of the
// class is about when that happens.
class TestPropertyPanel : public QObject {
    Q_OBJECT
    Window w;

private slots:
    // Runs before each test and each data row, so none depends on the records or dialog answers of
    // another. A failure here makes Qt Test skip the test function itself.
    void init() { QVERIFY(w.Open()); }
    void cleanup() { w.Reset(); }

    void newPropertyCreatesAndResetsThePanel() {
        // Before any property exists all eight controls are disabled; the message names the
        // control that breaks the rule.
        for (QWidget* c : PanelControls(w.form.get())) QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        w.NewProperty("Size");
        // Comparing the whole list, not just its last entry, also proves that the dialog was asked
        // for exactly once.
        QCOMPARE(w.fake.dialogs.InputTitles, QStringList{"New Property"});
        QCOMPARE(w.fake.dialogs.InputPrompts, QStringList{"Please enter the new Property"});
        QCOMPARE(w.D().PropertyList.Count(), 1u);
        TProperty* size = w.Current();
        QVERIFY(size);
        QCOMPARE(size->Name, std::string("Size"));
        QCOMPARE(size->PropType, std::string("Integer"));
        QCOMPARE(w->TypeComboBox->currentText(), QString("Integer"));
        QCOMPARE(w->PropertyComboBox->currentText(), QString("Size"));
        for (QWidget* c : PanelControls(w.form.get())) {
            if (c == w->ArraySizeEdit) continue;  // New Property disables the size field again
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        }
        QVERIFY(!w->ArraySizeEdit->isEnabled());
        QCOMPARE(w->ArraySizeEdit->text(), QString());
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Unchecked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Unchecked);

        w.NewProperty("Color");
        // The pointer was taken before the second record was added, so this also relies on records
        // keeping their address while the list grows.
        QCOMPARE(size->PropType, std::string("Integer"));
        QCOMPARE(w.Current()->PropType, std::string("Integer"));
        QCOMPARE(w->PropertyComboBox->count(), 2);
        QCOMPARE(w->PropertyComboBox->currentIndex(), 1);
    }

    // The new record's type is the one the panel shows when the command ends, whatever the type
    // box held before; the default field's colour and the CASE box follow that type.
    void newPropertyIsWhatThePanelShows() {
        w.NewProperty("Caption");
        // The type box is moved off Integer first. Otherwise the check after the next New Property
        // would pass even if the new record simply took over the type already shown.
        Pick(w->TypeComboBox, "String");
        QVERIFY(!w->IncludeCASECheckBox->isEnabled());
        w.NewProperty("Size");
        QCOMPARE(w.Current()->PropType, std::string("Integer"));
        QCOMPARE(w->TypeComboBox->currentText(), QString("Integer"));
        QVERIFY(w->IncludeCASECheckBox->isEnabled());
        QCOMPARE(TextColor(w->DefaultEdit), TWfoldForm::WindowTextColor());
        // Each switch stores the panel into the record being left. If panel and record had
        // disagreed about the type of Size, the trip to Caption and back would write the wrong
        // type, so both records are checked again afterwards.
        Pick(w->PropertyComboBox, "Caption");
        Pick(w->PropertyComboBox, "Size");
        QCOMPARE(w->TypeComboBox->currentText(), QString("Integer"));
        QCOMPARE(w.D().PropertyList.At(0)->PropType, std::string("String"));
        QCOMPARE(w.Current()->PropType, std::string("Integer"));
    }

    // The two refusals differ: an empty answer is dropped silently, while a name already in the
    // list gives one error message. Neither adds a record.
    void newPropertyRefusals() {
        w.NewProperty("Color");
        w.NewProperty("");  // Cancel or an empty answer
        QCOMPARE(w.D().PropertyList.Count(), 1u);
        QVERIFY(w.fake.dialogs.Messages.isEmpty());

        w.NewProperty("Color");
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"Error: Property Color already exists !"});
        QCOMPARE(w.D().PropertyList.Count(), 1u);

        w.NewProperty("color");  // the names are compared case-sensitively
        QCOMPARE(w.D().PropertyList.Count(), 2u);
        QCOMPARE(w->PropertyComboBox->currentText(), QString("color"));
    }

    void setBoxFillsAndGraysTheIncludeBoxes() {
        w.NewProperty("Size");
        // Ticking Set builds the function name from "Set" and the property name, here Size to
        // SetSize, and ticks both include boxes.
        ClickBox(w->SetFunctionCheckBox);
        QCOMPARE(w->SetFunctionEdit->text(), QString("SetSize"));
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        // Unticking empties the name and grays the include boxes instead of clearing them, a state
        // distinct from the unchecked one that New Property gives.
        ClickBox(w->SetFunctionCheckBox);
        QCOMPARE(w->SetFunctionEdit->text(), QString());
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::PartiallyChecked);
        // The record has only true and false for these boxes, and a grayed box is stored as false.
        w->StoreProperty(w.Current());
        QVERIFY(!w.Current()->IncludeIF);
        QVERIFY(!w.Current()->IncludeCASE);

        ClickBox(w->GetFunctionCheckBox);
        QCOMPARE(w->GetFunctionEdit->text(), QString("GetSize"));
        ClickBox(w->GetFunctionCheckBox);
        QCOMPARE(w->GetFunctionEdit->text(), QString());
    }

    // No property is created here, because New Property sets both boxes to unchecked and the
    // grayed starting state would be lost. A plain three-state Qt box would pass through the
    // grayed state on its way from unchecked to checked; these must skip it.
    void includeBoxClickCycle() {
        // grayed -> checked -> unchecked -> checked: a click never grays a box.
        for (TriStateCheckBox* box : {w->IncludeIFCheckBox, w->IncludeCASECheckBox}) {
            QCOMPARE(box->checkState(), Qt::PartiallyChecked);
            // The round ends on unchecked, so the Space key that follows must give checked; a
            // standard three-state box would turn gray at that point.
            for (Qt::CheckState expected : {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked}) {
                ClickBox(box);
                QCOMPARE(box->checkState(), expected);
            }
            QTest::keyClick(box, Qt::Key_Space);  // the keyboard follows the same cycle
            QCOMPARE(box->checkState(), Qt::Checked);
        }
    }

    void stringTypeDisablesCaseYetSetChecksIt() {
        w.NewProperty("Caption");
        Pick(w->TypeComboBox, "String");
        QCOMPARE(w.Current()->PropType, std::string("String"));
        QVERIFY(!w->IncludeCASECheckBox->isEnabled());
        // Disabling the CASE box only keeps the user from clicking it. The Set box still ticks it
        // from code, and the store below takes that tick into the record although the box is
        // disabled.
        ClickBox(w->SetFunctionCheckBox);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        w->StoreProperty(w.Current());
        QVERIFY(w.Current()->IncludeCASE);

        // Picking a type that allows CASE enables the box but also clears it, so the tick made
        // while the type was String does not carry over to Boolean.
        Pick(w->TypeComboBox, "Boolean");
        QVERIFY(w->IncludeCASECheckBox->isEnabled());
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Unchecked);
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);  // the IF box is not touched
    }

    void typePickFormatsTheDefaultField() {
        w.NewProperty("Letter");
        // The pick formats the field at once: an empty default becomes a pair of quotes for a
        // character type, before the field has been entered or left.
        Pick(w->TypeComboBox, "Char");
        QCOMPARE(w->DefaultEdit->text(), QString("''"));
        QCOMPARE(TextColor(w->DefaultEdit), QColor(255, 0, 255));

        // Enter has the same effect as leaving the field: x is quoted to 'x' in the field, and the
        // quoted text is what the record gets.
        TypeInto(w->DefaultEdit, "x");
        QTest::keyClick(w->DefaultEdit, Qt::Key_Return);
        QCOMPARE(w->DefaultEdit->text(), QString("'x'"));
        QCOMPARE(w.Current()->DefaultValue, std::string("'x'"));

        // Integer after a character type: window-text colour, empty field, the record keeps its
        // default until the field is left.
        Pick(w->TypeComboBox, "Integer");
        QCOMPARE(TextColor(w->DefaultEdit), TWfoldForm::WindowTextColor());
        QCOMPARE(w->DefaultEdit->text(), QString());
        QCOMPARE(w.Current()->DefaultValue, std::string("'x'"));
        // The field must have the focus before Tab can leave it. Leaving then writes the empty
        // text over the 'x' the record still held.
        QTest::mouseClick(w->DefaultEdit, Qt::LeftButton);
        QTest::keyClick(w->DefaultEdit, Qt::Key_Tab);
        QCOMPARE(w.Current()->DefaultValue, std::string());
    }

    // Rows for the quoting rule. With a character or string type, text that does not begin with a
    // quote is wrapped in quotes, and text that does is kept as typed, even without a closing one.
    // The fuchsia column tells whether the field is drawn in the literal colour or in window-text
    // colour.
    void defaultFieldExit_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fuchsia");
        QTest::newRow("char letter") << "Char"
                                     << "a"
                                     << "'a'" << true;
        // An emptied string field does not store an empty default but the empty literal, two
        // quotes.
        QTest::newRow("string emptied") << "String"
                                        << ""
                                        << "''" << true;
        QTest::newRow("string quoted start") << "AnsiString"
                                             << "'abc"
                                             << "'abc" << true;
        // Only the first character decides and inner quotes are not doubled: it's becomes 'it's'.
        QTest::newRow("string inner quote") << "WideString"
                                            << "it's"
                                            << "'it's'" << true;
        // For Integer the text is taken as typed, whatever it holds: 10 stays 10, and x in the
        // next row stays x.
        QTest::newRow("integer") << "Integer"
                                 << "10"
                                 << "10" << false;
        QTest::newRow("integer quoted") << "Integer"
                                        << "x"
                                        << "x" << false;
        QTest::newRow("a string in another case") << "string"
                                                  << "abc"
                                                  << "'abc'" << true;
    }

    void defaultFieldExit() {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, fuchsia);
        w.NewProperty("P");
        // The record's type decides, not the type box's text.
        w.Current()->PropType = Ansi(type);
        // Only the record was changed above, so the type box still shows Integer. A handler
        // reading the box would leave the string rows unquoted and fail them.
        TypeInto(w->DefaultEdit, typed);
        QTest::keyClick(w->DefaultEdit, Qt::Key_Tab);  // leaves the field
        QCOMPARE(w->DefaultEdit->text(), shown);
        QCOMPARE(w.Current()->DefaultValue, Ansi(shown));
        QCOMPARE(TextColor(w->DefaultEdit), fuchsia ? QColor(255, 0, 255) : TWfoldForm::WindowTextColor());
    }

    void arrayBox() {
        w.NewProperty("Items");
        // Set from code without entering or leaving the field, so there is text for the Array box
        // to clear.
        w->DefaultEdit->setText("5");
        // One tick sets off a chain: the size starts at 1, Get and Set are ticked with their
        // generated names, Set in turn ticks IF, and the default field is emptied and disabled.
        ClickBox(w->ArrayCheckBox);
        QCOMPARE(w->ArraySizeEdit->text(), QString("1"));
        QVERIFY(w->ArraySizeEdit->isEnabled());
        QCOMPARE(w->GetFunctionEdit->text(), QString("GetItems"));
        QCOMPARE(w->SetFunctionEdit->text(), QString("SetItems"));
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->DefaultEdit->text(), QString());
        QVERIFY(!w->DefaultEdit->isEnabled());

        // Unticking undoes only the size and the disabled default field. Get and Set stay ticked,
        // since the user may want them without the array.
        ClickBox(w->ArrayCheckBox);
        QCOMPARE(w->ArraySizeEdit->text(), QString());
        QVERIFY(!w->ArraySizeEdit->isEnabled());
        QVERIFY(w->DefaultEdit->isEnabled());
        QVERIFY(w->GetFunctionCheckBox->isChecked());
        QVERIFY(w->SetFunctionCheckBox->isChecked());
    }

    // Picking another property stores the panel into the one it showed first: no tick or text
    // is lost, and each record keeps its own name.
    void switchingPropertiesKeepsThePanel() {
        w.NewProperty("A");
        w.NewProperty("B");
        ClickBox(w->SetFunctionCheckBox);  // "SetB", IF and CASE ticked: the panel only
        ClickBox(w->IncludeIFCheckBox);    // IF cleared again
        ClickBox(w->ArrayCheckBox);        // size "1", Get ticked, default field off
        // This pick stores the panel into B before A is shown. Until now B's record had none of
        // the three clicks above.
        Pick(w->PropertyComboBox, 0);
        QCOMPARE(w.Current()->Name, std::string("A"));
        QVERIFY(!w->SetFunctionCheckBox->isChecked() && !w->ArrayCheckBox->isChecked());
        TProperty* b = w.D().PropertyList.At(1);
        // The last three flags are IF, CASE and Array. IF stays false although Array was ticked
        // after it was cleared: Set was already ticked by then, so ticking Array did not tick IF a
        // second time.
        QCOMPARE(*b, (TProperty{"B", "Integer", "", "GetB", "SetB", "1", false, true, true}));
        QCOMPARE(w.D().PropertyList.At(0)->Name, std::string("A"));

        Pick(w->PropertyComboBox, 1);
        QCOMPARE(w.Current(), b);
        QVERIFY(w->SetFunctionCheckBox->isChecked());
        QCOMPARE(w->SetFunctionEdit->text(), QString("SetB"));
        // Ticking Set normally ticks IF as well, so when a record is shown its own IF value has to
        // win over that side effect. Here Set is ticked and IF is not, which is the case that
        // would expose a wrong order.
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Unchecked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        QVERIFY(w->ArrayCheckBox->isChecked());
        QCOMPARE(w->ArraySizeEdit->text(), QString("1"));
        QCOMPARE(Items(w->PropertyComboBox), QStringList({"A", "B"}));
        QVERIFY(w.D().PropertyExists("A") && w.D().PropertyExists("B"));
    }

    void displayProperty() {
        w.NewProperty("Plain");
        w.NewProperty("List");
        // Both records are overwritten directly and DisplayProperty is called without a pick. A
        // pick would first store the panel into the current record and wipe out the values set
        // here.
        TProperty* list = w.Current();
        *list = TProperty{"List", "integer", "", "", "", "MaxItems", false, false, true};
        TProperty* plain = w.D().PropertyList.At(0);
        *plain = TProperty{"Plain", "String", "'hi'", "GetPlain", "", "", true, false, false};

        w->DisplayProperty(plain);
        QCOMPARE(w->TypeComboBox->currentText(), QString("String"));
        QCOMPARE(w->DefaultEdit->text(), QString("'hi'"));
        QCOMPARE(TextColor(w->DefaultEdit), QColor(255, 0, 255));
        // The record has no flags for the Get and Set boxes. A box is ticked when its function
        // name is not empty: GetPlain ticks Get, and the empty setter leaves Set clear.
        QVERIFY(w->GetFunctionCheckBox->isChecked());
        QCOMPARE(w->GetFunctionEdit->text(), QString("GetPlain"));
        QVERIFY(!w->SetFunctionCheckBox->isChecked());
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Unchecked);
        QVERIFY(!w->ArrayCheckBox->isChecked());

        // An array right after a non-array one: the Array box's handling checks Get and Set (with
        // their generated names and the include boxes), empties and disables the default field.
        w->DisplayProperty(list);
        QCOMPARE(w->TypeComboBox->currentText(), QString("Integer"));  // "integer" shown as Integer
        QVERIFY(w->ArrayCheckBox->isChecked());
        QCOMPARE(w->ArraySizeEdit->text(), QString("MaxItems"));
        QVERIFY(w->GetFunctionCheckBox->isChecked());
        QVERIFY(w->SetFunctionCheckBox->isChecked());
        QCOMPARE(w->SetFunctionEdit->text(), QString("SetList"));  // the property box shows List
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        QCOMPARE(w->DefaultEdit->text(), QString());
        QVERIFY(!w->DefaultEdit->isEnabled());

        // A null record is reported and the panel is left alone: the Array box keeps the tick it
        // had from List.
        w->DisplayProperty(nullptr);
        QCOMPARE(w.fake.dialogs.Messages, QStringList{"Error: NIL pointer passed to DisplayProperty !"});
        QVERIFY(w->ArrayCheckBox->isChecked());
    }

    // Showing a property offers the CASE box by its type: a ticked CASE box on an Integer can be
    // cleared after a String property was shown.
    void displaySetsTheCaseBoxByType() {
        w.NewProperty("Count");
        ClickBox(w->SetFunctionCheckBox);  // IF and CASE ticked
        // Creating the second property stores the panel into Count, which is how the IF and CASE
        // ticks get into that record.
        w.NewProperty("Name");
        Pick(w->TypeComboBox, "String");
        QVERIFY(!w->IncludeCASECheckBox->isEnabled());
        Pick(w->PropertyComboBox, "Count");
        QVERIFY(w->IncludeCASECheckBox->isEnabled());
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Checked);
        ClickBox(w->IncludeCASECheckBox);
        QCOMPARE(w->IncludeCASECheckBox->checkState(), Qt::Unchecked);
        // A click changes only the panel, so the store is needed before the record can be checked.
        w->StoreProperty(w.Current());
        QVERIFY(!w.Current()->IncludeCASE);
        Pick(w->PropertyComboBox, "Name");
        QVERIFY(!w->IncludeCASECheckBox->isEnabled());
    }

    void unknownTypeSurvivesUntilAPick() {
        w.NewProperty("Shape");
        w.Current()->PropType = "TShapeKind";  // a type no entry of the type box names
        w->DisplayProperty(w.Current());
        QCOMPARE(w->TypeComboBox->currentIndex(), -1);
        // The click opens the list and closing it without a pick leaves the index at -1. Enter,
        // leaving the box and the store that follows must all treat that as no choice; writing the
        // empty selection would lose the type.
        QTest::mouseClick(w->TypeComboBox, Qt::LeftButton);
        w->TypeComboBox->hidePopup();
        QTest::keyClick(w->TypeComboBox, Qt::Key_Return);       // Enter in the type box
        QTest::mouseClick(w->GetFunctionEdit, Qt::LeftButton);  // leaving the type box
        w->StoreProperty(w.Current());
        QCOMPARE(w.Current()->PropType, std::string("TShapeKind"));
        Pick(w->TypeComboBox, "BYTE");
        QCOMPARE(w.Current()->PropType, std::string("BYTE"));
    }

    void deleteProperty() {
        w.NewProperty("A");
        w.NewProperty("B");
        w.NewProperty("C");
        // Written to the record, not typed, so that finding 7 in the default field later proves
        // the panel was loaded from A and was not stored over it.
        w.D().PropertyList.At(0)->DefaultValue = "7";

        // Answers are queued before the click because the fake confirmation takes its answer while
        // the click is being handled.
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::No);
        QTest::mouseClick(w->DeleteThisPropertyButton, Qt::LeftButton);
        QCOMPARE(w.fake.dialogs.ConfirmTexts, QStringList{"Are you sure you want to delete C ?"});
        QCOMPARE(w.D().PropertyList.Count(), 3u);

        // Deleting any of several shows the first remaining one.
        Pick(w->PropertyComboBox, 1);
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        QTest::mouseClick(w->DeleteThisPropertyButton, Qt::LeftButton);
        QCOMPARE(w->PropertyComboBox->count(), 2);
        QCOMPARE(w.D().PropertyList.Count(), 2u);
        QCOMPARE(w.Current(), w.D().PropertyList.At(0));
        QCOMPARE(w->PropertyComboBox->currentText(), QString("A"));
        QCOMPARE(w->DefaultEdit->text(), QString("7"));
        QVERIFY(!w.D().PropertyExists("B"));

        // Removes A and then C, since after each deletion the first remaining property is the
        // current one.
        for (int i = 0; i < 2; ++i) {
            w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
            QTest::mouseClick(w->DeleteThisPropertyButton, Qt::LeftButton);
        }
        // The last one gone: no current property, the panel keeps what it showed, disabled, so
        // that nothing can be typed where it would go nowhere.
        QCOMPARE(w->PropertyComboBox->count(), 0);
        QVERIFY(!w.Current());
        for (QWidget* c : PanelControls(w.form.get())) QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QCOMPARE(w->PropertyComboBox->currentText(), QString());

        // With an empty property box the button does nothing (no confirmation is asked).
        QTest::mouseClick(w->DeleteThisPropertyButton, Qt::LeftButton);
        // One confirmation answered No and three answered Yes make four; the last click added
        // none.
        QCOMPARE(w.fake.dialogs.ConfirmTexts.size(), 4);

        // Creating a property after the list ran empty must enable the controls again.
        w.NewProperty("D");
        QCOMPARE(w.D().PropertyList.Count(), 1u);
        QCOMPARE(w.Current()->Name, std::string("D"));
        QVERIFY(w->DefaultEdit->isEnabled() && w->PropertyComboBox->isEnabled());
    }

    // The Help button of a delete confirmation asks for the topic of the button that asked, and
    // leaves the box open.
    void deleteConfirmationHelp_data() {
        // The type column chooses which of the two delete buttons is clicked, and topic is the
        // number expected in the help call.
        QTest::addColumn<bool>("type");
        QTest::addColumn<int>("topic");
        QTest::newRow("Delete This Property") << false << 430;
        QTest::newRow("Delete This Type") << true << 100;
    }
    void deleteConfirmationHelp() {
        QFETCH(bool, type);
        QFETCH(int, topic);
        // The confirmation has to be a real message box here, because its Help button is clicked;
        // the help calls still go to the fake, where they can be read.
        QtDialogs real(&w.fake.help);
        OneRealDialog dialogs(OneRealDialog::RealConfirm, w.fake.dialogs, real);
        Platform platform = w.fake.Get();
        platform.dialogs = &dialogs;
        // The form opened by init() was built with the fake dialogs, so a new one is made from the
        // changed platform. It must be active before input is sent to it.
        w.form = std::make_unique<TWfoldForm>(platform);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        w.NewProperty("Size");
        // The new type is put into both the record list and the type box by hand. It is the last
        // entry of the box, so the last index selects it for Delete This Type.
        w.D().NewTypeList.Append(
            std::make_unique<TNewType>(TNewType{"TKind", TNewTypeKind::ntEnumerated, "a, b"}));
        w->TypeComboBox->addItem("TKind");
        w->TypeComboBox->setCurrentIndex(w->TypeComboBox->count() - 1);

        QString text;
        bool openAfterHelp = false;
        QList<unsigned long> topics;
        // The callback only collects values, and the comparisons wait until the click has
        // returned: a failing QCOMPARE here would leave just the callback, with the box still open
        // and the test blocked.
        WhenMessageBox(this, [&](QMessageBox* box) {
            text = box->text();
            box->button(QMessageBox::Help)->click();
            openAfterHelp = box->isVisible();
            // Read before No is clicked, so the topics show that help was asked for while the box
            // was still open.
            for (const HelpCall& c : w.fake.help.Calls) topics << c.Data;
            box->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(type ? w->DeleteThisTypeButton : w->DeleteThisPropertyButton, Qt::LeftButton);
        QCOMPARE(text, type ? QString("Are you sure you want to delete TKind ?")
                            : QString("Are you sure you want to delete Size ?"));
        QVERIFY(openAfterHelp);
        QCOMPARE(topics, QList<unsigned long>{static_cast<unsigned long>(topic)});
        QCOMPARE(w.fake.help.Calls[0].Command, unsigned(HELP_CONTEXT));
        QCOMPARE(w.D().PropertyList.Count(), 1u);
        QCOMPARE(w.D().NewTypeList.Count(), 1u);
    }

    void withoutCurrentPropertyOnlyThePanelChanges() {
        // No property yet: picks and exits write nothing; check boxes still run their handlers.
        w->EnablePropertyControls(true);
        Pick(w->TypeComboBox, "Char");
        QCOMPARE(w->DefaultEdit->text(), QString());  // the pick did nothing
        TypeInto(w->DefaultEdit, "q");
        QTest::keyClick(w->DefaultEdit, Qt::Key_Return);
        QCOMPARE(w->DefaultEdit->text(), QString("q"));
        ClickBox(w->SetFunctionCheckBox);
        // With no property name to append, the generated name is the bare prefix.
        QCOMPARE(w->SetFunctionEdit->text(), QString("Set"));
        QCOMPARE(w->IncludeIFCheckBox->checkState(), Qt::Checked);
        QVERIFY(w.fake.dialogs.Messages.isEmpty());
    }

    // Leaving a field (Tab or a click elsewhere in the window) and Enter write the record at once.
    void fieldsReachTheRecord_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Four fields times six ways of finishing an edit give 24 rows. The names are object
        // names, which the test uses to find the widget.
        const char* fields[] = {"GetFunctionEdit", "SetFunctionEdit", "ArraySizeEdit", "DefaultEdit"};
        for (const char* f : fields) {
            QTest::newRow(qPrintable(QString("%1 Tab").arg(f))) << f << int(Qt::Key_Tab) << 0;
            QTest::newRow(qPrintable(QString("%1 Backtab").arg(f)))
                << f << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
            QTest::newRow(qPrintable(QString("%1 Return").arg(f))) << f << int(Qt::Key_Return) << 0;
            QTest::newRow(qPrintable(QString("%1 keypad Enter").arg(f)))
                << f << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
            QTest::newRow(qPrintable(QString("%1 Ctrl+Shift+Return").arg(f)))
                << f << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier);
            // Key 0 stands for no key: the test clicks the code memo instead.
            QTest::newRow(qPrintable(QString("%1 click away").arg(f))) << f << 0 << 0;
        }
    }

    void fieldsReachTheRecord() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        w.NewProperty("P");
        // New Property leaves the size field disabled. It is enabled directly because ticking
        // Array would also fill in the function names and disable the default field.
        w->ArraySizeEdit->setEnabled(true);
        auto* edit = w->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // Reads the record member that belongs to the field under test, afresh on each call, so
        // the same check serves before and after the edit is finished.
        auto value = [&]() -> std::string {
            TProperty* p = w.Current();
            if (edit == w->GetFunctionEdit) return p->GetFunction;
            if (edit == w->SetFunctionEdit) return p->SetFunction;
            if (edit == w->ArraySizeEdit) return p->ArraySize;
            return p->DefaultValue;
        };
        QSignalSpy returned(edit, &QLineEdit::returnPressed);
        TypeInto(edit, "Typed");
        QCOMPARE(value(), std::string());  // typing alone changes only the panel
        if (key == 0)
            QTest::mouseClick(w->CodeMemo, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The default field's text arrives unquoted as well, because a new property is an Integer.
        QCOMPARE(value(), std::string("Typed"));
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QVERIFY(edit->hasFocus());      // Enter leaves the focus where it is
            QCOMPARE(returned.count(), 1);  // and the key still reaches the field
        } else {
            QVERIFY(!edit->hasFocus());
        }
    }

    void otherKeysAndMenusWriteNothing() {
        w.NewProperty("P");
        // With a string type, leaving the default field would store 'abc' with quotes. That makes
        // it possible to tell a store of the panel as it stands (abc) from one that went through
        // the field's exit.
        Pick(w->TypeComboBox, "String");
        TypeInto(w->DefaultEdit, "abc");
        for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Left, Qt::Key_F2, Qt::Key_Up})
            QTest::keyClick(w->DefaultEdit, k);
        QCOMPARE(w.Current()->DefaultValue, std::string());

        // A menu command does not move the focus: the field is not left, Generate Code stores
        // the panel as it stands (unquoted), which the checks show as a name.
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        ChooseMenu(w->MainMenu1, w->EditMenu, w->GenerateCodeMenuItem);
        QTRY_VERIFY(!w->EditMenu->isVisible());
        QCOMPARE(w.Current()->DefaultValue, std::string("abc"));
        QVERIFY(w->DefaultEdit->hasFocus());
        QCOMPARE(w->DefaultEdit->text(), QString("abc"));

        // The same from the keyboard: Alt+E opens the Edit menu, G chooses Generate Code.
        TypeInto(w->DefaultEdit, "def");
        w.fake.dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        QTest::keyClick(w->DefaultEdit, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(w->EditMenu->isVisible());
        QTest::keyClick(w->EditMenu, Qt::Key_G);
        QTRY_VERIFY(!w->EditMenu->isVisible());
        QCOMPARE(w.Current()->DefaultValue, std::string("def"));
        // The focus may come back only after the menu has closed, hence the retrying check.
        QTRY_VERIFY(w->DefaultEdit->hasFocus());
    }

    void leavingTheWindowIsNoLossOfFocus() {
        w.NewProperty("P");
        TypeInto(w->GetFunctionEdit, "GetIt");
        QWidget other;
        other.show();
        other.activateWindow();
        // The check that nothing was written means something only once the other window is really
        // active, so the test waits for the switch, and again on the way back.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(w.Current()->GetFunction, std::string());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QVERIFY(w->GetFunctionEdit->hasFocus());
        QCOMPARE(w.Current()->GetFunction, std::string());
    }

    void exitRunsBeforeTheClickedButton() {
        // The default field is left (and quoted) before New Property stores the panel.
        w.NewProperty("Title");
        Pick(w->TypeComboBox, "String");
        TypeInto(w->DefaultEdit, "Hello");
        // Kept now because New Property makes another record current. The result tells the order:
        // storing the panel before the field is left would put Hello in this record without
        // quotes.
        TProperty* title = w.Current();
        w.NewProperty("Next");
        QCOMPARE(title->DefaultValue, std::string("'Hello'"));
    }

    void typeBoxExitAndEnterWriteTheType() {
        w.NewProperty("P");
        // A new record already holds Integer, so its type is cleared first; otherwise the check
        // could not tell whether Enter wrote anything.
        w.Current()->PropType.clear();
        QTest::mouseClick(w->TypeComboBox, Qt::LeftButton);
        w->TypeComboBox->hidePopup();
        QTest::keyClick(w->TypeComboBox, Qt::Key_Return);
        QCOMPARE(w.Current()->PropType, std::string("Integer"));

        // The second property repeats this for leaving the box with Tab, again with the type
        // cleared beforehand.
        w.NewProperty("Q");
        QCOMPARE(w.Current()->PropType, std::string("Integer"));
        w.Current()->PropType.clear();
        QTest::mouseClick(w->TypeComboBox, Qt::LeftButton);
        w->TypeComboBox->hidePopup();
        QTest::keyClick(w->TypeComboBox, Qt::Key_Tab);
        QCOMPARE(w.Current()->PropType, std::string("Integer"));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included after the class, as
// below; without it the class's meta-object is undefined and the program does not link.
WFOLD_UI_TEST(TestPropertyPanel)
#include "test_property_panel.moc"
