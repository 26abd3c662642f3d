// The Free Pascal driver against the installed compiler and Lazarus: the platform and the LCL's
// folders, and a program compiled for heaptrc whose report tells a leak from none.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "toolchain/free_pascal.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

FreePascal Installed() {
    return FreePascalAt(WFOLD_FPC, WFOLD_LAZARUS_DIR);
}

TEST(FreePascal, KnowsItsPlatformAndTheLclFolders) {
    ASSERT_STRNE(WFOLD_FPC, "") << "fpc was not found when the build was configured";
    const FreePascal fp = Installed();
    EXPECT_TRUE(std::regex_match(fp.Platform, std::regex("[a-z0-9_]+-[a-z0-9]+"))) << fp.Platform;
    EXPECT_TRUE(fs::exists(fp.Lcl() + "/forms.ppu")) << fp.Lcl();
    EXPECT_TRUE(fs::exists(fp.Lcl("nogui") + "/interfaces.ppu")) << fp.Lcl("nogui");
    EXPECT_TRUE(fs::exists(fp.LazUtils() + "/lazutf8.ppu")) << fp.LazUtils();
    EXPECT_TRUE(fs::is_directory(fp.LazControls("nogui"))) << fp.LazControls("nogui");
    EXPECT_EQ(FpcPlatform("/nonexistent/fpc"), "");
    EXPECT_EQ(FpcPlatform(""), "");
}

constexpr const char* kProgram = R"(program takes;
var P: Pointer;
begin
  GetMem(P, 100);
  {$ifdef FREEIT} FreeMem(P); {$endif}
  WriteLn(ParamStr(1));
end.
)";

// Built with heaptrc in a folder whose name has a space, and run with its report in a file: the
// report tells the program that frees what it takes from the one that does not.
TEST(FreePascal, CompilesAProgramWhoseHeaptrcReportTellsALeak) {
    ASSERT_STRNE(WFOLD_FPC, "") << "fpc was not found when the build was configured";
    const FreePascal fp = Installed();
    fs::create_directories(WFOLD_TEST_WORK);
    std::string pattern = std::string(WFOLD_TEST_WORK) + "/free pascal-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    std::ofstream(folder + "/takes.pas") << kProgram;
    for (const bool frees : {true, false}) {
        SCOPED_TRACE(frees ? "frees" : "leaks");
        FpcBuild build{.Source = folder + "/takes.pas",
                       .Options = {"-ve"},
                       .Heaptrc = true,
                       .ProgramFolder = folder,
                       .UnitOutputFolder = folder};
        if (frees) build.Options.push_back("-dFREEIT");
        const ProcessResult compiled = Compile(fp, build);
        ASSERT_EQ(compiled.ExitCode, 0) << compiled.Output;
        const HeaptrcRun run = RunUnderHeaptrc({.Arguments = {folder + "/takes", "an argument; with $pace"},
                                                .WorkingFolder = folder,
                                                .Timeout = 60s},
                                               folder + "/heap.txt");
        EXPECT_EQ(run.Run.ExitCode, 0);
        EXPECT_EQ(run.Run.Output, "an argument; with $pace\n");
        EXPECT_NE(run.Report.find("unfreed memory blocks"), std::string::npos) << run.Report;
        EXPECT_EQ(run.NoLeaks(), frees) << run.Report;
    }
    // a compile error comes back with the compiler's message and status
    std::ofstream(folder + "/broken.pas") << "program broken;\nbegin\n  Undeclared := 1;\nend.\n";
    const ProcessResult broken =
        Compile(fp, {.Source = folder + "/broken.pas", .Options = {"-ve"}, .UnitOutputFolder = folder});
    EXPECT_NE(broken.ExitCode, 0);
    EXPECT_NE(broken.Output.find("Identifier not found \"Undeclared\""), std::string::npos) << broken.Output;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace wfold
