// The production implementations of the platform seams, on Qt.
#pragma once

#include <memory>

#include "generator/generator.h"
#include "ui/platform/platform.h"

namespace wfold {

// Message, input and confirmation boxes and file dialogs on Qt's own dialogs.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(HelpSystem* help) : help_(help) {}
    void Message(QWidget* parent, const QString& text) override;
    QString Input(QWidget* parent, const QString& title, const QString& prompt) override;
    ConfirmAnswer Confirm(QWidget* parent, const QString& title, const QString& text, int helpContext) override;
    bool RunFileDialog(QWidget* parent, FileDialogState& state) override;

private:
    HelpSystem* help_;
};

// Help commands answered by an in-app viewer over the HTML topics bundled as resources.
class HelpViewer : public HelpSystem {
public:
    HelpViewer();
    ~HelpViewer() override;
    void WinHelp(const QString& file, unsigned command, unsigned long data) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Memory and operating-system facts of this machine (sysinfo, uname).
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
