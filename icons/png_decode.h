// Decoding a palette icon's PNG with Qt: the PNG reader only (no guess from the content), and
// never more pixels than the header that was checked before announces.
#pragma once

#include <QImage>
#include <string_view>

namespace wfold {

// The image of a PNG file's bytes, or a null image when they are no PNG the reader can decode or
// the image is larger than the largest palette icon.
QImage DecodePalettePng(std::string_view bytes);

}  // namespace wfold
