// The toolchains a unit can be written for, as one table: everything about a target is a column of
// its row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/holding.h"

namespace wfold {

// The toolchains a unit can be written for. Everything but a few lines is shared: the differences
// are the rows of one small table, which the one template reads.
enum class Target : std::uint8_t { Delphi5, Delphi6, Lazarus };

enum class IconFileKind : std::uint8_t { DelphiDcr, LazarusRes };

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
    // The palette icon's file: Lazarus's .res of PNG resources, or Delphi's .dcr resource file.
    IconFileKind IconFile;
    // The folder, beside the unit's, of the design-time files: the registration unit, the palette
    // icon's file and the design-time package; "" puts them beside the unit. A folder of their own
    // keeps the design-time package from finding the component unit's source and compiling it again.
    std::string_view DesignFolder;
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
    // Whose TComponent, TControl and TWinControl the ancestor is: what they already declare.
    ClassLibrary Library;
};

// The palette icon's file of a unit of `row`. Delphi's "{$R *.dcr}" looks for the resource file named
// as the unit's source file, so a .dcr takes `sourceFileStem` ("Gauge" of "Gauge.pas"); the .res
// file is named in the registration unit's {$R} line, after the unit: "<unit in lower case>_icon.res". An
// empty `sourceFileStem` means the unit's own name.
std::string IconFileName(const TargetRow& row, std::string_view unitName, std::string_view sourceFileStem = {});

// Every target, Delphi 1-5 (the default) first.
std::span<const TargetRow> Targets();
// The first row's target: a new window's, and the one a missing or unknown setting gives.
Target DefaultTarget();
const TargetRow& RowOf(Target target);
// The target of a key ("delphi5", "delphi", "lazarus"), or none.
const TargetRow* TargetOfKey(std::string_view key);

}  // namespace wfold
