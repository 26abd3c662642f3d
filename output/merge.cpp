#include "output/merge.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/file_io.h"
#include "toolchain/process.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

enum class LineEnds { Lf, Crlf, Mixed };

LineEnds LineEndsOf(std::string_view text) {
    bool lf = false, crlf = false;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        (i > 0 && text[i - 1] == '\r' ? crlf : lf) = true;
    if (lf && crlf) return LineEnds::Mixed;
    return crlf ? LineEnds::Crlf : LineEnds::Lf;
}

// The text with the line ends `to`: LF for CRLF, or CRLF for every LF that has no CR before it.
std::string WithLineEnds(std::string_view text, LineEnds to) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (to == LineEnds::Lf && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (to == LineEnds::Crlf && c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
    }
    return out;
}

// A folder only this process may read, taken away with what is in it.
class PrivateFolder {
public:
    PrivateFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wfold-merge-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw MergeToolError("Cannot create a temporary folder for the merge. " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct RunResult {
    int Status = -1;
    std::string Output;
};

// Runs diff3 with `args` (no shell), in the C locale, its output read whole.
RunResult RunDiff3(const std::vector<std::string>& args, const std::string& errorFile) {
    ProcessSpec job{.Arguments = {"diff3"},
                     .Environment = {"LC_ALL=C"},
                     .Unset = {"LC_*", "LANG", "LANGUAGE"},
                     .ErrorFile = errorFile};
    job.Arguments.insert(job.Arguments.end(), args.begin(), args.end());
    ProcessResult run = RunProcess(std::move(job));
    if (run.StartError == ENOENT) throw MergeToolMissing("The merge needs diff3 (GNU diffutils), and it is not installed.");
    if (!run.Started()) throw MergeToolError("Cannot run diff3. " + std::string(std::strerror(run.StartError)));
    if (run.OutputCut)
        throw MergeToolError("diff3 wrote more than " + std::to_string(kDefaultOutputLimit >> 20) + " MiB.");
    RunResult r;
    r.Status = run.ExitCode;
    r.Output = std::move(run.Output);
    if (r.Status != 0 && r.Status != 1) {
        std::string message;
        try {
            message = ReadWholeFile(errorFile);
        } catch (const std::exception&) {
        }
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        throw MergeToolError("diff3 failed" + (message.empty() ? std::string(".") : ": " + message));
    }
    return r;
}

// A line number of a range: decimal digits only, within int.
bool ParseLineNumber(std::string_view digits, int& n) {
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The range after "N:" of a range line: "3,4c" -> first 3, count 2; "3c" -> first 3, count 1; "4a" ->
// first 5, count 0. False for any other text, so that the first line and the count of lines are never
// below 0 and the last line (first + count - 1) is a line number within int.
bool ParseRange(std::string_view range, int& first, int& count) {
    if (range.empty()) return false;
    const char kind = range.back();
    range.remove_suffix(1);
    const std::size_t comma = range.find(',');
    int a = 0;
    if (!ParseLineNumber(range.substr(0, comma), a)) return false;
    if (kind == 'a') {
        if (comma != std::string_view::npos || a == INT_MAX) return false;
        first = a + 1;
        count = 0;
        return true;
    }
    int b = a;
    if (kind != 'c' || a < 1 ||
        (comma != std::string_view::npos && !ParseLineNumber(range.substr(comma + 1), b)) || b < a)
        return false;
    first = a;
    count = b - a + 1;
    return true;
}

}  // namespace

std::vector<MergeRegion> ParseDiff3Conflicts(std::string_view output, int& userLines) {
    userLines = 0;
    std::vector<MergeRegion> regions;
    bool onlyMine = false;
    bool inConflict = false;
    std::string* text = nullptr;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        const std::string_view line = output.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("====")) {
            inConflict = line == "====";
            onlyMine = line == "====1";
            if (inConflict) regions.emplace_back();
            text = nullptr;
        } else if (!inConflict) {
            int first = 0, count = 0;
            if (onlyMine && line.starts_with("1:") && ParseRange(line.substr(2), first, count))
                userLines = count > INT_MAX - userLines ? INT_MAX : userLines + count;
        } else if (line.size() >= 2 && line[1] == ':' && (line[0] == '1' || line[0] == '2' || line[0] == '3')) {
            MergeRegion& r = regions.back();
            int first = 0, count = 0;
            if (!ParseRange(line.substr(2), first, count)) {
                inConflict = false;
                text = nullptr;
                continue;
            }
            if (line[0] == '1') r.MineFirst = first, r.MineCount = count, text = &r.Mine;
            if (line[0] == '2') text = &r.Base;
            if (line[0] == '3') r.NewFirst = first, r.NewCount = count, text = &r.New;
        } else if (line.starts_with("  ") && text != nullptr) {
            text->append(line.substr(2));
            text->push_back('\n');
        } else if (line.starts_with("\\") && text != nullptr && !text->empty() && text->back() == '\n') {
            text->pop_back();  // "\ No newline at end of file"
        }
    }
    return regions;
}

