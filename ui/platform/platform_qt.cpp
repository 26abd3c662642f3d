/*
 * Carries out the forms' requests to the desktop with Qt: modal boxes, file dialogs, a help
 * window, memory and kernel figures, and opening addresses. ProductionPlatform::Get hands the
 * forms pointers to these services. A Help button or F1 in a box ends in WinHelp, where HelpViewer
 * turns the command into a page address and shows it in one window that is built on first use and
 * then reused. The index page has no fixed text: HelpBrowser generates it from the bundled topics
 * and the current search word. The help resources must be registered before a topic is looked up.
 */
#include "ui/platform/platform_qt.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "persistence/default_author.h"
#include "persistence/qt/qsettings_key.h"
#include "ui/check_dlg.h"
#include "ui/platform/fields.h"
#include "ui/platform/help.h"

// The help topics live in a static library: their resources must be registered by name.
static void InitHelpResources() {
    // The initialiser of a static local runs once, so callers may repeat the call freely. The
    // function stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace wfold {

// ---------------------------------------------------------------------------------------------
// Message, input and confirmation boxes

void QtDialogs::Message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would lose its tags
    // instead of showing them.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The controls are children of a dialog on the stack and go with it. OK on an empty field and
// Cancel both give a text for which isEmpty() is true, so a caller cannot tell them apart that
// way.
QString QtDialogs::Input(QWidget* parent, const QString& title, const QString& prompt) {
    QDialog box(parent);
    box.setWindowTitle(title);
    // CustomizeWindowHint turns off the default decorations, so the title bar gets just the parts
    // named here.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* label = new QLabel(prompt, &box);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new OneLineEdit(&box);
    edit->setObjectName(QLatin1String(kInputEditName));
    // Set after construction, because a OneLineEdit starts out accepting texts of any length.
    edit->setMaxLength(255);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit->setFocus();
    return box.exec() == QDialog::Accepted ? edit->text() : QString();
}

namespace {
// A question box whose Help button asks for help and leaves the box open: the button is cut off
// from the box's button handling, which would close the box.
class ConfirmBox : public QMessageBox {
public:
    ConfirmBox(const QString& title, const QString& text, QWidget* parent, const std::function<void()>& help)
        : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Help,
                      parent) {
        setTextFormat(Qt::PlainText);
        // Esc and the close box count as No, so dismissing the question never confirms it.
        setEscapeButton(QMessageBox::No);
        QAbstractButton* helpButton = button(QMessageBox::Help);
        // Naming the button box as receiver cuts just the connections that lead there; the click
        // handler connected next has the message box as receiver and is unaffected.
        if (auto* box = findChild<QDialogButtonBox*>()) QObject::disconnect(helpButton, nullptr, box, nullptr);
        // The handler captures `help` by value: the constructor's parameter is a reference that
        // may be gone by the time the button is clicked.
        QObject::connect(helpButton, &QAbstractButton::clicked, this, [help] {
            if (help) help();
        });
        // F1 asks for the same topic as the Help button.
        InstallHelpKey(this, [](const QWidget*) { return 0; }, [help](int) {
            if (help) help();
        });
    }
};
}  // namespace

// The topic is bound into the callback here, which is why ConfirmBox can give InstallHelpKey a
// dummy context of 0 and ignore it.
ConfirmAnswer QtDialogs::Confirm(QWidget* parent, const QString& title, const QString& text, int helpContext) {
    ConfirmBox box(title, text, parent, [this, helpContext] {
        if (help_) help_->WinHelp(kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(helpContext));
    });
    box.exec();
    // Compares with Yes alone, so every other way out of the box is a No.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? ConfirmAnswer::Yes : ConfirmAnswer::No;
}

void QtDialogs::Report(QWidget* parent, const QString& title, const QString& text, int helpContext) {
    TCheckDlg dlg(parent, title, text, help_, helpContext);
    dlg.exec();
}

