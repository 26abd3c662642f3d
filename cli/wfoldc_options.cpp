/*
 * Turns wfoldc's arguments into Options and makes the usage and help texts, both from one static
 * table of option rows. ParseCommandLine looks an argument up in that table and lets the row's
 * Take store the value, stopping at the first error or at --help or --version. CheckOptions comes
 * after it: it tests the stored options against each other and finds the target's row. UsageText
 * and HelpText walk the same table in its order and take target names from Targets(), so the order
 * of the rows is also the order the user sees. Nothing is kept between calls; the results travel
 * in ParsedCommandLine and the row reference.
 */
#include "cli/wfoldc_options.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "model/model.h"

namespace wfold {
namespace {

// --- the exit statuses ---------------------------------------------------------------------------

// Every exit status and what it means: --help shows this table, and the README and the manual page
// give it as it stands (a test compares the page with --help).
struct ExitStatusRow {
    Exit Status;
    std::string_view Meaning;
};
// HelpText loops over these rows and does not index them by status, so their order is only the
// order of display. A status added to Exit needs a row here too, or --help will not show it.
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

// --- text made from the target table -------------------------------------------------------------

std::string Str(std::string_view text) { return std::string(text); }

// The words with `between` between them and `last` before the last one: "a, b or c".
std::string JoinWords(const std::vector<std::string>& words, std::string_view between, std::string_view last) {
    std::string out;
    // The separator goes before a word, so `last` is used exactly once when there are two words or
    // more: {a, b, c} with ", " and " or " gives "a, b or c", and {a, b} gives "a or b". One word
    // comes back bare, and an empty list gives an empty text.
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
    // A list without a match is empty, not an error, so a caller that takes front() of the result
    // must know that some row passes.
    for (const TargetRow& row : Targets())
        if (keep(row)) keys.push_back(Str(row.Key));
    return keys;
}
std::vector<std::string> AllKeys() {
    return KeysOf([](const TargetRow&) { return true; });
}

std::string IconSizesText() {
    // The sizes are read from TIconPaths::Sizes, the array --icon's Take searches, so the help and
    // the refusal name the sizes that are accepted.
    std::vector<std::string> sizes;
    for (int size : TIconPaths::Sizes) sizes.push_back(std::to_string(size));
    return JoinWords(sizes, " or ");
}

// --- the options ---------------------------------------------------------------------------------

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
    // Only adds "..." on the usage line. The parser does not look at it: an option given twice
    // simply has its Take called twice, and for a plain text option the later value replaces the
    // earlier one.
    bool Repeatable;
    // A function and not a text, because several helps are put together from the target table;
    // that table is read when the help is asked for, not while this static table is set up.
    std::string (*Help)();
    // Sets the value; gives the reason when it is refused.
    std::optional<std::string> (*Take)(Options& options, std::string value);
    // A mode of its own (--ancestors reads no component file): not on the usage line of a unit.
    bool OwnMode = false;
};

// The order of the rows matters: a row with InsidePrevious joins the group of the row shown before
// it, so --package, --replace and --conflict-markers must stay right behind --output. Most Take
// functions use the comma operator: the assignment runs first, then std::nullopt is the value
// returned, meaning "not refused". A row with an empty Value is a switch when it has a Take and an
// action that ends parsing when it has none.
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
         // The first row is told by its address and marked as the default. That has to agree with
         // CheckOptions, which falls back on Targets().front() when no --target is given (--try
         // has a default of its own).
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
             // A linear search in a vector keeps the file names in the order of the target table,
             // which a sorted map would not. Targets whose path comes out the same share one
             // entry, and their keys are joined with "and".
             auto it = files.begin();
             while (it != files.end() && it->first != name) ++it;
             // The insertion may move the vector's storage, so `it` is taken anew from insert
             // before the key is added through it.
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
         // The split is at the first '=', so a file name may hold more of them: "SIZE=a=b.png"
         // gives the file "a=b.png". Without any '=', the whole value lands in `size`, and the
         // npos test below refuses it before eq + 1 is used.
         const auto eq = v.find('=');
         const std::string size = v.substr(0, eq);
         std::size_t index = 0;
         while (index < TIconPaths::Sizes.size() && std::to_string(TIconPaths::Sizes[index]) != size) ++index;
         // Sizes are compared as text, so a size with a leading zero, a sign or a blank matches
         // nothing and is refused, as is an empty file name after the '='.
         if (eq == std::string::npos || index == TIconPaths::Sizes.size() || eq + 1 == v.size())
             return "--icon needs SIZE=FILE.png with SIZE " + IconSizesText();
         // `index` is a place in TIconPaths::Sizes used on IconPaths, which has three places: a
         // fourth size would need a wider array in Options. The same size given again replaces its
         // earlier file.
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

}  // namespace

