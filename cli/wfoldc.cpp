// wfoldc: writes the unit of a component file without opening a window.
//
// The options are declared once, in kOptions: the parser, the usage line and --help read them, and
// the target names come from the generator's target table (the manual page is checked against
// --help by a test).
//
// The file is loaded as the editor's Open loads it (into an empty description, header fields from
// the file) and the unit is the one Generate Code writes for that description. Author, e-mail and
// copyright not given as options are the editor's: the texts of its settings store when they are
// not empty, else its first-run texts. The target decides the uses clause and the encoding. With -o
// the files go through the output plan (output/output_plan.h), as the window's do: the registration
// unit, the icon file and the packages are its business. The exit statuses are one table,
// kExitStatuses, which --help shows.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/designer_case.h"
#include "generator/checks.h"
#include "generator/generator.h"
#include "model/ancestors.h"
#include "model/ansi.h"
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "persistence/default_author.h"
#include "persistence/file_io.h"
#include "persistence/settings_store.h"
#ifdef WFOLD_SETTINGS_STORE
#include "cli/qt_parts.h"
#endif

namespace {

using namespace wfold;

#ifndef WFOLD_VERSION
#error "WFOLD_VERSION is set by the build from the project's version"
#endif
constexpr const char* kVersion = "wfoldc " WFOLD_VERSION;

// --- the exit statuses ---------------------------------------------------------------------------

enum class Exit : int { Done = 0, Refused = 1, Usage = 2, MergeConflict = 3, ToolMissing = 4 };

// Every exit status and what it means: --help shows this table, and the README and the manual page
// give it as it stands (a test compares the page with --help).
struct ExitStatusRow {
    Exit Status;
    std::string_view Meaning;
};
constexpr ExitStatusRow kExitStatuses[] = {
    {Exit::Done, "done"},
    {Exit::Refused, "the description fails the checks, or --check finds a fault, or --try's unit does not compile (or the component file, an icon file or an output "
                    "file cannot be read or written)"},
    {Exit::Usage, "usage error, or refused to write (two files of one name, a package name or folder refused, "
                  "a file to write exists without a kept base and --replace is not given)"},
    {Exit::MergeConflict, "a merge conflict: the edits of a file and the new text change the same lines (nothing is "
                          "written, unless --conflict-markers is given)"},
    {Exit::ToolMissing, "a tool it needs is missing (diff3, to merge; Free Pascal or the LCL, to check; a widget set too, to try)"},
};

constexpr int Code(Exit status) { return static_cast<int>(status); }

// --- text made from the target table -------------------------------------------------------------

std::string Str(std::string_view text) { return std::string(text); }

// The words with `between` between them and `last` before the last one: "a, b or c".
std::string JoinWords(const std::vector<std::string>& words, std::string_view between, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? last : between;
        out += words[i];
    }
    return out;
}
std::string JoinWords(const std::vector<std::string>& words, std::string_view last) {
    return JoinWords(words, ", ", last);
}

// The keys of the targets whose row passes `keep`, in the order of the table.
template <typename Keep>
std::vector<std::string> KeysOf(Keep keep) {
    std::vector<std::string> keys;
    for (const TargetRow& row : Targets())
        if (keep(row)) keys.push_back(Str(row.Key));
    return keys;
}
std::vector<std::string> AllKeys() {
    return KeysOf([](const TargetRow&) { return true; });
}

std::string IconSizesText() {
    std::vector<std::string> sizes;
    for (int size : TIconPaths::Sizes) sizes.push_back(std::to_string(size));
    return JoinWords(sizes, " or ");
}

// --- the options ---------------------------------------------------------------------------------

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

// An option: its names, the name of its value ("" for a switch, and for --help and --version, which
// act at once and have no Take),
// how the usage line shows it, its --help text, and what it sets. The usage line is made in the
// table's order; an option shown inside the previous one's brackets (--package needs -o) sets
// InsidePrevious.
struct OptionSpec {
    std::string_view Short;  // "-o", or ""
    std::string_view Long;   // "--output"
    std::string_view Value;  // "OUT.pas"
    std::string (*UsageValue)();  // the value as the usage line shows it, when not Value
    bool InsidePrevious;
    bool Repeatable;
    std::string (*Help)();
    // Sets the value; gives the reason when it is refused.
    std::optional<std::string> (*Take)(Options& options, std::string value);
    // A mode of its own (--ancestors reads no component file): not on the usage line of a unit.
    bool OwnMode = false;
};

enum class Action { Run, Help, Version };

