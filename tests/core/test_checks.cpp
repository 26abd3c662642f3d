/*
 * Holds the rules for a component description against a table of cases, each with the exact
 * findings it must give. One suite runs CheckUnit on a case for each target and compares the list
 * of findings. A second suite generates the Delphi 5 unit for the cases that say whether it
 * compiles, and lets the compiler confirm that answer. Both suites take a position in the shared
 * table as their parameter and turn the row into a header and a description through Build. A
 * separate test covers the identifier rule that keeps file names inside their folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/checks.h"
#include "generator/generator.h"
#include "tests/fixture.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/fpc_check.h"

// Designated initialisers leave the other fields at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wfold;

namespace {

// In the table, a row with an error either expects its unit not to compile or leaves that open;
// rows marked as compiling have warnings or no findings. A new row that breaks this pattern would
// contradict what the second suite sets out to prove.
constexpr auto E = CheckSeverity::Error;
constexpr auto W = CheckSeverity::Warning;

// The rows fill these fields by position and leave out trailing ones, so a field added or moved in
// the middle shifts the values after it. A row that sets a late field must spell out those before
// it: the TFont row writes std::nullopt and {} to reach the ancestor.
struct CheckCase {
    // Shown in failure messages and turned into the test's name, where punctuation and spaces
    // become underscores. Two labels that differ only in those characters would give the same
    // name, which GoogleTest refuses.
    const char* label;
    // Given with its leading T, since the unit is named after what follows the first character.
    // TGauge gives Gauge, while MyLight would give yLight and T alone an empty name, which is why
    // those two rows expect an error.
    std::string component;
    // In a record's definition the four letters CRLF stand for a line end: "    X: Integer;CRLF
    // : Integer;CRLF" is two lines, and the finding quotes the second without its indent, as ":
    // Integer;". Other kinds hold the values of an enumeration, the base type of a set, or the
    // type an alias stands for. Aliases are followed without regard to case: TLevel = TRATIO,
    // TRatio = double, so the default 'high' is refused as not being a number.
    std::vector<TNewType> types;
    // Their order matters to the findings: when two properties clash, the later one is blamed.
    // With Low reading through GetValue and High through getvalue, the finding is about High and
    // names Low as the other side. Sizes and defaults are texts, so that a wrong one such as
    // "1..5" or "1.5.2" can be written here at all.
    std::vector<TProperty> props;
    // Compared as a list, so the order counts: errors come before warnings, even when the
    // warning's property is declared first. In the row with MaxLabels, MaxInt, DefaultTitle and
    // 2bad, the last property gives the first finding because it alone is an error.
    std::vector<CheckFinding> expected;
    // Whether the Delphi 1-5 unit compiles: every error that says so is a real compile fault, and a
    // description without findings gives a unit that compiles. Not given: not compiled here.
    std::optional<bool> compiles;
    // The targets whose units the findings are about; none: every target.
    std::vector<Target> only{};
    // The ancestor, the unit given for it, and the ancestor members checked in the publish list.
    std::string ancestor = "TComponent";
    // Changes the warning for an ancestor that the table of classes lacks: TMyBase alone is told
    // to give its unit, while TMyBase with MyBase is told that the unit uses MyBase for it.
    std::string ancestorUnit{};
    // Matched without regard to case against the declared properties and the ancestor's members.
    // For TCustomPanel with Align, Caption and Rounded and a declared property caption, Align
    // passes, Caption is an error for being given twice, and Rounded is an error because the
    // ancestor has no such member.
    std::vector<std::string> publish{};
};

// These tails are joined to a quoted name, so they bring their own leading space. The rows wrap
// the left part in std::string because two plain character pointers cannot be added.
const char* const kNotIdentifier =
    " is not a Pascal identifier: it must start with a letter or \"_\" and hold only letters, digits and \"_\"";
// Ends each clash message, even when both names are spelled alike: the property About against the
// unit's own About still expects it.
const char* const kCase = " (Pascal does not tell upper from lower case)";
// Starts with the bracket that closes the reason: "(record types cannot be published" joined to
// this text gives a complete sentence. A reason written with its own closing bracket would double
// it.
const char* const kPublic =
    "): the Object Inspector does not show it and forms do not store it";
// Used for an array bound or a default that is a valid identifier. The description alone cannot
// show whether such a constant exists, so these rows expect a warning and not an error.
const char* const kConstantElsewhere = " is a name: it must be a constant declared elsewhere, as MaxInt is";

// The table is built on the first call and lives until the program ends, so the references that
// the tests and CaseName take into it stay valid. It must not depend on anything that changes
// between calls, because the suites address rows by position.
const std::vector<CheckCase>& Cases() {
    // How clashes add up: Count and COUNT expect two findings about COUNT, one for the name and
    // one for the field, since a field is named F plus the property's name and FCount equals
    // FCOUNT but for case. FCount followed by Count expects one, because the two names differ but
    // the field made for Count is the name of the first property. Names the unit makes itself
    // count too: an array Items takes GetItems and SetItems, so a property called GetItems is
    // refused although no accessor was given.
    static const std::vector<CheckCase> cases = {
        {"clean description",
         "TGauge",
         {{.Name = "TColours", .Kind = TNewTypeKind::ntEnumerated, .Definition = "cRed, cGreen"},
          {.Name = "TColourSet", .Kind = TNewTypeKind::ntSet, .Definition = "TColours"}},
         {{.Name = "Count", .PropType = "Integer", .DefaultValue = "-5", .GetFunction = "GetCount", .SetFunction = "SetCount"},
          {.Name = "Ratio", .PropType = "Double", .DefaultValue = "1.5e3"},
          {.Name = "Caption2", .PropType = "String", .DefaultValue = "'it''s'#13#$0A"},
          {.Name = "Sep", .PropType = "Char", .DefaultValue = "#9"},
          {.Name = "Shown", .PropType = "Boolean", .DefaultValue = "TRUE"},
          {.Name = "Colour", .PropType = "TColours", .DefaultValue = "CGREEN"},
          {.Name = "Mask", .PropType = "WORD", .DefaultValue = "$FF"},
          {.Name = "Levels", .PropType = "Integer", .GetFunction = "GetLevel", .SetFunction = "SetLevel",
           .ArraySize = "9", .IsArray = true}},
         {},
         true},
        {"property names that are no identifiers",
         "TGauge",
         {},
         {{.Name = "2fast", .PropType = "Integer"}, {.Name = "my prop", .PropType = "Integer"}},
         {{E, "property \"2fast\"", std::string("the name \"2fast\"") + kNotIdentifier},
          {E, "property \"my prop\"", std::string("the name \"my prop\"") + kNotIdentifier}},
         false},
        {"reserved words, in any case, for property, Get and Set",
         "TGauge",
         {},
         {{.Name = "begin", .PropType = "Integer"},
          {.Name = "Size", .PropType = "Integer", .GetFunction = "Type", .SetFunction = "THREADVAR"}},
         {{E, "property \"begin\"", "the name \"begin\" is a reserved word of Pascal"},
          {E, "property \"Size\"", "its Get function \"Type\" is a reserved word of Pascal"},
          {E, "property \"Size\"", "its Set procedure \"THREADVAR\" is a reserved word of Pascal"}},
         false},
        {"Get and Set names that are no identifiers",
         "TGauge",
         {},
         {{.Name = "Size", .PropType = "Integer", .GetFunction = "Get Size", .SetFunction = "1Set"}},
         {{E, "property \"Size\"", std::string("its Get function \"Get Size\"") + kNotIdentifier},
          {E, "property \"Size\"", std::string("its Set procedure \"1Set\"") + kNotIdentifier}},
         false},
        {"names equal but for case",
         "TGauge",
         {},
         {{.Name = "Count", .PropType = "Integer"}, {.Name = "COUNT", .PropType = "Integer"}},
         {{E, "property \"COUNT\"", std::string("the name \"COUNT\" clashes with property \"Count\"") + kCase},
          {E, "property \"COUNT\"",
           std::string("its field \"FCOUNT\" clashes with the field of property \"Count\"") + kCase}},
         false},
        {"a property named as another one's field",
         "TGauge",
         {},
         {{.Name = "FCount", .PropType = "Integer"}, {.Name = "Count", .PropType = "Integer"}},
         {{E, "property \"Count\"",
           std::string("its field \"FCount\" clashes with property \"FCount\"") + kCase}},
         false},
        {"two properties share a Get function",
         "TGauge",
         {},
         {{.Name = "Low", .PropType = "Integer", .GetFunction = "GetValue"},
          {.Name = "High", .PropType = "Integer", .GetFunction = "getvalue"}},
         {{E, "property \"High\"",
           std::string("its Get function \"getvalue\" clashes with the Get function of property \"Low\"") + kCase}},
         false},
        {"names the unit declares itself",
         "TGauge",
         {{.Name = "COPYRIGHT", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "Integer"}},
         {{.Name = "showabout", .PropType = "Integer"}},
         {{E, "type \"COPYRIGHT\"",
           std::string("the name \"COPYRIGHT\" clashes with \"Copyright\", which the unit declares itself") + kCase},
          {E, "property \"showabout\"",
           std::string("the name \"showabout\" clashes with \"ShowAbout\", which the unit declares itself") + kCase}},
         false},
        {"every generated name is taken",
         "TGauge",
         {},
         {{.Name = "About", .PropType = "Integer"},
          {.Name = "A", .PropType = "Integer", .GetFunction = "Create", .SetFunction = "Notification"},
          {.Name = "B", .PropType = "Integer", .GetFunction = "TAboutProperty", .SetFunction = "Register"},
          {.Name = "C", .PropType = "Integer", .GetFunction = "CompanyName", .SetFunction = "ProductName"},
          {.Name = "D", .PropType = "Integer", .GetFunction = "Version", .SetFunction = "Destroy"},
          {.Name = "E", .PropType = "Integer", .GetFunction = "tgauge"}},
         {{E, "property \"About\"", std::string("the name \"About\" clashes with \"About\", which the unit declares itself") + kCase},
          {E, "property \"About\"", std::string("its field \"FAbout\" clashes with \"FAbout\", which the unit declares itself") + kCase},
          {E, "property \"A\"", std::string("its Get function \"Create\" clashes with \"Create\", which the unit declares itself") + kCase},
          {E, "property \"A\"", std::string("its Set procedure \"Notification\" clashes with \"Notification\", which the unit declares itself") + kCase},
          {E, "property \"B\"", std::string("its Get function \"TAboutProperty\" clashes with \"TAboutProperty\", which the unit declares itself") + kCase},
          {E, "property \"B\"", std::string("its Set procedure \"Register\" clashes with \"Register\", which the unit declares itself") + kCase},
          {E, "property \"C\"", std::string("its Get function \"CompanyName\" clashes with \"CompanyName\", which the unit declares itself") + kCase},
          {E, "property \"C\"", std::string("its Set procedure \"ProductName\" clashes with \"ProductName\", which the unit declares itself") + kCase},
          {E, "property \"D\"", std::string("its Get function \"Version\" clashes with \"Version\", which the unit declares itself") + kCase},
          {E, "property \"D\"", std::string("its Set procedure \"Destroy\" clashes with \"Destroy\", which the unit declares itself") + kCase},
          {E, "property \"E\"", std::string("its Get function \"tgauge\" clashes with the component's class") + kCase}},
         std::nullopt},
        {"component name without its T",
         "MyLight",
         {},
         {},
         {{E, "component \"MyLight\"", "the name must start with T: the unit is named after the rest of it (\"yLight\")"}},
         std::nullopt},
        {"component whose unit name is a reserved word",
         "TBegin",
         {},
         {},
         {{E, "component \"TBegin\"",
           "the unit is named after the name without its T, and \"Begin\" is a reserved word of Pascal"}},
         false},
        {"component names that would leave the folder",
         "T/../../elsewhere/target",
         {},
         {},
         {{E, "component \"T/../../elsewhere/target\"",
           std::string("the name \"T/../../elsewhere/target\"") + kNotIdentifier}},
         std::nullopt},
        {"component T alone", "T", {}, {},
         {{E, "component \"T\"", "the unit is named after the name without its T, and \"\" is not a Pascal identifier"}},
         std::nullopt},
        {"defaults that cannot be constants of their type",
         "TGauge",
         {{.Name = "TColours", .Kind = TNewTypeKind::ntEnumerated, .Definition = "cRed, cGreen"}},
         {{.Name = "Count", .PropType = "Integer", .DefaultValue = "'abc'"},
          {.Name = "Ratio", .PropType = "Single", .DefaultValue = "1.5.2"},
          {.Name = "Caption2", .PropType = "String", .DefaultValue = "hello world"},
          {.Name = "Title", .PropType = "AnsiString", .DefaultValue = "5"},
          {.Name = "Sep", .PropType = "Char", .DefaultValue = "'ab'"},
          {.Name = "Shown", .PropType = "Boolean", .DefaultValue = "1"},
          {.Name = "Colour", .PropType = "TColours", .DefaultValue = "cBlue"}},
         {{E, "property \"Count\"",
           "the default \"'abc'\" cannot be a constant of type Integer: it is a quoted text, not a whole number"},
          {E, "property \"Ratio\"", "the default \"1.5.2\" cannot be a constant of type Single: it is not a number"},
          {E, "property \"Caption2\"",
           "the default \"hello world\" cannot be a constant of type String: it is not a quoted text ('like this')"},
          {E, "property \"Title\"",
           "the default \"5\" cannot be a constant of type AnsiString: it is not a quoted text ('like this')"},
          {E, "property \"Sep\"",
           "the default \"'ab'\" cannot be a constant of type Char: it is not one quoted character ('a') or a "
           "character code (#65)"},
          {E, "property \"Shown\"", "the default \"1\" cannot be a constant of type Boolean: it is not True or False"},
          {E, "property \"Colour\"", "the default \"cBlue\" is not a value of TColours (cRed, cGreen)"}},
         false},
        {"array bounds",
         "TGauge",
         {},
         {{.Name = "A", .PropType = "Integer", .ArraySize = "1..5", .IsArray = true},
          {.Name = "B", .PropType = "Integer", .ArraySize = "-1", .IsArray = true},
          {.Name = "C", .PropType = "Integer", .ArraySize = "", .IsArray = true}},
         {{E, "property \"A\"",
           "the array bound \"1..5\" is neither a whole number (0 or more) nor the name of a constant"},
          {E, "property \"B\"", "the array bound \"-1\" is neither a whole number (0 or more) nor the name of a constant"},
          {E, "property \"C\"", "the array bound \"\" is neither a whole number (0 or more) nor the name of a constant"}},
         false},
        {"empty enumeration and set",
         "TGauge",
         {{.Name = "TNone", .Kind = TNewTypeKind::ntEnumerated, .Definition = " "},
          {.Name = "TNoSet", .Kind = TNewTypeKind::ntSet, .Definition = ""}},
         {},
         {{E, "type \"TNone\"", "the enumeration has no values"}, {E, "type \"TNoSet\"", "the set has no base type"}},
         false},
        // Re-declared with a default, a member of the ancestor is re-published with it: nothing to say.
        {"a property the ancestor already declares",
         "TGauge",
         {},
         {{.Name = "tag", .PropType = "Integer", .DefaultValue = "3"}},
         {},
         true},
        {"a property the ancestor already declares, with accessors the unit does not write",
         "TGauge",
         {},
         {{.Name = "tag", .PropType = "Integer", .SetFunction = "SetTag"},
          {.Name = "Name", .PropType = "String", .GetFunction = "GetName", .SetFunction = "SetName"}},
         {{W, "property \"tag\"",
           "the ancestor TComponent already declares \"tag\": the property re-publishes the ancestor's member, which "
           "keeps the ancestor's accessors, so its Set procedure \"SetTag\" is not written"},
          {W, "property \"Name\"",
           "the ancestor TComponent already declares \"Name\": the property re-publishes the ancestor's member, which "
           "keeps the ancestor's accessors, so its Get function \"GetName\" and its Set procedure \"SetName\" are "
           "not written"}},
         std::nullopt},
        {"identifiers as bound and default are warnings, after the errors",
         "TGauge",
         {},
         {{.Name = "Labels", .PropType = "String", .ArraySize = "MaxLabels", .IsArray = true},
          {.Name = "Limit", .PropType = "Integer", .DefaultValue = "MaxInt"},
          {.Name = "Title", .PropType = "String", .DefaultValue = "DefaultTitle"},
          {.Name = "2bad", .PropType = "Integer"}},
         {{E, "property \"2bad\"", std::string("the name \"2bad\"") + kNotIdentifier},
          {W, "property \"Labels\"", std::string("the array bound \"MaxLabels\"") + kConstantElsewhere},
          {W, "property \"Limit\"", std::string("the default \"MaxInt\"") + kConstantElsewhere},
          {W, "property \"Title\"", std::string("the default \"DefaultTitle\"") + kConstantElsewhere}},
         std::nullopt},
        {"names the unit makes for an array's accessors",
         "TGauge",
         {},
         {{.Name = "Items", .PropType = "Integer", .ArraySize = "4", .IsArray = true},
          {.Name = "GetItems", .PropType = "Integer"},
          {.Name = "Other", .PropType = "Integer", .SetFunction = "setitems"}},
         {{E, "property \"GetItems\"",
           std::string("the name \"GetItems\" clashes with the Get function \"GetItems\" that the unit makes for "
                       "property \"Items\"") + kCase},
          {E, "property \"Other\"",
           std::string("its Set procedure \"setitems\" clashes with the Set procedure \"SetItems\" that the unit "
                       "makes for property \"Items\"") + kCase}},
         false},
        {"names the unit makes to fire an event and to hold an owned object",
         "TGauge",
         {{.Name = "TNotifyEvent", .Kind = TNewTypeKind::ntComponent, .Definition = "Classes",
           .Holding = THolding::Event},
          {.Name = "TPen", .Kind = TNewTypeKind::ntComponent, .Definition = "Graphics", .Holding = THolding::Owned}},
         {{.Name = "OnChange", .PropType = "TNotifyEvent"},
          {.Name = "Pen", .PropType = "TPen"},
          {.Name = "DoChange", .PropType = "Integer"},
          {.Name = "Width", .PropType = "Integer", .GetFunction = "SETPEN"}},
         {{E, "property \"DoChange\"",
           std::string("the name \"DoChange\" clashes with the method that fires the event \"DoChange\" that the "
                       "unit makes for property \"OnChange\"") + kCase},
          {E, "property \"Width\"",
           std::string("its Get function \"SETPEN\" clashes with the Set procedure \"SetPen\" that the unit makes "
                       "for property \"Pen\"") + kCase}},
         std::nullopt},
        {"the stored function that keeps an empty text",
         "TGauge",
         {},
         {{.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"},
          {.Name = "IsCaptionStored", .PropType = "Boolean"}},
         {{E, "property \"IsCaptionStored\"",
           std::string("the name \"IsCaptionStored\" clashes with the stored function \"IsCaptionStored\" that the "
                       "unit makes for property \"Caption\"") + kCase}},
         std::nullopt,
         {Target::Lazarus}},
        {"the streaming methods that keep an empty text and a zero",
         "TGauge",
         {},
         {{.Name = "Ratio", .PropType = "Double", .DefaultValue = "1.5"},
          {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"},
          {.Name = "WriteZero", .PropType = "Integer"},
          {.Name = "Title", .PropType = "String", .SetFunction = "DefineProperties"}},
         {{E, "property \"WriteZero\"",
           std::string("the name \"WriteZero\" clashes with the streaming method \"WriteZero\" that the unit makes "
                       "for property \"Ratio\"") + kCase},
          {E, "property \"Title\"",
           std::string("its Set procedure \"DefineProperties\" clashes with the streaming method "
                       "\"DefineProperties\" that the unit makes for property \"Caption\"") + kCase}},
         false,
         {Target::Delphi5, Target::Delphi6}},
        {"properties that go under public; an array property needs no word",
         "TGauge",
         {{.Name = "TSpot", .Kind = TNewTypeKind::ntRecord, .Definition = "X: Integer;CRLF"},
          {.Name = "TLetters", .Kind = TNewTypeKind::ntSet, .Definition = "'a'..'z'"}},
         {{.Name = "Spot", .PropType = "TSpot"},
          {.Name = "Data", .PropType = "Pointer"},
          {.Name = "Letters", .PropType = "TLetters"},
          {.Name = "Levels", .PropType = "Integer", .ArraySize = "4", .IsArray = true}},
         {{W, "property \"Spot\"",
           std::string("the property cannot be published and goes under public (record types cannot be published") + kPublic},
          {W, "property \"Data\"",
           std::string("the property cannot be published and goes under public (Pointer properties cannot be "
                       "published") + kPublic},
          {W, "property \"Letters\"",
           std::string("the property cannot be published and goes under public (sets of characters cannot be "
                       "published") + kPublic}},
         true},
        {"an enumeration with explicit values goes under public in Delphi",
         "TGauge",
         {{.Name = "TLevel", .Kind = TNewTypeKind::ntEnumerated, .Definition = "lvLow = 1, lvHigh = 5"}},
         {{.Name = "Level", .PropType = "TLevel"}},
         {{W, "property \"Level\"",
           std::string("the property cannot be published and goes under public (enumerations with explicit values "
                       "have no type information in Delphi") + kPublic}},
         true,
         {Target::Delphi5, Target::Delphi6}},
        {"an alias that comes back to itself, in any case",
         "TGauge",
         {{.Name = "TFirst", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "TSecond"},
          {.Name = "TSecond", .Kind = TNewTypeKind::ntSomethingElse, .Definition = " tfirst "},
          {.Name = "TOuter", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "TFirst"}},
         {{.Name = "Level", .PropType = "TOuter", .DefaultValue = "'x'"}},
         {{E, "type \"TFirst\"", "the type is an alias that comes back to itself (TFirst = TSecond = TFirst)"},
          {E, "type \"TSecond\"", "the type is an alias that comes back to itself (TSecond = TFirst = TSecond)"},
          {E, "type \"TOuter\"", "the type is an alias that comes back to itself (TFirst = TSecond = TFirst)"}},
         false},
        {"a default must fit the type an alias stands for",
         "TGauge",
         {{.Name = "TPets", .Kind = TNewTypeKind::ntEnumerated, .Definition = "Dogs, Cats"},
          {.Name = "TPet", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "tpets"},
          {.Name = "TRatio", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "double"},
          {.Name = "TLevel", .Kind = TNewTypeKind::ntSomethingElse, .Definition = "TRATIO"}},
         {{.Name = "Pet", .PropType = "TPet", .DefaultValue = "Fish"},
          {.Name = "Level", .PropType = "TLevel", .DefaultValue = "'high'"},
          {.Name = "Ratio", .PropType = "TRatio", .DefaultValue = "0.5"}},
         {{E, "property \"Pet\"", "the default \"Fish\" is not a value of TPets (Dogs, Cats)"},
          {E, "property \"Level\"",
           "the default \"'high'\" cannot be a constant of type TLevel (double): it is a quoted text, not a number"}},
         false},
        {"a record field without a name",
         "TGauge",
         {{.Name = "TSpot", .Kind = TNewTypeKind::ntRecord, .Definition = "    X: Integer;CRLF    : Integer;CRLF"}},
         {},
         {{E, "type \"TSpot\"", "a field in the line \": Integer;\" has no name"}},
         false},
        {"a record field named by a reserved word",
         "TGauge",
         {{.Name = "TSpot", .Kind = TNewTypeKind::ntRecord, .Definition = "    X, End: Integer;CRLF"}},
         {},
         {{E, "type \"TSpot\"", "the field name \"End\" in the line \"X, End: Integer;\" is a reserved word of Pascal"}},
         false},
        {"a record field named twice, in any case",
         "TGauge",
         {{.Name = "TSpot", .Kind = TNewTypeKind::ntRecord, .Definition = "    Left: Integer;CRLF    Top, left: Byte;CRLF"}},
         {},
         {{E, "type \"TSpot\"",
           std::string("the field name \"left\" in the line \"Top, left: Byte;\" repeats the field \"Left\" of the "
                       "record") + kCase}},
         false},
        {"record lines that are no field declarations",
         "TGauge",
         {{.Name = "TSpot", .Kind = TNewTypeKind::ntRecord, .Definition = "    X Integer;CRLF    Y: Integer CRLF    Z: Byte;CRLF"}},
         {},
         {{E, "type \"TSpot\"",
           "the line \"X Integer;\" is not a field declaration: it must name one or more fields, separated by commas, "
           "then a colon, a type and a semicolon (\"Left, Top: Integer;\")"},
          {E, "type \"TSpot\"",
           "the line \"Y: Integer\" is not a field declaration: it must end with a semicolon (\"Left, Top: Integer;\")"}},
         false},
        {"record fields in comma lists, with comments, and a last field without its semicolon",
         "TGauge",
         {{.Name = "TSpot",
           .Kind = TNewTypeKind::ntRecord,
           .Definition = "    Left, Top,Width: Integer;CRLF    {the corner}CRLFCRLF    A: Byte; B: Char; // two fieldsCRLF"
                         "    OnHit: procedure(Sender: TObject; X: Integer) of object;CRLF    Name: String[10] (* short *)CRLF"}},
         {},
         {},
         true},
        {"a Comp read through methods goes under public in Lazarus",
         "TGauge",
         {},
         {{.Name = "Big", .PropType = "Comp", .GetFunction = "GetBig"}},
         {{W, "property \"Big\"",
           std::string("the property cannot be published and goes under public (Comp properties are published only "
                       "when read and written through the field") + kPublic}},
         std::nullopt,
         {Target::Lazarus}},
        {"an ancestor that is no component", "TGauge", {}, {},
         {{E, "ancestor \"TFont\"",
           "TFont is not a component: it has no owner and cannot go on the palette (derive from TComponent, "
           "TGraphicControl, TCustomControl or a TCustom... class)"}},
         std::nullopt, {}, "TFont"},
        {"an ancestor the Lazarus library lacks names the nearest class", "TGauge", {}, {},
         {{E, "ancestor \"ttable\"",
           "the Lazarus class library has no TTable (it is a Delphi class): derive from TBufDataset or TSQLQuery "
           "instead"}},
         std::nullopt, {Target::Lazarus}, "ttable"},
        {"a form ancestor", "TGauge", {}, {},
         {{E, "ancestor \"TForm\"",
           "TForm is a form or a data module: those are made with the IDE's New Form (or New Data Module), not as "
           "palette components"}},
         std::nullopt, {}, "TForm"},
        {"TApplication", "TGauge", {}, {},
         {{E, "ancestor \"TApplication\"",
           "TApplication is the program's own single object, made by the Forms unit: it cannot go on the palette"}},
         std::nullopt, {}, "TApplication"},
        {"an unknown ancestor without its unit", "TGauge", {}, {},
         {{W, "ancestor \"TMyBase\"",
           "TMyBase is not a class of the target's ancestor table: give the unit that declares it (Publish "
           "Inherited, Ancestor's unit; in the component file, Unit= in its [Ancestor] section), else the uses "
           "clause does not name it and the unit compiles only if one of the fixed units declares it"}},
         std::nullopt, {}, "TMyBase"},
        {"an unknown ancestor with its unit", "TGauge", {}, {},
         {{W, "ancestor \"TMyBase\"",
           "TMyBase is not a class of the target's ancestor table: the unit uses MyBase for it, and what it declares "
           "is not known here"}},
         std::nullopt, {}, "TMyBase", "MyBase"},
        {"a member both declared and checked in the publish list, and one the ancestor lacks", "TGauge", {},
         {{.Name = "caption", .PropType = "String"}},
         {{E, "property \"caption\"",
           "the property is declared and also checked in the ancestor's publish list: keep one of the two (the "
           "property re-declares the member with its default; the list publishes it as the ancestor has it)"},
          {E, "ancestor \"TCustomPanel\"",
           "the published member \"Rounded\" is no property or event of TCustomPanel that a descendant may publish"}},
         std::nullopt, {}, "TCustomPanel", "", {"Align", "Caption", "Rounded"}},
    };
    return cases;
}

// The two inputs that both CheckUnit and GenerateUnit take, kept together so that the check and
// the compiler judge the same description.
struct Built {
    UnitHeader header;
    TDescription description;
};

std::unique_ptr<Built> Build(const CheckCase& c) {
    auto b = std::make_unique<Built>();
    // Filled by position: the component and its ancestor come from the row, while the remaining
    // texts are the same for each case and so cannot explain a difference between findings.
    b->header = {c.component, c.ancestor, "Samples", "A. Author", "a@example.org", "(c) A. Author"};
    b->description = test::Describe(c.types, c.props);
    // Describe receives only the types and properties, so the ancestor's unit and the publish list
    // have to be added afterwards. Without these two lines the rows about TMyBase and TCustomPanel
    // would lose their input.
    b->description.AncestorUnit = c.ancestorUnit;
    b->description.PublishedMembers = c.publish;
    return b;
}

class Checks : public testing::TestWithParam<std::size_t> {};

// Runs one row against each target. EXPECT_EQ does not end the test, so a single run shows the
// targets that differ, each by its title.
TEST_P(Checks, FindsEachFaultWithItsMessage) {
    const CheckCase& c = Cases()[GetParam()];
    const auto b = Build(c);
    for (const TargetRow& row : Targets()) {
        // A row that names targets also says something about the others: they must give no
        // findings for the same description. The row for IsCaptionStored names Lazarus, so the
        // same two properties must pass for the Delphi targets; an empty list makes the row count
        // for each target.
        const bool about = c.only.empty() || std::find(c.only.begin(), c.only.end(), row.Id) != c.only.end();
        // A named empty list of the same type as the expected one, so the choice below yields a
        // reference to either without a copy.
        const std::vector<CheckFinding> none;
        // Severity, subject and full message text all have to match, so a change of wording in the
        // checks needs the same change in the table. An extra finding fails just as a missing one
        // does.
        EXPECT_EQ(CheckUnit(b->header, b->description, row.Id), about ? c.expected : none) << c.label << ", " << row.Title;
    }
}

// The errors are real: the unit of such a description does not compile, and a description without
// findings gives one that does.
class ChecksCompile : public testing::TestWithParam<std::size_t> {};

// Generates the unit even where the check would refuse the description, because the point is to
// see the compiler refuse it too. Only the Delphi 5 unit is built, so a row limited to Lazarus
// must leave its compile answer out.
TEST_P(ChecksCompile, ErrorsAreWhatTheCompilerRefuses) {
    const CheckCase& c = Cases()[GetParam()];
    const auto b = Build(c);
    test::FixedClock clock;
    const std::string unit = GenerateUnit(b->header, b->description, c.props.size(), clock, Target::Delphi5);
    // The unit name is derived from the component as the generator's own messages describe, TGauge
    // giving Gauge, because a Pascal unit has to be compiled under the name it declares.
    const auto r = test::CompileUnit(Target::Delphi5, UnitNameOf(c.component), unit);
    // Reading the optional's value is allowed because CompileCases passes on only rows that have
    // one. The comparison works both ways: a unit that compiles although false was expected fails
    // too, and the compiler's output is printed with it.
    EXPECT_EQ(r.ExitCode == 0, *c.compiles) << c.label << "\n" << r.Output;
    // Clears the folder only after a failure that was expected. When a unit fails against
    // expectation the folder is left, so that its files can be looked at.
    if (r.ExitCode != 0 && !*c.compiles && !r.Folder.empty()) {
        // With an error code given, remove_all reports a failure there instead of throwing, so a
        // folder that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(r.Folder, ignored);
    }
}

// Makes the readable part of a test's name, for which GoogleTest accepts only letters, digits and
// underscores: "component T alone" becomes component_T_alone.
std::string CaseName(const testing::TestParamInfo<std::size_t>& info) {
    // Uses the parameter, which is the position in the table, and not info.index, which counts
    // within the suite. The row for TBegin is at position 10 in the table but at 8 in the compile
    // suite, since two rows before it are not compiled.
    std::string name = Cases()[info.param].label;
    // Changes the copy in place, character by character. The cast matters because isalnum is
    // undefined for a negative char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// Collects the table positions of the rows to be compiled, in table order.
std::vector<std::size_t> CompileCases() {
    std::vector<std::size_t> indices;
    // The condition asks whether the optional holds an answer, not whether the answer is true, so
    // rows that expect a compile failure are taken as well. Testing the value instead would drop
    // the very rows that prove the errors real.
    for (std::size_t i = 0; i < Cases().size(); ++i)
        if (Cases()[i].compiles) indices.push_back(i);
    return indices;
}

// The range leaves out its end, so it covers position 0 up to the last row, and a row added to the
// table is run without a change here.
INSTANTIATE_TEST_SUITE_P(Table, Checks, testing::Range<std::size_t>(0, Cases().size()), CaseName);
// May share the prefix Table with the line above because the suites differ. ValuesIn keeps its own
// copy of the positions, so the temporary vector can go.
INSTANTIATE_TEST_SUITE_P(Table, ChecksCompile, testing::ValuesIn(CompileCases()), CaseName);

TEST(PlainIdentifier, FileNamesMadeOfOneStayInTheirFolder) {
    // A leading underscore and digits after the first character are allowed, and lower case is as
    // good as upper.
    for (const char* name : {"Gauge", "_x1", "rating_bar"}) EXPECT_TRUE(IsPlainIdentifier(name)) << name;
    // Covers the ways a name can go wrong: nothing at all, path separators, a dot, a space, a
    // digit in front, a reserved word in mixed case, and letters outside ASCII. In the last group
    // the byte E9 is negative where char is signed, and the escape ends at t because t is no
    // hexadecimal digit.
    for (const char* name : {"", "../x", "/abs", "a.b", "a b", "1a", "End", "\xE9t\xE9", "x/y"})
        EXPECT_FALSE(IsPlainIdentifier(name)) << name;
}

}  // namespace
