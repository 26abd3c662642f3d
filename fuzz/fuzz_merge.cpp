// libFuzzer target for what the merge reads of diff3: its plain output, and the merged text whose
// conflicts the user resolves.
//
// The first byte of every input is a separator: what follows it up to its next occurrence is taken
// for diff3's plain output, the rest for a merged text (none when the separator does not occur again).
//  1. The plain output is parsed: one region for each "====" line, no line number or count below 0,
//     a region's last line within int, its texts no longer than the lines they came from. The
//     regions whose texts have the lines their counts say, written again as diff3 writes them (with
//     the user's lines as a "====1" hunk), parse to the same regions and user lines.
//  2. The merged text is resolved with the parsed regions and a choice for each taken from it: that
//     returns or throws std::invalid_argument.
//  3. A merged text is built of the regions, each between its markers (LF or CRLF, as the merged
//     text's bytes choose), with the merged text's lines between them (a line beginning with the
//     mine marker is given a "#" first, so that only the regions are regions). Resolved with the
//     same choices, it must give those lines with each region's chosen side in its place.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output/merge.h"

namespace {

using namespace wfold;

#define CHECK(condition)                                                                       \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

const std::string kMineMarker = "<<<<<<< mine";

// The lines of a text, each without its LF; a last line without one counts.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// One side of a region as diff3's plain output gives it: "N:FIRST,LASTc" (or "N:FIRSTc" for one line,
// "N:BEFOREa" for none), then each line after two blanks, and a note when the last line has no LF.
void WriteSide(std::string& out, char side, int first, std::string_view text) {
    const int count = LineCount(text);
    out += side;
    out += ':';
    if (count == 0) {
        out += std::to_string(first - 1) + "a\n";
        return;
    }
    out += std::to_string(first);
    if (count > 1) out += ',' + std::to_string(first + (count - 1));
    out += "c\n";
    for (std::string_view line : Lines(text)) {
        out += "  ";
        out += line;
        out += '\n';
    }
    if (text.back() != '\n') out += "\\ No newline at end of file\n";
}

// Its texts have the lines its counts say, and its line numbers can be written.
bool Consistent(const MergeRegion& r) {
    return r.MineFirst >= 1 && r.NewFirst >= 1 && LineCount(r.Mine) == r.MineCount &&
           LineCount(r.New) == r.NewCount;
}

bool Same(const MergeRegion& a, const MergeRegion& b) {
    return a.MineFirst == b.MineFirst && a.MineCount == b.MineCount && a.NewFirst == b.NewFirst &&
           a.NewCount == b.NewCount && a.Mine == b.Mine && a.Base == b.Base && a.New == b.New;
}

void CheckRegions(std::string_view plain, const std::vector<MergeRegion>& regions, int userLines) {
    std::size_t hunks = 0;
    for (std::string_view line : Lines(plain)) hunks += line == "====";
    CHECK(regions.size() == hunks);
    CHECK(userLines >= 0);
    std::size_t textBytes = 0;
    for (const MergeRegion& r : regions) {
        CHECK(r.MineFirst >= 0 && r.MineCount >= 0 && r.NewFirst >= 0 && r.NewCount >= 0);
        // The last line, FIRST + COUNT - 1, is a line number within int.
        CHECK(r.MineCount == 0 || (r.MineFirst >= 1 && r.MineCount - 1 <= INT_MAX - r.MineFirst));
        CHECK(r.NewCount == 0 || (r.NewFirst >= 1 && r.NewCount - 1 <= INT_MAX - r.NewFirst));
        textBytes += r.Mine.size() + r.Base.size() + r.New.size();
    }
    // A text's line "  x\n" is "x\n": every byte of the texts comes from a byte of the output.
    CHECK(textBytes <= plain.size());
}

// The consistent regions, written as diff3 writes them, parse to themselves.
void CheckWrittenAgain(const std::vector<MergeRegion>& regions, int userLines) {
    std::string written;
    if (userLines > 0) written += "====1\n1:1," + std::to_string(userLines) + "c\n2:0a\n3:0a\n";
    std::vector<const MergeRegion*> kept;
    for (const MergeRegion& r : regions) {
        if (!Consistent(r)) continue;
        kept.push_back(&r);
        written += "====\n";
        WriteSide(written, '1', r.MineFirst, r.Mine);
        WriteSide(written, '2', 1, r.Base);
        WriteSide(written, '3', r.NewFirst, r.New);
    }
    int userLinesAgain = -1;
    const std::vector<MergeRegion> again = ParseDiff3Conflicts(written, userLinesAgain);
    CHECK(userLinesAgain == userLines);
    CHECK(again.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) CHECK(Same(again[i], *kept[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = std::min(input.find(input[0], 1), size);
    const std::string_view plain = input.substr(1, cut - 1);
    const std::string_view merged = input.substr(std::min(cut + 1, size));

    // 1. the plain output
    int userLines = -1;
    const std::vector<MergeRegion> regions = ParseDiff3Conflicts(plain, userLines);
    CheckRegions(plain, regions, userLines);
    CheckWrittenAgain(regions, userLines);

    // The merged text's bytes choose each region's side (bit 0) and its markers' line ends (bit 1).
    std::vector<ConflictChoice> choices;
    std::vector<bool> crlf;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const unsigned char b = merged.empty() ? 0 : static_cast<unsigned char>(merged[i % merged.size()]);
        choices.push_back(b & 1 ? ConflictChoice::TakeNew : ConflictChoice::KeepMine);
        crlf.push_back((b & 2) != 0);
    }

    // 2. the merged text as it is
    try {
        ResolveConflicts(merged, regions, choices);
    } catch (const std::invalid_argument&) {
    }

    // 3. a merged text made of the regions and the merged text's lines
    const std::vector<std::string_view> lines = Lines(merged);
    std::string built, expected;
    std::size_t next = 0;
    const auto addLine = [&] {
        if (next >= lines.size()) return;
        std::string line(lines[next++]);
        if (line.starts_with(kMineMarker)) line.insert(0, "#");
        line += '\n';
        built += line;
        expected += line;
    };
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const MergeRegion& r = regions[i];
        const char* eol = crlf[i] ? "\r\n" : "\n";
        addLine();
        built += kMineMarker + eol + r.Mine + "=======" + eol + r.New + ">>>>>>> new" + eol;
        expected += choices[i] == ConflictChoice::KeepMine ? r.Mine : r.New;
    }
    while (next < lines.size()) addLine();
    std::string resolved;
    bool found = true;
    try {
        resolved = ResolveConflicts(built, regions, choices);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s\n", e.what());
        found = false;
    }
    CHECK(found);
    CHECK(resolved == expected);
    return 0;
}
