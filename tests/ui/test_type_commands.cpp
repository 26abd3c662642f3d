// New Type and Edit Type through the real window and the real, modal type dialog: the dialog is
// answered by a timer that finds it as the active modal widget and works its controls.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/pascal/fpc_check.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/window_fixture.h"
#include "tests/ui/ui_test_registry.h"
#include "ui/newtype.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold::test {
namespace {

using K = TNewTypeKind;

// Answers type dialogs as they open, one queued answer each. An answer works the dialog's controls
// and ends by pressing OK or Cancel; a dialog left open, or one nobody expected, is cancelled and
// reported in Problems, so a test never hangs in a modal loop.
class TypeDialogDriver : public QObject {
public:
    using Answer = std::function<void(TNewTypeDlg&)>;

    TypeDialogDriver() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    void AnswerNext(Answer answer) { answers_.enqueue(std::move(answer)); }

    int Opened = 0;
    QStringList Problems;
    QPointer<TNewTypeDlg> Last;  // the last dialog seen; none once it is destroyed

private:
    void Poll() {
        auto* dialog = qobject_cast<TNewTypeDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == handled_) return;
        handled_ = dialog;
        Last = dialog;
        ++Opened;
        if (answers_.isEmpty()) {
            Problems << "unexpected type dialog";
            dialog->reject();
            return;
        }
        answers_.dequeue()(*dialog);
        if (dialog->isVisible()) {
            Problems << "the answer left the type dialog open";
            dialog->reject();
        }
    }

    QTimer timer_;
    QQueue<Answer> answers_;
    QPointer<TNewTypeDlg> handled_;
};

// The user's hand on the dialog. Keys are typed one by one; a character beyond ASCII comes as a key
// that carries only its text.
void TypeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void PickKind(TNewTypeDlg& d, int position) {
    d.TypeComboBox->setCurrentIndex(position);
}

void FocusAndType(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    TypeText(field, text);
}

void TypeLines(QPlainTextEdit* memo, const QStringList& lines) {
    memo->setFocus();
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(memo, Qt::Key_Return);
        TypeText(memo, lines[i]);
    }
}

void PressOK(TNewTypeDlg& d) {
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
}
void PressCancel(TNewTypeDlg& d) {
    QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
}

QLineEdit* FieldOf(TNewTypeDlg& d, int position) {
    switch (position) {
        case 0:
            return d.SetEdit;
        case 1:
            return d.EnumeratedTypeEdit;
        case 3:
            return d.ComponentEdit;
        case 4:
            return d.SomethingElseEdit;
    }
    return nullptr;  // the record memo
}

// Types the definition of the kind at `position`: a record's lines are separated by '\n'.
void EnterDefinition(TNewTypeDlg& d, int position, const QString& text) {
    PickKind(d, position);
    if (position == 2)
        TypeLines(d.RecordMemo, text.isEmpty() ? QStringList{} : text.split('\n'));
    else
        FocusAndType(FieldOf(d, position), text);
}

// Which kinds' label and field pairs are visible, by list position.
QList<int> VisibleKinds(const TNewTypeDlg& d) {
    const std::pair<const QWidget*, const QWidget*> pairs[] = {{d.SetLabel, d.SetEdit},
                                                               {d.EnumeratedTypeLabel, d.EnumeratedTypeEdit},
                                                               {d.RecordLabel, d.RecordMemo},
                                                               {d.ComponentLabel, d.ComponentEdit},
                                                               {d.SomethingElseLabel, d.SomethingElseEdit}};
    QList<int> shown;
    for (int i = 0; i < 5; ++i)
        if (pairs[i].first->isVisible() || pairs[i].second->isVisible()) shown << i;
    return shown;
}

}  // namespace

class TypeCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> fp_;
    std::unique_ptr<TWfoldForm> w_;
    std::unique_ptr<TypeDialogDriver> driver_;

    TWfoldForm& w() { return *w_; }
    TypeDialogDriver& driver() { return *driver_; }
    QStringList& messages() { return fp_->dialogs.Messages; }
    const int kBuiltIns = static_cast<int>(BuiltInTypes().size());

    void NewType(TypeDialogDriver::Answer answer) {
        driver().AnswerNext(std::move(answer));
        w().NewTypeButton->click();
    }
    void EditType(TypeDialogDriver::Answer answer) {
        driver().AnswerNext(std::move(answer));
        w().EditTypeButton->click();
    }
    // New Type with a name, a kind and its definition typed in, then OK.
    void CreateType(const QString& name, int position, const QString& definition) {
        NewType([=](TNewTypeDlg& d) {
            FocusAndType(d.NameEdit, name);
            EnterDefinition(d, position, definition);
            PressOK(d);
        });
    }
    void PickType(const QString& name) {
        const int i = w().TypeComboBox->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        w().TypeComboBox->setCurrentIndex(i);
        emit w().TypeComboBox->activated(i);
    }
    void NewProperty(const QString& name, const QString& type) {
        fp_->dialogs.InputAnswers.enqueue(name);
        w().NewPropertyButton->click();
        PickType(type);
    }
    TNewType* TypeAt(int i) { return w().Description.NewTypeList.At(static_cast<std::size_t>(i)); }
    int TypeCount() { return static_cast<int>(w().Description.NewTypeList.Count()); }