const OptionSpec kOptions[] = {
    {"", "--author", "TEXT", nullptr, false, false,
     [] { return Str("the author's name (default: the account's full name)"); },
     [](Options& o, std::string v) -> std::optional<std::string> { return o.Author = std::move(v), std::nullopt; }},
    {"", "--email", "TEXT", nullptr, false, false,
     [] { return Str("the author's e-mail address (default: none)"); },
     [](Options& o, std::string v) -> std::optional<std::string> { return o.Email = std::move(v), std::nullopt; }},
    {"", "--copyright", "TEXT", nullptr, false, false,
     [] { return Str("the copyright text (default \"Copyright \xC2\xA9 YEAR AUTHOR\")"); },
     [](Options& o, std::string v) -> std::optional<std::string> {
         return o.Copyright = std::move(v), std::nullopt;
     }},
    {"", "--target", "NAME", [] { return JoinWords(AllKeys(), "|", "|"); }, false, false,
     [] {
         std::vector<std::string> names;
         for (const TargetRow& row : Targets())
             names.push_back(Str(row.Key) + " (" + Str(row.Title) + (&row == Targets().data() ? ", the default)" : ")"));
         return "the toolchain the unit is for: " + JoinWords(names, " or ");
     },
     [](Options& o, std::string v) -> std::optional<std::string> { return o.TargetKey = std::move(v), std::nullopt; }},
    {"", "--icon", "SIZE=FILE.png", nullptr, false, true,
     [] {
         // The icon file's name for each target, the targets of one name together.
         std::vector<std::pair<std::string, std::vector<std::string>>> files;
         for (const TargetRow& row : Targets()) {
             const std::string name = (row.DesignFolder.empty() ? "" : Str(row.DesignFolder) + "/") +
                                      IconFileName(row, "UNIT", "UNIT");
             auto it = files.begin();
             while (it != files.end() && it->first != name) ++it;
             if (it == files.end()) it = files.insert(files.end(), {name, {}});
             it->second.push_back(Str(row.Key));
         }
         std::vector<std::string> names;
         for (const auto& [name, keys] : files) names.push_back(name + " for " + JoinWords(keys, " and "));
         return "the palette icon of SIZE (" + IconSizesText() +
                ") pixels square; repeatable. With -o, the icon file is written beside the unit: " +
                JoinWords(names, ", ") +
                " (a package written with --package lists it). Without --icon, the component file's icon is "
                "used (with -o); any --icon replaces all of it";
     },
     [](Options& o, std::string v) -> std::optional<std::string> {
         const auto eq = v.find('=');
         const std::string size = v.substr(0, eq);
         std::size_t index = 0;
         while (index < TIconPaths::Sizes.size() && std::to_string(TIconPaths::Sizes[index]) != size) ++index;
         if (eq == std::string::npos || index == TIconPaths::Sizes.size() || eq + 1 == v.size())
             return "--icon needs SIZE=FILE.png with SIZE " + IconSizesText();
         o.IconPaths[index] = v.substr(eq + 1);
         o.IconGiven = true;
         return std::nullopt;
     }},
    {"-o", "--output", "OUT.pas", nullptr, false, false,
     [] { return Str("write the unit to this file instead of standard output"); },
     [](Options& o, std::string v) -> std::optional<std::string> { return o.Output = std::move(v), std::nullopt; }},
    {"", "--package", "FILE.lpk", nullptr, true, false,
     [] {
         return "also write the unit's two Lazarus packages: the runtime package FILE.lpk and the design-time "
                "package design/FILE_dsgn.lpk beside it (--target " +
                JoinWords(KeysOf([](const TargetRow& r) { return r.WritesPackage; }), " or --target ") +
                " and -o only; FILE.lpk in the unit's folder; the package's name is FILE, a Pascal identifier that, "
                "with or without _dsgn and case aside, is neither the unit's name nor its registration unit's)";
     },
     [](Options& o, std::string v) -> std::optional<std::string> { return o.Package = std::move(v), std::nullopt; }},
    {"", "--replace", "", nullptr, true, false,
     [] {
         return Str("with -o: write over the files that exist, edited or not, and keep their new base. Without it, "
                    "a file written before (its base kept in .wrenfold/ beside it) is merged with the user's edits, "
                    "and one without a kept base is refused");
     },
     [](Options& o, std::string) -> std::optional<std::string> { return o.Replace = true, std::nullopt; }},
    {"", "--conflict-markers", "", nullptr, true, false,
     [] {
         return Str("with -o: when the merge conflicts, write the files with both sides of each conflicting region "
                    "between <<<<<<< mine, ======= and >>>>>>> new lines");
     },
     [](Options& o, std::string) -> std::optional<std::string> { return o.ConflictMarkers = true, std::nullopt; }},
    {"", "--ancestors", "", nullptr, false, false,
     [] {
         return Str("print the ancestor table of the target's class library instead of writing a unit: one class "
                    "a line, its name, unit and kind (component, control, windowed control, not a component, "
                    "form-like), separated by tabs; no component file is read");
     },
     [](Options& o, std::string) -> std::optional<std::string> { return o.ListAncestors = true, std::nullopt; },
     true},
    {"", "--check", "", nullptr, false, false,
     [] {
         return "check FILE, a component file or a unit (.pas), instead of writing a unit: compile the unit (and "
                "its registration unit) with the installed Free Pascal against the installed LCL in a temporary "
                "folder, then create the component on a form, read every published property and stream it out and "
                "back as created, changed and emptied, under heaptrc. Prints the compile errors (for a component "
                "file, with the type or property each came from), the values lost, the leaks and a last line with "
                "the result; exit status 0 when it passes, 1 for a fault, 4 when Free Pascal or the LCL is missing "
                "(Debian packages " + CheckPackagesText() + "). The Delphi targets are compiled with Free Pascal in "
                "Delphi mode against stand-ins for the Delphi-only units. Lazarus's no-GUI widget set is compiled "
                "once into $XDG_CACHE_HOME/wrenfold (~/.cache/wrenfold)";
     },
     [](Options& o, std::string) -> std::optional<std::string> { return o.Check = true, std::nullopt; }, true},
    {"", "--try", "", nullptr, false, false,
     [] {
         return "build a small Lazarus application that shows FILE's component (a component file or a unit) on a "
                "form, at its size, with its default values and as the form designer paints it; a component that "
                "is no control gets a form that lists its published values as read back from a stream. It is "
                "compiled with the installed Free Pascal against the installed LCL and a widget set into "
                "$XDG_CACHE_HOME/wrenfold/try/UNIT (~/.cache/wrenfold) and the program's path is printed; "
                "exit status 1 when it does not compile, 4 when a tool is missing (Debian packages " +
                TryPackagesText() + "). Lazarus only (--target lazarus, the default here)";
     },
     [](Options& o, std::string) -> std::optional<std::string> { return o.Try = true, std::nullopt; }, true},
    {"-h", "--help", "", nullptr, false, false, [] { return Str("show this text and exit"); }, nullptr},
    {"", "--version", "", nullptr, false, false, [] { return Str("show the program's version and exit"); }, nullptr},
};

