// The seams between the editor's forms and the desktop: message, input and confirmation boxes,
// file dialogs, help, clipboard-free system facts and the web opener. Production implementations
// use Qt (platform_qt.h); tests answer them from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

#include "generator/generator.h"
#include "persistence/settings_store.h"

class QWidget;

namespace wfold {

inline const QString kApplicationTitle = QStringLiteral("Wrenfold 0.99 Beta");
inline const QString kHelpFile = QStringLiteral("Wfold.hlp");

// Help commands sent to the help system, with the classic numbers.
enum HelpCommand : unsigned { HELP_CONTEXT = 1, HELP_CONTENTS = 3, HELP_FINDER = 11 };

struct FileFilter {
    QString Description;  // "Component Files"
    QString Pattern;      // "*.cpt"
};

// A file dialog described by its state. The dialog shows FileName when it opens and, when the user
// confirms, FileName becomes the full chosen path; a cancelled dialog keeps its name.
struct FileDialogState {
    enum Kind { Open, Save };
    Kind DialogKind = Open;
    QString Title;
    QString FileName;
    QVector<FileFilter> Filters;  // the first entry is selected when the dialog opens
    QString DefaultExt;           // without the point; appended to a name typed without one
    bool FileMustExist = false;
    bool PathMustExist = false;
    bool OverwritePrompt = false;
    bool HideReadOnly = false;
    int HelpContext = 0;
};

enum class ConfirmAnswer { Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Message box captioned with the application's title, one OK button, no icon.
    virtual void Message(QWidget* parent, const QString& text) = 0;
    // Input box: title, prompt, an empty field of at most 255 characters, OK (default) and Cancel.
    // Cancel gives an empty text.
    virtual QString Input(QWidget* parent, const QString& title, const QString& prompt) = 0;
    // Confirmation box with a question icon and Yes, No, Help. Help asks the help system for
    // `helpContext` and leaves the box open.
    virtual ConfirmAnswer Confirm(QWidget* parent, const QString& title, const QString& text,
                                  int helpContext) = 0;
    // Runs a file dialog; true when the user confirmed (state.FileName then holds the path).
    virtual bool RunFileDialog(QWidget* parent, FileDialogState& state) = 0;
    // A question box with a question icon and one button per text, in order; the first is the
    // default button, the last is the one Esc and the close box press (Cancel). Gives the index of
    // the button pressed. A help context other than 0 adds a Help button (and F1) that asks the help
    // system for it and leaves the box open.
    virtual int Choose(QWidget* parent, const QString& text, const QStringList& buttons, int helpContext = 0) = 0;
    // A report (Component > Check) in a box of its own: the text, Copy, Help (`helpContext`) and
    // Close. Without one, the message box shows it.
    virtual void Report(QWidget* parent, const QString& title, const QString& text, int helpContext) {
        (void)title, (void)helpContext;
        Message(parent, text);
    }
};

class HelpSystem {
public:
    virtual ~HelpSystem() = default;
    virtual void WinHelp(const QString& file, unsigned command, unsigned long data) = 0;
};

struct MemoryStatus {
    std::uint64_t AvailPhys = 0;  // bytes
    std::uint64_t TotalPhys = 0;  // bytes
};

// Platform identifiers of an OsVersion: the two Windows families, and a Linux system (whose
// ServiceText is the kernel release). Any other value is unknown.
inline constexpr unsigned kPlatformWin95 = 1;
inline constexpr unsigned kPlatformWinNT = 2;
inline constexpr unsigned kPlatformLinux = 0x100;

struct OsVersion {
    unsigned PlatformId = 0;  // kPlatformWin95, kPlatformWinNT, kPlatformLinux, else unknown
    unsigned Major = 0;
    unsigned Minor = 0;
    std::uint32_t Build = 0;
    QString ServiceText;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual MemoryStatus Memory() = 0;
    virtual OsVersion Version() = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const QString& address) = 0;
};

// Everything the forms need from outside, handed to them when they are created. The forms do not
// own these objects.
struct Platform {
    Dialogs* dialogs = nullptr;
    HelpSystem* help = nullptr;
    SystemInfo* systemInfo = nullptr;
    UrlOpener* urlOpener = nullptr;
    Clock* clock = nullptr;
    RegistryKeyFactory registryKey;
    // The account's own name in UTF-8, the author field's first-run text (AccountFullName).
    std::function<std::string()> accountName;
};

}  // namespace wfold
