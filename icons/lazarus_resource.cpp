// The Lazarus palette icon's resource file: one RCDATA entry per given size holding that size's PNG
// file unchanged, named after the class (ClassName, ClassName_150, ClassName_200). The LCL's
// CreateBitmapFromResourceName finds an RCDATA entry by its name and reads the image by its format.
// The file is byte for byte the one lazres writes for the same PNG files and names.
#include <stdexcept>

#include "icons/palette_icon.h"
#include "icons/res_writer.h"

namespace wfold {
namespace {
// MOVEABLE | DISCARDABLE: what lazres gives an RCDATA entry, so that the file is the one lazres writes.
constexpr std::uint16_t kLazresMemoryFlags = 0x1010;
}  // namespace

std::string LazarusIconResource(std::string_view className, const PaletteIconImages& images) {
    static constexpr const char* kSuffix[] = {"", "_150", "_200"};
    if (images.Empty()) throw std::runtime_error("No palette icon is given.");
    // An entry without a name would be taken for the resource of ordinal 0.
    if (className.empty())
        throw std::runtime_error("The component has no name: the palette icon's resources are named after it.");
    ResWriter res;
    res.Entry(0, "", {}, 0);
    for (std::size_t i = 0; i < images.png.size(); ++i) {
        if (images.png[i].empty()) continue;
        res.Entry(kRtRcdata, ResourceName(std::string(className) + kSuffix[i]), images.png[i], kLazresMemoryFlags);
    }
    return res.TakeWithoutFinalPadding();
}

int PaletteIconSizeIndex(int size) {
    for (std::size_t i = 0; i < kPaletteIconSizes.size(); ++i)
        if (kPaletteIconSizes[i] == size) return static_cast<int>(i);
    return -1;
}

}  // namespace wfold
