#include "output/output_plan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generator/package.h"
#include "model/ansi.h"
#include "persistence/file_io.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

// A file of the plan: what it is, where it goes, its bytes (the unit's may be generated as it is
// written), and whether it is written or only must not be written over.
struct PlannedFile {
    OutputRole Role;
    std::string Path;
    std::string Bytes;
    bool Written = true;
    // Where its base is kept (for messages), the folder that keeps it and its name there; empty: none
    // is kept.
    std::string BasePath{};
    OwnFolder* BaseFolder = nullptr;
    std::string BaseName{};
    // The unit's text was generated into Bytes (for a merge) rather than streamed to its file.
    bool Generated = false;
    // Merged with the user's edits: MergedBytes is written, Bytes kept as the base.
    bool IsMerged = false;
    std::string MergedBytes{};
    int UserLines = 0;

    // The icon file is the program's own: it is written over and keeps no base.
    bool KeepsBase() const { return Role != OutputRole::IconFile; }
};

OutputResult Refused(OutputResult r, OutputRefusal refusal, std::string message) {
    r.Refusal = refusal;
    r.Message = std::move(message);
    r.Written.clear();
    return r;
}

// Takes away the folders made for files that are not put in place, the last made first (each only
// when it is empty): the base folders, then the design folder.
void RemoveMadeFolders(const std::vector<std::unique_ptr<OwnFolder>>& baseFolders,
                       const std::vector<std::string>& madeFolders) {
    for (auto it = baseFolders.rbegin(); it != baseFolders.rend(); ++it) (*it)->RemoveIfEmpty();
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) {
        std::error_code ignored;
        fs::remove(*it, ignored);
    }
}

// A base folder, or a base in it, that is not what Wrenfold keeps there: refused, nothing written.
OutputResult RefusedBase(OutputResult r, const std::string& path, const std::string& what, bool isFolder,
                         bool replaceable) {
    r.RefusedBasePath = path;
    r.RefusedBaseWhat = what;
    std::string message = "\"" + path + "\" is " + what + ", not " +
                          (isFolder ? "the folder in which Wrenfold keeps its bases" : "a base that Wrenfold kept") +
                          ": nothing was written. " +
                          (replaceable ? "Remove it, or give --replace to write over it." : "Remove it, then write again.");
    return Refused(std::move(r), OutputRefusal::BaseRefused, std::move(message));
}

