// The production platform on real Qt dialogs, the help window, the system facts and the
// QSettings-backed settings key.
#include <sys/utsname.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/qt/qsettings_key.h"
#include "tests/ui/fake_platform.h"
#include "tests/ui/ui_test_registry.h"
#include "ui/platform/help.h"
#include "ui/platform/platform_qt.h"
#include "ui/platform/text.h"

namespace wfold::test {
namespace {

// Runs `action` once on the next modal widget other than `notThis`, as soon as it is the active
// modal widget.
void WhenModal(std::function<void(QWidget*)> action, QWidget* notThis = nullptr) {
    // The dialogs under test block their caller, so the action has to be armed beforehand and run
    // from inside the dialog's event loop. The timer belongs to the application because this
    // function returns long before it fires. Whatever the action captures by reference must still
    // be alive then; the tests capture locals that outlive the blocking call.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The action is copied into the lambda, since the parameter is gone when the timer fires. With
    // the timer as context, the connection ends together with it.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, notThis] {
        QWidget* w = QApplication::activeModalWidget();
        // Not there yet: poll again at the next tick. Passing the dialog that is already open as
        // notThis lets a nested call wait for the one that comes up over it.
        if (!w || w == notThis || !w->isVisible()) return;
        // Stopped before the action runs, because an action may run the event loop itself and a
        // live timer would then call it a second time. The deletion is deferred since this lambda
        // is running from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        action(w);
        // A failed check must not leave a modal dialog waiting for ever.
        for (int i = 0; i < 5 && QTest::currentTestFailed(); ++i) {
            // The active modal widget is the topmost one, so nested dialogs are rejected from the
            // top down, five at most.
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
        }
    });
    timer->start();
}

// Gives null when the box has no such standard button, so callers ask just for buttons that the
// box is meant to have.
QAbstractButton* ButtonOf(QMessageBox* box, QMessageBox::StandardButton which) { return box->button(which); }

}  // namespace

// Runs the real dialogs. Each test arms WhenModal first and then makes the blocking call; the
// action notes what the dialog shows in locals, which are compared after the call returns. The
// help recorder is shared by all tests of the class, so a test that counts help calls clears it
// first.
class TestQtDialogs : public QObject {
    Q_OBJECT
    FakeHelp help;

private slots:
    void messageBoxHasTheTitleOneOkButtonAndNoIcon() {
        QtDialogs dialogs(&help);
        QString title, text;
        // Start values that no correct box gives, so the comparisons fail if the action did not
        // run.
        int icon = -1, buttons = 0;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failed check in here returns from the lambda alone, not from the test. WhenModal
            // sees the failure and rejects the box, so that the call below can return.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        dialogs.Message(nullptr, QStringLiteral("Error: Type <b>TFoo</b> already exists !"));
        QCOMPARE(title, kApplicationTitle);
        QCOMPARE(text, QStringLiteral("Error: Type <b>TFoo</b> already exists !"));
        QCOMPARE(icon, int(QMessageBox::NoIcon));
        QCOMPARE(buttons, 1);
    }

