// Every description of tests/pascal/compile_cases.h, and the example of examples/: the unit
// generated for each target must be valid Object Pascal. Free Pascal in Delphi mode compiles it
// against the real LCL and IdeIntf (Lazarus) or against the LCL and our stand-ins for Delphi's own
// units (the Delphi targets): see tests/pascal/fpc_check.h.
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
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/fpc_check.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wfold;
using test::CompileCase;
using test::FixedClock;
using test::GenerateFor;
using test::kAllTargets;
using test::kCases;
using test::TargetName;

namespace {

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