// The text of a kept base; a NUL byte, which no unit holds, refuses it.
std::string ReadKeptBase(const OwnFolder& folder, const std::string& name) {
    FileReader file(folder, name);
    std::string bytes;
    bytes.reserve(file.Size());
    char buffer[65536];
    while (const std::size_t n = file.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
    if (file.EndedAtNul()) throw OwnFolderRefused(folder.PathOf(name), "a file with a NUL byte");
    return bytes;
}

// Whether the user's file at `path` holds the bytes of its base: sizes first, then the bytes side by
// side, a piece at a time, so that a large file is never held whole. False when either cannot be read.
bool SameAsBase(const std::string& path, const OwnFolder& folder, const std::string& name) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || folder.EntryOf(name) != OwnFolder::Entry::File) return false;
    try {
        FileReader mine(path), base(folder, name);
        if (mine.Size() != base.Size()) return false;
        constexpr std::size_t kPiece = 1 << 18;
        const auto pieceA = std::make_unique<char[]>(kPiece), pieceB = std::make_unique<char[]>(kPiece);
        for (;;) {
            const std::size_t n = mine.Read(pieceA.get(), kPiece);
            if (base.Read(pieceB.get(), kPiece) != n) return false;
            if (mine.EndedAtNul() || base.EndedAtNul()) return false;
            if (n == 0) return true;
            if (std::memcmp(pieceA.get(), pieceB.get(), n) != 0) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

// A result with nothing put in place: no file written or merged, no conflict, no summary.
OutputResult Withheld(OutputResult r) {
    std::vector<FileConflicts> none;
    r.Conflicts.swap(none);
    r.Merged.clear();
    r.KeptUserLines.clear();
    r.PropertiesAdded.clear();
    r.PropertiesRemoved.clear();
    r.DefaultsChanged.clear();
    return Refused(std::move(r), OutputRefusal::Withheld, "Nothing was written.");
}

// The resolution made for these very conflicts of the file at `path`, if any.
const ConflictResolution* ResolutionOf(const std::vector<ConflictResolution>& resolutions, const std::string& path,
                                       const std::vector<MergeRegion>& conflicts) {
    if (conflicts.empty()) return nullptr;
    for (const ConflictResolution& c : resolutions) {
        if (c.Path != path || c.Regions.size() != conflicts.size() || c.Choices.size() != conflicts.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < conflicts.size() && same; ++i)
            same = c.Regions[i].Mine == conflicts[i].Mine && c.Regions[i].New == conflicts[i].New &&
                   c.Regions[i].MineFirst == conflicts[i].MineFirst && c.Regions[i].NewFirst == conflicts[i].NewFirst;
        if (same) return &c;
    }
    return nullptr;
}

bool IconGiven(const std::array<std::string, 3>& paths) {
    for (const std::string& p : paths)
        if (!p.empty()) return true;
    return false;
}

// Writes a generated unit to its file and its kept base, on a second thread once the unit is
// large, while the generator goes on: copying a large unit into two files takes about half as long
// as generating it. The pieces are gathered in blocks, and a few blocks at most wait for the
// thread, so the unit is never held whole. A write that fails is thrown by the next Add or by
// Finish, and the rest is not written. A small unit, and one for which no thread can be had, is
// written block by block as the blocks fill.
class WriterBeside {
public:
    WriterBeside(AtomicFileWriter& unit, AtomicFileWriter* base) : unit_(unit), base_(base) {
        block_.reserve(kBlock + (64 << 10));
    }
    ~WriterBeside() { Stop(); }
    WriterBeside(const WriterBeside&) = delete;
    WriterBeside& operator=(const WriterBeside&) = delete;

    void Add(std::string_view piece) {
        block_.append(piece);
        if (block_.size() >= kBlock) Hand();
    }

    // Hands on what is left and waits until every block is written.
    void Finish() {
        if (!block_.empty()) Hand();
        Stop();
        if (error_) std::rethrow_exception(error_);
    }

private:
    static constexpr std::size_t kBlock = 256 << 10;
    static constexpr std::size_t kWaiting = 4;         // blocks handed on and not yet written, at most
    static constexpr std::size_t kBesideFrom = 16 << 20;  // bytes written here before the thread starts

    void WriteBlock(const std::string& block) {
        unit_.Write(block);
        if (base_) base_->Write(block);
    }

    void Hand() {
        if (!thread_.joinable() && !triedThread_ && written_ >= kBesideFrom) {
            triedThread_ = true;
            try {
                thread_ = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                // written here instead
            }
        }
        if (!thread_.joinable()) {
            WriteBlock(block_);
            written_ += block_.size();
            block_.clear();
            return;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_.size() < kWaiting || error_; });
        if (error_) std::rethrow_exception(error_);
        full_.push_back(std::move(block_));
        if (spare_.empty()) {
            block_ = std::string();
            block_.reserve(kBlock + (64 << 10));
        } else {
            block_ = std::move(spare_.back());
            spare_.pop_back();
        }
        changed_.notify_all();
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !full_.empty() || stopping_; });
            if (full_.empty()) return;
            std::string block = std::move(full_.front());
            full_.erase(full_.begin());
            lock.unlock();
            std::exception_ptr failed;
            try {
                WriteBlock(block);
            } catch (...) {
                failed = std::current_exception();
            }
            block.clear();
            lock.lock();
            spare_.push_back(std::move(block));
            if (failed) {
                error_ = failed;
                full_.clear();
                changed_.notify_all();
                return;
            }
            changed_.notify_all();
        }
    }

    void Stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    AtomicFileWriter& unit_;
    AtomicFileWriter* const base_;
    std::string block_;
    std::size_t written_ = 0;  // bytes written here
    bool triedThread_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> full_, spare_;
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace

std::string KeptBasePath(const std::string& path) {
    const fs::path target(TargetPathOf(path));
    return (target.parent_path() / std::string(kBaseFolder) / target.filename()).string();
}

bool SameAsKeptBase(const std::string& path) {
    try {
        const fs::path target(TargetPathOf(path));
        const OwnFolder folder(target.parent_path().string(), std::string(kBaseFolder));
        return SameAsBase(path, folder, target.filename().string());
    } catch (const std::exception&) {
        return false;
    }
}

bool HasKeptBase(const std::string& path) {
    try {
        const fs::path target(TargetPathOf(path));
        const OwnFolder folder(target.parent_path().string(), std::string(kBaseFolder));
        return folder.Taken() != OwnFolder::Entry::Missing ||
               folder.EntryOf(target.filename().string()) != OwnFolder::Entry::Missing;
    } catch (const std::exception&) {
        return true;  // the write says what is wrong
    }
}

std::string_view RoleText(OutputRole role) {
    switch (role) {
        case OutputRole::Unit:
            return "the unit";
        case OutputRole::IconFile:
            return "the icon file";
        case OutputRole::RegistrationUnit:
            return "the registration unit";
        case OutputRole::Package:
            return "the package";
        case OutputRole::DesignPackage:
            return "the design-time package";
    }
    return "a file";
}

std::string UnitNameInCode(std::string_view code) {
    auto isIdent = [](char c, bool first) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
               (!first && (std::isdigit(static_cast<unsigned char>(c)) || c == '.'));
    };
    std::size_t at = 0;
    while (at < code.size()) {
        std::size_t end = code.find('\n', at);
        if (end == std::string_view::npos) end = code.size();
        std::string_view line = code.substr(at, end - at);
        at = end + 1;
        std::size_t i = 0;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (line.size() - i < 5) continue;
        std::string word(line.substr(i, 4));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "unit" || !std::isspace(static_cast<unsigned char>(line[i + 4]))) continue;
        i += 4;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        if (i >= line.size() || !isIdent(line[i], true)) continue;
        while (i < line.size() && isIdent(line[i], false)) ++i;
        const std::string_view name = line.substr(start, i - start);
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i < line.size() && line[i] == ';') return std::string(name);
    }
    return {};
}

// The text after the word "default" of a property declaration's line, up to its ";" (quotes kept
// whole, so a default ';' stays one), blanks trimmed; empty when the line has none ("nodefault" is
// another word).
std::string DefaultOf(std::string_view line) {
    const auto isIdent = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') quoted = !quoted;
        if (quoted || !isIdent(line[i]) || (i > 0 && isIdent(line[i - 1]))) continue;
        std::size_t end = i;
        while (end < line.size() && isIdent(line[end])) ++end;
        std::string word(line.substr(i, end - i));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word != "default") {
            i = end - 1;
            continue;
        }
        std::size_t stop = end;
        for (bool inQuote = false; stop < line.size() && (inQuote || line[stop] != ';'); ++stop)
            if (line[stop] == '\'') inQuote = !inQuote;
        std::string_view value = line.substr(end, stop - end);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

std::vector<DeclaredProperty> DeclaredPropertiesWithDefaults(std::string_view text) {
    const auto isIdent = [](char c, bool first) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
               (!first && std::isdigit(static_cast<unsigned char>(c)));
    };
    // The line's first word, lower case; `at` is left after it.
    const auto firstWord = [&isIdent](std::string_view line, std::size_t& at) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::string word;
        while (at < line.size() && isIdent(line[at], word.empty()))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[at++])));
        return word;
    };
    std::vector<DeclaredProperty> properties;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        std::size_t i = 0;
        const std::string word = firstWord(line, i);
        if (word == "implementation") break;
        if (word != "property" || i >= line.size() || (line[i] != ' ' && line[i] != '\t')) continue;
        std::size_t start = i;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        std::size_t stop = start;
        while (stop < line.size() && isIdent(line[stop], stop == start)) ++stop;
        if (stop > start)
            properties.push_back({std::string(line.substr(start, stop - start)), DefaultOf(line.substr(stop))});
    }
    return properties;
}

