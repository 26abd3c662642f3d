// Loads wfoldc-qt.so (cli/qt_parts.h), whose icon writer wfoldc hands to the output plan.
#include "cli/qt_parts.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

namespace wfold {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "wfoldc-qt.so";

const WfoldcQtParts* LoadModule() {
    std::error_code error;
    // The link gives the program's real place, whatever the working directory or the name it was
    // started by.
    const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) throw std::runtime_error(std::string("cannot find ") + kModuleName + ": " + error.message());
    std::string why = "it is neither in " + (programFolder / WFOLDC_QT_MODULE_DIR).lexically_normal().string() +
                      " nor in " + programFolder.string();
    for (const fs::path& path : {programFolder / WFOLDC_QT_MODULE_DIR / kModuleName, programFolder / kModuleName}) {
        if (!fs::exists(path, error)) continue;
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at a
        // later call. The handle is never closed, so the returned function pointers stay valid.
        void* const module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* const message = ::dlerror();
            why = message != nullptr ? message : path.string();
            // A module that exists but does not load ends the search, so the error tells of that
            // file and the second folder is not tried.
            break;
        }
        auto* const entry = reinterpret_cast<const WfoldcQtParts* (*)()>(::dlsym(module, "wfoldc_qt_parts"));
        if (entry == nullptr) {
            why = path.string() + " has no entry point";
            break;
        }
        return entry();
    }
    throw std::runtime_error(std::string("cannot load ") + kModuleName + ": " + why);
}

std::shared_future<const WfoldcQtParts*>& Loading() {
    // Invalid until a load is requested. At exit its destructor waits for a load still running on
    // the second thread.
    static std::shared_future<const WfoldcQtParts*> loading;
    return loading;
}

}  // namespace

void StartLoadingQtParts() {
    if (!Loading().valid()) Loading() = std::async(std::launch::async, LoadModule).share();
}

const WfoldcQtParts& QtParts() {
    if (!Loading().valid()) Loading() = std::async(std::launch::deferred, LoadModule).share();
    // A deferred load runs here, on the caller's thread. A failed load is kept too, and each call
    // throws it again.
    return *Loading().get();
}

std::string QtPaletteIconFile(IconFileKind kind, std::string_view className, const std::array<std::string, 3>& paths) {
    const WfoldcQtParts& parts = QtParts();
    return parts.PaletteIconFile(kind, className, parts.ReadPaletteIcon(paths));
}

}  // namespace wfold
