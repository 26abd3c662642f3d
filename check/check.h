// Checks a component unit as its user's toolchain and IDE would use it: compiles it (and its
// registration unit) with the installed Free Pascal against the installed LCL in a private temporary
// folder, then builds and runs the designer's view program (designer_case.h) on it under heaptrc.
// Lazarus's no-GUI widget set and IdeIntf are compiled once into the user's cache by the script
// that the tests use too (pascal/build_lazarus_units.sh). The Delphi targets are compiled in Delphi
// mode against the LCL and the stand-ins for the units only Delphi has (pascal/delphi).
//
// Both front ends call RunCheck and show its report; nothing is written outside the cache and the
// temporary folder, which is removed afterwards.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "model/model.h"

namespace wfold {

// Where the check finds what it needs.
struct CheckTools {
    std::string Fpc;         // the compiler; empty when it is not on the PATH
    std::string LazarusDir;  // lcl/, components/
    std::string HarnessDir;  // DesignerView.pas, build_lazarus_units.sh, delphi/
    std::string CacheDir;    // the user's cache for Wrenfold: $XDG_CACHE_HOME/wrenfold
};

// The tools as installed: fpc from the PATH, Lazarus's folder as configured at build time, the
// harness in share/wrenfold/pascal beside the executable's folder (else the source tree's), and
// the cache folder.
CheckTools FindCheckTools(const std::string& executablePath);

// The Debian packages that give what the check needs, in one line ("fp-compiler, lcl-units-2.2, ...").
std::string CheckPackagesText();

enum class CheckStatus { Pass, Fault, ToolMissing, Cancelled };

// The steps of a check and of the try application's build.
enum class CheckStep { CompilingUnit, CompilingRegistrationUnit, Linking, DesignerView };
// "compiling the unit", "compiling the registration unit", "linking", "designer's view".
const char* CheckStepText(CheckStep step);

// What the caller hears while a check or a build runs, and how it stops one (the window runs them
// on a worker thread).
struct CheckProgress {
    // Called as each step starts, on the thread that runs the check. The registration unit is
    // compiled beside the unit, so its step starts first and ends in the unit's.
    std::function<void(CheckStep)> Step;
    // A stop request kills the compiler or the program that runs, with all it started, and ends the
    // check with CheckStatus::Cancelled.
    std::stop_token Stop;
};

struct CheckInput {
    Target TargetId = Target::Delphi5;
    std::string UnitName;       // the component unit's name
    std::string UnitBytes;      // its file, in the target's encoding
    std::string UnitFolder;     // the folder of the user's own units, or empty
    std::string RegistrationName, RegistrationBytes;  // the registration unit, when there is one
    // The description the unit was generated from, or nothing: then the unit alone tells the
    // classes and the harness judges by what RTTI says; compile errors are mapped back to the
    // description's types and properties only when it is given.
    const TDescription* Description = nullptr;
    std::string ClassName;  // with a description: the component's class
};

struct CheckResult {
    CheckStatus Status = CheckStatus::Fault;
    std::string Report;  // lines, the last one the result
    double Seconds = 0;
};

CheckResult RunCheck(const CheckInput& input, const CheckTools& tools, const CheckProgress& progress = {});

// The Debian packages that give what the try application needs, in one line: Free Pascal, the
// compiled LCL and a widget set (either of two).
std::string TryPackagesText();

struct TryResult {
    CheckStatus Status = CheckStatus::Fault;
    std::string Report;       // the compiler's errors and a last line with the result
    std::string ProgramPath;  // when it was built
};

// Builds a small Lazarus application around the unit of `input` (a Lazarus unit) in the user's
// cache, try/<unit>/: a form with the component on it at its size and with its default values, as
// the form designer shows it (in design state, so that the frame the unit paints at design time
// shows too); a component that is no control gets a form that lists its published values as read
// back from a stream. It is compiled with Free Pascal against the installed LCL and GTK 2 widget set
// (else Qt 5), never into Lazarus's folders. The registration unit is not used.
TryResult BuildTryApplication(const CheckInput& input, const CheckTools& tools,
                              const CheckProgress& progress = {});

// Maps the compiler's error lines about `unitName` back to what the description says: the type or
// property each came from, as indented lines after it. `unitBytes` gives the lines the errors name.
std::string ExplainCompileErrors(const std::string& compilerOutput, const std::string& unitName,
                                 const std::string& unitBytes, const TDescription* description);

}  // namespace wfold
