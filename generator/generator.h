// The unit generator: header fields + description + clock + target -> the whole Object Pascal unit,
// from "unit" to "end.", as 8-bit Windows-1252 bytes with CR LF after every line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace wfold {

// The six header texts, as held by the main window's fields.
struct UnitHeader {
    std::string ComponentName;
    std::string AncestorName;
    std::string PalettePage;
    std::string AuthorText;
    std::string EmailText;
    std::string CopyrightText;
    // A palette icon file is written beside the unit: the unit brings it in.
    bool PaletteIcon = false;
};

// Where the generator reads the local date and time. The year is read once at the start of a run;
// the clock text each time a line that holds it is written.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int CurrentYear() = 0;
    // The user's short date; then, unless the time of day is exactly 00:00:00, a space and the
    // long time.
    virtual std::string ClockText() = 0;
};

// Formats a broken-down local time as the clock text: strftime "%x", and " " + "%X" unless the
// time is midnight. In the C/POSIX locale (C.UTF-8 and the like included), which carries no
// regional preference, the short date is dd/mm/yyyy and the long time hh:mm:ss. The program is
// expected to have called setlocale(LC_ALL, "") so that LC_TIME is the user's. The text comes in
// the character set of the LC_TIME locale and is given in Windows-1252, as every text of the unit.
std::string FormatClockText(const std::tm& local);

// Converts a text in the character set `charset` (as nl_langinfo(CODESET) names it, "UTF-8",
// "ISO-8859-7", "EUC-JP", ...) to Windows-1252: a character the code page cannot hold, and every
// byte that is no character of that set, becomes '?'. A charset the C library does not know
// leaves the ASCII characters and makes every other byte '?'.
std::string LocaleTextToAnsi(std::string_view text, const char* charset);

// The real clock: local time of the machine, or the instant in SOURCE_DATE_EPOCH when the caller
// passes one (reproducible output).
class SystemClock : public Clock {
public:
    SystemClock() = default;
    explicit SystemClock(std::time_t fixedInstant) : fixed_(true), instant_(fixedInstant) {}
    int CurrentYear() override;
    std::string ClockText() override;

private:
    std::tm Now() const;
    bool fixed_ = false;
    std::time_t instant_ = 0;
};

// The toolchains a unit can be written for. Everything but a few lines is shared: the differences
// are the rows of one small table, which the one template reads.
enum class Target : std::uint8_t { Delphi5, Delphi6, Lazarus };

enum class IconFileKind : std::uint8_t { DelphiDcr, LazarusLrs };

// How a string or real property keeps '' or 0 through a form's streaming when its constructor gives
// it another value: the streaming system never writes '' or 0 for such a published property.
enum class EmptyValueKeeping : std::uint8_t {
    // DefineProperties writes the empty value under the property's own name; it is read back as the
    // published property.
    DefineProperties,
    // A private Is<Name>Stored function (the field differs from its default) with nodefault: Free
    // Pascal then writes the empty value too.
    StoredFunction,
};

struct TargetRow {
    Target Id;
    std::string_view Key;    // the name on wfoldc's command line and in the settings store
    std::string_view Title;  // the name the user reads
    // The target's item in the window's Options menu: its text (with its access key) and its
    // object name.
    std::string_view MenuText;
    std::string_view MenuItemName;
    // The fixed units of the component unit's uses clause, in order; the units of Component or Class
    // types that they name are left out of the line before it.
    std::span<const std::string_view> FixedUnits;
    // The units of the registration unit's uses clause, before the component unit. None: the
    // design-time code (the About property editor and Register) stays in the component unit, whose
    // fixed units then name the design-time units.
    std::span<const std::string_view> RegistrationUnits;
    // A directive line written after the unit line (and one empty line), or nothing.
    std::string_view ModeLine;
    // The unit's file is UTF-8 (every Windows-1252 byte converted) rather than Windows-1252.
    bool Utf8;
    // Lazarus packages (.lpk) can be written for the unit.
    bool WritesPackage;
    // The palette icon's file beside the unit: Lazarus's .lrs include file of PNG resources, or
    // Delphi's .dcr resource file.
    IconFileKind IconFile;
    // With a palette icon, in the unit that holds Register: a line written after "implementation"
    // (and one empty line), and a line that opens the Register procedure, where "%" stands for the
    // icon file's name; or nothing.
    std::string_view IconImplementationLine;
    std::string_view IconRegisterLine;
    EmptyValueKeeping KeepEmpty;
    // The constructor's lines that give a control (created 0 x 0) its first size.
    std::span<const std::string_view> InitialSizeLines;
    // An enumeration with explicit values ("a = 1") has type information, so it can be published.
    bool PublishesValuedEnumerations;
    // The run-time type information reads and writes a Comp property through Get and Set methods
    // (Free Pascal's reads 0 and drops what is written: only a field works there).
    bool PublishesCompThroughMethods;
};