std::string ResolveConflicts(std::string_view merged, const std::vector<MergeRegion>& regions,
                             const std::vector<ConflictChoice>& choices, const std::string& mineLabel,
                             const std::string& newLabel) {
    if (regions.size() != choices.size())
        throw std::invalid_argument("A choice is needed for each conflicting region.");
    // Each region stands in the merged text as its markers around both sides, found by its whole text
    // (so a line of the user's that looks like a marker is never taken for one). A side whose last line
    // has no line end runs straight into the next marker, as diff3 writes it; the markers end with CRLF
    // in a CRLF text.
    std::string out;
    out.reserve(merged.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const MergeRegion& r = regions[i];
        std::size_t found = std::string_view::npos, length = 0;
        for (const char* eol : {"\n", "\r\n"}) {
            const std::string block = "<<<<<<< " + mineLabel + eol + r.Mine + "=======" + eol + r.New + ">>>>>>> " +
                                      newLabel + eol;
            for (std::size_t p = merged.find(block, at); p != std::string_view::npos; p = merged.find(block, p + 1))
                if (p == 0 || merged[p - 1] == '\n') {
                    if (p < found) found = p, length = block.size();
                    break;
                }
        }
        if (found == std::string_view::npos)
            throw std::invalid_argument("Conflicting region " + std::to_string(i + 1) + " is not in the merged text.");
        out.append(merged.substr(at, found - at));
        out.append(choices[i] == ConflictChoice::KeepMine ? r.Mine : r.New);
        at = found + length;
    }
    out.append(merged.substr(at));
    return out;
}

int LineCount(std::string_view text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

MergeResult MergeThreeWay(std::string_view base, std::string_view mine, std::string_view theirs,
                          const std::string& mineLabel, const std::string& newLabel) {
    const LineEnds ends = LineEndsOf(mine);
    std::string baseText(base), newText(theirs);
    if (ends != LineEnds::Mixed) {
        if (LineEndsOf(base) != ends) baseText = WithLineEnds(base, ends);
        if (LineEndsOf(theirs) != ends) newText = WithLineEnds(theirs, ends);
    }
    PrivateFolder folder;
    const std::string minePath = folder.File("mine"), basePath = folder.File("base"), newPath = folder.File("new");
    WriteFileAtomic(minePath, mine);
    WriteFileAtomic(basePath, baseText);
    WriteFileAtomic(newPath, newText);
    const std::string errors = folder.File("errors");

    MergeResult result;
    result.Conflicts =
        ParseDiff3Conflicts(RunDiff3({"-a", minePath, basePath, newPath}, errors).Output, result.UserLines);
    const RunResult merged =
        RunDiff3({"-a", "-m", "-E", "-L", mineLabel, "-L", "base", "-L", newLabel, minePath, basePath, newPath}, errors);
    if ((merged.Status == 1) != !result.Conflicts.empty())
        throw MergeToolError("diff3's merge and its list of conflicts disagree.");
    // Inside a CRLF text, the markers diff3 writes are the only lines that end with a bare LF.
    result.Merged = ends == LineEnds::Crlf && !result.Conflicts.empty() ? WithLineEnds(merged.Output, LineEnds::Crlf)
                                                                       : merged.Output;
    return result;
}

std::vector<std::string_view> RegionLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

}  // namespace wfold
