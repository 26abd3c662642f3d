/*
 * Turns a description of a Free Pascal installation into unit folders, command lines and finished
 * runs. FreePascalAt asks the compiler for its platform, and the folder functions build on that
 * answer. FpcSpec only describes a compile, while Compile adds the stop token and runs it through
 * RunProcess. RunUnderHeaptrc is for a program compiled with the Heaptrc option, and NoLeaks then
 * judges the report it collected.
 */
#include "toolchain/free_pascal.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <utility>

#include "persistence/file_io.h"

namespace wfold {

namespace fs = std::filesystem;

std::string FreePascal::Lcl() const {
    return LazarusDir + "/lcl/units/" + Platform;
}
std::string FreePascal::Lcl(const std::string& widgetSet) const {
    return Lcl() + "/" + widgetSet;
}
std::string FreePascal::LazUtils() const {
    return LazarusDir + "/components/lazutils/lib/" + Platform;
}
std::string FreePascal::LazControls(const std::string& widgetSet) const {
    return LazarusDir + "/components/lazcontrols/lib/" + Platform + "/" + widgetSet;
}

// Tries the PATH entries in order. An empty entry stands for the current folder, so
// "/usr/bin::/bin" also looks for "./name" between the two. Directories are skipped because they
// pass the X_OK test as well.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream in(path);
    std::error_code ec;
    for (std::string dir; std::getline(in, dir, ':');) {
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, ec)) return candidate;
    }
    return {};
}

std::string FpcPlatform(const std::string& fpc, std::stop_token stop) {
    if (fpc.empty()) return {};
    // "x86_64 linux"
    const ProcessResult r = RunProcess({.Arguments = {fpc, "-iTPTO"}, .Stop = std::move(stop)});
    if (r.ExitCode != 0) return {};
    // Both words are needed: "x86_64 linux" becomes "x86_64-linux", while a single word gives an
    // empty result rather than half a folder name.
    std::string cpu, os;
    std::istringstream(r.Output) >> cpu >> os;
    return cpu.empty() || os.empty() ? std::string() : cpu + "-" + os;
}

FreePascal FreePascalAt(const std::string& fpc, const std::string& lazarusDir) {
    return {.Fpc = fpc, .LazarusDir = lazarusDir, .Platform = FpcPlatform(fpc)};
}

std::vector<std::string> NoGuiUnitFolders(const FreePascal& fp, const std::string& units, bool ideIntf) {
    std::vector<std::string> folders = {units + "/nogui", fp.Lcl(), fp.LazUtils()};
    if (ideIntf) {
        folders.push_back(fp.LazControls("nogui"));
        folders.push_back(units);
    }
    return folders;
}

ProcessResult PrepareLazarusUnits(const FreePascal& fp, const std::string& script, const std::string& units,
                                  std::stop_token stop) {
    return RunProcess({.Arguments = {"/bin/sh", script, fp.Fpc, fp.LazarusDir, units},
                       .Stop = std::move(stop),
                       .MergeErrors = true});
}

ProcessSpec FpcSpec(const FreePascal& fp, const FpcBuild& build) {
    ProcessSpec job{.Arguments = {fp.Fpc}, .WorkingFolder = build.WorkingFolder, .MergeErrors = true};
    std::vector<std::string>& args = job.Arguments;
    args.insert(args.end(), build.Options.begin(), build.Options.end());
    for (const std::string& folder : build.UnitFolders) args.push_back("-Fu" + folder);
    if (build.Heaptrc) {
        args.push_back("-gh");
        args.push_back("-gl");
    }
    if (!build.ProgramFolder.empty()) args.push_back("-FE" + build.ProgramFolder);
    if (!build.UnitOutputFolder.empty()) args.push_back("-FU" + build.UnitOutputFolder);
    args.push_back(build.Source);
    return job;
}

ProcessResult Compile(const FreePascal& fp, const FpcBuild& build, std::stop_token stop) {
    ProcessSpec job = FpcSpec(fp, build);
    job.Stop = std::move(stop);
    return RunProcess(std::move(job));
}

bool HeaptrcRun::NoLeaks() const {
    // The newline before the 0 ties the match to the start of a line; without it "10 unfreed
    // memory blocks : 0" would match too. An empty report counts as not leak-free.
    return Report.find("\n0 unfreed memory blocks : 0") != std::string::npos;
}

HeaptrcRun RunUnderHeaptrc(ProcessSpec program, const std::string& reportFile) {
    std::error_code ignored;
    // A report left by an earlier run must go first, or it would be read as this run's when the
    // program writes none.
    fs::remove(reportFile, ignored);
    // heaptrc splits its options at spaces: the report is named from the program's working folder,
    // so that a space in the folders above it does not matter.
    std::string name = fs::relative(reportFile,
                                    program.WorkingFolder.empty() ? fs::current_path(ignored)
                                                                  : fs::path(program.WorkingFolder),
                                    ignored)
                           .string();
    // fs::relative gives an empty path when it fails; the report is then named as the caller gave
    // it.
    if (name.empty()) name = reportFile;
    // ChildEnvironment lets this entry replace a HEAPTRC inherited from this process.
    program.Environment.push_back("HEAPTRC=log=" + name);
    HeaptrcRun run;
    run.Run = RunProcess(std::move(program));
    try {
        run.Report = ReadWholeFile(reportFile);
    } catch (const std::exception&) {
    }
    return run;
}

}  // namespace wfold
