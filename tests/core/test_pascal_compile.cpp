// Every description of tests/pascal/compile_cases.h, and the example of examples/: the unit
// generated for each target must be valid Object Pascal. Free Pascal in Delphi mode compiles it
// against the real LCL and IdeIntf (Lazarus) or against the LCL and our stand-ins for Delphi's own
// units (the Delphi targets): see tests/pascal/fpc_check.h. For Delphi 6 and later and Lazarus the
// registration unit compiles too, beside the component unit, and the component unit compiles
// without any design-time unit on the search path.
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
#include "output/output_plan.h"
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
using test::AllTargets;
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

// Compiles a component unit with no design-time unit on the search path, as an application that
// uses the component does: the LCL alone (IdeIntf's folder left out) and, for the Delphi targets,
// only our Windows and Messages stand-ins, copied beside it (DsgnIntf, DesignIntf and DesignEditors
// left out).
test::FpcResult CompileWithoutDesignUnits(Target target, const std::string& unitName, const std::string& bytes) {
    test::FpcResult r;
    if (test::FpcResult setup = test::EnsureLazarusUnits(); setup.ExitCode != 0) return setup;
    r.Folder = test::MakeTempFolder("wfold-app-");
    const std::string stubs = std::string(WFOLD_HARNESS_DIR) + "/delphi";
    if (target != Target::Lazarus)
        for (const char* stub : {"Windows.pas", "Messages.pas"})
            std::filesystem::copy_file(stubs + "/" + stub, r.Folder + "/" + stub);
    {
        std::ofstream out(r.Folder + "/" + unitName + ".pas", std::ios::binary);
        out << bytes;
    }
    FpcBuild build{.Source = r.Folder + "/" + unitName + ".pas",
                   .Options = {"-Mdelphi", "-ve"},
                   .ProgramFolder = r.Folder,
                   .UnitOutputFolder = r.Folder};
    for (const std::string& folder : test::UnitFolders(target))
        if (folder != stubs && folder != WFOLD_LAZARUS_UNITS) build.UnitFolders.push_back(folder);
    build.UnitFolders.push_back(r.Folder);
    const test::FpcResult run = test::CompileForTest(build);
    r.ExitCode = run.ExitCode;
    r.Output = run.Output;
    if (r.ExitCode == 0) std::filesystem::remove_all(r.Folder);
    return r;
}

// A unit and, for the targets that have one, its registration unit beside it, compiled; the
// component unit of those targets compiles without design-time units.
void ExpectUnitsCompile(Target target, const UnitHeader& header, const std::string& unitText,
                        const std::vector<std::pair<std::string, std::string>>& besides = {}) {
    const std::string unitName = UnitNameOf(header.ComponentName);
    const std::string unit = EncodeForTarget(target, unitText);
    if (RowOf(target).RegistrationUnits.empty()) {
        const auto r = test::CompileUnit(target, unitName, unit, besides);
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return;
    }
    const auto app = CompileWithoutDesignUnits(target, unitName, unit);
    EXPECT_EQ(app.ExitCode, 0) << app.Output;
    auto withUnit = besides;
    withUnit.push_back({unitName + ".pas", unit});
    const auto r = test::CompileUnit(target, RegistrationUnitName(unitName),
                                     EncodeForTarget(target, GenerateRegistrationUnit(header, target)), withUnit);
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
}

class GeneratedUnitCompiles : public testing::TestWithParam<std::tuple<CompileCase, Target>> {};

TEST_P(GeneratedUnitCompiles, WithFreePascal) {
    const auto& [c, target] = GetParam();
    ExpectUnitsCompile(target, HeaderFor(c), GenerateFor(c, target));
}

INSTANTIATE_TEST_SUITE_P(Descriptions, GeneratedUnitCompiles,
                         testing::Combine(testing::ValuesIn(kCases), testing::ValuesIn(AllTargets())),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + TargetName(std::get<1>(info.param));
                         });

TEST(ExampleUnit, CompilesForEveryTarget) {
    for (const Target target : AllTargets()) {
        SCOPED_TRACE(TargetName(target));
        const Example e = LoadExample();
        FixedClock clock;
        ExpectUnitsCompile(target, e.Header,
                           GenerateUnit(e.Header, e.Description, e.Description.PropertyList.Count(), clock, target));
    }
}

