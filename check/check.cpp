/*
 * Compiles a Pascal unit with Free Pascal, runs a program that creates its components, and turns
 * what the compiler, the program and heaptrc print into a report with a status. RunCheck prepares
 * Lazarus's units in the cache, writes the sources into a private folder, builds, runs and counts
 * faults; its early steps return at the first failure, the later ones add to one count.
 * BuildTryApplication uses the same helpers for compiling and for tracing errors back to the
 * description, but leaves its program in the cache for the caller. Both watch the caller's stop
 * token between their long steps.
 */
#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "check/designer_case.h"
#include "generator/targets.h"
#include "toolchain/free_pascal.h"
#include "toolchain/process.h"

#ifndef WFOLD_LAZARUS_DIR
#error "WFOLD_LAZARUS_DIR is set by the build: Lazarus's folder"
#endif
#ifndef WFOLD_HARNESS_SOURCE_DIR
#error "WFOLD_HARNESS_SOURCE_DIR is set by the build: the harness in the source tree"
#endif

namespace wfold {
namespace {

namespace fs = std::filesystem;

// The packages, in the order the message names them.
constexpr const char* kPackages[] = {"fp-compiler", "lcl-units-2.2", "lcl-nogui-2.2", "lazarus-src-2.2"};

// How long the designer's view program may run.
constexpr std::chrono::seconds kDesignerViewTime{120};

// Goes through unsigned char because std::tolower is undefined for most negative values, and an
// ANSI byte above 127 is negative where char is signed. Pascal ignores the case of names, so names
// are lowered on both sides before they are compared.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Binary mode keeps the given line ends. A file that cannot be opened leaves the stream failed, so
// the write does nothing and the result is false.
bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Finds `word` as a whole identifier, whatever its case: a hit counts when neither neighbour is a
// letter, a digit or an underscore. Cats is found in "Dogs, Cats" but not in "MyCats"; after such
// a miss the search goes on one character further. An empty word, such as the default of a
// property without one, is not found.
bool HasWord(const std::string& text, const std::string& word) {
    if (word.empty()) return false;
    const std::string t = Lower(text), w = Lower(word);
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
        const bool before = at == 0 || !isWordChar(t[at - 1]);
        const bool after = at + w.size() >= t.size() || !isWordChar(t[at + w.size()]);
        if (before && after) return true;
    }
    return false;
}

// What the check compiles against, in the order the compiler searches: the user's own units, the
// stand-ins for Delphi's, the harness (compiled into `units`, else its source), and the LCL with the
// no-GUI widget set compiled into `units` (and IdeIntf there for a Lazarus unit).
std::vector<std::string> UnitFolders(const CheckTools& tools, const FreePascal& fp, const std::string& units,
                                     const std::string& userFolder, Target target) {
    const bool lazarus = RowOf(target).Library == ClassLibrary::Lazarus;
    std::vector<std::string> folders;
    if (!userFolder.empty()) folders.push_back(userFolder);
    if (!lazarus) folders.push_back(tools.HarnessDir + "/delphi");
    // the harness compiled beside Lazarus's units, found before its source
    folders.push_back(units + "/harness");
    folders.push_back(tools.HarnessDir);
    for (std::string& f : NoGuiUnitFolders(fp, units, lazarus)) folders.push_back(std::move(f));
    return folders;
}

// The compile of `source` into `folder` (its program and its units) with the options every
// compile of the check has.
FpcBuild BuildIn(const fs::path& folder, const fs::path& source, std::vector<std::string> unitFolders) {
    // The program and its units land in one folder, so two builds that run at the same time need
    // different folders; otherwise they would overwrite each other's .ppu and .o files.
    return {.Source = source.string(),
            .Options = {"-Mdelphi", "-ve"},
            .UnitFolders = std::move(unitFolders),
            .ProgramFolder = folder.string(),
            .UnitOutputFolder = folder.string()};
}

// Reports `step` to the caller when it asked.
void Report(const CheckProgress& progress, CheckStep step) {
    if (progress.Step) progress.Step(step);
}

// Tells the caller that the compiler links, from the line where it says so ("Linking designerrun").
std::function<void(std::string_view)> LinkingReporter(const CheckProgress& progress) {
    // The returned function holds `progress` by reference and so must not outlive it. Both callers
    // pass their own parameter and wait in RunProcess until the compiler has ended.
    return [&progress](std::string_view line) {
        if (line.starts_with("Linking ")) Report(progress, CheckStep::Linking);
    };
}

// The compiler's error lines (not its closing "Compilation aborted").
std::vector<std::string> ErrorLines(const std::string& output) {
    // An error counts with a place before it, as in "Rating.pas(3,5) Error: ...", or without one,
    // as in "Error: ...". The compiler's closing summaries carry the same words and are dropped by
    // their text, so that the number of lines can serve as the number of errors in the report.
    std::vector<std::string> errors;
    for (const std::string& line : Lines(output))
        if ((line.find(" Error: ") != std::string::npos || line.find(" Fatal: ") != std::string::npos ||
             line.starts_with("Error: ") || line.starts_with("Fatal: ")) &&
            line.find("Compilation aborted") == std::string::npos && line.find(" errors compiling module") == std::string::npos &&
            line.find(" error compiling module") == std::string::npos &&
            line.find("returned an error exitcode") == std::string::npos)
            errors.push_back(line);
    return errors;
}

// "3 unfreed memory blocks : 96" and the start of the first block's call trace, or nothing when
// heaptrc found every block freed.
std::string LeakText(const HeaptrcRun& run) {
    if (run.NoLeaks()) return {};
    const std::string& heap = run.Report;
    // No report is not the same as no leaks: heaptrc writes when the program ends, so a program
    // that was killed leaves nothing to read, and that must not pass as a good result.
    if (heap.empty()) return "heaptrc wrote no report (the program did not end normally)\n";
    std::string out;
    const std::vector<std::string> lines = Lines(heap);
    // lines.size() means that no trace was found, and the second loop then does nothing. The first
    // trace is the one kept, and eight lines of it are shown at most: a trace at index 5 prints
    // indices 5 to 12.
    std::size_t trace = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("unfreed memory blocks") != std::string::npos) out += "  " + lines[i] + "\n";
        if (trace == lines.size() && lines[i].starts_with("Call trace for block")) trace = i;
    }
    for (std::size_t i = trace; i < lines.size() && i < trace + 8; ++i) out += "  " + lines[i] + "\n";
    return out;
}