// "usage: wfoldc [--author TEXT] ... COMPONENT.cpt", its groups wrapped before 100 columns.
std::string UsageText() {
    std::vector<std::string> groups;
    for (const OptionSpec& opt : kOptions) {
        if ((opt.Value.empty() && opt.Take == nullptr) || opt.OwnMode) continue;  // shown by --help itself
        std::string group = "[" + Str(opt.Short.empty() ? opt.Long : opt.Short) +
                            (opt.Value.empty() ? "" : " " + (opt.UsageValue ? opt.UsageValue() : Str(opt.Value)));
        if (opt.InsidePrevious && !groups.empty()) {
            groups.back().insert(groups.back().size() - (groups.back().ends_with("]...") ? 4 : 1), " " + group + "]");
            continue;
        }
        groups.push_back(group + "]" + (opt.Repeatable ? "..." : ""));
    }
    groups.push_back("COMPONENT.cpt");
    const std::string lead = "usage: wfoldc";
    std::string text = lead, line = lead;
    for (const std::string& group : groups) {
        if (line.size() + 1 + group.size() > 100 && line.size() > lead.size()) {
            text += "\n" + std::string(lead.size(), ' ');
            line = std::string(lead.size(), ' ');
        }
        text += " " + group;
        line += " " + group;
    }
    return text;
}

// `text` as lines of at most `width` columns, the first after `first`, the others indented by `indent`.
std::string Wrap(const std::string& first, const std::string& text, std::size_t indent, std::size_t width) {
    std::string out = first;
    std::string line = first.substr(first.rfind('\n') == std::string::npos ? 0 : first.rfind('\n') + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (line.size() > indent && line.size() + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            line = std::string(indent, ' ');
        } else if (line.size() > indent) {
            out += ' ';
            line += ' ';
        }
        out += word;
        line += word;
    }
    return out;
}

// " (lazarus: in design/ beside it)" for the targets whose design-time files have a folder of their own.
std::string DesignFoldersText() {
    std::vector<std::string> folders;
    for (const TargetRow& row : Targets())
        if (!row.RegistrationUnits.empty() && !row.DesignFolder.empty())
            folders.push_back(Str(row.Key) + ": in " + Str(row.DesignFolder) + "/ beside it");
    return folders.empty() ? std::string() : " (" + JoinWords(folders, "; ") + ")";
}

