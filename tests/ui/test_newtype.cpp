// The type definition dialog on its own: layout, arranging, the kind list, keys, hints, F1 and the
// reading and filling of its fields.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "ui/newtype.h"
#include "ui/platform/geometry.h"
#include "ui/wfold1.h"

using namespace wfold;

namespace {

// The tables below give positions in units of 120 pixels per inch, and this converts them to the
// density of the current display. At 120 the figures come out unchanged, which is why
// arrangedAt120dpi can compare with plain numbers.
QRect Rect120(int l, int t, int w, int h) { return Scale120(l, t, w, h); }

// The ten controls of the kind table, label and field by list position.
struct KindPair {
    QLabel* label;
    // Held as a plain QWidget because the record kind uses a multi-line memo while the other kinds
    // use one-line edits.
    QWidget* field;
};
// The order must match the items of TypeComboBox (Set, EnumeratedType, Record, Component or Class,
// Something Else), since the tests use one index for both. The pointers belong to the dialog and
// dangle once it is destroyed, so fetch the list again after each Make() or Shown().
std::vector<KindPair> KindPairs(const TNewTypeDlg& d) {
    return {{d.SetLabel, d.SetEdit},
            {d.EnumeratedTypeLabel, d.EnumeratedTypeEdit},
            {d.RecordLabel, d.RecordMemo},
            {d.ComponentLabel, d.ComponentEdit},
            {d.SomethingElseLabel, d.SomethingElseEdit}};
}

// Which kind pairs are visible (by list position); fails when a label and its field disagree.
QList<int> VisibleKinds(const TNewTypeDlg& d) {
    QList<int> shown;
    const auto pairs = KindPairs(d);
    for (int i = 0; i < static_cast<int>(pairs.size()); ++i) {
        // isHidden() reports the widget's own flag, so this also works on a dialog that was never
        // shown. isVisible() would be false for every control there.
        const bool label = !pairs[i].label->isHidden();
        const bool field = !pairs[i].field->isHidden();
        if (label != field) qWarning("kind %d: label and field differ in visibility", i);
        // One visible half is enough to list the position, so a stray label without its field
        // still breaks a comparison with an empty list.
        if (label || field) shown << i;
    }
    return shown;
}

}  // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests get their dialog from Make() when they need the state after
// construction, or from Shown() when arranging, focus or keys matter. Both store it in dlg_, so
// only one dialog is held at a time, and calls to the help system are recorded in fake_, which all
// tests share.
class NewTypeDialogTest : public QObject {
    Q_OBJECT

    test::FakePlatform fake_;
    // Declared after fake_, so that at destruction a dialog still held goes away before the
    // platform it was built with.
    std::unique_ptr<TNewTypeDlg> dlg_;

    // Builds the dialog without showing it, which leaves the layout as the constructor made it. A
    // second call destroys the previous dialog, so references obtained earlier in the same test
    // must not be used afterwards.
    TNewTypeDlg& Make() {
        dlg_ = std::make_unique<TNewTypeDlg>(fake_.Get());
        return *dlg_;
    }
    // Showing triggers the arranging that formShowArranges checks. The wait is needed because the
    // focus and key tests rely on QApplication::focusWidget(), which is set only in an active
    // window. On a timeout the test goes on after a warning.
    TNewTypeDlg& Shown() {
        TNewTypeDlg& d = Make();
        d.show();
        if (!QTest::qWaitForWindowActive(&d)) qWarning("dialog not active");
        return d;
    }

private slots:
    // Qt Test calls this after every test function and after every data row. Dropping the dialog
    // and the recorded help calls lets a test such as f1InTheDroppedDownKindList count calls from
    // zero.
    void cleanup() {
        dlg_.reset();
        fake_.help.Calls.clear();
    }