// The resource files a unit brings in ({$R *.dcr}, {$R ratingbar_icon.res}): the check compiles
// without the palette icon, so each is an empty resource file in the folder.
std::vector<std::string> ResourceFilesOf(const std::string& unitText, const std::string& unitName) {
    // The white space required after R keeps the range-check switch {$R+} from matching. The
    // second group, the file name, ends at white space or at the closing brace.
    static const std::regex directive(R"(\{\$(R|RESOURCE)\s+([^}\s]+)\s*\})", std::regex::icase);
    std::vector<std::string> files;
    for (auto it = std::sregex_iterator(unitText.begin(), unitText.end(), directive); it != std::sregex_iterator();
         ++it) {
        std::string name = (*it)[2];
        // The star stands for the unit's own name: *.dcr in the unit Rating becomes Rating.dcr.
        if (name.starts_with("*")) name = unitName + name.substr(1);
        // Callers join the name to their own folder and create the file there, so a name that
        // carries a folder of its own is passed over.
        if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos) files.push_back(name);
    }
    return files;
}

// A resource file that holds no resource: the 32-byte header alone.
const std::string kEmptyResourceFile("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32);

// The try application: @UNIT@ and @CLASS@ are the unit and the component's class.
constexpr const char* kTryProgram = R"({ Shows one component as a form of an application shows it. Written by Wrenfold's wfoldc --try. }
program wfoldtry;

{$mode delphi}

uses
  Interfaces, Forms, Classes, Controls, StdCtrls, TypInfo, SysUtils, @UNIT@;

type
  { Reaches the protected SetDesigning. }
  TDesignState = class(TComponent)
  end;

function ValueText(Obj: TObject; Info: PPropInfo): string;
var
  Value: TObject;
begin
  case Info^.PropType^.Kind of
    tkInteger, tkChar, tkWChar: Result := IntToStr(GetOrdProp(Obj, Info));
    tkEnumeration, tkBool: Result := GetEnumProp(Obj, Info);
    tkSet: Result := '[' + GetSetProp(Obj, Info, False) + ']';
    tkFloat: Result := FloatToStr(GetFloatProp(Obj, Info));
    tkInt64, tkQWord: Result := IntToStr(GetInt64Prop(Obj, Info));
    tkSString, tkLString, tkAString: Result := QuotedStr(GetStrProp(Obj, Info));
    tkWString, tkUString: Result := QuotedStr(UTF8Encode(GetUnicodeStrProp(Obj, Info)));
    tkClass:
      begin
        Value := GetObjectProp(Obj, Info);
        if Value = nil then Result := 'nil' else Result := '(' + Value.ClassName + ')';
      end;
    tkMethod:
      if GetMethodProp(Obj, Info).Code = nil then Result := 'nil' else Result := '(assigned)';
  else
    Result := '(' + GetEnumName(TypeInfo(TTypeKind), Ord(Info^.PropType^.Kind)) + ')';
  end;
end;

{ Every published property of C, "Name = value" a line. }
procedure ListValues(C: TComponent; Lines: TStrings);
var
  List: PPropList;
  Count, I: Integer;
begin
  Count := GetPropList(C, List);
  try
    for I := 0 to Count - 1 do
      Lines.Add(List^[I]^.Name + ' = ' + ValueText(C, List^[I]));
  finally
    FreeMem(List);
  end;
end;

var
  Form: TForm;
  Component, ReadBack: TComponent;
  Stream: TMemoryStream;
  Memo: TMemo;
begin
  Application.Initialize;
  Application.CreateForm(TForm, Form);
  Form.Caption := '@CLASS@ (@UNIT@)';
  Form.Position := poScreenCenter;
  Component := @CLASS@.Create(Form);
  Component.Name := Copy('@CLASS@', 2, MaxInt) + '1';
  if Component is TControl then
  begin
    { on the form as the form designer shows it: its size, its defaults, its design-time painting }
    TDesignState(Component).SetDesigning(True);
    TControl(Component).SetBounds(8, 8, TControl(Component).Width, TControl(Component).Height);
    TControl(Component).Parent := Form;
    Form.ClientWidth := TControl(Component).Width + 16;
    Form.ClientHeight := TControl(Component).Height + 16;
  end
  else
  begin
    { its published values, as a form's stream gives them back }
    Stream := TMemoryStream.Create;
    try
      Stream.WriteComponent(Component);
      Stream.Position := 0;
      ReadBack := TComponentClass(Component.ClassType).Create(nil);
      Stream.ReadComponent(ReadBack);
    finally
      Stream.Free;
    end;
    Memo := TMemo.Create(Form);
    Memo.Align := alClient;
    Memo.ReadOnly := True;
    Memo.ScrollBars := ssAutoBoth;
    Memo.Parent := Form;
    Memo.Lines.Add('@CLASS@, read back from a stream:');
    ListValues(ReadBack, Memo.Lines);
    ReadBack.Free;
    Write(Memo.Lines.Text);  { and on standard output, for whoever started it }
    Flush(Output);
    Form.Width := 420;
    Form.Height := 300;
  end;
  Application.Run;
end.
)";

// The widget sets the try application can use, the first one installed: the folder of its compiled
// LCL interface, the define that names it and its Debian package.
struct WidgetSet {
    const char* Folder;
    // Reaches the compiler as an option, -dLCLgtk2 for instance, and must belong to the same
    // widget set as Folder, where the compiled interfaces unit is looked for.
    const char* Define;
    const char* Package;
};
// The order is the preference: gtk2 is taken when both are installed. TryPackagesText names
// entries 0 and 1 by index, so a third entry would also need a change there.
constexpr WidgetSet kWidgetSets[] = {{"gtk2", "LCLgtk2", "lcl-gtk2-2.2"}, {"qt5", "LCLqt5", "lcl-qt5-2.2"}};

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again and the loop ends. `from` must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string CheckPackagesText() {
    std::string text;
    for (const char* p : kPackages) text += std::string(text.empty() ? "" : ", ") + p;
    return text;
}

// Gathers paths and reports no failure itself: a compiler or cache folder that was not found shows
// as an empty string, which RunCheck and BuildTryApplication test before they use it.
CheckTools FindCheckTools(const std::string& executablePath) {
    CheckTools tools;
    tools.Fpc = FindOnPath("fpc");
    tools.LazarusDir = WFOLD_LAZARUS_DIR;
    std::error_code ec;
    fs::path exe = executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    // Two steps up from the program: /usr/bin/wfoldc leads to /usr/share/wrenfold/pascal.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "wrenfold" / "pascal";
    // One file decides for the whole folder: where DesignerView.pas is installed the harness is
    // taken from there, otherwise from the source tree. RunCheck looks for the same file before it
    // starts.
    tools.HarnessDir = fs::exists(installed / "DesignerView.pas", ec) ? installed.string() : WFOLD_HARNESS_SOURCE_DIR;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules ask, and HOME is tried
    // next. When neither serves, CacheDir stays empty and both the check and the try application
    // stop with a message.
    if (cache != nullptr && cache[0] == '/')
        tools.CacheDir = std::string(cache) + "/wrenfold";
    else if (home != nullptr && home[0] != '\0')
        tools.CacheDir = std::string(home) + "/.cache/wrenfold";
    return tools;
}

// Repeats the compiler's error lines and puts below them what in the description they come from.
// The names in the message are looked up first; when they lead nowhere, the line of the unit that
// the error points at is searched for names of types and properties. `unitName` is the file name
// with its extension, Rating.pas for instance, because it is compared with the file in the error
// line. Without a description the error lines come back alone.
std::string ExplainCompileErrors(const std::string& compilerOutput, const std::string& unitName,
                                 const std::string& unitBytes, const TDescription* description) {
    // In "Rating.pas(12,5) Error: Identifier not found" the groups are Rating, pas, 12, 5, Error
    // and the message. An error without a place does not match and gets no source.
    static const std::regex located(R"(^(\S+?)\.(pas|pp)\((\d+),(\d+)\) (Error|Fatal): (.*)$)");
    // Takes quoted identifiers and passes over other quoted text, such as the semicolon in a
    // message that one was expected.
    static const std::regex quoted("\"([A-Za-z_][A-Za-z0-9_]*)\"");
    static const std::regex missingUnit(R"(Can't find unit ([A-Za-z_][A-Za-z0-9_]*))");
    const std::vector<std::string> unitLines = Lines(unitBytes);
    std::string out;
    for (const std::string& line : ErrorLines(compilerOutput)) {
        out += "  " + line + "\n";
        std::smatch m;
        if (description == nullptr || !std::regex_match(line, m, located)) continue;
        // An error in another file, such as the harness, says nothing about the description's
        // text. File names are compared without their folders, since the compiler may print a
        // path.
        if (Lower(fs::path(m[1].str() + "." + m[2].str()).filename().string()) != Lower(unitName)) continue;
        // A copy of its own: the search for a missing unit below overwrites m, and the regex
        // iterators need the string they walk through to stay alive.
        const std::string message = m[6];
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(message.begin(), message.end(), quoted); it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1]);
        if (std::regex_search(message, m, missingUnit)) names.push_back(m[1]);
        // What names the identifier of the message, else what the error's line declares.
        std::vector<std::string> sources;
        // Keeps the order of discovery and drops repeats, so a source that two names of one
        // message lead to is listed once.
        auto add = [&sources](std::string s) {
            if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(std::move(s));
        };
        for (const std::string& name : names) {
            // A type is blamed for its own name or for a word in its definition. When the unit
            // ThingUnit cannot be found, a component type defined by ThingUnit is listed with "its
            // unit ThingUnit".
            for (const auto& t : description->NewTypeList) {
                if (Lower(t->Name) == Lower(name)) add("the type " + t->Name);
                else if (HasWord(t->Definition, name))
                    add("the type " + t->Name + " (" +
                        (t->Kind == TNewTypeKind::ntComponent ? "its unit " : "its definition names ") + name + ")");
            }
            // A property gives one reason for a name, the first that fits: its type, then its
            // default, then its bounds.
            for (const auto& p : description->PropertyList) {
                if (Lower(p->PropType) == Lower(name)) add("property " + p->Name + " (its type " + p->PropType + ")");
                else if (HasWord(p->DefaultValue, name)) add("property " + p->Name + " (its default names " + name + ")");
                else if (HasWord(p->ArraySize, name)) add("property " + p->Name + " (its bounds name " + name + ")");
            }
        }
        // The line is matched again because m may hold the result of the missing-unit search by
        // now. It matched above, so the third group holds the digits of the row.
        const std::size_t row = std::stoul(std::regex_match(line, m, located) ? m[3].str() : "0");
        // The fallback, for when no name in the message led to the description. The compiler
        // counts rows from 1, so row 12 is unitLines[11]; a row outside the text is skipped.
        if (sources.empty() && row >= 1 && row <= unitLines.size()) {
            const std::string& text = unitLines[row - 1];
            for (const auto& t : description->NewTypeList)
                if (HasWord(text, t->Name)) add("the type " + t->Name);
            // A property Size is recognised in the line by Size, FSize, GetSize or SetSize as a
            // whole word, so an error at "FSize: TFoo;" is traced to the property Size.
            for (const auto& p : description->PropertyList)
                if (HasWord(text, p->Name) || HasWord(text, "F" + p->Name) || HasWord(text, "Get" + p->Name) ||
                    HasWord(text, "Set" + p->Name))
                    add("property " + p->Name);
        }
        for (const std::string& s : sources) out += "    from " + s + "\n";
    }
    return out;
}