std::string HelpText() {
    constexpr std::size_t kColumn = 20, kWidth = 92;
    const std::vector<std::string> registering = KeysOf([](const TargetRow& r) { return !r.RegistrationUnits.empty(); });
    std::string text = UsageText() + "\n\n";
    std::string about =
        "Writes the Object Pascal unit of a component file, as the editor's Generate Code would write it, to "
        "standard output or to OUT.pas.";
    if (!registering.empty())
        about += " For the " + JoinWords(registering, " and ") + (registering.size() > 1 ? " targets" : " target") +
                 ", -o also writes the registration unit UNITReg.pas (Register and the About property editor) "
                 "beside OUT.pas" + DesignFoldersText() + "; an application uses only the component unit.";
    text += Wrap("", about, 0, kWidth) + "\n\n";
    for (const OptionSpec& opt : kOptions) {
        std::string label = "  " + (opt.Short.empty() ? "" : Str(opt.Short) + ", ") + Str(opt.Long);
        if (!opt.Value.empty()) label += " " + Str(opt.Value);
        if (label.size() + 2 > kColumn)
            label += "\n" + std::string(kColumn, ' ');
        else
            label.resize(kColumn, ' ');
        text += Wrap(label, opt.Help(), kColumn, kWidth) + "\n";
    }
    std::vector<std::string> encodings;
    for (const TargetRow& row : Targets())
        if (row.Utf8) encodings.push_back(Str(row.Key) + ": UTF-8");
    text += "\n" +
            Wrap("",
                 "A text not given is the editor's stored one when that is not empty. Texts are given in UTF-8 "
                 "and written in Windows-1252" +
                     (encodings.empty() ? std::string() : " (" + JoinWords(encodings, ", ") + ")") +
                     ". SOURCE_DATE_EPOCH, when set, is the moment the unit's dates show.",
                 0, kWidth) +
            "\n\nExit status:\n";
    for (const ExitStatusRow& row : kExitStatuses)
        text += Wrap("  " + std::to_string(Code(row.Status)) + "  ", Str(row.Meaning), 5, kWidth) + "\n";
    return text;
}

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "wfoldc: %s\n%s\n", reason.c_str(), UsageText().c_str());
    return Code(Exit::Usage);
}

// The command line as Options, or the action --help or --version asks for (at once, as they come),
// or the usage error's reason.
struct ParsedCommandLine {
    Options options;
    Action action = Action::Run;
    std::optional<std::string> error;
};

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
    ParsedCommandLine parsed;
    Options& options = parsed.options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
            if (options.Input) return parsed.error = "one component file only", parsed;
            options.Input = std::string(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" gives the value of an option that takes one.
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* opt = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.Long || (!s.Short.empty() && name == s.Short)) opt = &s;
        if (opt != nullptr && opt->Value.empty() && opt->Take != nullptr && !inlineValue) {
            opt->Take(options, {});  // a switch
            continue;
        }
        if (opt != nullptr && opt->Value.empty() && !inlineValue) {
            parsed.action = opt->Long == "--help" ? Action::Help : Action::Version;
            return parsed;
        }
        if (opt == nullptr || opt->Value.empty()) return parsed.error = "unknown option " + std::string(arg), parsed;
        std::string value;
        if (inlineValue) {
            value = std::string(*inlineValue);
        } else {
            if (i + 1 >= argc) return parsed.error = "option " + std::string(name) + " needs a value", parsed;
            value = argv[++i];
        }
        if (auto refused = opt->Take(options, std::move(value))) return parsed.error = std::move(refused), parsed;
    }
    return parsed;
}

// Checks what the options ask for together, before anything is read: the target's row, and what
// --package and --icon need. Gives the reason of a usage error. The package's file itself is the
// output plan's to check.
std::optional<std::string> CheckOptions(const Options& o, const TargetRow*& row) {
    if (o.ListAncestors) {
        if (o.Input || o.Output || o.Package || o.IconGiven)
            return "--ancestors takes no component file and no -o, --package or --icon";
        row = TargetOfKey(o.TargetKey ? *o.TargetKey : Str(Targets().front().Key));
        if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
        return std::nullopt;
    }
    if (o.Check && o.Try) return "--check and --try go one at a time";
    if (o.Check || o.Try) {
        const std::string name = o.Check ? "--check" : "--try";
        if (!o.Input) return name + " needs a component file or a unit";
        if (o.Output || o.Package || o.IconGiven || o.Replace || o.ConflictMarkers)
            return name + " writes no unit: it takes no -o, --package, --icon, --replace or --conflict-markers";
        const auto lazarus = KeysOf([](const TargetRow& r) { return r.Library == ClassLibrary::Lazarus; });
        row = TargetOfKey(o.TargetKey ? *o.TargetKey : o.Try ? lazarus.front() : Str(Targets().front().Key));
        if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
        if (o.Try && row->Library != ClassLibrary::Lazarus)
            return "--try builds for Lazarus only (--target " + JoinWords(lazarus, " or ") + ")";
        return std::nullopt;
    }
    if (!o.Input) return "no component file given";
    if (o.Output && o.Output->empty()) return "-o needs a file name";
    if (o.IconGiven && !o.Output) return "--icon needs -o: the icon file is written beside the unit";
#ifndef WFOLD_ICONS
    if (o.IconGiven) return "this wfoldc was built without palette icons";
#endif
    row = TargetOfKey(o.TargetKey ? *o.TargetKey : Str(Targets().front().Key));
    if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
    if ((o.Replace || o.ConflictMarkers) && !o.Output)
        return Str(o.Replace ? "--replace" : "--conflict-markers") + " needs -o";
    if (o.Replace && o.ConflictMarkers) return "--replace and --conflict-markers together: a replaced file is not merged";
    if (!o.Package) return std::nullopt;
    if (!row->WritesPackage)
        return "--package needs --target " +
               JoinWords(KeysOf([](const TargetRow& r) { return r.WritesPackage; }), " or --target ");
    if (!o.Output) return "--package needs the unit's file (-o)";
    return std::nullopt;
}