    // The length limit is shown by typing 300 characters and getting 255 back. The second half
    // types a name and cancels: the result must be empty and not the text that was typed.
    void inputBoxTakesAtMost255CharactersAndCancelGivesEmpty() {
        QtDialogs dialogs(&help);
        QString title, prompt;
        WhenModal([&](QWidget* w) {
            title = w->windowTitle();
            prompt = w->findChild<QLabel*>()->text();
            // The edit is looked up by the object name that QtDialogs publishes for it, which
            // keeps the test independent of the layout.
            auto* edit = w->findChild<QLineEdit*>(QLatin1String(QtDialogs::kInputEditName));
            QVERIFY(edit && edit->text().isEmpty());
            QTest::keyClicks(edit, QString(300, QLatin1Char('x')));
            QTest::keyClick(edit, Qt::Key_Return);  // OK is the default button
        });
        const QString typed = dialogs.Input(nullptr, QStringLiteral("New Property"),
                                            QStringLiteral("Please enter the new Property"));
        QCOMPARE(typed, QString(255, QLatin1Char('x')));
        QCOMPARE(title, QStringLiteral("New Property"));
        QCOMPARE(prompt, QStringLiteral("Please enter the new Property"));

        WhenModal([&](QWidget* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>(QLatin1String(QtDialogs::kInputEditName)), QStringLiteral("Size"));
            w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(dialogs.Input(nullptr, QStringLiteral("New Property"), QStringLiteral("Name?")), QString());
    }

    void inputBoxKeepsTheFirstLineOfAPaste() {
        QtDialogs dialogs(&help);
        WhenModal([&](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>(QLatin1String(QtDialogs::kInputEditName));
            // A line break in the pasted text ends the name: "Size" is kept, and the line break
            // and "Color" are dropped.
            QGuiApplication::clipboard()->setText(QStringLiteral("Size\r\nColor"));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(dialogs.Input(nullptr, QStringLiteral("New Property"), QStringLiteral("Name?")),
                 QStringLiteral("Size"));
    }

    // Help must not count as an answer. The action presses Help, checks that the box is still up,
    // and then answers Yes, which has to be the answer returned.
    void confirmHelpAsksForTheContextAndLeavesTheBoxOpen() {
        help.Calls.clear();
        QtDialogs dialogs(&help);
        bool openAfterHelp = false;
        QString title;
        int icon = -1;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            ButtonOf(box, QMessageBox::Help)->click();
            // Lets queued events run first, so that a close set off by the Help click would have
            // happened before the box is examined.
            QCoreApplication::processEvents();
            openAfterHelp = box->isVisible() && QApplication::activeModalWidget() == box;
            ButtonOf(box, QMessageBox::Yes)->click();
        });
        const ConfirmAnswer answer = dialogs.Confirm(nullptr, QStringLiteral("Confirm"),
                                                     QStringLiteral("Are you sure you want to delete Size ?"), 0);
        QVERIFY(openAfterHelp);
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(icon, int(QMessageBox::Question));
        QCOMPARE(answer, ConfirmAnswer::Yes);
        // The context 0 given to Confirm is passed on as it is: a zero still makes one help
        // request with data 0.
        QCOMPARE(help.Calls.size(), 1);
        QCOMPARE(help.Calls[0].File, kHelpFile);
        QCOMPARE(help.Calls[0].Command, unsigned(HELP_CONTEXT));
        QCOMPARE(help.Calls[0].Data, 0ul);
    }

    // A question box with a help context: its first button is the default, Help and F1 ask for the
    // context and leave the box open, and the answer is the index of the button pressed.
    void questionWithHelpKeepsTheDefaultAndStaysOpenForHelp() {
        help.Calls.clear();
        QtDialogs dialogs(&help);
        bool openAfterHelp = false;
        QString defaultText;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            // A box without a default button gives an empty text, so the test fails on the
            // comparison instead of dereferencing null.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            // Help is asked for twice, by button and by key, which makes the two calls counted
            // below.
            ButtonOf(box, QMessageBox::Help)->click();
            QTest::keyClick(box, Qt::Key_F1);
            QCoreApplication::processEvents();
            openAfterHelp = box->isVisible() && QApplication::activeModalWidget() == box;
            // The custom buttons are found by their exact text. buttons() returns a list by value,
            // so the click that closes the box does not disturb the loop.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Replace")) b->click();
        });
        const int answer = dialogs.Choose(nullptr, QStringLiteral("Foo.pas exists."),
                                          {QStringLiteral("Update"), QStringLiteral("Replace"), QStringLiteral("Cancel")},
                                          4400);
        QVERIFY(openAfterHelp);
        QCOMPARE(defaultText, QStringLiteral("Update"));
        // "Replace" is the second label of the list, so its index is 1. The Help button does not
        // shift the numbering.
        QCOMPARE(answer, 1);
        QCOMPARE(help.Calls.size(), 2);
        for (const HelpCall& call : help.Calls) QCOMPARE(call.Data, 4400ul);
    }

    void confirmNoEscapeAndCloseGiveNo_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("No") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
        QTest::newRow("Esc after Help") << 3;
    }
    // Four ways to turn the question down, chosen by the row's number. Leaving the box by Esc or
    // by closing it must count as No, so that a deletion is not carried out without a plain Yes.
    void confirmNoEscapeAndCloseGiveNo() {
        QFETCH(int, how);
        QtDialogs dialogs(&help);
        WhenModal([how](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            switch (how) {
            case 0: box->button(QMessageBox::No)->click(); break;
            case 1: QTest::keyClick(box, Qt::Key_Escape); break;
            case 2: box->close(); break;
            // The earlier Help click must leave no trace in the answer: Esc afterwards still means
            // No.
            case 3:
                box->button(QMessageBox::Help)->click();
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            }
        });
        QCOMPARE(dialogs.Confirm(nullptr, QStringLiteral("Confirm"), QStringLiteral("Sure ?"), 0), ConfirmAnswer::No);
    }

    // Follows a whole FileDialogState through the dialog: the fields go in as title, folder, name,
    // filters and help context, and the chosen path comes back in FileName.
    void saveDialogAppendsTheDefaultExtensionToATypedName() {
        help.Calls.clear();
        QTemporaryDir dir;
        QtDialogs dialogs(&help);
        FileDialogState state;
        state.DialogKind = FileDialogState::Save;
        state.Title = QStringLiteral("Save Component As");
        // A full path is split by the dialog: the folder becomes its directory and Old.cpt the
        // name shown in the edit.
        state.FileName = dir.path() + QStringLiteral("/Old.cpt");
        state.Filters = {{QStringLiteral("Component File"), QStringLiteral("*.cpt")},
                         {QStringLiteral("Text File"), QStringLiteral("*.txt")}};
        state.DefaultExt = QStringLiteral("cpt");
        state.OverwritePrompt = true;
        state.PathMustExist = true;
        state.HelpContext = 390;

        QString title, shownName, folder, filter;
        QStringList filters;
        // Starts as true so that the check for a Qt-drawn dialog fails if the action did not run.
        bool native = true;
        WhenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            QVERIFY(fd);
            title = fd->windowTitle();
            // The test depends on the Qt-drawn dialog: a native one would have no child widgets to
            // find and type into.
            native = !fd->testOption(QFileDialog::DontUseNativeDialog);
            folder = fd->directory().absolutePath();
            filters = fd->nameFilters();
            filter = fd->selectedNameFilter();
            // fileNameEdit is the object name that QFileDialog itself gives to its name field.
            auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shownName = edit->text();
            QVERIFY(QTest::qWaitForWindowActive(fd));
            QTest::keyClick(edit, Qt::Key_F1);
            // The old name has to go first, or "Box" would be typed into it.
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("Box"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(dialogs.RunFileDialog(nullptr, state));
        // "Box" was typed without an extension, so DefaultExt "cpt" is added, giving Box.cpt in
        // the starting folder.
        QCOMPARE(state.FileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("Box.cpt")));
        QCOMPARE(title, QStringLiteral("Save Component As"));
        QVERIFY(!native);
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        QCOMPARE(shownName, QStringLiteral("Old.cpt"));
        // Each filter is shown as its description with the pattern in brackets, and the first one
        // is selected.
        QCOMPARE(filters, QStringList({QStringLiteral("Component File (*.cpt)"), QStringLiteral("Text File (*.txt)")}));
        QCOMPARE(filter, QStringLiteral("Component File (*.cpt)"));
        QCOMPARE(help.Calls.size(), 1);
        QCOMPARE(help.Calls[0].Data, 390ul);
    }

    void saveDialogAsksBeforeReplacingOnlyWhenTold_data() {
        QTest::addColumn<bool>("overwritePrompt");
        QTest::newRow("asks") << true;
        QTest::newRow("does not ask") << false;
    }
    // The file already exists in both rows. With OverwritePrompt a question must come and its Yes
    // must let the save go on; without it the name is accepted at once.
    void saveDialogAsksBeforeReplacingOnlyWhenTold() {
        QFETCH(bool, overwritePrompt);
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("Box.pas")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QtDialogs dialogs(&help);
        FileDialogState state;
        state.DialogKind = FileDialogState::Save;
        state.FileName = dir.filePath(QStringLiteral("Box.pas"));
        state.DefaultExt = QStringLiteral("pas");
        state.OverwritePrompt = overwritePrompt;
        bool asked = false;
        WhenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            if (overwritePrompt) {
                // Armed before Return is pressed, because the question opens while that key press
                // is still being handled. The file dialog is still the active modal widget at this
                // point, so it is passed as notThis; otherwise the inner action could run on it.
                WhenModal([&](QWidget* question) {
                    asked = qobject_cast<QMessageBox*>(question) != nullptr;
                    qobject_cast<QMessageBox*>(question)->button(QMessageBox::Yes)->click();
                }, fd);
            }
            QTest::keyClick(fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
        });
        QVERIFY(dialogs.RunFileDialog(nullptr, state));
        QCOMPARE(asked, overwritePrompt);
        // The state gives back the absolute path, with no second extension added to a name that
        // already has one.
        QCOMPARE(state.FileName, QFileInfo(existing).absoluteFilePath());
    }

    // A refused name keeps the dialog open; the test then cancels it, and the state keeps its name.
    void refusedNamesKeepTheDialogOpen_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("typed");
        // Opening needs the file itself, so a missing one is refused. Saving needs just the
        // folder, so its row names a file in a folder that does not exist.
        QTest::newRow("open: missing file") << true << QStringLiteral("Missing.cpt");
        QTest::newRow("save: missing folder") << false << QStringLiteral("nofolder/Box.cpt");
    }
    // Two nested waits: the outer one types the bad name, the inner one closes the warning and
    // then looks at the file dialog. Rejecting it at the end lets RunFileDialog return false.
    void refusedNamesKeepTheDialogOpen() {
        QFETCH(bool, open);
        QFETCH(QString, typed);
        QTemporaryDir dir;
        QtDialogs dialogs(&help);
        FileDialogState state;
        state.DialogKind = open ? FileDialogState::Open : FileDialogState::Save;
        state.FileName = dir.filePath(QStringLiteral("*.cpt"));
        state.DefaultExt = QStringLiteral("cpt");
        state.FileMustExist = open;
        state.PathMustExist = true;
        bool warned = false, stillOpen = false;
        WhenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            WhenModal([&, fd](QWidget* warning) {
                warned = qobject_cast<QMessageBox*>(warning) != nullptr;
                warning->close();
                // Looks one event loop turn later, after the file dialog has taken control back
                // from the warning and had its chance to close. The pointer is captured by value
                // because the lambda it is local to may have returned by then.
                QTimer::singleShot(0, fd, [&, fd] {
                    stillOpen = fd->isVisible();
                    fd->reject();
                });
            }, fd);
            auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->clear();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(!dialogs.RunFileDialog(nullptr, state));
        QVERIFY(warned);
        QVERIFY(stillOpen);
        // A cancelled dialog leaves the state untouched, wildcard name included.
        QCOMPARE(state.FileName, dir.filePath(QStringLiteral("*.cpt")));
    }

    // A FileName that is just a pattern is shown in the name field as it stands. The filter
    // pattern *.* is turned into *, because on Linux *.* would leave out names without a dot.
    void aWildcardNameShowsAsTheFileNameAndAllFilesMeansEveryFile() {
        QtDialogs dialogs(&help);
        FileDialogState state;
        state.FileName = QStringLiteral("*.cpt");
        state.Filters = {{QStringLiteral("Component Files"), QStringLiteral("*.cpt")},
                         {QStringLiteral("All Files"), QStringLiteral("*.*")}};
        state.FileMustExist = true;
        QString shown;
        QStringList filters;
        int mode = -1;
        WhenModal([&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            shown = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            filters = fd->nameFilters();
            mode = fd->fileMode();
            fd->reject();
        });
        QVERIFY(!dialogs.RunFileDialog(nullptr, state));
        QCOMPARE(shown, QStringLiteral("*.cpt"));
        QCOMPARE(filters, QStringList({QStringLiteral("Component Files (*.cpt)"), QStringLiteral("All Files (*)")}));
        // FileMustExist is what selects the mode that takes an existing file only.
        QCOMPARE(mode, int(QFileDialog::ExistingFile));
        QCOMPARE(state.FileName, QStringLiteral("*.cpt"));
    }
};
WFOLD_UI_TEST(TestQtDialogs)

