// The .dcr writer and the PNG check: QImage decodes, scales and encodes; the .res structure is
// written here. A 32-bit .res file is a row of entries, each a header (data size, header size,
// type and name as 0xFFFF + id or as a NUL-terminated UTF-16 text, DWORD-aligned, then data
// version, memory flags, language, version, characteristics) followed by the data padded to a
// DWORD. The first entry is empty and marks the file as 32-bit.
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

namespace wfold {
namespace {

constexpr std::uint16_t kRtBitmap = 2;
constexpr std::uint16_t kRtRcdata = 10;
// MOVEABLE | PURE | DISCARDABLE, what resource compilers give bitmaps and RCDATA by default.
constexpr std::uint16_t kMemoryFlags = 0x1030;

class ResWriter {
public:
    void U16(std::uint16_t v) {
        out_ += static_cast<char>(v & 0xFF);
        out_ += static_cast<char>(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void Align() {
        while (out_.size() % 4) out_ += '\0';
    }
    // The header of an entry of type `type` named `name` (Windows-1252), then its data; type
    // and name 0 make the empty first entry.
    void Entry(std::uint16_t type, const std::string& name, std::string_view data, std::uint16_t flags) {
        std::string header;
        std::swap(header, out_);
        U16(0xFFFF), U16(type);
        if (name.empty()) {
            U16(0xFFFF), U16(0);  // the empty first entry: name 0
        } else {
            // The name's Windows-1252 bytes as the UTF-16 characters they stand for (0x80 is the euro sign).
            for (const char c : name) U16(static_cast<std::uint16_t>(UnicodeOfAnsi(static_cast<unsigned char>(c))));
            U16(0);
            Align();
        }
        U32(0);      // data version
        U16(flags);  // memory flags
        U16(0);      // language: neutral
        U32(0);      // version
        U32(0);      // characteristics
        std::swap(header, out_);
        U32(static_cast<std::uint32_t>(data.size()));
        U32(static_cast<std::uint32_t>(8 + header.size()));
        out_ += header;
        out_.append(data);
        Align();
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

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
        for (int y = 0; y < size; ++y) std::copy_n(scaled.constScanLine(y), size * 4, clean.scanLine(y));
        return clean;
    };
    // The PNG of `size` pixels: the user's file when that size was given.
    auto pngOf = [&](int size) {
        const int index = PaletteIconSizeIndex(size);
        if (index >= 0 && !images.png[index].empty()) return images.png[index];
        return EncodePng(imageOf(size));
    };

    std::string name(className);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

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
