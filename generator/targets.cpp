/*
 * Holds the constant table of targets, one row per toolchain, and the lookups that the rest of the
 * program reads it through. A target is found by its Id or by its key with a linear search, and
 * callers then take what differs between toolchains from the row's columns. The rows and the lists
 * they view are constants with static storage, so the references, pointers and spans handed out
 * stay valid for the whole run.
 */
#include "generator/targets.h"

namespace wfold {

namespace {

// The target table. The Delphi 1-5 row gives the classic Delphi 1-5 unit: one unit with its
// design-time code. The other two keep that code in a registration unit, so that an application
// can use the component unit without the IDE's units.
constexpr std::string_view kDelphi5Units[] = {"Windows",  "Messages", "SysUtils", "Classes", "Graphics",
                                              "Controls", "Forms",    "Dialogs",  "DsgnIntf"};
// DsgnIntf is absent here, unlike in the list above: this target's row has registration units, and
// the design-time units stand in that list instead.
constexpr std::string_view kDelphi6Units[] = {"Windows", "Messages", "SysUtils", "Classes",
                                              "Graphics", "Controls", "Forms",   "Dialogs"};
constexpr std::string_view kDelphi6RegistrationUnits[] = {"Classes", "DesignIntf", "DesignEditors"};
constexpr std::string_view kLazarusUnits[] = {"SysUtils", "Classes", "Graphics", "Controls", "Forms", "Dialogs"};
constexpr std::string_view kLazarusRegistrationUnits[] = {"Classes", "LResources", "PropEdits"};
constexpr std::string_view kDelphiSizeLines[] = {"  Width := 100;", "  Height := 25;"};
// One call gives the same 100 x 25 size as the two Delphi assignments; its first two arguments are
// the left and top position.
constexpr std::string_view kLazarusSizeLines[] = {"  SetInitialBounds(0, 0, 100, 25);"};

// The first row doubles as the default and as the fallback of RowOf, so moving another row to the
// front changes both. The initializers must follow the field order of TargetRow, and a column left
// out compiles silently as false, empty or the first enumerator.
constexpr TargetRow kTargets[] = {
    {.Id = Target::Delphi5,
     .Key = "delphi5",
     .Title = "Delphi 1-5",
     .MenuText = "Delphi &1 - 5",
     .MenuItemName = "Delphi5MenuItem",
     .FixedUnits = kDelphi5Units,
     .RegistrationUnits = {},
     .ModeLine = "",
     .Utf8 = false,
     .WritesPackage = false,
     .IconFile = IconFileKind::DelphiDcr,
     .DesignFolder = "",
     .IconImplementationLine = "{$R *.dcr}",
     .IconRegisterLine = "",
     .KeepEmpty = EmptyValueKeeping::DefineProperties,
     .InitialSizeLines = kDelphiSizeLines,
     .PublishesValuedEnumerations = false,
     .PublishesCompThroughMethods = true,
     .Library = ClassLibrary::Delphi},
    // The registration unit names the resource file: "*.dcr" there would look for <Unit>Reg.dcr.
    {.Id = Target::Delphi6,
     .Key = "delphi",
     .Title = "Delphi 6 and later",
     .MenuText = "Delphi &6 and later",
     .MenuItemName = "Delphi6MenuItem",
     .FixedUnits = kDelphi6Units,
     .RegistrationUnits = kDelphi6RegistrationUnits,
     .ModeLine = "",
     .Utf8 = false,
     .WritesPackage = false,
     .IconFile = IconFileKind::DelphiDcr,
     .DesignFolder = "",
     .IconImplementationLine = "{$R %}",
     .IconRegisterLine = "",
     .KeepEmpty = EmptyValueKeeping::DefineProperties,
     .InitialSizeLines = kDelphiSizeLines,
     .PublishesValuedEnumerations = false,
     .PublishesCompThroughMethods = true,
     .Library = ClassLibrary::Delphi},
    {.Id = Target::Lazarus,
     .Key = "lazarus",
     .Title = "Lazarus",
     .MenuText = "&Lazarus",
     .MenuItemName = "LazarusMenuItem",
     .FixedUnits = kLazarusUnits,
     .RegistrationUnits = kLazarusRegistrationUnits,
     .ModeLine = "{$mode delphi}",
     .Utf8 = true,
     .WritesPackage = true,
     .IconFile = IconFileKind::LazarusRes,
     .DesignFolder = "design",
     .IconImplementationLine = "{$R %}",
     .IconRegisterLine = "",
     .KeepEmpty = EmptyValueKeeping::StoredFunction,
     .InitialSizeLines = kLazarusSizeLines,
     .PublishesValuedEnumerations = true,
     .PublishesCompThroughMethods = false,
     .Library = ClassLibrary::Lazarus},
};

}  // namespace

Target DefaultTarget() {
    return kTargets[0].Id;
}

std::span<const TargetRow> Targets() {
    return kTargets;
}

std::string IconFileName(const TargetRow& row, std::string_view unitName, std::string_view sourceFileStem) {
    // With unit "Gauge" and an empty stem this gives "Gauge.dcr"; letter case is kept.
    if (row.IconFile == IconFileKind::DelphiDcr)
        return std::string(sourceFileStem.empty() ? unitName : sourceFileStem) + ".dcr";
    std::string name(unitName);
    // Lowers ASCII letters alone, whatever the locale: "MyGauge" becomes "mygauge_icon.res".
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name + "_icon.res";
}

const TargetRow& RowOf(Target target) {
    for (const TargetRow& row : kTargets)
        if (row.Id == target) return row;
    // Reached when no row has this Id; the caller still gets a valid row.
    return kTargets[0];
}

// The match is exact and case-sensitive, so "Delphi" finds nothing. Unlike RowOf there is no
// fallback: the caller must handle null.
const TargetRow* TargetOfKey(std::string_view key) {
    for (const TargetRow& row : kTargets)
        if (row.Key == key) return &row;
    return nullptr;
}

}  // namespace wfold