// The result is an index into `buttons`, whatever order the style lays the buttons out in. An
// empty list gives -1 without showing the box.
int QtDialogs::Choose(QWidget* parent, const QString& text, const QStringList& buttons, int helpContext) {
    QMessageBox box(QMessageBox::Question, kApplicationTitle, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    if (helpContext != 0) {
        // Help asks for the topic and leaves the box open, as in the confirmation box.
        const auto help = [this, helpContext] {
            if (help_) help_->WinHelp(kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(helpContext));
        };
        // The Help button is not entered in `made`, so it does not shift the indexes returned.
        QAbstractButton* helpButton = box.addButton(QMessageBox::Help);
        if (auto* buttonBox = box.findChild<QDialogButtonBox*>())
            QObject::disconnect(helpButton, nullptr, buttonBox, nullptr);
        QObject::connect(helpButton, &QAbstractButton::clicked, &box, help);
        InstallHelpKey(&box, [](const QWidget*) { return 0; }, [help](int) { help(); });
    }
    QList<QAbstractButton*> made;
    // Three buttons get the roles accept, destructive and reject in turn; two get accept and
    // reject. A single one has i == 0 and is last as well: it takes the accept role, and below
    // becomes both default and escape button.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        const auto role = i == 0 ? QMessageBox::AcceptRole
                          : last ? QMessageBox::RejectRole
                                 : QMessageBox::DestructiveRole;
        made.append(box.addButton(buttons[i], role));
    }
    if (made.isEmpty()) return -1;
    if (auto* first = qobject_cast<QPushButton*>(made.first())) box.setDefaultButton(first);
    box.setEscapeButton(made.last());
    box.exec();
    // indexOf gives -1 when the box closed without one of these buttons; that counts as the last
    // one, the cancelling choice. With three buttons the result is then 2.
    const qsizetype chosen = made.indexOf(box.clickedButton());
    return static_cast<int>(chosen < 0 ? made.size() - 1 : chosen);
}

// ---------------------------------------------------------------------------------------------
// File dialogs

namespace {
// A file dialog that can refuse a path whose folder is missing, and that answers F1 through a
// callback.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, bool pathMustExist, std::function<void()> help)
        : QFileDialog(parent), pathMustExist_(pathMustExist), help_(std::move(help)) {
        // F1 as a shortcut: the file name field swallows every key it is given. The topic is the
        // dialog's, wherever F1 is pressed.
        InstallHelpKey(this, [](const QWidget*) { return 0; }, [this](int) {
            if (help_) help_();
        });
    }

