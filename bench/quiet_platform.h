// Stand-ins for the platform seams in the editor benchmarks: no box is ever shown, settings live
// in memory, a file dialog answers with FileAnswer (an empty answer cancels).
#pragma once

#include <QStringList>
#include <memory>

#include "ui/platform/platform.h"

namespace wfold::bench {

class QuietDialogs : public Dialogs {
public:
    void Message(QWidget*, const QString& text) override { Messages.append(text); }
    QString Input(QWidget*, const QString&, const QString&) override { return {}; }
    ConfirmAnswer Confirm(QWidget*, const QString&, const QString&, int) override { return ConfirmAnswer::No; }
    bool RunFileDialog(QWidget*, FileDialogState& state) override {
        if (FileAnswer.isEmpty()) return false;
        state.FileName = FileAnswer;
        return true;
    }
    // A question box takes its second button (Discard, Save As It Is): nothing is saved or redone.
    int Choose(QWidget*, const QString&, const QStringList& buttons, int) override { return buttons.size() > 1 ? 1 : 0; }
    QString FileAnswer;
    QStringList Messages;
};

class NoHelp : public HelpSystem {
public:
    void WinHelp(const QString&, unsigned, unsigned long) override {}
};

class MemoryKey : public RegistryKey {
public:
    bool OpenKey(const std::string&, bool) override { return true; }
    std::string ReadString(const std::string&) override { return {}; }
    void WriteString(const std::string&, const std::string&) override {}
    void CloseKey() override {}
};

// A platform over the stand-ins above and the given clock.
struct QuietPlatform {
    QuietDialogs dialogs;
    NoHelp help;
    Platform Get(Clock& clock) {
        Platform p;
        p.dialogs = &dialogs;
        p.help = &help;
        p.clock = &clock;
        p.registryKey = [] { return std::unique_ptr<RegistryKey>(new MemoryKey); };
        return p;
    }
};

}  // namespace wfold::bench