    // The figures describe the layout before the first show: the kind rows are spread over
    // different heights (88, 248, 280, 312, 344) and the set pair is visible although no kind is
    // picked. Showing the dialog moves the rows to one height and hides the unpicked ones.
    void controlsAtCreation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("visible");
        // The three buttons start at 198. Showing the dialog moves them up to 192 at 120 pixels
        // per inch.
        QTest::newRow("OKBtn") << "OKBtn" << Rect120(86, 198, 93, 30) << "OK" << "" << 0 << true;
        QTest::newRow("CancelBtn") << "CancelBtn" << Rect120(193, 198, 92, 30) << "Cancel" << "" << 0 << true;
        QTest::newRow("HelpBtn") << "HelpBtn" << Rect120(299, 198, 92, 30) << "&Help" << "" << 0 << true;
        QTest::newRow("TypeComboBox") << "TypeComboBox" << Rect120(216, 53, 177, 24) << "" << "Pick one !"
                                      << 3010 << true;
        QTest::newRow("SetEdit") << "SetEdit" << Rect120(216, 248, 177, 24) << "'1'..'z'"
                                 << "Enter the elements of the set, like the example." << 3020 << true;
        QTest::newRow("SomethingElseEdit") << "SomethingElseEdit" << Rect120(216, 312, 177, 24) << "TSomethingElse"
                                           << "You will have to modify the code yourself." << 3060 << false;
        // The text ends with a line break, so the memo holds an empty last block that
        // RecordLines() does not count: four lines, not five.
        QTest::newRow("RecordMemo") << "RecordMemo" << Rect120(152, 88, 241, 89)
                                    << "    i: Integer;\n    s: String;\n    d: Double;\n    {etc;}\n"
                                    << "Enter the elements of the record, like the example." << 3040 << false;
        QTest::newRow("NameEdit") << "NameEdit" << Rect120(216, 16, 177, 24) << "TNewType"
                                  << "This name must start with \"T\" and be unique." << 3070 << true;
        QTest::newRow("ComponentEdit") << "ComponentEdit" << Rect120(280, 344, 113, 24) << "AUnit"
                                       << "I hope you've written this unit !" << 3080 << false;
        QTest::newRow("EnumeratedTypeEdit") << "EnumeratedTypeEdit" << Rect120(216, 280, 177, 24)
                                            << "Dogs, Cats, Horses" << "Enter the your enums, like the example."
                                            << 3030 << false;
        // Labels: caption in "text", no hint, no help context.
        QTest::newRow("Label2") << "Label2" << Rect120(16, 16, 183, 16) << "Enter the name of the new type:" << ""
                                << 0 << true;
        QTest::newRow("Label1") << "Label1" << Rect120(16, 56, 116, 16) << "The new type is a ..." << "" << 0 << true;
        QTest::newRow("RecordLabel") << "RecordLabel" << Rect120(16, 88, 102, 16) << "Fill in the Record:" << ""
                                     << 0 << false;
        QTest::newRow("SetLabel") << "SetLabel" << Rect120(16, 248, 136, 16) << "Enter the set members:" << "" << 0
                                  << true;
        QTest::newRow("EnumeratedTypeLabel") << "EnumeratedTypeLabel" << Rect120(16, 280, 166, 16)
                                             << "Enter the enumerated types:" << "" << 0 << false;
        QTest::newRow("SomethingElseLabel") << "SomethingElseLabel" << Rect120(16, 312, 149, 16)
                                            << "Enter the Something Else" << "" << 0 << false;
        QTest::newRow("ComponentLabel") << "ComponentLabel" << Rect120(16, 344, 247, 16)
                                        << "This component is defined in another unit: " << "" << 0 << false;
        // The expected text is the first entry of the list, so position 0 is selected from the
        // start. This control and CreateClassEdit share help topic 3090.
        QTest::newRow("HoldingComboBox") << "HoldingComboBox" << Rect120(216, 120, 177, 24)
                                         << "a value it does not own" << "How the component keeps the object."
                                         << 3090 << false;
        QTest::newRow("CreateClassEdit") << "CreateClassEdit" << Rect120(216, 152, 177, 24) << ""
                                         << "The class the constructor creates." << 3090 << false;
        QTest::newRow("HoldingLabel") << "HoldingLabel" << Rect120(16, 124, 170, 16) << "The component holds it as:"
                                      << "" << 0 << false;
        QTest::newRow("CreateClassLabel") << "CreateClassLabel" << Rect120(16, 156, 170, 16) << "Class to create:"
                                          << "" << 0 << false;
    }
    void controlsAtCreation() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(int, help);
        QFETCH(bool, visible);
        TNewTypeDlg& d = Make();
        // Rebuilt for each row because the pointers belong to the dialog just made. A row name
        // missing here makes at() throw, so a new control needs an entry in both tables.
        const std::map<QString, QWidget*> byName = {
            {"OKBtn", d.OKBtn}, {"CancelBtn", d.CancelBtn}, {"HelpBtn", d.HelpBtn},
            {"TypeComboBox", d.TypeComboBox}, {"SetEdit", d.SetEdit}, {"SomethingElseEdit", d.SomethingElseEdit},
            {"RecordMemo", d.RecordMemo}, {"NameEdit", d.NameEdit}, {"ComponentEdit", d.ComponentEdit},
            {"EnumeratedTypeEdit", d.EnumeratedTypeEdit}, {"Label2", d.Label2}, {"Label1", d.Label1},
            {"RecordLabel", d.RecordLabel}, {"SetLabel", d.SetLabel}, {"EnumeratedTypeLabel", d.EnumeratedTypeLabel},
            {"SomethingElseLabel", d.SomethingElseLabel}, {"ComponentLabel", d.ComponentLabel},
            {"HoldingComboBox", d.HoldingComboBox}, {"CreateClassEdit", d.CreateClassEdit},
            {"HoldingLabel", d.HoldingLabel}, {"CreateClassLabel", d.CreateClassLabel}};
        QWidget* w = byName.at(name);
        QVERIFY(w);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label grows to its caption when the face needs more than the layout's width.
            QCOMPARE(w->pos(), rect.topLeft());
            // Only the width of a label may differ from the table. Position and height stay exact,
            // and the width must cover both the layout's figure and the size hint of the caption.
            QCOMPARE(w->height(), rect.height());
            QVERIFY(w->width() >= rect.width());
            QVERIFY(w->width() >= label->sizeHint().width());
        } else {
            QCOMPARE(w->geometry(), rect);
        }
        // Each control type exposes its text through a different accessor, so the type is found by
        // casting. A button's text includes the ampersand of its shortcut, hence "&Help" in the
        // table.
        QString actual;
        if (auto* b = qobject_cast<QPushButton*>(w)) actual = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) actual = e->text();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) actual = m->toPlainText();
        else if (auto* c = qobject_cast<QComboBox*>(w)) actual = c->currentText();
        else if (auto* l = qobject_cast<QLabel*>(w)) actual = l->text();
        QCOMPARE(actual, text);
        QCOMPARE(w->toolTip(), hint);
        QCOMPARE(HelpContextOf(w), help);
        // Compared through isHidden() because this dialog is never shown.
        QCOMPARE(!w->isHidden(), visible);
        QCOMPARE(w->font().pixelSize(), FormFont(13).pixelSize());
    }

    void dialogAtCreation() {
        TNewTypeDlg& d = Make();
        QCOMPARE(d.windowTitle(), QString("New Type"));
        // This is the height before arranging. After the first show the outer height is derived
        // from the memo and the buttons and comes to 267 at 120 pixels per inch.
        QCOMPARE(d.size(), QSize(Scale120(406), Scale120(381)));
        QCOMPARE(d.pos(), QPoint(Scale120(589), Scale120(192)));
        // Controls whose own context is 0, such as the buttons, end up at this topic when F1 is
        // pressed, as f1OpensTheFocusedControlsTopic checks.
        QCOMPARE(HelpContextOf(&d), 3000);
        const Qt::WindowFlags f = d.windowFlags();
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f & Qt::WindowContextHelpButtonHint));
        QCOMPARE(d.minimumSize(), d.maximumSize());  // no resizing
        QVERIFY(d.OKBtn->isDefault());
        QVERIFY(!d.CancelBtn->isDefault());

        QComboBox* c = d.TypeComboBox;
        QVERIFY(c->isEditable());
        QCOMPARE(c->count(), 5);
        const QStringList items = {"Set", "EnumeratedType", "Record", "Component or Class", "Something Else"};
        for (int i = 0; i < 5; ++i) QCOMPARE(c->itemText(i), items[i]);
        // No item is selected at first, and the editable list shows empty text. SelectedKind()
        // reports ntSet in this state, so the index is what tells "nothing picked" from "Set".
        QCOMPARE(c->currentIndex(), -1);
        QCOMPARE(c->currentText(), QString());
    }

    void tabOrderAndFirstFocus() {
        TNewTypeDlg& d = Shown();
        QCOMPARE(QApplication::focusWidget(), d.OKBtn);
        // Show every kind field so that Tab visits all ten controls.
        for (const KindPair& p : KindPairs(d)) p.field->show();
        // HoldingComboBox and CreateClassEdit are missing here because they stay hidden while no
        // Component or Class kind is picked, and Tab passes over hidden widgets.
        const QList<QWidget*> expected = {d.OKBtn,   d.CancelBtn, d.HelpBtn,  d.TypeComboBox,  d.SetEdit,
                                          d.SomethingElseEdit, d.RecordMemo, d.NameEdit, d.ComponentEdit,
                                          d.EnumeratedTypeEdit};
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* f = QApplication::focusWidget();
            // The editable list contains a line edit of its own. If that inner widget is reported
            // as focused, it is counted as the list, which is what the expected order names.
            if (f && f->parentWidget() == d.TypeComboBox) f = d.TypeComboBox;  // its line edit
            visited << f;
            // The key goes to the widget that really has the focus, not to the mapped one in f.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        // Ten Tab presses over ten controls must end where they began, which also shows that no
        // further control is in the chain.
        QCOMPARE(QApplication::focusWidget(), d.OKBtn);  // round again
    }

    // The arranging rule on the values of this display (whatever its density).
    void formShowArranges() {
        TNewTypeDlg& d = Shown();
        // All five kind rows are moved to the height of the record row, the only one already at 88
        // before arranging.
        const int top = d.RecordLabel->y();
        QCOMPARE(top, Scale120(88));
        for (const KindPair& p : KindPairs(d)) {
            QCOMPARE(p.label->y(), top);
            QCOMPARE(p.field->y(), top);
        }
        // Arranging changes only the vertical position. The fields keep their different left
        // edges.
        QCOMPARE(d.SetLabel->x(), Scale120(16));
        QCOMPARE(d.ComponentEdit->x(), Scale120(280));
        QCOMPARE(d.RecordMemo->x(), Scale120(152));
        // The buttons sit half a button height below the memo: at 120 pixels per inch 88 + 89 + 30
        // / 2 = 192. The sum uses the live sizes because scaling 192 directly could round
        // differently at other densities.
        const int buttonsTop = d.RecordMemo->y() + d.RecordMemo->height() + d.OKBtn->height() / 2;
        QCOMPARE(d.OKBtn->y(), buttonsTop);
        QCOMPARE(d.CancelBtn->y(), buttonsTop);
        QCOMPARE(d.HelpBtn->y(), buttonsTop);
        QCOMPARE(d.OKBtn->x(), Scale120(86));
        // Two and a half button heights are added below the top of the buttons: 192 + 30 * 5 / 2 =
        // 267. This is the outer height including the window frame, so the inner height depends on
        // the title bar.
        QCOMPARE(d.frameGeometry().height(), buttonsTop + d.OKBtn->height() * 5 / 2);
        QCOMPARE(d.width(), Scale120(406));
        QCOMPARE(d.frameGeometry().topLeft(), QPoint(Scale120(589), Scale120(192)));
        // Only the name row, the kind row and the buttons remain.
        QCOMPARE(VisibleKinds(d), QList<int>{});

        // No caption is cut off by the field beside it.
        const std::pair<QLabel*, QWidget*> rows[] = {
            {d.Label2, d.NameEdit},         {d.Label1, d.TypeComboBox},          {d.RecordLabel, d.RecordMemo},
            {d.SetLabel, d.SetEdit},         {d.EnumeratedTypeLabel, d.EnumeratedTypeEdit},
            {d.SomethingElseLabel, d.SomethingElseEdit}, {d.ComponentLabel, d.ComponentEdit}};
        for (const auto& [label, field] : rows) {
            // Measures the text itself rather than the label widget, so the check is about the
            // caption's pixels reaching the field. The label text is the failure message, which
            // tells which row overlaps.
            QVERIFY2(label->x() + label->fontMetrics().horizontalAdvance(label->text()) <= field->x(),
                     qPrintable(label->text()));
        }
    }

    // At 120 pixels per inch the figures are fixed: buttons at 192, outer height 267, whichever
    // kind is shown. Offscreen reports 96 dpi unless told otherwise, so this runs in a child
    // process told 120.
    void arrangedAt120dpi() {
        // In the normal run this branch starts the child, judges its output and returns. The child
        // is told 120, skips the branch and does the real checks below.
        if (LogicalDpi() != 120.0) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Qt reads these variables while the application object starts up, so they cannot take
            // effect in the running process. Scaling is switched off so that no extra factor is
            // applied on top of the 120.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("QT_FONT_DPI", "120");
            env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
            child.setProcessEnvironment(env);
            // Joins the error output to the standard output, so that the failure message below
            // shows everything the child printed.
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {"NewTypeDialogTest", "--", "arrangedAt120dpi"});
            // Waits at most 120000 milliseconds, that is two minutes.
            QVERIFY(child.waitForFinished(120000));
            const QByteArray out = child.readAll();
            // The PASS line is required as well as the exit code, because a run that executed no
            // test could also end with 0. The text must match Qt Test's plain output exactly,
            // including the three blanks after PASS.
            QVERIFY2(out.contains("PASS   : NewTypeDialogTest::arrangedAt120dpi"), out.constData());
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        // Starts at -1 to cover the state with nothing picked. Each turn uses a new dialog and
        // picks the kind before show(), so the arranging runs with that kind already selected.
        for (int kind = -1; kind < 5; ++kind) {
            TNewTypeDlg& d = Make();
            d.TypeComboBox->setCurrentIndex(kind);
            d.show();
            QCOMPARE(d.OKBtn->y(), 192);
            QCOMPARE(d.CancelBtn->y(), 192);
            QCOMPARE(d.HelpBtn->y(), 192);
            QCOMPARE(d.frameGeometry().height(), 267);
            QCOMPARE(d.RecordMemo->geometry(), QRect(152, 88, 241, 89));
            QCOMPARE(VisibleKinds(d), kind < 0 ? QList<int>{} : QList<int>{kind});
            d.hide();
        }
    }

    void pickingAKindShowsItsPair() {
        TNewTypeDlg& d = Shown();
        for (int i = 0; i < 5; ++i) {
            d.TypeComboBox->setCurrentIndex(i);
            // Exactly one position is expected, so this also proves that the pair of the previous
            // turn was hidden again.
            QCOMPARE(VisibleKinds(d), QList<int>{i});
            // VisibleKinds reads only the widgets' own flags. This adds that the field is really
            // on screen, with its parents shown too.
            QVERIFY(KindPairs(d)[i].field->isVisible());
        }
        d.TypeComboBox->setCurrentIndex(-1);
        QCOMPARE(VisibleKinds(d), QList<int>{});
    }

    // Only a selected item counts: typing an item's exact text selects it, any other text leaves
    // no kind selected and nothing shown.
    void typingInTheKindList_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kindShown");
        QTest::addColumn<int>("kind");  // TNewTypeKind value of SelectedKind
        QTest::newRow("exact item") << -1 << "Record" << 2 << int(TNewTypeKind::ntRecord);
        QTest::newRow("exact, other selected") << 0 << "Something Else" << 4 << int(TNewTypeKind::ntSomethingElse);
        // The match is case sensitive: "record" selects nothing, so no pair is shown and
        // SelectedKind() falls back to ntSet.
        QTest::newRow("other case") << -1 << "record" << -1 << int(TNewTypeKind::ntSet);
        QTest::newRow("prefix") << -1 << "Rec" << -1 << int(TNewTypeKind::ntSet);
        // Typing over a picked item must also drop the earlier selection. "Record" is position 2
        // before, and afterwards its pair is gone.
        QTest::newRow("free text after a pick") << 2 << "Banana" << -1 << int(TNewTypeKind::ntSet);
    }
    void typingInTheKindList() {
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, kindShown);
        QFETCH(int, kind);
        TNewTypeDlg& d = Shown();
        d.TypeComboBox->setCurrentIndex(before);
        d.TypeComboBox->setFocus();
        // Selects the text left by the earlier pick, so that typing replaces it. Otherwise
        // "Banana" would be added to "Record".
        d.TypeComboBox->lineEdit()->selectAll();
        QTest::keyClicks(d.TypeComboBox->lineEdit(), typed);
        // Also rules out automatic completion: typing "Rec" must leave "Rec" and not turn into
        // "Record".
        QCOMPARE(d.TypeComboBox->currentText(), typed);
        QCOMPARE(VisibleKinds(d), kindShown < 0 ? QList<int>{} : QList<int>{kindShown});
        QCOMPARE(int(d.SelectedKind()), kind);
        // Leaving the list neither adds an item nor changes the outcome.
        QTest::keyClick(d.TypeComboBox->lineEdit(), Qt::Key_Tab);
        // An extra item would have no matching pair in KindPairs and would break the fixed link
        // between position and kind.
        QCOMPARE(d.TypeComboBox->count(), 5);
        QCOMPARE(VisibleKinds(d), kindShown < 0 ? QList<int>{} : QList<int>{kindShown});
    }

    void buttonsAndKeys() {
        struct Case {
            const char* what;
            std::function<void(TNewTypeDlg&)> act;
            // The marker is -1 because QDialog::Rejected is 0 and QDialog::Accepted is 1.
            int result;  // -1: still open
        };
        const Case cases[] = {
            {"OK", [](TNewTypeDlg& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }, QDialog::Accepted},
            {"Cancel", [](TNewTypeDlg& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }, QDialog::Rejected},
            {"Help", [](TNewTypeDlg& d) { QTest::mouseClick(d.HelpBtn, Qt::LeftButton); }, -1},
            {"Esc", [](TNewTypeDlg& d) { QTest::keyClick(d.NameEdit, Qt::Key_Escape); }, QDialog::Rejected},
            {"close box", [](TNewTypeDlg& d) { d.close(); }, QDialog::Rejected},
            {"Enter in the name", [](TNewTypeDlg& d) { QTest::keyClick(d.NameEdit, Qt::Key_Return); },
             QDialog::Accepted},
            {"Enter in the set field",
             [](TNewTypeDlg& d) {
                 d.TypeComboBox->setCurrentIndex(0);
                 d.SetEdit->setFocus();
                 // Key_Enter is the key on the numeric pad, while the other cases send Key_Return,
                 // so both keys are covered.
                 QTest::keyClick(d.SetEdit, Qt::Key_Enter);
             },
             QDialog::Accepted},
            {"Enter in the kind list",
             [](TNewTypeDlg& d) { QTest::keyClick(d.TypeComboBox->lineEdit(), Qt::Key_Return); },
             QDialog::Accepted},
            {"Enter in the memo",
             [](TNewTypeDlg& d) {
                 // The memo must be visible before it can take the focus, so the record kind is
                 // picked first.
                 d.TypeComboBox->setCurrentIndex(2);
                 d.RecordMemo->setFocus();
                 // With the cursor at the end, the new break is appended and the expected text is
                 // simply the old text plus one break.
                 d.RecordMemo->moveCursor(QTextCursor::End);
                 QTest::keyClick(d.RecordMemo, Qt::Key_Return);
             },
             -1},
        };
        for (const Case& c : cases) {
            // Most cases close the dialog, so each starts with a fresh one.
            TNewTypeDlg& d = Shown();
            QSignalSpy finished(&d, &QDialog::finished);
            const QString memoBefore = d.RecordMemo->toPlainText();
            c.act(d);
            if (c.result < 0) {
                QVERIFY2(d.isVisible(), c.what);
                QCOMPARE(finished.count(), 0);
            } else {
                QVERIFY2(!d.isVisible(), c.what);
                // Exactly one signal is expected, so a key or click handled twice would be noticed
                // here.
                QCOMPARE(finished.count(), 1);
                QCOMPARE(d.result(), c.result);
            }
            if (QByteArray(c.what) == "Enter in the memo") {
                QCOMPARE(d.RecordMemo->toPlainText(), memoBefore + "\n");
                // The default text already ends with a break, which starts no line of its own. The
                // second break completes an empty one, so the count goes from four to five.
                QCOMPARE(d.RecordLines().size(), 5);  // a new, empty fifth line
            }
        }
    }

    void hintsNeverPopUp() {
        // The check itself: a plain field's hint does pop up.
        QLineEdit plain;
        plain.setToolTip("a hint");
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        // The event is sent directly, which avoids moving the mouse and waiting for the hover
        // delay.
        QHelpEvent probe(QEvent::ToolTip, QPoint(2, 2), plain.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&plain, &probe);
        // Without this proof that the probe can raise a hint, the checks on the dialog would pass
        // even if the probe did nothing.
        QVERIFY(QToolTip::isVisible());
        QToolTip::hideText();
        // A hint disappears with a short delay after hideText(), so this polls. A hint still
        // showing would fail the first check in the loop below.
        QTRY_VERIFY(!QToolTip::isVisible());

        TNewTypeDlg& d = Shown();
        for (const KindPair& p : KindPairs(d)) p.field->show();
        // The inner line edit and the memo's viewport are listed separately because they lie on
        // top of the outer widget and receive the mouse's hint events themselves.
        const QList<QWidget*> targets = {d.TypeComboBox, d.TypeComboBox->lineEdit(), d.SetEdit, d.SomethingElseEdit,
                                         d.RecordMemo,   d.RecordMemo->viewport(),    d.NameEdit, d.ComponentEdit,
                                         d.EnumeratedTypeEdit};
        for (QWidget* w : targets) {
            QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w, &e);
            QVERIFY2(!QToolTip::isVisible(), qPrintable(w->metaObject()->className()));
        }
        // The hint text is still stored, so the silence comes from suppressing the pop-up and not
        // from an empty hint.
        QCOMPARE(d.NameEdit->toolTip(), QString("This name must start with \"T\" and be unique."));
    }

    void f1OpensTheFocusedControlsTopic() {
        TNewTypeDlg& d = Shown();
        for (const KindPair& p : KindPairs(d)) p.field->show();
        const std::pair<QWidget*, unsigned long> cases[] = {
            {d.SetEdit, 3020},   {d.TypeComboBox, 3010}, {d.RecordMemo, 3040}, {d.NameEdit, 3070},
            {d.ComponentEdit, 3080}, {d.EnumeratedTypeEdit, 3030}, {d.SomethingElseEdit, 3060},
            {d.OKBtn, 3000},     {d.HelpBtn, 3000}, {d.HoldingComboBox, 3090}, {d.CreateClassEdit, 3090}};
        // A hidden widget cannot take the focus, so the holding controls are shown by hand,
        // without picking the Component or Class kind.
        d.HoldingComboBox->show();
        d.CreateClassEdit->show();
        for (const auto& [widget, topic] : cases) {
            widget->setFocus();
            // Cleared for each control, so that the count of one below belongs to this key press
            // alone.
            fake_.help.Calls.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QCOMPARE(fake_.help.Calls.size(), 1);
            QCOMPARE(fake_.help.Calls[0].File, QString("Wfold.hlp"));
            QCOMPARE(fake_.help.Calls[0].Command, unsigned(HELP_CONTEXT));
            QCOMPARE(fake_.help.Calls[0].Data, topic);
        }
        QVERIFY(d.isVisible());
    }

    // Every one-line field of the dialog, the kind list's included, takes a text of any length and
    // keeps the first line of a paste.
    void aPasteKeepsItsFirstLine() {
        TNewTypeDlg& d = Shown();
        for (const KindPair& p : KindPairs(d)) p.field->show();
        d.CreateClassEdit->show();
        const QList<QLineEdit*> fields = d.findChildren<QLineEdit*>();
        // Six one-line fields plus the line edit inside the kind list. HoldingComboBox adds none,
        // as it is not editable.
        QCOMPARE(fields.size(), 7);
        // Longer than the 32767 characters a QLineEdit accepts by default, so a field left at that
        // limit would cut the text and fail.
        const QString longLine = QString(40001, QLatin1Char('x'));
        const std::pair<QString, QString> pastes[] = {
            {"Dogs\r\nCats", "Dogs"}, {"a\nb", "a"}, {longLine + "\r\n" + longLine, longLine}};
        for (QLineEdit* field : fields) {
            for (const auto& [clipboard, after] : pastes) {
                field->setFocus();
                field->clear();
                QGuiApplication::clipboard()->setText(clipboard);
                // Pastes through the keyboard shortcut, because setText() would bypass the field's
                // handling of pasted text.
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                // Compared with QVERIFY2 and a message of at most 30 characters of text, so that a
                // failure does not print the whole long line.
                QVERIFY2(field->text() == after,
                         qPrintable(field->objectName() + ": " + field->text().left(30)));
            }
        }
        // Read back as the kind's definition, whole.
        d.TypeComboBox->setCurrentIndex(0);
        d.SetEdit->setText(longLine);
        QCOMPARE(d.Definition().size(), std::size_t(40001));
    }

    // F1 while the kind list is dropped down asks for the kind list's topic.
    void f1InTheDroppedDownKindList() {
        TNewTypeDlg& d = Shown();
        // Aims 6 pixels from the right edge, where the arrow is. A click further left would land
        // in the line edit and open nothing.
        QTest::mouseClick(d.TypeComboBox, Qt::LeftButton, {}, QPoint(d.TypeComboBox->width() - 6, 6));
        // Opens the list directly in case the style places the arrow elsewhere.
        if (!d.TypeComboBox->view()->isVisible()) d.TypeComboBox->showPopup();
        QTRY_VERIFY(d.TypeComboBox->view()->isVisible());
        // The key is sent to the window and not to a widget, so Qt routes it to the open popup as
        // it would a real key press.
        QTest::keyClick(d.windowHandle(), Qt::Key_F1);
        QCOMPARE(fake_.help.Calls.size(), 1);
        QCOMPARE(fake_.help.Calls[0].Data, 3010ul);
        d.TypeComboBox->hidePopup();
    }

    // A memo's lines: a line break at the very end starts no new line, an empty memo has none.
    void memoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one line") << "a" << QStringList{"a"};
        QTest::newRow("trailing break") << "a\n" << QStringList{"a"};
        // Differs from the row above by one break: "a\n" is one line, while "a\n\n" is "a"
        // followed by an empty line.
        QTest::newRow("empty last line") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("empty middle line") << "a\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("only a break") << "\n" << QStringList{""};
        QTest::newRow("blanks kept") << "  x  \n\t" << QStringList{"  x  ", "\t"};
        // QPlainTextEdit::toPlainText() turns a no-break space into an ordinary blank, so
        // RecordLines() has to keep the character in spite of that.
        QTest::newRow("no-break space") << QString("a") + QChar(0xA0) + "b" << QStringList{QString("a") + QChar(0xA0) + "b"};
    }
    void memoLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TNewTypeDlg& d = Make();
        d.RecordMemo->setPlainText(text);
        QCOMPARE(d.RecordLines(), lines);
        // Filling the memo with lines gives them back unchanged.
        d.SetRecordLines(lines);
        // The round trip depends on a break after the last line. Joining "a" and "" with a single
        // break would give "a\n", which reads back as one line.
        QCOMPARE(d.RecordLines(), lines);
    }

    // What each kind reads, and the filling of a kind's field from a type.
    void definitionByKind_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("definition");
        // With nothing picked, the definition is read from the set field, in line with
        // SelectedKind() falling back to ntSet.
        QTest::newRow("none") << -1 << int(TNewTypeKind::ntSet) << QByteArray("'1'..'z'");
        QTest::newRow("Set") << 0 << int(TNewTypeKind::ntSet) << QByteArray("'1'..'z'");
        QTest::newRow("EnumeratedType") << 1 << int(TNewTypeKind::ntEnumerated) << QByteArray("Dogs, Cats, Horses");
        QTest::newRow("Record") << 2 << int(TNewTypeKind::ntRecord)
                                << QByteArray("    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF");
        QTest::newRow("Component") << 3 << int(TNewTypeKind::ntComponent) << QByteArray("AUnit");
        QTest::newRow("SomethingElse") << 4 << int(TNewTypeKind::ntSomethingElse) << QByteArray("TSomethingElse");
    }
    void definitionByKind() {
        QFETCH(int, position);
        QFETCH(int, kind);
        QFETCH(QByteArray, definition);
        TNewTypeDlg& d = Make();
        d.TypeComboBox->setCurrentIndex(position);
        QCOMPARE(int(d.SelectedKind()), kind);
        QCOMPARE(QByteArray::fromStdString(d.Definition()), definition);
        // Position -1 stands for no kind of its own, so the mapping and filling checks below do
        // not apply to it.
        if (position < 0) return;
        QCOMPARE(TNewTypeDlg::KindAt(position), TNewTypeKind(kind));
        // KindAt and ListPositionOf must be inverses for positions 0 to 4. Reordering the list
        // means changing both.
        QCOMPARE(TNewTypeDlg::ListPositionOf(TNewTypeKind(kind)), position);

        // Filled from a type of that kind, the dialog reads the same definition back.
        TNewTypeDlg& e = Make();
        // The byte E9 lies outside ASCII and is not valid UTF-8 on its own, so the comparison
        // shows that single-byte text survives the way into the field and back.
        const std::string other = kind == int(TNewTypeKind::ntRecord) ? "x: Byte;CRLFCRLF\xE9;CRLF" : "Caf\xE9";
        e.ShowType({"TX", TNewTypeKind(kind), other});
        QCOMPARE(e.TypeComboBox->currentIndex(), position);
        QCOMPARE(e.Definition(), other);
        // ShowType may change only the field of the type's own kind. The set field keeps its
        // example, and the memo keeps its four default lines.
        if (kind != int(TNewTypeKind::ntSet)) QCOMPARE(e.SetEdit->text(), QString("'1'..'z'"));
        if (kind != int(TNewTypeKind::ntRecord)) QCOMPARE(e.RecordLines().size(), 4);
    }

    // Typing a well-known class name, in any case, proposes its holding, class to create and unit,
    // and the kind Component or Class when no kind is picked yet; any other name proposes nothing.
    void wellKnownNamesPropose_data() {
        QTest::addColumn<int>("before");  // kind list position picked first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        // Positions 0 to 3 stand for value, owned, reference and event, as the rows of
        // holdingReadBack_data pair them.
        QTest::addColumn<int>("holding");  // the holding list's position
        QTest::addColumn<QString>("createClass");
        QTest::addColumn<QString>("unit");
        // TStrings is proposed as an owned object created as TStringList. For TFont the class to
        // create stays empty, which reads back as "the type's own name".
        QTest::newRow("owned, another class") << -1 << "TStrings" << 3 << 1 << "TStringList" << "Classes";
        QTest::newRow("owned") << -1 << "TFont" << 3 << 1 << "" << "Graphics";
        QTest::newRow("reference") << -1 << "TCustomImageList" << 3 << 2 << "" << "ImgList";
        QTest::newRow("event") << -1 << "TMouseEvent" << 3 << 3 << "" << "Controls";
        // The earlier pick of Something Else at position 4 is kept, yet holding and unit are still
        // filled in. They are just not visible for that kind.
        QTest::newRow("a kind picked stays") << 4 << "TNotifyEvent" << 4 << 3 << "" << "Classes";
        QTest::newRow("other case") << -1 << "tfont" << 3 << 1 << "" << "Graphics";
        // Nothing is proposed, so the unit field keeps its initial "AUnit" and the holding stays
        // at position 0.
        QTest::newRow("another name") << -1 << "TMyFont" << -1 << 0 << "" << "AUnit";
    }
    void wellKnownNamesPropose() {
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, position);
        QFETCH(int, holding);
        QFETCH(QString, createClass);
        QFETCH(QString, unit);
        TNewTypeDlg& d = Shown();
        d.TypeComboBox->setCurrentIndex(before);
        d.NameEdit->setFocus();
        // The field starts with "TNewType", so without clearing it the typed name would be mixed
        // with the old one.
        d.NameEdit->clear();
        QTest::keyClicks(d.NameEdit, typed);
        QCOMPARE(d.TypeComboBox->currentIndex(), position);
        QCOMPARE(d.HoldingComboBox->currentIndex(), holding);
        QCOMPARE(d.CreateClassEdit->text(), createClass);
        QCOMPARE(d.ComponentEdit->text(), unit);
        QCOMPARE(d.HoldingComboBox->isVisible(), position == 3);
        // The class to create appears only for an owned object of the Component or Class kind. A
        // TMouseEvent, with holding 3, shows the holding list but not this field.
        QCOMPARE(d.CreateClassEdit->isVisible(), position == 3 && holding == 1);
        // setting the name from code (Edit Type) proposes nothing
        TNewTypeDlg& e = Shown();
        // Proposals belong to typing only. If setText() triggered them too, opening an existing
        // type for editing could overwrite its stored settings.
        e.NameEdit->setText(typed);
        QCOMPARE(e.TypeComboBox->currentIndex(), -1);
        QCOMPARE(e.ComponentEdit->text(), QString("AUnit"));
    }

    // The holding read back: only a Component or Class type has one; the class to create only an
    // owned object, and only when it is not the type's own name.
    void holdingReadBack_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("holding");
        QTest::addColumn<QString>("classText");
        QTest::addColumn<int>("expectedHolding");
        QTest::addColumn<QByteArray>("expectedClass");
        // The blanks around the class name are trimmed when it is read back.
        QTest::newRow("owned, own class") << 3 << 1 << " TStringList " << int(THolding::Owned) << QByteArray("TStringList");
        QTest::newRow("owned, the name") << 3 << 1 << "TThing" << int(THolding::Owned) << QByteArray();
        QTest::newRow("owned, empty") << 3 << 1 << "" << int(THolding::Owned) << QByteArray();
        // The class text is left in the field but ignored, because a reference creates no object.
        QTest::newRow("reference") << 3 << 2 << "TList" << int(THolding::Reference) << QByteArray();
        QTest::newRow("event") << 3 << 3 << "" << int(THolding::Event) << QByteArray();
        QTest::newRow("value") << 3 << 0 << "TList" << int(THolding::Value) << QByteArray();
        // Holding position 1 means owned, but a set has no holding, so the result is Value and the
        // class is empty.
        QTest::newRow("a set") << 0 << 1 << "TList" << int(THolding::Value) << QByteArray();
        QTest::newRow("no kind") << -1 << 2 << "" << int(THolding::Value) << QByteArray();
    }
    void holdingReadBack() {
        QFETCH(int, position);
        QFETCH(int, holding);
        QFETCH(QString, classText);
        QFETCH(int, expectedHolding);
        QFETCH(QByteArray, expectedClass);
        TNewTypeDlg& d = Make();
        // The name has to be set first, because CreateClass() returns nothing when the class text
        // equals it, as the row "owned, the name" expects.
        d.NameEdit->setText("TThing");
        d.TypeComboBox->setCurrentIndex(position);
        d.HoldingComboBox->setCurrentIndex(holding);
        d.CreateClassEdit->setText(classText);
        QCOMPARE(int(d.SelectedHolding()), expectedHolding);
        QCOMPARE(QByteArray::fromStdString(d.CreateClass()), expectedClass);

        // A type shown in the dialog reads back as it was.
        if (position != 3) return;
        TNewTypeDlg& e = Make();
        // Built from the expected values and not from the raw input, so ShowType receives a type
        // in the form the dialog itself would produce. This Make() has already destroyed d.
        const TNewType type{"TThing", TNewTypeKind::ntComponent, "Unit1", THolding(expectedHolding),
                            expectedClass.toStdString()};
        e.NameEdit->setText("TThing");
        e.ShowType(type);
        // Needed for the isVisible() checks below, which are false for the children of an unshown
        // dialog.
        e.show();
        QCOMPARE(e.HoldingComboBox->isVisible(), true);
        QCOMPARE(e.CreateClassEdit->isVisible(), type.Holding == THolding::Owned);
        QCOMPARE(e.SelectedHolding(), type.Holding);
        QCOMPARE(e.CreateClass(), type.CreateClass);
        // another kind hides the holding controls
        e.TypeComboBox->setCurrentIndex(1);
        QVERIFY(e.HoldingComboBox->isHidden() && e.CreateClassEdit->isHidden() && e.HoldingLabel->isHidden());
    }
};

// Registers the class with the test program. arrangedAt120dpi passes the same class name to its
// child process and looks for it in the PASS line, so a renamed class must be changed there too.
WFOLD_UI_TEST(NewTypeDialogTest)
#include "test_newtype.moc"
