// A 32-bit Windows .res file, the resource format both Delphi (.dcr) and Free Pascal ({$R}) link:
// a row of entries, each a header (data size, header size, type and name as 0xFFFF + id or as a
// NUL-terminated UTF-16 text, DWORD-aligned, then data version, memory flags, language, version,
// characteristics) followed by the data padded to a DWORD. The first entry is empty and marks the
// file as 32-bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/ansi.h"

namespace wfold {

inline constexpr std::uint16_t kRtBitmap = 2;
inline constexpr std::uint16_t kRtRcdata = 10;
// MOVEABLE | PURE | DISCARDABLE, what resource compilers give bitmaps and RCDATA by default.
inline constexpr std::uint16_t kMemoryFlags = 0x1030;

// Resource names are compared without regard to case; resource compilers keep them in upper case.
inline std::string ResourceName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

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
        const std::size_t end = out_.size();
        Align();
        finalPadding_ = out_.size() - end;
    }
    std::string Take() { return std::move(out_); }
    // The file without the padding after the last entry's data, as lazres writes it.
    std::string TakeWithoutFinalPadding() {
        out_.resize(out_.size() - finalPadding_);
        return Take();
    }

private:
    std::string out_;
    std::size_t finalPadding_ = 0;
};

}  // namespace wfold