    // Runs before Qt's own acceptance, which still does its checks afterwards. With /missing/a.cpt
    // neither the file nor its folder exists, so the user gets a warning and the dialog stays open
    // with the name still there. A new name in an existing folder passes, as does an existing
    // folder itself.
    void accept() override {
        const QStringList files = selectedFiles();
        if (pathMustExist_ && !files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (!chosen.exists() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     chosen.absolutePath() +
                                         QStringLiteral("\nThis folder does not exist.\nCheck the path and try again."));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
    std::function<void()> help_;
};

// "All Files" with "*.*" means every file, also one without a point in its name.
QString FilterText(const FileFilter& filter) {
    // Builds the form Qt parses, with the pattern in parentheses: "Component Files" and "*.cpt"
    // become "Component Files (*.cpt)".
    QString pattern = filter.Pattern;
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    return filter.Description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
}  // namespace

// `state` is written only after the user has confirmed and a file is known; on both false returns
// it is left as it came.
bool QtDialogs::RunFileDialog(QWidget* parent, FileDialogState& state) {
    const int helpContext = state.HelpContext;
    FileDialog dialog(parent, state.PathMustExist, [this, helpContext] {
        if (help_) help_->WinHelp(kHelpFile, HELP_CONTEXT, static_cast<unsigned long>(helpContext));
    });
    // Qt's own dialog is made of widgets, so the F1 filter sees its key presses; a native window
    // would not deliver them. Qt wants this option set before the other properties.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(state.Title);
    dialog.setAcceptMode(state.DialogKind == FileDialogState::Save ? QFileDialog::AcceptSave
                                                                   : QFileDialog::AcceptOpen);
    dialog.setFileMode(state.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is a negative one, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !state.OverwritePrompt);
    QStringList filters;
    for (const FileFilter& f : state.Filters) filters << FilterText(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
    }
    dialog.setDefaultSuffix(state.DefaultExt);

    const QString name = state.FileName;
    const QFileInfo info(name);
    // A name with a folder decides where the dialog opens: /work/a.cpt opens /work with a.cpt
    // filled in. A bare name opens in the folder of the last confirmed dialog if that still
    // exists, otherwise where Qt chooses.
    const bool hasFolder = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
    if (hasFolder) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        if (!lastFolder_.isEmpty() && QDir(lastFolder_).exists()) dialog.setDirectory(lastFolder_);
        if (!name.isEmpty()) dialog.selectFile(name);
    }

    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    state.FileName = QFileInfo(files.first()).absoluteFilePath();
    // Shared by open and save dialogs of this object, so a save starts where the last file was
    // opened. A cancelled dialog does not change it.
    lastFolder_ = QFileInfo(state.FileName).absolutePath();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Help

namespace {
// The browser addresses the bundled pages by qrc: URLs, while QFile and QDir reach the same
// resources by paths that start with ":/". The two forms must name the same folder.
const QString kHelpRoot = QStringLiteral("qrc:/help/");

QString TopicResource(int context) { return QStringLiteral(":/help/topic_%1.html").arg(context); }

QString ReadResource(const QString& path) {
    QFile f(path);
    // A page that cannot be opened reads as empty, which gives an empty title and an empty topic
    // text further on.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Takes the shortest match, across line breaks and in either case. Going through fromHtml decodes
// entities, so "Cut &amp; Copy" becomes "Cut & Copy", and simplified() folds line breaks into
// single spaces. The result is plain text and must be escaped before it goes back into HTML.
QString TitleOf(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(html);
    return m.hasMatch() ? QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText().simplified() : QString();
}

// The plain text of a topic's body, read once per topic.
const QString& TopicText(int context) {
    // Kept for the life of the program, since the bundled pages do not change; without it each
    // letter typed in the find field would parse the pages again. A missing page is remembered as
    // an empty text.
    static QMap<int, QString> texts;
    auto it = texts.find(context);
    if (it == texts.end())
        it = texts.insert(context, QTextDocumentFragment::fromHtml(ReadResource(TopicResource(context))).toPlainText());
    return *it;
}

// The text browser of the help window: serves the generated index page beside the bundled ones.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}
    // Read when the index page is generated. Changing it does not refresh a page already on
    // display; ShowIndex sets it and then loads the page.
    QString filter;

    // Answers the index address with generated HTML and leaves all other pages, and images, to Qt.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource && name == HelpViewer::IndexUrl()) return IndexHtml();
        return QTextBrowser::loadResource(type, name);
    }

private:
    QString IndexHtml() const {
        struct Entry {
            QString title;
            int context;
        };
        // Topics whose title holds the word first, then those whose text mentions it.
        QList<Entry> byTitle, byText;
        // A topic lands in one list at most. The body is looked at only when the title does not
        // match, so an empty filter puts every topic in byTitle and parses no bodies.
        for (int n : HelpViewer::TopicNumbers()) {
            const QString t = HelpViewer::TopicTitle(n);
            if (filter.isEmpty() || t.contains(filter, Qt::CaseInsensitive)) byTitle.append({t, n});
            else if (TopicText(n).contains(filter, Qt::CaseInsensitive)) byText.append({t, n});
        }
        for (QList<Entry>* entries : {&byTitle, &byText})
            std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
                // Equal titles fall back to the topic number, because std::sort does not keep the
                // order of equal entries.
                const int c = QString::compare(a.title, b.title, Qt::CaseInsensitive);
                return c != 0 ? c < 0 : a.context < b.context;
            });
        const auto list = [](const QList<Entry>& entries) {
            QString html = QStringLiteral("<ul>");
            // Both values go into one arg() call, which fills the places in a single pass: a title
            // that itself contains "%1" is left as it is.
            for (const Entry& e : entries)
                html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                            .arg(HelpViewer::TopicUrl(e.context).toString(), e.title.toHtmlEscaped());
            return html + QStringLiteral("</ul>");
        };
        QString html = QStringLiteral("<html><head><title>Index</title></head><body><h2>Index</h2>");
        // The word was typed by the user and is escaped for display; the matching above uses it
        // unescaped.
        const QString word = filter.toHtmlEscaped();
        if (filter.isEmpty()) {
            html += list(byTitle);
        } else if (byTitle.isEmpty() && byText.isEmpty()) {
            html += QStringLiteral("<p>No topic mentions \"%1\".</p>").arg(word);
        } else {
            if (!byTitle.isEmpty())
                html += QStringLiteral("<p>Topics whose title contains \"%1\":</p>").arg(word) + list(byTitle);
            if (!byText.isEmpty())
                html += QStringLiteral("<p>Other topics that mention \"%1\":</p>").arg(word) + list(byText);
        }
        html += QStringLiteral("<p><a href=\"%1\">Contents</a></p></body></html>").arg(HelpViewer::ContentsUrl().toString());
        return html;
    }
};
}  // namespace