class TestHelpViewer : public QObject {
    Q_OBJECT

    static QString BrowserText(HelpViewer& viewer) {
        // The browser is found by object name inside the viewer's window, so WinHelp must have
        // been called before this.
        return viewer.Window()->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"))->toPlainText();
    }

private slots:
    // Every help topic the program names (help.h) has its page, a title and a line in the contents,
    // and every page is one of them.
    void everyNamedContextHasATopic() {
        // The two lists are compared in both directions: first each number that the program names
        // is looked up among the pages, then each page among the named numbers. Adding a topic on
        // one side alone fails one of the loops.
        QList<int> named;
        for (const help::Topic topic : help::kTopics) named.append(topic);
        const QList<int> topics = HelpViewer::TopicNumbers();
        QFile contents(QStringLiteral(":/help/contents.html"));
        QVERIFY(contents.open(QIODevice::ReadOnly));
        const QString contentsHtml = QString::fromUtf8(contents.readAll());
        for (int n : named) {
            QVERIFY2(topics.contains(n), qPrintable(QStringLiteral("no topic for %1").arg(n)));
            // A number without a page leads to the contents, as 12345 does in the next test, so a
            // named topic must have an address of its own.
            QVERIFY2(HelpViewer::TopicUrl(n) != HelpViewer::ContentsUrl(), qPrintable(QString::number(n)));
            QVERIFY2(!HelpViewer::TopicTitle(n).isEmpty(), qPrintable(QString::number(n)));
            // The quotes are part of the search, so a link counts when it names exactly this page.
            QVERIFY2(contentsHtml.contains(QStringLiteral("\"topic_%1.html\"").arg(n)),
                     qPrintable(QStringLiteral("contents does not list %1").arg(n)));
        }
        for (int n : topics) QVERIFY2(named.contains(n), qPrintable(QStringLiteral("help.h lacks topic %1").arg(n)));
    }

