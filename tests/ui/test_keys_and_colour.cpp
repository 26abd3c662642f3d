// The menus' keys and the code memo's colours, through the real window: the standard keys run
// their commands and show in the menus, no key of the window takes an editing key from a
// focused field, and the colours change nothing of the memo's text, Copy or Save Code As.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <optional>
#include <tuple>

#include "generator/generator.h"
#include "tests/ui/ui_test_registry.h"
#include "tests/ui/window_fixture.h"
#include "ui/pascal_highlighter.h"

using namespace wfold;
using namespace wfold::test;

namespace {

using Kind = PascalHighlighter::Kind;
using State = PascalHighlighter::State;

// The spans of a line as "kind:text" items, for readable comparisons.
QStringList Spans(const QString& line, State& state) {
    // Indexed by the numeric value of Kind, so the order here must follow the enum: keyword,
    // comment, directive, string, number. A kind added to the highlighter needs an entry here, or
    // the lookup below reads past the array.
    static const char* const names[] = {"kw", "comment", "directive", "string", "number"};
    QStringList out;
    // Scan takes the state the previous line ended in and leaves this line's end state in the same
    // variable, so a caller sees it change.
    for (const auto& s : PascalHighlighter::Scan(line, state))
        out << QString::fromLatin1(names[s.kind]) + ":" + line.mid(s.start, s.length);
    return out;
}

// The colour the memo paints at a column of a line (from the layout's formats).
std::optional<QColor> ColourAt(const QTextBlock& block, int column) {
    // A syntax highlighter puts its formats on the block's layout, not in the document's own
    // character formats, so this is where the colours are read. A range covers start up to but not
    // including start + length; a column outside all ranges gives nullopt, which means plain text.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
    return std::nullopt;
}

QTextBlock LineStarting(const QTextDocument* doc, const QString& prefix) {
    // Goes from the top and returns the first match; the prefix is case-sensitive and includes any
    // indentation.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(prefix)) return b;
    // An invalid block, which has no layout for ColourAt to read.
    return {};
}

}  // namespace

// The window is a member shared by the slots: init opens it before each test function or data row
// and cleanup resets it after, so no test builds on the fields or queued answers of another.
class TestKeysAndColour : public QObject {
    Q_OBJECT
    Window w;
    QTemporaryDir dir;

    // Ctrl is the default modifier, so Key(field, Qt::Key_G) presses Ctrl+G. The press can run a
    // shortcut of the window as well as reach the widget's own key handling, which is what the
    // tests below tell apart.
    void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QTest::keyClick(target, Qt::Key(key), mods);
    }

