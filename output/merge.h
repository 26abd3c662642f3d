// The three-way merge of a file the user edited: the kept base (what was generated last time),
// "mine" (the file as it is on disk) and "new" (what would be generated now). The merge is GNU
// diff3's, run as a program of its own on copies in a private temporary folder; its plain output
// gives the conflicting regions with their line numbers, its -m output the merged text.
//
// Line ends: a "mine" written with CRLF throughout (or with LF throughout) has the base and the new
// text brought to its line ends first, so an editor that changed them all does not make every line
// a conflict; the merged text keeps mine's line ends, markers included. Bytes are bytes: Windows-1252
// and UTF-8 texts are merged as they stand.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wfold {

// A region that both sides changed differently. Lines count from 1; a region of no lines in one
// side (Count 0) sits after line First - 1 of it.
struct MergeRegion {
    int MineFirst = 0, MineCount = 0;
    int NewFirst = 0, NewCount = 0;
    std::string Mine, Base, New;  // the region's lines in each text, line ends included
};

// The lines of a region's text (Mine, Base or New), without their line ends (LF or CR LF).
std::vector<std::string_view> RegionLines(std::string_view text);

// How many lines of each side of a region a report of conflicts lists; the rest it counts
// ("… 40 more lines"). Files written with markers hold every line.
inline constexpr std::size_t kShownRegionLines = 12;

struct MergeResult {
    // The merged text: without conflicts, every change of both sides; with conflicts, each region
    // between markers ("<<<<<<< MINE_LABEL", "=======", ">>>>>>> NEW_LABEL"), mine first.
    std::string Merged;
    std::vector<MergeRegion> Conflicts;
    // The lines that only mine changed or added: the user's lines the merged text keeps as they are.
    int UserLines = 0;
    bool Clean() const { return Conflicts.empty(); }
};

// diff3 could not be run (it is not installed) or failed; the text says which.
class MergeToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// diff3 is not installed.
class MergeToolMissing : public MergeToolError {
public:
    using MergeToolError::MergeToolError;
};

// Merges the changes from `base` to `mine` and from `base` to `theirs`. The labels name the two
// sides in the markers. Throws MergeToolError.
MergeResult MergeThreeWay(std::string_view base, std::string_view mine, std::string_view theirs,
                          const std::string& mineLabel = "mine", const std::string& newLabel = "new");

// The conflicting regions of diff3's plain output (diff3 -a MINE BASE NEW): its "====" hunks, each
// with its lines in the three texts and its line numbers in mine and the new text. `userLines` is set
// to the lines of mine in the "====1" hunks (the changes of mine alone), at most INT_MAX.
// Any text is read without fault: a line diff3 does not write is passed over, and a range line that
// does not read ("1:", "1:x", "1:5,3c", a number past int) ends its region, which keeps what came
// before it; the lines after it, up to the next hunk, go into no text. Line numbers and counts are
// never below 0, and a region's last line (First + Count - 1) is within int.
std::vector<MergeRegion> ParseDiff3Conflicts(std::string_view plainOutput, int& userLines);

// What the user chose for one conflicting region.
enum class ConflictChoice { KeepMine, TakeNew };

// The merged text of MergeThreeWay (with the same labels) with each conflict's markers and both sides
// replaced by the side chosen for it: choices[i] for regions[i], which are the merge's Conflicts in
// order. Throws std::invalid_argument when the counts differ or a region's markers are not found.
std::string ResolveConflicts(std::string_view merged, const std::vector<MergeRegion>& regions,
                             const std::vector<ConflictChoice>& choices, const std::string& mineLabel = "mine",
                             const std::string& newLabel = "new");

// The number of lines of a text (a last line without its line end counts).
int LineCount(std::string_view text);

}  // namespace wfold
