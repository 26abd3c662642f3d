// wfoldc's command line: the options (one table, kOptions, which the parser, the usage line and
// --help read), the exit statuses (one table, which --help shows and the manual page gives), and the
// check of what the options ask for together. The target names come from the generator's target
// table (the manual page is checked against --help by a test).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "generator/targets.h"

namespace wfold {

enum class Exit : int { Done = 0, Refused = 1, Usage = 2, MergeConflict = 3, ToolMissing = 4 };

constexpr int Code(Exit status) { return static_cast<int>(status); }

// What the command line asks for.
struct Options {
    std::optional<std::string> Author, Email, Copyright, Output, TargetKey, Package, Input;
    // The palette icon's files given with --icon, in the order of TIconPaths::Sizes; any --icon
    // replaces the component file's icon.
    std::array<std::string, 3> IconPaths;
    bool IconGiven = false;
    // --ancestors: print the target's ancestor table instead of writing a unit.
    bool ListAncestors = false;
    // --check: compile the file's unit and look at it in the designer's view instead of writing it.
    bool Check = false;
    // --try: build the try application of the file's unit instead of writing it.
    bool Try = false;
    bool Replace = false, ConflictMarkers = false;
};

enum class Action { Run, Help, Version };

// The command line as Options, or the action --help or --version asks for (at once, as they come),
// or the usage error's reason.
struct ParsedCommandLine {
    Options options;
    Action action = Action::Run;
    std::optional<std::string> error;
};

ParsedCommandLine ParseCommandLine(int argc, char** argv);

// Checks what the options ask for together, before anything is read: the target's row, and what
// --package and --icon need. Gives the reason of a usage error. The package's file itself is the
// output plan's to check.
std::optional<std::string> CheckOptions(const Options& o, const TargetRow*& row);

// "usage: wfoldc [--author TEXT] ... COMPONENT.cpt", its groups wrapped before 100 columns.
std::string UsageText();
// --help's text: the usage line, each option, the exit statuses.
std::string HelpText();
// Prints the reason and the usage line on standard error: the exit status of a usage error.
int UsageError(const std::string& reason);

}  // namespace wfold