// The palette icon's file of a unit of `row`. Delphi's "{$R *.dcr}" looks for the resource file named
// as the unit's source file, so a .dcr takes `sourceFileStem` ("Gauge" of "Gauge.pas"); the .lrs
// file is named in the unit's include line, after the unit: "<unit in lower case>_icon.lrs". An
// empty `sourceFileStem` means the unit's own name.
std::string IconFileName(const TargetRow& row, std::string_view unitName, std::string_view sourceFileStem = {});

// Every target, Delphi 1-5 (the default) first.
std::span<const TargetRow> Targets();
const TargetRow& RowOf(Target target);
// The target of a key ("delphi5", "delphi", "lazarus"), or none.
const TargetRow* TargetOfKey(std::string_view key);

// Writes the whole unit. `propertyCount` is the number of entries of the property chooser. The text
// is Windows-1252 for every target; EncodeForTarget gives the bytes of the target's file.
std::string GenerateUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                         Clock& clock, Target target = Target::Delphi5);

// Why `property` cannot be published in a unit of `target`, as one line ("record types cannot be
// published"), or "" when it can. Such a property is declared under public, after a comment with
// this line. `types` resolves the property's type and the base of its sets.
std::string WhyNotPublished(const TProperty& property, const TNewTypeList& types, Target target);

// A method the unit makes for a property: the Get function or Set procedure of an array property,
// of an owned object or of a reference; the stored function that keeps '' or 0; the method that
// fires an event; the streaming methods that keep '' and 0 (named after the first property that
// needs them).
struct MadeMember {
    std::string Name;
    std::string Property;
    std::string_view What;  // "Get function", "stored function", ...
};

// How the class of a unit of `target` is declared, beyond what the description names.
struct DeclarationPlan {
    // Every method the unit makes, by the name it wants. A wanted name that the description already
    // uses, in any case, is not made: the unit then lacks the method.
    std::vector<MadeMember> Made;
    // For each property of the description, in order: WhyNotPublished, or "" when it is published
    // (a re-published ancestor member, an owned object, a reference or an event always is).
    std::vector<std::string> WhyPublic;
};
DeclarationPlan PlanDeclarations(const UnitHeader& header, const TDescription& description, Target target);

// The registration unit of a target whose row has RegistrationUnits: "<Unit>Reg", in the folder of
// the component unit's file, with the About property editor and Register. Windows-1252 text, as
// GenerateUnit's. With a palette icon its resource line names the icon file IconFileName gives for
// `sourceFileStem`.
std::string RegistrationUnitName(std::string_view unitName);
std::string GenerateRegistrationUnit(const UnitHeader& header, Target target, std::string_view sourceFileStem = {});

// A warning when a unit's file is not named after the unit ("" when its base name, `fileStem`, is
// the unit's name but for case): the compilers look for unit Foo in Foo.pas.
std::string UnitFileNameWarning(std::string_view fileStem, std::string_view unitName);

// The bytes of a unit file of `target`: the text as it is, or converted to UTF-8.
std::string EncodeForTarget(Target target, std::string_view ansiText);
// Windows-1252 bytes as UTF-8.
std::string AnsiToUtf8(std::string_view ansiText);

// The unit's name: characters 2 to 100 of the component name.
std::string UnitNameOf(std::string_view componentName);

// The same unit, handed to `sink` in order in pieces of whole lines, each about `chunkBytes` long
// (the last one shorter); the pieces joined are exactly the text GenerateUnit returns. Made for
// writing a large unit to a file: only one piece is held in memory, where a unit of 100,000
// properties is tens of megabytes whose fresh pages cost more to touch than to fill.
using UnitSink = std::function<void(std::string_view piece)>;
// The pieces are in the target's encoding.
void GenerateUnitTo(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                    Clock& clock, const UnitSink& sink, std::size_t chunkBytes = 1 << 16,
                    Target target = Target::Delphi5);

}  // namespace wfold