// UTF-8 to Windows-1252: a character the code page cannot hold, and every byte that is not part
// of a well-formed UTF-8 sequence, becomes '?'.
std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t u = 0;
        char32_t minimum = 0;
        if (b0 < 0x80) {
            length = 1, u = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, u = b0 & 0x1F, minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, u = b0 & 0x0F, minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, u = b0 & 0x07, minimum = 0x10000;
        }
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = (b & 0xC0) == 0x80;
            u = (u << 6) | (b & 0x3F);
        }
        ok = ok && u >= minimum && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(AnsiOf(u));
        i += length;
    }
    return out;
}

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds up to the last second of the year
// 9999 (UTC); unset or empty gives nothing. Gives the reason when the text is refused.
std::optional<std::string> ReadSourceDateEpoch(std::optional<std::time_t>& instant) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value < 0 || text[0] < '0' || text[0] > '9')
        return "SOURCE_DATE_EPOCH is not a whole number of seconds";
    // The dates of the unit have four-digit years; the local time may run some hours ahead of UTC.
    constexpr long long kLastSecondOf9999 = 253402300799;  // 9999-12-31 23:59:59 UTC
    std::tm local{};
    const auto t = static_cast<std::time_t>(value);
    if (errno == ERANGE || value > kLastSecondOf9999 || localtime_r(&t, &local) == nullptr ||
        local.tm_year + 1900 > 9999)
        return "SOURCE_DATE_EPOCH is beyond the year 9999";
    instant = t;
    return std::nullopt;
}


// The component file's three header fields.
UnitHeader FileHeader(const ReadResult& read) {
    UnitHeader header;
    header.ComponentName = read.Header.ComponentName;
    header.AncestorName = read.Header.AncestorName;
    header.PalettePage = read.Header.PalettePage;
    return header;
}

// The header fields: the component file's three, and author, e-mail and copyright from the options,
// else the editor's first-run texts replaced by the non-empty texts of its settings store, as the
// editor's start-up replaces them. Without a stored copyright, the copyright names the author the
// unit carries.
UnitHeader MakeHeader(const Options& o, const ReadResult& read, Clock& clock) {
    UnitHeader header = FileHeader(read);
    StoredSettings stored{Utf8ToAnsi(AccountFullName()), "", "", ""};
#ifdef WFOLD_SETTINGS_STORE
    if (!o.Author || !o.Email || !o.Copyright) {
        // Without the module (not installed, or no memory to load it) nothing is written: the texts
        // would not be the user's.
        ReadSettings(QtParts().SettingsKeys(), stored, [](const std::string& message) {
            std::fprintf(stderr, "wfoldc: %s\n", message.c_str());
        });
    }
#endif
    header.AuthorText = o.Author ? Utf8ToAnsi(*o.Author) : stored.Author;
    header.EmailText = o.Email ? Utf8ToAnsi(*o.Email) : stored.Email;
    header.CopyrightText = o.Copyright ? Utf8ToAnsi(*o.Copyright) : stored.Copyright;
    if (!o.Copyright && stored.Copyright.empty())
        header.CopyrightText = DefaultCopyright(clock.CurrentYear(), header.AuthorText);
    return header;
}

// Says why the component file could not be loaded: the exit status.
int LoadFailed(const std::string& input, const ReadResult& read) {
    std::fprintf(stderr, "wfoldc: %s: %s%s%s%s\n", input.c_str(), read.Message.c_str(),
                 read.Detail.empty() ? "" : " (", read.Detail.c_str(), read.Detail.empty() ? "" : ")");
    return Code(Exit::Refused);
}

// Shows what the checks found; false when there is an error (nothing is then written).
bool ShowFindings(const std::string& input, const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& f : findings)
        std::fprintf(stderr, "%s: %s%s\n", input.c_str(), f.Severity == CheckSeverity::Warning ? "warning: " : "",
                     AnsiToUtf8(FindingText(f)).c_str());
    return !HasErrors(findings);
}

bool PassesChecks(const std::string& input, const UnitHeader& header, const TDescription& description,
                  Target target, const UnitPlans& plans) {
    return ShowFindings(input, CheckUnit(header, description, target, &plans));
}

// The checks of a run, made on a second thread from Start on: while the unit's files, written
// meanwhile, are synced to the disk, which leaves the processors idle about as long on a large
// description. Their findings are shown before anything else the run says, and nothing is put in
// place, or written to standard output, until they have passed. The description and the plans are
// only read, by both threads, and outlive this.
class ChecksBeside {
public:
    ChecksBeside(const std::string& input, const UnitHeader& header, const TDescription& description, Target target,
                 const UnitPlans& plans)
        : input_(input), header_(header), description_(description), target_(target), plans_(plans) {}

