// The designer's view of generated components: tests/pascal/designer/DesignerView.pas creates each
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

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "model/model.h"
#include "tests/fixture.h"
#include "tests/pascal/fpc_check.h"

namespace wfold::test {

struct DesignerCase {
    std::string Name;       // in the reports and on the program's command line
    std::string UnitName;   // the component's unit
    std::string ClassName;  // the component's class
    std::string UnitBytes;  // the unit file, in the target's encoding
    std::vector<TNewType> Types;
    std::vector<TProperty> Props;
    // Published properties whose values Free Pascal's TypInfo cannot read, though the target's own
    // designer can: the harness checks that they are published, sets them, and notes what they
    // read ("note: changed: Co set to 2 reads 0"), but compares none of their values.
    std::set<std::string> UnreadableValues;
};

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

inline std::string PascalString(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'') q += '\'';
    }
    return q + "'";
}

inline std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// True when Free Pascal's TypInfo reads `p` as 0 whatever its value: a Comp read or written through
// a method. The Lazarus designer would show and save 0, so a Lazarus unit must keep it public.
inline bool FreePascalReadsAsZero(const TProperty& p) {
    return Lower(p.PropType) == "comp" && !(p.GetFunction.empty() && p.SetFunction.empty());
}

// The type a property of the description names, when it is one of the description's types.
inline const TNewType* DescriptionTypeOf(const DesignerCase& c, const TProperty& p) {
    for (const TNewType& t : c.Types)
        if (t.Name == p.PropType) return &t;
    return nullptr;
}

