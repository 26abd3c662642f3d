// The settings store: six texts kept between runs under one key. The logic here runs over an
// abstract key so that every failure path can be tested; the real key is QSettings-backed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace wfold {

inline constexpr std::string_view kSettingsKeyPath = "Software\\Tarnwick\\Wfold 1.0";
inline constexpr std::string_view kCouldNotOpenMessage = "Problem: could not open the Registry !";
inline constexpr std::string_view kCouldNotReadMessage =
    "Exception Error: could not read from the Registry !";
inline constexpr std::string_view kCouldNotWriteMessage =
    "Exception Error: could not write to the Registry !";

// A key of the per-user store. OpenKey gives false when the key can be neither opened nor created
// (it may also throw); ReadString gives "" for a missing value and throws when the value is not a
// string; WriteString and CloseKey throw when the store refuses. The destructor releases the key
// if it is still open: each step frees its key object at its end, also after a failure.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual bool OpenKey(const std::string& path, bool createIfMissing) = 0;
    virtual std::string ReadString(const std::string& valueName) = 0;
    virtual void WriteString(const std::string& valueName, const std::string& text) = 0;
    virtual void CloseKey() = 0;
    // A file name: UTF-8 bytes, stored and given back whole, with no code page in between. A key
    // whose store holds bytes as they are may keep the default, the same as a text.
    virtual std::string ReadFileName(const std::string& valueName) { return ReadString(valueName); }
    virtual void WriteFileName(const std::string& valueName, const std::string& utf8) {
        WriteString(valueName, utf8);
    }
};

// Makes a fresh key object for each of the two steps. A factory that throws counts as a failure of
// the step; one that gives no object counts as a key that cannot be opened.
using RegistryKeyFactory = std::function<std::unique_ptr<RegistryKey>()>;

// The six stored texts: Windows-1252 texts, but the open dialog's file name, which is kept in
// UTF-8, the file system's spelling, so that no character of a folder's name is lost.
struct StoredSettings {
    std::string Author;
    std::string Email;
    std::string Copyright;
    std::string Path;  // UTF-8
    // The toolchain the generated unit is for; only the window reads it.
    std::string Target = {};
    // The main window's client area, "WIDTHxHEIGHT" in 120-dpi pixels; only the window reads it.
    std::string WindowSize = {};
};

using ShowMessageFn = std::function<void(const std::string&)>;

// Reads "Author", "Email", "Copyright", "Path", "Target", "Size" in this order into `settings`; an empty stored text
// leaves the field as it was. A key that cannot be opened shows kCouldNotOpenMessage; any failure
// while opening, reading or closing shows kCouldNotReadMessage, and what was read before stays.
// At most one message is shown, after the key object is freed.
void ReadSettings(const RegistryKeyFactory& makeKey, StoredSettings& settings, const ShowMessageFn& show);
// Writes the six texts in the same order, empty ones included. A key that cannot be opened shows
// kCouldNotOpenMessage; any failure while opening, writing or closing shows kCouldNotWriteMessage,
// and what was written before stays written.
void WriteSettings(const RegistryKeyFactory& makeKey, const StoredSettings& settings,
                   const ShowMessageFn& show);

}  // namespace wfold
