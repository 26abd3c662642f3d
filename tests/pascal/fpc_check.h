// Compiles a generated unit with Free Pascal in Delphi mode, against what its target's toolchain
// gives it:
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

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "generator/generator.h"

namespace wfold::test {

struct FpcResult {
    int ExitCode = -1;   // the command's exit code; -1 when it could not be run
    std::string Output;  // the command line, then everything the command wrote
    std::string Folder;  // where the unit was written (removed after a success)
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Runs a shell command; its output (stdout and stderr) follows the command line in Output.
inline FpcResult RunCommand(const std::string& command) {
    FpcResult r;
    r.Output = command + "\n";
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        r.Output += "cannot run the command";
        return r;
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.Output.append(chunk, n);
    const int status = pclose(pipe);
    r.ExitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return r;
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

// The compiler's own platform, "<cpu>-<os>" as the Lazarus folders name it (lcl/units/<cpu>-<os>): what
// `fpc -iTP` and `fpc -iTO` answer, asked once; empty when fpc cannot be run.
inline const std::string& FpcPlatform() {
    static const std::string platform = [] {
        auto ask = [](const char* what) {
            const FpcResult r = RunCommand(ShellQuote(WFOLD_FPC) + " " + what);
            // Output holds the command line, then the answer on a line of its own.
            std::string answer = r.ExitCode == 0 ? r.Output.substr(r.Output.find('\n') + 1) : std::string();
            while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' ')) answer.pop_back();
            return answer;
        };
        const std::string cpu = ask("-iTP"), os = ask("-iTO");
        return cpu.empty() || os.empty() ? std::string() : cpu + "-" + os;
    }();
    return platform;
}

// Makes sure the IdeIntf and BuildIntf units are compiled into WFOLD_LAZARUS_UNITS (the ctest
// fixture does it before the tests; a test run on its own does it here, under the script's lock).
inline FpcResult EnsureLazarusUnits() {
    return RunCommand("sh " + ShellQuote(std::string(WFOLD_HARNESS_DIR) + "/build_lazarus_units.sh") + " " +
                      ShellQuote(WFOLD_FPC) + " " + ShellQuote(WFOLD_LAZARUS_DIR) + " " +
                      ShellQuote(WFOLD_LAZARUS_UNITS));
}

// The folders the compiler searches for the units a target's unit uses.
inline std::vector<std::string> UnitFolders(Target target) {
    const std::string laz = WFOLD_LAZARUS_DIR;
    std::vector<std::string> folders = {std::string(WFOLD_USER_UNITS), laz + "/lcl/units/" + FpcPlatform(),
                                        laz + "/lcl/units/" + FpcPlatform() + "/nogui",
                                        laz + "/components/lazutils/lib/" + FpcPlatform()};
    if (target == Target::Lazarus) {
        folders.push_back(laz + "/components/lazcontrols/lib/" + FpcPlatform() + "/nogui");
        folders.push_back(WFOLD_LAZARUS_UNITS);
    } else {
        folders.insert(folders.begin(), std::string(WFOLD_HARNESS_DIR) + "/delphi");
    }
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
    std::string command = ShellQuote(WFOLD_FPC) + " -Mdelphi -ve";
    for (const std::string& folder : UnitFolders(target)) command += " -Fu" + ShellQuote(folder);
    command += " -FE" + ShellQuote(r.Folder) + " -FU" + ShellQuote(r.Folder) + " " + ShellQuote(source);
    const FpcResult run = RunCommand(command);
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
    return RunCommand("sh " + ShellQuote(std::string(WFOLD_PASCAL_DIR) + "/copy_lazarus.sh") + " " +
                      ShellQuote(WFOLD_LAZARUS_DIR) + " " + ShellQuote(WFOLD_LAZARUS_COPY));
}

// Runs lazbuild with `arguments` (already quoted) against the build tree's copy of the Lazarus tree
// and a configuration in the build tree, never the system's Lazarus or the user's ~/.lazarus:
// lazbuild compiles the Lazarus packages a package needs, and LCL units it finds out of date, into
// the tree it is given.
inline FpcResult RunLazbuild(const std::string& arguments) {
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
    return RunCommand("HOME=" + ShellQuote(home) + " XDG_CACHE_HOME=" + ShellQuote(home + "/.cache") +
                      " XDG_CONFIG_HOME=" + ShellQuote(home + "/.config") + " " + ShellQuote(lazbuild) +
                      " --primary-config-path=" +
                      ShellQuote(std::string(WFOLD_LAZARUS_COPY) + "-config") +
                      " --lazarusdir=" + ShellQuote(WFOLD_LAZARUS_COPY) + " " + arguments);
}

// Builds a package with lazbuild (RunLazbuild).
inline FpcResult BuildPackage(const std::string& lpkPath) { return RunLazbuild(ShellQuote(lpkPath)); }

}  // namespace wfold::test