// The unit that registers case `c` with the harness, in Windows-1252 (as the generator's texts).
inline std::string DesignerCaseUnit(const DesignerCase& c, const std::string& caseUnitName, Target target) {
    std::vector<std::string> uses = {"SysUtils", "Classes", "TypInfo", "Graphics", "Controls", "DesignerView"};
    std::set<std::string> seen;
    for (const auto& u : uses) seen.insert(Lower(u));
    // The units of the description's Component or Class types: a default may name what they declare.
    for (const TNewType& t : c.Types)
        if (t.Kind == TNewTypeKind::ntComponent && !t.Definition.empty() && seen.insert(Lower(t.Definition)).second)
            uses.push_back(t.Definition);
    // The component's unit last: its declarations win over those of the same name.
    if (seen.insert(Lower(c.UnitName)).second) uses.push_back(c.UnitName);

    std::string text = "unit " + caseUnitName + ";\r\n\r\n{$mode delphi}{$H+}\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nuses\r\n ";
    for (std::size_t i = 0; i < uses.size(); ++i) text += " " + uses[i] + (i + 1 < uses.size() ? "," : ";\r\n\r\n");
    std::string consts, calls;
    for (const TProperty& p : c.Props) {
        const std::string name = PascalString(p.Name);
        const TNewType* type = DescriptionTypeOf(c, p);
        if (p.IsArray || (target == Target::Lazarus && FreePascalReadsAsZero(p))) {
            calls += "  ExpectUnpublished(" + name + ");\r\n";
        } else if (type != nullptr && type->Kind == TNewTypeKind::ntComponent && type->Holding == THolding::Owned) {
            calls += "  ExpectOwned(" + name + ", TypeInfo(" + p.PropType + "), " +
                     PascalString(type->CreateClass.empty() ? type->Name : type->CreateClass) + ");\r\n";
        } else if (p.DefaultValue.empty()) {
            calls += "  ExpectEmpty(" + name + ", TypeInfo(" + p.PropType + "));\r\n";
        } else {
            const std::string constant = "Default" + p.Name;
            consts += "  " + constant + ": " + p.PropType + " = " + p.DefaultValue + ";\r\n";
            calls += "  Expect(" + name + ", TypeInfo(" + p.PropType + "), " + constant + ", SizeOf(" + constant +
                     "));\r\n";
        }
        if (c.UnreadableValues.contains(p.Name)) calls += "  SkipValueChecks(" + name + ");\r\n";
    }
    if (!consts.empty()) text += "const\r\n" + consts + "\r\n";
    text += "procedure Expectations;\r\nbegin\r\n" + calls + "end;\r\n\r\ninitialization\r\n  AddCase(" +
            PascalString(c.Name) + ", " + c.ClassName + ", Expectations);\r\n\r\nend.\r\n";
    return text;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folders the harness program is compiled against: the target's, with the no-GUI widget set
// compiled in the build tree in place of the shipped one.
inline std::vector<std::string> DesignerUnitFolders(Target target) {
    std::vector<std::string> folders = {std::string(WFOLD_PASCAL_DIR) + "/designer",
                                        std::string(WFOLD_LAZARUS_UNITS) + "/nogui"};
    for (const std::string& f : UnitFolders(target))
        if (f.size() < 6 || f.compare(f.size() - 6, 6, "/nogui") != 0 || f.find("lazcontrols") != std::string::npos)
            folders.push_back(f);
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

    std::string command = ShellQuote(WFOLD_FPC) + " -Mdelphi -ve -gh -gl";
    for (const std::string& f : DesignerUnitFolders(target)) command += " -Fu" + ShellQuote(f);
    command += " -FE" + ShellQuote(folder) + " -FU" + ShellQuote(folder + "/out") + " " +
               ShellQuote(folder + "/designerrun.lpr");
    const std::regex errorLine(R"(([A-Za-z0-9_]+)\.pas\(\d+,\d+\) (Error|Fatal):)");
    const std::regex usedBy(R"(Fatal: Can't find unit \S+ used by (\S+))");
    const auto compileStart = std::chrono::steady_clock::now();
    for (;;) {
        std::string program = "program designerrun;\r\n\r\n{$mode delphi}{$H+}\r\n\r\nuses\r\n  Interfaces, Forms, DesignerView";
        for (const auto& [name, caseUnit] : built) program += ",\r\n  " + caseUnit;
        program +=
            ";\r\n\r\nbegin\r\n  Application.Initialize;\r\n  if ParamCount > 0 then\r\n    ExitCode := RunCases(ParamStr(1))\r\n"
            "  else\r\n    ExitCode := RunCases('');\r\n  if ExitCode > 0 then\r\n    ExitCode := 1;\r\nend.\r\n";
        std::ofstream(folder + "/designerrun.lpr", std::ios::binary) << program;
        run.Build = RunCommand(command);
        if (run.Build.ExitCode == 0) break;
        // The case whose unit failed leaves the program; an error anywhere else ends the build.
        std::string culprit;
        std::smatch m;
        for (auto it = std::sregex_iterator(run.Build.Output.begin(), run.Build.Output.end(), errorLine);
             culprit.empty() && it != std::sregex_iterator(); ++it)
            if (auto o = owner.find(Lower((*it)[1])); o != owner.end()) culprit = o->second;
        if (culprit.empty() && std::regex_search(run.Build.Output, m, usedBy))
            if (auto o = owner.find(Lower(m[1])); o != owner.end()) culprit = o->second;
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
        const std::string heap = folder + "/heap-" + std::to_string(i + 1) + ".txt";
        std::filesystem::remove(heap, ignored);
        const FpcResult r = RunCommand("cd " + ShellQuote(folder) + " && HEAPTRC=" + ShellQuote("log=" + heap) +
                                       " timeout 120 ./designerrun " + ShellQuote(name));
        DesignerOutcome& o = run.Outcomes[name];
        o.Report = r.Output;
        o.Ok = r.ExitCode == 0 && r.Output.find("case " + name + ": ok\n") != std::string::npos;
        const std::string report = ReadBytes(heap);
        if (report.find("\n0 unfreed memory blocks : 0") == std::string::npos) {
            o.Ok = false;
            o.Report += "\nheaptrc reports unfreed memory (or no report):\n" + report.substr(0, 4000);
        }
    }
    run.RunSeconds = SecondsSince(runStart);
    return run;
}

}  // namespace wfold::test