    void Start() {
        if (!findings_.valid())
            findings_ = std::async(std::launch::async, [this] { return CheckUnit(header_, description_, target_, &plans_); });
    }

    // Waits for the checks (started now if they were not) and shows what they found (the first
    // time); false when there is an error.
    bool Passed() {
        if (!passed_) {
            Start();
            passed_ = ShowFindings(input_, findings_.get());
        }
        return *passed_;
    }

private:
    const std::string input_;
    const UnitHeader header_;  // a copy: the run's own header is completed meanwhile
    const TDescription& description_;
    const Target target_;
    const UnitPlans& plans_;
    std::future<std::vector<CheckFinding>> findings_;
    std::optional<bool> passed_;
};

// A region's lines as "  | text" lines, in UTF-8: the first few, then how many more there are.
std::string QuotedLines(const std::string& text, Target target) {
    std::string out;
    const std::vector<std::string_view> lines = RegionLines(text);
    for (std::size_t i = 0; i < lines.size() && i < kShownRegionLines; ++i)
        out += "    | " + (RowOf(target).Utf8 ? std::string(lines[i]) : AnsiToUtf8(lines[i])) + "\n";
    if (lines.size() > kShownRegionLines)
        out += "    \u2026 " + std::to_string(lines.size() - kShownRegionLines) + " more lines\n";
    return out;
}

// "lines 12-14" / "line 12" / "nothing, after line 11".
std::string LinesText(int first, int count) {
    if (count == 0) return "no lines, after line " + std::to_string(first - 1);
    if (count == 1) return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}

// What the merge did: the files merged and the user's lines kept, the properties the description
// added and removed since the unit's base, and every conflicting region with its lines in the user's
// file ("mine") and in the new text ("new").
void ReportMerges(const OutputResult& result, Target target) {
    for (std::size_t i = 0; i < result.Merged.size(); ++i)
        std::fprintf(stderr, "wfoldc: merged %s with your edits: %d of your lines kept\n",
                     result.Merged[i].Path.c_str(), result.KeptUserLines[i]);
    const auto listNames = [](const char* what, const std::vector<std::string>& names) {
        if (names.empty()) return;
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "wfoldc: properties %s: %s\n", what, list.c_str());
    };
    listNames("added", result.PropertiesAdded);
    listNames("removed", result.PropertiesRemoved);
    for (const DefaultChange& change : result.DefaultsChanged)
        std::fprintf(stderr, "wfoldc: %s\n", DefaultChangeText(change, RowOf(target).Utf8).c_str());
    for (const FileConflicts& file : result.Conflicts) {
        std::fprintf(stderr, "wfoldc: %s: %zu conflicting region%s%s\n", file.Path.c_str(), file.Regions.size(),
                     file.Regions.size() == 1 ? "" : "s", result.Ok() ? ", written between markers" : "");
        for (const MergeRegion& region : file.Regions) {
            std::fprintf(stderr, "  mine: %s\n%s  new: %s\n%s", LinesText(region.MineFirst, region.MineCount).c_str(),
                         QuotedLines(region.Mine, target).c_str(), LinesText(region.NewFirst, region.NewCount).c_str(),
                         QuotedLines(region.New, target).c_str());
        }
    }
}

int WriteToStandardOutput(const UnitHeader& header, const TDescription& description, Clock& clock, Target target,
                          const UnitPlans& plans) {
    bool written = true;
    GenerateUnitTo(
        header, description, description.PropertyList.Count(), clock,
        [&written](std::string_view piece) {
            if (written && std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size()) written = false;
        },
        1 << 16, target, &plans.Properties);
    if (!written || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "wfoldc: cannot write the unit to standard output. %s\n", std::strerror(errno));
        return Code(Exit::Refused);
    }
    return Code(Exit::Done);
}

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// --check: a unit file is checked as it stands, with its registration unit when one lies beside it
// (or in the target's design-time folder); a component file is checked as the unit -o would write,
// its errors mapped back to the description.
// Reads FILE for --check and --try: gives the status to exit with when it cannot be read or fails
// the description's checks.
std::optional<int> ReadCheckInput(const Options& options, const TargetRow& row, Clock& clock, CheckInput& check) {
    namespace fs = std::filesystem;
    const std::string& input = *options.Input;
    const fs::path path(input);
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check.TargetId = row.Id;
    check.UnitFolder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
    TDescription* const description = new TDescription;  // lives until the process ends
    if (extension == ".pas" || extension == ".pp") {
        if (!ReadWholeFile(input, check.UnitBytes)) {
            std::fprintf(stderr, "wfoldc: %s: cannot read the unit. %s\n", input.c_str(), std::strerror(errno));
            return Code(Exit::Refused);
        }
        check.UnitName = path.stem().string();
        const std::string regName = RegistrationUnitName(check.UnitName);
        for (const fs::path& folder : {fs::path(check.UnitFolder), fs::path(check.UnitFolder) / std::string(row.DesignFolder)})
            if (check.RegistrationName.empty() && ReadWholeFile((folder / (regName + ".pas")).string(), check.RegistrationBytes))
                check.RegistrationName = regName;
    } else {
        const ReadResult read = LoadComponentFile(input, *description);
        if (read.Status != ReadStatus::Complete) {
            return LoadFailed(input, read);
        }
        UnitHeader header = MakeHeader(options, read, clock);
        if (!PassesChecks(input, header, *description, row.Id, PlanUnit(header, *description, row.Id)))
            return Code(Exit::Refused);
        header.PaletteIcon = false;  // the icon's file is not written here
        check.UnitName = UnitNameOf(header.ComponentName);
        check.UnitBytes = EncodeForTarget(
            row.Id, GenerateUnit(header, *description, description->PropertyList.Count(), clock, row.Id));
        if (!row.RegistrationUnits.empty()) {
            check.RegistrationName = RegistrationUnitName(check.UnitName);
            check.RegistrationBytes = EncodeForTarget(row.Id, GenerateRegistrationUnit(header, row.Id));
        }
        check.Description = description;
        check.ClassName = header.ComponentName;
    }
    return std::nullopt;
}