    // Context 0 and a number without a page both end at the contents instead of at an error. The
    // finder command opens the index, which is a page of its own.
    void contextShowsItsTopicAndUnknownNumbersTheContents_data() {
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<int>("data");
        QTest::addColumn<QUrl>("expected");
        QTest::addColumn<QString>("heading");
        QTest::newRow("code memo") << unsigned(HELP_CONTEXT) << 80 << HelpViewer::TopicUrl(80) << "Output Code";
        QTest::newRow("exit") << unsigned(HELP_CONTEXT) << 300 << HelpViewer::TopicUrl(300) << "Exit";
        QTest::newRow("about") << unsigned(HELP_CONTEXT) << 2000 << HelpViewer::TopicUrl(2000) << "About box";
        QTest::newRow("context 0") << unsigned(HELP_CONTEXT) << 0 << HelpViewer::ContentsUrl() << "Wrenfold Help";
        QTest::newRow("unknown") << unsigned(HELP_CONTEXT) << 12345 << HelpViewer::ContentsUrl() << "Wrenfold Help";
        QTest::newRow("contents") << unsigned(HELP_CONTENTS) << 0 << HelpViewer::ContentsUrl() << "Wrenfold Help";
        QTest::newRow("finder") << unsigned(HELP_FINDER) << 0 << HelpViewer::IndexUrl() << "Index";
    }
    void contextShowsItsTopicAndUnknownNumbersTheContents() {
        QFETCH(unsigned, command);
        QFETCH(int, data);
        QFETCH(QUrl, expected);
        QFETCH(QString, heading);
        HelpViewer viewer;
        viewer.WinHelp(kHelpFile, command, static_cast<unsigned long>(data));
        QVERIFY(viewer.Window() && viewer.Window()->isVisible());
        QCOMPARE(viewer.CurrentUrl(), expected);
        // The address alone would not show that a page was loaded, so the text must also begin
        // with the page's heading.
        QVERIFY(BrowserText(viewer).startsWith(heading));
    }

