// The descriptions of the Free Pascal checks: each one a careful user could enter. The unit generated
// from each, for each target, must compile (tests/core/test_pascal_compile.cpp) and work in the form
// designer (tests/core/test_designer_view.cpp).
//
// Constructs that compile only with the right inputs (the user's business, not the generator's):
// - the IF and CASE samples are comments, so their conditions ("???") and a CASE over a string never
//   reach the compiler;
// - a type the description does not declare (other than ThingUnit's) does not compile.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "generator/generator.h"
#include "model/model.h"
#include "tests/fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace wfold::test {

using K = TNewTypeKind;

inline const std::vector<TNewType> kTypes = {
    {"TPets", K::ntEnumerated, "Dogs, Cats, Horses"},
    {"TPetSet", K::ntSet, "TPets"},
    {"TChars", K::ntSet, "'1'..'z'"},
    {"TRec", K::ntRecord, "    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF"},
    {"TEmptyRec", K::ntRecord, ""},
    {"TThing", K::ntComponent, "ThingUnit"},
    {"TAlias", K::ntSomethingElse, "Integer"},
};

inline TProperty Accessors(std::string name, std::string type, std::string defaultValue = "") {
    return {.Name = name,
            .PropType = type,
            .DefaultValue = defaultValue,
            .GetFunction = "Get" + name,
            .SetFunction = "Set" + name,
            .IncludeIF = true,
            .IncludeCASE = true};
}

inline TProperty ArrayOf(std::string name, std::string type, std::string size) {
    TProperty p = Accessors(std::move(name), std::move(type));
    p.ArraySize = std::move(size);
    p.IsArray = true;
    return p;
}

struct CompileCase {
    std::string name;  // also the unit name
    std::vector<TNewType> types;
    std::vector<TProperty> props;
    // Header texts other than the usual ones: author, e-mail, copyright, palette page.
    std::vector<std::string> texts = {};
};

