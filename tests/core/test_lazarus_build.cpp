// What a Lazarus user builds from an example of examples/: its two packages with lazbuild (the
// runtime package and the design-time package the IDE installs), and an application
// (tests/pascal/app) that requires only the runtime package, creates the component and runs, with no
// IDE code linked in. lazbuild works on the build tree's copy of Lazarus (fpc_check.h).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "generator/package.h"
#ifdef WFOLD_ICONS
#include "icons/palette_icon.h"
#endif
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/designer_view.h"
#include "tests/pascal/fpc_check.h"

using namespace wfold;
using namespace wfold::test;

namespace {

struct Written {
    std::string Folder;
    PackageFiles Files;
};

// Writes what wfoldc -o UNIT.pas --package writes for the example, through the same output plan:
// the unit and the runtime package, and in design/ the registration unit, the palette icon's .res
// and the design-time package; and beside the unit the user's own units that a Component or Class
// type may name (the examples' .pas files).
Written WriteExample(const std::filesystem::path& cpt) {
    TDescription d;
    const ReadResult read = LoadComponentFile(cpt.string(), d);
    EXPECT_EQ(read.Status, ReadStatus::Complete) << cpt << ": " << read.Message;
    UnitHeader header{.ComponentName = read.Header.ComponentName,
                      .AncestorName = read.Header.AncestorName,
                      .PalettePage = read.Header.PalettePage,
                      .AuthorText = "Author",
                      .EmailText = "author@example.org",
                      .CopyrightText = "(c) 2001 Author"};
    const std::string unitName = UnitNameOf(header.ComponentName);
    Written w{.Folder = MakeTempFolder(("wfold-build-" + cpt.stem().string() + "-").c_str()), .Files = {}};
    FixedClock clock;
    OutputRequest request;
    request.TargetId = Target::Lazarus;
    request.Header = header;
    request.Description = &d;
    request.UnitClock = &clock;
    request.UnitPath = w.Folder + "/" + unitName + ".pas";
    request.PackagePath = w.Folder + "/" + PackageNameFor(unitName) + ".lpk";
#ifdef WFOLD_ICONS
    header.PaletteIcon = !d.Icon.Empty();
    for (std::size_t i = 0; i < request.IconPaths.size(); ++i)
        request.IconPaths[i] = *d.Icon.ForSize(TIconPaths::Sizes[i]);
    request.MakeIconFile = PaletteIconFileFromPaths;
#endif
    w.Files = PackageFilesFor(RowOf(Target::Lazarus), header, PackageNameFor(unitName), unitName + ".pas", unitName);
    const OutputResult result = WriteOutputs(request);
    EXPECT_TRUE(result.Ok()) << cpt << ": " << result.Message;
    for (const auto& entry : std::filesystem::directory_iterator(WFOLD_USER_UNITS))
        if (entry.path().extension() == ".pas")
            std::filesystem::copy_file(entry.path(), w.Folder + "/" + entry.path().filename().string());
    return w;
}

std::vector<std::filesystem::path> Examples() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(WFOLD_EXAMPLES))
        if (entry.path().extension() == ".cpt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Both packages of every example build: the runtime package first, then the design-time package that
// requires it, in one lazbuild run (lazbuild has the first open when the second asks for it). Each
// package's units go into its own output folder: the component unit only into the runtime
// package's.
TEST(LazarusBuild, EveryExamplesPackagesBuild) {
    for (const auto& cpt : Examples()) {
        SCOPED_TRACE(cpt.filename().string());
        const Written w = WriteExample(cpt);
        ASSERT_FALSE(w.Folder.empty());
        const std::string design = w.Folder + "/" + w.Files.DesignFolder;
        const FpcResult r = RunLazbuild(
            {w.Folder + "/" + w.Files.PackageName + ".lpk", design + "/" + w.Files.DesignPackageName + ".lpk"});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        auto compiled = [](const std::string& folder, const std::string& unit) {
            const std::string lib = folder + "/lib/" + TestFpc().Platform + "/";
            return std::filesystem::exists(lib + Lower(unit) + ".ppu") || std::filesystem::exists(lib + unit + ".ppu");
        };
        EXPECT_TRUE(compiled(w.Folder, w.Files.UnitName)) << r.Output;
        EXPECT_TRUE(compiled(design, w.Files.RegistrationUnitName)) << r.Output;
        EXPECT_FALSE(compiled(design, w.Files.UnitName)) << r.Output;
        if (!HasFailure()) std::filesystem::remove_all(w.Folder);
    }
}

// An application that requires only the rating bar's runtime package builds with the no-GUI widget
// set, creates the component and runs; it links the component unit and no IDE code.
TEST(LazarusBuild, ApplicationWithTheRuntimePackageBuildsAndRuns) {
    const Written w = WriteExample(std::filesystem::path(WFOLD_EXAMPLES) / "ratingbar.cpt");
    ASSERT_FALSE(w.Folder.empty());
    ASSERT_EQ(w.Files.PackageName, "ratingbarpkg");  // the name the project requires
    for (const char* name : {"ratingbarapp.lpi", "ratingbarapp.lpr"})
        std::filesystem::copy_file(std::string(WFOLD_PASCAL_DIR) + "/app/" + name, w.Folder + "/" + name);
    const FpcResult build = RunLazbuild({"--ws=nogui", w.Folder + "/ratingbarapp.lpi"});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    const FpcResult run = RunProgram({.Arguments = {w.Folder + "/ratingbarapp"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("TRatingBar 100 x 25, Rate me, 5 of 5\n"), std::string::npos) << run.Output;
    // The program holds the component unit's symbols and none of the IDE's units.
    const std::string program = Lower(ReadBytes(w.Folder + "/ratingbarapp"));
    EXPECT_NE(program.find("ratingbar_$$_"), std::string::npos);
    for (const char* ideUnit : {"propedits", "ideintf", "componenteditors", "ratingbarreg"})
        EXPECT_EQ(program.find(ideUnit), std::string::npos) << ideUnit;
    if (!HasFailure()) std::filesystem::remove_all(w.Folder);
}

}  // namespace
