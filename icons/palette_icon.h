// Palette icons: the picture an IDE shows for a component on its palette.
//
// The writer gives up to three PNG images, 24, 36 and 48 pixels square. Lazarus reads them from
// `<unit>_icon.lrs`, an include file of LazarusResources entries named TGauge, TGauge_150 and
// TGauge_200; Delphi reads `<Unit>.dcr`, a 32-bit Windows resource file of BITMAP and RCDATA
// entries named after the class in upper case. Both writers work in memory and return the bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wfold {

// The sizes a palette icon may be given in, in pixels; index 0 is the 100 % size.
inline constexpr std::array<int, 3> kPaletteIconSizes = {24, 36, 48};

// The PNG file bytes of each size, in the order of kPaletteIconSizes; an empty text is a size
// that was not given.
struct PaletteIconImages {
    std::array<std::string, 3> png;
    bool Empty() const { return png[0].empty() && png[1].empty() && png[2].empty(); }
};

// Index of `size` in kPaletteIconSizes, or -1.
int PaletteIconSizeIndex(int size);

// Reads and checks the PNG files of the sizes whose path is not empty (paths in the order of
// kPaletteIconSizes). Throws std::runtime_error naming the file and the size it must have when one
// cannot be read or is not a PNG of its size.
PaletteIconImages ReadPaletteIcon(const std::array<std::string, 3>& paths);

// Checks that `bytes` is a PNG image of size x size pixels. Returns an empty text when it is,
// else the message that refuses it, naming the size the image must have.
std::string CheckPaletteIconPng(std::string_view bytes, int size);

// One LazarusResources.Add entry, byte for byte as lazres writes it for a file of that content:
// the data as Pascal string constants of at most 80 columns, LF line ends.
std::string LazarusResourceEntry(std::string_view name, std::string_view type, std::string_view data);

// The whole .lrs include file: one PNG entry per given size, named ClassName, ClassName_150 and
// ClassName_200.
std::string LazarusIconResources(std::string_view className, const PaletteIconImages& images);

// `<unit name in lower case>_icon.lrs`.
std::string LazarusIconFileName(std::string_view unitName);

// `<Unit>.dcr`.
std::string DelphiIconFileName(std::string_view unitName);

// The .dcr: the BITMAPs CLASSNAME (24), CLASSNAME16 and CLASSNAME32 (32 bits with alpha) and the
// RCDATA PNGs CLASSNAME_PNG (24), CLASSNAME16_PNG, CLASSNAME24_PNG and CLASSNAME32_PNG. An image
// of a size that was not given is scaled from the nearest given size with a smooth filter; a PNG
// of a size that was given is that file's bytes unchanged. Throws std::runtime_error when no size
// is given or a given image cannot be read.
std::string DelphiComponentResource(std::string_view className, const PaletteIconImages& images);

}  // namespace wfold
