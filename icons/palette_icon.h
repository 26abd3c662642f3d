// Palette icons: the picture an IDE shows for a component on its palette.
//
// The writer gives up to three PNG images, 24, 36 and 48 pixels square. Lazarus reads them from
// `<unit>_icon.res`, a resource file of RCDATA PNGs named TGauge, TGauge_150 and TGauge_200;
// Delphi reads `<Unit>.dcr`, a resource file of BITMAP and RCDATA entries. Both are 32-bit Windows
// resource files with the names in upper case; both writers work in memory and return the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "generator/generator.h"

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

// The largest icon file read: PNG files of 48 x 48 pixels are a few kilobytes.
inline constexpr std::size_t kMaxPaletteIconFileBytes = std::size_t{2} << 20;

// The palette icon's file of `kind` for the class, made from the PNG files at `paths` (read and
// checked by ReadPaletteIcon): the icon writer an output request takes.
std::string PaletteIconFileFromPaths(IconFileKind kind, std::string_view className,
                                     const std::array<std::string, 3>& paths);

// Reads and checks the PNG files of the sizes whose path is not empty (paths in the order of
// kPaletteIconSizes). Throws std::runtime_error naming the file and what is wrong with it when one
// cannot be read or is not a PNG of its size.
PaletteIconImages ReadPaletteIcon(const std::array<std::string, 3>& paths);

// Reads the icon file at `path` (the file system's bytes, whatever their encoding) for the size
// `size`: a regular file, opened without blocking, of at most kMaxPaletteIconFileBytes, holding a
// PNG image of size x size pixels. Returns an empty text and the file's bytes in `bytes`, or what
// is wrong ("not a PNG file", "is larger than 2048 KB", "is 5600 x 5600 pixels, must be 24 x 24")
// and no bytes.
std::string ReadPaletteIconFile(const std::string& path, int size, std::string& bytes);

// Checks that `bytes` is a PNG image of size x size pixels: the signature, the size its header
// gives, then the PNG reader's decoding. Returns an empty text when it is, else what is wrong.
std::string CheckPaletteIconPng(std::string_view bytes, int size);

// The width and height a PNG file's header gives; false when `bytes` does not start with the PNG
// signature and a header chunk.
bool PngHeaderSize(std::string_view bytes, std::uint32_t& width, std::uint32_t& height);

// The Lazarus .res: one RCDATA entry per given size, the PNG file's bytes unchanged, named
// ClassName, ClassName_150 and ClassName_200. Throws std::runtime_error when no size is given or the
// class has no name.
std::string LazarusIconResource(std::string_view className, const PaletteIconImages& images);

// The .dcr: the BITMAPs CLASSNAME (24), CLASSNAME16 and CLASSNAME32 (32 bits with alpha) and the
// RCDATA PNGs CLASSNAME_PNG (24), CLASSNAME16_PNG, CLASSNAME24_PNG and CLASSNAME32_PNG. An image
// of a size that was not given is scaled from the nearest given size with a smooth filter; a PNG
// of a size that was given is that file's bytes unchanged. Throws std::runtime_error when no size
// is given or a given image cannot be read.
std::string DelphiComponentResource(std::string_view className, const PaletteIconImages& images);

// The bytes of the icon file of `kind` (the target table's): the .res or the .dcr.
std::string PaletteIconFile(IconFileKind kind, std::string_view className, const PaletteIconImages& images);

}  // namespace wfold
