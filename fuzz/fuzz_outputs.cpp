/*
 * Feeds fuzzed input to the palette icon and package code and compares what comes out with what
 * went in. Resource bytes go through ReadRes into a list of ResEntry, whose types, names and data
 * are then compared. Package text goes through AttributeOf, which finds a value and undoes its
 * escapes with Unescape, and is compared with the source text passed through AsAttribute. A
 * mismatch aborts the process at the failed CHECK, which a fuzzer records as a crash. The three
 * entry points share no state but the cached image of SmallPng, so their order does not matter.
 */
#include "fuzz/fuzz_outputs.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator/package.h"
#include "icons/palette_icon.h"
#include "icons/res_writer.h"
#include "icons/png_decode.h"
#include "model/ansi.h"

namespace wfold::fuzz {

namespace {

// Unlike assert, this stays active when NDEBUG is defined. The do/while wrapper makes it a single
// statement, so it can stand as the last branch of the else chain in Unescape.
#define CHECK(condition)                                                                       \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// ---- .res and .dcr: the 32-bit resource entries read back ----

struct ResEntry {
    // Always a number: ReadRes aborts on an entry whose type is given as text.
    std::uint16_t type = 0;
    std::u16string name;  // empty: an ordinal
    // Exactly the entry's stated data size, without the padding that follows it.
    std::string data;
};

std::uint32_t Le32(std::string_view b, std::size_t at) {
    CHECK(at + 4 <= b.size());
    // Little-endian. The top byte is widened to unsigned before its shift, since a byte of 0x80 or
    // more shifted by 24 would not fit a signed int.
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) {
    CHECK(at + 2 <= b.size());
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Walks the entries front to back and aborts on the first malformed one. An empty input gives an
// empty list.
std::vector<ResEntry> ReadRes(std::string_view res) {
    std::vector<ResEntry> entries;
    std::size_t at = 0;
    while (at < res.size()) {
        const std::uint32_t dataSize = Le32(res, at), headerSize = Le32(res, at + 4);
        // Both sizes come from the bytes being read, so they are checked against the end before
        // anything is cut out with them.
        CHECK(headerSize % 4 == 0 && at + headerSize + dataSize <= res.size());
        std::size_t p = at + 8;
        ResEntry e;
        CHECK(Le16(res, p) == 0xFFFF);
        e.type = Le16(res, p + 2);
        p += 4;
        // 0xFFFF marks a numeric name: the marker and the number take 4 bytes, and the number
        // itself is dropped.
        if (Le16(res, p) == 0xFFFF) {
            p += 4;
        } else {
            // A text name is UTF-16 ended by a zero unit. Le16 checks its bounds, so a name
            // without an end aborts instead of running on.
            while (const std::uint16_t c = Le16(res, p)) {
                e.name += static_cast<char16_t>(c);
                p += 2;
            }
            // An empty text name would look like a numeric one in ResEntry, so it is refused here.
            CHECK(!e.name.empty());
            p += 2;
            while (p % 4) ++p;
        }
        // After the name come 16 bytes of fixed fields, which must end exactly at the stated
        // header size. For "TFOO" in an entry at 0, the name starts at 12, its zero ends at 22,
        // padding moves p to 24, and the header size must be 40.
        CHECK(p + 16 == at + headerSize);
        e.data = std::string(res.substr(at + headerSize, dataSize));
        entries.push_back(std::move(e));
        at += headerSize + dataSize;
        // Every entry's data is padded to a DWORD, but for the last one's in a .res as lazres writes it.
        while (at % 4 && at < res.size()) {
            CHECK(res[at] == '\0');
            ++at;
        }
    }
    return entries;
}

// The name an entry of `className` carries: upper case (ASCII letters), each Windows-1252 byte as
// its character.
std::u16string EntryName(std::string_view className, std::string_view suffix) {
    std::u16string name;
    for (char c : std::string(className) + std::string(suffix)) {
        // Bytes outside a to z pass unchanged, so accented letters keep their case. The suffix is
        // raised too.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        name += UnicodeOfAnsi(static_cast<unsigned char>(c));
    }
    return name;
}

// A PNG of 24 x 24 pixels, made once.
const std::string& SmallPng() {
    // The static is initialised on the first call and kept, so later fuzz inputs do not pay for
    // the encoding again.
    static const std::string png = [] {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(qRgba(10, 120, 200, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }();
    return png;
}

// ---- .lpk: attribute values read back ----

std::string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            // Markup characters and control characters may appear in a value only as entities; a
            // raw one means the writer missed an escape.
            CHECK(value[i] != '<' && value[i] != '>' && value[i] != '"' && value[i] != '\'');
            CHECK(static_cast<unsigned char>(value[i]) >= 0x20);
            out += value[i];
            continue;
        }
        // For "a&lt;b" i is 1 and end is 4, so the entity is "lt". Setting i to end leaves the
        // loop's increment to step past the semicolon, on to "b".
        const std::size_t end = value.find(';', i);
        CHECK(end != std::string_view::npos);
        const std::string_view entity = value.substr(i + 1, end - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity == "#13") out += '\r';
        else if (entity == "#10") out += '\n';
        else if (entity == "#9") out += '\t';
        else CHECK(false);
        i = end;
    }
    return out;
}

// The value of the first `<Tag Value="..."/>` line of the package.
std::string AttributeOf(const std::string& lpk, const std::string& tag) {
    const std::string open = "<" + tag + " Value=\"";
    const std::size_t at = lpk.find(open);
    CHECK(at != std::string::npos);
    const std::size_t from = at + open.size();
    // A quote inside a value is written as an entity, so the first raw quote followed by the tag's
    // close and CR LF is the value's end.
    const std::size_t end = lpk.find("\"/>\r\n", from);
    CHECK(end != std::string::npos);
    return Unescape(std::string_view(lpk).substr(from, end - from));
}

// A text as the package holds it: UTF-8, other control characters than CR, LF and tab as '?'.
std::string AsAttribute(std::string_view ansi) {
    // Replacing after the conversion is harmless to multi-byte characters, since all their bytes
    // are 0x80 or above. The unsigned cast in the loop keeps those bytes from comparing as
    // negative.
    std::string out = AnsiToUtf8(ansi);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') c = '?';
    return out;
}

}  // namespace

void CheckPngReading(std::string_view input) {
    std::uint32_t width = 0, height = 0;
    const bool header = PngHeaderSize(input, width, height);
    for (const int size : kPaletteIconSizes) {
        const std::string refusal = CheckPaletteIconPng(input, size);
        // An empty refusal fails this as well, so input without a readable header can never be
        // accepted.
        if (!header) CHECK(refusal.starts_with("not a PNG file"));
        if (refusal.empty()) {
            CHECK(header && width == static_cast<std::uint32_t>(size) && height == width);
            const QImage image = DecodePalettePng(input);
            CHECK(image.width() == size && image.height() == size);
        }
    }
    // Outside the size rules a null image is allowed even with a readable header, but a decoded
    // one must have the header's dimensions.
    const QImage any = DecodePalettePng(input);
    if (!any.isNull()) CHECK(header && any.width() == static_cast<int>(width) && any.height() == static_cast<int>(height));
}

void CheckIconFiles(const UnitHeader& header, std::string_view input) {
    const std::string& name = header.ComponentName;
    // .res: any bytes as the data of the 24-pixel entry, read back whole under the class's name.
    if (name.empty() || input.empty()) {
        // An empty class name or empty image must be refused with std::runtime_error; any other
        // exception leaves this function uncaught.
        bool refused = false;
        try {
            LazarusIconResource(name, PaletteIconImages{{std::string(input), "", ""}});
        } catch (const std::runtime_error&) {
            refused = true;
        }
        CHECK(refused);
    } else {
        const std::vector<ResEntry> res = ReadRes(LazarusIconResource(name, PaletteIconImages{{std::string(input), "", ""}}));
        // Two entries are expected: a leading one, then the image under type 10, RT_RCDATA. The
        // count is tested first, so res[1] exists when it is read.
        CHECK(res.size() == 2 && res[1].type == 10 && res[1].data == input);
        std::u16string expected;
        for (const char c : ResourceName(name)) expected += static_cast<char16_t>(UnicodeOfAnsi(static_cast<unsigned char>(c)));
        CHECK(res[1].name == expected);
    }

    // .dcr: the input when it is a PNG of 24 pixels, else a small one.
    PaletteIconImages images;
    // An empty result from CheckPaletteIconPng means accepted. The fallback lets the .dcr writer
    // be exercised even when the input is no usable icon; the other two sizes stay empty.
    images.png[0] = CheckPaletteIconPng(input, 24).empty() ? std::string(input) : SmallPng();
    if (name.empty()) {
        bool refused = false;
        try {
            DelphiComponentResource(name, images);
        } catch (const std::runtime_error&) {
            refused = true;
        }
        CHECK(refused);
        return;
    }
    const std::vector<ResEntry> entries = ReadRes(DelphiComponentResource(name, images));
    CHECK(entries.size() == 8);
    // A 32-bit resource file opens with an empty entry, so the seven real ones start at index 1.
    CHECK(entries[0].type == 0 && entries[0].name.empty() && entries[0].data.empty());
    const struct {
        std::uint16_t type;
        const char* suffix;
    } expected[] = {{2, ""}, {2, "16"}, {2, "32"}, {10, "_PNG"}, {10, "16_PNG"}, {10, "24_PNG"}, {10, "32_PNG"}};
    for (std::size_t i = 0; i < 7; ++i) {
        CHECK(entries[i + 1].type == expected[i].type);
        CHECK(entries[i + 1].name == EntryName(name, expected[i].suffix));
    }
    // Index 4 is "_PNG" and index 6 is "24_PNG", one past their places in the table; both must
    // hold the 24-pixel file byte for byte. The bitmaps and the 16 and 32 pixel entries are
    // checked by type and name only.
    CHECK(entries[4].data == images.png[0] && entries[6].data == images.png[0]);
}

void CheckPackage(const UnitHeader& header) {
    const std::string unitName = UnitNameOf(header.ComponentName);
    const PackageFiles files =
        PackageFilesFor(RowOf(Target::Lazarus), header, PackageNameFor(unitName), unitName + ".pas", unitName);
    const std::string lpk = GeneratePackage(header, files);
    // Compared without AsAttribute, so the package name must already be text that the conversion
    // would leave alone.
    CHECK(AttributeOf(lpk, "Name") == files.PackageName);
    // With an e-mail text the angle brackets joined on here also put the writer's escaping of "<"
    // and ">" to the test.
    std::string author = header.AuthorText;
    if (!header.EmailText.empty()) author += " <" + header.EmailText + ">";
    CHECK(AttributeOf(lpk, "Author") == AsAttribute(author));
    CHECK(AttributeOf(lpk, "Description") ==
          AsAttribute(header.ComponentName + " on the component palette page \"" + header.PalettePage + "\""));
    CHECK(AttributeOf(lpk, "License") == AsAttribute(header.CopyrightText));
    CHECK(AttributeOf(lpk, "Filename") == AsAttribute(files.UnitFileName));
    CHECK(AttributeOf(lpk, "UnitName") == AsAttribute(unitName));
}

}  // namespace wfold::fuzz