    void escAndTheCloseButtonCloseTheWindow_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Esc") << true;
        QTest::newRow("Close button") << false;
    }
    // Closing the help window must hide it and leave the viewer usable, so a second request
    // follows and has to bring a window up again.
    void escAndTheCloseButtonCloseTheWindow() {
        QFETCH(bool, byKey);
        HelpViewer viewer;
        viewer.WinHelp(kHelpFile, HELP_CONTEXT, 80);
        QWidget* w = viewer.Window();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The focus is put into the search field because that is where Esc could get lost: the key
        // must close the window from there as well.
        auto* find = w->findChild<QLineEdit*>(QStringLiteral("HelpFind"));
        find->setFocus();
        if (byKey)
            QTest::keyClick(find, Qt::Key_Escape);
        else
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("HelpClose")), Qt::LeftButton);
        // The pointer is used after the close, so the window has to be hidden by it and not
        // deleted.
        QVERIFY(!w->isVisible());
        // and it opens again on the next request
        viewer.WinHelp(kHelpFile, HELP_CONTEXT, 90);
        QVERIFY(viewer.Window()->isVisible());
    }

    void theWindowIsReused() {
        HelpViewer viewer;
        viewer.WinHelp(kHelpFile, HELP_CONTEXT, 80);
        QWidget* first = viewer.Window();
        viewer.WinHelp(kHelpFile, HELP_CONTEXT, 90);
        // The same pointer means that the second request changed the page in the open window
        // instead of putting up another one.
        QCOMPARE(viewer.Window(), first);
        QCOMPARE(viewer.CurrentUrl(), HelpViewer::TopicUrl(90));
    }

    void indexListsEveryTopicAlphabeticallyAndFindNarrowsIt() {
        HelpViewer viewer;
        viewer.WinHelp(kHelpFile, HELP_FINDER, 0);
        auto* browser = viewer.Window()->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        const QString html = browser->toHtml();
        // The topic number is captured from each link in the rendered page, so the titles come out
        // in the order in which the index lists them.
        static const QRegularExpression link(QStringLiteral("href=\"qrc:/help/topic_(\\d+)\\.html\""));
        QStringList titles;
        for (auto it = link.globalMatch(html); it.hasNext();) titles << HelpViewer::TopicTitle(it.next().captured(1).toInt());
        // As many links as there are topics; the order is checked against a sorted copy that
        // ignores case, as the index has to.
        QCOMPARE(titles.size(), HelpViewer::TopicNumbers().size());
        QStringList sorted = titles;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(titles, sorted);

        // Find: the topics whose title holds the word, then the other topics whose text mentions it.
        auto* find = viewer.Window()->findChild<QLineEdit*>(QStringLiteral("HelpFind"));
        // A part of a word is enough and case does not matter: "sav" has to find both "Save" and
        // "Saving".
        QTest::keyClicks(find, QStringLiteral("sav"));
        QString found = browser->toPlainText();
        const qsizetype others = found.indexOf(QStringLiteral("Other topics that mention"));
        // Greater than 0 and not just found: the group of title matches has to stand before this
        // heading.
        QVERIFY(others > 0);
        for (const char* title : {"Save Code As", "Saving a component file"}) {
            // A title match must come before the heading of the second group. A text that is not
            // found gives -1 and fails the first half of the check.
            const qsizetype at = found.indexOf(QLatin1String(title));
            QVERIFY2(at >= 0 && at < others, title);
        }
        QVERIFY(found.indexOf(QStringLiteral("Output Code")) > others);  // its text says "Save Code As"

        // A word that only the text of a topic holds.
        find->clear();
        QTest::keyClicks(find, QStringLiteral("licence"));
        found = browser->toPlainText();
        QVERIFY(found.contains(QStringLiteral("Copyright")));
        // With no title match the heading of the title group is left out, instead of standing over
        // an empty list.
        QVERIFY(!found.contains(QStringLiteral("Topics whose title contains")));

        find->clear();
        QTest::keyClicks(find, QStringLiteral("zyxwv"));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("No topic mentions")));
    }

    // The help window opened from a modal box (a Help button, F1 in a dialog) takes clicks while the
    // box waits.
    void theWindowCanBeUsedWhileAModalDialogIsOpen() {
        HelpViewer viewer;
        QDialog modal;
        QUrl afterClick;
        // Runs inside the modal loop that exec starts below. The box is the timer's context, and
        // accepting it at the end lets exec return.
        QTimer::singleShot(0, &modal, [&] {
            viewer.WinHelp(kHelpFile, HELP_CONTEXT, 80);
            QWidget* w = viewer.Window();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            auto* contents = w->findChild<QPushButton*>(QStringLiteral("HelpContents"));
            // The click goes to the native window handle and not to the button widget. That way it
            // passes through Qt's window input handling, which drops clicks for a window blocked
            // by a modal dialog; a click sent straight to the widget would skip that test. The
            // button's centre is mapped to window coordinates for it.
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, contents->mapTo(w, contents->rect().center()));
            // Topic 80 was open before, so the contents address here shows that the click arrived.
            // It is read while the box is still waiting.
            afterClick = viewer.CurrentUrl();
            modal.accept();
        });
        modal.exec();
        QCOMPARE(afterClick, HelpViewer::ContentsUrl());
    }
};
WFOLD_UI_TEST(TestHelpViewer)