int CheckFile(const Options& options, const TargetRow& row, Clock& clock) {
    CheckInput check;
    if (const auto status = ReadCheckInput(options, row, clock, check)) return *status;
    const CheckResult result = RunCheck(check, FindCheckTools({}));
    std::fputs(result.Report.c_str(), result.Status == CheckStatus::ToolMissing ? stderr : stdout);
    switch (result.Status) {
        case CheckStatus::Pass: return Code(Exit::Done);
        case CheckStatus::Fault:
        case CheckStatus::Cancelled: return Code(Exit::Refused);
        case CheckStatus::ToolMissing: return Code(Exit::ToolMissing);
    }
    return Code(Exit::Refused);
}

// --try: builds the try application and prints its path; the compiler's errors and a missing tool
// go to standard error.
int TryFile(const Options& options, const TargetRow& row, Clock& clock) {
    CheckInput check;
    if (const auto status = ReadCheckInput(options, row, clock, check)) return *status;
    if (check.ClassName.empty()) {
        const std::vector<std::string> classes = ComponentClassesOf(check.UnitBytes, check.RegistrationBytes);
        if (!classes.empty()) check.ClassName = classes.front();
    }
    const TryResult result = BuildTryApplication(check, FindCheckTools({}));
    if (result.Status == CheckStatus::Pass) {
        std::printf("%s\n", result.ProgramPath.c_str());
        return Code(Exit::Done);
    }
    std::fputs(result.Report.c_str(), stderr);
    return Code(result.Status == CheckStatus::ToolMissing ? Exit::ToolMissing : Exit::Refused);
}

}  // namespace

