// The module wfoldc-qt.so: the settings store's key and the palette icon's writers, with Qt.
#include "cli/qt_parts.h"
#include "persistence/qt/qsettings_key.h"

namespace {

const wfold::WfoldcQtParts kParts{&wfold::QSettingsKeyFactory, &wfold::ReadPaletteIcon, &wfold::PaletteIconFile};

}  // namespace

extern "C" __attribute__((visibility("default"))) const wfold::WfoldcQtParts* wfoldc_qt_parts() {
    return &kParts;
}