std::vector<std::string> DeclaredProperties(std::string_view text) {
    std::vector<std::string> names;
    for (DeclaredProperty& p : DeclaredPropertiesWithDefaults(text)) names.push_back(std::move(p.Name));
    return names;
}

std::vector<DefaultChange> ChangedDefaults(std::string_view before, std::string_view after) {
    const std::vector<DeclaredProperty> old = DeclaredPropertiesWithDefaults(before);
    std::unordered_map<std::string_view, std::string_view> oldDefaults;
    for (const DeclaredProperty& p : old) oldDefaults.emplace(p.Name, p.Default);
    std::vector<DefaultChange> changes;
    for (const DeclaredProperty& p : DeclaredPropertiesWithDefaults(after)) {
        const auto was = oldDefaults.find(p.Name);
        // A default only added changes no saved form: the value was always stored before.
        if (was == oldDefaults.end() || was->second.empty() || was->second == p.Default) continue;
        changes.push_back({p.Name, std::string(was->second), p.Default});
    }
    return changes;
}

std::string DefaultChangeText(const DefaultChange& change, bool utf8) {
    const std::string name = utf8 ? change.Name : AnsiToUtf8(change.Name);
    const std::string old = utf8 ? change.Old : AnsiToUtf8(change.Old);
    const std::string now = utf8 ? change.New : AnsiToUtf8(change.New);
    if (now.empty())
        return name + ": default " + old +
               " removed; forms saved with the old default will read the value a new component starts with";
    return name + ": default " + old + " \xE2\x86\x92 " + now + "; forms saved with the old default will read " + now;
}

namespace {

// Why a step stops the write: the refusal's kind and its text. Any other fact of the refusal (the
// clashing path, the file without a base) is put in the result by the step that stops.
struct Refusal {
    OutputRefusal Kind;
    std::string Message;
};

// A base folder or a base that is not the program's own, as a refusal: the path and what it is.
Refusal BaseRefusal(OutputResult& r, const std::string& path, const std::string& what, bool isFolder, bool replaceable) {
    OutputResult refused = RefusedBase({}, path, what, isFolder, replaceable);
    r.RefusedBasePath = refused.RefusedBasePath;
    r.RefusedBaseWhat = refused.RefusedBaseWhat;
    return {OutputRefusal::BaseRefused, std::move(refused.Message)};
}

// One write of the plan, in its four steps: Plan names the files and makes the bytes of all but a
// generated unit, and checks them as a set; ResolveExisting decides for each file that exists
// whether it is written over, merged or refused; Write puts every file and its base into its
// temporary file; Commit asks the last question and puts them all in place. A step that refuses
// leaves the files as they were.
class PlanWriter {
public:
    explicit PlanWriter(const OutputRequest& q)
        : q_(q), row_(RowOf(q.TargetId)), header_(q.Header), replace_(q.Existing != ExistingFiles::Merge) {
        header_.PaletteIcon = IconGiven(q.IconPaths);
        unitName_ = UnitNameOf(header_.ComponentName);
    }

