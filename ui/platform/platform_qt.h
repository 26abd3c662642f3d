// The production implementations of the platform seams, on Qt.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

#include "generator/generator.h"
#include "ui/platform/platform.h"

class QWidget;

namespace wfold {

// Message, input and confirmation boxes and file dialogs on Qt's own dialogs (never the desktop's
// native file dialog, so that they look and behave the same everywhere).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(HelpSystem* help) : help_(help) {}
    void Message(QWidget* parent, const QString& text) override;
    QString Input(QWidget* parent, const QString& title, const QString& prompt) override;
    ConfirmAnswer Confirm(QWidget* parent, const QString& title, const QString& text, int helpContext) override;
    // F1 in the dialog asks for the state's help context. A name without a folder opens in the
    // folder of the last confirmed dialog (the working folder at first).
    bool RunFileDialog(QWidget* parent, FileDialogState& state) override;
    int Choose(QWidget* parent, const QString& text, const QStringList& buttons, int helpContext = 0) override;
    // The check report's dialog (ui/check_dlg.h).
    void Report(QWidget* parent, const QString& title, const QString& text, int helpContext) override;

    // Object names of the controls of the input box, for tests.
    static constexpr const char* kInputEditName = "InputEdit";

private:
    HelpSystem* help_;
    QString lastFolder_;
};

// Help commands answered by an in-app help window over the HTML topics bundled as resources
// (ui/help): one topic per help context number, a contents page and an alphabetical index with a
// search field (Find lists the topics whose title holds the word, then those whose text does). The
// window is created on the first request and reused; it stays usable while a modal dialog is open;
// Esc and its Close button close it.
class HelpViewer : public HelpSystem {
public:
    HelpViewer();
    ~HelpViewer() override;
    // HELP_CONTEXT shows the topic of `data` (the contents for 0 or a number without a topic),
    // HELP_CONTENTS the contents, HELP_FINDER the index. Other commands are ignored.
    void WinHelp(const QString& file, unsigned command, unsigned long data) override;

    // Every help context number that has a topic, ascending.
    static QList<int> TopicNumbers();
    static QUrl TopicUrl(int context);  // the contents for a number without a topic
    static QUrl ContentsUrl();
    static QUrl IndexUrl();
    // The title of a topic page (its <title>), empty for an unknown number.
    static QString TopicTitle(int context);

    // The help window (nullptr before the first request) and the page it shows.
    QWidget* Window() const;
    QUrl CurrentUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Memory and operating-system facts of this machine. Memory: the total from sysinfo(), the
// available figure from MemAvailable of /proc/meminfo (free memory that can be had without
// swapping), or sysinfo()'s free memory when that file cannot be read. Version: platform
// kPlatformLinux, Major.Minor.Build from the first three numbers of the kernel release (uname),
// ServiceText the whole release text.
class LinuxSystemInfo : public SystemInfo {
public:
    MemoryStatus Memory() override;
    OsVersion Version() override;
};

// Opens an address with the desktop's default handler.
class DesktopUrlOpener : public UrlOpener {
public:
    void Open(const QString& address) override;
};

// Everything together, as the program uses it.
struct ProductionPlatform {
    ProductionPlatform();
    HelpViewer help;
    QtDialogs dialogs{&help};
    LinuxSystemInfo systemInfo;
    DesktopUrlOpener urlOpener;
    SystemClock clock;
    Platform Get();
};

}  // namespace wfold
