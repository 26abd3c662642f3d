// Compiles a generated unit with Free Pascal in Delphi mode against the stub units of
// tests/pascal/stubs (Windows, Messages, Graphics, Controls, Forms, Dialogs, DsgnIntf and ThingUnit;
// SysUtils, Classes and TypInfo come from the compiler's own library).
//
// Usage from a test:
//     const auto r = wfold::test::CompileUnitWithFpc(WFOLD_FPC, WFOLD_PASCAL_STUBS, unitName, unitText);
//     EXPECT_EQ(r.ExitCode, 0) << r.Output;
// The unit is written as <unitName>.pas into a fresh folder under the system's temporary folder, and
// the compiler writes its .ppu and .o files (the stubs' included) there, never into the stubs
// folder. The folder is removed when the compile succeeds and kept for a look when it fails.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wfold::test {

struct FpcResult {
    int ExitCode = -1;   // the compiler's exit code; -1 when it could not be run
    std::string Output;  // the command line, then everything the compiler wrote
    std::string Folder;  // where the unit was written (removed after a success)
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

inline FpcResult CompileUnitWithFpc(const std::string& fpc, const std::string& stubsFolder,
                                    const std::string& unitName, const std::string& unitText) {
    FpcResult r;
    if (fpc.empty()) {
        r.Output = "the Free Pascal compiler (fpc) was not found when the build was configured";
        return r;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "wfold-fpc-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        r.Output = "cannot create a temporary folder from " + pattern;
        return r;
    }
    r.Folder = buf.data();
    const std::string source = r.Folder + "/" + unitName + ".pas";
    {
        std::ofstream out(source, std::ios::binary);
        out << unitText;
        if (!out) {
            r.Output = "cannot write " + source;
            return r;
        }
    }
    const std::string command = ShellQuote(fpc) + " -Mdelphi -Fu" + ShellQuote(stubsFolder) + " -FE" +
                                ShellQuote(r.Folder) + " -FU" + ShellQuote(r.Folder) + " " +
                                ShellQuote(source) + " 2>&1";
    r.Output = command + "\n";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        r.Output += "cannot run the compiler";
        return r;
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.Output.append(chunk, n);
    const int status = pclose(pipe);
    r.ExitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    if (r.ExitCode == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(r.Folder, ignored);
    } else {
        r.Output += "\n(unit kept in " + r.Folder + ")";
    }
    return r;
}

}  // namespace wfold::test