private slots:
    void init() {
        fp_ = std::make_unique<FakePlatform>();
        w_ = std::make_unique<TWfoldForm>(fp_->Get());
        w_->show();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        driver_ = std::make_unique<TypeDialogDriver>();
        messages().clear();
    }
    void cleanup() {
        QCOMPARE(driver().Problems, QStringList());
        driver_.reset();
        w_.reset();
        fp_.reset();
    }

    // The first OK without picking a kind makes a set "TNewType"; the second is refused.
    void okWithoutPickingAKind() {
        NewType([](TNewTypeDlg& d) {
            QCOMPARE(d.windowTitle(), QString("New Type"));
            QVERIFY(d.isModal());
            QCOMPARE(d.NameEdit->text(), QString("TNewType"));
            QVERIFY(d.NameEdit->isEnabled());
            QCOMPARE(d.TypeComboBox->currentIndex(), -1);
            QCOMPARE(VisibleKinds(d), QList<int>{});  // the name row, the kind row and the buttons
            QVERIFY(d.OKBtn->isVisible() && d.TypeComboBox->isVisible() && d.NameEdit->isVisible());
            PressOK(d);
        });
        QCOMPARE(driver().Opened, 1);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(TypeCount(), 1);
        QCOMPARE(TypeAt(0)->Name, std::string("TNewType"));
        QCOMPARE(TypeAt(0)->Kind, K::ntSet);
        QCOMPARE(TypeAt(0)->Definition, std::string("'1'..'z'"));
        QCOMPARE(w().Description.CurrentNewType, TypeAt(0));
        QCOMPARE(w().TypeComboBox->count(), kBuiltIns + 1);
        QCOMPARE(w().TypeComboBox->itemText(kBuiltIns), QString("TNewType"));
        QCOMPARE(w().TypeComboBox->currentIndex(), kBuiltIns);
        QVERIFY(!driver().Last);  // destroyed before the command returned

        NewType([](TNewTypeDlg& d) {
            QCOMPARE(d.NameEdit->text(), QString("TNewType"));  // a fresh dialog again
            PickKind(d, 1);
            PressOK(d);
        });
        QCOMPARE(messages(), QStringList{"Error: Type TNewType already exists !"});
        QCOMPARE(TypeCount(), 1);
        QCOMPARE(TypeAt(0)->Kind, K::ntSet);
        QCOMPARE(w().TypeComboBox->count(), kBuiltIns + 1);
        QVERIFY(!driver().Last);
    }

    // Every kind: created with a typed definition, shown again by Edit Type, stored again unchanged
    // by OK, then changed.
    void eachKindRoundTrip_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("definition");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QByteArray>("changedDefinition");
        QTest::newRow("Set") << 0 << int(K::ntSet) << "TPets" << QByteArray("TPets") << "'a'..'f'"
                             << QByteArray("'a'..'f'");
        QTest::newRow("EnumeratedType")
            << 1 << int(K::ntEnumerated) << "Red, Green" << QByteArray("Red, Green")
            << QString("Caf") + QChar(0xE9) << QByteArray("Caf\xE9");
        QTest::newRow("Record") << 2 << int(K::ntRecord) << "  x: Integer;\n  y: Integer;"
                                << QByteArray("  x: Integer;CRLF  y: Integer;CRLF") << "a: Byte;"
                                << QByteArray("a: Byte;CRLF");
        QTest::newRow("Component or Class")
            << 3 << int(K::ntComponent) << "ThingUnit" << QByteArray("ThingUnit") << "" << QByteArray("");
        QTest::newRow("Something Else") << 4 << int(K::ntSomethingElse) << "0..99" << QByteArray("0..99")
                                        << "array[0..3] of Char" << QByteArray("array[0..3] of Char");
    }
    void eachKindRoundTrip() {
        QFETCH(int, position);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QByteArray, definition);
        QFETCH(QString, changed);
        QFETCH(QByteArray, changedDefinition);

        CreateType("TFirst", 0, "Byte");  // another type before it: Edit Type finds by name
        CreateType("TKind", position, typed);
        QCOMPARE(TypeCount(), 2);
        TNewType* t = TypeAt(1);
        QCOMPARE(FromAnsi(t->Name), QString("TKind"));
        QCOMPARE(int(t->Kind), kind);
        QCOMPARE(QByteArray::fromStdString(t->Definition), definition);
        QCOMPARE(w().TypeComboBox->currentText(), QString("TKind"));

        w().Description.CurrentNewType = nullptr;
        EditType([&](TNewTypeDlg& d) {
            QCOMPARE(d.windowTitle(), QString("New Type"));
            QCOMPARE(d.NameEdit->text(), QString("TKind"));
            QVERIFY(!d.NameEdit->isEnabled());
            QCOMPARE(d.TypeComboBox->currentIndex(), position);
            QCOMPARE(VisibleKinds(d), QList<int>{position});
            if (position == 2)
                QCOMPARE(d.RecordLines(), typed.split('\n'));
            else
                QCOMPARE(FieldOf(d, position)->text(), typed);
            // The other kinds' fields keep their initial texts.
            if (position != 0) QCOMPARE(d.SetEdit->text(), QString("'1'..'z'"));
            if (position != 3) QCOMPARE(d.ComponentEdit->text(), QString("AUnit"));
            if (position != 2) QCOMPARE(d.RecordLines().size(), 4);
            PressOK(d);
        });
        QCOMPARE(w().Description.CurrentNewType, t);
        QCOMPARE(int(t->Kind), kind);
        QCOMPARE(QByteArray::fromStdString(t->Definition), definition);

        EditType([&](TNewTypeDlg& d) {
            EnterDefinition(d, position, changed);
            PressOK(d);
        });
        QCOMPARE(int(t->Kind), kind);
        QCOMPARE(QByteArray::fromStdString(t->Definition), changedDefinition);

        // Cancel keeps the type as it is, whatever was typed.
        EditType([&](TNewTypeDlg& d) {
            EnterDefinition(d, (position + 1) % 5, "junk");
            PressCancel(d);
        });
        QCOMPARE(int(t->Kind), kind);
        QCOMPARE(QByteArray::fromStdString(t->Definition), changedDefinition);

        // Name, place in the list and in the type box never change.
        QCOMPARE(FromAnsi(t->Name), QString("TKind"));
        QCOMPARE(TypeAt(1), t);
        QCOMPARE(Items(w().TypeComboBox).mid(kBuiltIns), (QStringList{"TFirst", "TKind"}));
        QCOMPARE(messages(), QStringList());
        QCOMPARE(driver().Opened, 5);
    }

    // A well-known name typed into New Type gives its holding, class to create and unit; Edit Type
    // shows them and takes a changed holding; another kind drops it.
    void holdingThroughNewAndEditType() {
        NewType([](TNewTypeDlg& d) {
            FocusAndType(d.NameEdit, "TStrings");
            PressOK(d);
        });
        QCOMPARE(TypeCount(), 1);
        TNewType* t = TypeAt(0);
        QCOMPARE(int(t->Kind), int(K::ntComponent));
        QCOMPARE(t->Definition, std::string("Classes"));
        QCOMPARE(t->Holding, THolding::Owned);
        QCOMPARE(t->CreateClass, std::string("TStringList"));

        EditType([](TNewTypeDlg& d) {
            QCOMPARE(d.HoldingComboBox->currentIndex(), int(THolding::Owned));
            QCOMPARE(d.CreateClassEdit->text(), QString("TStringList"));
            QVERIFY(d.CreateClassEdit->isVisible());
            d.HoldingComboBox->setCurrentIndex(int(THolding::Reference));
            QVERIFY(!d.CreateClassEdit->isVisible());
            PressOK(d);
        });
        QCOMPARE(t->Holding, THolding::Reference);
        QCOMPARE(t->CreateClass, std::string());

        EditType([](TNewTypeDlg& d) {
            PickKind(d, 4);
            PressOK(d);
        });
        QCOMPARE(int(t->Kind), int(K::ntSomethingElse));
        QCOMPARE(t->Holding, THolding::Value);
        QCOMPARE(messages(), QStringList());
    }

    // Record lines typed into the memo, the definition they pack to, and the memo lines that Edit
    // Type shows for it.
    void recordLines_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("definition");
        QTest::addColumn<QStringList>("edited");
        QTest::newRow("empty memo") << QStringList{} << QByteArray("") << QStringList{};
        QTest::newRow("empty line between")
            << QStringList{"a;", "", "b;"} << QByteArray("a;CRLFCRLFb;CRLF") << QStringList{"a;", "", "b;"};
        QTest::newRow("empty last line")
            << QStringList{"a;", "", ""} << QByteArray("a;CRLFCRLF") << QStringList{"a;", ""};
        QTest::newRow("CRLF typed in a line")
            << QStringList{"x: Integer; {CRLF} y: Byte;"} << QByteArray("x: Integer; {CRLF} y: Byte;CRLF")
            << QStringList{"x: Integer; {", "} y: Byte;"};
    }
    void recordLines() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, definition);
        QFETCH(QStringList, edited);
        NewType([&](TNewTypeDlg& d) {
            PickKind(d, 2);
            TypeLines(d.RecordMemo, typed);
            PressOK(d);
        });
        TNewType* t = TypeAt(0);
        QCOMPARE(t->Kind, K::ntRecord);
        QCOMPARE(QByteArray::fromStdString(t->Definition), definition);

        QStringList shown;
        EditType([&](TNewTypeDlg& d) {
            shown = d.RecordLines();
            PressOK(d);
        });
        QCOMPARE(shown, edited);
        // The lines as shown pack to the same text, the split CRLF included.
        QCOMPARE(QByteArray::fromStdString(t->Definition), definition);
    }

    // Switching a record to a set stores the set field's text; so does clearing the kind.
    void switchingKindTakesTheNewKindsField() {
        CreateType("TRec", 2, "i: Integer;");
        EditType([](TNewTypeDlg& d) {
            PickKind(d, 0);
            PressOK(d);
        });
        QCOMPARE(TypeAt(0)->Kind, K::ntSet);
        QCOMPARE(TypeAt(0)->Definition, std::string("'1'..'z'"));

        EditType([](TNewTypeDlg& d) {
            QCOMPARE(d.SetEdit->text(), QString("'1'..'z'"));
            PickKind(d, 4);
            FocusAndType(d.SetEdit, "Byte");
            FocusAndType(d.SomethingElseEdit, "Word");
            // Typed text that is no item leaves no kind selected: a set of the set field's text.
            d.TypeComboBox->lineEdit()->selectAll();
            QTest::keyClicks(d.TypeComboBox->lineEdit(), "Something");
            QCOMPARE(VisibleKinds(d), QList<int>{});
            PressOK(d);
        });
        QCOMPARE(TypeAt(0)->Kind, K::ntSet);
        QCOMPARE(TypeAt(0)->Definition, std::string("Byte"));
    }

    // Edit Type needs a user-defined type selected in the type box; otherwise a message and no
    // dialog.
    void editWithoutAUserType() {
        const QString message = "You must create a New Type before you can edit it !";
        w().EditTypeButton->click();  // nothing selected
        w().TypeComboBox->setCurrentIndex(1);
        QCOMPARE(w().TypeComboBox->currentText(), QString("Integer"));
        w().EditTypeButton->click();
        QCOMPARE(messages(), (QStringList{message, message}));

        // A name in the box whose record is gone.
        CreateType("TGone", 1, "A, B");
        fp_->dialogs.ChoiceAnswers.enqueue(1);  // Save changes? Discard
        w().NewMenuItem->trigger();
        QCOMPARE(TypeCount(), 0);
        if (const int i = w().TypeComboBox->findText("TGone"); i >= 0) w().TypeComboBox->setCurrentIndex(i);
        w().EditTypeButton->click();
        w().TypeComboBox->addItem("TLoadedOnly");
        w().TypeComboBox->setCurrentIndex(w().TypeComboBox->count() - 1);
        w().EditTypeButton->click();
        QCOMPARE(messages(), (QStringList{message, message, message, message}));
        QCOMPARE(driver().Opened, 1);  // the New Type only
        QCOMPARE(w().Description.CurrentNewType, nullptr);
    }

    // Names are checked only against the types, exactly: empty, built-in, property names and other
    // capitalisations are accepted.
    void onlyTheExactTypeNameIsRefused() {
        NewProperty("TProp", "Integer");
        for (const QString& name : {QString(""), QString("Integer"), QString("TProp"), QString("tnewtype"),
                                    QString("TNewType"), QString("TNewType")}) {
            NewType([=](TNewTypeDlg& d) {
                FocusAndType(d.NameEdit, name);
                PressOK(d);
            });
        }
        QCOMPARE(messages(), QStringList{"Error: Type TNewType already exists !"});
        QCOMPARE(Items(w().TypeComboBox).mid(kBuiltIns),
                 (QStringList{"", "Integer", "TProp", "tnewtype", "TNewType"}));
        QCOMPARE(w().TypeComboBox->currentIndex(), w().TypeComboBox->count() - 1);
    }

    // Cancel creates nothing and leaves the type box alone.
    void cancelCreatesNothing() {
        w().TypeComboBox->setCurrentIndex(3);
        NewType([](TNewTypeDlg& d) {
            FocusAndType(d.NameEdit, "TCancelled");
            QTest::keyClick(d.NameEdit, Qt::Key_Escape);
        });
        NewType([](TNewTypeDlg& d) { d.close(); });
        QCOMPARE(TypeCount(), 0);
        QCOMPARE(w().TypeComboBox->count(), kBuiltIns);
        QCOMPARE(w().TypeComboBox->currentIndex(), 3);
        QCOMPARE(messages(), QStringList());
        QCOMPARE(driver().Opened, 2);
    }

    // F1 inside the dialog opens the dialog's topics only, not the window's.
    void f1InTheDialog() {
        fp_->help.Calls.clear();
        NewType([](TNewTypeDlg& d) {
            // The driver answers once the dialog shows; the focus may arrive a moment later.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.OKBtn));
            QTest::keyClick(d.OKBtn, Qt::Key_F1);
            d.TypeComboBox->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            PressCancel(d);
        });
        QCOMPARE(fp_->help.Calls.size(), 2);
        QCOMPARE(fp_->help.Calls[0].Data, 3000ul);
        QCOMPARE(fp_->help.Calls[1].Data, 3010ul);
    }

    // The Help button opens the dialog's topic and leaves the dialog open.
    void helpButtonOpensTheDialogsTopic() {
        fp_->help.Calls.clear();
        bool openAfterHelp = false;
        NewType([&](TNewTypeDlg& d) {
            QTest::mouseClick(d.HelpBtn, Qt::LeftButton);
            openAfterHelp = d.isVisible();
            PressCancel(d);
        });
        QVERIFY(openAfterHelp);
        QCOMPARE(fp_->help.Calls.size(), 1);
        QCOMPARE(fp_->help.Calls[0].File, kHelpFile);
        QCOMPARE(fp_->help.Calls[0].Command, unsigned(HELP_CONTEXT));
        QCOMPARE(fp_->help.Calls[0].Data, 3000ul);
        QCOMPARE(TypeCount(), 0);
    }

    // Delete This Type asks first, then takes the type out of the list and the type box; the
    // properties of that type keep it. Only a user-defined entry can be deleted.
    void deleteThisType() {
        const QString refusal = "You can only delete a type you created !";
        CreateType("TKind", 1, "Big, Small");
        CreateType("Integer", 4, "Int64");  // a user type that shares a built-in name
        CreateType("TSize", 4, "0..99");
        NewProperty("Kind", "TKind");
        TProperty* kind = w().Description.CurrentProperty;

        // Nothing selected, and a built-in name (even one that a user type shares): refused.
        w().TypeComboBox->setCurrentIndex(-1);
        QTest::mouseClick(w().DeleteThisTypeButton, Qt::LeftButton);
        w().TypeComboBox->setCurrentIndex(1);
        QTest::mouseClick(w().DeleteThisTypeButton, Qt::LeftButton);
        QCOMPARE(messages(), (QStringList{refusal, refusal}));
        QCOMPARE(fp_->dialogs.ConfirmTexts, QStringList());
        QCOMPARE(TypeCount(), 3);

        // No keeps the type.
        w().TypeComboBox->setCurrentIndex(kBuiltIns);
        fp_->dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::No);
        QTest::mouseClick(w().DeleteThisTypeButton, Qt::LeftButton);
        QCOMPARE(fp_->dialogs.ConfirmTexts, QStringList{"Are you sure you want to delete TKind ?"});
        QCOMPARE(TypeCount(), 3);

        fp_->dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        QTest::mouseClick(w().DeleteThisTypeButton, Qt::LeftButton);
        QCOMPARE(TypeCount(), 2);
        QCOMPARE(TypeAt(0)->Name, std::string("Integer"));
        QCOMPARE(TypeAt(1)->Name, std::string("TSize"));
        QCOMPARE(Items(w().TypeComboBox).mid(kBuiltIns), (QStringList{"Integer", "TSize"}));
        QCOMPARE(w().TypeComboBox->currentIndex(), -1);
        QCOMPARE(kind->PropType, std::string("TKind"));
        w().GenerateCodeMenuItem->trigger();  // stores the panel
        QCOMPARE(kind->PropType, std::string("TKind"));
        QVERIFY(!w().CodeMemo->toPlainText().contains("TKind ="));

        // The user's "Integer" behind the built-in names can go too.
        w().TypeComboBox->setCurrentIndex(kBuiltIns);
        fp_->dialogs.ConfirmAnswers.enqueue(ConfirmAnswer::Yes);
        QTest::mouseClick(w().DeleteThisTypeButton, Qt::LeftButton);
        QCOMPARE(Items(w().TypeComboBox).mid(kBuiltIns), QStringList{"TSize"});
        QCOMPARE(TypeCount(), 1);
        QCOMPARE(w().TypeComboBox->itemText(1), QString("Integer"));
        QCOMPARE(messages(), (QStringList{refusal, refusal}));
    }

    // Selecting the new entry is no pick: the current property keeps its type and default until the
    // panel is stored.
    void newEntryIsSelectedWithoutThePanelReacting() {
        NewProperty("Size", "Integer");
        w().DefaultEdit->setText("10");
        TProperty* size = w().Description.CurrentProperty;
        QVERIFY(size);
        QCOMPARE(size->PropType, std::string("Integer"));

        CreateType("TSize", 4, "0..99");
        QCOMPARE(w().TypeComboBox->currentText(), QString("TSize"));
        QCOMPARE(size->PropType, std::string("Integer"));
        QCOMPARE(w().DefaultEdit->text(), QString("10"));

        w().GenerateCodeMenuItem->trigger();  // stores the panel first
        QCOMPARE(size->PropType, std::string("TSize"));
        QVERIFY(w().CodeMemo->toPlainText().contains("    Property Size: TSize read FSize write FSize;"));
    }

    // End to end: one type of each kind and properties of them, entered through the window and the
    // dialog, generated by Generate Code; the unit compiles. A record cannot be the type of a
    // published property, so the record type is declared but used by none.
    void generatedUnitCompiles() {
        w().ComponentNameEdit->setText("TKindBox");
        CreateType("TShade", 1, "shRed, shGreen, shBlue");
        CreateType("TShades", 0, "TShade");
        CreateType("TSpot", 2, "    X: Integer;\n\n    Y: Integer;");
        CreateType("TThing", 3, "ThingUnit");
        CreateType("TCount", 4, "0..99");
        NewProperty("Shade", "TShade");
        NewProperty("Shades", "TShades");
        NewProperty("Thing", "TThing");
        NewProperty("Count", "TCount");
        w().GenerateCodeMenuItem->trigger();
        QCOMPARE(messages(), QStringList());

        const std::string unit = ToAnsi(w().CodeMemo->toPlainText());
        const QString text = w().CodeMemo->toPlainText();
        for (const char* line :
             {"  ThingUnit, ", "  TShade = (shRed, shGreen, shBlue);", "  TShades = set of TShade;",
              "  TSpot = record\n    X: Integer;\n\n    Y: Integer;\n  end;",
              "  {--- TThing is defined externally ---}", "  TCount = 0..99;"})
            QVERIFY2(text.contains(QString::fromLatin1(line)), line);

        const auto r = CompileUnit(Target::Delphi5, "KindBox", unit);
        QVERIFY2(r.ExitCode == 0, r.Output.c_str());
    }
};

}  // namespace wfold::test

using wfold::test::TypeCommandsTest;
WFOLD_UI_TEST(TypeCommandsTest)
#include "test_type_commands.moc"
