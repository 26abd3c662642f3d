// The designer's view of generated components: check/pascal/DesignerView.pas (the program wfoldc
// --check runs, and check/designer_case.h writes its case units and program) creates each
// component on a root, reads its properties through RTTI, streams the root out and back (binary and
// .lfm text) with the values as created, changed and empty, and heaptrc reports memory left unfreed.
//
// RunDesignerView builds one program for a target out of many cases: each case is the component's
// unit and a small unit made here that tells the harness the class to create and what the
// description says of every property (its default as a typed constant of the property's type, so
// the compiler reads it as the unit does). The program is built with the LCL's no-GUI widget set,
// compiled from its sources into the build tree (build_lazarus_units.sh), and run once per case, so
// that a crash or a leak belongs to one case. A case whose unit does not compile is reported as
// such and left out of the program.
//
// Usage from a test:
//     const DesignerRun run = RunDesignerView(Target::Lazarus, cases, "lazarus");
//     ASSERT_EQ(run.Build.ExitCode, 0) << run.Build.Output;
//     EXPECT_TRUE(run.Outcomes.at("Foo").Ok) << run.Outcomes.at("Foo").Report;
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "check/designer_case.h"
#include "generator/generator.h"
#include "generator/pascal_text.h"
#include "model/model.h"
#include "tests/fixture.h"
#include "tests/pascal/fpc_check.h"
#include "toolchain/free_pascal.h"

namespace wfold::test {

struct DesignerOutcome {
    bool Ok = false;
    std::string Report;  // what went wrong, or the harness's line
};

struct DesignerRun {
    FpcResult Build;  // the last compile of the program (ExitCode 0 when it was built)
    std::map<std::string, DesignerOutcome> Outcomes;
    double CompileSeconds = 0;
    double RunSeconds = 0;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folders the harness program is compiled against: the harness's, then the target's.
inline std::vector<std::string> DesignerUnitFolders(Target target) {
    std::vector<std::string> folders = {std::string(WFOLD_HARNESS_DIR)};
    for (std::string& f : UnitFolders(target)) folders.push_back(std::move(f));
    return folders;
}

// Builds and runs the harness for `cases` in WFOLD_TEST_WORK/designer-<tag> (emptied first, kept
// after for a look).
inline DesignerRun RunDesignerView(Target target, const std::vector<DesignerCase>& cases, const std::string& tag) {
    DesignerRun run;
    if (FpcResult setup = EnsureLazarusUnits(); setup.ExitCode != 0) {
        run.Build = setup;
        return run;
    }
    const std::string folder = std::string(WFOLD_TEST_WORK) + "/designer-" + tag;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder + "/out");

    // Unit file stems (lower case) -> case name, to tell whose unit a compile error is in.
    std::map<std::string, std::string> owner;
    std::vector<std::pair<std::string, std::string>> built;  // case name, case unit
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const DesignerCase& c = cases[i];
        const std::string caseUnit = "DvCase" + std::to_string(i + 1);
        std::ofstream(folder + "/" + c.UnitName + ".pas", std::ios::binary) << c.UnitBytes;
        std::ofstream(folder + "/" + caseUnit + ".pas", std::ios::binary)
            << EncodeForTarget(target, DesignerCaseUnit(c, caseUnit, target));
        owner[Lower(c.UnitName)] = c.Name;
        owner[Lower(caseUnit)] = c.Name;
        built.emplace_back(c.Name, caseUnit);
    }

    const FpcBuild build{.Source = folder + "/designerrun.lpr",
                         .Options = {"-Mdelphi", "-ve"},
                         .UnitFolders = DesignerUnitFolders(target),
                         .Heaptrc = true,
                         .ProgramFolder = folder,
                         .UnitOutputFolder = folder + "/out"};
    const std::regex errorLine(R"(([A-Za-z0-9_]+)\.pas\(\d+,\d+\) (Error|Fatal):)");
    const std::regex usedBy(R"(Fatal: Can't find unit \S+ used by (\S+))");
    const auto compileStart = std::chrono::steady_clock::now();
    for (;;) {
        std::vector<std::string> caseUnits;
        for (const auto& b : built) caseUnits.push_back(b.second);
        std::ofstream(folder + "/designerrun.lpr", std::ios::binary) << DesignerProgram(caseUnits);
        run.Build = CompileForTest(build);
        if (run.Build.ExitCode == 0) break;
        // The case whose unit failed leaves the program; an error anywhere else ends the build.
        std::string culprit;
        std::smatch m;
        for (auto it = std::sregex_iterator(run.Build.Output.begin(), run.Build.Output.end(), errorLine);
             culprit.empty() && it != std::sregex_iterator(); ++it)
            if (auto o = owner.find(Lower((*it)[1].str())); o != owner.end()) culprit = o->second;
        if (culprit.empty() && std::regex_search(run.Build.Output, m, usedBy))
            if (auto o = owner.find(Lower(m[1].str())); o != owner.end()) culprit = o->second;
        if (culprit.empty()) {
            run.CompileSeconds = SecondsSince(compileStart);
            return run;
        }
        run.Outcomes[culprit] = {false, "the unit does not compile:\n" + run.Build.Output};
        std::erase_if(built, [&](const auto& b) { return b.first == culprit; });
    }
    run.CompileSeconds = SecondsSince(compileStart);

    const auto runStart = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < built.size(); ++i) {
        const std::string& name = built[i].first;
        const HeaptrcRun r = RunUnderHeaptrc({.Arguments = {folder + "/designerrun", name},
                                              .WorkingFolder = folder,
                                              .Timeout = std::chrono::seconds(120),
                                              .MergeErrors = true},
                                             folder + "/heap-" + std::to_string(i + 1) + ".txt");
        DesignerOutcome& o = run.Outcomes[name];
        o.Report = r.Run.Output + r.Run.Failure({.Arguments = {"designerrun"}, .Timeout = std::chrono::seconds(120)});
        o.Ok = r.Run.ExitCode == 0 && r.Run.Output.find("case " + name + ": ok\n") != std::string::npos;
        if (!r.NoLeaks()) {
            o.Ok = false;
            o.Report += "\nheaptrc reports unfreed memory (or no report):\n" + r.Report.substr(0, 4000);
        }
    }
    run.RunSeconds = SecondsSince(runStart);
    return run;
}

}  // namespace wfold::test