// The window and the two controls inside it that are used after its creation. Closing the window
// merely hides it, so the pointers stay good, and page and history are still there when it is
// shown again. `browser` and `find` are null until Create has run, so ShowIndex needs that first.
struct HelpViewer::Impl {
    QPointer<QWidget> window;
    HelpBrowser* browser = nullptr;
    QLineEdit* find = nullptr;

    // Builds the window and its connections. The controls are children of `w`, which has no parent
    // itself and is deleted by ~HelpViewer.
    void Create() {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setWindowTitle(QStringLiteral("Wrenfold Help"));
        w->setObjectName(QStringLiteral("HelpWindow"));
        // A window of its own that never keeps the program running: closing the main window ends
        // the program with the help still open.
        w->setAttribute(Qt::WA_QuitOnClose, false);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), w);
        auto* index = new QPushButton(QStringLiteral("&Index"), w);
        auto* back = new QPushButton(QStringLiteral("&Back"), w);
        auto* forward = new QPushButton(QStringLiteral("&Forward"), w);
        auto* close = new QPushButton(QStringLiteral("C&lose"), w);
        close->setObjectName(QStringLiteral("HelpClose"));
        auto* findLabel = new QLabel(QStringLiteral("&Find:"), w);
        find = new OneLineEdit(w);
        find->setObjectName(QStringLiteral("HelpFind"));
        find->setPlaceholderText(QStringLiteral("a word"));
        findLabel->setBuddy(find);
        browser = new HelpBrowser(w);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setOpenExternalLinks(true);
        contents->setObjectName(QStringLiteral("HelpContents"));
        index->setObjectName(QStringLiteral("HelpIndex"));

        auto* bar = new QHBoxLayout;
        bar->addWidget(contents);
        bar->addWidget(index);
        bar->addWidget(back);
        bar->addWidget(forward);
        bar->addSpacing(12);
        bar->addWidget(findLabel);
        bar->addWidget(find, 1);
        bar->addSpacing(12);
        bar->addWidget(close);
        auto* layout = new QVBoxLayout(w);
        layout->addLayout(bar);
        layout->addWidget(browser, 1);
        w->resize(560, 440);

        HelpBrowser* b = browser;
        // The browser is the context object of the lambdas, so these connections end when it is
        // destroyed.
        QObject::connect(contents, &QPushButton::clicked, b, [b] { b->setSource(HelpViewer::ContentsUrl()); });
        QObject::connect(index, &QPushButton::clicked, b, [this] { ShowIndex({}); });
        QObject::connect(back, &QPushButton::clicked, b, &QTextBrowser::backward);
        QObject::connect(forward, &QPushButton::clicked, b, &QTextBrowser::forward);
        QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
        // Esc closes the help window from any of its controls, as it closes a dialog.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, w, &QWidget::close);
        QObject::connect(b, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        QObject::connect(b, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        // The two signals above report changes, so the buttons need their starting state set by
        // hand: there is no history yet.
        back->setEnabled(false);
        forward->setEnabled(false);
        // Each edit of the field brings up the index filtered by the new text, whatever page was
        // open.
        QObject::connect(find, &QLineEdit::textChanged, b, [this](const QString& text) { ShowIndex(text); });
        // Emitted after the page has loaded, so documentTitle() is already the new one. The index
        // page gives "Wrenfold Help - Index".
        QObject::connect(b, &QTextBrowser::sourceChanged, w, [w, b] {
            const QString t = b->documentTitle();
            w->setWindowTitle(t.isEmpty() ? QStringLiteral("Wrenfold Help")
                                          : QStringLiteral("Wrenfold Help - ") + t);
        });
        window = w;
    }

    // The index of the topics whose title contains `filter` (all for an empty one).
    void ShowIndex(const QString& filter) {
        // When the call comes from typing, the field already holds this text and is left alone,
        // which keeps the cursor in place. Otherwise the field is brought into line with its
        // signals blocked, or textChanged would call back into this method.
        if (find->text() != filter) {
            const QSignalBlocker quiet(find);
            find->setText(filter);
        }
        // Trimmed for the search but not in the field, so a space typed between two words
        // survives. A field of blanks lists all topics.
        browser->filter = filter.trimmed();
        // Setting the address already shown would not load the page again, and the list would keep
        // its old filter; reload() generates it anew.
        if (browser->source() == HelpViewer::IndexUrl()) browser->reload();
        else browser->setSource(HelpViewer::IndexUrl());
    }

    // Opens a page in the help window, creating the window when there is none. The index is opened
    // through ShowIndex with an empty filter, so a word left from an earlier search does not
    // narrow it.
    void Show(const QUrl& url) {
        if (!window) Create();
        if (url == HelpViewer::IndexUrl()) {
            ShowIndex({});
        } else {
            browser->setSource(url);
        }
        // A modal dialog blocks every window that is not its own; the help window is made its
        // transient so that it can be read and used while the dialog waits.
        window->winId();
        // windowHandle() is null until a native window exists; winId() forces one into being, for
        // the help window above and for the dialog here, even before they are first shown.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
            modal->winId();
            window->windowHandle()->setTransientParent(modal->windowHandle());
        } else if (window->windowHandle()) {
            // Releases the window from a dialog it was tied to by an earlier call.
            window->windowHandle()->setTransientParent(nullptr);
        }
        // The window may already be open behind others, where show() alone would change nothing.
        window->show();
        window->raise();
        window->activateWindow();
    }
};

