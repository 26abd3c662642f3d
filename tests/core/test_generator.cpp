/*
 * Checks the Pascal units and Lazarus package texts of the generator against expected text, down
 * to single lines and their CR LF endings. Unit tests describe types and properties, run the
 * generator on a FixedClock so that date and year are known, and split the result with SplitCrLf;
 * Between and AccessorBlocks then cut out the section under test, using fixed lines of the unit as
 * markers. A change to one of those marker lines therefore breaks many tests at once. Separate
 * tests cover writing in pieces, the clock and its date format, the published-property rules, and
 * the package files and names. The tables of cases name themselves through SCOPED_TRACE, so a
 * failure tells which row it came from.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "generator/package.h"
#include "tests/fixture.h"
#include "tests/pascal/compile_cases.h"

// Designated initialisers leave the other fields at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wfold;
using test::Describe;
using test::FixedClock;
using Lines = std::vector<std::string>;

namespace {

// The inverse of SplitCrLf for well-formed text. The last line gets its CR LF as well, so {"a",
// ""} becomes "a", CR LF, CR LF, and an empty list becomes an empty string.
std::string Join(const Lines& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// Splits at CR LF; a bare CR or LF, or text after the last CR LF, is a fault of the generator.
Lines SplitCrLf(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    // Empty text never enters the loop and gives no lines at all. Text that ends in CR LF leaves
    // start equal to the size, so no extra empty line is added: "a", CR LF, CR LF gives exactly
    // "a" and "".
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // The failure is recorded without stopping, and the rest is still kept as a line, so
            // the caller's comparison can show what the unfinished line held.
            ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Steps over both characters of the line break; with a step of one, the LF would begin the
        // next line and be reported below as stray.
        start = end + 2;
    }
    // The search above looks for the pair, so a lone CR or LF stays inside a line. The text "a",
    // LF, "b", CR LF comes out as one line holding an LF, and this check reports it.
    for (const auto& l : lines)
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "stray line break in: " << l;
    return lines;
}

// Compares the whole text first and looks at single lines when that fails. The first differing
// line is named on its own, because a dump of two long units is hard to read.
void ExpectSameText(const std::string& actual, const Lines& expected) {
    const std::string want = Join(expected);
    if (actual == want) return;
    const Lines got = SplitCrLf(actual);
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string g = i < got.size() ? got[i] : "<missing>";
        const std::string w = i < expected.size() ? expected[i] : "<missing>";
        // Stops at the first difference: one line inserted or lost shifts those after it, and
        // reporting them too would bury the cause.
        if (g != w) {
            ADD_FAILURE() << "first difference at line " << i + 1 << "\n  got:  [" << g << "]\n  want: [" << w
                          << "]";
            break;
        }
    }
    // Certain to fail once reached, since equal texts returned above. It is still needed: if the
    // last CR LF alone is missing, both line lists are the same and the loop finds nothing to
    // report.
    EXPECT_EQ(actual, want);
}

// The default name fixes what the tests look for: TX gives the unit name X, the class line "  TX =
// class(TComponent)" and method headings that start with TX. Tests that pass another name must use
// markers without the class name.
UnitHeader Header(std::string componentName = "TX") {
    return UnitHeader{.ComponentName = std::move(componentName),
                      .AncestorName = "TComponent",
                      .PalettePage = "Samples",
                      .AuthorText = "Author",
                      .EmailText = "a@b.c",
                      .CopyrightText = "(c) Author"};
}

// The short way from a description to lines: default clock, default target, and a property count
// that matches the list. The count is an argument of its own in GenerateUnit and ends up in the
// "No of Properties" line. Tests that need certain clock texts or another target call GenerateUnit
// themselves.
Lines Generate(const std::vector<TNewType>& types, const std::vector<TProperty>& props,
               const UnitHeader& header = Header()) {
    FixedClock clock;
    const TDescription d = Describe(types, props);
    return SplitCrLf(GenerateUnit(header, d, props.size(), clock));
}

// The lines strictly between the first line equal to `from` and the next line equal to `to`.
Lines Between(const Lines& lines, std::string_view from, std::string_view to) {
    // Takes the first match of the opening line, which matters for lines that occur twice: "type"
    // stands in both the interface and the implementation, and the interface one is found.
    auto first = std::find(lines.begin(), lines.end(), from);
    if (first == lines.end()) {
        ADD_FAILURE() << "no line " << from;
        // An empty result could equal an expected empty section, so the failure recorded just
        // above is what keeps a lost marker from passing unnoticed.
        return {};
    }
    // The search begins after the opening line, so both markers may be the same text. With "" as
    // the closing marker, the slice ends before the first empty line, which is how one section of
    // the class is read.
    auto last = std::find(first + 1, lines.end(), to);
    // A missing closing line is reported, but the slice then runs to the end of the unit, so the
    // comparison that follows prints what was there.
    if (last == lines.end()) ADD_FAILURE() << "no line " << to << " after " << from;
    return Lines(first + 1, last);
}

// Closes the slice after "uses". Units of external components are written on a line of their own
// above this one, so the slice is empty when there are none.
constexpr std::string_view kUsesLine =
    "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DsgnIntf;";
// Must match the generated banner character for character, dashes included, or AccessorBlocks
// finds no place to start.
constexpr std::string_view kAccessorBanner =
    "{Begin Set and Get Functions and Procedures----------------------------------}";

// The Get and Set blocks: everything between the last banner and the closing two empty lines.
Lines AccessorBlocks(const Lines& lines) {
    auto banner = std::find(lines.begin(), lines.end(), kAccessorBanner);
    // Four is the banner plus the three closing lines. With exactly four, the result is an empty
    // list, as for a component without accessors; with fewer, the range below would end before it
    // begins.
    if (banner == lines.end() || lines.end() - banner < 4) {
        ADD_FAILURE() << "no accessor banner";
        return {};
    }
    // The closing lines are checked here and then cut off, so callers compare accessor blocks
    // alone. Each block brings its own leading empty line, which is why expected blocks start with
    // "".
    EXPECT_THAT(Lines(lines.end() - 3, lines.end()), testing::ElementsAre("", "", "end."));
    return Lines(banner + 1, lines.end() - 3);
}

// ---------------------------------------------------------------------------------------------

TEST(GenerateUnit, WorkedExampleIsWrittenByteForByte) {
    // The e-mail is left empty on purpose to show that its lines are still written, as "
    // e-mail: " with the trailing space and as a message line in ShowAbout.
    const UnitHeader header{.ComponentName = "TFoo",
                            .AncestorName = "TComponent",
                            .PalettePage = "Samples",
                            .AuthorText = "Author",
                            .EmailText = "",
                            .CopyrightText = "(c) 2001 Author"};
    // The description is chosen to reach many passes at once. The letters CRLF inside the record
    // definition are plain text that the generator turns into line breaks, giving two member
    // lines. Items names a Get function but no Set, so SetItems is made for it; Size asks for both
    // code samples; Caption has a text default and therefore needs DefineProperties.
    const TDescription d =
        Describe({{.Name = "TRec",
                   .Kind = TNewTypeKind::ntRecord,
                   .Definition = "    i: Integer;CRLF    s: String;CRLF"},
                  {.Name = "TThing", .Kind = TNewTypeKind::ntComponent, .Definition = "ThingUnit"}},
                 {{.Name = "Items",
                   .PropType = "String",
                   .GetFunction = "GetItems",
                   .ArraySize = "10",
                   .IsArray = true},
                  {.Name = "Size",
                   .PropType = "Integer",
                   .DefaultValue = "10",
                   .SetFunction = "SetSize",
                   .IncludeIF = true,
                   .IncludeCASE = true},
                  {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"}});
    // The expected text shows what this clock gives: the year 2001 and the same date text for both
    // readings. That makes the header date and the build date alike here; the next test tells them
    // apart.
    FixedClock clock;

    // No target is given, so this is the unit of the default one. The description is const, and
    // the cursor checks at the end of the test show that generating leaves its current entries
    // unset.
    const std::string unit = GenerateUnit(header, d, 3, clock);

    // The golden text, one line of the unit per line.
    // clang-format off
    ExpectSameText(unit, {
        "unit Foo;",
        "",
        "{--- TFoo generated by Wrenfold version 1.0 ---",
        "",
        "    (c) 2001 Author",
        "    All rights reserved.",
        "    e-mail: ",
        "",
        "Date: 05/03/2001 14:30:00",
        "No of Properties: 3",
        "",
        "--- end header ---}",
        "",
        "interface",
        "",
        "uses",
        "  ThingUnit, ",
        "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DsgnIntf;",
        "",
        "{const}",
        "",
        "type",
        "  TRec = record",
        "    i: Integer;",
        "    s: String;",
        "  end;",
        "",
        "  {--- TThing is defined externally ---}",
        "",
        "  TFoo = class(TComponent)",
        "  private",
        "    FAbout: string;",
        "    FItems: Array[0..10] of String;",
        "    FSize: Integer;",
        "    FCaption: String;",
        "    Function GetItems(Index: Integer): String;",
        "    Procedure SetItems(Index: Integer; Value: String);",
        "    Procedure SetSize(Value: Integer);",
        "    Procedure WriteEmptyString(Writer: TWriter);",
        "",
        "  protected",
        "    Procedure DefineProperties(Filer: TFiler); override;",
        "",
        "  public",
        "    Constructor Create(AOwner: TComponent); override;",
        "    Destructor Destroy; override;",
        "    procedure ShowAbout;",
        "    {array properties cannot be published}",
        "    Property Items[Index: Integer]: String read GetItems write SetItems;",
        "",
        "  published",
        "    Property About: string read FAbout write FAbout stored False;",
        "    Property Size: Integer read FSize write SetSize default 10;",
        "    Property Caption: String read FCaption write FCaption;",
        "",
        "  end;",
        "",
        "procedure Register;",
        "",
        "resourcestring",
        "  CompanyName = 'Author';",
        "  ProductName = 'TFoo';",
        "  Version = 'Version 0.99';",
        "  Copyright = '(c) 2001 Author';",
        "",
        "implementation",
        "",
        "type",
        "  TAboutProperty = class(TPropertyEditor)",
        "  public",
        "    procedure Edit; override;",
        "    function GetAttributes: TPropertyAttributes; override;",
        "    function GetValue:string; override;",
        "  end;",
        "",
        "procedure Register;",
        "begin",
        "  RegisterComponents('Samples', [TFoo]);",
        "{register the \"About\" property editor}",
        "  RegisterPropertyEditor(TypeInfo(String), TFoo, 'About', TAboutProperty);",
        "end;",
        "",
        "{About bits and pieces:------------------------------------------------------}",
        "procedure TAboutProperty.Edit;",
        "{call the \"About\" dialog window when clicking on ... in the Object Inspector}",
        "begin",
        "  TFoo(GetComponent(0)).ShowAbout;",
        "end;",
        "",
        "function TAboutProperty.GetAttributes: TPropertyAttributes;",
        "{set up to display a string in the Object Inspector}",
        "begin",
        "  GetAttributes := [paDialog, paReadOnly];",
        "end;",
        "",
        "function TAboutProperty.GetValue: String;",
        "{set string to appear in the Object Inspector}",
        "begin",
        "  GetValue := '(About)';",
        "end;",
        "",
        "procedure TFoo.ShowAbout;",
        "var",
        "  Msg: string;",
        "begin",
        "  Msg := 'TFoo version 0.99' + #10;",
        "  Msg := Msg + 'Copyright \xA9 2001 Author' + #10;",
        "  Msg := Msg + 'e-mail: ' + #10;",
        "  Msg := Msg + 'Build date: 05/03/2001 14:30:00' + #10;",
        "  ShowMessage(Msg);",
        "end;",
        "",
        "{End About bits and pieces:--------------------------------------------------}",
        "",
        "{Constructor and Destructor:-------------------------------------------------}",
        "Constructor TFoo.Create(AOwner:TComponent);",
        "{var}",
        "",
        "begin",
        "{First call the ancestor:}",
        "  inherited Create(AOwner);",
        "",
        "{we insert the default values that cannot be \"defaulted\":}",
        "  FSize := 10;",
        "  FCaption := 'abc';",
        "",
        "{Put your own initialisation (memory allocation, etc) here:}",
        "",
        "end;",
        "",
        "Destructor TFoo.Destroy;",
        "begin",
        "{Put your de-allocation, etc, here:}",
        "",
        "",
        "{then call ancestor:}",
        "  inherited Destroy;",
        "end;",
        "",
        "Procedure TFoo.DefineProperties(Filer: TFiler);",
        "{'' and 0 are never streamed for a published property: they are written here, by its name}",
        "begin",
        "  inherited DefineProperties(Filer);",
        "  Filer.DefineProperty('Caption', nil, WriteEmptyString, FCaption = '');",
        "end;",
        "",
        "Procedure TFoo.WriteEmptyString(Writer: TWriter);",
        "begin",
        "  Writer.WriteString('');",
        "end;",
        "",
        "{End Constructor and Destructor:---------------------------------------------}",
        "",
        "{Begin Set and Get Functions and Procedures----------------------------------}",
        "",
        "Function TFoo.GetItems(Index: Integer): String;",
        "{var}",
        "",
        "begin",
        "{replace the following line with your own code:}",
        "  GetItems := FItems[Index];",
        "end;",
        "",
        "Procedure TFoo.SetItems(Index: Integer; Value: String);",
        "{var}",
        "",
        "begin",
        "{replace the following lines with your own code:}",
        "  FItems[Index] := Value;",
        "end;",
        "",
        "Procedure TFoo.SetSize(Value: Integer);",
        "{var}",
        "",
        "begin",
        "{replace the following lines with your own code:}",
        "  FSize := Value;",
        "{----or you may wish to use an IF:",
        "  if ((Value > 1) and (Value < 99)) then",
        "  begin",
        "    FSize := Value;",
        "  end",
        "  else",
        "  begin",
        "    ShowMessage('Put Rude Message here !')",
        "  end;}",
        "{----or you may wish to use a CASE:",
        "  case Value of",
        "    1,2,3: ShowMessage('Too Small !');",
        "    4..11:  FSize := Value;",
        "    12: ShowMessage('Too Big !');",
        "    else",
        "      ShowMessage('Invalid Value !');",
        "  end;}",
        "end;",
        "",
        "",
        "end.",
    });
    // clang-format on
    // The generator walks the lists with cursors of its own.
    EXPECT_EQ(d.CurrentProperty, nullptr);
    EXPECT_EQ(d.CurrentNewType, nullptr);
}

TEST(GenerateUnit, YearReadOnceAndClockReadForEachOfItsTwoLines) {
    UnitHeader header = Header();
    header.AuthorText = "Ann";
    header.CopyrightText = "(c) 2042 Somebody else";
    // The texts are handed out in order: the first goes to the header comment, the second to the
    // build date in ShowAbout. The generator therefore has to write the header before the About
    // code, with no further reading in between.
    FixedClock clock(1999, {"first reading", "second reading"});
    const Lines lines = SplitCrLf(GenerateUnit(header, Describe({}, {}), 0, clock));

    // The counters catch a reading whose result is thrown away, which the text alone could not
    // show.
    EXPECT_EQ(clock.YearReads, 1);
    EXPECT_EQ(clock.TextReads, 2u);
    EXPECT_THAT(lines, testing::Contains("Date: first reading"));
    EXPECT_THAT(lines, testing::Contains("  Msg := Msg + 'Build date: second reading' + #10;"));
    // The About box names the year of generation and the author, not the copyright field.
    EXPECT_THAT(lines, testing::Contains("  Msg := Msg + 'Copyright \xA9 1999 Ann' + #10;"));
}

// With no types and no properties, each optional section must vanish without leaving an empty line
// or a half-written one behind. The checks look at the line right after a fixed line, where the
// first optional one would stand.
TEST(GenerateUnit, EmptyDescriptionLeavesEveryPassOut) {
    const Lines lines = Generate({}, {});
    auto after = [&](std::string_view line) {
        auto it = std::find(lines.begin(), lines.end(), line);
        return it != lines.end() && it + 1 != lines.end() ? *(it + 1) : std::string("<none>");
    };
    EXPECT_THAT(lines, testing::Contains("No of Properties: 0"));
    EXPECT_EQ(after("uses"), kUsesLine);
    EXPECT_EQ(after("type"), "  TX = class(TComponent)");
    // The empty line directly after FAbout means that neither fields nor accessor declarations
    // were written.
    EXPECT_EQ(after("    FAbout: string;"), "");
    EXPECT_EQ(after("    Property About: string read FAbout write FAbout stored False;"), "");
    // The section for default values keeps its one separating empty line even when there is
    // nothing to set.
    EXPECT_THAT(Between(lines, "{we insert the default values that cannot be \"defaulted\":}",
                        "{Put your own initialisation (memory allocation, etc) here:}"),
                testing::ElementsAre(""));
    EXPECT_THAT(AccessorBlocks(lines), testing::IsEmpty());
}

TEST(GenerateUnit, UnitNameIsCharactersTwoToHundredOfTheComponentName) {
    // 150 characters: one T, 99 times a and 50 times b. Counted from one, characters 2 to 100 are
    // exactly the 99 letters a, so a single b in the unit name would show that the limit is off by
    // one.
    const std::string long150 = "T" + std::string(99, 'a') + std::string(50, 'b');
    // The first character is dropped whatever it is. For " TFoo" that is the space, so the T stays
    // and the unit is TFoo. An empty name and a single T both leave nothing, and the line is then
    // "unit ;".
    const struct {
        std::string componentName, firstLine;
    } cases[] = {
        {"", "unit ;"},
        {"T", "unit ;"},
        {"TX", "unit X;"},
        {" TFoo", "unit TFoo;"},
        {"T" + std::string(99, 'a'), "unit " + std::string(99, 'a') + ";"},
        {long150, "unit " + std::string(99, 'a') + ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.componentName);
        const Lines lines = Generate({}, {}, Header(c.componentName));
        // Guards the index below: without lines, lines[0] would read past the end. An ASSERT
        // leaves the whole test, so the remaining cases are not run either.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.firstLine);
        // The cut applies to the unit name alone; the product name keeps all 150 characters of the
        // longest case.
        EXPECT_THAT(lines, testing::Contains("  ProductName = '" + c.componentName + "';"));
    }
}

// A type can leave traces in two places, the line of extra units and the type section, so each
// case states both. A component adds its unit to the first and just a comment to the second; sets,
// enumerations, records and other definitions appear in the second alone.
TEST(GenerateUnit, TypePassByKind) {
    using K = TNewTypeKind;
    // The rows fill TNewType by position: name, kind, definition. For a component the definition
    // is the name of its unit. It is trimmed and compared without regard to case, so " CLASSES "
    // counts as the Classes already on the fixed line and adds nothing, while "aunit" after
    // "AUnit" is dropped as a repeat.
    const struct {
        const char* what;
        std::vector<TNewType> types;
        Lines unitsLines;  // between "uses" and the fixed uses line
        // An empty line follows each declaration, which is why the lists end in "". In a record
        // definition the token CRLF ends a line: two members with or without a final token give
        // two lines, "a: Byte;CRLFCRLF" gives a member and an empty line, and an empty definition
        // gives no member lines.
        Lines typeLines;   // between "type" and the class line
    } cases[] = {
        {"set", {{"TChars", K::ntSet, "'1'..'z'"}}, {}, {"  TChars = set of '1'..'z';", ""}},
        {"enumerated",
         {{"TPets", K::ntEnumerated, "Dogs, Cats, Horses"}},
         {},
         {"  TPets = (Dogs, Cats, Horses);", ""}},
        {"something else",
         {{"TAlias", K::ntSomethingElse, "array[0..3] of Byte"}},
         {},
         {"  TAlias = array[0..3] of Byte;", ""}},
        {"component",
         {{"TThing", K::ntComponent, "AUnit"}},
         {"  AUnit, "},
         {"  {--- TThing is defined externally ---}", ""}},
        {"component without unit",
         {{"TThing", K::ntComponent, ""}},
         {},
         {"  {--- TThing is defined externally ---}", ""}},
        {"component with a blank unit",
         {{"TThing", K::ntComponent, "  "}},
         {},
         {"  {--- TThing is defined externally ---}", ""}},
        {"unit of the fixed line, in any case",
         {{"TColor", K::ntComponent, "Graphics"},
          {"TForm", K::ntComponent, "forms"},
          {"TList", K::ntComponent, " CLASSES "}},
         {},
         {"  {--- TColor is defined externally ---}", "", "  {--- TForm is defined externally ---}", "",
          "  {--- TList is defined externally ---}", ""}},
        {"each unit once, the first spelling kept",
         {{"TA", K::ntComponent, "AUnit"},
          {"TB", K::ntComponent, "BUnit"},
          {"TC", K::ntComponent, "aunit"},
          {"TD", K::ntComponent, ""},
          {"TE", K::ntComponent, "BUnit"},
          {"TF", K::ntComponent, "Dialogs"}},
         {"  AUnit, BUnit, "},
         {"  {--- TA is defined externally ---}", "", "  {--- TB is defined externally ---}", "",
          "  {--- TC is defined externally ---}", "", "  {--- TD is defined externally ---}", "",
          "  {--- TE is defined externally ---}", "", "  {--- TF is defined externally ---}", ""}},
        {"record as the dialog suggests",
         {{"TRec", K::ntRecord, "    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF"}},
         {},
         {"  TRec = record", "    i: Integer;", "    s: String;", "    d: Double;", "    {etc;}", "  end;",
          ""}},
        {"record without the last token",
         {{"TRec", K::ntRecord, "  a: Byte;CRLF b: Word;"}},
         {},
         {"  TRec = record", "  a: Byte;", " b: Word;", "  end;", ""}},
        {"record with an empty member line",
         {{"TRec", K::ntRecord, "a: Byte;CRLFCRLF"}},
         {},
         {"  TRec = record", "a: Byte;", "", "  end;", ""}},
        {"empty record", {{"TRec", K::ntRecord, ""}}, {}, {"  TRec = record", "  end;", ""}},
        {"mixed, in list order",
         {{"TA", K::ntComponent, "AUnit"}, {"TS", K::ntSet, "Byte"}, {"TB", K::ntComponent, "BUnit"}},
         {"  AUnit, BUnit, "},
         {"  {--- TA is defined externally ---}", "", "  TS = set of Byte;", "",
          "  {--- TB is defined externally ---}", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = Generate(c.types, {});
        // The units line ends in a comma and a space because the fixed line continues the same
        // Pascal list. If it were written with no unit to name, the list would start with a comma.
        EXPECT_EQ(Between(lines, "uses", kUsesLine), c.unitsLines);
        // Comparing the whole slice, not single lines, also checks the order: types come out in
        // list order, with components in between the others.
        EXPECT_EQ(Between(lines, "type", "  TX = class(TComponent)"), c.typeLines);
    }
}

// Where each property is declared (published, or public after the line that says why), its
// directives and its constructor line, in the Delphi 1-5 unit.
TEST(GenerateUnit, DeclarationAndConstructorDefault) {
    // The reason stands as a Pascal comment directly above the property it applies to, so it is
    // the first of the expected public lines of an array.
    const std::string kArray = "    {array properties cannot be published}";
    // Each row is generated as the only property of a component, so the slices hold nothing from a
    // neighbour. An empty list means that the section must not mention the property at all.
    const struct {
        TProperty prop;
        std::string field;
        // A property appears in one of the first two lists and not in both. The third shows that a
        // default which gets no directive is still set: Ratio has no "default 1.5", yet the
        // constructor assigns 1.5. ArraySize is the upper bound, so "4" gives Array[0..4], five
        // elements, and a loop from 0 to 4.
        Lines publicLines, publishedLines, constructorLines;
    } cases[] = {
        {{.Name = "Size", .PropType = "Integer", .DefaultValue = "10"},
         "    FSize: Integer;",
         {},
         {"    Property Size: Integer read FSize write FSize default 10;"},
         {"  FSize := 10;"}},
        {{.Name = "Flag", .PropType = "Boolean", .DefaultValue = "True"},
         "    FFlag: Boolean;",
         {},
         {"    Property Flag: Boolean read FFlag write FFlag default True;"},
         {"  FFlag := True;"}},
        {{.Name = "Ch", .PropType = "WideChar", .DefaultValue = "'x'"},
         "    FCh: WideChar;",
         {},
         {"    Property Ch: WideChar read FCh write FCh default 'x';"},
         {"  FCh := 'x';"}},
        {{.Name = "P", .PropType = "Pointer", .DefaultValue = "nil"},
         "    FP: Pointer;",
         {"    {Pointer properties cannot be published}", "    Property P: Pointer read FP write FP;"},
         {},
         {"  FP := nil;"}},
        // A default of blanks alone is no default: no directive, no constructor line, no loop.
        {{.Name = "Blank", .PropType = "BYTE", .DefaultValue = " "},
         "    FBlank: BYTE;",
         {},
         {"    Property Blank: BYTE read FBlank write FBlank;"},
         {}},
        {{.Name = "Tabbed", .PropType = "Boolean", .DefaultValue = " \t "},
         "    FTabbed: Boolean;",
         {},
         {"    Property Tabbed: Boolean read FTabbed write FTabbed;"},
         {}},
        {{.Name = "Blanks", .PropType = "Integer", .DefaultValue = "  ", .ArraySize = "3", .IsArray = true},
         "    FBlanks: Array[0..3] of Integer;",
         {kArray, "    Property Blanks[Index: Integer]: Integer read GetBlanks write SetBlanks;"},
         {},
         {}},
        // An array property is public, reads and writes through accessors made for it, and its
        // default goes to every element.
        {{.Name = "Sizes", .PropType = "Integer", .DefaultValue = "10", .ArraySize = "4", .IsArray = true},
         "    FSizes: Array[0..4] of Integer;",
         {kArray, "    Property Sizes[Index: Integer]: Integer read GetSizes write SetSizes;"},
         {},
         {"  for I := 0 to 4 do FSizes[I] := 10;"}},
        {{.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"},
         "    FCaption: String;",
         {},
         {"    Property Caption: String read FCaption write FCaption;"},
         {"  FCaption := 'abc';"}},
        {{.Name = "Names",
          .PropType = "String",
          .DefaultValue = "'abc'",
          .ArraySize = "MaxNames",
          .IsArray = true},
         "    FNames: Array[0..MaxNames] of String;",
         {kArray, "    Property Names[Index: Integer]: String read GetNames write SetNames;"},
         {},
         {"  for I := 0 to MaxNames do FNames[I] := 'abc';"}},
        {{.Name = "Ratio", .PropType = "Double", .DefaultValue = "1.5"},
         "    FRatio: Double;",
         {},
         {"    Property Ratio: Double read FRatio write FRatio;"},
         {"  FRatio := 1.5;"}},
        // A type the description does not declare gets no directive.
        {{.Name = "Pet", .PropType = "TPets", .DefaultValue = "Cats"},
         "    FPet: TPets;",
         {},
         {"    Property Pet: TPets read FPet write FPet;"},
         {"  FPet := Cats;"}},
        // Type names in any case, as Pascal reads them: the directive is that of the built-in type.
        {{.Name = "Low", .PropType = "integer", .DefaultValue = "3"},
         "    FLow: integer;",
         {},
         {"    Property Low: integer read FLow write FLow default 3;"},
         {"  FLow := 3;"}},
        {{.Name = "B1", .PropType = "byte", .DefaultValue = "1"},
         "    FB1: byte;",
         {},
         {"    Property B1: byte read FB1 write FB1 default 1;"},
         {"  FB1 := 1;"}},
        {{.Name = "B2", .PropType = "Byte", .DefaultValue = "2"},
         "    FB2: Byte;",
         {},
         {"    Property B2: Byte read FB2 write FB2 default 2;"},
         {"  FB2 := 2;"}},
        {{.Name = "B3", .PropType = "BYTE", .DefaultValue = "3"},
         "    FB3: BYTE;",
         {},
         {"    Property B3: BYTE read FB3 write FB3 default 3;"},
         {"  FB3 := 3;"}},
        {{.Name = "W", .PropType = "word", .DefaultValue = "4"},
         "    FW: word;",
         {},
         {"    Property W: word read FW write FW default 4;"},
         {"  FW := 4;"}},
        {{.Name = "Lit", .PropType = " boolean ", .DefaultValue = "True"},
         "    FLit:  boolean ;",
         {},
         {"    Property Lit:  boolean  read FLit write FLit default True;"},
         {"  FLit := True;"}},
        {{.Name = "Amount", .PropType = "DOUBLE", .DefaultValue = "2.5"},
         "    FAmount: DOUBLE;",
         {},
         {"    Property Amount: DOUBLE read FAmount write FAmount;"},
         {"  FAmount := 2.5;"}},
        {{.Name = "Text", .PropType = "String"},
         "    FText: String;",
         {},
         {"    Property Text: String read FText write FText;"},
         {}},
        {{.Name = "A", .PropType = "Integer", .GetFunction = "GetA"},
         "    FA: Integer;",
         {},
         {"    Property A: Integer read GetA write FA;"},
         {}},
        {{.Name = "B", .PropType = "Integer", .SetFunction = "SetB"},
         "    FB: Integer;",
         {},
         {"    Property B: Integer read FB write SetB;"},
         {}},
        {{.Name = "C",
          .PropType = "Char",
          .DefaultValue = "'c'",
          .GetFunction = "ReadC",
          .SetFunction = "WriteC",
          .ArraySize = "2",
          .IsArray = true},
         "    FC: Array[0..2] of Char;",
         {kArray, "    Property C[Index: Integer]: Char read ReadC write WriteC;"},
         {},
         {"  for I := 0 to 2 do FC[I] := 'c';"}},
    };
    // The type is written as typed but judged without outer spaces and case. " boolean " keeps its
    // spaces in "FLit:  boolean ;" and still gets "default True", as Boolean does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop.Name);
        const Lines lines = Generate({}, {c.prop});
        // Looks for the field among the lines instead of comparing the list, since declarations of
        // accessors share this slice for rows that have them.
        EXPECT_THAT(Between(lines, "    FAbout: string;", ""), testing::Contains(c.field));
        EXPECT_EQ(Between(lines, "    procedure ShowAbout;", ""), c.publicLines);
        EXPECT_EQ(Between(lines, "    Property About: string read FAbout write FAbout stored False;", ""),
                  c.publishedLines);
        // The empty line that ends the constructor section belongs to the slice, so it is added
        // here once instead of in each row.
        Lines ctor = c.constructorLines;
        ctor.push_back("");
        EXPECT_EQ(Between(lines, "{we insert the default values that cannot be \"defaulted\":}",
                          "{Put your own initialisation (memory allocation, etc) here:}"),
                  ctor);
        // The loop's variable is declared only when a loop needs it.
        const bool loop = std::any_of(c.constructorLines.begin(), c.constructorLines.end(),
                                      [](const std::string& line) { return line.starts_with("  for I := "); });
        // With a loop the heading is followed by a real var section with I; otherwise by "{var}",
        // which Pascal reads as a comment. A declaration without a loop would fail here, and so
        // would a loop without its declaration.
        EXPECT_EQ(Between(lines, "Constructor TX.Create(AOwner:TComponent);", ""),
                  (loop ? Lines{"var", "  I: Integer;"} : Lines{"{var}"}));
    }
}

// Why a property cannot be published, for each kind of type the description can give it.
TEST(WhyNotPublished, NamesTheTypesThatCannotBePublished) {
    using K = TNewTypeKind;
    // The list refers to itself by name: TPetSet is a set of TPets, TRecAlias stands for TRec. The
    // answers below therefore depend on looking names up, not just on the definition of the one
    // type asked about.
    TNewTypeList types;
    // Append takes ownership through a unique_ptr, so each entry is copied from the temporary
    // vector, which lives until the loop ends.
    for (const TNewType& t : std::vector<TNewType>{
             {"TPets", K::ntEnumerated, "Dogs, Cats, Horses"},
             {"TPetSet", K::ntSet, "TPets"},
             {"TValued", K::ntEnumerated, "vOne = 1, vFive = 5"},
             {"TValuedSet", K::ntSet, "TValued"},
             {"TBigValued", K::ntEnumerated, "bLow, bHigh = 32"},
             {"TBigSet", K::ntSet, "TBigValued"},
             {"TChars", K::ntSet, "'a'..'z'"},
             {"TCharSet", K::ntSet, "Char"},
             {"THashes", K::ntSet, "#0..#31"},
             {"TSmall", K::ntSet, "0..31"},
             {"TWide", K::ntSet, "1..32"},
             {"TByteSet", K::ntSet, "Byte"},
             {"TPercent", K::ntSomethingElse, "0..100"},
             {"TPercents", K::ntSet, "TPercent"},
             {"TInline", K::ntSet, "(iA, iB)"},
             {"TOther", K::ntSet, "TExternalEnum"},
             {"TRec", K::ntRecord, "    i: Integer;CRLF"},
             {"TArr", K::ntSomethingElse, "array[0..3] of Byte"},
             {"TPacked", K::ntSomethingElse, "packed array[0..3] of Byte"},
             {"TRecAlias", K::ntSomethingElse, "TRec"},
             {"TPtr", K::ntSomethingElse, "^Integer"},
             {"TSetOf", K::ntSomethingElse, "set of Char"},
             {"TAlias", K::ntSomethingElse, "Integer"},
             {"TThing", K::ntComponent, "ThingUnit"},
         })
        types.Append(std::make_unique<TNewType>(t));

    // The character reason is given even where the ordinals would fit: "#0..#31" lies within 0..31
    // but names characters, and is refused as a set of characters.
    const std::string chars = "sets of characters cannot be published";
    // The bounds decide, not the number of elements: 0..31 passes and 1..32 fails, though both
    // have 32 values. An enumeration counts by its explicit values, so a set over bLow, bHigh = 32
    // fails with two members. A name is followed to its range: TPercents is a set of TPercent,
    // 0..100, and fails.
    const std::string wide = "sets over ordinals outside 0..31 cannot be published";
    // This one depends on the target: the Delphi column has it for TValued and the Lazarus column
    // is empty. A set over the same enumeration, TValuedSet, is accepted by both.
    const std::string valued = "enumerations with explicit values have no type information in Delphi";
    // An empty reason means that the property can be published. Types that the list does not
    // declare, such as TUndeclared or the base of TOther, get an empty reason too: nothing is
    // known against them.
    const struct {
        std::string type;
        bool isArray;
        std::string delphi, lazarus;
    } cases[] = {
        {"Integer", false, "", ""},
        {"Integer", true, "array properties cannot be published", "array properties cannot be published"},
        {"Pointer", false, "Pointer properties cannot be published", "Pointer properties cannot be published"},
        {"TPets", false, "", ""},
        {"TPetSet", false, "", ""},
        {"TValued", false, valued, ""},
        {"TValuedSet", false, "", ""},
        {"TBigSet", false, wide, wide},
        {"TChars", false, chars, chars},
        {"TCharSet", false, chars, chars},
        {"THashes", false, chars, chars},
        {"TSmall", false, "", ""},
        {"TWide", false, wide, wide},
        {"TByteSet", false, wide, wide},
        {"TPercent", false, "", ""},
        {"TPercents", false, wide, wide},
        {"TInline", false, "", ""},
        {"TOther", false, "", ""},
        {"TRec", false, "record types cannot be published", "record types cannot be published"},
        {"TArr", false, "array types cannot be published", "array types cannot be published"},
        {"TPacked", false, "array types cannot be published", "array types cannot be published"},
        {"TRecAlias", false, "record types cannot be published", "record types cannot be published"},
        {"TPtr", false, "pointer types cannot be published", "pointer types cannot be published"},
        {"TSetOf", false, chars, chars},
        {"TAlias", false, "", ""},
        {"TThing", false, "", ""},
        {"TUndeclared", false, "", ""},
    };
    // One Delphi column serves two targets, so a rule that differed between Delphi5 and Delphi6
    // would need a column of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + (c.isArray ? "[]" : ""));
        // ArraySize is filled in for every row, including those that are not arrays. The flag
        // decides: Integer with a size of "3" but IsArray false is published.
        const TProperty p{.Name = "P", .PropType = c.type, .ArraySize = "3", .IsArray = c.isArray};
        EXPECT_EQ(WhyNotPublished(p, types, Target::Delphi5), c.delphi);
        EXPECT_EQ(WhyNotPublished(p, types, Target::Delphi6), c.delphi);
        EXPECT_EQ(WhyNotPublished(p, types, Target::Lazarus), c.lazarus);
    }
    // Free Pascal's type information reads a Comp only from a field.
    const std::string comp = "Comp properties are published only when read and written through the field";
    // One accessor is enough to keep a Comp from being published for Lazarus, whether it reads or
    // writes. The four rows are the four combinations, and the one with neither is the one that
    // passes.
    const struct {
        std::string get, set, lazarus;
    } comps[] = {{"", "", ""}, {"GetC", "", comp}, {"", "SetC", comp}, {"GetC", "SetC", comp}};
    for (const auto& c : comps) {
        SCOPED_TRACE(c.get + "/" + c.set);
        const TProperty p{.Name = "C", .PropType = "Comp", .GetFunction = c.get, .SetFunction = c.set};
        EXPECT_EQ(WhyNotPublished(p, types, Target::Delphi5), "");
        EXPECT_EQ(WhyNotPublished(p, types, Target::Lazarus), c.lazarus);
    }
}

// The directives that keep every value through streaming, by target: the default directive for
// enumerations and their small sets, and what keeps '' and 0 when the constructor gives another
// value.
TEST(GenerateUnit, StreamingDirectivesByTarget) {
    using K = TNewTypeKind;
    // TValued and TSmall are the two that behave differently from a plain enumeration and its set:
    // explicit values keep TValued out of the published section on Delphi, and a set over a number
    // range gets no default directive on either side.
    const std::vector<TNewType> types = {{"TPets", K::ntEnumerated, "Dogs, Cats, Horses"},
                                         {"TPetSet", K::ntSet, "TPets"},
                                         {"TValued", K::ntEnumerated, "vOne = 1, vFive = 5"},
                                         {"TSmall", K::ntSet, "0..7"}};
    // The first four are ordinals and sets, which the default directive can serve. Caption, Ratio
    // and Cost have a default that is neither empty nor zero, so '' or 0 would be lost without
    // extra code. Note has no default, and the default of Blank is spaces alone, so both need
    // nothing.
    const std::vector<TProperty> props = {
        {.Name = "Pet", .PropType = "TPets", .DefaultValue = "Cats"},
        {.Name = "Pets", .PropType = "TPetSet", .DefaultValue = "[Dogs, Horses]"},
        {.Name = "Val", .PropType = "TValued", .DefaultValue = "vFive"},
        {.Name = "Small", .PropType = "TSmall", .DefaultValue = "[1]"},
        {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'", .SetFunction = "SetCaption"},
        {.Name = "Ratio", .PropType = "Double", .DefaultValue = "1.5"},
        {.Name = "Cost", .PropType = "Currency", .DefaultValue = "9.99"},
        {.Name = "Note", .PropType = "WideString"},
        {.Name = "Blank", .PropType = "String", .DefaultValue = "  "},
    };
    // Val is absent because it moves to the public section, checked separately below. Small stays
    // published but without a directive, although it has a default.
    const Lines delphiPublished = {
        "    Property Pet: TPets read FPet write FPet default Cats;",
        "    Property Pets: TPetSet read FPets write FPets default [Dogs, Horses];",
        "    Property Small: TSmall read FSmall write FSmall;",
        "    Property Caption: String read FCaption write SetCaption;",
        "    Property Ratio: Double read FRatio write FRatio;",
        "    Property Cost: Currency read FCost write FCost;",
        "    Property Note: WideString read FNote write FNote;",
        "    Property Blank: String read FBlank write FBlank;",
    };
    // The last argument says whether there is something to write. Take Ratio, which the
    // constructor sets to 1.5: a stored 0 is not streamed by itself, so loading would bring 1.5
    // back. With FRatio = 0 the condition is true and the zero is written under the property's
    // name.
    const Lines delphiDefine = {
        "  inherited DefineProperties(Filer);",
        "  Filer.DefineProperty('Caption', nil, WriteEmptyString, FCaption = '');",
        "  Filer.DefineProperty('Ratio', nil, WriteZero, FRatio = 0);",
        "  Filer.DefineProperty('Cost', nil, WriteZero, FCost = 0);",
    };
    // Goes through the target table instead of naming targets, so a new row that uses
    // DefineProperties is tested without a change here. The target that works by stored functions
    // is checked after the loop.
    for (const TargetRow& row : Targets()) {
        if (row.KeepEmpty != EmptyValueKeeping::DefineProperties) continue;
        const Target target = row.Id;
        SCOPED_TRACE(row.Key);
        FixedClock clock(2001, {"now"});
        const Lines lines = SplitCrLf(GenerateUnit(Header(), Describe(types, props), props.size(), clock, target));
        EXPECT_EQ(Between(lines, "    Property About: string read FAbout write FAbout stored False;", ""),
                  delphiPublished);
        // Both lines are compared, the reason and the property, so the property cannot slip into
        // the public section without its explanation. It has no default directive there, though a
        // default is given.
        EXPECT_EQ(Between(lines, "    procedure ShowAbout;", ""),
                  (Lines{"    {enumerations with explicit values have no type information in Delphi}",
                         "    Property Val: TValued read FVal write FVal;"}));
        // The override is the sole line of the protected section, however many properties need it.
        EXPECT_EQ(Between(lines, "  protected", ""), Lines{"    Procedure DefineProperties(Filer: TFiler); override;"});
        // The declarations and bodies lie in different parts of the unit, so the check asks for
        // presence and not for order. One writer per kind of value is enough: Ratio and Cost share
        // WriteZero.
        EXPECT_THAT(lines, testing::IsSupersetOf({"    Procedure WriteEmptyString(Writer: TWriter);",
                                                  "    Procedure WriteZero(Writer: TWriter);",
                                                  "  Writer.WriteString('');", "  Writer.WriteFloat(0);"}));
        // The slice starts with the explanatory comment and the begin line, which the next
        // comparison skips.
        const Lines body = Between(lines, "Procedure TX.DefineProperties(Filer: TFiler);", "end;");
        // Without two lines, begin() + 2 would pass the end and the range would be invalid, so the
        // test stops here.
        ASSERT_GE(body.size(), 2u);
        EXPECT_EQ(Lines(body.begin() + 2, body.end()), delphiDefine);
    }

    FixedClock clock(2001, {"now"});
    // The same description for Lazarus, where the answer is in the property line itself: a stored
    // function decides about streaming and no DefineProperties is written.
    const Lines lines =
        SplitCrLf(GenerateUnit(Header(), Describe(types, props), props.size(), clock, Target::Lazarus));
    // Val is back among the published properties with its directive, since explicit values are no
    // obstacle here. For Caption, Ratio and Cost, "stored" names a function that the unit has to
    // supply, and "nodefault" goes with it.
    EXPECT_EQ(Between(lines, "    Property About: string read FAbout write FAbout stored False;", ""),
              (Lines{
                  "    Property Pet: TPets read FPet write FPet default Cats;",
                  "    Property Pets: TPetSet read FPets write FPets default [Dogs, Horses];",
                  "    Property Val: TValued read FVal write FVal default vFive;",
                  "    Property Small: TSmall read FSmall write FSmall;",
                  "    Property Caption: String read FCaption write SetCaption stored IsCaptionStored nodefault;",
                  "    Property Ratio: Double read FRatio write FRatio stored IsRatioStored nodefault;",
                  "    Property Cost: Currency read FCost write FCost stored IsCostStored nodefault;",
                  "    Property Note: WideString read FNote write FNote;",
                  "    Property Blank: String read FBlank write FBlank;",
              }));
    // The protected heading is still written, with an empty line directly after it.
    EXPECT_EQ(Between(lines, "  protected", ""), Lines{});
    // Searches inside the lines, so a heading, a call or a declaration that mentions the name
    // would be found.
    EXPECT_THAT(lines, testing::Not(testing::Contains(testing::HasSubstr("DefineProperties"))));
    EXPECT_THAT(Between(lines, "    FAbout: string;", ""),
                testing::IsSupersetOf({"    Function IsCaptionStored: Boolean;", "    Function IsRatioStored: Boolean;",
                                       "    Function IsCostStored: Boolean;"}));
    // The function compares with the default given in the constructor, not with zero. For a field
    // of 0 the result is True and the value is written; for 1.5 it is False, and nothing needs to
    // be written because the constructor sets 1.5 anyway.
    EXPECT_EQ(Between(lines, "Function TX.IsRatioStored: Boolean;", "end;"),
              (Lines{"begin", "  Result := FRatio <> 1.5;"}));
    // The same for text, with the default copied in as the Pascal literal it was given as, quotes
    // included.
    EXPECT_EQ(Between(lines, "Function TX.IsCaptionStored: Boolean;", "end;"),
              (Lines{"begin", "  Result := FCaption <> 'abc';"}));
}

// An array property's missing accessors are made, unless the name is another member's; each
// accessor the property line names is declared and implemented once.
TEST(GenerateUnit, ArrayPropertiesGetTheirMissingAccessors) {
    // Makes the same array property in each case, so that its two accessor names, empty or given,
    // and the property beside it are the only things that vary.
    const auto arrayOf = [](std::string get, std::string set) {
        return TProperty{.Name = "Items",
                         .PropType = "String",
                         .GetFunction = std::move(get),
                         .SetFunction = std::move(set),
                         .ArraySize = "3",
                         .IsArray = true};
    };
    // The headings as the implementation writes them, with the class name in front. Get and Set of
    // an array both take the index, and Set takes the value after it.
    const std::string getItems = "Function TX.GetItems(Index: Integer): String;";
    const std::string setItems = "Procedure TX.SetItems(Index: Integer; Value: String);";
    // When the made-up name is taken, the property falls back to its field and no accessor is
    // made. With a second property called "getitems", the line reads "read FItems write SetItems"
    // and one body is left; the comparison ignores case, as Pascal does. In the last case SetItems
    // belongs to Count, so the one body of that name takes an Integer and no index.
    const struct {
        const char* what;
        std::vector<TProperty> props;
        std::string propertyLine;
        Lines bodies;  // the accessor bodies' first lines, in order
    } cases[] = {
        {"none given",
         {arrayOf("", "")},
         "    Property Items[Index: Integer]: String read GetItems write SetItems;",
         {getItems, setItems}},
        {"Get given",
         {arrayOf("Fetch", "")},
         "    Property Items[Index: Integer]: String read Fetch write SetItems;",
         {"Function TX.Fetch(Index: Integer): String;", setItems}},
        {"Set given",
         {arrayOf("", "Store")},
         "    Property Items[Index: Integer]: String read GetItems write Store;",
         {getItems, "Procedure TX.Store(Index: Integer; Value: String);"}},
        {"name of another property, in another case",
         {arrayOf("", ""), {.Name = "getitems", .PropType = "Integer"}},
         "    Property Items[Index: Integer]: String read FItems write SetItems;",
         {setItems}},
        {"name of another accessor",
         {arrayOf("", ""), {.Name = "Count", .PropType = "Integer", .SetFunction = "SetItems"}},
         "    Property Items[Index: Integer]: String read GetItems write FItems;",
         {getItems, "Procedure TX.SetItems(Value: Integer);"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = Generate({}, c.props);
        // Compares the public section as a whole, so a second property line for the same array
        // would fail too.
        EXPECT_EQ(Between(lines, "    procedure ShowAbout;", ""),
                  (Lines{"    {array properties cannot be published}", c.propertyLine}));
        Lines bodies, declarations;
        for (const std::string& l : AccessorBlocks(lines))
            if (l.starts_with("Function ") || l.starts_with("Procedure ")) bodies.push_back(l);
        // Equality checks both order and number: a body written twice, or one for an accessor that
        // fell back to the field, makes the list longer.
        EXPECT_EQ(bodies, c.bodies);
        // This slice begins with the fields, so lines are chosen by their first word. What remains
        // are the accessor declarations in the order of the class.
        for (const std::string& l : Between(lines, "    FAbout: string;", ""))
            if (l.starts_with("    Function ") || l.starts_with("    Procedure ")) declarations.push_back(l);
        // Makes sure that the two lists can be walked with one index before the loop below does
        // so.
        ASSERT_EQ(declarations.size(), c.bodies.size());
        // Turns a declaration into the heading of its body and compares the two. In "    Function
        // GetItems(Index: Integer): String;" the nine characters from position 4 are "Function ",
        // the next space is at 12, and the text from 13 on is appended to "Function TX.".
        // Parameters and result type therefore have to agree in both places.
        for (std::size_t i = 0; i < declarations.size(); ++i)
            EXPECT_EQ("    " + std::string(declarations[i].substr(4, 9) == "Function " ? "Function TX." : "Procedure TX.") +
                          declarations[i].substr(declarations[i].find(' ', 4) + 1),
                      "    " + c.bodies[i]);
    }
}

// A control is created 0 x 0: the four control ancestors get a first size, in each target's words.
TEST(GenerateUnit, ControlsGetAFirstSize) {
    // Delphi sets the two properties one by one, Lazarus makes one call with position and size.
    // Both come straight after the inherited call, so that a derived class or the user's own code
    // can still change the size later.
    const Lines delphi = {"  inherited Create(AOwner);", "  Width := 100;", "  Height := 25;"};
    const Lines lazarus = {"  inherited Create(AOwner);", "  SetInitialBounds(0, 0, 100, 25);"};
    const Lines none = {"  inherited Create(AOwner);"};
    // The name of the ancestor is compared as a whole and without regard to case, so
    // "tcustomcontrol" counts. TCustomPanel and TEdit are controls as well but are not among the
    // four, and the generator adds no size for them.
    const struct {
        std::string ancestor;
        bool sized;
    } cases[] = {{"TControl", true},        {"TGraphicControl", true}, {"TWinControl", true},
                 {"TCustomControl", true},  {"tcustomcontrol", true},  {"TComponent", false},
                 {"TCustomPanel", false},   {"TEdit", false}};
    for (const auto& c : cases) {
        // Goes through all rows of the target table, so a target added later is held to the Delphi
        // wording unless this test is told otherwise.
        for (const TargetRow& row : Targets()) {
            const Target target = row.Id;
            SCOPED_TRACE(c.ancestor + " " + std::string(row.Key));
            UnitHeader header = Header();
            header.AncestorName = c.ancestor;
            FixedClock clock(2001, {"now"});
            const Lines lines = SplitCrLf(GenerateUnit(header, Describe({}, {}), 0, clock, target));
            // The slice ends at the first empty line, so the size has to follow the inherited call
            // without a gap. For the ancestors that get no size, the inherited call must stand
            // alone.
            EXPECT_EQ(Between(lines, "{First call the ancestor:}", ""),
                      !c.sized ? none : target == Target::Lazarus ? lazarus : delphi);
        }
    }
}

TEST(GenerateUnit, AllGetsBeforeAllSetsInListOrder) {
    // The list order is A with a Set, B with a Get, then an array with both. Written property by
    // property, SetA would come first; the expected order GetB, GetItems, SetA, SetItems shows
    // that there is one pass for the Gets and another for the Sets.
    const Lines lines = Generate({}, {{.Name = "A", .PropType = "Integer", .SetFunction = "SetA"},
                                      {.Name = "B", .PropType = "Integer", .GetFunction = "GetB"},
                                      {.Name = "Items",
                                       .PropType = "String",
                                       .GetFunction = "GetItems",
                                       .SetFunction = "SetItems",
                                       .ArraySize = "10",
                                       .IncludeIF = true,
                                       .IncludeCASE = true,
                                       .IsArray = true}});

    // The class follows the same scheme: all fields in list order, then the Get declarations, then
    // the Set declarations.
    EXPECT_EQ(Between(lines, "    FAbout: string;", ""),
              (Lines{"    FA: Integer;", "    FB: Integer;", "    FItems: Array[0..10] of String;",
                     "    Function GetB: Integer;", "    Function GetItems(Index: Integer): String;",
                     "    Procedure SetA(Value: Integer);",
                     "    Procedure SetItems(Index: Integer; Value: String);"}));
    // For an array, the element FItems[Index] takes the place of the field, inside the samples
    // too. Both samples are enclosed in braces from their first line to "end;}", which makes them
    // Pascal comments: the assignment above them is the code that runs.
    EXPECT_EQ(AccessorBlocks(lines), (Lines{"",
                                            "Function TX.GetB: Integer;",
                                            "{var}",
                                            "",
                                            "begin",
                                            "{replace the following line with your own code:}",
                                            "  GetB := FB;",
                                            "end;",
                                            "",
                                            "Function TX.GetItems(Index: Integer): String;",
                                            "{var}",
                                            "",
                                            "begin",
                                            "{replace the following line with your own code:}",
                                            "  GetItems := FItems[Index];",
                                            "end;",
                                            "",
                                            "Procedure TX.SetA(Value: Integer);",
                                            "{var}",
                                            "",
                                            "begin",
                                            "{replace the following lines with your own code:}",
                                            "  FA := Value;",
                                            "end;",
                                            "",
                                            "Procedure TX.SetItems(Index: Integer; Value: String);",
                                            "{var}",
                                            "",
                                            "begin",
                                            "{replace the following lines with your own code:}",
                                            "  FItems[Index] := Value;",
                                            "{----or you may wish to use an IF:",
                                            "  if ((Value = 'abc') or (Value <> 'def')) then",
                                            "  begin",
                                            "    FItems[Index] := Value;",
                                            "  end",
                                            "  else",
                                            "  begin",
                                            "    ShowMessage('Put Rude Message here !')",
                                            "  end;}",
                                            "{----or you may wish to use a CASE:",
                                            "  case Value of",
                                            "    1,2,3: ShowMessage('Too Small !');",
                                            "    4..11:  FItems[Index] := Value;",
                                            "    12: ShowMessage('Too Big !');",
                                            "    else",
                                            "      ShowMessage('Invalid Value !');",
                                            "  end;}",
                                            "end;"}));
}

// The condition is just a sample, but it has to suit the type: quoted characters for characters,
// equality with words for strings, numbers for numbers, and question marks where no sensible bound
// is known.
TEST(GenerateUnit, IfConditionFollowsTheTypeClass) {
    const std::string chr = "  if ((Value > 'a') and (Value < 'z')) then";
    const std::string str = "  if ((Value = 'abc') or (Value <> 'def')) then";
    const std::string num = "  if ((Value > 1) and (Value < 99)) then";
    // The backslashes keep two question marks and a closing parenthesis from standing together,
    // which older language modes read as a trigraph for a closing bracket. The string itself holds
    // three plain question marks each time.
    const std::string other = "  if ((Value > ?\?\?) and (Value < ?\?\?)) then";
    // The fourth class is not limited to unknown types: Boolean, BYTE, WORD, DWORD and Pointer
    // belong to it too. The last four rows spell known types in another case and must give the
    // same line as the usual spelling.
    const struct {
        std::string type, line;
    } cases[] = {
        {"Char", chr},        {"AnsiChar", chr},   {"WideChar", chr},   {"String", str},
        {"ShortString", str}, {"AnsiString", str}, {"WideString", str}, {"Integer", num},
        {"Cardinal", num},    {"Shortint", num},   {"Smallint", num},   {"Longint", num},
        {"Single", num},      {"Real", num},       {"Double", num},     {"Extended", num},
        {"Comp", num},        {"Currency", num},   {"Boolean", other},  {"BYTE", other},
        {"WORD", other},      {"DWORD", other},    {"Pointer", other},  {"TPets", other},
        {"integer", num},     {"string", str},     {"CHAR", chr},       {"double", num},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Lines lines =
            Generate({}, {{.Name = "V", .PropType = c.type, .SetFunction = "SetV", .IncludeIF = true}});
        // The closing marker has two leading spaces and is the begin of the sample; the
        // procedure's own begin has none and stands above the slice. The condition must be the one
        // line in between.
        EXPECT_EQ(Between(lines, "{----or you may wish to use an IF:", "  begin"), Lines{c.line});
    }
}

TEST(GenerateUnit, SamplesOnlyInSetProcedures) {
    // The part that is there with or without samples. It stops before "end;", because the samples
    // go between the assignment and the end of the procedure.
    const Lines body = {"",
                        "Procedure TX.SetV(Value: Integer);",
                        "{var}",
                        "",
                        "begin",
                        "{replace the following lines with your own code:}",
                        "  FV := Value;"};
    // The brace that closes the comment comes after the sample's own end. If it were missing, the
    // "end;" of the procedure would be inside the comment too.
    const Lines ifSample = {"{----or you may wish to use an IF:",
                            "  if ((Value > 1) and (Value < 99)) then",
                            "  begin",
                            "    FV := Value;",
                            "  end",
                            "  else",
                            "  begin",
                            "    ShowMessage('Put Rude Message here !')",
                            "  end;}"};
    // The numbers in the CASE sample are fixed text. The field name is the one piece in it that
    // depends on the property.
    const Lines caseSample = {"{----or you may wish to use a CASE:",    "  case Value of",
                              "    1,2,3: ShowMessage('Too Small !');", "    4..11:  FV := Value;",
                              "    12: ShowMessage('Too Big !');",      "    else",
                              "      ShowMessage('Invalid Value !');",  "  end;}"};
    // Puts the expected block together from parts, so that each of them is written once and the
    // rows below show just which are present and in which order.
    auto concat = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The first row asks for both samples without a Set procedure to hold them, and nothing may be
    // written. When both are wanted, IF comes before CASE.
    const struct {
        const char* what;
        bool set, includeIF, includeCASE;
        Lines blocks;
    } cases[] = {
        {"no Set procedure, both flags", false, true, true, {}},
        {"Set procedure, no flag", true, false, false, concat({body, {"end;"}})},
        {"IF only", true, true, false, concat({body, ifSample, {"end;"}})},
        {"CASE only", true, false, true, concat({body, caseSample, {"end;"}})},
        {"both", true, true, true, concat({body, ifSample, caseSample, {"end;"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = Generate({}, {{.Name = "V",
                                           .PropType = "Integer",
                                           .SetFunction = c.set ? "SetV" : "",
                                           .IncludeIF = c.includeIF,
                                           .IncludeCASE = c.includeCASE}});
        EXPECT_EQ(AccessorBlocks(lines), c.blocks);
    }
}

// Header texts go into string literals with every apostrophe doubled; in comments and
// identifiers they stay as typed.
TEST(GenerateUnit, ApostrophesDoubledInsideStringLiteralsOnly) {
    const UnitHeader header{.ComponentName = "T}x",
                            .AncestorName = "TComponent",
                            .PalettePage = "Ann's",
                            .AuthorText = "O'Brien \xE9",
                            .EmailText = "o'b@x.ie",
                            .CopyrightText = "(c) 'O'Brien'"};
    // Both clock texts carry an apostrophe, since one is written into a comment and the other into
    // a string literal. The first must stay single, the second must be doubled.
    FixedClock clock(2001, {"5 o'clock", "6 o'clock"});
    const Lines lines = SplitCrLf(GenerateUnit(header, Describe({}, {}), 0, clock));
    for (const char* line : {
             // comments: as typed
             "{--- T}x generated by Wrenfold version 1.0 ---",
             "    (c) 'O'Brien'",
             "    e-mail: o'b@x.ie",
             "Date: 5 o'clock",
             // string literals: doubled
             "  CompanyName = 'O''Brien \xE9';",
             "  ProductName = 'T}x';",
             "  Copyright = '(c) ''O''Brien''';",
             "  RegisterComponents('Ann''s', [T}x]);",
             "  Msg := 'T}x version 0.99' + #10;",
             "  Msg := Msg + 'Copyright \xA9 2001 O''Brien \xE9' + #10;",
             "  Msg := Msg + 'e-mail: o''b@x.ie' + #10;",
             "  Msg := Msg + 'Build date: 6 o''clock' + #10;",
         })
        EXPECT_THAT(lines, testing::Contains(std::string(line)));

    // A component name with an apostrophe is doubled where it is text, and left alone where it is
    // the class's identifier.
    const Lines named = Generate({}, {}, Header("TO'X"));
    // The unit name is an identifier, so its apostrophe is not doubled. The RegisterComponents
    // line below has both kinds at once: the page is a literal, the class name in brackets is not.
    EXPECT_EQ(named[0], "unit O'X;");
    EXPECT_THAT(named, testing::Contains("  ProductName = 'TO''X';"));
    EXPECT_THAT(named, testing::Contains("  Msg := 'TO''X version 0.99' + #10;"));
    EXPECT_THAT(named, testing::Contains("  RegisterComponents('Samples', [TO'X]);"));

    // Other inputs are still copied as stored: a blank e-mail keeps its space.
    UnitHeader blank = Header();
    // The expected lines have two spaces after the colon: one belongs to the fixed text, the other
    // is the e-mail itself. Trimming the input would leave one.
    blank.EmailText = " ";
    const Lines spaced = Generate({}, {}, blank);
    EXPECT_THAT(spaced, testing::Contains("    e-mail:  "));
    EXPECT_THAT(spaced, testing::Contains("  Msg := Msg + 'e-mail:  ' + #10;"));
}

TEST(GenerateUnitTo, PiecesOfWholeLinesJoinToTheSameText) {
    // A description with a type, a pair of accessors, both samples and a text default gives enough
    // lines for several pieces at the size of 100.
    const TDescription d = Describe({{"TPets", TNewTypeKind::ntEnumerated, "Dogs, Cats"}},
                                    {{.Name = "Size",
                                      .PropType = "Integer",
                                      .DefaultValue = "10",
                                      .GetFunction = "GetSize",
                                      .SetFunction = "SetSize",
                                      .IncludeIF = true,
                                      .IncludeCASE = true},
                                     {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"}});
    // Each run gets a fresh clock with the same two texts. A shared clock would already have used
    // its readings, and the texts could differ for that reason alone.
    FixedClock wholeClock(2001, {"first", "second"});
    const std::string whole = GenerateUnit(Header(), d, 2, wholeClock);

    // The sizes are the extremes and one in between. With 1, the first finished line already
    // reaches the size; with 65536, the whole unit fits into one piece.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 16}) {
        SCOPED_TRACE(chunk);
        FixedClock clock(2001, {"first", "second"});
        std::vector<std::string> pieces;
        // The views are copied into strings at once, so the checks afterwards do not depend on how
        // long the generator keeps the memory behind a piece.
        GenerateUnitTo(
            Header(), d, 2, clock, [&](std::string_view piece) { pieces.emplace_back(piece); }, chunk);

        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            ASSERT_TRUE(pieces[i].ends_with("\r\n")) << "piece " << i << " cuts a line";
            // Every piece but the last must reach the chunk size. The last one holds what is left
            // over and may be shorter, as the single piece at 65536 is.
            if (i + 1 < pieces.size()) {
                EXPECT_GE(pieces[i].size(), chunk);
            }
            // A piece may pass the chunk size, because a line is not cut, but by less than 200
            // characters. So the output cannot be gathered up and handed over in one go at the
            // end.
            EXPECT_LT(pieces[i].size(), chunk + 200) << "piece " << i << " is held too long";
        }
        EXPECT_EQ(joined, whole);
        // The counts are the same as for the whole text: cutting into pieces must not cause
        // further readings of the clock.
        EXPECT_EQ(clock.YearReads, 1);
        EXPECT_EQ(clock.TextReads, 2u);
    }
}

// ---------------------------------------------------------------------------------------------

class LocaleGuard {
public:
    // Called with a null pointer, setlocale changes nothing and returns the name of the current
    // locale. The name has to be copied, since a later call to setlocale may overwrite the memory
    // it points to.
    LocaleGuard() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    // Runs on each way out of the test, including a failed ASSERT, so a changed locale does not
    // reach the tests that follow.
    ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// Takes the date as people write it and gives a complete std::tm. That structure counts years from
// 1900 and months from zero, so 5 March 2001 is stored as 101, 2 and 5.
std::tm Tm(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    std::mktime(&t);  // fills in the weekday and the day of the year
    // The time is set again because mktime works in the local zone and takes the zeroed daylight
    // flag to mean standard time. Where daylight time applies on that date, it would move 14:30 to
    // 15:30, and the expected text would then depend on the machine's zone.
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

TEST(FormatClockText, NeutralLocaleGivesDayMonthYearAndTwentyFourHourTime) {
    LocaleGuard guard;
    // A time of exactly midnight is left out and just the date remains. One second later the time
    // is back as 00:00:01, so all three parts have to be zero, not the hour alone.
    const struct {
        std::tm tm;
        std::string text;
    } cases[] = {
        {Tm(2001, 3, 5, 14, 30, 0), "05/03/2001 14:30:00"},
        {Tm(2001, 3, 5, 0, 0, 0), "05/03/2001"},
        {Tm(2001, 3, 5, 0, 0, 1), "05/03/2001 00:00:01"},
        {Tm(2001, 3, 5, 12, 0, 0), "05/03/2001 12:00:00"},
        {Tm(1999, 12, 31, 23, 59, 59), "31/12/1999 23:59:59"},
    };
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Stops the test if the system does not know the locale. Otherwise the cases would run
        // under the previous locale and pass without testing this one.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        for (const auto& c : cases) EXPECT_EQ(FormatClockText(c.tm), c.text);
    }
}

TEST(SystemClock, FixedInstantInLocalTime) {
    LocaleGuard guard;
    // The expected texts are those of the neutral locale, so it is set here whatever the test run
    // started with; the guard puts the old one back.
    std::setlocale(LC_ALL, "C");
    const char* oldTz = std::getenv("TZ");
    // The value is copied before TZ is changed, because setenv may invalidate the pointer from
    // getenv. Afterwards the pointer serves just to tell whether the variable was set at all.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take over the new TZ; changing the environment alone need not affect
    // later conversions to local time.
    tzset();

    SystemClock afternoon(983802600);  // 2001-03-05 14:30:00 UTC
    SystemClock midnight(983750400);   // 2001-03-05 00:00:00 UTC
    // These checks are of the EXPECT kind, which go on after a failure. An ASSERT would leave the
    // test before TZ is restored at its end.
    EXPECT_EQ(afternoon.CurrentYear(), 2001);
    EXPECT_EQ(afternoon.ClockText(), "05/03/2001 14:30:00");
    EXPECT_EQ(midnight.ClockText(), "05/03/2001");

    // In this notation the number is what has to be added to local time to reach UTC, so 1 lies
    // west of it. The same two clock objects are asked again, which shows that the zone is applied
    // when the text is made, not when the clock is built. Midnight becomes 23:00 on the day
    // before, and so gets a time again.
    setenv("TZ", "WFT1", 1);  // one hour behind UTC: the afternoon moves, midnight falls on the 4th
    tzset();
    EXPECT_EQ(afternoon.ClockText(), "05/03/2001 13:30:00");
    EXPECT_EQ(midnight.ClockText(), "04/03/2001 23:00:00");

    // A variable that was not set is removed instead of being set to an empty text, since the C
    // library treats the two differently.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace

// The two whole .lpk texts of a Lazarus unit with a palette icon: the runtime package holds the
// component unit and requires the LCL; the design-time package holds the registration unit (which
// registers) and the icon's .res (named from the target table), and requires the runtime package,
// named by its file one folder up (the design-time package sits in the design folder), and IDEIntf.
// Without an icon the .res entry is left out and nothing else changes.
TEST(LazarusPackageText, RuntimePackageAndDesignTimePackageWithTheIcon) {
    // The author's name is split into two literals because a hexadecimal escape takes all hex
    // digits that follow it: with the letter e directly behind, it would be read as part of the
    // number.
    UnitHeader header{.ComponentName = "TRatingBar",
                      .AncestorName = "TGraphicControl",
                      .PalettePage = "Samples",
                      .AuthorText =
                          "Ren\xE9"
                          "e",
                      .EmailText = "renee@example.org",
                      .CopyrightText = "(c) 2001"};
    header.PaletteIcon = true;
    // File and unit names are worked out once and then passed to both package generators, so the
    // two packages agree on the names they use to refer to each other.
    const PackageFiles files =
        PackageFilesFor(RowOf(Target::Lazarus), header, "ratingbarpkg", "RatingBar.pas", "RatingBar");
    EXPECT_EQ(files.IconFileName, "ratingbar_icon.res");
    EXPECT_EQ(files.DesignFolder, "design");
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<CONFIG>\r\n"
        "  <Package Version=\"5\">\r\n";
    // Shared by both packages. The author arrives as the single byte E9 and must leave as the two
    // UTF-8 bytes C3 A9, as the XML heading declares. Angle brackets around the e-mail and quotes
    // around the page are escaped, because they stand inside an attribute value.
    const std::string common =
        "    <Author Value=\"Ren\xC3\xA9"
        "e &lt;renee@example.org&gt;\"/>\r\n"
        "    <CompilerOptions>\r\n"
        "      <Version Value=\"11\"/>\r\n"
        "      <SearchPaths>\r\n"
        "        <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\r\n"
        "      </SearchPaths>\r\n"
        "    </CompilerOptions>\r\n"
        "    <Description Value=\"TRatingBar on the component palette page &quot;Samples&quot;\"/>\r\n"
        "    <License Value=\"(c) 2001\"/>\r\n"
        "    <Version Major=\"0\" Minor=\"99\"/>\r\n";
    const std::string tail =
        "    <UsageOptions>\r\n"
        "      <UnitPath Value=\"$(PkgOutDir)\"/>\r\n"
        "    </UsageOptions>\r\n"
        "    <PublishOptions>\r\n"
        "      <Version Value=\"2\"/>\r\n"
        "    </PublishOptions>\r\n"
        "  </Package>\r\n"
        "</CONFIG>\r\n";
    // The component's unit has no HasRegisterProc entry here: registering is the task of the
    // design-time package. LCL is the one requirement, so a program that uses the component does
    // not pull in IDEIntf.
    const std::string runtime = head +
                                "    <Name Value=\"ratingbarpkg\"/>\r\n"
                                "    <Type Value=\"RunTime\"/>\r\n" +
                                common +
                                "    <Files Count=\"1\">\r\n"
                                "      <Item1>\r\n"
                                "        <Filename Value=\"RatingBar.pas\"/>\r\n"
                                "        <UnitName Value=\"RatingBar\"/>\r\n"
                                "      </Item1>\r\n"
                                "    </Files>\r\n"
                                "    <RequiredPkgs Count=\"1\">\r\n"
                                "      <Item1>\r\n"
                                "        <PackageName Value=\"LCL\"/>\r\n"
                                "      </Item1>\r\n"
                                "    </RequiredPkgs>\r\n" +
                                tail;
    // Kept apart from the rest so that the second half of the test can cut exactly this piece out
    // of the expected text.
    const std::string item2 =
        "      <Item2>\r\n"
        "        <Filename Value=\"ratingbar_icon.res\"/>\r\n"
        "        <Type Value=\"Binary\"/>\r\n"
        "      </Item2>\r\n";
    const std::string design = head +
                               "    <Name Value=\"ratingbarpkg_dsgn\"/>\r\n"
                               "    <Type Value=\"DesignTime\"/>\r\n" +
                               common +
                               "    <Files Count=\"2\">\r\n"
                               "      <Item1>\r\n"
                               "        <Filename Value=\"RatingBarReg.pas\"/>\r\n"
                               "        <HasRegisterProc Value=\"True\"/>\r\n"
                               "        <UnitName Value=\"RatingBarReg\"/>\r\n"
                               "      </Item1>\r\n" +
                               item2 +
                               "    </Files>\r\n"
                               "    <RequiredPkgs Count=\"2\">\r\n"
                               "      <Item1>\r\n"
                               "        <DefaultFilename Value=\"../ratingbarpkg.lpk\"/>\r\n"
                               "        <PackageName Value=\"ratingbarpkg\"/>\r\n"
                               "      </Item1>\r\n"
                               "      <Item2>\r\n"
                               "        <PackageName Value=\"IDEIntf\"/>\r\n"
                               "      </Item2>\r\n"
                               "    </RequiredPkgs>\r\n" +
                               tail;
    EXPECT_EQ(GeneratePackage(header, files), runtime);
    EXPECT_EQ(GenerateDesignPackage(header, files), design);

    // The file names have to be worked out again after the flag changes, since the icon's file
    // name is part of them and must now be empty.
    header.PaletteIcon = false;
    const PackageFiles plainFiles =
        PackageFilesFor(RowOf(Target::Lazarus), header, "ratingbarpkg", "RatingBar.pas", "RatingBar");
    EXPECT_EQ(plainFiles.IconFileName, "");
    std::string expected = design;
    // Removing the entry is not enough: Lazarus package files state the number of items, so the
    // count has to go from 2 to 1. The 17 characters replaced are the whole opening Files tag;
    // RequiredPkgs, which also counts 2, is not matched and keeps its number.
    expected.erase(expected.find(item2), item2.size());
    expected.replace(expected.find("<Files Count=\"2\">"), 17, "<Files Count=\"1\">");
    // The runtime package must be the same text as before, because the icon is listed in the
    // design-time package alone.
    EXPECT_EQ(GeneratePackage(header, plainFiles), runtime);
    EXPECT_EQ(GenerateDesignPackage(header, plainFiles), expected);
}

// A component named "T" has a unit of no name: the package still lists the unit file as a unit,
// never as the icon's resource file (the fuzz target's first input, the empty file, found it).
TEST(LazarusPackageText, AUnitWithoutANameIsListedAsAUnit) {
    UnitHeader header = Header("T");
    // Secures the starting point: if the rule for unit names changed and T had a name, the rest of
    // the test would no longer cover the empty one.
    ASSERT_EQ(UnitNameOf(header.ComponentName), "");
    const PackageFiles files = PackageFilesFor(RowOf(Target::Lazarus), header, "unitpkg", ".pas", "");
    const std::string lpk = GeneratePackage(header, files);
    // Searches for the file and unit entries as neighbouring lines, so an empty UnitName elsewhere
    // in the text would not do. The whole package is printed on failure.
    EXPECT_NE(lpk.find("        <Filename Value=\".pas\"/>\r\n        <UnitName Value=\"\"/>\r\n"), std::string::npos)
        << lpk;
    EXPECT_EQ(lpk.find("LRS"), std::string::npos) << lpk;
}

// No package may take the name of the component unit or of the registration unit: each package's
// main unit is named after it.
TEST(LazarusPackageName, DiffersFromBothUnits) {
    // The unit is RatingBar, so RatingBarReg is taken as well, and both are compared without
    // regard to case. RatingBarReg_dsgn is a different name and passes. The last row is refused
    // for another reason: it starts with a digit, which a Pascal identifier may not.
    const struct {
        std::string package;
        bool refused;
    } cases[] = {{"ratingbarpkg", false}, {"RatingBar", true},    {"ratingbarreg", true},
                 {"RatingBarReg_dsgn", false}, {"1pkg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        // An empty answer means that the name can be used; otherwise the text says what is wrong.
        // The test checks just whether there is a problem, not its wording.
        EXPECT_EQ(!PackageNameProblem(c.package, "RatingBar").empty(), c.refused);
    }
    // The design-time package's name is the runtime one's with _dsgn after it: a unit of that name
    // is refused too.
    EXPECT_FALSE(PackageNameProblem("foo", "foo_dsgn").empty());
}
