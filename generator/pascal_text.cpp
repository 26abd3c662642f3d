#include "generator/pascal_text.h"

namespace wfold {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace wfold

namespace wfold {

namespace {

char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string NameKey::Text() const {
    std::string text;
    text.reserve(Size());
    text.append(Head).append(Body).append(Tail);
    return text;
}

std::size_t HashName(const NameKey& key) {
    std::size_t h = 14695981039346656037ull;  // FNV-1a
    for (std::string_view piece : {key.Head, key.Body, key.Tail})
        for (char c : piece) h = (h ^ static_cast<unsigned char>(LowerChar(c))) * 1099511628211ull;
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