    OutputResult Run() {
        if (auto refused = Plan()) return Refused(std::move(r_), refused->Kind, std::move(refused->Message));
        if (auto refused = ResolveExisting()) {
            if (refused->Kind == OutputRefusal::MergeConflict) {
                std::vector<FileConflicts> conflicts = std::move(r_.Conflicts);
                OutputResult r = Refused(std::move(r_), refused->Kind, std::move(refused->Message));
                r.Conflicts = std::move(conflicts);
                return r;
            }
            return Refused(std::move(r_), refused->Kind, std::move(refused->Message));
        }
        // Whatever stops the write from here on has made temporary files and maybe folders: the
        // writers take away their files, then the folders go.
        std::vector<std::unique_ptr<AtomicFileWriter>> writers;
        std::optional<Refusal> refused;
        try {
            refused = Write(writers);
            if (!refused) refused = Commit(writers);
        } catch (const OwnFolderRefused& e) {
            refused = BaseRefusal(r_, e.Path(), e.What(), e.Path().ends_with(kBaseFolder), true);
        } catch (const std::exception& e) {
            refused = Refusal{OutputRefusal::WriteFailed, e.what()};
        }
        if (!refused) return std::move(r_);
        writers.clear();
        RemoveMadeFolders(baseFolders_, madeFolders_);
        OutputResult r = Withheld(std::move(r_));
        return refused->Kind == OutputRefusal::Withheld ? r : Refused(std::move(r), refused->Kind, std::move(refused->Message));
    }

private:
    // The files and their bytes (a generated unit's come later), checked as a set: names, the
    // package's name and folder, clashes. Warns of a unit file not named after its unit.
    std::optional<Refusal> Plan() {
        // The unit's links are followed here, once: every other file goes into the folder of the file
        // the unit's path names, or into the target's design folder beside it.
        unitTarget_ = TargetPathOf(q_.UnitPath);
        r_.UnitFolder = unitTarget_.parent_path().string() + "/";
        if (std::error_code error; !fs::is_directory(unitTarget_.parent_path(), error)) {
            const std::string given = fs::path(q_.UnitPath).parent_path().string();
            return Refusal{OutputRefusal::WriteFailed, "Cannot create file \"" + q_.UnitPath + "\". The folder \"" +
                                                           (given.empty() ? "." : given) + "\" does not exist."};
        }
        designFolder_ =
            row_.DesignFolder.empty() ? r_.UnitFolder : r_.UnitFolder + std::string(row_.DesignFolder) + "/";
        const std::string fileStem = unitTarget_.stem().string();
        const bool packages = !q_.PackagePath.empty();

        // The names made from the unit's name stay in their folder only when it is an identifier.
        const bool namedAfterUnit =
            packages || (q_.WriteUnitFiles && ((header_.PaletteIcon && row_.IconFile == IconFileKind::LazarusRes) ||
                                               !row_.RegistrationUnits.empty()));
        if (namedAfterUnit && !IsPascalIdentifier(unitName_))
            return Refusal{OutputRefusal::UnitNameNotIdentifier, "The files beside the unit are named after the unit, and \"" +
                                                                     unitName_ + "\" is not a Pascal identifier"};

        files_.push_back({OutputRole::Unit, q_.UnitPath, {}, q_.WriteUnitFiles});
        if (q_.WriteUnitFiles) {
            if (q_.UnitText) files_.front().Bytes = EncodeForTarget(q_.TargetId, *q_.UnitText);
            if (header_.PaletteIcon) {
                if (!q_.MakeIconFile)
                    return Refusal{OutputRefusal::IconUnreadable, "This program was built without palette icons."};
                try {
                    files_.push_back({OutputRole::IconFile, designFolder_ + IconFileName(row_, unitName_, fileStem),
                                      q_.MakeIconFile(row_.IconFile, header_.ComponentName, q_.IconPaths)});
                } catch (const std::exception& e) {
                    return Refusal{OutputRefusal::IconUnreadable, e.what()};
                }
            }
            if (!row_.RegistrationUnits.empty())
                files_.push_back({OutputRole::RegistrationUnit, designFolder_ + RegistrationUnitName(unitName_) + ".pas",
                                  EncodeForTarget(q_.TargetId, GenerateRegistrationUnit(header_, q_.TargetId, fileStem))});
        }
        if (packages) {
            const fs::path lpk(q_.PackagePath);
            if (!row_.WritesPackage)
                return Refusal{OutputRefusal::PackageName, "The target " + std::string(row_.Title) + " has no packages."};
            if (lpk.extension() != ".lpk") return Refusal{OutputRefusal::PackageName, "The package file must end with .lpk."};
            std::error_code error;
            const fs::path lpkFolder = fs::weakly_canonical(fs::absolute(lpk, error).parent_path(), error);
            if (error || lpkFolder != unitTarget_.parent_path())
                return Refusal{OutputRefusal::PackageFolder, "The package must be in the folder of its unit."};
            const std::string packageName = lpk.stem().string();
            if (std::string problem = PackageNameProblem(packageName, unitName_); !problem.empty())
                return Refusal{OutputRefusal::PackageName, std::move(problem)};
            // The runtime package lists the unit by the name of the file it is in.
            const PackageFiles names =
                PackageFilesFor(row_, header_, packageName, unitTarget_.filename().string(), unitName_);
            files_.push_back({OutputRole::Package, q_.PackagePath, GeneratePackage(header_, names)});
            files_.push_back({OutputRole::DesignPackage, designFolder_ + names.DesignPackageName + ".lpk",
                              GenerateDesignPackage(header_, names)});
        }

        for (std::size_t i = 0; i < files_.size(); ++i)
            for (std::size_t j = i + 1; j < files_.size(); ++j)
                if (SameTargetFile(files_[i].Path, files_[j].Path)) {
                    r_.ClashPath = files_[j].Path;
                    r_.ClashFirst = files_[i].Role;
                    r_.ClashSecond = files_[j].Role;
                    return Refusal{OutputRefusal::Clash, files_[j].Path + " would be written twice: as " +
                                                             std::string(RoleText(files_[i].Role)) + " and as " +
                                                             std::string(RoleText(files_[j].Role))};
                }

        if (q_.WriteUnitFiles) {
            const std::string inFile = q_.UnitText ? UnitNameInCode(*q_.UnitText) : std::string();
            const std::string chosenStem = fs::path(q_.UnitPath).stem().string();
            const std::string nameInFile = inFile.empty() ? unitName_ : inFile;
            if (std::string w = UnitFileNameWarning(chosenStem, nameInFile); !w.empty()) {
                r_.Warnings.push_back(std::move(w));
                r_.MisnamedFileStem = chosenStem;
                r_.MisnamedUnitName = nameInFile;
            }
        }
        return std::nullopt;
    }