HelpViewer::HelpViewer() : impl_(std::make_unique<Impl>()) { InitHelpResources(); }

HelpViewer::~HelpViewer() {
    // Widgets must not be destroyed once the application object is gone, so the window is then
    // left alone. Deleting it takes its controls along; if it was never created the pointer is
    // null and nothing happens.
    if (QCoreApplication::instance()) delete impl_->window;
}

// The file name is ignored: there is one set of bundled pages. Unknown commands do nothing.
void HelpViewer::WinHelp(const QString&, unsigned command, unsigned long data) {
    switch (command) {
    case HELP_CONTEXT:
        // Clamped before the cast, which would otherwise drop the high bits: 0x10000000A would
        // become topic 10. The clamped number, like a negative context that arrived as a huge one,
        // has no page and leads to the contents.
        impl_->Show(TopicUrl(static_cast<int>(std::min<unsigned long>(data, 0x7fffffff))));
        break;
    case HELP_CONTENTS:
        impl_->Show(ContentsUrl());
        break;
    case HELP_FINDER:
        impl_->Show(IndexUrl());
        break;
    default:
        break;
    }
}

// The list comes from the names of the bundled files, not from help::Topic: topic_10.html gives
// 10, contents.html does not match. Registers the resources itself, as it can be called before a
// viewer exists.
QList<int> HelpViewer::TopicNumbers() {
    InitHelpResources();
    QList<int> numbers;
    static const QRegularExpression topic(QStringLiteral("^topic_(\\d+)\\.html$"));
    for (const QString& name : QDir(QStringLiteral(":/help")).entryList(QDir::Files)) {
        const auto m = topic.match(name);
        if (m.hasMatch()) numbers.append(m.captured(1).toInt());
    }
    // The folder is listed by name, which puts topic_100 before topic_20; this puts the numbers in
    // numeric order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A context of 0 (none set), a negative one or one without a page gives the contents page, so a
// request for help still opens something readable.
QUrl HelpViewer::TopicUrl(int context) {
    InitHelpResources();
    if (context <= 0 || !QFile::exists(TopicResource(context))) return ContentsUrl();
    return QUrl(kHelpRoot + QStringLiteral("topic_%1.html").arg(context));
}

QUrl HelpViewer::ContentsUrl() { return QUrl(kHelpRoot + QStringLiteral("contents.html")); }
// HelpBrowser recognises the index by comparing with this address, so links and requests for it
// must use the same one.
QUrl HelpViewer::IndexUrl() { return QUrl(kHelpRoot + QStringLiteral("index.html")); }

// Empty for a number without a page. The resources must already be registered, by a viewer or by a
// call of TopicNumbers or TopicUrl.
QString HelpViewer::TopicTitle(int context) {
    if (context <= 0) return {};
    return TitleOf(ReadResource(TopicResource(context)));
}

// Null until help has been shown for the first time.
QWidget* HelpViewer::Window() const { return impl_->window; }

QUrl HelpViewer::CurrentUrl() const { return impl_->browser ? impl_->browser->source() : QUrl(); }

// ---------------------------------------------------------------------------------------------
// System facts

MemoryStatus LinuxSystemInfo::Memory() {
    MemoryStatus status;
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // sysinfo counts in blocks of mem_unit bytes: 1,000,000 blocks of 4096 are 4,096,000,000
        // bytes. A unit of 0 is taken as 1, so the counts are then bytes. Widening to 64 bits
        // comes before the multiplication.
        const std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        status.TotalPhys = static_cast<std::uint64_t>(si.totalram) * unit;
        status.AvailPhys = static_cast<std::uint64_t>(si.freeram) * unit;
    }
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Free memory leaves out the cache that the kernel can give back, so MemAvailable replaces
        // it when it can be read. "MemAvailable:    2048 kB" splits into three parts after
        // simplified(), and 2048 * 1024 gives 2,097,152 bytes. If the line is missing or not a
        // number, the sysinfo figure stays.
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            if (!line.startsWith("MemAvailable:")) continue;
            const QList<QByteArray> parts = line.simplified().split(' ');
            bool ok = false;
            const std::uint64_t kb = parts.size() >= 2 ? parts[1].toULongLong(&ok) : 0;
            if (ok) status.AvailPhys = kb * 1024;
            break;
        }
    }
    return status;
}