private slots:
    void init() { QVERIFY(w.Open()); }
    void cleanup() { w.Reset(); }

    void menusShowTheStandardKeys() {
        // The desktop's bindings of each standard key, or the usual key where it binds none.
        auto standard = [](QKeySequence::StandardKey key, const char* usual) {
            const QList<QKeySequence> bound = QKeySequence::keyBindings(key);
            return bound.isEmpty() ? QList<QKeySequence>{QKeySequence(usual)} : bound;
        };
        // The whole list of shortcuts is compared, not just the first, so a second binding the
        // desktop has for a command must be on its action too.
        const std::pair<QAction*, QList<QKeySequence>> keys[] = {
            {w->NewMenuItem, standard(QKeySequence::New, "Ctrl+N")},
            {w->OpenMenuItem, standard(QKeySequence::Open, "Ctrl+O")},
            {w->SaveMenuItem, standard(QKeySequence::Save, "Ctrl+S")},
            {w->SaveAsMenuItem, standard(QKeySequence::SaveAs, "Ctrl+Shift+S")},
            {w->ExitMenuItem, standard(QKeySequence::Quit, "Ctrl+Q")},
            {w->GenerateCodeMenuItem, {QKeySequence("Ctrl+G")}},
        };
        for (const auto& [item, key] : keys) {
            QCOMPARE(item->shortcuts(), key);
            QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus));
        }
        // What the menus show on this desktop.
        QCOMPARE(w->NewMenuItem->shortcut().toString(), QString("Ctrl+N"));
        // shortcut() is the first entry of shortcuts(), so these lines also fix which binding
        // comes first.
        QCOMPARE(w->OpenMenuItem->shortcut().toString(), QString("Ctrl+O"));
        QCOMPARE(w->SaveMenuItem->shortcut().toString(), QString("Ctrl+S"));
        QCOMPARE(w->SaveAsMenuItem->shortcut().toString(), QString("Ctrl+Shift+S"));
        QCOMPARE(w->ExitMenuItem->shortcut().toString(), QString("Ctrl+Q"));
        // Copy keeps no key: Ctrl+C belongs to the focused field.
        QVERIFY(w->CopyMenuItem->shortcut().isEmpty());
    }

    // Each key with the focus in a header field runs its command.
    void keysRunTheirCommands() {
        QWidget* field = w->ComponentNameEdit;
        // The keys must work from inside a line edit, so the test first makes sure the focus is
        // there.
        QVERIFY(field->hasFocus());

        // Generate goes first because it enables Save; the shortcut of a disabled action does
        // nothing, and Ctrl+S below would open no dialog.
        Key(field, Qt::Key_G);  // Generate Code
        QVERIFY(w->CodeMemo->toPlainText().startsWith("unit YourComponent;"));
        QVERIFY(w->SaveMenuItem->isEnabled());

        // The answer is queued before the key, since the dialog asks for it while the key press is
        // still being handled. nullopt stands for Cancel.
        w.fake.dialogs.FileAnswers.enqueue(std::nullopt);  // Save without a name: Save As, cancelled
        Key(field, Qt::Key_S);
        w.fake.dialogs.FileAnswers.enqueue(std::nullopt);
        Key(field, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        w.fake.dialogs.FileAnswers.enqueue(std::nullopt);
        Key(field, Qt::Key_O);
        QStringList titles;
        // Ctrl+S, Ctrl+Shift+S and Ctrl+O leave one dialog each, in that order; the first two
        // share a title because the component has no file yet.
        for (const auto& d : w.fake.dialogs.FileDialogsShown) titles << d.Title;
        QCOMPARE(titles, (QStringList{"Save Component As", "Save Component As", "Open Component File"}));

        Key(field, Qt::Key_N);  // New
        QVERIFY(w->CodeMemo->document()->isEmpty());
        QVERIFY(!w->SaveMenuItem->isEnabled());

        Key(field, Qt::Key_Q);  // Exit
        // Polls, as the window may close only after the event loop has run.
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w.fake.dialogs.Messages, QStringList());
    }

    // No action of the window holds an editing key, and Ctrl+C / Ctrl+V / Ctrl+X / Ctrl+Z do the
    // focused field's own work.
    void editingKeysStayWithTheField() {
        QList<QKeySequence> editing;
        // keyBindings gives all of the platform's keys for an action, so alternatives such as a
        // second Copy key are checked as well.
        for (auto k : {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                       QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::Find,
                       QKeySequence::MoveToStartOfLine, QKeySequence::DeleteStartOfWord})
            editing << QKeySequence::keyBindings(k);
        for (QAction* a : w->findChildren<QAction*>())
            for (const QKeySequence& key : a->shortcuts())
                QVERIFY2(!editing.contains(key), qPrintable(a->objectName() + " takes " + key.toString()));

        // Counts runs of the Copy command through both Ctrl+C presses below; it must still be zero
        // at the end.
        QSignalSpy copyMenu(w->CopyMenuItem, &QAction::triggered);
        QLineEdit* name = w->ComponentNameEdit;
        name->selectAll();
        Key(name, Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QString("TYourComponent"));

        QTest::mouseClick(w->PaletteEdit, Qt::LeftButton);
        w->PaletteEdit->selectAll();
        // The pasted name replaces the selected "Samples", and Ctrl+Z then brings it back, which
        // shows that both keys reached this field.
        Key(w->PaletteEdit, Qt::Key_V);
        QCOMPARE(w->PaletteEdit->text(), QString("TYourComponent"));
        Key(w->PaletteEdit, Qt::Key_Z);
        QCOMPARE(w->PaletteEdit->text(), QString("Samples"));
        w->PaletteEdit->selectAll();
        Key(w->PaletteEdit, Qt::Key_X);
        QCOMPARE(w->PaletteEdit->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QString("Samples"));

        // In the memo Ctrl+C copies its selection only (the Copy command would take the whole).
        Key(name, Qt::Key_G);
        QTextCursor cursor(w->CodeMemo->document());
        // NextWord stops at the start of the next word, so the selection takes the space too:
        // "unit " out of "unit YourComponent;".
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        w->CodeMemo->setTextCursor(cursor);
        w->CodeMemo->setFocus();
        Key(w->CodeMemo, Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QString("unit "));
        QCOMPARE(copyMenu.count(), 0);
    }

    // Each row gives a line and the state it starts in, then the expected spans and the state
    // handed to the next line. Text missing from the spans is left uncoloured.
    void scanner_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("startState");
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<int>("endState");
        const int code = State::Code;
        QTest::newRow("keywords in any case")
            << "Unit Foo; BEGIN end." << code << QStringList{"kw:Unit", "kw:BEGIN", "kw:end"} << code;
        QTest::newRow("declaration words")
            << "  property Size: Integer read FSize write SetSize default 10;" << code
            << QStringList{"kw:property", "kw:read", "kw:write", "kw:default", "number:10"} << code;
        QTest::newRow("member and escaped names are not keywords")
            << "Self.Read := &begin;" << code << QStringList{} << code;
        QTest::newRow("line comment") << "x := 1; // begin 'no string'" << code
                                      << QStringList{"number:1", "comment:// begin 'no string'"} << code;
        QTest::newRow("brace comment")
            << "{ begin } end" << code << QStringList{"comment:{ begin }", "kw:end"} << code;
        // A closing brace does not end a comment opened with (*, and the keyword right after *) is
        // still found.
        QTest::newRow("paren comment")
            << "(* a } b *)if" << code << QStringList{"comment:(* a } b *)", "kw:if"} << code;
        // A $ straight after either opening mark turns the comment into a directive.
        QTest::newRow("directives") << "{$R *.res} (*$I x*)" << code
                                    << QStringList{"directive:{$R *.res}", "directive:(*$I x*)"} << code;
        QTest::newRow("brace comment left open")
            << "var { open" << code << QStringList{"kw:var", "comment:{ open"} << int(State::InBraceComment);
        // The other way round: *) does not end a brace comment carried over from an earlier line.
        QTest::newRow("brace comment closed later") << "still *) } begin" << int(State::InBraceComment)
                                                    << QStringList{"comment:still *) }", "kw:begin"} << code;
        QTest::newRow("paren comment carries on")
            << "no } end here" << int(State::InParenComment) << QStringList{"comment:no } end here"}
            << int(State::InParenComment);
        // An open directive has a state of its own, so the next line can go on as a directive and
        // not as a comment.
        QTest::newRow("directive left open")
            << "(*$IFDEF X" << code << QStringList{"directive:(*$IFDEF X"} << int(State::InParenDirective);
        // A doubled quote stays inside its string, and the marks of comments mean nothing there.
        // Character codes and quoted parts that touch make one span, #13#10'x'#$41, while the +
        // between the two strings splits them.
        QTest::newRow("strings") << "s := 'It''s { // }' + #13#10'x'#$41;" << code
                                 << QStringList{"string:'It''s { // }'", "string:#13#10'x'#$41"} << code;
        // A string ends with its line, so the next line starts as code.
        QTest::newRow("unclosed string") << "s := 'open" << code << QStringList{"string:'open"} << code;
        // In 0..100 the dots are a range, giving 0 and 100, not a decimal point as in 1.5e3. The
        // minus in 2E-2 belongs to the exponent.
        QTest::newRow("numbers") << "a[0..100] := $FF + %101 + &17 + 1.5e3 + 2E-2;" << code
                                 << QStringList{"number:0",   "number:100",   "number:$FF", "number:%101",
                                                "number:&17", "number:1.5e3", "number:2E-2"}
                                 << code;
        QTest::newRow("digits inside names")
            << "Label2 := TLabel1.Create(nil);" << code << QStringList{"kw:nil"} << code;
    }
    void scanner() {
        QFETCH(QString, line);
        QFETCH(int, startState);
        QFETCH(QStringList, spans);
        QFETCH(int, endState);
        auto state = static_cast<State>(startState);
        // Spans must run before the next check, as it moves state from the start value to the end
        // value.
        QCOMPARE(Spans(line, state), spans);
        QCOMPARE(int(state), endState);
    }

    // A generated unit in colour: the colours sit on the memo's lines, and the memo's text, Copy
    // and Save Code As give the same bytes with and without them.
    void colourChangesNoCharacter() {
        w.NewProperty("Size");
        ClickBox(w->SetFunctionCheckBox);
        w->DefaultEdit->setText("10");
        w->GenerateCodeMenuItem->trigger();
        // The expected text comes straight from the generator, with the window's own fields and
        // the same fake clock, so the date in the header agrees.
        const std::string unit = GenerateUnit(w->HeaderFields(), w.D(), 1, w.fake.clock);

        const QTextDocument* doc = w->CodeMemo->document();
        // The highlighter is a child object of the document, which lets the test find it here and
        // delete it later.
        auto* highlighter = doc->findChild<PascalHighlighter*>();
        QVERIFY(highlighter);
        // The expected colours are asked from the highlighter, so a change of shade does not break
        // the test.
        const QColor keyword = PascalHighlighter::FormatOf(Kind::Keyword).foreground().color();
        const QColor comment = PascalHighlighter::FormatOf(Kind::Comment).foreground().color();
        const QColor string = PascalHighlighter::FormatOf(Kind::String).foreground().color();
        const QColor number = PascalHighlighter::FormatOf(Kind::Number).foreground().color();
        QCOMPARE(ColourAt(doc->firstBlock(), 0), keyword);  // "unit"
        const QTextBlock header = LineStarting(doc, "{");
        QVERIFY(header.isValid());
        QCOMPARE(ColourAt(header, 0), comment);
        QCOMPARE(ColourAt(LineStarting(doc, "Date: "), 0), comment);  // the header comment goes on over lines
        const QTextBlock property = LineStarting(doc, "    Property Size:");
        QVERIFY(property.isValid());
        QCOMPARE(ColourAt(property, 4), keyword);  // "property"
        QCOMPARE(ColourAt(property, property.text().indexOf("10")), number);
        const QTextBlock quoted = LineStarting(doc, "  Msg := '");
        QVERIFY(quoted.isValid());
        QCOMPARE(ColourAt(quoted, quoted.text().indexOf('\'')), string);

        QVERIFY(dir.isValid());
        // The memo's text, the clipboard's formats and its text after Copy.
        auto copyAndSave = [&](const QString& name) {
            w->CodeMemo->setTextCursor(QTextCursor(w->CodeMemo->document()));  // nothing selected
            w->CopyMenuItem->trigger();
            w.fake.dialogs.FileAnswers.enqueue(dir.filePath(name));
            w->SaveCodeAsMenuItem->trigger();
            // The clipboard owns this object and may replace it at the next copy, so its contents
            // are taken out before returning.
            const QMimeData* clip = QApplication::clipboard()->mimeData();
            return std::make_tuple(Ansi(w->CodeMemoText()), clip->formats(), Ansi(clip->text()));
        };
        // Each in a folder of its own, named after the unit as the compilers want.
        QVERIFY(QDir(dir.path()).mkpath("coloured") && QDir(dir.path()).mkpath("plain"));
        const auto coloured = copyAndSave("coloured/YourComponent.pas");
        QCOMPARE(std::get<0>(coloured), unit);
        // Plain text is the sole format offered, so no colours travel with a paste.
        QCOMPARE(std::get<1>(coloured), QStringList{"text/plain"});
        QCOMPARE(std::get<2>(coloured), unit);
        QCOMPARE(ReadBytes(dir.filePath("coloured/YourComponent.pas")).toStdString(), unit);

        // Deleting the highlighter also takes its formats off the lines; the next check confirms
        // that before the plain round is compared.
        delete highlighter;
        QVERIFY(ColourAt(doc->firstBlock(), 0) == std::nullopt);
        const auto plain = copyAndSave("plain/YourComponent.pas");
        // Compares memo text, clipboard formats and clipboard text at once.
        QCOMPARE(plain, coloured);
        QCOMPARE(ReadBytes(dir.filePath("plain/YourComponent.pas")), ReadBytes(dir.filePath("coloured/YourComponent.pas")));
        QCOMPARE(w.fake.dialogs.Messages, QStringList());
    }
};

WFOLD_UI_TEST(TestKeysAndColour)
#include "test_keys_and_colour.moc"
