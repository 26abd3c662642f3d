// The parts of wfoldc that are built with Qt: the settings store's key (QSettings) and the palette
// icon's files (QImage). They live in a module of their own, wfoldc-qt.so, because loading Qt's
// libraries takes longer than a whole small run: wfoldc loads the module on a second thread while
// it reads a small component file or plans the unit of a large one, and a run that needs neither
// the settings nor an icon does without it.
//
// The module is looked for in the installed folder of the program's helpers (libexec/wrenfold,
// relative to the program), then beside the program (the build tree); nowhere else.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "icons/palette_icon.h"
#include "persistence/settings_store.h"

namespace wfold {

struct WfoldcQtParts {
    RegistryKeyFactory (*SettingsKeys)();
    PaletteIconImages (*ReadPaletteIcon)(const std::array<std::string, 3>& paths);
    std::string (*PaletteIconFile)(IconFileKind kind, std::string_view className, const PaletteIconImages& images);
};

// Starts loading the module on a second thread; later calls do nothing.
void StartLoadingQtParts();
// The module's parts, once loaded (loading it now when it was not started). Throws
// std::runtime_error saying which module could not be loaded and why.
const WfoldcQtParts& QtParts();

// The palette icon's file made by the module's writers from the PNG files: the icon writer of
// wfoldc's output requests.
std::string QtPaletteIconFile(IconFileKind kind, std::string_view className, const std::array<std::string, 3>& paths);

}  // namespace wfold

// The module's one entry point.
extern "C" const wfold::WfoldcQtParts* wfoldc_qt_parts();
