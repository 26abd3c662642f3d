// Compiles a generated unit with Free Pascal in Delphi mode (the toolchain's driver,
// toolchain/free_pascal.h), against what its target's toolchain gives it:
// - Lazarus: the real LCL and LazUtils that Debian ships compiled, and IdeIntf and BuildIntf
//   compiled from their sources into a folder of the build tree (check/pascal/build_lazarus_units.sh, once);
// - Delphi 1-5 and Delphi 6 and later: the LCL's Graphics, Controls, Forms and Dialogs, and our own
//   stand-ins for what only Delphi has (check/pascal/delphi, which wfoldc --check uses too: Windows, Messages, DsgnIntf,
//   DesignIntf, DesignEditors, each declaring what the real unit declares there).
// Every target also finds the user's own units that the examples name (examples/ThingUnit.pas). SysUtils, Classes
// and TypInfo come from the compiler's own library.
//
// Usage from a test:
//     const auto r = wfold::test::CompileUnit(Target::Lazarus, unitName, unitBytes);
//     EXPECT_EQ(r.ExitCode, 0) << r.Output;
// The unit is written as <unitName>.pas into a fresh folder of the build tree (WFOLD_TEST_WORK), and
// the compiler writes its .ppu and .o files there. The folder is removed when the compile succeeds
// and kept for a look when it fails. When a part of Lazarus is missing the compile fails with the
// Debian packages to install; it is never skipped.
//
// The test executables define WFOLD_FPC, WFOLD_PASCAL_DIR, WFOLD_HARNESS_DIR, WFOLD_USER_UNITS, WFOLD_LAZARUS_DIR, WFOLD_LAZARUS_UNITS,
// WFOLD_LAZBUILD, WFOLD_TEST_WORK and WFOLD_LAZARUS_COPY.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "generator/generator.h"
#include "toolchain/free_pascal.h"
#include "toolchain/process.h"