const char* CheckStepText(CheckStep step) {
    switch (step) {
        case CheckStep::CompilingUnit: return "compiling the unit";
        case CheckStep::CompilingRegistrationUnit: return "compiling the registration unit";
        case CheckStep::Linking: return "linking";
        case CheckStep::DesignerView: return "designer's view";
    }
    // Reached for a value outside the enumeration; the switch has no default, which lets the
    // compiler warn about a step without a text.
    return "";
}

// Whatever the outcome, the report ends with a "result:" line. Fault stands for two things: faults
// found in the unit, and a check that could not be made, for want of a cache folder for example;
// the words "not checked" tell them apart. ToolMissing means that something has to be installed or
// prepared first.
CheckResult RunCheck(const CheckInput& input, const CheckTools& tools, const CheckProgress& progress) {
    const auto start = std::chrono::steady_clock::now();
    CheckResult result;
    std::string& report = result.Report;
    // Closes the report and returns a copy of the result. It appends the last line each time it is
    // called, so it has to be the final act on a path.
    auto finish = [&](CheckStatus status, const std::string& last) {
        result.Status = status;
        result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report += last + "\n";
        return result;
    };
    // Used after the long steps and before their exit codes are judged: a process that was stopped
    // on request would otherwise look like a failed one.
    auto cancelled = [&] { return finish(CheckStatus::Cancelled, "result: not checked: cancelled"); };
    const TargetRow& row = RowOf(input.TargetId);
    const bool delphi = row.Library != ClassLibrary::Lazarus;
    report += "check of " + input.UnitName + ".pas for " + std::string(row.Title) + "\n";

    std::error_code ec;
    if (!fs::exists(fs::path(tools.HarnessDir) / "DesignerView.pas", ec))
        return finish(CheckStatus::ToolMissing,
                      "result: not checked: Wrenfold's designer's view program is not installed in " + tools.HarnessDir);
    if (tools.CacheDir.empty())
        return finish(CheckStatus::Fault, "result: not checked: no cache folder (neither XDG_CACHE_HOME nor HOME is set)");

    // Lazarus's units that the check compiles against, once into the cache (the script's lock keeps
    // two checks at a time apart).
    const std::string missing = "result: not checked: Free Pascal or the LCL is missing; install the Debian packages " +
                                CheckPackagesText();
    if (tools.Fpc.empty()) {
        report += "Free Pascal (fpc) is not on the PATH\n";
        return finish(CheckStatus::ToolMissing, missing);
    }
    // The last part of Lazarus's folder names the cache folder, so units compiled from differently
    // named installations stay apart: a LazarusDir that ends in /default uses
    // lazarus-units/default.
    const std::string units = tools.CacheDir + "/lazarus-units/" + fs::path(tools.LazarusDir).filename().string();
    FreePascal fp{.Fpc = tools.Fpc, .LazarusDir = tools.LazarusDir};
    const ProcessResult setup =
        PrepareLazarusUnits(fp, tools.HarnessDir + "/build_lazarus_units.sh", units, progress.Stop);
    if (progress.Stop.stop_requested()) return cancelled();
    // This one code means that packages are absent, so the message says what to install. Another
    // nonzero code means that the compile of Lazarus's units failed; both put the script's output
    // into the report first.
    if (setup.ExitCode == kLazarusUnitsMissing) {
        report += setup.Output;
        return finish(CheckStatus::ToolMissing, missing);
    }
    if (setup.ExitCode != 0) {
        report += setup.Output;
        return finish(CheckStatus::ToolMissing,
                      "result: not checked: Lazarus's units could not be compiled into " + units);
    }
    // Has to be set before `fp` goes to UnitFolders and FpcSpec below.
    fp.Platform = FpcPlatform(fp.Fpc, progress.Stop);

    // The private folder: the units, the program and what the compiler writes.
    std::string pattern = (fs::temp_directory_path(ec) / "wfold-check-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X characters, so it needs a writable buffer;
    // the closing zero is added by hand because the string's iterators leave it out.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return finish(CheckStatus::Fault, "result: not checked: cannot create a temporary folder");
    const fs::path folder = buffer.data();
    // Clears the private folder on the returns below, cancelled ones included. The error code
    // keeps remove_all from throwing in a destructor. It is declared before regBuild and so
    // destroyed after it: the registration compile's process object goes first, then the folder it
    // worked in.
    struct Remove {
        fs::path Folder;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(Folder, ignored);
        }
    } remove{folder};

    const std::vector<std::string> folders = UnitFolders(tools, fp, units, input.UnitFolder, input.TargetId);

    // The designer's view program (the harness, a unit of the cases, the program), which compiles the
    // unit, and beside it, at the same time and into a folder of its own, the registration unit.
    std::string cases;
    // With a description, its types and properties say what the program has to find. Without one,
    // as for a unit given by itself, the component classes are taken from the text of the unit and
    // of its registration unit.
    if (input.Description != nullptr) {
        DesignerCase c;
        c.Name = c.ClassName = input.ClassName;
        c.UnitName = input.UnitName;
        // The case holds copies of the types and properties, so the caller's description is merely
        // read.
        for (const auto& t : input.Description->NewTypeList) c.Types.push_back(*t);
        for (const auto& p : input.Description->PropertyList) {
            c.Props.push_back(*p);
            // Delphi's TypInfo reads a Comp through its methods; Free Pascal's reads 0: its values
            // are set and noted, not compared.
            if (row.PublishesCompThroughMethods && Lower(p->PropType) == "comp" &&
                !(p->GetFunction.empty() && p->SetFunction.empty()))
                c.UnreadableValues.insert(p->Name);
        }
        cases = EncodeForTarget(input.TargetId, DesignerCaseUnit(c, "WfoldCheckCases", input.TargetId));
    } else {
        cases = UndescribedCaseUnit(input.UnitName, input.UnitBytes,
                                    ComponentClassesOf(input.UnitBytes, input.RegistrationBytes), "WfoldCheckCases");
    }
    // The two compilers run at the same time and both compile the unit, so it is written once into
    // each folder and their output files do not meet.
    const fs::path program = folder / "program", design = folder / "design";
    fs::create_directories(program, ec);
    fs::create_directories(design, ec);
    const std::string unitFile = input.UnitName + ".pas", regFile = input.RegistrationName + ".pas";
    // Results of the two create_directories calls are not looked at: a folder that could not be
    // made shows here as a failed write. The chain stops at the first failure, and `design` is
    // filled when there is a registration unit.
    if (!WriteFile(program / unitFile, input.UnitBytes) || !WriteFile(program / "WfoldCheckCases.pas", cases) ||
        !WriteFile(program / "designerrun.lpr", DesignerProgram({"WfoldCheckCases"})) ||
        (!input.RegistrationName.empty() &&
         (!WriteFile(design / unitFile, input.UnitBytes) || !WriteFile(design / regFile, input.RegistrationBytes))))
        return finish(CheckStatus::Fault, "result: not checked: cannot write into " + folder.string());
    // A resource file that is not there would stop the compile. The unit is listed twice because
    // both folders hold a copy of it. A file that exists is kept, so two directives for the same
    // resource lead to one file and one note.
    for (const auto& [unit, name, dir] : {std::tuple{input.UnitBytes, input.UnitName, program},
                                          std::tuple{input.UnitBytes, input.UnitName, design},
                                          std::tuple{input.RegistrationBytes, input.RegistrationName, design}})
        for (const std::string& res : ResourceFilesOf(unit, name))
            if (!fs::exists(dir / res, ec)) {
                WriteFile(dir / res, kEmptyResourceFile);
                // The unit's resources come up for both folders; noting them for `program` alone
                // keeps the report from saying it twice.
                if (dir == program) report += "note: " + res + " is left empty: the palette icon is not checked\n";
            }
    // Stays empty without a registration unit; `reg` is then a default result that nothing below
    // reads.
    std::optional<Process> regBuild;
    if (!input.RegistrationName.empty()) {
        ProcessSpec job = FpcSpec(fp, BuildIn(design, design / regFile, folders));
        job.Stop = progress.Stop;
        regBuild.emplace(std::move(job));
        // Started here and waited for after RunProcess, which does not return until the program's
        // build has ended: this order makes the two compiles overlap.
        regBuild->Start();
        Report(progress, CheckStep::CompilingRegistrationUnit);
    }
    FpcBuild programBuild = BuildIn(program, program / "designerrun.lpr", folders);
    // Set before FpcSpec turns the build into a command. The program then reports its unfreed
    // blocks at its end, which LeakText reads; the registration unit is not run and does without.
    programBuild.Heaptrc = true;
    ProcessSpec programSpec = FpcSpec(fp, programBuild);
    programSpec.Stop = progress.Stop;
    programSpec.OnOutputLine = LinkingReporter(progress);
    Report(progress, CheckStep::CompilingUnit);
    const ProcessResult build = RunProcess(std::move(programSpec));
    // Waited for even when the program's build failed, so that one check reports the errors of
    // both files.
    const ProcessResult reg = regBuild ? regBuild->Wait() : ProcessResult{};
    if (progress.Stop.stop_requested()) return cancelled();

    // Errors in a file of the user's are theirs, mapped to the description; others are the program's.
    int faults = 0;
    // Picks the errors located in one file: for Rating.pas the line has to begin with
    // "rating.pas(" once lowered. The opening parenthesis marks the end of the file name.
    auto errorsIn = [](const std::string& output, const std::string& file) {
        std::vector<std::string> errors;
        for (const std::string& e : ErrorLines(output))
            if (Lower(e).starts_with(Lower(file) + "(")) errors.push_back(e);
        return errors;
    };
    // One file that does not compile is one fault, however many errors it has; their number goes
    // into the heading. ExplainCompileErrors gets the whole output and picks out the error lines
    // itself.
    auto reportErrors = [&](const std::string& output, const std::string& file, const std::string& bytes,
                            const std::vector<std::string>& errors) {
        ++faults;
        report += "does not compile: " + file + " (" + std::to_string(errors.size()) +
                  (errors.size() == 1 ? " error" : " errors") + ")\n";
        report += ExplainCompileErrors(output, file, bytes, input.Description);
    };
    const std::vector<std::string> unitErrors = errorsIn(build.Output, unitFile);
    // A build that failed without an error in the unit's file leaves the unit cleared: errors in
    // WfoldCheckCases.pas alone give true here, and the failure is reported further down as the
    // program's.
    const bool unitCompiles = build.ExitCode == 0 || unitErrors.empty();
    if (unitCompiles)
        report += "compiles: " + unitFile + "\n";
    else
        reportErrors(build.Output, unitFile, input.UnitBytes, unitErrors);
    if (!input.RegistrationName.empty()) {
        const std::vector<std::string> regErrors = errorsIn(reg.Output, regFile);
        // Three ways to go: it compiled, it has errors of its own, or it failed for a reason
        // outside its file. The last is a fault when the unit compiles; otherwise the unit's own
        // errors are already in the report, and a registration unit that uses it would fail with
        // it.
        if (reg.ExitCode == 0) {
            report += "compiles: " + regFile + "\n";
        } else if (!regErrors.empty()) {
            reportErrors(reg.Output, regFile, input.RegistrationBytes, regErrors);
        } else if (unitCompiles) {
            ++faults;
            report += "does not compile: " + regFile + "\n";
            for (const std::string& e : ErrorLines(reg.Output)) report += "  " + e + "\n";
        }
    }

    if (unitCompiles) {
        if (build.ExitCode != 0) {
            ++faults;
            report += "the designer's view program does not compile with the unit:\n";
            for (const std::string& e : ErrorLines(build.Output)) report += "  " + e + "\n";
        } else {
            Report(progress, CheckStep::DesignerView);
            // The heaptrc report goes to a file beside the program's folder, not into the output,
            // so the loop below sees the program's own lines. The time limit ends a component that
            // hangs while it is created or read.
            const HeaptrcRun run = RunUnderHeaptrc({.Arguments = {(program / "designerrun").string()},
                                                    .WorkingFolder = program.string(),
                                                    .Timeout = kDesignerViewTime,
                                                    .Stop = progress.Stop,
                                                    .MergeErrors = true},
                                                   (folder / "heap.txt").string());
            if (progress.Stop.stop_requested()) return cancelled();
            std::string caseLines;
            // A number, which hides the string `cases` of the outer block from here on.
            int cases = 0;
            for (const std::string& line : Lines(run.Run.Output)) {
                // The program prints one line for a case, and it passed when the line ends in ":
                // ok". The five characters of "case " are replaced: "case TRating: ok" is reported
                // as "designer's view of TRating: ok". Other lines, such as details of a mismatch,
                // are kept in their order.
                if (line.starts_with("case ")) {
                    ++cases;
                    const bool ok = line.ends_with(": ok");
                    if (!ok) ++faults;
                    caseLines += "designer's view of " + line.substr(5) + "\n";
                } else if (!line.empty()) {
                    caseLines += line + "\n";
                }
            }
            report += caseLines;
            // its status as a shell gives it: 124 when its time was up, 128 + the signal that ended it
            const int status = run.Run.ShellStatus();
            // Status 1 is not a fault of its own, since failed cases were counted line by line
            // above. Another status, 139 for signal 11 for instance, means an early stop; the lack
            // of cases is then not blamed on the unit, hence the else.
            if (status != 0 && status != 1) {
                ++faults;
                report += "the designer's view program stopped before its end (exit status " +
                          std::to_string(status) + ")\n";
            } else if (cases == 0) {
                ++faults;
                report += "designer's view: the unit declares no component class to create\n";
            }
            // Judged apart from the cases and from the exit status: a component may pass its case
            // and still leak, and a program that was stopped may add a second fault here for its
            // absent report.
            const std::string leaks = LeakText(run);
            if (leaks.empty()) {
                report += "leaks: none\n";
            } else {
                ++faults;
                report += "leaks: memory left unfreed (heaptrc):\n" + leaks;
            }
        }
    }
    if (delphi) report += "checked with Free Pascal; Delphi may differ\n";
    if (faults == 0) return finish(CheckStatus::Pass, "result: pass");
    return finish(CheckStatus::Fault,
                  "result: " + std::to_string(faults) + (faults == 1 ? " fault" : " faults") + " found");
}

}  // namespace wfold

