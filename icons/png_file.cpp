// Reading a palette icon's file. A path names a file chosen by the user or written in a component
// file someone sent: it may be a device, a pipe, a huge or sparse file, another format under a
// .png name or a small PNG that decodes to millions of pixels. So the file is opened without
// blocking, taken only when it is a regular file of at most kMaxPaletteIconFileBytes, and its
// size is read from the PNG header before the PNG reader decodes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "icons/palette_icon.h"
#include "icons/png_decode.h"

namespace wfold {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int kLargestIcon = 48;

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::string Pixels(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " \xC3\x97 " + std::to_string(height);
}

std::string MustBe(int size) {
    return ". The palette icon of this size must be a PNG image of " + Pixels(size, size) + " pixels.";
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool PngHeaderSize(std::string_view bytes, std::uint32_t& width, std::uint32_t& height) {
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (bytes.size() < 33 || bytes.substr(0, 8) != kPngSignature) return false;
    if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
    width = BigEndian32(bytes, 16);
    height = BigEndian32(bytes, 20);
    return true;
}

QImage DecodePalettePng(std::string_view bytes) {
    std::uint32_t width = 0, height = 0;
    if (!PngHeaderSize(bytes, width, height) || width == 0 || height == 0 || width > kLargestIcon ||
        height > kLargestIcon)
        return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) return {};
    if (image.width() != static_cast<int>(width) || image.height() != static_cast<int>(height)) return {};
    return image;
}

std::string CheckPaletteIconPng(std::string_view bytes, int size) {
    std::uint32_t width = 0, height = 0;
    if (!PngHeaderSize(bytes, width, height)) return "not a PNG file" + MustBe(size);
    if (width != static_cast<std::uint32_t>(size) || height != static_cast<std::uint32_t>(size))
        return "is " + Pixels(width, height) + " pixels, must be " + Pixels(size, size);
    if (DecodePalettePng(bytes).isNull()) return "is a damaged PNG file" + MustBe(size);
    return {};
}

std::string ReadPaletteIconFile(const std::string& path, int size, std::string& bytes) {
    bytes.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return std::string("cannot be read: ") + std::strerror(errno) + MustBe(size);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return std::string("cannot be read: ") + std::strerror(errno) + MustBe(size);
    if (!S_ISREG(st.st_mode)) return "is not a regular file" + MustBe(size);
    const std::string tooLarge =
        "is larger than " + std::to_string(kMaxPaletteIconFileBytes / 1024) + " KB" + MustBe(size);
    if (st.st_size > static_cast<off_t>(kMaxPaletteIconFileBytes)) return tooLarge;
    // The file may grow while it is read: one byte more than the limit is enough to refuse it.
    bytes.resize(kMaxPaletteIconFileBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string reason = std::strerror(errno);
            bytes.clear();
            return "cannot be read: " + reason + MustBe(size);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (got > kMaxPaletteIconFileBytes) {
        bytes.clear();
        return tooLarge;
    }
    std::string refusal = CheckPaletteIconPng(bytes, size);
    if (!refusal.empty()) bytes.clear();
    return refusal;
}

PaletteIconImages ReadPaletteIcon(const std::array<std::string, 3>& paths) {
    PaletteIconImages images;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        if (const std::string refusal = ReadPaletteIconFile(paths[i], kPaletteIconSizes[i], images.png[i]);
            !refusal.empty())
            throw std::runtime_error(paths[i] + ": " + refusal);
    }
    return images;
}

}  // namespace wfold
