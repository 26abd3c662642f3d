// wfoldc: writes the unit of a component file without opening a window.
//
// Its command line (the options, --help, the exit statuses) is cli/wfoldc_options.h.
//
// The file is loaded as the editor's Open loads it (into an empty description, header fields from
// the file) and the unit is the one Generate Code writes for that description. Author, e-mail and
// copyright not given as options are the editor's: the texts of its settings store when they are
// not empty, else its first-run texts. The target decides the uses clause and the encoding. With -o
// the files go through the output plan (output/output_plan.h), as the window's do: the registration
// unit, the icon file and the packages are its business.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "check/check.h"
#include "cli/wfoldc_options.h"
#include "check/designer_case.h"
#include "generator/checks.h"
#include "generator/encoding.h"
#include "generator/generator.h"
#include "model/ancestors.h"
#include "model/ansi.h"
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "persistence/default_author.h"
#include "persistence/file_io.h"
#include "persistence/settings_store.h"
#ifdef WFOLD_SETTINGS_STORE
#include "cli/qt_parts.h"
#endif

namespace {

using namespace wfold;

#ifndef WFOLD_VERSION
#error "WFOLD_VERSION is set by the build from the project's version"
#endif
constexpr const char* kVersion = "wfoldc " WFOLD_VERSION;

// UTF-8 to Windows-1252: a character the code page cannot hold, and every byte that is not part
// of a well-formed UTF-8 sequence, becomes '?'.
std::string Utf8ToAnsi(std::string_view text) {
    return LocaleTextToAnsi(text, "UTF-8");
}

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds up to the last second of the year
// 9999 (UTC); unset or empty gives nothing. Gives the reason when the text is refused.
std::optional<std::string> ReadSourceDateEpoch(std::optional<std::time_t>& instant) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value < 0 || text[0] < '0' || text[0] > '9')
        return "SOURCE_DATE_EPOCH is not a whole number of seconds";
    // The dates of the unit have four-digit years; the local time may run some hours ahead of UTC.
    constexpr long long kLastSecondOf9999 = 253402300799;  // 9999-12-31 23:59:59 UTC
    std::tm local{};
    const auto t = static_cast<std::time_t>(value);
    if (errno == ERANGE || value > kLastSecondOf9999 || localtime_r(&t, &local) == nullptr ||
        local.tm_year + 1900 > 9999)
        return "SOURCE_DATE_EPOCH is beyond the year 9999";
    instant = t;
    return std::nullopt;
}


// The component file's three header fields.
UnitHeader FileHeader(const ReadResult& read) {
    UnitHeader header;
    header.ComponentName = read.Header.ComponentName;
    header.AncestorName = read.Header.AncestorName;
    header.PalettePage = read.Header.PalettePage;
    return header;
}

// The header fields: the component file's three, and author, e-mail and copyright from the options,
// else the editor's first-run texts replaced by the non-empty texts of its settings store, as the
// editor's start-up replaces them. Without a stored copyright, the copyright names the author the
// unit carries.
UnitHeader MakeHeader(const Options& o, const ReadResult& read, Clock& clock) {
    UnitHeader header = FileHeader(read);
    StoredSettings stored{Utf8ToAnsi(AccountFullName()), "", "", ""};
#ifdef WFOLD_SETTINGS_STORE
    if (!o.Author || !o.Email || !o.Copyright) {
        // Without the module (not installed, or no memory to load it) nothing is written: the texts
        // would not be the user's.
        ReadSettings(QtParts().SettingsKeys(), stored, [](const std::string& message) {
            std::fprintf(stderr, "wfoldc: %s\n", message.c_str());
        });
    }
#endif
    header.AuthorText = o.Author ? Utf8ToAnsi(*o.Author) : stored.Author;
    header.EmailText = o.Email ? Utf8ToAnsi(*o.Email) : stored.Email;
    header.CopyrightText = o.Copyright ? Utf8ToAnsi(*o.Copyright) : stored.Copyright;
    if (!o.Copyright && stored.Copyright.empty())
        header.CopyrightText = DefaultCopyright(clock.CurrentYear(), header.AuthorText);
    return header;
}

