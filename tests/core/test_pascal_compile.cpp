// Every description here is one a careful user could enter; the unit generated from it for each
// target must be valid Object Pascal. Free Pascal in Delphi mode compiles it against the real LCL
// and IdeIntf (Lazarus) or against the LCL and our stand-ins for Delphi's own units (the Delphi
// targets): see tests/pascal/fpc_check.h.
//
// Constructs that compile only with the right inputs (the user's business, not the generator's):
// - an array property must have both a Get function and a Set procedure: a direct " write F..."
//   or " read F..." of an indexed property is rejected;
// - an array property's default of a non-defaultable type becomes an assignment to the whole array
//   in the constructor, which is a type error: array properties here carry no default;
// - the IF and CASE samples are comments, so their conditions ("Value  'def'", "???") and a CASE over
//   a string never reach the compiler;
// - published properties cannot be of type Pointer, of a record type or of a set with more than 32
//   members; every property is published, so such properties never compile. The types are declared
//   here but not used as property types.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "generator/generator.h"
#include "generator/package.h"
#ifdef WFOLD_ICONS
#include "icons/palette_icon.h"
#endif
#include "persistence/component_file.h"
#include "tests/pascal/fpc_check.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wfold;

namespace {

class FixedClock : public Clock {
public:
    int CurrentYear() override { return 2001; }
    std::string ClockText() override { return "05/03/2001 14:30:00"; }
};

using K = TNewTypeKind;

const std::vector<TNewType> kTypes = {
    {"TPets", K::ntEnumerated, "Dogs, Cats, Horses"},
    {"TPetSet", K::ntSet, "TPets"},
    {"TChars", K::ntSet, "'1'..'z'"},
    {"TRec", K::ntRecord, "    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF"},
    {"TEmptyRec", K::ntRecord, ""},
    {"TThing", K::ntComponent, "ThingUnit"},
    {"TAlias", K::ntSomethingElse, "Integer"},
};

TProperty Accessors(std::string name, std::string type, std::string defaultValue = "") {
    return {.Name = name,
            .PropType = type,
            .DefaultValue = defaultValue,
            .GetFunction = "Get" + name,
            .SetFunction = "Set" + name,
            .IncludeIF = true,
            .IncludeCASE = true};
}

TProperty ArrayOf(std::string name, std::string type, std::string size) {
    TProperty p = Accessors(std::move(name), std::move(type));
    p.ArraySize = std::move(size);
    p.IsArray = true;
    return p;
}

struct CompileCase {
    std::string name;  // also the unit name
    std::vector<TNewType> types;
    std::vector<TProperty> props;
    // Header texts other than the usual ones: author, e-mail, copyright, palette page.
    std::vector<std::string> texts = {};
};

const CompileCase kCases[] = {
    {"EmptyDescription", {}, {}},
    {"EveryTypeKind",
     kTypes,
     {{.Name = "Pet", .PropType = "TPets"},
      {.Name = "Pets", .PropType = "TPetSet"},
      {.Name = "Thing", .PropType = "TThing"},
      {.Name = "Alias", .PropType = "TAlias"}}},
    {"DefaultDirective",
     {},
     {{.Name = "B", .PropType = "Boolean", .DefaultValue = "True"},
      {.Name = "I", .PropType = "Integer", .DefaultValue = "-5"},
      {.Name = "C", .PropType = "Cardinal", .DefaultValue = "7"},
      {.Name = "SI", .PropType = "Shortint", .DefaultValue = "-1"},
      {.Name = "SM", .PropType = "Smallint", .DefaultValue = "300"},
      {.Name = "L", .PropType = "Longint", .DefaultValue = "100000"},
      {.Name = "BY", .PropType = "BYTE", .DefaultValue = "255"},
      {.Name = "W", .PropType = "WORD", .DefaultValue = "1000"},
      {.Name = "DW", .PropType = "DWORD", .DefaultValue = "70000"},
      {.Name = "Ch", .PropType = "Char", .DefaultValue = "'a'"},
      {.Name = "ACh", .PropType = "AnsiChar", .DefaultValue = "'b'"},
      {.Name = "WCh", .PropType = "WideChar", .DefaultValue = "'c'"}}},
    {"DefaultInConstructor",
     kTypes,
     {{.Name = "S", .PropType = "String", .DefaultValue = "'abc'"},
      {.Name = "SS", .PropType = "ShortString", .DefaultValue = "'def'"},
      {.Name = "AnS", .PropType = "AnsiString", .DefaultValue = "'ghi'"},
      {.Name = "WS", .PropType = "WideString", .DefaultValue = "'jkl'"},
      {.Name = "Sg", .PropType = "Single", .DefaultValue = "1.5"},
      {.Name = "R", .PropType = "Real", .DefaultValue = "2.5"},
      {.Name = "D", .PropType = "Double", .DefaultValue = "3.25"},
      {.Name = "E", .PropType = "Extended", .DefaultValue = "4.5"},
      {.Name = "Co", .PropType = "Comp", .DefaultValue = "12345"},
      {.Name = "Cu", .PropType = "Currency", .DefaultValue = "9.99"},
      {.Name = "Pet", .PropType = "TPets", .DefaultValue = "Cats"},
      {.Name = "Pets", .PropType = "TPetSet", .DefaultValue = "[Dogs, Horses]"},
      {.Name = "Thing", .PropType = "TThing", .DefaultValue = "nil"},
      {.Name = "Alias", .PropType = "TAlias", .DefaultValue = "42"}}},
    {"CharAccessors",
     {},
     {Accessors("Ch", "Char", "'a'"), Accessors("ACh", "AnsiChar"), Accessors("WCh", "WideChar", "'w'")}},
    {"StringAccessors",
     {},
     {Accessors("S", "String", "'abc'"), Accessors("SS", "ShortString"), Accessors("AnS", "AnsiString"),
      Accessors("WS", "WideString", "'w'")}},
    {"NumericAccessors",
     {},
     {Accessors("I", "Integer", "10"), Accessors("C", "Cardinal"), Accessors("SI", "Shortint"),
      Accessors("SM", "Smallint"), Accessors("L", "Longint"), Accessors("Sg", "Single", "1.5"),
      Accessors("R", "Real"), Accessors("D", "Double"), Accessors("E", "Extended"), Accessors("Co", "Comp"),
      Accessors("Cu", "Currency")}},
    {"OtherAccessors",
     kTypes,
     {Accessors("B", "Boolean", "False"), Accessors("BY", "BYTE"), Accessors("W", "WORD"),
      Accessors("DW", "DWORD"), Accessors("Pet", "TPets", "Horses"), Accessors("Pets", "TPetSet"),
      Accessors("Thing", "TThing"), Accessors("Alias", "TAlias")}},
    {"OneAccessorEach",
     {},
     {{.Name = "ReadThrough", .PropType = "Integer", .GetFunction = "GetReadThrough"},
      {.Name = "WriteThrough", .PropType = "String", .SetFunction = "SetWriteThrough", .IncludeIF = true},
      {.Name = "Plain", .PropType = "Double", .IncludeIF = true, .IncludeCASE = true}}},
    {"ArrayProperties",
     kTypes,
     {ArrayOf("Ints", "Integer", "10"), ArrayOf("Strs", "String", "MaxThings"), ArrayOf("Chs", "Char", "3"),
      ArrayOf("Dbls", "Double", "2"), ArrayOf("PetList", "TPets", "4"), ArrayOf("Flags", "Boolean", "1"),
      ArrayOf("Things", "TThing", "MaxThings")}},
    {"WorkedExampleWithArrayWriter",
     {kTypes[3], kTypes[5]},
     {{.Name = "Items",
       .PropType = "String",
       .GetFunction = "GetItems",
       .SetFunction = "SetItems",
       .ArraySize = "10",
       .IsArray = true},
      {.Name = "Size",
       .PropType = "Integer",
       .DefaultValue = "10",
       .SetFunction = "SetSize",
       .IncludeIF = true,
       .IncludeCASE = true},
      {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"}}},
    {"QuotesAndRepeatedUnits",
     {{"TThing", K::ntComponent, "ThingUnit"},
      {"TOtherThing", K::ntComponent, "thingunit"},
      {"TNoUnit", K::ntComponent, ""},
      {"TGraphic", K::ntComponent, "Graphics"},
      {"TPersistent", K::ntComponent, "classes"}},
     {{.Name = "Thing", .PropType = "TThing"},
      {.Name = "Title", .PropType = "String", .DefaultValue = "'Ann''s gauge'"}},
     {"Ann O'Hara", "o'hara@example.org", "(c) 2001 'Ann' O'Hara \xE9\x80", "O'Hara's"}},
};

UnitHeader HeaderFor(const CompileCase& c) {
    UnitHeader header{.ComponentName = "T" + c.name,
                      .AncestorName = "TComponent",
                      .PalettePage = "Samples",
                      .AuthorText = c.texts.empty() ? "Author" : c.texts[0],
                      .EmailText = c.texts.empty() ? "author@example.org" : c.texts[1],
                      .CopyrightText = c.texts.empty() ? "(c) 2001 Author" : c.texts[2]};
    if (!c.texts.empty()) header.PalettePage = c.texts[3];
    return header;
}

TDescription DescriptionFor(const CompileCase& c) {
    TDescription d;
    for (const auto& t : c.types) d.NewTypeList.Append(std::make_unique<TNewType>(t));
    for (const auto& p : c.props) d.PropertyList.Append(std::make_unique<TProperty>(p));
    return d;
}

// The unit's text (Windows-1252) for a target.
std::string GenerateFor(const CompileCase& c, Target target = Target::Delphi5) {
    FixedClock clock;
    return GenerateUnit(HeaderFor(c), DescriptionFor(c), c.props.size(), clock, target);
}

// The realistic example of examples/: its unit for a target, as wfoldc writes it.
struct Example {
    UnitHeader Header;
    TDescription Description;
};

Example LoadExample() {
    Example e;
    const ReadResult read = LoadComponentFile(WFOLD_EXAMPLES "/ratingbar.cpt", e.Description);
    EXPECT_EQ(read.Status, ReadStatus::Complete) << read.Message;
    e.Header = {.ComponentName = read.Header.ComponentName,
                .AncestorName = read.Header.AncestorName,
                .PalettePage = read.Header.PalettePage,
                .AuthorText =
                    "Ren\xE9"
                    "e O'Neil",
                .EmailText = "renee@example.org",
                .CopyrightText =
                    "Copyright \xA9 2001 Ren\xE9"
                    "e O'Neil"};
    return e;
}

std::string TargetName(Target t) {
    switch (t) {
        case Target::Delphi5:
            return "Delphi5";
        case Target::Delphi6:
            return "Delphi6";
        case Target::Lazarus:
            return "Lazarus";
    }
    return "?";
}

const Target kAllTargets[] = {Target::Delphi5, Target::Delphi6, Target::Lazarus};

class GeneratedUnitCompiles : public testing::TestWithParam<std::tuple<CompileCase, Target>> {};

TEST_P(GeneratedUnitCompiles, WithFreePascal) {
    const auto& [c, target] = GetParam();
    const auto r = test::CompileUnit(target, c.name, EncodeForTarget(target, GenerateFor(c, target)));
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
}

INSTANTIATE_TEST_SUITE_P(Descriptions, GeneratedUnitCompiles,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(kAllTargets)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + TargetName(std::get<1>(info.param));
                         });

TEST(ExampleUnit, CompilesForEveryTarget) {
    for (const Target target : kAllTargets) {
        SCOPED_TRACE(TargetName(target));
        const Example e = LoadExample();
        FixedClock clock;
        const std::string unit =
            GenerateUnit(e.Header, e.Description, e.Description.PropertyList.Count(), clock, target);
        const auto r =
            test::CompileUnit(target, UnitNameOf(e.Header.ComponentName), EncodeForTarget(target, unit));
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
    }
}

#ifdef WFOLD_ICONS
// The example's palette icon (its component file's [Icon] section) as the target's icon file.
std::string ExampleIconFile(const Example& e, Target target) {
    std::array<std::string, 3> paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = *e.Description.Icon.ForSize(TIconPaths::Sizes[i]);
    return PaletteIconFile(RowOf(target).IconFile, e.Header.ComponentName, ReadPaletteIcon(paths));
}

// With its icon, the Lazarus unit includes the .lrs in its Register procedure and compiles against
// the LCL with the file beside it (LazarusResources is LResources's).
TEST(ExampleUnit, CompilesForLazarusWithItsIcon) {
    Example e = LoadExample();
    ASSERT_FALSE(e.Description.Icon.Empty());
    e.Header.PaletteIcon = true;
    FixedClock clock;
    const std::string unitName = UnitNameOf(e.Header.ComponentName);
    const std::string unit =
        EncodeForTarget(Target::Lazarus, GenerateUnit(e.Header, e.Description, 9, clock, Target::Lazarus));
    const std::string lrsName = IconFileName(RowOf(Target::Lazarus), unitName);
    EXPECT_EQ(lrsName, "ratingbar_icon.lrs");
    EXPECT_NE(unit.find("procedure Register;\r\nbegin\r\n  {$I ratingbar_icon.lrs}\r\n"), std::string::npos);
    const auto r =
        test::CompileUnit(Target::Lazarus, unitName, unit, {{lrsName, ExampleIconFile(e, Target::Lazarus)}});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // The check can fail: without the .lrs beside it the unit does not compile.
    const auto without = test::CompileUnit(Target::Lazarus, unitName, unit);
    EXPECT_NE(without.ExitCode, 0) << without.Output;
    if (!without.Folder.empty()) std::filesystem::remove_all(without.Folder);
}
#endif

// The Delphi 1-5 unit is the reference: the other targets' units differ from it only by the rows of
// the target table (the mode line, the fixed uses line and the units it leaves out of the line
// before it, the encoding).
std::string FromRows(const std::string& delphi5, Target target) {
    const TargetRow& row = RowOf(target);
    std::string text = delphi5;
    const std::string fixed5 =
        "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DsgnIntf;\r\n";
    std::string fixed = " ";
    for (std::string_view unit : row.FixedUnits) fixed += " " + std::string(unit) + ",";
    fixed.back() = ';';
    const auto at = text.find(fixed5);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, fixed5.size(), fixed + "\r\n");
    if (!row.ModeLine.empty()) text.insert(text.find("\r\n\r\n") + 4, std::string(row.ModeLine) + "\r\n\r\n");
    return EncodeForTarget(target, text);
}

TEST(Targets, UnitsDifferOnlyInTheRowsOfTheTable) {
    for (const CompileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string reference = GenerateFor(c);
        for (const Target target : {Target::Delphi6, Target::Lazarus}) {
            SCOPED_TRACE(TargetName(target));
            EXPECT_EQ(EncodeForTarget(target, GenerateFor(c, target)), FromRows(reference, target));
        }
    }
    const Example e = LoadExample();
    FixedClock clock;
    const std::string reference = GenerateUnit(e.Header, e.Description, 9, clock);
    for (const Target target : {Target::Delphi6, Target::Lazarus}) {
        SCOPED_TRACE(TargetName(target));
        const std::string unit =
            EncodeForTarget(target, GenerateUnit(e.Header, e.Description, 9, clock, target));
        EXPECT_EQ(unit, FromRows(reference, target));
    }
}

// The check must be able to fail, and it fails where each toolchain would.
TEST(FpcCheck, RejectsWhatTheToolchainRejects) {
    // An array property written straight into its field is invalid everywhere.
    const CompileCase arrayWithoutWriter{"ArrayWithoutWriter",
                                         {},
                                         {{.Name = "Items",
                                           .PropType = "String",
                                           .GetFunction = "GetItems",
                                           .ArraySize = "10",
                                           .IsArray = true}}};
    for (const Target target : kAllTargets) {
        SCOPED_TRACE(TargetName(target));
        const auto r = test::CompileUnit(target, arrayWithoutWriter.name,
                                         EncodeForTarget(target, GenerateFor(arrayWithoutWriter, target)));
        EXPECT_NE(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find("ArrayWithoutWriter.pas("), std::string::npos) << r.Output;
        if (!r.Folder.empty()) std::filesystem::remove_all(r.Folder);
    }

    const CompileCase plain{"PlainUnit", {}, {}};
    const struct {
        const char* what;
        Target target;
        std::string from, to, error;
    } cases[] = {
        // Delphi 6 split DsgnIntf: TPropertyEditor is in DesignEditors only.
        {"Delphi 6 without DesignEditors", Target::Delphi6, "DesignIntf, DesignEditors;", "DesignIntf;",
         "TPropertyEditor"},
        // ... and the registration and the attributes in DesignIntf only.
        {"Delphi 6 without DesignIntf", Target::Delphi6, "DesignIntf, DesignEditors;", "DesignEditors;",
         "TPropertyAttributes"},
        // Lazarus has no Windows unit and no DsgnIntf: the Delphi uses line does not compile there.
        {"Lazarus with the Delphi uses line", Target::Lazarus,
         "SysUtils, Classes, LResources, Graphics, Controls, Forms, Dialogs, PropEdits;",
         "Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DsgnIntf;", "Windows"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::string unit = GenerateFor(plain, k.target);
        const auto at = unit.find(k.from);
        ASSERT_NE(at, std::string::npos);
        unit.replace(at, k.from.size(), k.to);
        const auto r = test::CompileUnit(k.target, plain.name, EncodeForTarget(k.target, unit));
        EXPECT_NE(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find(k.error), std::string::npos) << r.Output;
        if (!r.Folder.empty()) std::filesystem::remove_all(r.Folder);
    }
}

// The example's package, beside its Lazarus unit (and the unit's palette icon), builds with lazbuild.
TEST(LazarusPackage, ExampleBuildsWithLazbuild) {
    FixedClock clock;
    const std::string unitName = UnitNameOf(LoadExample().Header.ComponentName);
    const std::string folder = test::MakeTempFolder("wfold-lpk-");
    ASSERT_FALSE(folder.empty());
    Example e = LoadExample();
#ifdef WFOLD_ICONS
    // With the example's palette icon: the unit includes the .lrs, which the package lists.
    e.Header.PaletteIcon = true;
#endif
    const PackageFiles files = PackageFilesFor(RowOf(Target::Lazarus), e.Header, PackageNameFor(unitName),
                                               unitName + ".pas", unitName);
    {
        std::ofstream unit(folder + "/" + files.UnitFileName, std::ios::binary);
        unit << EncodeForTarget(Target::Lazarus,
                                GenerateUnit(e.Header, e.Description, 9, clock, Target::Lazarus));
        std::ofstream lpk(folder + "/" + files.PackageName + ".lpk", std::ios::binary);
        lpk << GeneratePackage(e.Header, files);
    }
#ifdef WFOLD_ICONS
    ASSERT_EQ(files.IconFileName, "ratingbar_icon.lrs");
    {
        std::ofstream lrs(folder + "/" + files.IconFileName, std::ios::binary);
        lrs << ExampleIconFile(e, Target::Lazarus);
    }
#endif
    const auto started = std::chrono::steady_clock::now();
    const auto r = test::BuildPackage(folder + "/" + files.PackageName + ".lpk");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count() /
        1000.0;
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    RecordProperty("lazbuild_seconds", std::to_string(seconds));
    // lazbuild compiled the unit and wrote the package's main unit, which registers it.
    EXPECT_TRUE(std::filesystem::exists(folder + "/lib/x86_64-linux/" + "ratingbar.ppu") ||
                std::filesystem::exists(folder + "/lib/x86_64-linux/" + unitName + ".ppu"))
        << r.Output;
    std::ifstream main(folder + "/" + files.PackageName + ".pas");
    const std::string mainText((std::istreambuf_iterator<char>(main)), std::istreambuf_iterator<char>());
    EXPECT_NE(mainText.find("RegisterUnit('" + unitName + "', @" + unitName + ".Register);"),
              std::string::npos)
        << mainText;
    std::filesystem::remove_all(folder);
}

}  // namespace
