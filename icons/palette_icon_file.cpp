// The palette icon's file of a target: which writer makes it.
#include <stdexcept>

#include "icons/palette_icon.h"

namespace wfold {

std::string PaletteIconFile(IconFileKind kind, std::string_view className, const PaletteIconImages& images) {
    switch (kind) {
        case IconFileKind::LazarusRes:
            return LazarusIconResource(className, images);
        case IconFileKind::DelphiDcr:
            return DelphiComponentResource(className, images);
    }
    // Each case above returns, so control gets here only for a kind without a case.
    throw std::logic_error("unknown palette icon file kind");
}

std::string PaletteIconFileFromPaths(IconFileKind kind, std::string_view className,
                                     const std::array<std::string, 3>& paths) {
    // The files are read and checked first, so a refused icon throws std::runtime_error before a
    // writer runs; empty paths are skipped.
    return PaletteIconFile(kind, className, ReadPaletteIcon(paths));
}

}  // namespace wfold