namespace wfold::test {

struct FpcResult {
    int ExitCode = -1;   // the program's exit code; -1 when it could not be run or did not end by itself
    std::string Output;  // the command line, then everything the program wrote
    std::string Folder;  // where the unit was written (removed after a success)
};

// The command line of `job` and what its run gave, as a test shows it.
inline FpcResult ResultOf(const ProcessSpec& job, const ProcessResult& run) {
    FpcResult r;
    r.ExitCode = run.ExitCode;
    for (const std::string& a : job.Arguments) r.Output += (r.Output.empty() ? "" : " ") + a;
    r.Output += "\n" + run.Output;
    if (run.ExitCode == -1) r.Output += "\n" + run.Failure(job);
    return r;
}

// Runs a program (no shell); its output and errors together follow its command line in Output.
inline FpcResult RunProgram(ProcessSpec job) {
    job.MergeErrors = true;
    const ProcessResult run = RunProcess(job);
    return ResultOf(job, run);
}

// A fresh folder in the build tree's WFOLD_TEST_WORK: the tests write nothing outside the build tree.
inline std::string MakeTempFolder(const char* prefix) {
    std::error_code ignored;
    std::filesystem::create_directories(WFOLD_TEST_WORK, ignored);
    std::string pattern = (std::filesystem::path(WFOLD_TEST_WORK) / (std::string(prefix) + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return {};
    return buf.data();
}

// Free Pascal as the build found it (WFOLD_FPC) with Lazarus in WFOLD_LAZARUS_DIR, its platform asked
// once.
inline const FreePascal& TestFpc() {
    static const FreePascal fp = FreePascalAt(WFOLD_FPC, WFOLD_LAZARUS_DIR);
    return fp;
}

// Compiles with the build's Free Pascal (FpcSpec), the command line first in Output.
inline FpcResult CompileForTest(const FpcBuild& build) { return RunProgram(FpcSpec(TestFpc(), build)); }

// Makes sure the IdeIntf and BuildIntf units are compiled into WFOLD_LAZARUS_UNITS (the ctest
// fixture does it before the tests; a test run on its own does it here, under the script's lock).
inline FpcResult EnsureLazarusUnits() {
    const std::string script = std::string(WFOLD_HARNESS_DIR) + "/build_lazarus_units.sh";
    return ResultOf({.Arguments = {"build_lazarus_units.sh", WFOLD_LAZARUS_UNITS}},
                    PrepareLazarusUnits(TestFpc(), script, WFOLD_LAZARUS_UNITS));
}

// The folders the compiler searches for the units a target's unit uses: the stand-ins for Delphi's
// units, the examples' own units, and the LCL with the no-GUI widget set and (for Lazarus) IdeIntf
// compiled into WFOLD_LAZARUS_UNITS.
inline std::vector<std::string> UnitFolders(Target target) {
    const bool lazarus = target == Target::Lazarus;
    std::vector<std::string> folders;
    if (!lazarus) folders.push_back(std::string(WFOLD_HARNESS_DIR) + "/delphi");
    folders.push_back(WFOLD_USER_UNITS);
    for (std::string& f : NoGuiUnitFolders(TestFpc(), WFOLD_LAZARUS_UNITS, lazarus)) folders.push_back(std::move(f));
    return folders;
}

// Compiles `unitBytes` (already in the target's encoding) as <unitName>.pas, with `besides` (file
// name, bytes) written into its folder first (an include file the unit brings in).
inline FpcResult CompileUnit(Target target, const std::string& unitName, const std::string& unitBytes,
                             const std::vector<std::pair<std::string, std::string>>& besides = {}) {
    FpcResult r;
    // Both kinds of target take units of the LCL: a missing Lazarus fails here, with what to install.
    if (FpcResult setup = EnsureLazarusUnits(); setup.ExitCode != 0) return setup;
    r.Folder = MakeTempFolder("wfold-fpc-");
    if (r.Folder.empty()) {
        r.Output = "cannot create a temporary folder";
        return r;
    }
    for (const auto& [name, bytes] : besides) {
        std::ofstream out(r.Folder + "/" + name, std::ios::binary);
        out << bytes;
    }
    const std::string source = r.Folder + "/" + unitName + ".pas";
    {
        std::ofstream out(source, std::ios::binary);
        out << unitBytes;
        if (!out) {
            r.Output = "cannot write " + source;
            return r;
        }
    }
    const FpcResult run = CompileForTest({.Source = source,
                                          .Options = {"-Mdelphi", "-ve"},
                                          .UnitFolders = UnitFolders(target),
                                          .ProgramFolder = r.Folder,
                                          .UnitOutputFolder = r.Folder});
    r.ExitCode = run.ExitCode;
    r.Output = run.Output;
    if (r.ExitCode == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(r.Folder, ignored);
    } else {
        r.Output += "\n(unit kept in " + r.Folder + ")";
    }
    return r;
}

// Makes sure the build tree holds its copy of the Lazarus tree (WFOLD_LAZARUS_COPY), the only one
// lazbuild is given.
inline FpcResult EnsureLazarusCopy() {
    return RunProgram({.Arguments = {"sh", std::string(WFOLD_PASCAL_DIR) + "/copy_lazarus.sh", WFOLD_LAZARUS_DIR,
                                     WFOLD_LAZARUS_COPY}});
}

// Runs lazbuild with `arguments` against the build tree's copy of the Lazarus tree and a
// configuration in the build tree, never the system's Lazarus or the user's ~/.lazarus: lazbuild
// compiles the Lazarus packages a package needs, and LCL units it finds out of date, into the tree
// it is given.
inline FpcResult RunLazbuild(const std::vector<std::string>& arguments) {
    const std::string lazbuild = WFOLD_LAZBUILD;
    if (lazbuild.empty()) {
        FpcResult r;
        r.Output =
            "lazbuild was not found when the build was configured: install the Debian package "
            "lcl-utils-2.2 (./scripts/install-deps) and configure the build again";
        return r;
    }
    if (FpcResult copy = EnsureLazarusCopy(); copy.ExitCode != 0) return copy;
    // Its home is in the build tree too: lazbuild asks instantfpc for its cache, which makes
    // ~/.cache/instantfpc.
    const std::string home = std::string(WFOLD_TEST_WORK) + "/home";
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    ProcessSpec job{.Arguments = {lazbuild, "--primary-config-path=" + std::string(WFOLD_LAZARUS_COPY) + "-config",
                                   "--lazarusdir=" + std::string(WFOLD_LAZARUS_COPY)},
                     .Environment = {"HOME=" + home, "XDG_CACHE_HOME=" + home + "/.cache",
                                     "XDG_CONFIG_HOME=" + home + "/.config"}};
    job.Arguments.insert(job.Arguments.end(), arguments.begin(), arguments.end());
    return RunProgram(std::move(job));
}

// Builds a package with lazbuild (RunLazbuild).
inline FpcResult BuildPackage(const std::string& lpkPath) { return RunLazbuild({lpkPath}); }

}  // namespace wfold::test
