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

OutputResult WriteOutputs(const OutputRequest& q) {
    OutputResult r;
    const TargetRow& row = RowOf(q.TargetId);
    UnitHeader header = q.Header;
    header.PaletteIcon = IconGiven(q.IconPaths);
    const std::string unitName = UnitNameOf(header.ComponentName);

    // The unit's links are followed here, once: every other file goes into the folder of the file the
    // unit's path names, or into the target's design folder beside it.
    const fs::path unitTarget(TargetPathOf(q.UnitPath));
    r.UnitFolder = unitTarget.parent_path().string() + "/";
    if (std::error_code error; !fs::is_directory(unitTarget.parent_path(), error)) {
        const std::string given = fs::path(q.UnitPath).parent_path().string();
        return Refused(std::move(r), OutputRefusal::WriteFailed,
                       "Cannot create file \"" + q.UnitPath + "\". The folder \"" + (given.empty() ? "." : given) +
                           "\" does not exist.");
    }
    const std::string designFolder =
        row.DesignFolder.empty() ? r.UnitFolder : r.UnitFolder + std::string(row.DesignFolder) + "/";
    const std::string fileStem = unitTarget.stem().string();
    const bool packages = !q.PackagePath.empty();

    // The names made from the unit's name stay in their folder only when it is an identifier.
    const bool namedAfterUnit =
        packages || (q.WriteUnitFiles && ((header.PaletteIcon && row.IconFile == IconFileKind::LazarusRes) ||
                                          !row.RegistrationUnits.empty()));
    if (namedAfterUnit && !IsPascalIdentifier(unitName))
        return Refused(std::move(r), OutputRefusal::UnitNameNotIdentifier,
                       "The files beside the unit are named after the unit, and \"" + unitName +
                           "\" is not a Pascal identifier");

    std::vector<PlannedFile> files;
    files.push_back({OutputRole::Unit, q.UnitPath, {}, q.WriteUnitFiles});
    if (q.WriteUnitFiles) {
        if (q.UnitText) files.front().Bytes = EncodeForTarget(q.TargetId, *q.UnitText);
        if (header.PaletteIcon) {
            if (!q.MakeIconFile)
                return Refused(std::move(r), OutputRefusal::IconUnreadable, "This program was built without palette icons.");
            try {
                files.push_back({OutputRole::IconFile, designFolder + IconFileName(row, unitName, fileStem),
                                 q.MakeIconFile(row.IconFile, header.ComponentName, q.IconPaths)});
            } catch (const std::exception& e) {
                return Refused(std::move(r), OutputRefusal::IconUnreadable, e.what());
            }
        }
        if (!row.RegistrationUnits.empty())
            files.push_back({OutputRole::RegistrationUnit, designFolder + RegistrationUnitName(unitName) + ".pas",
                             EncodeForTarget(q.TargetId, GenerateRegistrationUnit(header, q.TargetId, fileStem))});
    }
    if (packages) {
        const fs::path lpk(q.PackagePath);
        if (!row.WritesPackage)
            return Refused(std::move(r), OutputRefusal::PackageName,
                           "The target " + std::string(row.Title) + " has no packages.");
        if (lpk.extension() != ".lpk")
            return Refused(std::move(r), OutputRefusal::PackageName, "The package file must end with .lpk.");
        std::error_code error;
        const fs::path lpkFolder = fs::weakly_canonical(fs::absolute(lpk, error).parent_path(), error);
        if (error || lpkFolder != unitTarget.parent_path())
            return Refused(std::move(r), OutputRefusal::PackageFolder, "The package must be in the folder of its unit.");
        const std::string packageName = lpk.stem().string();
        if (const std::string problem = PackageNameProblem(packageName, unitName); !problem.empty())
            return Refused(std::move(r), OutputRefusal::PackageName, problem);
        // The runtime package lists the unit by the name of the file it is in.
        const PackageFiles names =
            PackageFilesFor(row, header, packageName, unitTarget.filename().string(), unitName);
        files.push_back({OutputRole::Package, q.PackagePath, GeneratePackage(header, names)});
        files.push_back({OutputRole::DesignPackage, designFolder + names.DesignPackageName + ".lpk",
                         GenerateDesignPackage(header, names)});
    }

    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (SameTargetFile(files[i].Path, files[j].Path)) {
                r.ClashPath = files[j].Path;
                r.ClashFirst = files[i].Role;
                r.ClashSecond = files[j].Role;
                return Refused(std::move(r), OutputRefusal::Clash,
                               files[j].Path + " would be written twice: as " + std::string(RoleText(files[i].Role)) +
                                   " and as " + std::string(RoleText(files[j].Role)));
            }

    if (q.WriteUnitFiles) {
        const std::string inFile = q.UnitText ? UnitNameInCode(*q.UnitText) : std::string();
        const std::string chosenStem = fs::path(q.UnitPath).stem().string();
        const std::string nameInFile = inFile.empty() ? unitName : inFile;
        if (std::string w = UnitFileNameWarning(chosenStem, nameInFile); !w.empty()) {
            r.Warnings.push_back(std::move(w));
            r.MisnamedFileStem = chosenStem;
            r.MisnamedUnitName = nameInFile;
        }
    }

    // What becomes of each file that exists already: written over, merged, or refused.
    const auto generateUnit = [&](const std::function<void(std::string_view)>& sink) {
        GenerateUnitTo(header, *q.Description, q.Description->PropertyList.Count(), *q.UnitClock, sink, 1 << 16,
                       q.TargetId, q.PropertyPlans);
    };
    // The folders that keep the bases, one for each folder written into; they outlive every writer.
    std::vector<std::unique_ptr<OwnFolder>> baseFolders;
    const bool replace = q.Existing != ExistingFiles::Merge;
    try {
        for (PlannedFile& f : files) {
            if (!f.Written || !f.KeepsBase()) continue;
            const fs::path target(TargetPathOf(f.Path));
            const std::string folder = target.parent_path().string();
            auto known = std::find_if(baseFolders.begin(), baseFolders.end(), [&folder](const auto& b) {
                return b->Path() == folder + "/" + std::string(kBaseFolder);
            });
            if (known == baseFolders.end())
                known = baseFolders.insert(baseFolders.end(), std::make_unique<OwnFolder>(folder, std::string(kBaseFolder)));
            f.BaseFolder = known->get();
            f.BaseName = target.filename().string();
            f.BasePath = f.BaseFolder->PathOf(f.BaseName);
            // Someone else's .wrenfold, or what is in it, is never followed nor merged: with Replace
            // its entries are written over, else it is refused.
            const OwnFolder::Entry base = f.BaseFolder->EntryOf(f.BaseName);
            if (f.BaseFolder->Taken() != OwnFolder::Entry::Missing && !replace)
                return RefusedBase(std::move(r), f.BaseFolder->Path(), EntryText(f.BaseFolder->Taken()), true, true);
            if (base == OwnFolder::Entry::Folder)
                return RefusedBase(std::move(r), f.BasePath, EntryText(base), false, false);
            if (replace) continue;
            if (base == OwnFolder::Entry::Link || base == OwnFolder::Entry::Other)
                return RefusedBase(std::move(r), f.BasePath, EntryText(base), false, true);
            std::error_code error;
            // Only a regular file is merged; anything else is the writer's to refuse.
            if (!fs::is_regular_file(f.Path, error)) continue;
            if (base == OwnFolder::Entry::Missing) {
                r.NoBasePath = f.Path;
                return Refused(std::move(r), OutputRefusal::NoBase,
                               f.Path + " exists and was not written by Wrenfold (it has no kept base in " +
                                   std::string(kBaseFolder) + "/): it is left as it is. Give --replace to write over it.");
            }
            // Unedited: written over at once.
            if (f.Role == OutputRole::Unit && q.UnitUnedited ? q.UnitUnedited()
                                                             : SameAsBase(f.Path, *f.BaseFolder, f.BaseName))
                continue;
            const std::string mine = ReadWholeFile(f.Path);
            const std::string baseText = ReadKeptBase(*f.BaseFolder, f.BaseName);
            if (f.Role == OutputRole::Unit && !q.UnitText) {
                generateUnit([&f](std::string_view piece) { f.Bytes.append(piece); });
                f.Generated = true;
            }
            MergeResult merged = MergeThreeWay(baseText, mine, f.Bytes);
            if (const ConflictResolution* chosen = ResolutionOf(q.Resolutions, f.Path, merged.Conflicts)) {
                merged.Merged = ResolveConflicts(merged.Merged, merged.Conflicts, chosen->Choices);
                // The lines of the user's that a region kept count with the others.
                for (std::size_t i = 0; i < chosen->Choices.size(); ++i)
                    if (chosen->Choices[i] == ConflictChoice::KeepMine) merged.UserLines += merged.Conflicts[i].MineCount;
                merged.Conflicts.clear();
            }
            if (!merged.Clean()) r.Conflicts.push_back({f.Role, f.Path, std::move(merged.Conflicts)});
            f.MergedBytes = std::move(merged.Merged);
            f.UserLines = merged.UserLines;
            f.IsMerged = true;
            // The summary compares units: a base that is no unit (only a writer's mistake or someone
            // else's file can make one) gives none.
            if (f.Role == OutputRole::Unit && !UnitNameInCode(baseText).empty()) {
                const std::vector<std::string> before = DeclaredProperties(baseText), after = DeclaredProperties(f.Bytes);
                // A set of names for each look-up: a unit may declare a great many properties.
                const auto missingFrom = [](const std::vector<std::string>& names, const std::vector<std::string>& in) {
                    const std::unordered_set<std::string_view> there(in.begin(), in.end());
                    std::vector<std::string> missing;
                    for (const std::string& name : names)
                        if (!there.contains(name)) missing.push_back(name);
                    return missing;
                };
                r.PropertiesAdded = missingFrom(after, before);
                r.PropertiesRemoved = missingFrom(before, after);
                r.DefaultsChanged = ChangedDefaults(baseText, f.Bytes);
            }
        }
    } catch (const OwnFolderRefused& e) {
        return RefusedBase(std::move(r), e.Path(), e.What(), false, true);
    } catch (const MergeToolMissing& e) {
        return Refused(std::move(r), OutputRefusal::MergeToolMissing, e.what());
    } catch (const MergeToolError& e) {
        return Refused(std::move(r), OutputRefusal::MergeFailed, e.what());
    } catch (const std::exception& e) {
        return Refused(std::move(r), OutputRefusal::WriteFailed, e.what());
    }
    if (!r.Conflicts.empty() && !q.ConflictMarkers) {
        std::vector<FileConflicts> conflicts = std::move(r.Conflicts);
        std::string message = "The edits of " + conflicts.front().Path + " conflict with the new text; nothing was written.";
        r = Refused(std::move(r), OutputRefusal::MergeConflict, std::move(message));
        r.Conflicts = std::move(conflicts);
        return r;
    }

    // The folders are made when a file goes into them (the design folder first, then the base
    // folders), and taken away again when nothing was written.
    std::vector<std::string> madeFolders;
    try {
        const auto makeFolder = [&madeFolders](const std::string& folder) {
            std::error_code error;
            if (fs::create_directory(folder, error)) madeFolders.push_back(folder);
            if (error)
                throw std::runtime_error("Cannot create folder \"" + folder + "\". " + error.message());
        };
        for (const PlannedFile& f : files)
            if (f.Written && designFolder != r.UnitFolder && f.Path.starts_with(designFolder)) {
                makeFolder(designFolder.substr(0, designFolder.size() - 1));
                break;
            }
        for (const PlannedFile& f : files)
            // A folder that is not there is the file's writer's to report.
            if (f.Written && f.BaseFolder && fs::is_directory(fs::path(f.BasePath).parent_path().parent_path()))
                f.BaseFolder->Make(replace);
        // Every file and its base go to their temporary files, then all go in place together.
        std::vector<std::unique_ptr<AtomicFileWriter>> writers;
        std::vector<AtomicFileWriter*> all;
        for (const PlannedFile& f : files) {
            if (!f.Written) continue;
            writers.push_back(std::make_unique<AtomicFileWriter>(f.Path));
            AtomicFileWriter& w = *writers.back();
            AtomicFileWriter* base = nullptr;
            if (f.BaseFolder) {
                writers.push_back(std::make_unique<AtomicFileWriter>(*f.BaseFolder, f.BaseName));
                base = writers.back().get();
            }
            if (f.Role == OutputRole::Unit && !q.UnitText && !f.Generated) {
                // The unit is handed on in pieces as it is generated, so a large one is never held whole.
                WriterBeside beside(w, base);
                generateUnit([&beside](std::string_view piece) { beside.Add(piece); });
                beside.Finish();
            } else {
                w.Write(f.IsMerged ? f.MergedBytes : f.Bytes);
                if (base) base->Write(f.Bytes);
            }
            all.push_back(&w);
            if (base) all.push_back(base);
            r.Written.push_back({f.Role, f.Path});
            if (f.IsMerged) {
                r.Merged.push_back({f.Role, f.Path});
                r.KeptUserLines.push_back(f.UserLines);
            }
        }
        // Each file is synced to the disk under a name of its own before the last question, which
        // may take as long: then only the renames are left.
        if (q.BeforeSync) q.BeforeSync();
        for (AtomicFileWriter* w : all) w->Prepare();
        if (q.BeforeCommit && !q.BeforeCommit()) {
            writers.clear();  // takes away the temporary files, then their folders can go
            RemoveMadeFolders(baseFolders, madeFolders);
            return Withheld(std::move(r));
        }
        CommitTogether(all);
    } catch (const OwnFolderRefused& e) {
        RemoveMadeFolders(baseFolders, madeFolders);
        return RefusedBase(Withheld(std::move(r)), e.Path(), e.What(), e.Path().ends_with(kBaseFolder), true);
    } catch (const std::exception& e) {
        RemoveMadeFolders(baseFolders, madeFolders);
        return Refused(Withheld(std::move(r)), OutputRefusal::WriteFailed, e.what());
    }
    return r;
}

}  // namespace wfold
