// The .dcr writer and the PNG check: QImage decodes, scales and encodes; res_writer.h writes the
// resource file's structure.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "icons/palette_icon.h"
#include "model/ansi.h"
#include "icons/png_decode.h"
#include "icons/res_writer.h"

namespace wfold {
namespace {

// The BITMAP resource data: a BITMAPINFOHEADER and bottom-up BGRA rows, alpha not premultiplied.
std::string BitmapData(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    ResWriter r;
    r.U32(40);
    r.U32(static_cast<std::uint32_t>(w));
    r.U32(static_cast<std::uint32_t>(h));
    r.U16(1);   // planes
    r.U16(32);  // bits per pixel
    r.U32(0);   // BI_RGB
    r.U32(static_cast<std::uint32_t>(w * h * 4));
    r.U32(3780), r.U32(3780);  // 96 dpi
    r.U32(0), r.U32(0);
    std::string data = r.Take();
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            data += static_cast<char>(qBlue(row[x]));
            data += static_cast<char>(qGreen(row[x]));
            data += static_cast<char>(qRed(row[x]));
            data += static_cast<char>(qAlpha(row[x]));
        }
    }
    return data;
}

std::string EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

std::string DelphiComponentResource(std::string_view className, const PaletteIconImages& images) {
    std::array<QImage, 3> given;
    bool any = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (images.png[i].empty()) continue;
        given[i] = DecodePalettePng(images.png[i]).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (given[i].isNull())
            throw std::runtime_error("The palette icon of " + std::to_string(kPaletteIconSizes[i]) +
                                     " pixels cannot be read as a PNG image.");
        any = true;
    }
    if (!any) throw std::runtime_error("No palette icon is given.");
    // An entry without a name would be taken for the resource of ordinal 0.
    if (className.empty())
        throw std::runtime_error("The component has no name: the palette icon's resources are named after it.");

    // The image of `size` pixels: the given one, else scaled from the given size nearest to it.
    auto imageOf = [&](int size) {
        int best = -1;
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (given[i].isNull()) continue;
            if (best < 0 || std::abs(kPaletteIconSizes[i] - size) < std::abs(kPaletteIconSizes[best] - size))
                best = static_cast<int>(i);
        }
        const QImage& from = given[best];
        if (from.width() == size) return from.convertToFormat(QImage::Format_ARGB32);
        // A fresh image: the scaled one would carry the source's text chunks into the PNG.
        const QImage scaled = from.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        QImage clean(size, size, QImage::Format_ARGB32);
        // A new image takes its resolution from the screen when there is one: the PNG's pHYs chunk
        // would then differ between the window and wfoldc. 96 dpi, as the BITMAPs give.
        clean.setDotsPerMeterX(3780);
        clean.setDotsPerMeterY(3780);
        for (int y = 0; y < size; ++y) std::copy_n(scaled.constScanLine(y), size * 4, clean.scanLine(y));
        return clean;
    };
    // The PNG of `size` pixels: the user's file when that size was given.
    auto pngOf = [&](int size) {
        const int index = PaletteIconSizeIndex(size);
        if (index >= 0 && !images.png[index].empty()) return images.png[index];
        return EncodePng(imageOf(size));
    };

    const std::string name = ResourceName(className);

    ResWriter res;
    res.Entry(0, "", {}, 0);
    const std::string png24 = pngOf(24);
    res.Entry(kRtBitmap, name, BitmapData(imageOf(24)), kMemoryFlags);
    res.Entry(kRtBitmap, name + "16", BitmapData(imageOf(16)), kMemoryFlags);
    res.Entry(kRtBitmap, name + "32", BitmapData(imageOf(32)), kMemoryFlags);
    res.Entry(kRtRcdata, name + "_PNG", png24, kMemoryFlags);
    res.Entry(kRtRcdata, name + "16_PNG", pngOf(16), kMemoryFlags);
    res.Entry(kRtRcdata, name + "24_PNG", png24, kMemoryFlags);
    res.Entry(kRtRcdata, name + "32_PNG", pngOf(32), kMemoryFlags);
    return res.Take();
}

}  // namespace wfold