// The component unit of the Delphi 6 and Lazarus targets is not a design-time unit: with the
// design-time units on the path it still compiles, but one that used them would not compile in
// CompileWithoutDesignUnits (the check can fail).
TEST(ExampleUnit, DesignTimeUnitsAreNotFoundWithoutTheIde) {
    for (const Target target : {Target::Delphi6, Target::Lazarus}) {
        SCOPED_TRACE(TargetName(target));
        const Example e = LoadExample();
        FixedClock clock;
        const std::string unitName = UnitNameOf(e.Header.ComponentName);
        std::string unit = GenerateUnit(e.Header, e.Description, 9, clock, target);
        const std::string designUnit = target == Target::Lazarus ? "PropEdits" : "DesignIntf";
        unit.replace(unit.find(" Dialogs;"), 9, " Dialogs, " + designUnit + ";");
        const auto r = CompileWithoutDesignUnits(target, unitName, EncodeForTarget(target, unit));
        EXPECT_NE(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find(designUnit), std::string::npos) << r.Output;
        if (!r.Folder.empty()) std::filesystem::remove_all(r.Folder);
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

// With its icon, the Lazarus registration unit links the .res with {$R} and compiles against the
// LCL with the file beside it; the component unit does not name it.
TEST(ExampleUnit, CompilesForLazarusWithItsIcon) {
    Example e = LoadExample();
    ASSERT_FALSE(e.Description.Icon.Empty());
    e.Header.PaletteIcon = true;
    FixedClock clock;
    const std::string unitName = UnitNameOf(e.Header.ComponentName);
    const std::string unit =
        EncodeForTarget(Target::Lazarus, GenerateUnit(e.Header, e.Description, 9, clock, Target::Lazarus));
    const std::string reg = EncodeForTarget(Target::Lazarus, GenerateRegistrationUnit(e.Header, Target::Lazarus));
    const std::string resName = IconFileName(RowOf(Target::Lazarus), unitName);
    EXPECT_EQ(resName, "ratingbar_icon.res");
    EXPECT_NE(reg.find("implementation\r\n\r\n{$R ratingbar_icon.res}\r\n"), std::string::npos);
    EXPECT_EQ(unit.find("ratingbar_icon"), std::string::npos);
    const auto r = test::CompileUnit(Target::Lazarus, RegistrationUnitName(unitName), reg,
                                     {{resName, ExampleIconFile(e, Target::Lazarus)}, {unitName + ".pas", unit}});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    // The check can fail: without the .res beside it the unit does not compile.
    const auto without =
        test::CompileUnit(Target::Lazarus, RegistrationUnitName(unitName), reg, {{unitName + ".pas", unit}});
    EXPECT_NE(without.ExitCode, 0) << without.Output;
    if (!without.Folder.empty()) std::filesystem::remove_all(without.Folder);
}
#endif

// The Delphi 1-5 unit is the reference: the Delphi 6 unit is that unit without its design-time code
// (the Register declaration, the About property editor and Register), which its registration unit
// holds word for word, and with the uses line of its row.
TEST(Targets, Delphi6UnitIsTheDelphi5UnitWithItsDesignTimeCodeMoved) {
    auto cut = [](std::string& text, const std::string& from, const std::string& to) {
        const auto a = text.find(from);
        const auto b = a == std::string::npos ? a : text.find(to, a);
        EXPECT_NE(b, std::string::npos) << from;
        if (b == std::string::npos) return std::string();
        std::string piece = text.substr(a, b - a);
        text.erase(a, b - a);
        return piece;
    };
    const std::string banner = "{About bits and pieces:------------------------------------------------------}\r\n";
    for (const CompileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text = GenerateFor(c);
        cut(text, "procedure Register;\r\n\r\nresourcestring", "resourcestring");
        const std::string editorAndRegister = cut(text, "type\r\n  TAboutProperty", banner);
        const std::string editorBodies = cut(text, "procedure TAboutProperty.Edit;", "procedure T" + c.name + ".ShowAbout;");
        const std::string fixed5 = "Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DsgnIntf;";
        text.replace(text.find(fixed5), fixed5.size(), "Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;");
        EXPECT_EQ(GenerateFor(c, Target::Delphi6), text);
        const std::string reg = GenerateRegistrationUnit(HeaderFor(c), Target::Delphi6);
        EXPECT_NE(reg.find("\r\nimplementation\r\n\r\n" + editorAndRegister + banner + editorBodies), std::string::npos)
            << reg;
    }
}

// The check must be able to fail, and it fails where each toolchain would.
TEST(FpcCheck, RejectsWhatTheToolchainRejects) {
    // A property of a type nobody declares is invalid everywhere.
    const CompileCase undeclared{"UndeclaredType", {}, {{.Name = "Items", .PropType = "TUndeclared"}}};
    for (const Target target : AllTargets()) {
        SCOPED_TRACE(TargetName(target));
        const auto r =
            test::CompileUnit(target, undeclared.name, EncodeForTarget(target, GenerateFor(undeclared, target)));
        EXPECT_NE(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find("UndeclaredType.pas("), std::string::npos) << r.Output;
        if (!r.Folder.empty()) std::filesystem::remove_all(r.Folder);
    }

    // The registration unit, beside the component unit.
    const CompileCase plain{"PlainUnit", {}, {}};
    const struct {
        const char* what;
        Target target;
        std::string from, to, error;
    } cases[] = {
        // Delphi 6 split DsgnIntf: TPropertyEditor is in DesignEditors only.
        {"Delphi 6 without DesignEditors", Target::Delphi6, "DesignIntf, DesignEditors,", "DesignIntf,",
         "TPropertyEditor"},
        // ... and the registration and the attributes in DesignIntf only.
        {"Delphi 6 without DesignIntf", Target::Delphi6, "DesignIntf, DesignEditors,", "DesignEditors,",
         "TPropertyAttributes"},
        // Lazarus has no DsgnIntf.
        {"Lazarus with the Delphi 1-5 unit", Target::Lazarus, "PropEdits,", "DsgnIntf,", "DsgnIntf"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FixedClock clock;
        std::string reg = GenerateRegistrationUnit(HeaderFor(plain), k.target);
        const auto at = reg.find(k.from);
        ASSERT_NE(at, std::string::npos);
        reg.replace(at, k.from.size(), k.to);
        const std::string unit = EncodeForTarget(k.target, GenerateFor(plain, k.target));
        const auto r = test::CompileUnit(k.target, RegistrationUnitName(plain.name), EncodeForTarget(k.target, reg),
                                         {{plain.name + ".pas", unit}});
        EXPECT_NE(r.ExitCode, 0) << r.Output;
        EXPECT_NE(r.Output.find(k.error), std::string::npos) << r.Output;
        if (!r.Folder.empty()) std::filesystem::remove_all(r.Folder);
    }
}

// The example's files as wfoldc --package writes them through the output plan (the runtime package
// beside the unit; the registration unit, the palette icon's .res and the design-time package in
// design/) build with lazbuild: the runtime package first, then, in a run of its own, the
// design-time package, which finds the runtime package by its file, uses its compiled unit and does
// not compile the component unit again.
TEST(LazarusPackage, ExampleBuildsWithLazbuild) {
    FixedClock clock;
    Example e = LoadExample();
    const std::string unitName = UnitNameOf(e.Header.ComponentName);
    const std::string folder = test::MakeTempFolder("wfold-lpk-");
    ASSERT_FALSE(folder.empty());
    OutputRequest request;
    request.TargetId = Target::Lazarus;
    request.Header = e.Header;
    request.Description = &e.Description;
    request.UnitClock = &clock;
    request.UnitPath = folder + "/" + unitName + ".pas";
    request.PackagePath = folder + "/" + PackageNameFor(unitName) + ".lpk";
#ifdef WFOLD_ICONS
    for (std::size_t i = 0; i < request.IconPaths.size(); ++i)
        request.IconPaths[i] = *e.Description.Icon.ForSize(TIconPaths::Sizes[i]);
    request.MakeIconFile = PaletteIconFileFromPaths;
#endif
    const OutputResult written = WriteOutputs(request);
    ASSERT_TRUE(written.Ok()) << written.Message;
    const std::string design = folder + "/design";
    std::vector<std::string> names;
    for (const OutputFile& f : written.Written) names.push_back(f.Path.substr(folder.size() + 1));
    std::vector<std::string> expected = {"RatingBar.pas", "design/RatingBarReg.pas", "ratingbarpkg.lpk",
                                         "design/ratingbarpkg_dsgn.lpk"};
#ifdef WFOLD_ICONS
    expected.insert(expected.begin() + 1, "design/ratingbar_icon.res");
#endif
    EXPECT_EQ(names, expected);

    const auto started = std::chrono::steady_clock::now();
    const auto runtime = test::RunLazbuild({request.PackagePath});
    ASSERT_EQ(runtime.ExitCode, 0) << runtime.Output;
    const auto r = test::RunLazbuild({design + "/ratingbarpkg_dsgn.lpk"});
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count() /
        1000.0;
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    RecordProperty("lazbuild_seconds", std::to_string(seconds));
    // Each package compiled its own units into its own output folder; only the runtime package's
    // build compiled the component unit.
    auto exists = [](const std::string& path, const std::string& unit) {
        std::string lower = unit;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return std::filesystem::exists(path + "/" + lower + ".ppu") ||
               std::filesystem::exists(path + "/" + unit + ".ppu");
    };
    EXPECT_TRUE(exists(folder + "/lib/" + test::TestFpc().Platform, unitName)) << runtime.Output;
    EXPECT_TRUE(exists(design + "/lib/" + test::TestFpc().Platform, "RatingBarReg")) << r.Output;
    EXPECT_FALSE(exists(design + "/lib/" + test::TestFpc().Platform, unitName)) << r.Output;
    EXPECT_NE(runtime.Output.find("Compiling RatingBar.pas"), std::string::npos) << runtime.Output;
    EXPECT_NE(r.Output.find("Compiling RatingBarReg.pas"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("Compiling RatingBar.pas"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("RatingBar.pas"), std::string::npos) << r.Output;
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string designMain = read(design + "/ratingbarpkg_dsgn.pas");
    EXPECT_NE(designMain.find("RegisterUnit('RatingBarReg', @RatingBarReg.Register);"), std::string::npos)
        << designMain;
    EXPECT_EQ(read(folder + "/ratingbarpkg.pas").find("RegisterUnit"), std::string::npos);
    if (!HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