inline const std::vector<CompileCase> kCases = {
    {"EmptyDescription", {}, {}},
    {"EveryTypeKind",
     kTypes,
     {{.Name = "Pet", .PropType = "TPets"},
      {.Name = "Pets", .PropType = "TPetSet"},
      {.Name = "Thing", .PropType = "TThing"},
      {.Name = "Alias", .PropType = "TAlias"}}},
    {"DefaultDirective",
     {},
     {{.Name = "B", .PropType = "Boolean", .DefaultValue = "True"},
      {.Name = "I", .PropType = "Integer", .DefaultValue = "-5"},
      {.Name = "C", .PropType = "Cardinal", .DefaultValue = "7"},
      {.Name = "SI", .PropType = "Shortint", .DefaultValue = "-1"},
      {.Name = "SM", .PropType = "Smallint", .DefaultValue = "300"},
      {.Name = "L", .PropType = "Longint", .DefaultValue = "100000"},
      {.Name = "BY", .PropType = "BYTE", .DefaultValue = "255"},
      {.Name = "W", .PropType = "WORD", .DefaultValue = "1000"},
      {.Name = "DW", .PropType = "DWORD", .DefaultValue = "70000"},
      {.Name = "Ch", .PropType = "Char", .DefaultValue = "'a'"},
      {.Name = "ACh", .PropType = "AnsiChar", .DefaultValue = "'b'"},
      {.Name = "WCh", .PropType = "WideChar", .DefaultValue = "'c'"},
      // Type names in any case take the directive of their built-in type; a default of blanks
      // alone is none.
      {.Name = "LowByte", .PropType = "byte", .DefaultValue = "7"},
      {.Name = "MixedByte", .PropType = "Byte", .DefaultValue = "8"},
      {.Name = "LowWord", .PropType = "word", .DefaultValue = "9"},
      {.Name = "LowInt", .PropType = "integer", .DefaultValue = "-3"},
      {.Name = "LowBool", .PropType = "boolean", .DefaultValue = "True"},
      {.Name = "NoDefault", .PropType = "Boolean", .DefaultValue = " "}}},
    {"DefaultInConstructor",
     kTypes,
     {{.Name = "S", .PropType = "String", .DefaultValue = "'abc'"},
      {.Name = "SS", .PropType = "ShortString", .DefaultValue = "'def'"},
      {.Name = "AnS", .PropType = "AnsiString", .DefaultValue = "'ghi'"},
      {.Name = "WS", .PropType = "WideString", .DefaultValue = "'jkl'"},
      {.Name = "Sg", .PropType = "Single", .DefaultValue = "1.5"},
      {.Name = "R", .PropType = "Real", .DefaultValue = "2.5"},
      {.Name = "D", .PropType = "Double", .DefaultValue = "3.25"},
      {.Name = "E", .PropType = "Extended", .DefaultValue = "4.5"},
      {.Name = "Co", .PropType = "Comp", .DefaultValue = "12345"},
      {.Name = "Cu", .PropType = "Currency", .DefaultValue = "9.99"},
      {.Name = "Pet", .PropType = "TPets", .DefaultValue = "Cats"},
      {.Name = "Pets", .PropType = "TPetSet", .DefaultValue = "[Dogs, Horses]"},
      {.Name = "Thing", .PropType = "TThing", .DefaultValue = "nil"},
      {.Name = "Alias", .PropType = "TAlias", .DefaultValue = "42"}}},
    {"CharAccessors",
     {},
     {Accessors("Ch", "Char", "'a'"), Accessors("ACh", "AnsiChar"), Accessors("WCh", "WideChar", "'w'")}},
    {"StringAccessors",
     {},
     {Accessors("S", "String", "'abc'"), Accessors("SS", "ShortString"), Accessors("AnS", "AnsiString"),
      Accessors("WS", "WideString", "'w'")}},
    {"NumericAccessors",
     {},
     {Accessors("I", "Integer", "10"), Accessors("C", "Cardinal"), Accessors("SI", "Shortint"),
      Accessors("SM", "Smallint"), Accessors("L", "Longint"), Accessors("Sg", "Single", "1.5"),
      Accessors("R", "Real"), Accessors("D", "Double"), Accessors("E", "Extended"), Accessors("Co", "Comp"),
      Accessors("Cu", "Currency")}},
    {"OtherAccessors",
     kTypes,
     {Accessors("B", "Boolean", "False"), Accessors("BY", "BYTE"), Accessors("W", "WORD"),
      Accessors("DW", "DWORD"), Accessors("Pet", "TPets", "Horses"), Accessors("Pets", "TPetSet"),
      Accessors("Thing", "TThing"), Accessors("Alias", "TAlias")}},
    {"OneAccessorEach",
     {},
     {{.Name = "ReadThrough", .PropType = "Integer", .GetFunction = "GetReadThrough"},
      {.Name = "WriteThrough", .PropType = "String", .SetFunction = "SetWriteThrough", .IncludeIF = true},
      {.Name = "Plain", .PropType = "Double", .IncludeIF = true, .IncludeCASE = true}}},
    {"ArrayProperties",
     kTypes,
     {ArrayOf("Ints", "Integer", "10"), ArrayOf("Strs", "String", "MaxThings"), ArrayOf("Chs", "Char", "3"),
      ArrayOf("Dbls", "Double", "2"), ArrayOf("PetList", "TPets", "4"), ArrayOf("Flags", "Boolean", "1"),
      ArrayOf("Things", "TThing", "MaxThings")}},
    {"WorkedExampleWithArrayWriter",
     {kTypes[3], kTypes[5]},
     {{.Name = "Items",
       .PropType = "String",
       .GetFunction = "GetItems",
       .SetFunction = "SetItems",
       .ArraySize = "10",
       .IsArray = true},
      {.Name = "Size",
       .PropType = "Integer",
       .DefaultValue = "10",
       .SetFunction = "SetSize",
       .IncludeIF = true,
       .IncludeCASE = true},
      {.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"}}},
    {"QuotesAndRepeatedUnits",
     {{"TThing", K::ntComponent, "ThingUnit"},
      {"TOtherThing", K::ntComponent, "thingunit"},
      {"TNoUnit", K::ntComponent, ""},
      {"TGraphic", K::ntComponent, "Graphics"},
      {"TPersistent", K::ntComponent, "classes"}},
     {{.Name = "Thing", .PropType = "TThing"},
      {.Name = "Title", .PropType = "String", .DefaultValue = "'Ann''s gauge'"}},
     {"Ann O'Hara", "o'hara@example.org", "(c) 2001 'Ann' O'Hara \xE9\x80", "O'Hara's"}},
    // Types that stand for another through aliases, in any case: '' and 0 must survive streaming as
    // they do for the types they stand for, and the default directive follows the chain.
    {"Aliases",
     {kTypes[0],
      {"TRatio", K::ntSomethingElse, "Double"},
      {"TName", K::ntSomethingElse, "String"},
      {"TCount", K::ntSomethingElse, "Integer"},
      {"TPetKind", K::ntSomethingElse, "TPets"},
      {"TPetKinds", K::ntSet, "tpetkind"},
      {"TLevel", K::ntSomethingElse, "tratio"},
      {"TLabelText", K::ntSomethingElse, " TNAME "}},
     {{.Name = "Ratio", .PropType = "TRatio", .DefaultValue = "0.75"},
      {.Name = "Title", .PropType = "TName", .DefaultValue = "'abc'"},
      {.Name = "Count", .PropType = "TCount", .DefaultValue = "3"},
      {.Name = "Pet", .PropType = "TPetKind", .DefaultValue = "Cats"},
      {.Name = "Pets", .PropType = "TPetKinds", .DefaultValue = "[Dogs, Horses]"},
      {.Name = "Level", .PropType = "TLevel", .DefaultValue = "1.5"},
      {.Name = "Heading", .PropType = "TLabelText", .DefaultValue = "'xyz'"}}},
    // Arrays without accessors and with defaults of every kind, types that cannot be published, and
    // the default directive of an enumeration and of a set of it.
    {"PublicAndArrays",
     kTypes,
     {{.Name = "Names", .PropType = "String", .DefaultValue = "'x'", .ArraySize = "3", .IsArray = true},
      {.Name = "Counts",
       .PropType = "Integer",
       .DefaultValue = "7",
       .GetFunction = "ReadCount",
       .ArraySize = "2",
       .IsArray = true},
      {.Name = "Ratios", .PropType = "Double", .DefaultValue = "0.5", .ArraySize = "1", .IsArray = true},
      {.Name = "P", .PropType = "Pointer", .DefaultValue = "nil"},
      {.Name = "Rec", .PropType = "TRec"},
      {.Name = "Chars", .PropType = "TChars", .DefaultValue = "['a']"},
      {.Name = "Pet", .PropType = "TPets", .DefaultValue = "Horses"},
      {.Name = "PetSet", .PropType = "TPetSet", .DefaultValue = "[Dogs, Horses]"}}},
};

inline UnitHeader HeaderFor(const CompileCase& c) {
    UnitHeader header{.ComponentName = "T" + c.name,
                      .AncestorName = "TComponent",
                      .PalettePage = "Samples",
                      .AuthorText = c.texts.empty() ? "Author" : c.texts[0],
                      .EmailText = c.texts.empty() ? "author@example.org" : c.texts[1],
                      .CopyrightText = c.texts.empty() ? "(c) 2001 Author" : c.texts[2]};
    if (!c.texts.empty()) header.PalettePage = c.texts[3];
    return header;
}

inline TDescription DescriptionFor(const CompileCase& c) { return Describe(c.types, c.props); }

// The unit's text (Windows-1252) for a target.
inline std::string GenerateFor(const CompileCase& c, Target target = Target::Delphi5) {
    FixedClock clock;
    return GenerateUnit(HeaderFor(c), DescriptionFor(c), c.props.size(), clock, target);
}

// A target in a test's name: its key ("delphi5", "delphi", "lazarus").
inline std::string TargetName(Target t) { return std::string(RowOf(t).Key); }

// Every target, in the order of the target table.
inline const std::vector<Target>& AllTargets() {
    static const std::vector<Target> all = [] {
        std::vector<Target> targets;
        for (const TargetRow& row : Targets()) targets.push_back(row.Id);
        return targets;
    }();
    return all;
}

// How a test parameter reads in the test's output (and never as the bytes of the object).
inline void PrintTo(const CompileCase& c, std::ostream* out) { *out << c.name; }

}  // namespace wfold::test

namespace wfold {
inline void PrintTo(Target t, std::ostream* out) { *out << test::TargetName(t); }
}  // namespace wfold

#pragma GCC diagnostic pop