    // The folder that keeps the bases of the files of `folder`, opened once for all of them.
    OwnFolder& BaseFolderOf(const std::string& folder) {
        const std::string path = folder + "/" + std::string(kBaseFolder);
        for (const auto& known : baseFolders_)
            if (known->Path() == path) return *known;
        baseFolders_.push_back(std::make_unique<OwnFolder>(folder, std::string(kBaseFolder)));
        return *baseFolders_.back();
    }

    // What becomes of each file that exists already: written over, merged, or refused. Someone
    // else's .wrenfold, or what is in it, is never followed nor merged: with Replace its entries are
    // written over, else it is refused.
    std::optional<Refusal> ResolveExisting() {
        try {
            for (PlannedFile& f : files_) {
                if (!f.Written || !f.KeepsBase()) continue;
                const fs::path target(TargetPathOf(f.Path));
                f.BaseFolder = &BaseFolderOf(target.parent_path().string());
                f.BaseName = target.filename().string();
                f.BasePath = f.BaseFolder->PathOf(f.BaseName);
                const OwnFolder::Entry base = f.BaseFolder->EntryOf(f.BaseName);
                if (f.BaseFolder->Taken() != OwnFolder::Entry::Missing && !replace_)
                    return BaseRefusal(r_, f.BaseFolder->Path(), EntryText(f.BaseFolder->Taken()), true, true);
                if (base == OwnFolder::Entry::Folder) return BaseRefusal(r_, f.BasePath, EntryText(base), false, false);
                if (replace_) continue;
                if (base == OwnFolder::Entry::Link || base == OwnFolder::Entry::Other)
                    return BaseRefusal(r_, f.BasePath, EntryText(base), false, true);
                std::error_code error;
                // Only a regular file is merged; anything else is the writer's to refuse.
                if (!fs::is_regular_file(f.Path, error)) continue;
                if (base == OwnFolder::Entry::Missing) {
                    r_.NoBasePath = f.Path;
                    return Refusal{OutputRefusal::NoBase, f.Path + " exists and was not written by Wrenfold (it has no kept base in " +
                                                              std::string(kBaseFolder) +
                                                              "/): it is left as it is. Give --replace to write over it."};
                }
                // Unedited: written over at once.
                if (f.Role == OutputRole::Unit && q_.UnitUnedited ? q_.UnitUnedited()
                                                                  : SameAsBase(f.Path, *f.BaseFolder, f.BaseName))
                    continue;
                Merge(f);
            }
        } catch (const OwnFolderRefused& e) {
            return BaseRefusal(r_, e.Path(), e.What(), false, true);
        } catch (const MergeToolMissing& e) {
            return Refusal{OutputRefusal::MergeToolMissing, e.what()};
        } catch (const MergeToolError& e) {
            return Refusal{OutputRefusal::MergeFailed, e.what()};
        } catch (const std::exception& e) {
            return Refusal{OutputRefusal::WriteFailed, e.what()};
        }
        if (!r_.Conflicts.empty() && !q_.ConflictMarkers)
            return Refusal{OutputRefusal::MergeConflict,
                           "The edits of " + r_.Conflicts.front().Path + " conflict with the new text; nothing was written."};
        return std::nullopt;
    }