static int Run(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A write beyond the file-size limit (ulimit -f) then fails as "File too large" and is
    // reported, instead of ending the process with a part of the unit written.
    std::signal(SIGXFSZ, SIG_IGN);

    ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    switch (parsed.action) {
        case Action::Help:
            std::fputs(HelpText().c_str(), stdout);
            return Code(Exit::Done);
        case Action::Version:
            std::printf("%s\n", kVersion);
            return Code(Exit::Done);
        case Action::Run:
            break;
    }
    if (parsed.error) return UsageError(*parsed.error);
    Options& options = parsed.options;
    const TargetRow* row = nullptr;
    if (const auto refused = CheckOptions(options, row)) return UsageError(*refused);
    if (options.ListAncestors) {
        for (const TAncestorRow& a : AncestorTable(row->Library))
            std::printf("%.*s\t%.*s\t%.*s\n", int(a.Name.size()), a.Name.data(), int(a.Unit.size()), a.Unit.data(),
                        int(KindWord(a.Kind).size()), KindWord(a.Kind).data());
        return 0;
    }
    const Target target = row->Id;
    const std::string& input = *options.Input;

    std::optional<std::time_t> instant;
    if (const auto refused = ReadSourceDateEpoch(instant)) {
        std::fprintf(stderr, "wfoldc: %s\n", refused->c_str());
        return Code(Exit::Usage);
    }
    SystemClock clock = instant ? SystemClock(*instant) : SystemClock();
    if (options.Check) return CheckFile(options, *row, clock);
    if (options.Try) return TryFile(options, *row, clock);

    // Load: an empty description, loaded from the file as the editor's Open loads it. The
    // description lives until the process ends: its records are left to the operating system
    // rather than freed one by one, which would cost as much as a large load.
#ifdef WFOLD_SETTINGS_STORE
    // Qt's libraries load on a second thread, beside the load, when the settings or an icon's file
    // are wanted (anything else that wants them loads them then).
    const auto needsQtParts = [&options](const TIconPaths& icon) {
        return !options.Author || !options.Email || !options.Copyright ||
               (options.Output && (options.IconGiven || !icon.Empty()));
    };
    if (needsQtParts({})) StartLoadingQtParts();
#endif
    // Whether the unit on disk is one the user has not edited (it equals its kept base) is found out
    // on a second thread while the description loads: reading both files takes a while when they are large.
    std::shared_future<bool> unitUnedited;
    if (options.Output && !options.Replace)
        unitUnedited = std::async(std::launch::async, [path = *options.Output] {
                           return SameAsKeptBase(path);
                       }).share();
    TDescription* const description = new TDescription;
    const ReadResult read = LoadComponentFile(input, *description);
    if (read.Status != ReadStatus::Complete) {
        return LoadFailed(input, read);
    }

    // Header, then the checks, which run beside the rest: an error writes nothing. The properties'
    // plans are made once, for the checks and the writer.
#ifdef WFOLD_SETTINGS_STORE
    if (needsQtParts(description->Icon)) StartLoadingQtParts();
#endif
    const UnitPlans plans = PlanUnit(FileHeader(read), *description, target);
    UnitHeader header = MakeHeader(options, read, clock);
    ChecksBeside checks(input, header, *description, target, plans);

    // Icon: without --icon the component file's [Icon] section gives it (its paths are absolute
    // once loaded). Its files are read only when the unit goes to a file: on standard output
    // there is nowhere to write the icon's file beside it, so the unit is written without it.
#ifdef WFOLD_ICONS
    if (!options.IconGiven && options.Output && !description->Icon.Empty()) {
        if (const std::vector<std::string> missing = MissingIconFiles(description->Icon); !missing.empty()) {
            if (!checks.Passed()) return Code(Exit::Refused);
            std::fprintf(stderr, "wfoldc: %s: %s\n", input.c_str(), MissingIconMessage(missing.front()).c_str());
            return Code(Exit::Refused);
        }
        for (std::size_t i = 0; i < options.IconPaths.size(); ++i)
            options.IconPaths[i] = *description->Icon.ForSize(TIconPaths::Sizes[i]);
        options.IconGiven = true;
    }
    header.PaletteIcon = options.IconGiven;
#endif

    if (!options.Output) {
        if (!checks.Passed()) return Code(Exit::Refused);
        return WriteToStandardOutput(header, *description, clock, target, plans);
    }

    // Write: the unit and every file the plan puts beside it, together or not at all.
    OutputRequest request;
    request.TargetId = target;
    request.Header = header;
    request.Description = description;
    request.UnitClock = &clock;
    request.PropertyPlans = &plans.Properties;
    request.UnitPath = *options.Output;
    if (options.IconGiven) request.IconPaths = options.IconPaths;
#ifdef WFOLD_ICONS
    request.MakeIconFile = QtPaletteIconFile;
#endif
    if (options.Package) request.PackagePath = *options.Package;
    request.Existing = options.Replace ? ExistingFiles::Replace : ExistingFiles::Merge;
    request.ConflictMarkers = options.ConflictMarkers;
    request.BeforeSync = [&checks] { checks.Start(); };
    request.BeforeCommit = [&checks] { return checks.Passed(); };
    if (unitUnedited.valid()) request.UnitUnedited = [unitUnedited] { return unitUnedited.get(); };
    const OutputResult result = WriteOutputs(request);
    if (!checks.Passed()) return Code(Exit::Refused);
    for (const std::string& warning : result.Warnings)
        std::fprintf(stderr, "wfoldc: warning: %s\n", warning.c_str());
    switch (result.Refusal) {
        case OutputRefusal::None:
            ReportMerges(result, target);
            return Code(result.Conflicts.empty() ? Exit::Done : Exit::MergeConflict);
        case OutputRefusal::MergeConflict:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            ReportMerges(result, target);
            return Code(Exit::MergeConflict);
        case OutputRefusal::MergeToolMissing:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            return Code(Exit::ToolMissing);
        // Refused to write: the one line that says why, without the usage text, which is not at fault.
        case OutputRefusal::MergeFailed:
        case OutputRefusal::NoBase:
        case OutputRefusal::Clash:
        case OutputRefusal::UnitNameNotIdentifier:
        case OutputRefusal::PackageName:
        case OutputRefusal::PackageFolder:
        case OutputRefusal::BaseRefused:
            std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
            return Code(Exit::Usage);
        case OutputRefusal::IconUnreadable:
        case OutputRefusal::WriteFailed:
        case OutputRefusal::Withheld:  // only ever for the checks, which said why
            break;
    }
    std::fprintf(stderr, "wfoldc: %s\n", result.Message.c_str());
    return Code(Exit::Refused);
}

// A fault of the machine (no memory left, no thread to be had) ends the run with a message and exit
// status 1, as a component file that cannot be loaded does; what was being written is taken away by
// the writer on its way out.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wfoldc: %.*s (%s)\n", int(kWentWrongMessage.size()), kWentWrongMessage.data(), e.what());
        return Code(Exit::Refused);
    }
}