// Reads up to three numbers separated by points from the start of the kernel release and stops at
// the first other character. "6.8.0-45-generic" gives 6, 8 and 0 and ends at the hyphen; "6.1-rc3"
// gives 6 and 1 and leaves Build at 0. ServiceText keeps the whole release.
OsVersion LinuxSystemInfo::Version() {
    OsVersion v;
    struct utsname u {};
    if (uname(&u) != 0) return v;  // unknown platform
    v.PlatformId = kPlatformLinux;
    v.ServiceText = QString::fromLocal8Bit(u.release);
    unsigned numbers[3] = {0, 0, 0};
    const char* p = u.release;
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
        unsigned long n = 0;
        while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<unsigned>(*p++ - '0');
        numbers[i] = static_cast<unsigned>(n);
        if (*p != '.') break;
        ++p;
    }
    v.Major = numbers[0];
    v.Minor = numbers[1];
    v.Build = numbers[2];
    return v;
}

// fromUserInput completes an address written without a scheme, so a bare host name opens as a web
// page.
void DesktopUrlOpener::Open(const QString& address) { QDesktopServices::openUrl(QUrl::fromUserInput(address)); }

// ---------------------------------------------------------------------------------------------

ProductionPlatform::ProductionPlatform() = default;

// The pointers lead to this object's own members, so it must outlive the forms that receive the
// Platform. Repeated calls hand out the same services. AccountFullName is passed as a function and
// runs when a form asks for the name, not here.
Platform ProductionPlatform::Get() {
    Platform p;
    p.dialogs = &dialogs;
    p.help = &help;
    p.systemInfo = &systemInfo;
    p.urlOpener = &urlOpener;
    p.clock = &clock;
    p.registryKey = QSettingsKeyFactory();
    p.accountName = AccountFullName;
    return p;
}

}  // namespace wfold
