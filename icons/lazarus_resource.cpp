// The .lrs writer. lazres turns a file into Pascal string constants: printable ASCII runs between
// quotes (a quote doubled), every other byte as #nnn; a line is broken before a piece would pass
// column 80, and each new line starts with two spaces and '+', or ',' on every 64th line, which
// starts a new string of the array (the compiler copes badly with one huge constant).
#include <cctype>

#include "icons/palette_icon.h"

namespace wfold {

std::string LazarusResourceEntry(std::string_view name, std::string_view type, std::string_view data) {
    constexpr int kRightMargin = 80;
    const std::string indent = "  ";
    std::string out;
    out.reserve(64 + name.size() + type.size() + data.size() * 4);
    out.append("LazarusResources.Add('").append(name).append("','").append(type).append("',[\n");
    out += indent;
    int x = static_cast<int>(indent.size());
    int line = 1;
    bool inString = false;
    if (data.empty()) out += "''";
    for (const char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        const bool printable = c >= 32 && c < 127;
        const std::string number = printable ? std::string() : std::to_string(c);
        int need;
        if (printable) {
            need = inString ? 2 : 3;
            if (c == '\'') ++need;
        } else {
            need = 1 + static_cast<int>(number.size()) + (inString ? 1 : 0);
        }
        if (x + need > kRightMargin) {
            if (inString) out += '\'';
            out += '\n';
            ++line;
            out += indent;
            out += (line & 63) != 1 ? '+' : ',';
            x = static_cast<int>(indent.size()) + 1;
            inString = false;
        }
        if (inString != printable) {
            out += '\'';
            ++x;
        }
        if (printable) {
            out += ch;
            ++x;
            if (c == '\'') {
                out += ch;
                ++x;
            }
        } else {
            out += '#';
            out += number;
            x += 1 + static_cast<int>(number.size());
        }
        inString = printable;
    }
    if (inString) out += '\'';
    out += "\n]);\n";
    return out;
}

std::string LazarusIconResources(std::string_view className, const PaletteIconImages& images) {
    static constexpr const char* kSuffix[] = {"", "_150", "_200"};
    std::string out;
    for (std::size_t i = 0; i < images.png.size(); ++i) {
        if (images.png[i].empty()) continue;
        out += LazarusResourceEntry(std::string(className) + kSuffix[i], "PNG", images.png[i]);
    }
    return out;
}

std::string LazarusIconFileName(std::string_view unitName) {
    std::string name(unitName);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + "_icon.lrs";
}

int PaletteIconSizeIndex(int size) {
    for (std::size_t i = 0; i < kPaletteIconSizes.size(); ++i)
        if (kPaletteIconSizes[i] == size) return static_cast<int>(i);
    return -1;
}

}  // namespace wfold