    // Merges the user's edits of `f` with its new text (the unit generated for it now), with the
    // choices of a resolution of these very conflicts; the unit's merge fills the summary.
    void Merge(PlannedFile& f) {
        const std::string mine = ReadWholeFile(f.Path);
        const std::string baseText = ReadKeptBase(*f.BaseFolder, f.BaseName);
        if (f.Role == OutputRole::Unit && !q_.UnitText) {
            GenerateUnit([&f](std::string_view piece) { f.Bytes.append(piece); });
            f.Generated = true;
        }
        MergeResult merged = MergeThreeWay(baseText, mine, f.Bytes);
        if (const ConflictResolution* chosen = ResolutionOf(q_.Resolutions, f.Path, merged.Conflicts)) {
            merged.Merged = ResolveConflicts(merged.Merged, merged.Conflicts, chosen->Choices);
            // The lines of the user's that a region kept count with the others.
            for (std::size_t i = 0; i < chosen->Choices.size(); ++i)
                if (chosen->Choices[i] == ConflictChoice::KeepMine) merged.UserLines += merged.Conflicts[i].MineCount;
            merged.Conflicts.clear();
        }
        if (!merged.Clean()) r_.Conflicts.push_back({f.Role, f.Path, std::move(merged.Conflicts)});
        f.MergedBytes = std::move(merged.Merged);
        f.UserLines = merged.UserLines;
        f.IsMerged = true;
        // The summary compares units: a base that is no unit (only a writer's mistake or someone
        // else's file can make one) gives none.
        if (f.Role != OutputRole::Unit || UnitNameInCode(baseText).empty()) return;
        const std::vector<std::string> before = DeclaredProperties(baseText), after = DeclaredProperties(f.Bytes);
        // A set of names for each look-up: a unit may declare a great many properties.
        const auto missingFrom = [](const std::vector<std::string>& names, const std::vector<std::string>& in) {
            const std::unordered_set<std::string_view> there(in.begin(), in.end());
            std::vector<std::string> missing;
            for (const std::string& name : names)
                if (!there.contains(name)) missing.push_back(name);
            return missing;
        };
        r_.PropertiesAdded = missingFrom(after, before);
        r_.PropertiesRemoved = missingFrom(before, after);
        r_.DefaultsChanged = ChangedDefaults(baseText, f.Bytes);
    }

