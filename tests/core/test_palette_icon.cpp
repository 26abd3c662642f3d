// Palette icons: the Lazarus .res against the real lazres and the LCL, the .dcr against the MinGW resource tools
// (windres lists it, wrestool takes entries out of a DLL linked from it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QImage>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "icons/palette_icon.h"
#include "tests/pascal/designer_view.h"
#include "tests/pascal/fpc_check.h"
#include "tests/fixture.h"
#include "toolchain/free_pascal.h"
#include "toolchain/process.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ExampleIcon(int size) {
    return ReadFile(fs::path(WFOLD_EXAMPLES) / "icons" / ("tgaugepanel" + std::to_string(size) + ".png"));
}

// Runs a tool with its output and errors together.
ProcessResult RunTool(std::vector<std::string> arguments, std::string workingFolder = {}) {
    return RunProcess({.Arguments = std::move(arguments), .WorkingFolder = std::move(workingFolder), .MergeErrors = true});
}

// A fresh folder for one test, removed at its end.
class TempFolder {
public:
    TempFolder() {
        path_ = test::MakeFolderIn(WFOLD_TEST_WORK, "wfold-icon");
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A PNG of one colour, opaque in the middle and transparent in a border of a sixth of its size.
std::string SolidPng(int size, QRgb colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int border = size / 6;
    for (int y = border; y < size - border; ++y)
        for (int x = border; x < size - border; ++x) image.setPixel(x, y, colour);
    fs::create_directories(WFOLD_TEST_WORK);
    const std::string file = (fs::path(WFOLD_TEST_WORK) / "wfold-solid.png").string();
    image.save(QString::fromStdString(file), "PNG");
    std::string bytes = ReadFile(file);
    fs::remove(file);
    return bytes;
}

// A GIF of one pixel.
std::string Gif() {
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
                       "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                       43);
}

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(std::string_view type, std::string_view data) {
    std::string body = std::string(type) + std::string(data);
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(Crc32(body));
}

// A valid grey PNG of size x size black pixels: a few kilobytes that decode to size * size bytes.
std::string PngBomb(std::uint32_t size) {
    const QByteArray raw((1 + static_cast<qsizetype>(size)) * size, '\0');
    const QByteArray zlib = qCompress(raw, 9).mid(4);  // without Qt's length prefix
    const std::string header = BigEndian(size) + BigEndian(size) + std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", std::string_view(zlib.constData(), static_cast<std::size_t>(zlib.size()))) + Chunk("IEND", "");
}

#define REQUIRE_TOOL(path, package)                            \
    if (std::string(path).empty())                             \
    FAIL() << "a tool of the Debian package " package          \
              " was not found when the build was configured; " \
              "install it (scripts/install-deps does)"

// ---- Lazarus .res ----

// The icon file is what lazres writes for the same PNG files and names, for every set of sizes
// (a data length that is no multiple of four is padded); IconFileName names it after the unit.
TEST(LazarusIconResource, IconFileIsByteForByteWhatLazresWrites) {
    REQUIRE_TOOL(WFOLD_LAZRES, "lcl-utils-2.2");
    const char* names[] = {"TGaugePanel", "TGaugePanel_150", "TGaugePanel_200"};
    struct Case {
        const char* name;
        std::array<std::string, 3> png;
    };
    const std::vector<Case> cases = {
        {"all three", {ExampleIcon(24), ExampleIcon(36), ExampleIcon(48)}},
        {"36 only", {"", ExampleIcon(36), ""}},
        {"24 and 48", {ExampleIcon(24), "", ExampleIcon(48)}},
        {"odd lengths", {"\x89PNG\r", "", std::string(4097, '\xff')}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteIconImages images;
        const fs::path out = dir.path() / "gaugepanel_icon.res";
        std::vector<std::string> lazres = {WFOLD_LAZRES, out.string()};
        for (int i = 0; i < 3; ++i) {
            images.png[i] = c.png[i];
            if (c.png[i].empty()) continue;
            const fs::path png = dir.path() / (std::to_string(i) + ".png");
            WriteFile(png, c.png[i]);
            lazres.push_back(png.string() + "=" + names[i]);
        }
        fs::remove(out);
        const ProcessResult r = RunTool(lazres);
        ASSERT_EQ(r.ExitCode, 0) << r.Output;
        EXPECT_EQ(LazarusIconResource("TGaugePanel", images), ReadFile(out));
        EXPECT_EQ(PaletteIconFile(IconFileKind::LazarusRes, "TGaugePanel", images), ReadFile(out));
    }
    EXPECT_EQ(IconFileName(RowOf(Target::Lazarus), "GaugePanel"), "gaugepanel_icon.res");
    EXPECT_THROW(LazarusIconResource("TGaugePanel", PaletteIconImages{}), std::runtime_error);
    EXPECT_THROW(LazarusIconResource("", PaletteIconImages{{ExampleIcon(24), "", ""}}), std::runtime_error);
}

// The LCL finds each size by its name, as the IDE's palette asks for it, and reads it as the image
// of that size: a small program linked with the .res against the no-GUI LCL. A size that was not
// given is not there.
TEST(LazarusIconResource, LclReadsEachSizeBackByName) {
    TempFolder dir;
    WriteFile(dir.path() / "gaugepanel_icon.res",
              LazarusIconResource("TGaugePanel", PaletteIconImages{{ExampleIcon(24), "", ExampleIcon(48)}}));
    WriteFile(dir.path() / "readicon.lpr",
              "program readicon;\n{$mode objfpc}{$H+}\nuses Interfaces, Graphics, LCLIntf;\n"
              "{$R gaugepanel_icon.res}\n"
              "const Names: array[0..3] of string = ('TGaugePanel', 'TGaugePanel_150', 'TGaugePanel_200', "
              "'tgaugepanel');\n"
              "var i: Integer; b: TCustomBitmap;\nbegin\n  for i := 0 to High(Names) do begin\n"
              "    b := CreateBitmapFromResourceName(HInstance, Names[i]);\n"
              "    if b = nil then WriteLn(Names[i], ' none') else begin\n"
              "      WriteLn(Names[i], ' ', b.ClassName, ' ', b.Width, 'x', b.Height); b.Free; end;\n"
              "  end;\nend.\n");
    ASSERT_EQ(wfold::test::EnsureLazarusUnits().ExitCode, 0);
    fs::create_directories(dir.path() / "out");
    const test::FpcResult build = test::CompileForTest({.Source = (dir.path() / "readicon.lpr").string(),
                                                        .Options = {"-ve"},
                                                        .UnitFolders = test::DesignerUnitFolders(Target::Lazarus),
                                                        .UnitOutputFolder = (dir.path() / "out").string()});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    const ProcessResult run = RunTool({(dir.path() / "readicon").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output,
              "TGaugePanel TPortableNetworkGraphic 24x24\n"
              "TGaugePanel_150 none\n"
              "TGaugePanel_200 TPortableNetworkGraphic 48x48\n"
              "tgaugepanel TPortableNetworkGraphic 24x24\n");
}

// ---- PNG check ----

TEST(PaletteIconPng, RefusesWrongSizeAndUnreadableNamingTheSizeItMustHave) {
    EXPECT_EQ(CheckPaletteIconPng(ExampleIcon(24), 24), "");
    EXPECT_EQ(CheckPaletteIconPng(ExampleIcon(48), 48), "");
    EXPECT_EQ(CheckPaletteIconPng(ExampleIcon(24), 36), "is 24 \u00d7 24 pixels, must be 36 \u00d7 36");
    EXPECT_EQ(CheckPaletteIconPng(SolidPng(48, 0xff000000), 36), "is 48 \u00d7 48 pixels, must be 36 \u00d7 36");
    const std::string must48 = ". The palette icon of this size must be a PNG image of 48 \u00d7 48 pixels.";
    for (const auto& [bad, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {std::string(), "not a PNG file"},
             {"not a picture", "not a PNG file"},
             {Gif(), "not a PNG file"},
             {ExampleIcon(48).substr(0, 60), "is a damaged PNG file"}})
        EXPECT_EQ(CheckPaletteIconPng(bad, 48), message + must48);
}

// Hostile icon files: each is refused at once, by what it is, before anything large is read or
// decoded; a name that is no UTF-8 is read by its bytes.
TEST(PaletteIconPng, ReadingAFileRefusesWhatIsNoSmallPngOfItsSize) {
    TempFolder dir;
    const fs::path d = dir.path();
    const std::string must24 = ". The palette icon of this size must be a PNG image of 24 \u00d7 24 pixels.";
    ASSERT_EQ(mkfifo((d / "fifo.png").c_str(), 0600), 0);
    {
        std::ofstream sparse(d / "sparse.png", std::ios::binary);
        sparse << ExampleIcon(24);
    }
    fs::resize_file(d / "sparse.png", std::uintmax_t{2} << 30);
    WriteFile(d / "padded.png", ExampleIcon(24) + std::string(kMaxPaletteIconFileBytes, '\0'));
    WriteFile(d / "at-limit.png", ExampleIcon(24) + std::string(kMaxPaletteIconFileBytes - ExampleIcon(24).size(), '\0'));
    WriteFile(d / "gif.png", Gif());
    WriteFile(d / "bomb.png", PngBomb(5600));
    WriteFile(d / "\xE9t\xE9.png", ExampleIcon(24));
    fs::create_symlink("/dev/zero", d / "zero-link.png");
    fs::create_directory(d / "folder.png");
    for (const auto& [name, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {(d / "\xE9t\xE9.png").string(), ""},
             {(d / "at-limit.png").string(), ""},  // a PNG reader stops at IEND
             {"/dev/zero", "is not a regular file" + must24},
             {(d / "zero-link.png").string(), "is not a regular file" + must24},
             {(d / "fifo.png").string(), "is not a regular file" + must24},
             {(d / "folder.png").string(), "is not a regular file" + must24},
             {(d / "sparse.png").string(), "is larger than 2048 KB" + must24},
             {(d / "padded.png").string(), "is larger than 2048 KB" + must24},
             {(d / "gif.png").string(), "not a PNG file" + must24},
             {(d / "bomb.png").string(), "is 5600 \u00d7 5600 pixels, must be 24 \u00d7 24"},
             {(d / "missing.png").string(), "cannot be read: No such file or directory" + must24}}) {
        std::string bytes = "left over";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadPaletteIconFile(name, 24, bytes), message) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
        if (message.empty())
            EXPECT_EQ(bytes.substr(0, ExampleIcon(24).size()), ExampleIcon(24)) << name;
        else
            EXPECT_EQ(bytes, "") << name;
    }
}

TEST(PaletteIconPng, ReadingTheFilesRefusesOneOfTheWrongSizeNamingFileAndSize) {
    const std::string dir = std::string(WFOLD_EXAMPLES) + "/icons/";
    const PaletteIconImages read =
        ReadPaletteIcon({dir + "tgaugepanel24.png", "", dir + "tgaugepanel48.png"});
    EXPECT_EQ(read.png[0], ExampleIcon(24));
    EXPECT_EQ(read.png[1], "");
    EXPECT_EQ(read.png[2], ExampleIcon(48));
    for (const auto& [paths, must] :
         {std::pair{std::array<std::string, 3>{"", dir + "tgaugepanel48.png", ""}, "36 \u00d7 36"},
          {{dir + "missing.png", "", ""}, "24 \u00d7 24"}}) {
        try {
            ReadPaletteIcon(paths);
            ADD_FAILURE() << "not refused: " << must;
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(must), std::string::npos) << m;
            EXPECT_NE(m.find(paths[0] + paths[1]), std::string::npos) << m;
        }
    }
    for (const TargetRow& row : Targets()) {
        if (row.IconFile == IconFileKind::DelphiDcr) {
            EXPECT_EQ(IconFileName(row, "GaugePanel"), "GaugePanel.dcr");
        }
    }
}

// ---- .dcr ----

// The .dcr written into a folder, listed by windres and linked into a DLL for wrestool.
class DelphiResourceFile : public ::testing::Test {
protected:
    void Write(const PaletteIconImages& images) {
        dcr_ = dir_.path() / "GaugePanel.dcr";
        WriteFile(dcr_, DelphiComponentResource("TGaugePanel", images));
    }
    // name -> type, from the comments of `windres -J res -O rc`.
    std::map<std::string, std::string> Listing() {
        const ProcessResult r = RunTool({WFOLD_WINDRES, "-J", "res", "-O", "rc", "-i", dcr_.string()});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        std::map<std::string, std::string> entries;
        std::istringstream lines(r.Output);
        std::string line, type;
        while (std::getline(lines, line)) {
            if (auto p = line.find("Type: "); p != std::string::npos) type = line.substr(p + 6);
            if (auto p = line.find("Name: \""); p != std::string::npos)
                entries[line.substr(p + 7, line.find('"', p + 7) - p - 7)] = type;
        }
        return entries;
    }
    // The data of one entry, taken out of a DLL that the MinGW binutils link from the .dcr.
    std::string Extract(int type, const std::string& name) {
        const fs::path dll = dir_.path() / "res.dll";
        if (!fs::exists(dll)) {
            const fs::path object = dir_.path() / "res.o";
            ProcessResult r = RunTool({WFOLD_WINDRES, "-J", "res", "-O", "coff", "-i", dcr_.string(), "-o", object.string()});
            EXPECT_EQ(r.ExitCode, 0) << r.Output;
            r = RunTool({WFOLD_MINGW_LD, "-shared", "-e", "0", object.string(), "-o", dll.string()});
            EXPECT_EQ(r.ExitCode, 0) << r.Output;
        }
        const fs::path out = dir_.path() / "entry";
        const ProcessResult r = RunProcess({.Arguments = {WFOLD_WRESTOOL, "-x", "--raw", "-t", std::to_string(type), "-n",
                                                          name, dll.string()},
                                            .MergeErrors = true,
                                            .OutputFile = out.string()});
        EXPECT_EQ(r.ExitCode, 0) << ReadFile(out);
        return ReadFile(out);
    }
    static QImage DecodePng(const std::string& bytes) {
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<qsizetype>(bytes.size()),
                           "PNG");
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    // A BITMAP entry: BITMAPINFOHEADER, then bottom-up BGRA rows.
    struct Dib {
        int width = 0, height = 0, bits = 0, compression = -1;
        std::string pixels;
        QRgb At(int x, int y) const {  // y from the top
            const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            auto b = [&](std::size_t i) { return static_cast<unsigned char>(pixels[at + i]); };
            return qRgba(b(2), b(1), b(0), b(3));
        }
    };
    static Dib ParseDib(const std::string& data) {
        Dib d;
        if (data.size() < 40) return d;
        auto u32 = [&](std::size_t i) {
            return static_cast<int>(static_cast<unsigned char>(data[i]) |
                                    static_cast<unsigned char>(data[i + 1]) << 8 |
                                    static_cast<unsigned char>(data[i + 2]) << 16 |
                                    static_cast<unsigned char>(data[i + 3]) << 24);
        };
        d.width = u32(4), d.height = u32(8), d.bits = u32(14) & 0xFFFF, d.compression = u32(16);
        d.pixels = data.substr(40);
        return d;
    }
    void SetUp() override {
        if (std::string(WFOLD_WINDRES).empty() || std::string(WFOLD_MINGW_LD).empty())
            GTEST_FAIL() << "windres or ld of MinGW-w64 not found when the build was configured; install "
                            "binutils-mingw-w64-x86-64 (scripts/install-deps does)";
        if (std::string(WFOLD_WRESTOOL).empty())
            GTEST_FAIL() << "wrestool not found when the build was configured; install icoutils "
                            "(scripts/install-deps does)";
    }

    TempFolder dir_;
    fs::path dcr_;
};

// Entry names are UTF-16: a Windows-1252 byte becomes the character it stands for in that code page.
TEST(DelphiResourceNames, Windows1252BecomesItsUtf16AndAnEmptyNameIsRefused) {
    PaletteIconImages images;
    images.png[0] = ExampleIcon(24);
    for (const auto& [byte, utf16] : {std::pair<char, char16_t>{'\x80', 0x20AC}, {'\x8A', 0x0160},
                                      {'\x9F', 0x0178}, {'\xA9', 0x00A9}, {'\xE9', 0x00E9}}) {
        const std::string dcr = DelphiComponentResource(std::string("T") + byte + "x", images);
        // The first BITMAP entry's type, then its name "T?X" and a NUL, little-endian.
        const std::string header = std::string("\xFF\xFF\x02\x00T\x00", 6) + static_cast<char>(utf16 & 0xFF) +
                                   static_cast<char>(utf16 >> 8) + std::string("X\x00\x00\x00", 4);
        EXPECT_NE(dcr.find(header), std::string::npos) << static_cast<int>(static_cast<unsigned char>(byte));
    }
    EXPECT_THROW(DelphiComponentResource("", images), std::runtime_error);
}

TEST_F(DelphiResourceFile, ListsSevenEntriesAndKeepsTheGivenPngUnchanged) {
    PaletteIconImages images;
    for (int i = 0; i < 3; ++i) images.png[i] = ExampleIcon(kPaletteIconSizes[i]);
    Write(images);
    const std::map<std::string, std::string> expected = {
        {"TGAUGEPANEL", "bitmap"},       {"TGAUGEPANEL16", "bitmap"},     {"TGAUGEPANEL32", "bitmap"},
        {"TGAUGEPANEL_PNG", "rcdata"},   {"TGAUGEPANEL16_PNG", "rcdata"}, {"TGAUGEPANEL24_PNG", "rcdata"},
        {"TGAUGEPANEL32_PNG", "rcdata"},
    };
    EXPECT_EQ(Listing(), expected);

    EXPECT_EQ(Extract(10, "TGAUGEPANEL_PNG"), images.png[0]);
    EXPECT_EQ(Extract(10, "TGAUGEPANEL24_PNG"), images.png[0]);
    for (const auto& [name, size] : {std::pair{"TGAUGEPANEL16_PNG", 16}, {"TGAUGEPANEL32_PNG", 32}}) {
        const QImage png = DecodePng(Extract(10, name));
        EXPECT_EQ(png.size(), QSize(size, size)) << name;
        EXPECT_TRUE(png.hasAlphaChannel()) << name;
    }
    for (const auto& [name, size] :
         {std::pair{"TGAUGEPANEL", 24}, {"TGAUGEPANEL16", 16}, {"TGAUGEPANEL32", 32}}) {
        const Dib dib = ParseDib(Extract(2, name));
        EXPECT_EQ(dib.width, size) << name;
        EXPECT_EQ(dib.height, size) << name;
        EXPECT_EQ(dib.bits, 32) << name;
        EXPECT_EQ(dib.compression, 0) << name;
        ASSERT_EQ(dib.pixels.size(), static_cast<std::size_t>(size * size * 4)) << name;
        EXPECT_EQ(qAlpha(dib.At(0, 0)), 0) << name << ": the corner is transparent";
    }
    // The 24-pixel bitmap is the given PNG's pixels, top row first in the picture.
    const QImage given = DecodePng(images.png[0]);
    const Dib dib = ParseDib(Extract(2, "TGAUGEPANEL"));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const QRgb g = given.pixel(x, y), d = dib.At(x, y);
            ASSERT_EQ(qAlpha(d), qAlpha(g)) << x << "," << y;
            if (qAlpha(g) == 255) {
                ASSERT_EQ(d, g) << x << "," << y;
            }
        }
}

// Free Pascal's resource compiler reads the file too: a program linked with {$R GaugePanel.dcr}
// finds every entry by name, with the data wrestool takes out of the DLL.
TEST_F(DelphiResourceFile, FreePascalLinksItAndFindsEveryEntryByName) {
    if (std::string(WFOLD_FPC).empty()) FAIL() << "fpc was not found when the build was configured";
    PaletteIconImages images;
    images.png[1] = ExampleIcon(36);
    Write(images);
    const std::pair<const char*, int> entries[] = {
        {"TGAUGEPANEL", 2},        {"TGAUGEPANEL16", 2},      {"TGAUGEPANEL32", 2},
        {"TGAUGEPANEL_PNG", 10},   {"TGAUGEPANEL16_PNG", 10}, {"TGAUGEPANEL24_PNG", 10},
        {"TGAUGEPANEL32_PNG", 10},
    };
    std::string program =
        "program ReadIcon;\n{$mode delphi}\nuses SysUtils, Classes;\n{$R GaugePanel.dcr}\n"
        "procedure Save(const Name: string; Kind: PChar);\nvar s: TResourceStream;\nbegin\n"
        "  s := TResourceStream.Create(HInstance, Name, Kind);\n  try s.SaveToFile(Name + '.out'); finally "
        "s.Free; end;\n"
        "end;\nbegin\n";
    for (const auto& [name, type] : entries)
        program += std::string("  Save('") + name + "', " + (type == 2 ? "RT_BITMAP" : "RT_RCDATA") + ");\n";
    program += "end.\n";
    WriteFile(dir_.path() / "readicon.pas", program);
    const std::string folder = dir_.path().string();
    const test::FpcResult built = test::CompileForTest({.Source = "readicon.pas", .WorkingFolder = folder});
    ASSERT_EQ(built.ExitCode, 0) << built.Output;
    const ProcessResult ran = RunTool({folder + "/readicon"}, folder);
    ASSERT_EQ(ran.ExitCode, 0) << ran.Output;
    for (const auto& [name, type] : entries) {
        const std::string linked = ReadFile(dir_.path() / (std::string(name) + ".out"));
        EXPECT_FALSE(linked.empty()) << name;
        EXPECT_EQ(linked, Extract(type, name)) << name;
    }
}

TEST_F(DelphiResourceFile, ScalesEachMissingSizeFromTheNearestGivenOne) {
    const QRgb red = 0xffc00000, green = 0xff00a000, blue = 0xff0000c0;
    struct Case {
        const char* name;
        std::array<QRgb, 3> given;  // 0: not given
        QRgb at16, at24, at32;
    };
    const Case cases[] = {
        {"all three", {red, green, blue}, red, red, green},   {"24 and 48", {red, 0, blue}, red, red, red},
        {"36 only", {0, green, 0}, green, green, green},      {"48 only", {0, 0, blue}, blue, blue, blue},
        {"36 and 48", {0, green, blue}, green, green, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaletteIconImages images;
        for (int i = 0; i < 3; ++i)
            if (c.given[i]) images.png[i] = SolidPng(kPaletteIconSizes[i], c.given[i]);
        fs::remove(dir_.path() / "res.dll");
        Write(images);
        for (const auto& [suffix, size, colour] :
             {std::tuple{"16", 16, c.at16}, {"", 24, c.at24}, {"32", 32, c.at32}}) {
            const Dib dib = ParseDib(Extract(2, std::string("TGAUGEPANEL") + suffix));
            ASSERT_EQ(dib.width, size);
            EXPECT_EQ(dib.At(size / 2, size / 2), colour) << size;
            EXPECT_EQ(qAlpha(dib.At(0, 0)), 0) << size;
            const QImage png = DecodePng(Extract(10, std::string("TGAUGEPANEL") + suffix + "_PNG"));
            ASSERT_EQ(png.size(), QSize(size, size));
            EXPECT_EQ(png.pixel(size / 2, size / 2), colour) << size;
        }
    }
    EXPECT_THROW(DelphiComponentResource("TGaugePanel", PaletteIconImages{}), std::runtime_error);
    PaletteIconImages broken;
    broken.png[2] = "not a picture";
    EXPECT_THROW(DelphiComponentResource("TGaugePanel", broken), std::runtime_error);
}

}  // namespace
}  // namespace wfold
