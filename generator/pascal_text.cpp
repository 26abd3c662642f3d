#include "generator/pascal_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wfold {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace wfold

namespace wfold {


std::string NameKey::Text() const {
    std::string text;
    text.reserve(Size());
    text.append(Head).append(Body).append(Tail);
    return text;
}

namespace {

// ASCII capitals of eight bytes at once made small letters; every other byte, those of 128 and
// over included, stays as it is.
std::uint64_t LowerWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const std::uint64_t low7 = w & ~kHigh;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;     // high bit: the byte is >= 'A'
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;   // high bit: the byte is > 'Z'
    const std::uint64_t capital = atLeastA & ~aboveZ & ~w & kHigh;  // and it is below 128
    return w | (capital >> 2);                                      // 0x80 >> 2 is the 0x20 of case
}

}  // namespace

std::size_t HashName(const NameKey& key) {
    // The name's pieces one after the other, eight bytes at a time: the hash of "F" and "Size" is
    // that of "FSize". A long name is taken in a few words of its bytes.
    const std::size_t size = key.Size();
    char bytes[64];
    std::size_t n = 0;
    for (std::string_view piece : {key.Head, key.Body, key.Tail}) {
        const std::size_t take = std::min(piece.size(), sizeof bytes - n);
        if (take > 0) std::memcpy(bytes + n, piece.data(), take);  // an empty piece may view nothing
        n += take;
    }
    std::memset(bytes + n, 0, (8 - n % 8) % 8);
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    for (std::size_t at = 0; at < n; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        h = (h ^ LowerWord(word)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ^ (h >> 29);
}

bool SameName(const NameKey& a, const NameKey& b) {
    if (a.Size() != b.Size()) return false;
    const std::string_view pa[] = {a.Head, a.Body, a.Tail}, pb[] = {b.Head, b.Body, b.Tail};
    std::size_t ia = 0, ja = 0, ib = 0, jb = 0;
    for (std::size_t n = a.Size(); n > 0; --n) {
        while (ja == pa[ia].size()) ++ia, ja = 0;
        while (jb == pb[ib].size()) ++ib, jb = 0;
        if (LowerChar(pa[ia][ja++]) != LowerChar(pb[ib][jb++])) return false;
    }
    return true;
}

}  // namespace wfold