// Says why the component file could not be loaded: the exit status.
int LoadFailed(const std::string& input, const ReadResult& read) {
    std::fprintf(stderr, "wfoldc: %s: %s%s%s%s\n", input.c_str(), read.Message.c_str(),
                 read.Detail.empty() ? "" : " (", read.Detail.c_str(), read.Detail.empty() ? "" : ")");
    return Code(Exit::Refused);
}

// Shows what the checks found; false when there is an error (nothing is then written).
bool ShowFindings(const std::string& input, const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& f : findings)
        std::fprintf(stderr, "%s: %s%s\n", input.c_str(), f.Severity == CheckSeverity::Warning ? "warning: " : "",
                     AnsiToUtf8(FindingText(f)).c_str());
    return !HasErrors(findings);
}

bool PassesChecks(const std::string& input, const UnitHeader& header, const TDescription& description,
                  Target target, const UnitPlans& plans) {
    return ShowFindings(input, CheckUnit(header, description, target, &plans));
}

// The checks of a run, made on a second thread from Start on: while the unit's files, written
// meanwhile, are synced to the disk, which leaves the processors idle about as long on a large
// description. Their findings are shown before anything else the run says, and nothing is put in
// place, or written to standard output, until they have passed. The description and the plans are
// only read, by both threads, and outlive this.
class ChecksBeside {
public:
    ChecksBeside(const std::string& input, const UnitHeader& header, const TDescription& description, Target target,
                 const UnitPlans& plans)
        : input_(input), header_(header), description_(description), target_(target), plans_(plans) {}

    void Start() {
        if (!findings_.valid())
            findings_ = std::async(std::launch::async, [this] { return CheckUnit(header_, description_, target_, &plans_); });
    }

    // Waits for the checks (started now if they were not) and shows what they found (the first
    // time); false when there is an error.
    bool Passed() {
        if (!passed_) {
            Start();
            passed_ = ShowFindings(input_, findings_.get());
        }
        return *passed_;
    }

private:
    const std::string input_;
    const UnitHeader header_;  // a copy: the run's own header is completed meanwhile
    const TDescription& description_;
    const Target target_;
    const UnitPlans& plans_;
    std::future<std::vector<CheckFinding>> findings_;
    std::optional<bool> passed_;
};

// A region's lines as "  | text" lines, in UTF-8: the first few, then how many more there are.
std::string QuotedLines(const std::string& text, Target target) {
    std::string out;
    const std::vector<std::string_view> lines = RegionLines(text);
    for (std::size_t i = 0; i < lines.size() && i < kShownRegionLines; ++i)
        out += "    | " + (RowOf(target).Utf8 ? std::string(lines[i]) : AnsiToUtf8(lines[i])) + "\n";
    if (lines.size() > kShownRegionLines)
        out += "    \u2026 " + std::to_string(lines.size() - kShownRegionLines) + " more lines\n";
    return out;
}

// "lines 12-14" / "line 12" / "nothing, after line 11".
std::string LinesText(int first, int count) {
    if (count == 0) return "no lines, after line " + std::to_string(first - 1);
    if (count == 1) return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// What the merge did: the files merged and the user's lines kept, the properties the description
// added and removed since the unit's base, and every conflicting region with its lines in the user's
// file ("mine") and in the new text ("new").
void ReportMerges(const OutputResult& result, Target target) {
    for (std::size_t i = 0; i < result.Merged.size(); ++i)
        std::fprintf(stderr, "wfoldc: merged %s with your edits: %d of your lines kept\n",
                     result.Merged[i].Path.c_str(), result.KeptUserLines[i]);
    const auto listNames = [](const char* what, const std::vector<std::string>& names) {
        if (names.empty()) return;
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "wfoldc: properties %s: %s\n", what, list.c_str());
    };
    listNames("added", result.PropertiesAdded);
    listNames("removed", result.PropertiesRemoved);
    for (const DefaultChange& change : result.DefaultsChanged)
        std::fprintf(stderr, "wfoldc: %s\n", DefaultChangeText(change, RowOf(target).Utf8).c_str());
    for (const FileConflicts& file : result.Conflicts) {
        std::fprintf(stderr, "wfoldc: %s: %zu conflicting region%s%s\n", file.Path.c_str(), file.Regions.size(),
                     file.Regions.size() == 1 ? "" : "s", result.Ok() ? ", written between markers" : "");
        for (const MergeRegion& region : file.Regions) {
            std::fprintf(stderr, "  mine: %s\n%s  new: %s\n%s", LinesText(region.MineFirst, region.MineCount).c_str(),
                         QuotedLines(region.Mine, target).c_str(), LinesText(region.NewFirst, region.NewCount).c_str(),
                         QuotedLines(region.New, target).c_str());
        }
    }
}