class TestLinuxSystemInfo : public QObject {
    Q_OBJECT
private slots:
    void memoryIsInBytesAndTheVersionIsTheKernelRelease() {
        LinuxSystemInfo info;
        const MemoryStatus m = info.Memory();
        // 16 shifted by 20 is 16777216 bytes, or 16 MiB. A machine with 8 GiB would report 8388608
        // if the unit were kilobytes, which falls below the limit.
        QVERIFY(m.TotalPhys >= 16ull << 20);  // whole bytes, not pages or kilobytes
        QVERIFY(m.AvailPhys > 0 && m.AvailPhys <= m.TotalPhys);

        const OsVersion v = info.Version();
        struct utsname u {};
        QCOMPARE(uname(&u), 0);
        QCOMPARE(v.PlatformId, kPlatformLinux);
        QCOMPARE(v.ServiceText, QString::fromLocal8Bit(u.release));
        // A release such as 6.1.0-13-amd64 is cut at the first hyphen to 6.1.0 and then split at
        // the dots, giving major 6 and minor 1. A part that is not there yields an empty string
        // and so 0.
        const QStringList numbers = QString::fromLatin1(u.release).section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
        QCOMPARE(v.Major, numbers.value(0).toUInt());
        QCOMPARE(v.Minor, numbers.value(1).toUInt());
    }
};
WFOLD_UI_TEST(TestLinuxSystemInfo)