// "usage: wfoldc [--author TEXT] ... COMPONENT.cpt", its groups wrapped before 100 columns.
std::string UsageText() {
    std::vector<std::string> groups;
    for (const OptionSpec& opt : kOptions) {
        // Leaves out --help and --version, which have neither a value nor a Take, and the modes
        // with a command line of their own.
        if ((opt.Value.empty() && opt.Take == nullptr) || opt.OwnMode) continue;  // shown by --help itself
        // The short name is preferred, as in "[-o OUT.pas". The closing bracket is not added yet,
        // since the two cases below place it differently.
        std::string group = "[" + Str(opt.Short.empty() ? opt.Long : opt.Short) +
                            (opt.Value.empty() ? "" : " " + (opt.UsageValue ? opt.UsageValue() : Str(opt.Value)));
        if (opt.InsidePrevious && !groups.empty()) {
            // Puts the group just before the closing bracket of the previous one, which is 1
            // character from the end, or 4 when it ends in "]...". So "[-o OUT.pas]" becomes "[-o
            // OUT.pas [--package FILE.lpk]]", and --replace next goes in behind --package, still
            // inside the brackets of -o.
            groups.back().insert(groups.back().size() - (groups.back().ends_with("]...") ? 4 : 1), " " + group + "]");
            continue;
        }
        groups.push_back(group + "]" + (opt.Repeatable ? "..." : ""));
    }
    groups.push_back("COMPONENT.cpt");
    const std::string lead = "usage: wfoldc";
    std::string text = lead, line = lead;
    for (const std::string& group : groups) {
        // `line` mirrors the last line of `text` so that its length can be measured. The second
        // test holds a break back while the line has only its lead of 13 characters; without it, a
        // group too long for any line would leave a blank line before it.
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
static std::string Wrap(const std::string& first, const std::string& text, std::size_t indent, std::size_t width) {
    std::string out = first;
    // `first` may itself hold a line break, as HelpText's long labels do. Only what follows its
    // last break stands on the line being filled, so only that is measured.
    std::string line = first.substr(first.rfind('\n') == std::string::npos ? 0 : first.rfind('\n') + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // A line no longer than `indent` has no word yet, so its first word gets neither a break
        // nor a blank before it. This needs the last line of `first` to be exactly `indent` long,
        // as HelpText pads it. A word wider than the space left on a fresh line is not split and
        // runs over. Lengths are in bytes, so a character of two bytes in UTF-8 counts as two
        // columns.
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
static std::string DesignFoldersText() {
    std::vector<std::string> folders;
    for (const TargetRow& row : Targets())
        if (!row.RegistrationUnits.empty() && !row.DesignFolder.empty())
            folders.push_back(Str(row.Key) + ": in " + Str(row.DesignFolder) + "/ beside it");
    return folders.empty() ? std::string() : " (" + JoinWords(folders, "; ") + ")";
}

std::string HelpText() {
    constexpr std::size_t kColumn = 20, kWidth = 92;
    // The targets with registration units; the sentence about UNITReg.pas is left out when there
    // are none, and its wording follows whether there is one or more.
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
        // A label needs two blanks before the help column. "  --email TEXT" is 14 long and is
        // padded to 20, with its help on the same line; "  -o, --output OUT.pas" is 22 long, so
        // the help starts on the next line after 20 blanks. Either way the last line of the label
        // is exactly kColumn long, which Wrap counts on.
        if (label.size() + 2 > kColumn)
            label += "\n" + std::string(kColumn, ' ');
        else
            label.resize(kColumn, ' ');
        text += Wrap(label, opt.Help(), kColumn, kWidth) + "\n";
    }
    // Targets with Utf8 set are listed as the exceptions to Windows-1252; when there are none, the
    // brackets go too.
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
    // The indent of 5 is the length of "  N  " with a status of one digit. A status of two digits
    // would make the first line longer than the indent, and Wrap would put one more blank before
    // the meaning.
    for (const ExitStatusRow& row : kExitStatuses)
        text += Wrap("  " + std::to_string(Code(row.Status)) + "  ", Str(row.Meaning), 5, kWidth) + "\n";
    return text;
}

int UsageError(const std::string& reason) {
    // Goes to standard error because standard output may be carrying the unit. It does not end the
    // program: the caller has to pass the returned status on.
    std::fprintf(stderr, "wfoldc: %s\n%s\n", reason.c_str(), UsageText().c_str());
    return Code(Exit::Usage);
}

// Look at `error` first, then at `action`, and only then at `options`: on an error or an action,
// parsing stops at once and `options` holds just what came before. So "--help --bogus" shows the
// help, while "--bogus --help" is a usage error. In the returns below, the comma operator sets the
// error and then gives `parsed` as the value.
ParsedCommandLine ParseCommandLine(int argc, char** argv) {
    ParsedCommandLine parsed;
    Options& options = parsed.options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" and an empty argument count as file names, and after "--" so does everything,
        // which is how a file whose name begins with '-' can be given.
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
        // Only the long names take "=value". "-o=x" is looked up whole, matches no row and is an
        // unknown option. The first '=' splits, so "--icon=SIZE=a.png" hands "SIZE=a.png" to Take,
        // and "--output=" gives an empty value, not a missing one.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* opt = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.Long || (!s.Short.empty() && name == s.Short)) opt = &s;
        // The result of Take is dropped here because the switches in the table all return
        // std::nullopt. A switch that could refuse would need its reason passed on, as is done for
        // values at the end of the loop.
        if (opt != nullptr && opt->Value.empty() && opt->Take != nullptr && !inlineValue) {
            opt->Take(options, {});  // a switch
            continue;
        }
        if (opt != nullptr && opt->Value.empty() && !inlineValue) {
            // Whatever action row is not --help comes out as Version, so a further option without
            // a value and a Take needs its own test here.
            parsed.action = opt->Long == "--help" ? Action::Help : Action::Version;
            return parsed;
        }
        // Reached by a name that is in no row, and also by a switch or action given a value, such
        // as "--replace=1": both are reported with the whole argument.
        if (opt == nullptr || opt->Value.empty()) return parsed.error = "unknown option " + std::string(arg), parsed;
        std::string value;
        if (inlineValue) {
            value = std::string(*inlineValue);
        } else {
            // The next argument is taken as the value whatever it looks like: after "-o", even
            // "--replace" or "--" is a file name. The ++i keeps the loop from reading it again as
            // an argument.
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
    // Read `row` only when std::nullopt is returned: by then every path has set it. Some errors
    // return before it is touched, and an unknown target leaves it null.
    if (o.ListAncestors) {
        if (o.Input || o.Output || o.Package || o.IconGiven)
            return "--ancestors takes no component file and no -o, --package or --icon";
        row = TargetOfKey(o.TargetKey ? *o.TargetKey : Str(Targets().front().Key));
        // The message reads *o.TargetKey, which may be empty as an optional. It is set whenever
        // the row is null only as long as TargetOfKey finds each key of the table, since the
        // default key is taken from there.
        if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
        return std::nullopt;
    }
    if (o.Check && o.Try) return "--check and --try go one at a time";
    if (o.Check || o.Try) {
        const std::string name = o.Check ? "--check" : "--try";
        if (!o.Input) return name + " needs a component file or a unit";
        if (o.Output || o.Package || o.IconGiven || o.Replace || o.ConflictMarkers)
            return name + " writes no unit: it takes no -o, --package, --icon, --replace or --conflict-markers";
        // Collected before the row is looked up because --try takes its first entry as the default
        // target, where --check takes the first row of the whole table. The table must therefore
        // keep at least one Lazarus row.
        const auto lazarus = KeysOf([](const TargetRow& r) { return r.Library == ClassLibrary::Lazarus; });
        row = TargetOfKey(o.TargetKey ? *o.TargetKey : o.Try ? lazarus.front() : Str(Targets().front().Key));
        if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
        if (o.Try && row->Library != ClassLibrary::Lazarus)
            return "--try builds for Lazarus only (--target " + JoinWords(lazarus, " or ") + ")";
        return std::nullopt;
    }
    if (!o.Input) return "no component file given";
    // An -o with an empty value still counts as given in the tests that follow, so it is turned
    // away here before they rely on it.
    if (o.Output && o.Output->empty()) return "-o needs a file name";
    if (o.IconGiven && !o.Output) return "--icon needs -o: the icon file is written beside the unit";
#ifndef WFOLD_ICONS
    // Without WFOLD_ICONS, --icon is still parsed and shown in the help; it is refused only here,
    // and a missing -o is reported first.
    if (o.IconGiven) return "this wfoldc was built without palette icons";
#endif
    row = TargetOfKey(o.TargetKey ? *o.TargetKey : Str(Targets().front().Key));
    if (row == nullptr) return "unknown target " + *o.TargetKey + " (" + JoinWords(AllKeys(), " or ") + ")";
    // When both switches are given without -o, the message names --replace; with -o, the pair is
    // refused by the next test.
    if ((o.Replace || o.ConflictMarkers) && !o.Output)
        return Str(o.Replace ? "--replace" : "--conflict-markers") + " needs -o";
    if (o.Replace && o.ConflictMarkers) return "--replace and --conflict-markers together: a replaced file is not merged";
    if (!o.Package) return std::nullopt;
    // Tested before -o, so a target that writes no package is named as the reason even when -o is
    // missing too. The keys offered come from the same WritesPackage flag that is tested.
    if (!row->WritesPackage)
        return "--package needs --target " +
               JoinWords(KeysOf([](const TargetRow& r) { return r.WritesPackage; }), " or --target ");
    if (!o.Output) return "--package needs the unit's file (-o)";
    return std::nullopt;
}

}  // namespace wfold
