#include "persistence/settings_store.h"

#include <string>
#include <utility>

namespace wfold {

namespace {

const std::string kKeyPath(kSettingsKeyPath);

// Runs one step over a fresh key: `body` runs once the key is open. The key object is freed at the
// end of the step, on every path, and only then is the step's message (if any) shown.
template <class Body>
void RunStep(const RegistryKeyFactory& makeKey, std::string_view failureMessage, const ShowMessageFn& show,
             Body body) {
    std::string_view message;
    {
        std::unique_ptr<RegistryKey> key;
        try {
            key = makeKey();
            if (!key || !key->OpenKey(kKeyPath, true)) {
                message = kCouldNotOpenMessage;
            } else {
                body(*key);
                key->CloseKey();
            }
        } catch (...) {
            message = failureMessage;
        }
    }
    if (!message.empty()) show(std::string(message));
}

}  // namespace

void ReadSettings(const RegistryKeyFactory& makeKey, StoredSettings& settings, const ShowMessageFn& show) {
    RunStep(makeKey, kCouldNotReadMessage, show, [&settings](RegistryKey& key) {
        // Each value is applied as soon as it is read, so a failure keeps the ones before it.
        const std::pair<const char*, std::string*> values[] = {{"Author", &settings.Author},
                                                               {"Email", &settings.Email},
                                                               {"Copyright", &settings.Copyright},
                                                               {"Path", &settings.Path},
                                                               {"Target", &settings.Target},
                                                               {"Size", &settings.WindowSize}};
        for (const auto& [name, field] : values) {
            std::string text = field == &settings.Path ? key.ReadFileName(name) : key.ReadString(name);
            if (!text.empty()) *field = std::move(text);
        }
    });
}

void WriteSettings(const RegistryKeyFactory& makeKey, const StoredSettings& settings,
                   const ShowMessageFn& show) {
    RunStep(makeKey, kCouldNotWriteMessage, show, [&settings](RegistryKey& key) {
        key.WriteString("Author", settings.Author);
        key.WriteString("Email", settings.Email);
        key.WriteString("Copyright", settings.Copyright);
        key.WriteFileName("Path", settings.Path);
        key.WriteString("Target", settings.Target);
        key.WriteString("Size", settings.WindowSize);
    });
}

}  // namespace wfold