namespace wfold {

// Takes the compiler and the LCL from the first two entries of kPackages, whose order therefore
// matters. The two after them serve the check, not the try application.
std::string TryPackagesText() {
    return std::string(kPackages[0]) + ", " + kPackages[1] + ", " + kWidgetSets[0].Package + " (or " +
           kWidgetSets[1].Package + ")";
}

// Builds the program and leaves starting it to the caller, who finds it in ProgramPath when the
// status is Pass. It uses the installed, compiled LCL with a real widget set, and a folder in the
// cache that stays after the return, since the program has to be there to run. Two units of the
// same name share that folder.
TryResult BuildTryApplication(const CheckInput& input, const CheckTools& tools, const CheckProgress& progress) {
    TryResult result;
    auto finish = [&](CheckStatus status, const std::string& last) {
        result.Status = status;
        result.Report += last + "\n";
        return result;
    };
    const std::string missing =
        "Free Pascal, the LCL or a widget set is missing; install the Debian packages " + TryPackagesText();
    if (tools.Fpc.empty()) return finish(CheckStatus::ToolMissing, "Free Pascal (fpc) is not on the PATH. " + missing);
    if (tools.CacheDir.empty())
        return finish(CheckStatus::Fault, "no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
    auto cancelled = [&] { return finish(CheckStatus::Cancelled, "cancelled"); };
    const FreePascal fp = {
        .Fpc = tools.Fpc, .LazarusDir = tools.LazarusDir, .Platform = FpcPlatform(tools.Fpc, progress.Stop)};
    // Tested before the platform is looked at: an empty platform after a stop would otherwise be
    // reported as an LCL that is not installed.
    if (progress.Stop.stop_requested()) return cancelled();
    const std::string lcl = fp.Lcl(), lazutils = fp.LazUtils();
    std::error_code ec;
    // One compiled unit of the LCL and one of LazUtils stand for the two packages; without them
    // the compile would fail later with a message less useful than the names of the packages.
    if (fp.Platform.empty() || !fs::exists(lcl + "/forms.ppu", ec) || !fs::exists(lazutils + "/lazutf8.ppu", ec))
        return finish(CheckStatus::ToolMissing, "the LCL is not installed in " + tools.LazarusDir + ". " + missing);
    const WidgetSet* ws = nullptr;
    for (const WidgetSet& w : kWidgetSets)
        if (ws == nullptr && fs::exists(fp.Lcl(w.Folder) + "/interfaces.ppu", ec)) ws = &w;
    if (ws == nullptr) return finish(CheckStatus::ToolMissing, "no widget set of the LCL is installed. " + missing);
    // The program's text creates the component by its class name, so without one there is nothing
    // to build.
    if (input.ClassName.empty()) return finish(CheckStatus::Fault, "the unit declares no component class");

    // try/<unit>/: the unit, the program, and what the compiler writes into units/
    const fs::path folder = fs::path(tools.CacheDir) / "try" / input.UnitName;
    const fs::path units = folder / "units";
    fs::create_directories(units, ec);
    // the unit is compiled again each time: its file is written anew
    for (const char* ext : {".ppu", ".o", ".rsj"}) fs::remove(units / (Lower(input.UnitName) + ext), ec);
    // For the class TRating in the unit Rating, the program uses Rating, creates TRating and names
    // the component Rating1: its text drops the first letter of the class and adds a 1.
    const std::string program =
        ReplaceAll(ReplaceAll(kTryProgram, "@UNIT@", input.UnitName), "@CLASS@", input.ClassName);
    if (!WriteFile(folder / (input.UnitName + ".pas"), input.UnitBytes) || !WriteFile(folder / "wfoldtry.lpr", program))
        return finish(CheckStatus::Fault, "cannot write into " + folder.string());
    // A resource file left in the folder by an earlier build is used as it is; a missing one is
    // created empty so that the compile does not stop at the directive.
    for (const std::string& res : ResourceFilesOf(input.UnitBytes, input.UnitName))
        if (!fs::exists(folder / res, ec)) WriteFile(folder / res, kEmptyResourceFile);

    FpcBuild tryBuild{.Source = (folder / "wfoldtry.lpr").string(),
                      .Options = {"-Mdelphi", "-ve", std::string("-d") + ws->Define},
                      .ProgramFolder = folder.string(),
                      .UnitOutputFolder = units.string()};
    // Goes in ahead of the installed LCL's folders, and is left out when the caller named none,
    // since an empty path is no folder to search.
    if (!input.UnitFolder.empty()) tryBuild.UnitFolders.push_back(input.UnitFolder);
    for (const std::string& f : {fp.Lcl(ws->Folder), lcl, lazutils, fp.LazControls(ws->Folder)})
        tryBuild.UnitFolders.push_back(f);
    ProcessSpec job = FpcSpec(fp, tryBuild);
    job.Stop = progress.Stop;
    // `progress` is this function's parameter and RunProcess returns before it goes away, as the
    // reporter needs.
    job.OnOutputLine = LinkingReporter(progress);
    Report(progress, CheckStep::CompilingUnit);
    const ProcessResult build = RunProcess(std::move(job));
    if (progress.Stop.stop_requested()) return cancelled();
    if (build.ExitCode != 0) {
        const std::vector<std::string> errors = ErrorLines(build.Output);
        result.Report += "does not compile: " + input.UnitName + ".pas\n";
        result.Report += ExplainCompileErrors(build.Output, input.UnitName + ".pas", input.UnitBytes, input.Description);
        // When the failure left no line that counts as an error, the compiler's whole output is
        // given, so that the report still shows what happened.
        if (errors.empty()) result.Report += build.Output;
        return finish(CheckStatus::Fault, "the try application was not built");
    }
    // The compiler names the program after wfoldtry.lpr and puts it into ProgramFolder, which is
    // this folder.
    result.ProgramPath = (folder / "wfoldtry").string();
    return finish(CheckStatus::Pass, "built with the " + std::string(ws->Folder) + " widget set");
}

}  // namespace wfold
