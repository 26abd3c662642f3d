// Free Pascal and the Lazarus units it compiles against: where fpc is, the platform it builds for,
// the folders of the compiled LCL, a compile of a unit or a program, and a run under heaptrc. The
// check and the tests build with it; they say which folders and options, this says how.
//
// Lazarus's folders, for a platform P ("x86_64-linux") and a widget set W ("nogui", "gtk2"):
//   L/lcl/units/P, L/lcl/units/P/W                the LCL and a widget set, compiled
//   L/components/lazutils/lib/P                   LazUtils
//   L/components/lazcontrols/lib/P/W              LazControls
// IdeIntf, BuildIntf and the no-GUI widget set are compiled from their sources into a folder of the
// caller's (check/pascal/build_lazarus_units.sh): UNITS, and UNITS/nogui.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "toolchain/process.h"

namespace wfold {

// The exit status of build_lazarus_units.sh when Free Pascal or a part of Lazarus is missing.
constexpr int kLazarusUnitsMissing = 4;

struct FreePascal {
    std::string Fpc{};         // the compiler; empty when there is none
    std::string LazarusDir{};  // lcl/, components/
    std::string Platform{};    // "<cpu>-<os>" as Lazarus's folders name it; empty when fpc cannot tell

    std::string Lcl() const;                                      // L/lcl/units/P
    std::string Lcl(const std::string& widgetSet) const;          // L/lcl/units/P/W
    std::string LazUtils() const;                                 // L/components/lazutils/lib/P
    std::string LazControls(const std::string& widgetSet) const;  // L/components/lazcontrols/lib/P/W
};

// The first executable `name` on the PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

// The compiler's platform, "<cpu>-<os>" (one run of fpc -iTPTO); empty when it cannot be run.
std::string FpcPlatform(const std::string& fpc, std::stop_token stop = {});

// Free Pascal at `fpc` with Lazarus in `lazarusDir`, its platform asked of it.
FreePascal FreePascalAt(const std::string& fpc, const std::string& lazarusDir);

// The folders a program built with the LCL's no-GUI widget set searches, in this order: the widget
// set compiled into `units`/nogui (the shipped one goes stale once an LCL unit is compiled again),
// the LCL and LazUtils; with `ideIntf`, also LazControls' no-GUI units and `units` (IdeIntf, BuildIntf).
std::vector<std::string> NoGuiUnitFolders(const FreePascal& fp, const std::string& units, bool ideIntf);

// Compiles IdeIntf, BuildIntf and the no-GUI widget set into `units` with `script`
// (build_lazarus_units.sh), unless they are there and up to date; the script's lock keeps two
// callers apart. Exit status kLazarusUnitsMissing names the Debian packages that are missing.
ProcessResult PrepareLazarusUnits(const FreePascal& fp, const std::string& script, const std::string& units,
                                  std::stop_token stop = {});

// One compile of a unit or a program.
struct FpcBuild {
    std::string Source{};                    // the unit or program file
    std::vector<std::string> Options{};      // first on the line: -Mdelphi, -ve, -Cn, -dLCLgtk2 ...
    std::vector<std::string> UnitFolders{};  // -Fu, searched in this order
    bool Heaptrc = false;                    // -gh -gl: the program reports memory left unfreed
    std::string ProgramFolder{};             // -FE, when given
    std::string UnitOutputFolder{};          // -FU, when given
    std::string WorkingFolder{};             // empty: this process's
};

// The process of the compile: the compiler's output and errors together in Output.
ProcessSpec FpcSpec(const FreePascal& fp, const FpcBuild& build);
ProcessResult Compile(const FreePascal& fp, const FpcBuild& build, std::stop_token stop = {});

// A program built with Heaptrc, run with its report going to `reportFile` (HEAPTRC=log=FILE, named
// from the program's working folder: heaptrc takes a space for the end of the name).
struct HeaptrcRun {
    ProcessResult Run;
    std::string Report;  // what heaptrc wrote; empty when it wrote nothing (the program did not end normally)
    // heaptrc found every block freed.
    bool NoLeaks() const;
};
HeaptrcRun RunUnderHeaptrc(ProcessSpec program, const std::string& reportFile);

}  // namespace wfold