class TestSettingsKey : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // All tests open this one key. What differs between them is the folder that QSettings is
    // pointed at.
    const std::string path{kSettingsKeyPath};

    // The place where QSettings keeps a native user file on Linux: a folder named after the
    // organisation, holding a .conf file named after the application, below the path set in init.
    QString ConfFile() const { return dir->path() + QStringLiteral("/Tarnwick/Wfold 1.0.conf"); }

    // Puts a settings file in place as if written by hand. Keys under [General] are what Qt reads
    // as keys without a group. The folder is made first since QFile does not create it, and the
    // file is closed on return, so call this before opening the key.
    void WriteConf(const QByteArray& body) {
        QDir().mkpath(dir->path() + QStringLiteral("/Tarnwick"));
        QFile f(ConfFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[General]\n" + body + "\n");
    }

private slots:
    // Runs before each test and each data row. User settings are sent to a fresh temporary folder,
    // so the settings of whoever runs the tests stay untouched. The path applies to QSettings
    // objects created afterwards, so no key may be opened earlier.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
    }
    // The standard location is put back before the folder is removed, so that QSettings is not
    // left pointing at a deleted path.
    void cleanup() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        dir.reset();
    }

    // The texts hold what the file format treats specially: commas, a semicolon, quotes, a
    // backslash and a leading blank. The bytes A9 and 80 are Windows-1252 characters and must come
    // back as the same single bytes.
    void textsSurviveARoundTripByteForByte() {
        const std::map<std::string, std::string> values = {
            {"Author", "Smith, John"},
            {"Email", " quenby@example.org; \"x\" \\ "},
            {"Copyright", "Copyright \xA9 2001 Quenby \x80"},
            {"Path", "/home/q/My Files/Box.cpt"},
        };
        // The first pair of brackets makes the factory, the second calls it for a key.
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        for (const auto& [name, text] : values) key->WriteString(name, text);
        key->CloseKey();
        QVERIFY(QFile::exists(ConfFile()));

        // Opened without the create flag, which succeeds because the first key left a store
        // behind.
        auto again = QSettingsKeyFactory()();
        QVERIFY(again->OpenKey(path, false));
        for (const auto& [name, text] : values) QCOMPARE(again->ReadString(name), text);
        // A value that is not there reads as an empty text and does not throw.
        QCOMPARE(again->ReadString("Missing"), std::string());
        again->CloseKey();

        // Another program reading the file sees the same characters.
        QSettings plain(ConfFile(), QSettings::IniFormat);
        QCOMPARE(plain.value(QStringLiteral("Copyright")).toString(), QStringLiteral("Copyright © 2001 Quenby €"));
    }

    // Without the create flag a missing key gives false and leaves nothing on disk. With it the
    // folder exists as soon as the key is open, before a value is written.
    void aMissingKeyIsCreatedOnlyWhenAsked() {
        QVERIFY(!QSettingsKeyFactory()()->OpenKey(path, false));
        QVERIFY(!QFile::exists(ConfFile()));
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        QVERIFY(QDir(dir->path() + QStringLiteral("/Tarnwick")).exists());
    }

    void aStoreThatCannotBeCreatedDoesNotOpen() {
        // The config folder lies below a plain file: nothing can be created there.
        QFile blocker(dir->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through a plain file, so creating a folder fails whatever rights the user
        // has. Permission bits would not stop a test run as root.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->filePath(QStringLiteral("file/config")));
        QVERIFY(!QSettingsKeyFactory()()->OpenKey(path, true));
    }

    // The failure has to come out of the write that meets it, not at CloseKey. The first value is
    // written while the store is still good, so the exception can be put down to the change made
    // in between.
    void aWriteTheStoreRefusesThrows() {
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        key->WriteString("Author", "Quenby");
        // The folder of the file turns into a plain file: the store can no longer be written.
        QVERIFY(QDir(dir->path() + QStringLiteral("/Tarnwick")).removeRecursively());
        QFile blocker(dir->path() + QStringLiteral("/Tarnwick"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, key->WriteString("Email", "q@example.org"));
    }

    // Values as a person or another tool may have written them into the file.
    void handWrittenValues_data() {
        // Qt takes an unquoted comma as the separator of a list, while the key has to give back
        // one text. The rows fix how it is put together again: blanks around the whole value go,
        // those around a comma inside stay, and a trailing comma is kept.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("expected");  // Windows-1252 bytes
        QTest::newRow("comma and blank") << QByteArray("Author=Smith, John") << QByteArray("Smith, John");
        QTest::newRow("bare comma") << QByteArray("Author=a,b") << QByteArray("a,b");
        QTest::newRow("blanks kept inside") << QByteArray("Author=  a ,  b  ") << QByteArray("a ,  b");
        QTest::newRow("trailing comma") << QByteArray("Author=Quenby,") << QByteArray("Quenby,");
        QTest::newRow("quoted") << QByteArray("Author=\"x, y\"") << QByteArray("x, y");
        // Once part of the value is quoted the spacing is not kept as typed: "a" , b comes back as
        // a, b.
        QTest::newRow("quoted part") << QByteArray("Author=\"a\" , b") << QByteArray("a, b");
        // The escape names the euro sign by its Unicode number, and the key returns it as the
        // single Windows-1252 byte 80.
        QTest::newRow("escapes") << QByteArray("Author=\\x20ac, \\\"q\\\"") << QByteArray("\x80, \"q\"");
        // An unquoted semicolon starts a comment, so the text ends before it and its trailing
        // blank is dropped.
        QTest::newRow("comment") << QByteArray("Author=a, b ; note") << QByteArray("a, b");
        // The two UTF-8 bytes C2 A9 in the file become the one byte A9 in the text.
        QTest::newRow("utf-8") << QByteArray("Author=\xC2\xA9 2001, Quenby") << QByteArray("\xA9 2001, Quenby");
        QTest::newRow("plain") << QByteArray("Author=Quenby") << QByteArray("Quenby");
        QTest::newRow("number") << QByteArray("Author=5") << QByteArray("5");
    }
    void handWrittenValues() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, expected);
        WriteConf(line);
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, false));
        QCOMPARE(QByteArray::fromStdString(key->ReadString("Author")), expected);
    }

    // Values that Qt stores with an @ marker are typed data, not text. They must be reported by an
    // exception instead of being turned into some string.
    void aValueThatIsNotATextThrows_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("integer") << QByteArray("Email=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)");
        QTest::newRow("bytes") << QByteArray("Email=@ByteArray(xyz)");
        QTest::newRow("rectangle") << QByteArray("Email=@Rect(1 2 3 4)");
    }
    void aValueThatIsNotATextThrows() {
        QFETCH(QByteArray, line);
        WriteConf("Author=Quenby\n" + line);
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, false));
        // The text beside it still reads, so the exception concerns the one value and not the
        // whole file.
        QCOMPARE(key->ReadString("Author"), std::string("Quenby"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, key->ReadString("Email"));
    }

    // A file name is no text of the unit: a folder named in Cyrillic, Greek or CJK comes back whole.
    void aFileNameKeepsEveryCharacter() {
        // UTF-8 bytes for Cyrillic, Greek and Chinese characters, with a comma in the file name as
        // well. Windows-1252 has no place for these letters, which is why file names go through
        // WriteFileName and ReadFileName instead of the text calls.
        const std::string name =
            "/home/q/\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xCE\xB1 \xE4\xB8\xAD/Box, 1.cpt";
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        key->WriteFileName("Path", name);
        key->CloseKey();
        auto again = QSettingsKeyFactory()();
        QVERIFY(again->OpenKey(path, false));
        QCOMPARE(again->ReadFileName("Path"), name);
        QSettings plain(ConfFile(), QSettings::IniFormat);
        // The name is stored as readable characters, so another program that opens the file gets
        // the same path.
        QCOMPARE(plain.value(QStringLiteral("Path")).toString(), QString::fromStdString(name));
    }

    // A file Qt cannot parse (here a section header without its bracket) is written afresh, all
    // four values, with no failure; a real failure to write is still one.
    void aFileThatCannotBeParsedIsWrittenWithoutAFailure() {
        WriteConf("Author=Old\n[broken\nx=1");
        std::vector<std::string> shown;
        // WriteSettings reports trouble through the callback, so an empty list means that the
        // unparsable old content raised no message.
        WriteSettings(QSettingsKeyFactory(), {"Ann", "ann@example.org", "(c) Ann", "/home/ann/box.cpt"},
                      [&](const std::string& m) { shown.push_back(m); });
        QCOMPARE(shown, std::vector<std::string>{});
        QFile file(ConfFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The file is read as raw bytes, so the check does not depend on the key's own reading. On
        // failure the whole content is printed.
        for (const char* line :
             {"Author=Ann", "Email=ann@example.org", "Copyright=(c) Ann", "Path=/home/ann/box.cpt"})
            QVERIFY2(written.contains(line), written.constData());

        // The same broken content again, this time followed by a real failure. The first write
        // succeeds in spite of the parse error; once the folder has become a plain file, the next
        // one must throw. Tolerating the parse error must not hide an error in writing.
        WriteConf("Author=Old\n[broken\nx=1");
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        key->WriteString("Author", "Quenby");
        QVERIFY(QDir(dir->path() + QStringLiteral("/Tarnwick")).removeRecursively());
        QFile blocker(dir->path() + QStringLiteral("/Tarnwick"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, key->WriteString("Email", "q@example.org"));
    }

    // The key is the user's own: the organisation's file beside it and the system-wide files are
    // never read.
    void noOrganisationOrSystemFileIsRead() {
        // QSettings by default falls back from the user's application file to the organisation's
        // file and then to the two system-wide ones. All three fallbacks are filled here, while
        // the user's own file does not exist.
        QTemporaryDir system;
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        // A guard restores the system path even when a failed check leaves the test early. It is
        // declared after the temporary folder, so it runs before that folder is deleted.
        auto restore = qScopeGuard([] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                               QLibraryInfo::path(QLibraryInfo::SettingsPath));
        });
        // Writes one value into the given file, making its folder first. The file is closed on
        // return, so the content is complete before the key opens.
        const auto put = [](const QString& file, const QByteArray& body) {
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[General]\n" + body + "\n");
        };
        // Each of the three files holds a different key, so the comparison that fails tells which
        // fallback was read.
        put(dir->path() + QStringLiteral("/Tarnwick.conf"), "Author=Organisation");
        put(system.path() + QStringLiteral("/Tarnwick/Wfold 1.0.conf"), "Email=system@example.org");
        put(system.path() + QStringLiteral("/Tarnwick.conf"), "Copyright=System");
        auto key = QSettingsKeyFactory()();
        QVERIFY(key->OpenKey(path, true));
        QCOMPARE(key->ReadString("Author"), std::string());
        QCOMPARE(key->ReadString("Email"), std::string());
        QCOMPARE(key->ReadString("Copyright"), std::string());
    }
};
WFOLD_UI_TEST(TestSettingsKey)

}  // namespace wfold::test

#include "test_platform_qt.moc"
