// The one plan of the files a unit is written with, for both front ends:
//
//   the unit                 as chosen (the window's memo text, or the generated unit streamed)
//   the palette icon's file  beside the unit, or in the target's design folder
//   the registration unit    likewise, for the targets that have one
//   the two Lazarus packages the runtime package beside the unit, the design-time one in the design folder
//
// Every file the plan writes but the icon file (which is the program's own) has its kept base: the
// text generated for it, in the folder .wrenfold/ beside it, written with it. The next write merges
// the user's edits of the file with what is generated then (output/merge.h); a file without a kept
// base is never merged.
//
// The plan makes every file's bytes, checks the set (names, clashes, the package's name and folder)
// and puts them in place together, or writes none. What happened comes back as data: the files
// written, the warnings, or the refusal. The unit's path has its links followed here and only here;
// every other file's folder is the folder of that path. No Qt, no messages: each front end shows the
// result in its own way.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/clock.h"
#include "generator/generator.h"
#include "generator/targets.h"
#include "model/model.h"
#include "output/merge.h"

namespace wfold {

// The folder beside a written file that keeps its base.
inline constexpr std::string_view kBaseFolder = ".wrenfold";

// Where the base of the file at `path` is kept: .wrenfold/NAME in the folder of the file it names
// once its links are followed. The folder and the bases in it are the program's own: read and
// written relative to the folder, never through a symbolic link, only regular files (OwnFolder).
std::string KeptBasePath(const std::string& path);

// Whether the file at `path` still holds the bytes of its kept base (the user has not edited it),
// compared a piece at a time, so that a large file is never held whole. False when either cannot be
// read, or the base is not a regular file of the program's own.
bool SameAsKeptBase(const std::string& path);

// Whether anything stands where the base of the file at `path` is kept, a base or not: a write that
// merges then either merges or says what is wrong.
bool HasKeptBase(const std::string& path);

// What becomes of a file that exists already.
enum class ExistingFiles {
    // It is written over (and its new base kept).
    Replace,
    // One that still equals its kept base is written over; one the user edited is merged with the
    // new text; one without a kept base is refused.
    Merge,
};

// The user's choices for the conflicts of one file, made on the regions a previous write reported.
struct ConflictResolution {
    std::string Path;
    std::vector<MergeRegion> Regions;
    std::vector<ConflictChoice> Choices;  // one per region
};

struct OutputRequest {
    Target TargetId = DefaultTarget();
    // The header texts (Windows-1252); PaletteIcon is set by the plan from IconPaths.
    UnitHeader Header;
    // The unit's text (Windows-1252), such as the window's memo holds; none: the unit is generated
    // from Description with Clock and handed to its file in pieces.
    std::optional<std::string> UnitText;
    const TDescription* Description = nullptr;
    Clock* UnitClock = nullptr;
    // The plans of the description's properties for Header's ancestor and TargetId, when the caller
    // made them already (PlanUnit, shared with the checks); none: the unit's writer makes them.
    const wfold::PropertyPlans* PropertyPlans = nullptr;
    // The unit's file as the user named it (the file system's bytes).
    std::string UnitPath;
    // False: the unit and the files beside it are written already, and only the packages are written
    // for it (the window's Save Lazarus Package As).
    bool WriteUnitFiles = true;
    // The palette icon's PNG files, in the order of TIconPaths::Sizes; all empty: no icon.
    std::array<std::string, 3> IconPaths;
    // Makes the palette icon's file of a kind for a class from the PNG files (icons/palette_icon.h
    // gives one, PaletteIconFileFromPaths); it throws std::runtime_error saying what is wrong with
    // a file. None: an icon is refused (IconUnreadable), for a program built without icons.
    std::function<std::string(IconFileKind kind, std::string_view className, const std::array<std::string, 3>& paths)>
        MakeIconFile;
    // The runtime package's .lpk, in the unit's folder; empty: no packages.
    std::string PackagePath;
    ExistingFiles Existing = ExistingFiles::Replace;
    // With Merge: a conflict writes the files with markers around each conflicting region, instead of
    // writing nothing.
    bool ConflictMarkers = false;
    // With Merge: a file whose conflicts are the very regions of a resolution here (same text on each
    // side, in order) is written with the side chosen for each; any other conflict stays one.
    std::vector<ConflictResolution> Resolutions;
    // Asked once every file is written to its temporary file and synced, just before they are put in place:
    // false withholds them all (the refusal Withheld), so that a caller can let the checks of the
    // description run meanwhile and keep the files back when those find an error. None: no question.
    std::function<bool()> BeforeCommit;
    // Called once every file is written to its temporary file, before they are synced: the syncs
    // of a large unit leave the processor idle a while, for work that BeforeCommit then waits for.
    std::function<void()> BeforeSync;
    // With Merge: whether the unit's file still equals its kept base (SameAsKeptBase), when the caller
    // compared them already, such as while the description was being loaded; none: compared here.
    std::function<bool()> UnitUnedited;
};

// What a file is, for the front ends' messages.
enum class OutputRole { Unit, IconFile, RegistrationUnit, Package, DesignPackage };

struct OutputFile {
    OutputRole Role;
    std::string Path;
};

enum class OutputRefusal {
    None,
    // Two of the files are one file (ClashPath, as ClashFirst and as ClashSecond).
    Clash,
    // The files beside the unit are named after it, and its name is no identifier.
    UnitNameNotIdentifier,
    // The package's file does not end with .lpk, or its name cannot be a package's.
    PackageName,
    // The runtime package is not in the unit's folder.
    PackageFolder,
    // An icon file cannot be read, or is not a PNG of its size.
    IconUnreadable,
    // A file could not be written; every file is as it was.
    WriteFailed,
    // A file to merge exists and has no kept base (NoBasePath).
    NoBase,
    // The user's edits and the new text conflict (Conflicts).
    MergeConflict,
    // The merge program failed.
    MergeFailed,
    // The merge program is not installed.
    MergeToolMissing,
    // BeforeCommit answered false: the files were made but none was put in place.
    Withheld,
    // The folder that keeps the bases, or a base in it, is not the program's own (a symbolic link, a
    // FIFO, a folder, a file with a NUL byte: RefusedBasePath is RefusedBaseWhat).
    BaseRefused,
};

// The conflicts of one file.
struct FileConflicts {
    OutputRole Role;
    std::string Path;
    std::vector<MergeRegion> Regions;
};

// A property whose default directive an update changes: its value then ("50", "ssStar") and now
// (empty: the directive is gone).
struct DefaultChange {
    std::string Name, Old, New;
    bool operator==(const DefaultChange&) const = default;
};

struct OutputResult {
    std::vector<OutputFile> Written;  // in the order they were put in place, the unit first
    std::vector<std::string> Warnings;  // Windows-1252 texts
    // The unit's file is not named after the unit it holds (a warning says so): the chosen file's
    // stem (the file system's bytes) and the unit's name (Windows-1252), for a front end that shows
    // file names in another encoding; both empty otherwise.
    std::string MisnamedFileStem, MisnamedUnitName;
    OutputRefusal Refusal = OutputRefusal::None;
    // The refusal's reason: a Windows-1252 text, with file names in the file system's bytes.
    std::string Message;
    std::string ClashPath;
    OutputRole ClashFirst = OutputRole::Unit, ClashSecond = OutputRole::Unit;
    // The unit's folder once its links are followed (ends with '/').
    std::string UnitFolder;
    // The files that were merged with the user's edits (a subset of Written), and for each the lines of
    // the user's file that only they changed or added, each kept as it is.
    std::vector<OutputFile> Merged;
    std::vector<int> KeptUserLines;
    // The properties the description added and removed since the unit's kept base, by name, for the
    // summary of a merge: the names that the property declarations of the class's interface give in
    // the new text and not in the base (in the new text's order), and the other way round (in the
    // base's order). They are the unit's only (the other files declare no properties), and filled
    // whenever the unit was merged: written, or refused for a conflict. An unedited unit is written
    // over without reading the new text, and leaves both empty.
    std::vector<std::string> PropertiesAdded, PropertiesRemoved;
    // The properties of both texts whose default the new text changes or drops (one it only adds
    // changes no saved form), in the new text's order: a form saved with the old default omits the
    // value and reads the new one. Filled as the two lists above are.
    std::vector<DefaultChange> DefaultsChanged;
    // The regions in conflict: the refusal's, or those written between markers.
    std::vector<FileConflicts> Conflicts;
    std::string NoBasePath;
    std::string RefusedBasePath, RefusedBaseWhat;

    bool Ok() const { return Refusal == OutputRefusal::None; }
};

// Makes, checks and writes the files of `request`.
OutputResult WriteOutputs(const OutputRequest& request);

// The name of the unit that a code text declares (its first line of the form "unit Name;"), or
// empty when it declares none.
std::string UnitNameInCode(std::string_view code);

// The names of the properties a unit's text declares before its implementation: every line that
// starts with the word "property" (any case, after blanks), as the class declarations write them.
std::vector<std::string> DeclaredProperties(std::string_view unitText);

// A property declaration's name and the value of its default directive (empty: none).
struct DeclaredProperty {
    std::string Name, Default;
};
std::vector<DeclaredProperty> DeclaredPropertiesWithDefaults(std::string_view unitText);

// The defaults that the unit text `after` changes or drops from `before`, by property.
std::vector<DefaultChange> ChangedDefaults(std::string_view before, std::string_view after);

// "Position: default 50 → 40; forms saved with the old default will read 40", in UTF-8; `utf8`
// tells whether the change's texts are UTF-8 already (else Windows-1252).
std::string DefaultChangeText(const DefaultChange& change, bool utf8);

// "the unit", "the icon file", ...
std::string_view RoleText(OutputRole role);

}  // namespace wfold
