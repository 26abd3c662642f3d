// A scripted stand-in for the platform seams: records every text shown and answers from queues
// filled in advance. An unexpected box (empty queue) fails the running test.
#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "tests/fixture.h"
#include "ui/platform/platform.h"

namespace wfold::test {

struct HelpCall {
    QString File;
    unsigned Command;
    unsigned long Data;
};

class FakeDialogs : public Dialogs {
public:
    void Message(QWidget* parent, const QString& text) override;
    QString Input(QWidget* parent, const QString& title, const QString& prompt) override;
    ConfirmAnswer Confirm(QWidget* parent, const QString& title, const QString& text, int helpContext) override;
    bool RunFileDialog(QWidget* parent, FileDialogState& state) override;
    int Choose(QWidget* parent, const QString& text, const QStringList& buttons, int helpContext = 0) override;
    void Report(QWidget*, const QString& title, const QString& text, int helpContext) override {
        ReportTitles << title;
        Reports << text;
        ReportHelpContexts << helpContext;
    }

    QStringList Messages;                 // every message box text, in order
    QStringList InputTitles, InputPrompts;
    QStringList ConfirmTexts;
    QList<int> ConfirmHelpContexts;
    QList<FileDialogState> FileDialogsShown;  // state as each dialog opened
    QStringList ChoiceTexts;                  // every question box's text
    QList<QStringList> ChoiceButtons;         // and its buttons
    QList<int> ChoiceHelpContexts;            // and its help context
    QStringList ReportTitles, Reports;        // every report box (Component > Check)
    QList<int> ReportHelpContexts;

    QQueue<QString> InputAnswers;         // what each input box returns
    QQueue<ConfirmAnswer> ConfirmAnswers;
    QQueue<int> ChoiceAnswers;            // the index of the button each question box gets
    // Each entry: the path the user picks, or nullopt for Cancel.
    QQueue<std::optional<QString>> FileAnswers;
    // Runs when a message box would be shown (e.g. to check the window's state at that moment).
    std::function<void(const QString&)> OnMessage;
};

// The fake's boxes, but for one kind that the real dialogs show: the test drives that one as a
// user would.
class OneRealDialog : public Dialogs {
public:
    enum Kind { RealConfirm, RealFileDialog };
    OneRealDialog(Kind real, FakeDialogs& fake, Dialogs& realDialogs)
        : real_(real), fake_(fake), realDialogs_(realDialogs) {}
    void Message(QWidget* parent, const QString& text) override { fake_.Message(parent, text); }
    QString Input(QWidget* parent, const QString& title, const QString& prompt) override {
        return fake_.Input(parent, title, prompt);
    }
    ConfirmAnswer Confirm(QWidget* parent, const QString& title, const QString& text, int help) override {
        return (real_ == RealConfirm ? realDialogs_ : fake_).Confirm(parent, title, text, help);
    }
    int Choose(QWidget* parent, const QString& text, const QStringList& buttons, int help = 0) override {
        return fake_.Choose(parent, text, buttons, help);
    }
    bool RunFileDialog(QWidget* parent, FileDialogState& state) override {
        return (real_ == RealFileDialog ? realDialogs_ : fake_).RunFileDialog(parent, state);
    }
    void Report(QWidget* parent, const QString& title, const QString& text, int helpContext) override {
        fake_.Report(parent, title, text, helpContext);
    }

private:
    Kind real_;
    FakeDialogs& fake_;
    Dialogs& realDialogs_;
};

class FakeHelp : public HelpSystem {
public:
    void WinHelp(const QString& file, unsigned command, unsigned long data) override {
        Calls.append({file, command, data});
    }
    QList<HelpCall> Calls;
};

class FakeSystemInfo : public SystemInfo {
public:
    MemoryStatus Memory() override { return Mem; }
    OsVersion Version() override { return Os; }
    MemoryStatus Mem;
    OsVersion Os;
};

class FakeUrlOpener : public UrlOpener {
public:
    void Open(const QString& address) override { Opened.append(address); }
    QStringList Opened;
};

// An in-memory registry key. Values are kept in Store (shared between key objects); a value name
// listed in NonString reads as a value of another type (ReadString throws); Fail* make the
// matching operation fail.
class FakeRegistry {
public:
    std::map<std::string, std::string> Store;
    std::set<std::string> NonString;
    bool FailOpen = false;
    std::string FailWriteOf;  // WriteString of this value name throws
    bool FailClose = false;
    QStringList Log;          // "open", "read Author", "write Email", "close"
    RegistryKeyFactory Factory();
};

// Everything together, ready to hand to a form.
struct FakePlatform {
    FakeDialogs dialogs;
    FakeHelp help;
    FakeSystemInfo systemInfo;
    FakeUrlOpener urlOpener;
    FixedClock clock;
    FakeRegistry registry;
    std::string AccountName = "Quenby";  // UTF-8, as the password entry gives it
    Platform Get();
};

}  // namespace wfold::test