    void GenerateUnit(const std::function<void(std::string_view)>& sink) const {
        GenerateUnitTo(header_, *q_.Description, q_.Description->PropertyList.Count(), *q_.UnitClock, sink, 1 << 16,
                       q_.TargetId, q_.PropertyPlans);
    }

    // Makes a folder a file goes into (taken away again when nothing is written).
    void MakeFolder(const std::string& folder) {
        std::error_code error;
        if (fs::create_directory(folder, error)) madeFolders_.push_back(folder);
        if (error) throw std::runtime_error("Cannot create folder \"" + folder + "\". " + error.message());
    }

    // Every file and its base to their temporary files: the folders first (the design folder, then
    // the base folders), then each file; a generated unit is handed on in pieces as it is generated,
    // so a large one is never held whole.
    std::optional<Refusal> Write(std::vector<std::unique_ptr<AtomicFileWriter>>& writers) {
        for (const PlannedFile& f : files_)
            if (f.Written && designFolder_ != r_.UnitFolder && f.Path.starts_with(designFolder_)) {
                MakeFolder(designFolder_.substr(0, designFolder_.size() - 1));
                break;
            }
        for (const PlannedFile& f : files_)
            // A folder that is not there is the file's writer's to report.
            if (f.Written && f.BaseFolder && fs::is_directory(fs::path(f.BasePath).parent_path().parent_path()))
                f.BaseFolder->Make(replace_);
        for (const PlannedFile& f : files_) {
            if (!f.Written) continue;
            writers.push_back(std::make_unique<AtomicFileWriter>(f.Path));
            AtomicFileWriter& w = *writers.back();
            AtomicFileWriter* base = nullptr;
            if (f.BaseFolder) {
                writers.push_back(std::make_unique<AtomicFileWriter>(*f.BaseFolder, f.BaseName));
                base = writers.back().get();
            }
            if (f.Role == OutputRole::Unit && !q_.UnitText && !f.Generated) {
                WriterBeside beside(w, base);
                GenerateUnit([&beside](std::string_view piece) { beside.Add(piece); });
                beside.Finish();
            } else {
                w.Write(f.IsMerged ? f.MergedBytes : f.Bytes);
                if (base) base->Write(f.Bytes);
            }
            r_.Written.push_back({f.Role, f.Path});
            if (f.IsMerged) {
                r_.Merged.push_back({f.Role, f.Path});
                r_.KeptUserLines.push_back(f.UserLines);
            }
        }
        return std::nullopt;
    }

    // Each file is synced to the disk under a name of its own before the last question, which may
    // take as long: then only the renames are left, and they are made together.
    std::optional<Refusal> Commit(const std::vector<std::unique_ptr<AtomicFileWriter>>& writers) {
        std::vector<AtomicFileWriter*> all;
        for (const auto& w : writers) all.push_back(w.get());
        if (q_.BeforeSync) q_.BeforeSync();
        for (AtomicFileWriter* w : all) w->Prepare();
        if (q_.BeforeCommit && !q_.BeforeCommit()) return Refusal{OutputRefusal::Withheld, {}};
        CommitTogether(all);
        return std::nullopt;
    }

    const OutputRequest& q_;
    const TargetRow& row_;
    UnitHeader header_;
    const bool replace_;
    std::string unitName_;
    fs::path unitTarget_;
    std::string designFolder_;
    OutputResult r_;
    std::vector<PlannedFile> files_;
    // The folders that keep the bases, one for each folder written into; they outlive every writer.
    std::vector<std::unique_ptr<OwnFolder>> baseFolders_;
    std::vector<std::string> madeFolders_;
};

}  // namespace

OutputResult WriteOutputs(const OutputRequest& q) {
    return PlanWriter(q).Run();
}

}  // namespace wfold