int WriteToStandardOutput(const UnitHeader& header, const TDescription& description, Clock& clock, Target target,
                          const UnitPlans& plans) {
    bool written = true;
    GenerateUnitTo(
        header, description, description.PropertyList.Count(), clock,
        [&written](std::string_view piece) {
            if (written && std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size()) written = false;
        },
        1 << 16, target, &plans.Properties);
    if (!written || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "wfoldc: cannot write the unit to standard output. %s\n", std::strerror(errno));
        return Code(Exit::Refused);
    }
    return Code(Exit::Done);
}

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// --check: a unit file is checked as it stands, with its registration unit when one lies beside it
// (or in the target's design-time folder); a component file is checked as the unit -o would write,
// its errors mapped back to the description.
// Reads FILE for --check and --try: gives the status to exit with when it cannot be read or fails
// the description's checks.
std::optional<int> ReadCheckInput(const Options& options, const TargetRow& row, Clock& clock, CheckInput& check) {
    namespace fs = std::filesystem;
    const std::string& input = *options.Input;
    const fs::path path(input);
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check.TargetId = row.Id;
    check.UnitFolder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    TDescription* const description = new TDescription;  // lives until the process ends
    if (extension == ".pas" || extension == ".pp") {
        if (!ReadWholeFile(input, check.UnitBytes)) {
            std::fprintf(stderr, "wfoldc: %s: cannot read the unit. %s\n", input.c_str(), std::strerror(errno));
            return Code(Exit::Refused);
        }
        check.UnitName = path.stem().string();
        const std::string regName = RegistrationUnitName(check.UnitName);
        for (const fs::path& folder : {fs::path(check.UnitFolder), fs::path(check.UnitFolder) / std::string(row.DesignFolder)})
            if (check.RegistrationName.empty() && ReadWholeFile((folder / (regName + ".pas")).string(), check.RegistrationBytes))
                check.RegistrationName = regName;
    } else {
        const ReadResult read = LoadComponentFile(input, *description);
        if (read.Status != ReadStatus::Complete) {
            return LoadFailed(input, read);
        }
        UnitHeader header = MakeHeader(options, read, clock);
        if (!PassesChecks(input, header, *description, row.Id, PlanUnit(header, *description, row.Id)))
            return Code(Exit::Refused);
        header.PaletteIcon = false;  // the icon's file is not written here
        check.UnitName = UnitNameOf(header.ComponentName);
        check.UnitBytes = EncodeForTarget(
            row.Id, GenerateUnit(header, *description, description->PropertyList.Count(), clock, row.Id));
        if (!row.RegistrationUnits.empty()) {
            check.RegistrationName = RegistrationUnitName(check.UnitName);
            check.RegistrationBytes = EncodeForTarget(row.Id, GenerateRegistrationUnit(header, row.Id));
        }
        check.Description = description;
        check.ClassName = header.ComponentName;
    }
    return std::nullopt;
}

int CheckFile(const Options& options, const TargetRow& row, Clock& clock) {
    CheckInput check;
    if (const auto status = ReadCheckInput(options, row, clock, check)) return *status;
    const CheckResult result = RunCheck(check, FindCheckTools({}));
    std::fputs(result.Report.c_str(), result.Status == CheckStatus::ToolMissing ? stderr : stdout);
    switch (result.Status) {
        case CheckStatus::Pass: return Code(Exit::Done);
        case CheckStatus::Fault:
        case CheckStatus::Cancelled: return Code(Exit::Refused);
        case CheckStatus::ToolMissing: return Code(Exit::ToolMissing);
    }
    return Code(Exit::Refused);
}

