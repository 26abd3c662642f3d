// The palette icon's file beside a unit: the one place that decides its folder, its name and which
// writer makes it.
#include <filesystem>
#include <stdexcept>

#include "icons/palette_icon.h"
#include "persistence/file_io.h"

namespace wfold {

std::string PaletteIconFile(IconFileKind kind, std::string_view className, const PaletteIconImages& images) {
    switch (kind) {
        case IconFileKind::LazarusLrs:
            return LazarusIconResources(className, images);
        case IconFileKind::DelphiDcr:
            return DelphiComponentResource(className, images);
    }
    throw std::logic_error("unknown palette icon file kind");
}

PaletteIconOutput MakePaletteIconFile(const TargetRow& row, const std::string& unitPath,
                                      std::string_view componentName, const std::array<std::string, 3>& iconPaths) {
    const std::filesystem::path unitFile(TargetPathOf(unitPath));
    PaletteIconOutput out;
    out.Bytes = PaletteIconFile(row.IconFile, componentName, ReadPaletteIcon(iconPaths));
    out.Path = unitFile.parent_path().string() + "/" +
               IconFileName(row, UnitNameOf(componentName), unitFile.stem().string());
    return out;
}

}  // namespace wfold