// --try: builds the try application and prints its path; the compiler's errors and a missing tool
// go to standard error.
int TryFile(const Options& options, const TargetRow& row, Clock& clock) {
    CheckInput check;
    if (const auto status = ReadCheckInput(options, row, clock, check)) return *status;
    if (check.ClassName.empty()) {
        const std::vector<std::string> classes = ComponentClassesOf(check.UnitBytes, check.RegistrationBytes);
        if (!classes.empty()) check.ClassName = classes.front();
    }
    const TryResult result = BuildTryApplication(check, FindCheckTools({}));
    if (result.Status == CheckStatus::Pass) {
        std::printf("%s\n", result.ProgramPath.c_str());
        return Code(Exit::Done);
    }
    std::fputs(result.Report.c_str(), stderr);
    return Code(result.Status == CheckStatus::ToolMissing ? Exit::ToolMissing : Exit::Refused);
}

}  // namespace

static int Run(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A write beyond the file-size limit (ulimit -f) then fails as "File too large" and is
    // reported, instead of ending the process with a part of the unit written.
    std::signal(SIGXFSZ, SIG_IGN);

    ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    switch (parsed.action) {
        case Action::Help:
            std::fputs(HelpText().c_str(), stdout);
            return Code(Exit::Done);
        case Action::Version:
            std::printf("%s\n", kVersion);
            return Code(Exit::Done);
        case Action::Run:
            break;
    }
    if (parsed.error) return UsageError(*parsed.error);
    Options& options = parsed.options;
    const TargetRow* row = nullptr;
    if (const auto refused = CheckOptions(options, row)) return UsageError(*refused);
    if (options.ListAncestors) {
        for (const TAncestorRow& a : AncestorTable(row->Library))
            std::printf("%.*s\t%.*s\t%.*s\n", int(a.Name.size()), a.Name.data(), int(a.Unit.size()), a.Unit.data(),
                        int(KindWord(a.Kind).size()), KindWord(a.Kind).data());
        return 0;
    }
    const Target target = row->Id;
    const std::string& input = *options.Input;

    std::optional<std::time_t> instant;
    if (const auto refused = ReadSourceDateEpoch(instant)) {
        std::fprintf(stderr, "wfoldc: %s\n", refused->c_str());
        return Code(Exit::Usage);
    }
    SystemClock clock = instant ? SystemClock(*instant) : SystemClock();
    if (options.Check) return CheckFile(options, *row, clock);
    if (options.Try) return TryFile(options, *row, clock);

    // Load: an empty description, loaded from the file as the editor's Open loads it. The
    // description lives until the process ends: its records are left to the operating system
    // rather than freed one by one, which would cost as much as a large load.
#ifdef WFOLD_SETTINGS_STORE
    // Qt's libraries load on a second thread, beside the load, when the settings or an icon's file
    // are wanted (anything else that wants them loads them then).
    const auto needsQtParts = [&options](const TIconPaths& icon) {
        return !options.Author || !options.Email || !options.Copyright ||
               (options.Output && (options.IconGiven || !icon.Empty()));
    };
    if (needsQtParts({})) StartLoadingQtParts();
#endif
    // Whether the unit on disk is one the user has not edited (it equals its kept base) is found out
    // on a second thread while the description loads: reading both files takes a while when they are large.
    std::shared_future<bool> unitUnedited;
    if (options.Output && !options.Replace)
        unitUnedited = std::async(std::launch::async, [path = *options.Output] {
                           return SameAsKeptBase(path);
                       }).share();
    TDescription* const description = new TDescription;
    const ReadResult read = LoadComponentFile(input, *description);
    if (read.Status != ReadStatus::Complete) {
        return LoadFailed(input, read);
    }

    // Header, then the checks, which run beside the rest: an error writes nothing. The properties'
    // plans are made once, for the checks and the writer.
#ifdef WFOLD_SETTINGS_STORE
    if (needsQtParts(description->Icon)) StartLoadingQtParts();
#endif
    const UnitPlans plans = PlanUnit(FileHeader(read), *description, target);
    UnitHeader header = MakeHeader(options, read, clock);
    ChecksBeside checks(input, header, *description, target, plans);

    // Icon: without --icon the component file's [Icon] section gives it (its paths are absolute
    // once loaded). Its files are read only when the unit goes to a file: on standard output
    // there is nowhere to write the icon's file beside it, so the unit is written without it.
#ifdef WFOLD_ICONS
    if (!options.IconGiven && options.Output && !description->Icon.Empty()) {
        if (const std::vector<std::string> missing = MissingIconFiles(description->Icon); !missing.empty()) {
            if (!checks.Passed()) return Code(Exit::Refused);
            std::fprintf(stderr, "wfoldc: %s: %s\n", input.c_str(), MissingIconMessage(missing.front()).c_str());
            return Code(Exit::Refused);
        }
        for (std::size_t i = 0; i < options.IconPaths.size(); ++i)
            options.IconPaths[i] = *description->Icon.ForSize(TIconPaths::Sizes[i]);
        options.IconGiven = true;
    }
    header.PaletteIcon = options.IconGiven;
#endif

    if (!options.Output) {
        if (!checks.Passed()) return Code(Exit::Refused);
        return WriteToStandardOutput(header, *description, clock, target, plans);
    }

    // Write: the unit and every file the plan puts beside it, together or not at all.
    OutputRequest request;
    request.TargetId = target;
    request.Header = header;
    request.Description = description;
    request.UnitClock = &clock;
    request.PropertyPlans = &plans.Properties;
    request.UnitPath = *options.Output;
    if (options.IconGiven) request.IconPaths = options.IconPaths;
#ifdef WFOLD_ICONS
    request.MakeIconFile = QtPaletteIconFile;
#endif
    if (options.Package) request.PackagePath = *options.Package;
    request.Existing = options.Replace ? ExistingFiles::Replace : ExistingFiles::Merge;
    request.ConflictMarkers = options.ConflictMarkers;
    request.BeforeSync = [&checks] { checks.Start(); };
    request.BeforeCommit = [&checks] { return checks.Passed(); };
    if (unitUnedited.valid()) request.UnitUnedited = [unitUnedited] { return unitUnedited.get(); };
    const OutputResult result = WriteOutputs(request);
    if (!checks.Passed()) return Code(Exit::Refused);
    for (const std::string& warning : result.Warnings)
        std::fprintf(stderr, "wfoldc: warning: %s\n", warning.c_str());
    switch (result.Refusal) {
        case OutputRefusal::None:
            ReportMerges(result, target);
            return Code(result.Conflicts.empty() ? Exit::Done : Exit::MergeConflict);
        case OutputRefusal::MergeConflict:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            ReportMerges(result, target);
            return Code(Exit::MergeConflict);
        case OutputRefusal::MergeToolMissing:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            return Code(Exit::ToolMissing);
        // Refused to write: the one line that says why, without the usage text, which is not at fault.
        case OutputRefusal::MergeFailed:
        case OutputRefusal::NoBase:
        case OutputRefusal::Clash:
        case OutputRefusal::UnitNameNotIdentifier:
        case OutputRefusal::PackageName:
        case OutputRefusal::PackageFolder:
        case OutputRefusal::BaseRefused:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            return Code(Exit::Usage);
        case OutputRefusal::IconUnreadable:
        case OutputRefusal::WriteFailed:
        case OutputRefusal::Withheld:  // only ever for the checks, which said why
            break;
    }
    std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
    return Code(Exit::Refused);
}

// A fault of the machine (no memory left, no thread to be had) ends the run with a message and exit
// status 1, as a component file that cannot be loaded does; what was being written is taken away by
// the writer on its way out.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wfoldc: %.*s (%s)\n", int(kWentWrongMessage.size()), kWentWrongMessage.data(), e.what());
        return Code(Exit::Refused);
    }
}
