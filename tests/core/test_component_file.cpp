// The component file: writer, line splitting, both readers, their failures and partial results.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "persistence/component_file.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

// Builds a property with its arguments in the order of the fields on a property line. The
// defaults, empty texts and false flags, are also what the readers give for fields that a short
// line lacks, so Prop("P", "Char", "'a'") is what the line P,Char,'a' must load as.
TProperty Prop(std::string name, std::string type, std::string def = "", std::string get = "",
               std::string set = "", std::string size = "", bool incIf = false, bool incCase = false,
               bool isArray = false) {
    TProperty p;
    p.Name = std::move(name);
    p.PropType = std::move(type);
    p.DefaultValue = std::move(def);
    p.GetFunction = std::move(get);
    p.SetFunction = std::move(set);
    p.ArraySize = std::move(size);
    p.IncludeIF = incIf;
    p.IncludeCASE = incCase;
    p.IsArray = isArray;
    return p;
}

// The default holding, a plain value with no class to create, is what a type has when no line of a
// [Holding] section applies to it.
TNewType Type(std::string name, TNewTypeKind kind, std::string definition,
              THolding holding = THolding::Value, std::string createClass = {}) {
    return TNewType{std::move(name), kind, std::move(definition), holding, std::move(createClass)};
}

// Appends a copy that the list then owns, so the caller's object stays independent. No name is
// checked here, which lets tests build descriptions with duplicate names.
void Add(TDescription& d, const TProperty& p) {
    d.PropertyList.Append(std::make_unique<TProperty>(p));
}
void Add(TDescription& d, const TNewType& t) {
    d.NewTypeList.Append(std::make_unique<TNewType>(t));
}

// Copies the records out of their owning pointers, so that two descriptions compare by content and
// order instead of by address.
std::vector<TProperty> Properties(const TDescription& d) {
    std::vector<TProperty> v;
    for (const auto& p : d.PropertyList) v.push_back(*p);
    return v;
}
std::vector<TNewType> Types(const TDescription& d) {
    std::vector<TNewType> v;
    for (const auto& t : d.NewTypeList) v.push_back(*t);
    return v;
}
// Just the names, in list order and with duplicates kept, for tests where the order and the number
// of records matter more than their fields.
std::vector<std::string> PropertyNames(const TDescription& d) {
    std::vector<std::string> v;
    for (const auto& p : d.PropertyList) v.push_back(p->Name);
    return v;
}
std::vector<std::string> TypeNames(const TDescription& d) {
    std::vector<std::string> v;
    for (const auto& t : d.NewTypeList) v.push_back(t->Name);
    return v;
}

// Joins lines with CR LF after each one.
std::string Crlf(const std::vector<std::string>& lines) {
    // An empty string in the list becomes an empty line, which is how tests write the lines that
    // close a section: {"A", ""} gives A, CR LF, CR LF. An empty list gives an empty text and not
    // a single line end.
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The example file: one enumerated type with commas in its definition and one property.
const std::string kFruitBoxFile =
    "[Wrenfold 1.0]\r\n"
    "TFruitBox\r\n"
    "TComponent\r\n"
    "Samples\r\n"
    "\r\n"
    "[NewTypes]\r\n"
    "TFruit,1,Apple, Pear, Plum\r\n"
    "\r\n"
    "[Properties]\r\n"
    "Fruit,TFruit,Apple,,SetFruit,,F,T,F\r\n"
    "\r\n"
    "[End]\r\n";

// The definition is the last field of a type line, so its commas stand unquoted. The three flags
// at the end of the property line are IncludeIF, IncludeCASE and IsArray, here F,T,F.
TEST(ComponentFileWriter, WritesTheExampleFileByteForByte) {
    TDescription d;
    Add(d, Type("TFruit", TNewTypeKind::ntEnumerated, "Apple, Pear, Plum"));
    Add(d, Prop("Fruit", "TFruit", "Apple", "", "SetFruit", "", false, true, false));
    EXPECT_EQ(WriteComponentText({"TFruitBox", "TComponent", "Samples"}, d), kFruitBoxFile);
}

// The ten lines are the magic line, three header lines, an empty line, the types heading, the
// empty line that closes the types, the properties heading, the empty line that closes the
// properties, and [End]. The header counts as read although its three texts are empty, because
// what counts is that the lines are there.
TEST(ComponentFileWriter, EmptyDescriptionIsTenLinesAndLoadsBackEmpty) {
    TDescription d;
    const std::string text = WriteComponentText({"", "", ""}, d);
    EXPECT_EQ(text, Crlf({"[Wrenfold 1.0]", "", "", "", "", "[NewTypes]", "", "[Properties]", "", "[End]"}));

    TDescription loaded;
    const ReadResult r = LoadComponentText(text, loaded);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.HeaderRead);
    EXPECT_EQ(r.Header, (ComponentFileHeader{"", "", ""}));
    EXPECT_TRUE(loaded.PropertyList.Empty());
    EXPECT_TRUE(loaded.NewTypeList.Empty());
    EXPECT_EQ(loaded.CurrentProperty, nullptr);
    EXPECT_EQ(loaded.CurrentNewType, nullptr);
}

// The types are added out of the order of their codes (0, 3, 1, 2, 4), so a writer that numbered
// them by position would fail. A record's line breaks are stored as the four letters CRLF, which
// keeps the definition on one line of the file. The current references point at records that are
// not the last ones, so that a writer that moved them would be noticed.
TEST(ComponentFileWriter, WritesEveryKindCodeAndFlagAndLeavesTheCurrentReferences) {
    TDescription d;
    Add(d, Type("A", TNewTypeKind::ntSet, "'1'..'z'"));
    Add(d, Type("B", TNewTypeKind::ntComponent, "AUnit"));
    Add(d, Type("C", TNewTypeKind::ntEnumerated, "x, y"));
    Add(d, Type("D", TNewTypeKind::ntRecord, "    i: Integer;CRLF"));
    Add(d, Type("E", TNewTypeKind::ntSomethingElse, "array[0..3] of Byte"));
    Add(d, Prop("P", "Integer", "1", "GetP", "SetP", "7", true, false, true));
    Add(d, Prop("Q", "String", "", "", "", "", false, true, false));
    d.CurrentProperty = d.PropertyList.At(0);
    d.CurrentNewType = d.NewTypeList.At(2);

    EXPECT_EQ(WriteComponentText({"TX", "TControl", "Page"}, d),
              Crlf({"[Wrenfold 1.0]", "TX", "TControl", "Page", "", "[NewTypes]", "A,0,'1'..'z'", "B,3,AUnit",
                    "C,1,x, y", "D,2,    i: Integer;CRLF", "E,4,array[0..3] of Byte", "", "[Properties]",
                    "P,Integer,1,GetP,SetP,7,T,F,T", "Q,String,,,,,F,T,F", "", "[End]"}));
    EXPECT_EQ(d.CurrentProperty, d.PropertyList.At(0));
    EXPECT_EQ(d.CurrentNewType, d.NewTypeList.At(2));
}

TEST(ComponentFileLines, SplitsAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF pairs count as one line end, while a CR or LF on its own is one too: in "a\r\r\nb" the
    // first CR ends "a" and the pair after it ends an empty line. A NUL byte ends the text, and
    // what stands before it forms a line if it has at least one byte. The strings with a NUL are
    // built with an explicit length, since the constructor from a plain literal would stop at it.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"\n\n\n", {"", "", ""}},
        {"a\r\n\nb", {"a", "", "b"}},
        {" \r\n", {" "}},  // a single blank is a line with text
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {std::string("\0a", 2), {}},
        {std::string("ab\r\0\n", 5), {"ab"}},
    };
    for (const auto& c : cases) {
        const auto got = SplitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines)
            << "text: " << testing::PrintToString(c.text);
    }
}

TEST(ComponentFileLines, EveryLineEndStyleLoadsAlike) {
    // The file as written, with CR LF, is the reference that the other line end styles are
    // compared with.
    TDescription crlf;
    ASSERT_TRUE(LoadComponentText(kFruitBoxFile, crlf).Ok());

    // Reading text[i + 1] at the last index is allowed: std::string has a NUL at position size().
    // The extra step over the LF keeps the pair from leaving a stray LF behind.
    const auto replaceLineEnds = [](std::string text, const std::string& end) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                out += end;
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::string mixed = replaceLineEnds(kFruitBoxFile, "\n");
    // Gives one line a lone CR in a file that otherwise uses LF. The length 11 covers the ten
    // letters of TComponent and its LF, and the next byte is the S of Samples, so the CR is not
    // taken for half of a pair.
    mixed.replace(mixed.find("TComponent\n"), 11, "TComponent\r");
    // Dropping the last two bytes leaves [End] without a line end. The last variant below adds a
    // NUL and more text, which has to read as if the text had stopped at the NUL.
    std::string noLastLineEnd = kFruitBoxFile.substr(0, kFruitBoxFile.size() - 2);
    for (const std::string& variant :
         {replaceLineEnds(kFruitBoxFile, "\n"), replaceLineEnds(kFruitBoxFile, "\r"), mixed, noLastLineEnd,
          kFruitBoxFile + std::string(1, '\0') + "junk"}) {
        TDescription d;
        const ReadResult r = LoadComponentText(variant, d);
        EXPECT_TRUE(r.Ok()) << testing::PrintToString(variant);
        EXPECT_EQ(r.Header, (ComponentFileHeader{"TFruitBox", "TComponent", "Samples"}));
        EXPECT_EQ(Types(d), Types(crlf));
        EXPECT_EQ(Properties(d), Properties(crlf));
    }
}

// The loader finds line ends several bytes at a time: a line end at every position, after texts
// of every byte the code page has (none of them a line end), and a long file's names all indexed.
TEST(ComponentFileLines, EveryByteAndEveryLengthReadsBackAsItStands) {
    TDescription original;
    // Builds 740 properties: 20 lengths from 0 to 19, times 37 starting bytes 1, 8, up to 253.
    // Changing lengths move the line ends to shifting offsets, which is what a search that takes
    // several bytes at a time has to cope with.
    for (int length = 0; length < 20; ++length)
        for (int first = 1; first < 256; first += 7) {
            std::string value;
            for (int k = 0; k < length; ++k) {
                // Steps of 37 modulo 256 spread the bytes over the whole range, and commas turn up
                // among them: from 78, index 6 gives 78 + 222 = 300, and 300 - 256 = 44, the
                // comma. Such values also go through the quoting of the writer and the reader.
                char c = static_cast<char>((first + 37 * k) % 256);
                if (c == '\0' || c == '\r' || c == '\n') c = static_cast<char>(0x8D);  // looks like CR above bit 7
                value += c;
            }
            Add(original, Prop("P" + std::to_string(length) + "_" + std::to_string(first), "String", value,
                               value.substr(0, length / 2), "", ""));
        }
    Add(original, Prop("P0_1", "Integer"));  // a second record of a name
    for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
        std::string text = WriteComponentText({}, original);
        // No value holds a CR or an LF, so this replaces line ends and nothing else. The search
        // resumes after the replacement, so that inserted text is not searched again.
        if (end != "\r\n")
            for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += end.size())
                text.replace(at, 2, end);
        TDescription d;
        ASSERT_TRUE(LoadComponentText(text, d).Ok());
        EXPECT_EQ(Properties(d), Properties(original));
        // A load leaves the current property on the last record, here the second one named P0_1,
        // while a lookup by that name must find the first.
        EXPECT_EQ(d.CurrentProperty, d.PropertyList.Last());
        for (const auto& p : original.PropertyList) EXPECT_TRUE(d.PropertyExists(p->Name)) << p->Name;
        EXPECT_EQ(d.PropertyList.FindFirst("P0_1"), d.PropertyList.At(0));
        // Lengths stop at 19, so this name was not written; the name index must not report it.
        EXPECT_FALSE(d.PropertyExists("P20_1"));
    }
}

TEST(ComponentFileLines, ANulByteEndsTheTextEvenInsideTheTypeSection) {
    std::string text = kFruitBoxFile;
    // The NUL needs a string of explicit length, because a literal "\0" passed as a C string would
    // insert nothing. The type line then ends as "TFruit,1,Apple, Pear, ", and the type is kept
    // with its trailing blank although the load fails.
    text.insert(text.find("Plum"), std::string(1, '\0'));
    TDescription d;
    const ReadResult r = LoadComponentText(text, d);
    EXPECT_EQ(r.Status, ReadStatus::Failed);  // no empty line after the type: the text ended
    ASSERT_EQ(d.NewTypeList.Count(), 1u);
    EXPECT_EQ(d.NewTypeList.At(0)->Definition, "Apple, Pear, ");
}

TEST(ComponentFileFields, KindCodes) {
    struct Case {
        std::string code;
        TNewTypeKind kind;
    };
    using K = TNewTypeKind;
    // Leading blanks and one sign are accepted, and leading zeros too; a trailing blank, a tab or
    // a second sign is not. Out of range never wraps: 4294967299 is 2^32 + 3 and
    // 18446744073709551619 is 2^64 + 3, so a conversion that dropped high bits would read both as
    // 3, a component, instead of falling back to a set.
    const std::vector<Case> cases = {
        {"0", K::ntSet},
        {"1", K::ntEnumerated},
        {"2", K::ntRecord},
        {"3", K::ntComponent},
        {"4", K::ntSomethingElse},
        {"-1", K::ntSet},
        {"  3", K::ntComponent},
        {"+2", K::ntRecord},
        {" -1", K::ntSet},
        {"003", K::ntComponent},
        {"-0", K::ntSet},
        {"+4", K::ntSomethingElse},
        // not a decimal integer from -1 to 4: a set
        {"5", K::ntSet},
        {"-2", K::ntSet},
        {"-3", K::ntSet},
        {"13", K::ntSet},
        {"", K::ntSet},
        {" ", K::ntSet},
        {"-", K::ntSet},
        {"3 ", K::ntSet},
        {"3x", K::ntSet},
        {"x3", K::ntSet},
        {"\t3", K::ntSet},
        {"--1", K::ntSet},
        {"+-1", K::ntSet},
        {"$3", K::ntSet},
        {"3.0", K::ntSet},
        {"99999999999999999999999999", K::ntSet},
        {"-99999999999999999999999", K::ntSet},
        {"4294967299", K::ntSet},
        {"18446744073709551619", K::ntSet},
    };
    for (const auto& c : cases) EXPECT_EQ(KindFromCode(c.code), c.kind) << "code: \"" << c.code << '"';

    // Whatever code the writer puts down for a kind must lead the reader back to that kind.
    for (K kind : {K::ntSet, K::ntComponent, K::ntEnumerated, K::ntRecord, K::ntSomethingElse})
        EXPECT_EQ(KindFromCode(KindCode(kind)), kind);
}

TEST(ComponentFileFields, KindCodeOnATypeLine) {
    // In the last type line the code field is " 4 ". Its leading blank would be accepted but the
    // trailing one is not, so the type falls back to a set; its definition is still y, as a bad
    // code does not shift the fields.
    const std::string text = Crlf({"[Wrenfold 1.0]", "T", "A", "P", "", "[NewTypes]", "S,-1,Byte", "E,1,a, b",
                                   "C,3,Unit1", "X, 4 ,y", "", "[Properties]", "", "[End]"});
    TDescription d;
    ASSERT_TRUE(LoadComponentText(text, d).Ok());
    EXPECT_EQ(Types(d),
              (std::vector<TNewType>{
                  Type("S", TNewTypeKind::ntSet, "Byte"), Type("E", TNewTypeKind::ntEnumerated, "a, b"),
                  Type("C", TNewTypeKind::ntComponent, "Unit1"), Type("X", TNewTypeKind::ntSet, "y")}));
}

TEST(ComponentFileFields, FlagsAreTrueOnlyForACapitalT) {
    struct Case {
        std::string field;
        bool value;
    };
    const std::vector<Case> cases = {{"T", true},  {"F", false},  {"t", false},  {"True", false},
                                     {"", false},  {"T ", false}, {" T", false}, {"TT", false},
                                     {"1", false}, {"Y", false}};
    for (const auto& c : cases) {
        // The five commas after Integer leave the default, Get, Set and array size empty, so the
        // tested text lands in the three flag fields, the seventh to the ninth.
        const std::string line = "P,Integer,,,,," + c.field + "," + c.field + "," + c.field;
        TDescription d;
        // The smallest text that reaches a property: the magic line at index 0, three header
        // lines, the empty line, the place of the types heading, the empty line that closes a
        // section without types at index 6, the place of the properties heading, then the property
        // at index 8 and the closing empty line. The headings may be empty because they are
        // skipped by position.
        ASSERT_TRUE(
            LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "", "", line, ""}), d).Ok());
        const TProperty& p = *d.PropertyList.At(0);
        EXPECT_EQ(p.IncludeIF, c.value) << c.field;
        EXPECT_EQ(p.IncludeCASE, c.value) << c.field;
        EXPECT_EQ(p.IsArray, c.value) << c.field;
    }
}

TEST(ComponentFileFields, CommasShiftTheFieldsThatFollow) {
    struct Case {
        std::string line;
        TProperty expected;
    };
    // Fields are counted strictly by commas and keep their blanks. The first row is what an
    // unquoted default "1,2" did to a line: 2 is read as the Get function, GetP as the Set
    // function, SetP as the array size, and IncludeIF comes from the text 7, which is not T and so
    // gives false.
    const std::vector<Case> cases = {
        // a default holding one ",": its second half becomes the Get function, IncludeIF is read
        // from the old ArraySize text, and the written IsArray falls off the end
        {"P,Integer,1,2,GetP,SetP,7,T,F,T",
         Prop("P", "Integer", "1", "2", "GetP", "SetP", false, true, false)},
        {"P,Integer,1,2,,,T,T,T,F", Prop("P", "Integer", "1", "2", "", "", true, true, true)},
        {"P,Integer,1,2,,,9,T,T,T", Prop("P", "Integer", "1", "2", "", "", false, true, true)},
        // fewer fields: empty texts, false flags
        {"P", Prop("P", "")},
        {"P,Char,'a'", Prop("P", "Char", "'a'")},
        {"P,,,,,,T", Prop("P", "", "", "", "", "", true)},
        {",", Prop("", "")},
        // text after the ninth field is ignored
        {"P,String,,,,,F,F,T,extra,T", Prop("P", "String", "", "", "", "", false, false, true)},
        {"P,String,,,,,F,F,T,", Prop("P", "String", "", "", "", "", false, false, true)},
        {" P , S ,,,,,T,T,T", Prop(" P ", " S ", "", "", "", "", true, true, true)},
    };
    for (const auto& c : cases) {
        TDescription d;
        ASSERT_TRUE(
            LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "", "", c.line, ""}), d).Ok());
        ASSERT_EQ(d.PropertyList.Count(), 1u);
        EXPECT_EQ(*d.PropertyList.At(0), c.expected) << c.line;
    }
}

TEST(ComponentFileFields, ACommaInATypeNameOfAnUnquotedLineMovesTheCodeIntoTheDefinition) {
    TDescription d;
    // Just the first two commas of a type line separate fields and the rest is the definition. A
    // type named "A,2" with code 1, written without quotes, is therefore read as name A, code 2 (a
    // record) and definition "1,x, y,z". The second line shows the good side of the rule: commas
    // inside a record's definition need no quotes.
    ASSERT_TRUE(LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "A,2,1,x, y,z",
                                        "R,2,    a, b: Integer;CRLF    {etc;}CRLF", "", "", ""}),
                                  d)
                    .Ok());
    EXPECT_EQ(Types(d), (std::vector<TNewType>{
                            Type("A", TNewTypeKind::ntRecord, "1,x, y,z"),
                            Type("R", TNewTypeKind::ntRecord, "    a, b: Integer;CRLF    {etc;}CRLF")}));
}

// Texts that need quotes: a "," anywhere, or a '"' at the start.
const std::vector<std::string> kQuotedTexts = {
    "[fsBold, fsItalic]", "'Hello, world'", ",",        ",,",        "\"",      "\"\"",
    "\"Name\"",           "\"a,b\"",        "\",T,T,T", "a,\"b\",c", "\"\xA9,", "\"unclosed"};

// A field is quoted when it holds a comma or begins with a quote, and quotes inside it are then
// doubled: the name "T" with its quotes becomes three quotes, T, three quotes, and a single quote
// becomes four. Get"It stays plain because its quote is not at the start. Header texts have a line
// of their own and a definition runs to the end of its line, so neither is quoted.
TEST(ComponentFileQuoting, TextsWithACommaOrALeadingQuoteAreWrittenQuoted) {
    TDescription d;
    Add(d, Type("TStyles, TMore", TNewTypeKind::ntSet, "TFontStyle"));
    Add(d, Type("\"T\"", TNewTypeKind::ntEnumerated, "a, \"b\""));
    Add(d, Prop("Style", "TFontStyles", "[fsBold, fsItalic]", "", "SetStyle", "", true, false, false));
    Add(d, Prop("Greeting", "String", "'Hello, world'", "Get\"It", "\"", "N,M", false, true, true));
    const std::string text = WriteComponentText({"TA,B", "\"TX\"", "P,Q"}, d);
    EXPECT_EQ(text, Crlf({"[Wrenfold 1.0]", "TA,B", "\"TX\"", "P,Q", "", "[NewTypes]",
                          "\"TStyles, TMore\",0,TFontStyle", "\"\"\"T\"\"\",1,a, \"b\"", "", "[Properties]",
                          "Style,TFontStyles,\"[fsBold, fsItalic]\",,SetStyle,,T,F,F",
                          "Greeting,String,\"'Hello, world'\",Get\"It,\"\"\"\",\"N,M\",F,T,T", "", "[End]"}));
}

TEST(ComponentFileQuoting, QuotedTextsSurviveASaveAndBothReaders) {
    for (const std::string& t : kQuotedTexts) {
        TDescription original;
        Add(original, Type(t, TNewTypeKind::ntRecord, "    i: Integer;CRLF"));
        Add(original, Type("T" + t, TNewTypeKind::ntComponent, t));
        // Puts the text into one of the six text fields at a time and leaves the other fields
        // plain, so a field that was read wrongly would show in its neighbours. The names P1 to P5
        // stay as they are; in round 0 the text itself is the name.
        for (int field = 0; field < 6; ++field) {
            TProperty p =
                Prop("P" + std::to_string(field), "Integer", "1", "GetP", "SetP", "9", true, false, true);
            // The pointers are in the order of the fields on the line, so the loop index is also
            // the position of the text that needs quotes.
            std::string* fields[] = {&p.Name,        &p.PropType,    &p.DefaultValue,
                                     &p.GetFunction, &p.SetFunction, &p.ArraySize};
            *fields[field] = t;
            Add(original, p);
        }
        const std::string text = WriteComponentText({t, t, t}, original);

        TDescription loaded;
        const ReadResult r = LoadComponentText(text, loaded);
        ASSERT_TRUE(r.Ok()) << t;
        EXPECT_EQ(Types(loaded), Types(original)) << t;
        EXPECT_EQ(Properties(loaded), Properties(original)) << t;
        // Writing the loaded description again must give the same bytes, which also covers the
        // header, whose three lines hold the text without quotes.
        EXPECT_EQ(WriteComponentText(r.Header, loaded), text) << t;

        TDescription imported;
        Add(imported, Prop("P1", "Kept"));  // taken already: the import skips that line
        ASSERT_TRUE(ImportComponentText(text, imported).Ok()) << t;
        std::vector<TProperty> expected = Properties(original);
        // The second property of the original is the one named P1. The import must skip it in
        // favour of the record already there, which stays in front, while the others follow in
        // file order.
        expected.erase(expected.begin() + 1);
        expected.insert(expected.begin(), Prop("P1", "Kept"));
        EXPECT_EQ(Types(imported), Types(original)) << t;
        EXPECT_EQ(Properties(imported), expected) << t;
    }
}

// Lines as the earlier writer put them (no field begins with '"') read field for field as they
// always did, quotes inside a field and the shift after a "," included; a '"' opens a quoted field
// only at the start of the field, and a quote that never closes leaves the field plain.
TEST(ComponentFileQuoting, LinesWithoutALeadingQuoteReadAsTheyAlwaysDid) {
    struct Case {
        std::string line;
        TProperty expected;
    };
    // Text between a closing quote and the next comma is added to the field, so "P"x y gives Px y.
    // In the row with a""b the doubled quote stands for one quote and does not close the field, so
    // the field counts as unclosed and keeps its three quotes as they are. A quoted "T" is a true
    // flag like a plain one.
    const std::vector<Case> cases = {
        {"P,String,'say \"hi\"',,,,F,F,F", Prop("P", "String", "'say \"hi\"'")},
        {"P,String,'Hello, world',,,,F,F,F", Prop("P", "String", "'Hello", " world'")},
        {"P,TFontStyles,[fsBold, fsItalic],,,,T,T,T",
         Prop("P", "TFontStyles", "[fsBold", " fsItalic]", "", "", false, true, true)},
        {"P a\",T\"ype,x\"\",,,,T,F,T", Prop("P a\"", "T\"ype", "x\"\"", "", "", "", true, false, true)},
        {" \"P\",S,,,,,F,F,F", Prop(" \"P\"", "S")},
        // quoted fields, and what the writer never puts there
        {"\"P,Q\",\"S\",\"'a,b'\",,,,T,T,T", Prop("P,Q", "S", "'a,b'", "", "", "", true, true, true)},
        {"\"P\"x y,S,,,,,T,F,F", Prop("Px y", "S", "", "", "", "", true)},
        {"\"\",S,,,,,T,F,F", Prop("", "S", "", "", "", "", true)},
        {"\"unclosed,S,,,,,T,F,F", Prop("\"unclosed", "S", "", "", "", "", true)},
        {"P,\"a\"\"b,S", Prop("P", "\"a\"\"b", "S")},
        {"P,S,,,,,\"T\",\"T\",\"F\"", Prop("P", "S", "", "", "", "", true, true, false)},
        {"P,S,\"", Prop("P", "S", "\"")},
    };
    for (const auto& c : cases) {
        // Both readers have the same signature, so one loop runs them over the same line; each
        // starts with an empty description, where the import has no name to skip.
        for (auto* read : {&LoadComponentText, &ImportComponentText}) {
            TDescription d;
            ASSERT_TRUE(read(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "", "", c.line, ""}), d).Ok());
            ASSERT_EQ(d.PropertyList.Count(), 1u);
            EXPECT_EQ(*d.PropertyList.At(0), c.expected) << c.line;
        }
    }
    struct TypeCase {
        std::string line;
        TNewType expected;
    };
    // On a type line the quotes count for the name and the code alone. The definition is taken as
    // it stands, so "a, b" keeps its quotes, while the quoted code "2" is read as 2. A name whose
    // quote does not close keeps that quote and ends at the first comma.
    const std::vector<TypeCase> typeCases = {
        {"T\"x\",1,a, \"b\"", Type("T\"x\"", TNewTypeKind::ntEnumerated, "a, \"b\"")},
        {"\"T,x\",1,\"a, b\"", Type("T,x", TNewTypeKind::ntEnumerated, "\"a, b\"")},
        {"\"T\",\"2\",x", Type("T", TNewTypeKind::ntRecord, "x")},
        {"\"T,1,a", Type("\"T", TNewTypeKind::ntEnumerated, "a")},
    };
    for (const auto& c : typeCases) {
        TDescription d;
        ASSERT_TRUE(
            LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", c.line, "", "", ""}), d).Ok());
        EXPECT_EQ(Types(d), std::vector<TNewType>{c.expected}) << c.line;
    }
}

TEST(ComponentFileQuoting, EveryExampleFileLoadsAndSavesAsItStands) {
    const std::filesystem::path examples = WFOLD_EXAMPLES;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".cpt") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep the line from being parsed as a function declaration. Binary
        // mode matters, since the file is compared byte for byte with what the writer makes of it.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TDescription d;
        const ReadResult r = LoadComponentText(bytes, d);
        ASSERT_TRUE(r.Ok()) << entry.path();
        EXPECT_EQ(WriteComponentText(r.Header, d), bytes) << entry.path();
    }
    // Without this check an empty folder, or one with no .cpt file in it, would let the test pass
    // without comparing anything.
    EXPECT_GT(files, 0);
}

TEST(ComponentFileMagic, AnyOtherFirstLineIsNotMineAndChangesNothing) {
    // The remainder starts with the line end of the magic line, so each candidate below replaces
    // exactly that first line and the rest of the file stays valid.
    const std::string rest = kFruitBoxFile.substr(kFruitBoxFile.find("\r\n"));
    for (const std::string first :
         {"[wrenfold 1.0]", "[WRENFOLD 1.0]", "[Wrenfold 1.0] ", " [Wrenfold 1.0]", "[Wrenfold 1.1]",
          "[Wrenfold 1.0", "Wrenfold 1.0", "", "\xEF\xBB\xBF[Wrenfold 1.0]", "[Wrenfold 1.0]\t"}) {
        TDescription d;
        Add(d, Prop("Kept", "Integer"));
        Add(d, Type("TKept", TNewTypeKind::ntSet, "Byte"));
        d.CurrentProperty = d.PropertyList.At(0);
        // Both readers run on the same filled description. The type list has an entry but no
        // current type, so the checks below also catch a reader that sets the current reference
        // before it has accepted the file.
        for (auto* read : {&LoadComponentText, &ImportComponentText}) {
            const ReadResult r = read(first + rest, d);
            EXPECT_EQ(r.Status, ReadStatus::NotMine) << first;
            EXPECT_EQ(r.Message, "This is not one of my files !");
            EXPECT_FALSE(r.HeaderRead);
            EXPECT_EQ(r.HeaderFieldsRead, 0u);
            EXPECT_EQ(r.TypesAppended + r.PropertiesAppended, 0u);
        }
        EXPECT_EQ(PropertyNames(d), std::vector<std::string>{"Kept"});
        EXPECT_EQ(TypeNames(d), std::vector<std::string>{"TKept"});
        EXPECT_EQ(d.CurrentProperty, d.PropertyList.At(0));
        EXPECT_EQ(d.CurrentNewType, nullptr);
    }
}

// A file of two types and two properties, cut after each of its lines in turn.
TEST(ComponentFileFailures, ACutFileKeepsWhatWasReadBeforeTheCut) {
    // By index: the header is at 1 to 3, the types start at 6, the empty line at 8 closes them,
    // the heading at 9 is skipped, the properties start at 10 and the empty line at 12 closes
    // them.
    const std::vector<std::string> lines = {"[Wrenfold 1.0]",
                                            "TBox",
                                            "TComponent",
                                            "Page",
                                            "",
                                            "[NewTypes]",
                                            "T1,0,Byte",
                                            "T2,4,Integer",
                                            "",
                                            "[Properties]",
                                            "P1,T1,,,,,F,F,F",
                                            "P2,T2,,,,,F,F,F",
                                            "",
                                            "[End]"};
    struct Case {
        std::size_t lineCount;
        std::size_t headerFields;
        std::size_t types;
        std::size_t properties;
        ReadStatus status;
    };
    // The status turns to Complete at 13 lines, once the closing empty line of the properties is
    // there. With 9 or 10 lines the types are complete, yet there is no line at index 10 where the
    // properties would start, so the load fails and keeps both types.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, ReadStatus::Failed},  // empty file
        {1, 0, 0, 0, ReadStatus::Failed},  // the magic line alone
        {2, 1, 0, 0, ReadStatus::Failed},  // the header as far as the file has it
        {3, 2, 0, 0, ReadStatus::Failed},
        {4, 3, 0, 0, ReadStatus::Failed},  // fewer than seven lines: header set, nothing else
        {6, 3, 0, 0, ReadStatus::Failed},
        {7, 3, 1, 0, ReadStatus::Failed},  // inside the type section
        {8, 3, 2, 0, ReadStatus::Failed},  // right after the types, no empty line
        {9, 3, 2, 0, ReadStatus::Failed},  // no line two places after the empty line
        {10, 3, 2, 0, ReadStatus::Failed},
        {11, 3, 2, 1, ReadStatus::Failed},
        {12, 3, 2, 2, ReadStatus::Failed},    // after the last property, no closing empty line
        {13, 3, 2, 2, ReadStatus::Complete},  // "[End]" is never read
        {14, 3, 2, 2, ReadStatus::Complete},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(c.lineCount));
        std::vector<std::string> texts = {Crlf(head)};
        // Taking the line end from an empty last line would remove the line itself and give the
        // text of another row, so that variant is made just for texts whose last line has
        // characters.
        if (!head.empty() && !head.back().empty())  // the same without the last line end
            texts.push_back(texts[0].substr(0, texts[0].size() - 2));
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::PrintToString(text));
            TDescription d;
            const ReadResult r = LoadComponentText(text, d);
            EXPECT_EQ(r.Status, c.status);
            EXPECT_EQ(r.Message,
                      c.status == ReadStatus::Complete ? "" : "Sorry - something went badly wrong !");
            EXPECT_EQ(r.HeaderFieldsRead, c.headerFields);
            EXPECT_EQ(r.HeaderRead, c.headerFields == 3);
            const std::vector<std::string> header = {r.Header.ComponentName, r.Header.AncestorName,
                                                     r.Header.PalettePage};
            // Header fields beyond the cut must be empty, so a partly read header can be told from
            // a full one by HeaderFieldsRead; HeaderRead is true with three fields and not before.
            for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(header[f], f < c.headerFields ? lines[1 + f] : "");
            EXPECT_EQ(r.TypesAppended, c.types);
            EXPECT_EQ(r.PropertiesAppended, c.properties);
            EXPECT_EQ(d.NewTypeList.Count(), c.types);
            EXPECT_EQ(d.PropertyList.Count(), c.properties);
            // Holds for the rows without records as well: Last() of an empty list must equal the
            // reference that the load left untouched.
            EXPECT_EQ(d.CurrentNewType, d.NewTypeList.Last());
            EXPECT_EQ(d.CurrentProperty, d.PropertyList.Last());

            // The import keeps partial results in the same way, but reports no header fields
            // however many header lines there are. The names in the file are distinct and the
            // target is empty, so it must add the same records as the load.
            TDescription imported;
            const ReadResult ri = ImportComponentText(text, imported);
            EXPECT_EQ(ri.Status, c.status);
            EXPECT_EQ(ri.HeaderFieldsRead, 0u);
            EXPECT_EQ(ri.TypesAppended, c.types);
            EXPECT_EQ(ri.PropertiesAppended, c.properties);
            EXPECT_EQ(Types(imported), Types(d));
            EXPECT_EQ(Properties(imported), Properties(d));
        }
    }
}

TEST(ComponentFileFailures, TypesButNoPropertiesIsStillASuccessfulLoad) {
    TDescription d;
    // The type line ends after its second comma, which gives a record with an empty definition.
    // The line at index 9, where the first property would stand, is already the closing empty
    // line, so the section is empty and the load complete.
    const ReadResult r = LoadComponentText(
        Crlf({"[Wrenfold 1.0]", "T", "A", "P", "", "[NewTypes]", "T1,2,", "", "[Properties]", "", "[End]"}),
        d);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(d.CurrentProperty, nullptr);  // the window's DisplayProperty then reports the NIL pointer
    EXPECT_EQ(d.CurrentNewType, d.NewTypeList.At(0));
}

TEST(ComponentFileFailures, RandomBytesNeitherCrashNorLeaveAnInconsistentDescription) {
    // A fixed seed makes the 300 texts the same on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        if (round % 2) text = "[Wrenfold 1.0]\r\n";  // half of them get past the magic line
        const int length = static_cast<int>(random() % 400);
        // Two thirds of the bytes come from this alphabet of separators, flags, digits and a NUL,
        // because evenly random bytes would seldom form lines and fields. The rest are drawn from
        // the whole byte range.
        const char alphabet[] = {'\r', '\n', ',', 'T', 'F', '0', '3', '-', ' ', 'x', '\0', '\xA9'};
        for (int i = 0; i < length; ++i)
            text += (random() % 3) ? alphabet[random() % sizeof alphabet] : static_cast<char>(random() % 256);
        TDescription d;
        const ReadResult r = LoadComponentText(text, d);
        if (round % 2 == 0) {
            // A text without lines, whether empty or starting with a NUL, has no first line to
            // compare with the magic line, so it counts as failed and not as a foreign file.
            EXPECT_EQ(r.Status, SplitLines(text).empty() ? ReadStatus::Failed : ReadStatus::NotMine);
        }
        // These relations hold whatever the status: a message exists exactly when the read did not
        // succeed, the counts match the lists, and the current references are on the last records.
        EXPECT_EQ(r.Message.empty(), r.Ok());
        EXPECT_EQ(r.TypesAppended, d.NewTypeList.Count());
        EXPECT_EQ(r.PropertiesAppended, d.PropertyList.Count());
        EXPECT_EQ(d.CurrentNewType, d.NewTypeList.Last());
        EXPECT_EQ(d.CurrentProperty, d.PropertyList.Last());
    }
}

// A description with every kind of type, duplicate names and texts of blanks and 8-bit characters.
TDescription RichDescription() {
    TDescription d;
    Add(d, Type("TSmall", TNewTypeKind::ntSet, "'1'..'z'"));
    Add(d, Type("TPet", TNewTypeKind::ntEnumerated, "Dogs, Cats, Horses"));
    Add(d, Type("TRec", TNewTypeKind::ntRecord, "    i: Integer;CRLF    s: String;CRLFCRLF    {etc;}CRLF"));
    Add(d, Type("TEmptyRec", TNewTypeKind::ntRecord, ""));
    Add(d, Type("TThing", TNewTypeKind::ntComponent, "ThingUnit"));
    Add(d, Type("TOdd", TNewTypeKind::ntSomethingElse, "array[0..9] of record a, b: Byte end"));
    Add(d, Type("TPet", TNewTypeKind::ntSet, "Byte"));  // the load does not check names
    Add(d, Prop("Size", "Integer", "10", "", "SetSize", "", true, true, false));
    Add(d, Prop("Items", "String", "", "GetItems", "SetItems", "MaxItems", true, false, true));
    Add(d, Prop("Caption", "String", "'a b'", "", "", "10", false, false, false));
    // Six fields of one blank each: the readers must neither trim them nor take a line that starts
    // with a blank for the empty line that ends the section.
    Add(d, Prop(" ", " ", " ", " ", " ", " ", false, true, false));
    Add(d, Prop("Copy\xA9", "Char", "'\xE9'", "", "", "", false, false, true));
    Add(d, Prop("Size", "Double", "", "", "", ""));
    return d;
}

TEST(ComponentFileRoundTrip, ASavedDescriptionLoadsBackEqual) {
    const TDescription original = RichDescription();
    const ComponentFileHeader header{"TFoo\xA9", "TCustomControl", "My Page"};
    const std::string text = WriteComponentText(header, original);

    TDescription d;
    const ReadResult r = LoadComponentText(text, d);
    ASSERT_TRUE(r.Ok()) << r.Detail;
    EXPECT_EQ(r.Header, header);
    EXPECT_EQ(r.TypesAppended, original.NewTypeList.Count());
    EXPECT_EQ(r.PropertiesAppended, original.PropertyList.Count());
    EXPECT_EQ(Types(d), Types(original));
    EXPECT_EQ(Properties(d), Properties(original));
    EXPECT_EQ(d.CurrentNewType, d.NewTypeList.Last());
    EXPECT_EQ(d.CurrentProperty, d.PropertyList.Last());
    // A second save of the loaded description gives the same text, so whatever the value
    // comparisons above do not look at would still show here if it reached the file.
    EXPECT_EQ(WriteComponentText(header, d), text);
}

TEST(ComponentFileRoundTrip, LongLinesAndManyRecords) {
    TDescription original;
    std::string longDefinition;
    // The definition grows to 788,890 bytes: 100,000 times the letter m, a comma and a blank, plus
    // 488,890 digits. It must survive as a single line.
    for (int i = 0; i < 100000; ++i) longDefinition += "m" + std::to_string(i) + ", ";
    Add(original, Type("TBig", TNewTypeKind::ntEnumerated, longDefinition));
    for (int i = 0; i < 20000; ++i) {
        Add(original, Type("T" + std::to_string(i), TNewTypeKind::ntSomethingElse, "Integer"));
        // The remainders convert to flags, so IncludeIF is set for odd numbers and IncludeCASE for
        // numbers not divisible by 3; a record that was lost or swapped would change the pattern.
        Add(original,
            Prop("P" + std::to_string(i), "Integer", std::to_string(i), "", "", "", i % 2, i % 3, false));
    }
    Add(original, Prop("Long", std::string(300000, 'x'), "", "", "", ""));
    TDescription d;
    ASSERT_TRUE(LoadComponentText(WriteComponentText({}, original), d).Ok());
    EXPECT_EQ(Types(d), Types(original));
    EXPECT_EQ(Properties(d), Properties(original));

    TDescription imported;
    ASSERT_TRUE(ImportComponentText(WriteComponentText({}, original), imported).Ok());
    // The count matches because the names P0 to P19999 and Long are distinct; with a duplicate
    // among them the import would add fewer.
    EXPECT_EQ(imported.PropertyList.Count(), original.PropertyList.Count());
}

TEST(ComponentFileImport, ImportingTheSavedFileAddsNothingAndKeepsTheShownProperty) {
    TDescription d = RichDescription();
    const std::string text = WriteComponentText({"TFoo", "TComponent", "Samples"}, d);
    // The current references are put on records that are not the last ones. Every name in the text
    // is taken already, the duplicates TPet and Size included, so nothing is added and the
    // references must not move.
    TProperty* shown = d.PropertyList.At(1);
    TNewType* currentType = d.NewTypeList.At(0);
    d.CurrentProperty = shown;
    d.CurrentNewType = currentType;

    const ReadResult r = ImportComponentText(text, d);
    EXPECT_TRUE(r.Ok());
    EXPECT_FALSE(r.HeaderRead);
    EXPECT_EQ(r.TypesAppended, 0u);
    EXPECT_EQ(r.PropertiesAppended, 0u);
    EXPECT_EQ(Types(d), Types(RichDescription()));
    EXPECT_EQ(Properties(d), Properties(RichDescription()));
    EXPECT_EQ(d.CurrentProperty, shown);
    EXPECT_EQ(d.CurrentNewType, currentType);
}

TEST(ComponentFileImport, AddsOnlyNamesNotYetTakenInFileOrder) {
    TDescription d;
    Add(d, Prop("Color", "Integer", "1"));
    Add(d, Prop("Size", "Integer"));
    Add(d, Type("TPet", TNewTypeKind::ntEnumerated, "Dogs"));
    d.CurrentProperty = d.PropertyList.At(0);
    // Types are checked against types and properties against properties, so a type Color is added
    // beside the property Color and a property TNew beside the type TNew. A name added earlier
    // from the same file counts as taken: the first TNew and the first Width win. This leaves
    // three types (Color, TNew, tpet) and three properties (color, Width, TNew) to add.
    const std::string text = Crlf({"[Wrenfold 1.0]",
                                   "TOther",
                                   "TControl",
                                   "Other",
                                   "",
                                   "[NewTypes]",
                                   "TPet,2,changed",      // taken: skipped
                                   "Color,1,Red, Green",  // named like a property: added
                                   "TNew,4,Byte",
                                   "TNew,0,Word",  // the second one is taken by the first
                                   "tpet,0,Byte",  // names compare case-sensitively
                                   "",
                                   "[Properties]",
                                   "color,Integer,,,,,F,F,F",
                                   "Width,Integer,5,,,,F,F,F",
                                   "Width,String,,,,,T,T,T",
                                   "TNew,TNew,,,,,F,F,F",
                                   "Size,Double,,,,,F,F,F",  // the last line names an existing property
                                   "",
                                   "[End]"});
    const ReadResult r = ImportComponentText(text, d);
    EXPECT_TRUE(r.Ok());
    EXPECT_FALSE(r.HeaderRead);
    EXPECT_EQ(r.TypesAppended, 3u);
    EXPECT_EQ(r.PropertiesAppended, 3u);
    EXPECT_EQ(Types(d), (std::vector<TNewType>{Type("TPet", TNewTypeKind::ntEnumerated, "Dogs"),
                                               Type("Color", TNewTypeKind::ntEnumerated, "Red, Green"),
                                               Type("TNew", TNewTypeKind::ntSomethingElse, "Byte"),
                                               Type("tpet", TNewTypeKind::ntSet, "Byte")}));
    EXPECT_EQ(PropertyNames(d), (std::vector<std::string>{"Color", "Size", "color", "Width", "TNew"}));
    EXPECT_EQ(*d.PropertyList.At(3), Prop("Width", "Integer", "5"));
    // The last line of the file was skipped, so the current property must be the last record
    // really added, TNew at index 4, and not the existing Size.
    EXPECT_EQ(d.CurrentProperty, d.PropertyList.At(4));  // the last one added
    EXPECT_EQ(d.CurrentNewType, d.NewTypeList.At(3));
}

TEST(ComponentFileImport, AFailedImportKeepsWhatItAdded) {
    TDescription d;
    Add(d, Prop("A", "Integer"));
    d.CurrentProperty = d.PropertyList.At(0);
    // The text stops after property B without the closing empty line, so the import fails at its
    // very end. T1 and B stay added, and A is skipped because its name is taken, which leaves its
    // type Integer.
    const ReadResult r = ImportComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "T1,0,Byte", "", "",
                                                   "A,String,,,,,F,F,F", "B,Integer,,,,,F,F,F"}),
                                             d);
    EXPECT_EQ(r.Status, ReadStatus::Failed);
    EXPECT_EQ(r.Message, "Sorry - something went badly wrong !");
    EXPECT_EQ(r.TypesAppended, 1u);
    EXPECT_EQ(r.PropertiesAppended, 1u);
    EXPECT_EQ(PropertyNames(d), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(d.PropertyList.At(0)->PropType, "Integer");
    EXPECT_EQ(d.CurrentProperty, d.PropertyList.At(1));
}

TEST(ComponentFileLoad, KeepsDuplicateNamesAndTheFileOrder) {
    TDescription d;
    // The load compares no names, unlike the import, which would have kept just the first T and
    // the first P of this text.
    ASSERT_TRUE(LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "T,0,a", "T,1,b", "", "",
                                        "P,Integer,,,,,F,F,F", "P,String,,,,,F,F,F", ""}),
                                  d)
                    .Ok());
    EXPECT_EQ(Types(d), (std::vector<TNewType>{Type("T", TNewTypeKind::ntSet, "a"),
                                               Type("T", TNewTypeKind::ntEnumerated, "b")}));
    EXPECT_EQ(Properties(d), (std::vector<TProperty>{Prop("P", "Integer"), Prop("P", "String")}));
}

TEST(ComponentFileLoad, SectionsAreFoundByPositionNotByTheirBracketLines) {
    TDescription d;
    // The lines at index 4, 5 and 8 hold the gap and the two headings, and their text is not
    // looked at. What ends a section is an empty line, so the one after the type at index 6 is
    // needed.
    const ReadResult r = LoadComponentText(Crlf({"[Wrenfold 1.0]", "A", "B", "C", "not empty", "[Whatever]",
                                                 "T,2,x", "", "[Properties]", "P,Integer,,,,,F,F,F", ""}),
                                           d);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(TypeNames(d), std::vector<std::string>{"T"});
    EXPECT_EQ(PropertyNames(d), std::vector<std::string>{"P"});

    // the "[Properties]" line is skipped by position, so a property written there is not read
    TDescription skipped;
    ASSERT_TRUE(LoadComponentText(Crlf({"[Wrenfold 1.0]", "", "", "", "", "", "", "X,Integer,,,,,F,F,F",
                                        "Y,Integer,,,,,F,F,F", ""}),
                                  skipped)
                    .Ok());
    EXPECT_EQ(PropertyNames(skipped), std::vector<std::string>{"Y"});
}

// Gives each test a fresh folder and removes it afterwards, so that files of one test are not seen
// by another. ReadBoth is the core of the fixture: it checks that reading from disk and reading
// from memory agree.
class ComponentFileOnDisk : public testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeFolderIn(WFOLD_TEST_WORK, "cpt");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, so the bytes
        // are in the file before the path is returned and read. The folders in the name must exist
        // already, since opening a file creates none.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Loads (or imports) `text` from a file into `fromFile` and from memory into `fromText`, and
    // expects the same result and the same description of both.
    ReadResult ReadBoth(const std::string& text, bool load, TDescription& fromFile, TDescription& fromText) {
        // One file name serves all calls: opening it for writing empties it first, so nothing of a
        // longer earlier text is left. The caller passes two descriptions in the same starting
        // state, or the comparisons below would differ for that reason alone.
        const std::string path = Write("read.cpt", text);
        const ReadResult file = load ? LoadComponentFile(path, fromFile) : ImportComponentFile(path, fromFile);
        const ReadResult mem = load ? LoadComponentText(text, fromText) : ImportComponentText(text, fromText);
        EXPECT_EQ(file.Status, mem.Status);
        EXPECT_EQ(file.Detail, mem.Detail);
        EXPECT_EQ(file.Header, mem.Header);
        EXPECT_EQ(file.HeaderFieldsRead, mem.HeaderFieldsRead);
        EXPECT_EQ(file.TypesAppended, mem.TypesAppended);
        EXPECT_EQ(file.PropertiesAppended, mem.PropertiesAppended);
        EXPECT_EQ(Types(fromFile), Types(fromText));
        EXPECT_EQ(Properties(fromFile), Properties(fromText));
        EXPECT_EQ(fromFile.Icon, fromText.Icon);
        EXPECT_EQ(fromFile.KeptHoldingLines, fromText.KeptHoldingLines);
        EXPECT_EQ(fromFile.AncestorUnit, fromText.AncestorUnit);
        EXPECT_EQ(fromFile.PublishedMembers, fromText.PublishedMembers);
        EXPECT_EQ(fromFile.KeptSections, fromText.KeptSections);
        // Compared by position, because the two descriptions own separate objects and their
        // pointers differ by nature.
        EXPECT_EQ(fromFile.PropertyList.IndexOf(fromFile.CurrentProperty),
                  fromText.PropertyList.IndexOf(fromText.CurrentProperty));
        // The results have just been compared field by field, so the caller can check the one from
        // memory on behalf of both.
        return mem;
    }
    std::string dir_;
};

// The same text with every CR LF turned into `end`.
std::string WithLineEnd(std::string text, const std::string& end) {
    if (end == "\r\n") return text;
    // Moves on by the length of the replacement, so what was just inserted is not searched again.
    // The callers use texts with no CR LF except at line ends.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += end.size())
        text.replace(at, 2, end);
    return text;
}

TEST_F(ComponentFileOnDisk, ReadsAFileAndReportsAnUnreadableOne) {
    const std::string path = Write("box.cpt", kFruitBoxFile);
    TDescription d;
    const ReadResult r = LoadComponentFile(path, d);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Header.ComponentName, "TFruitBox");
    TDescription i;
    EXPECT_TRUE(ImportComponentFile(path, i).Ok());
    EXPECT_EQ(Properties(i), Properties(d));

    // One path names no file and the other is a folder. Both must fail with the general message,
    // the path in the detail, no header read and no record added.
    for (const std::string& bad : {dir_ + "/missing.cpt", dir_}) {
        for (auto* read : {&LoadComponentFile, &ImportComponentFile}) {
            TDescription e;
            const ReadResult f = read(bad, e);
            EXPECT_EQ(f.Status, ReadStatus::Failed);
            EXPECT_EQ(f.Message, "Sorry - something went badly wrong !");
            EXPECT_NE(f.Detail.find(bad), std::string::npos) << f.Detail;
            EXPECT_FALSE(f.HeaderRead);
            EXPECT_TRUE(e.PropertyList.Empty());
        }
    }
}

// Read in pieces of a few bytes, so that every line end, field and section crosses pieces, a file
// loads and imports as its text does: whole, and cut short by a NUL byte anywhere.
TEST_F(ComponentFileOnDisk, EveryPieceSizeReadsAsTheText) {
    TDescription original;
    // This description fills every section that the writer knows, plus an unknown one, so that
    // each kind of line gets split between pieces. It also holds a quoted default with a comma, a
    // default that starts with a quote, and a second property named Thing.
    Add(original, Type("TThing", TNewTypeKind::ntComponent, "ThingUnit", THolding::Owned, "TThingImpl"));
    Add(original, Type("TSet", TNewTypeKind::ntSet, "[a, b]"));
    Add(original, Prop("Thing", "TThing"));
    Add(original, Prop("Styles", "TSet", "[a, b]", "GetStyles", "SetStyles", "", true, true));
    Add(original, Prop("Items", "String", "\"quoted\"", "", "", "10", false, false, true));
    Add(original, Prop("Thing", "Integer"));
    original.Icon.Path36 = "/icons/thing36.png";
    original.KeptHoldingLines = {"TOther=owned"};
    original.AncestorUnit = "ThingBase";
    original.PublishedMembers = {"Align", "OnClick"};
    original.KeptSections = {{"[Future]", "key=value", "", "more"}};
    const std::string written = WriteComponentText({"TThingBox", "TComponent", "Samples"}, original);
    // The piece size is global state of the reader. A failed ASSERT returns from the test at once,
    // and this destructor still resets the size, so later tests are not affected.
    struct Restore {
        ~Restore() { SetComponentFileReadPieceForTesting(0); }
    } restore;
    for (const std::size_t piece : {1, 2, 3, 8, 13}) {
        SetComponentFileReadPieceForTesting(piece);
        for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
            SCOPED_TRACE(testing::Message() << piece << " " << testing::PrintToString(end));
            const std::string text = WithLineEnd(written, end);
            TDescription fromFile;
            TDescription fromText;
            ASSERT_TRUE(ReadBoth(text, true, fromFile, fromText).Ok());
            EXPECT_EQ(Properties(fromFile), Properties(original));
            EXPECT_EQ(fromFile.NewTypeList.At(0)->CreateClass, "TThingImpl");
            EXPECT_EQ(fromFile.KeptSections, original.KeptSections);
            TDescription importFile;
            TDescription importText;
            // Both targets start with a property Styles, so the import from pieces must skip that
            // line just as the import from memory does.
            for (TDescription* d : {&importFile, &importText}) Add(*d, Prop("Styles", "Boolean"));
            EXPECT_TRUE(ReadBoth(text, false, importFile, importText).Ok());
            // Runs for the piece sizes 3 and 13 alone, which keeps the number of reads down. A NUL
            // replaces the byte at every fifth position, in headings, fields and line ends alike.
            // No status is expected here, because it depends on where the cut falls; ReadBoth
            // checks that file and text agree on it.
            for (std::size_t at = 0; piece % 2 == 1 && piece > 1 && at < text.size(); at += 5) {
                std::string cut = text;
                cut[at] = '\0';
                TDescription cutFile;
                TDescription cutText;
                ReadBoth(cut, true, cutFile, cutText);
            }
        }
    }
}

// A file is read in pieces: what it loads and imports is what its text loads and imports, with a
// line end split between two pieces, a line longer than a piece, the sections after "[End]", and
// a NUL byte pieces after the start.
TEST_F(ComponentFileOnDisk, ALargeFileReadsInPiecesAsItsTextDoes) {
    TDescription original;
    Add(original, Type("TThing", TNewTypeKind::ntComponent, "ThingUnit"));
    // With the two properties after the loop this makes 6002 records. The varying types, defaults
    // and Get functions give lines of different lengths, so pieces end at different places in
    // them.
    for (int i = 0; i < 6000; ++i)
        Add(original, Prop("Property" + std::to_string(i), i % 3 ? "Integer" : "TThing", std::to_string(i * 7),
                           i % 2 ? "" : "GetProperty" + std::to_string(i), "", "", i % 4 == 0));
    // A type text of three pieces cannot fit into one, so the reader has to join the line from
    // several.
    Add(original, Prop("Long", std::string(3 * kComponentFileReadPiece, 'x')));
    Add(original, Prop("Property5", "Integer"));  // a second record of a name
    original.Icon.Path24 = "/icons/box24.png";
    original.NewTypeList.At(0)->Holding = THolding::Reference;
    original.AncestorUnit = "ThingBase";
    original.PublishedMembers = {"Align"};
    original.KeptSections = {{"[Future]", "key=value"}};

    // The component name is on the second line, so each added z moves the rest of the file one
    // byte on. This lets the test place a later byte wherever it needs it.
    const auto textOf = [&](std::size_t pad, const std::string& end) {
        return WithLineEnd(WriteComponentText({"TBig" + std::string(pad, 'z'), "TComponent", "Samples"}, original), end);
    };
    for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // A longer component name moves the last line end within the first piece onto its last byte.
        const std::size_t last = textOf(0, end).rfind(end, kComponentFileReadPiece - 1);
        // If the last line end within the first piece starts at piece size - 11, ten letters are
        // added and it starts at piece size - 1. With CR LF the CR is then the last byte of one
        // piece and the LF the first of the next, which must still count as one line end.
        const std::string text = textOf(kComponentFileReadPiece - 1 - last, end);
        ASSERT_EQ(text[kComponentFileReadPiece - 1], end[0]);
        TDescription fromFile;
        TDescription fromText;
        EXPECT_TRUE(ReadBoth(text, true, fromFile, fromText).Ok());
        EXPECT_EQ(Properties(fromText), Properties(original));
        EXPECT_EQ(fromText.KeptSections, original.KeptSections);
        EXPECT_EQ(fromFile.NewTypeList.At(0)->Holding, THolding::Reference);
        EXPECT_EQ(fromFile.PropertyList.FindFirst("Property5"), fromFile.PropertyList.At(5));

        TDescription importFile;
        TDescription importText;
        for (TDescription* d : {&importFile, &importText}) Add(*d, Prop("Property3", "Boolean"));
        EXPECT_TRUE(ReadBoth(text, false, importFile, importText).Ok());

        std::string cut = text;
        // The NUL stands two pieces after the start of the name. "Long," takes 5 bytes of that, so
        // the type keeps 2 * piece size - 5 characters. The 6000 numbered properties and this one
        // make 6001; the second Property5 lies after the NUL and is not read, and with no closing
        // empty line the load fails.
        cut[cut.find("Long,") + 2 * kComponentFileReadPiece] = '\0';  // the long line is cut short
        TDescription cutFile;
        TDescription cutText;
        EXPECT_EQ(ReadBoth(cut, true, cutFile, cutText).Status, ReadStatus::Failed);
        ASSERT_EQ(cutFile.PropertyList.Count(), 6001u);
        EXPECT_EQ(cutFile.PropertyList.Last()->PropType.size(), 2 * kComponentFileReadPiece - 5);
    }
}

}  // namespace
}  // namespace wfold

namespace wfold {
namespace {

// The example file with an icon section after "[End]".
const std::string kIconSectionText = "[Icon]\r\n24=icons/box 24.png\r\n48=../shared/box48.png\r\n";

TEST(ComponentFileIcon, WrittenAfterTheEndLineOnlyWhenSet) {
    // With no icon path set the text ends at [End], as it does for a description that knows
    // nothing of icons. Once a path is set the heading follows, with lines for the set paths
    // alone: the 36 path is empty here and gets none.
    TDescription d;
    Add(d, Type("TFruit", TNewTypeKind::ntEnumerated, "Apple, Pear, Plum"));
    Add(d, Prop("Fruit", "TFruit", "Apple", "", "SetFruit", "", false, true, false));
    const ComponentFileHeader header{"TFruitBox", "TComponent", "Samples"};
    EXPECT_EQ(WriteComponentText(header, d), kFruitBoxFile);
    d.Icon.Path24 = "icons/box 24.png";
    d.Icon.Path48 = "../shared/box48.png";
    EXPECT_EQ(WriteComponentText(header, d), kFruitBoxFile + kIconSectionText);
}

TEST(ComponentFileIcon, TheLoadReadsTheSectionAndTheRecordsAsWithoutIt) {
    struct Case {
        std::string tail;  // what follows "[End]"
        TIconPaths expected;
    };
    // A line counts when it starts exactly with 24=, 36= or 48=, so " 24=" and "24 =" are passed
    // over. The path is everything after the first equals sign, which is why 36=b=c.png gives
    // b=c.png. Lines before the heading and sections of another name do not disturb the reading.
    const std::vector<Case> cases = {
        {"", {}},
        {kIconSectionText, {"icons/box 24.png", "", "../shared/box48.png"}},
        {"[Icon]\n36=b.png\n24=a.png\n", {"a.png", "b.png", ""}},
        {"[Icon]\r\n24=a.png\r\n24=z.png\r\n", {"z.png", "", ""}},  // the later line counts
        {"[Icon]\r\n24=\r\n36=b=c.png\r\n", {"", "b=c.png", ""}},
        {"[Icon]\r\n16=x.png\r\n 24=x.png\r\n24 =x.png\r\nnote\r\n48=d.png", {"", "", "d.png"}},
        {"[Icon]\r\n24=a.png\r\n\r\n36=b.png\r\n", {"a.png", "", ""}},  // an empty line ends it
        {"[Icon]\r\n24=a.png\r\n[Other]\r\n36=b.png\r\n", {"a.png", "", ""}},
        {"notes\r\n[Icon]\r\n36=b.png\r\n", {"", "b.png", ""}},
        {"[icon]\r\n24=a.png\r\n", {}},
        {"24=a.png\r\n", {}},
    };
    for (const auto& c : cases) {
        TDescription d;
        const ReadResult r = LoadComponentText(kFruitBoxFile + c.tail, d);
        ASSERT_TRUE(r.Ok()) << c.tail;
        EXPECT_EQ(d.Icon, c.expected) << c.tail;
        TDescription without;
        LoadComponentText(kFruitBoxFile, without);
        EXPECT_EQ(Types(d), Types(without));
        EXPECT_EQ(Properties(d), Properties(without));
    }
    // The section is read right after the closing empty line of the properties, "[End]" or not.
    TDescription d;
    // The seven bytes removed are [End] and its line end, so the icon heading directly follows the
    // closing empty line.
    ASSERT_TRUE(
        LoadComponentText(kFruitBoxFile.substr(0, kFruitBoxFile.size() - 7) + kIconSectionText, d).Ok());
    EXPECT_EQ(d.Icon.Path24, "icons/box 24.png");
}

TEST(ComponentFileIcon, ImportAndAFailedLoadLeaveTheIconAlone) {
    TDescription d;
    d.Icon.Path36 = "/mine/36.png";
    ASSERT_TRUE(ImportComponentText(kFruitBoxFile + kIconSectionText, d).Ok());
    EXPECT_EQ(d.Icon, (TIconPaths{"", "/mine/36.png", ""}));
    EXPECT_EQ(PropertyNames(d), std::vector<std::string>{"Fruit"});

    const std::string cut = kFruitBoxFile.substr(0, kFruitBoxFile.find("Fruit,TFruit"));
    // The property line is the last one of the text and no empty line closes the section, so the
    // load fails before it applies an icon; the path set earlier must stay.
    EXPECT_EQ(LoadComponentText(cut + "P,Integer\r\n", d).Status, ReadStatus::Failed);
    EXPECT_EQ(d.Icon, (TIconPaths{"", "/mine/36.png", ""}));
}

TEST_F(ComponentFileOnDisk, IconPathsAreRelativeToTheComponentFilesFolder) {
    std::filesystem::create_directories(dir_ + "/work/icons");
    std::filesystem::create_directories(dir_ + "/other");
    Write("work/icons/g24.png", "png");
    Write("g48.png", "png");

    TDescription d;
    Add(d, Prop("Size", "Integer"));
    d.Icon.Path24 = dir_ + "/work/icons/g24.png";
    d.Icon.Path36 = dir_ + "/work/missing36.png";
    d.Icon.Path48 = dir_ + "/g48.png";
    // The folder given as the last argument is the base for the icon paths: files below it get a
    // short path and files outside it one with "..". The 36 file does not exist, and its path is
    // made relative all the same.
    const std::string text = WriteComponentText({"TGauge", "TComponent", "Samples"}, d, dir_ + "/work");
    EXPECT_NE(text.find("\r\n[End]\r\n[Icon]\r\n24=icons/g24.png\r\n36=missing36.png\r\n48=../g48.png\r\n"),
              std::string::npos)
        << text;
    const std::string path = Write("work/gauge.cpt", text);

    TDescription loaded;
    ASSERT_TRUE(LoadComponentFile(path, loaded).Ok());
    // The load takes the paths as relative to the folder of the component file it reads, which is
    // the folder given to the writer. Saving for one folder and placing the file in another would
    // therefore point the icons elsewhere.
    EXPECT_EQ(loaded.Icon, d.Icon);  // absolute again
    EXPECT_EQ(MissingIconFiles(loaded.Icon), std::vector<std::string>{dir_ + "/work/missing36.png"});
    EXPECT_EQ(MissingIconMessage(dir_ + "/work/missing36.png"),
              "Cannot find the icon file " + dir_ + "/work/missing36.png !");

    // saved into another folder, the paths follow the files
    const std::string moved = WriteComponentText({}, loaded, dir_ + "/other");
    EXPECT_NE(moved.find("24=../work/icons/g24.png\r\n36=../work/missing36.png\r\n48=../g48.png\r\n"),
              std::string::npos)
        << moved;
    // a folder given with a relative part or a trailing slash gives the same lines
    EXPECT_EQ(WriteComponentText({}, loaded, dir_ + "/other/../work/"),
              WriteComponentText({}, loaded, dir_ + "/work"));
}

// A description with Component or Class types of every holding, a set type and a property.
const std::string kHeldTypesFile =
    "[Wrenfold 1.0]\r\n"
    "TMemoBox\r\n"
    "TCustomControl\r\n"
    "Samples\r\n"
    "\r\n"
    "[NewTypes]\r\n"
    "TFont,3,Graphics\r\n"
    "TStrings,3,Classes\r\n"
    "TImageList,3,Controls\r\n"
    "TNotifyEvent,3,Classes\r\n"
    "TPen,3,Graphics\r\n"
    "TStyle,0,'a'..'z'\r\n"
    "\r\n"
    "[Properties]\r\n"
    "Lines,TStrings,,,,,F,F,F\r\n"
    "\r\n"
    "[End]\r\n";
const std::string kHoldingSectionText =
    "[Holding]\r\nTFont=owned\r\nTStrings=owned TStringList\r\nTImageList=reference\r\nTNotifyEvent=event\r\n";

// Holding and class to create of each type of the description, "name=word class" as a short form.
std::vector<std::string> Holdings(const TDescription& d) {
    // Uses the form of a line in the [Holding] section, such as "TStrings=owned TStringList", but
    // lists types held as plain values too, so a type that was changed by mistake shows up.
    std::vector<std::string> v;
    for (const auto& t : d.NewTypeList)
        v.push_back(t->Name + "=" + std::string(HoldingWord(t->Holding)) +
                    (t->CreateClass.empty() ? "" : " " + t->CreateClass));
    return v;
}

TEST(ComponentFileHolding, TheLoadAppliesEachLineToTheFirstComponentTypeOfItsNameAndKeepsTheRest) {
    struct Case {
        std::string tail;  // what follows "[End]"
        std::vector<std::string> holdings;
        std::vector<std::string> kept;
    };
    const std::vector<std::string> plain = {"TFont=value", "TStrings=value", "TImageList=value",
                                            "TNotifyEvent=value", "TPen=value", "TStyle=value"};
    const std::vector<std::string> all = {"TFont=owned",      "TStrings=owned TStringList", "TImageList=reference",
                                          "TNotifyEvent=event", "TPen=value",               "TStyle=value"};
    // A line is applied or kept whole. In the mixed case TFont meets an unknown word, a class
    // after reference, owned with a trailing blank, and value; none of them is applied, so it
    // stays a value and the four lines are kept. TPen takes its first line, and its second is kept
    // because the type has been given a holding already. Kept lines hold their file order.
    const std::vector<Case> cases = {
        {"", plain, {}},
        {kHoldingSectionText, all, {}},
        {kHoldingSectionText + kIconSectionText, all, {}},
        {kIconSectionText + "\r\n" + kHoldingSectionText, all, {}},
        {"[Holding]\nTPen=owned\n", {"TFont=value", "TStrings=value", "TImageList=value", "TNotifyEvent=value",
                                       "TPen=owned", "TStyle=value"}, {}},
        // lines for no type, for a type of another kind, a word not known, a second line for a type
        {"[Holding]\r\nTGhost=event\r\nTStyle=owned\r\nTFont=borrowed\r\nTPen=owned TPen\r\n"
         "TPen=event\r\nnote\r\nTFont=reference TList\r\nTFont=owned \r\nTFont=value\r\n",
         {"TFont=value", "TStrings=value", "TImageList=value", "TNotifyEvent=value", "TPen=owned TPen",
          "TStyle=value"},
         {"TGhost=event", "TStyle=owned", "TFont=borrowed", "TPen=event", "note", "TFont=reference TList",
          "TFont=owned ", "TFont=value"}},
        // the section ends at an empty line or another section; its heading is matched exactly
        {"[Holding]\r\nTFont=owned\r\n\r\nTPen=owned\r\n", {"TFont=owned", "TStrings=value", "TImageList=value",
                                                            "TNotifyEvent=value", "TPen=value", "TStyle=value"}, {}},
        {"[Holding]\r\nTFont=owned\r\n[Other]\r\nTPen=owned\r\n",
         {"TFont=owned", "TStrings=value", "TImageList=value", "TNotifyEvent=value", "TPen=value", "TStyle=value"},
         {}},
        {"[holding]\r\nTFont=owned\r\n", plain, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        TDescription d;
        ASSERT_TRUE(LoadComponentText(kHeldTypesFile + c.tail, d).Ok());
        EXPECT_EQ(Holdings(d), c.holdings);
        EXPECT_EQ(d.KeptHoldingLines, c.kept);
        EXPECT_EQ(PropertyNames(d), std::vector<std::string>{"Lines"});
    }
}

TEST(ComponentFileHolding, TwoTypesOfOneName) {
    const std::string file = "[Wrenfold 1.0]\r\nTX\r\nTComponent\r\nP\r\n\r\n[NewTypes]\r\n"
                             "TA,3,Graphics\r\nTA,3,Graphics\r\nTB,0,1..2\r\nTB,3,Classes\r\n"
                             "\r\n[Properties]\r\n\r\n[End]\r\n"
                             "[Holding]\r\nTA=owned\r\nTA=event\r\nTB=reference\r\n";
    TDescription d;
    ASSERT_TRUE(LoadComponentText(file, d).Ok());
    // the first TA takes the first line; the second TA and the component TB behind a set TB take none
    EXPECT_EQ(Holdings(d), (std::vector<std::string>{"TA=owned", "TA=value", "TB=value", "TB=value"}));
    EXPECT_EQ(d.KeptHoldingLines, (std::vector<std::string>{"TA=event", "TB=reference"}));
    // Writing gives the text back byte for byte: the applied line TA=owned comes from the type,
    // and the two kept lines follow it in the order in which they were read.
    EXPECT_EQ(WriteComponentText({"TX", "TComponent", "P"}, d), file);
}

TEST(ComponentFileHolding, WrittenAfterTheOtherSectionsOnlyWhenATypeIsHeldOrALineWasKept) {
    const ComponentFileHeader header{"TMemoBox", "TCustomControl", "Samples"};
    TDescription d;
    ASSERT_TRUE(LoadComponentText(kHeldTypesFile, d).Ok());
    EXPECT_EQ(WriteComponentText(header, d), kHeldTypesFile);
    // a holding on a type of another kind means nothing and is not written
    d.NewTypeList.At(5)->Holding = THolding::Owned;
    EXPECT_EQ(WriteComponentText(header, d), kHeldTypesFile);

    TDescription held;
    ASSERT_TRUE(LoadComponentText(kHeldTypesFile + kIconSectionText + kHoldingSectionText, held).Ok());
    EXPECT_EQ(WriteComponentText(header, held), kHeldTypesFile + kIconSectionText + kHoldingSectionText);
    // read in the other order, written in the writer's
    TDescription swapped;
    ASSERT_TRUE(LoadComponentText(kHeldTypesFile + kHoldingSectionText + kIconSectionText, swapped).Ok());
    EXPECT_EQ(WriteComponentText(header, swapped), kHeldTypesFile + kIconSectionText + kHoldingSectionText);

    // kept lines follow the types' lines as they were; one that would now apply to a type held as
    // a plain value is left out, and a type whose name would end the section gets no line
    TDescription kept;
    // TGhost=event is kept because no type has that name yet, and TPen=x because x is no known
    // word. Then a component TGhost is added with a plain value: writing its kept line would make
    // the next load turn it into an event, so that line is dropped. The type [T is held as an
    // event, but a line starting with a bracket would be read as the next section, so it gets
    // none.
    ASSERT_TRUE(LoadComponentText(kHeldTypesFile + "[Holding]\r\nTGhost=event\r\nTFont=owned\r\nTPen=x\r\n", kept).Ok());
    kept.NewTypeList.Append(std::make_unique<TNewType>(Type("TGhost", TNewTypeKind::ntComponent, "U")));
    kept.NewTypeList.Append(std::make_unique<TNewType>(Type("[T", TNewTypeKind::ntComponent, "U", THolding::Event)));
    std::string file = kHeldTypesFile;
    // The position found is the empty line that closes the types, so the two new type lines go in
    // right before it.
    file.insert(file.find("\r\n[Properties]"), "TGhost,3,U\r\n[T,3,U\r\n");
    EXPECT_EQ(WriteComponentText(header, kept), file + "[Holding]\r\nTFont=owned\r\nTPen=x\r\n");
    // With TFont a plain value no type has a line left to write, yet the heading stays for the
    // kept line TPen=x. Once that is cleared too, the section disappears as a whole, although [T
    // is still held as an event.
    kept.NewTypeList.At(0)->Holding = THolding::Value;
    EXPECT_EQ(WriteComponentText(header, kept), file + "[Holding]\r\nTPen=x\r\n");
    kept.KeptHoldingLines.clear();
    EXPECT_EQ(WriteComponentText(header, kept), file);
}

TEST(ComponentFileHolding, ImportBringsTheLinesOfTheTypesItAddsAndAFailedReadAppliesNone) {
    TDescription d;
    Add(d, Type("TFont", TNewTypeKind::ntComponent, "Graphics"));
    // TFont exists already and is not added, so its line is not applied and the existing type
    // stays a value. TPen and TNotifyEvent come with the import and take theirs. TGhost names no
    // type at all, and the import, unlike the load, does not keep such a line.
    const ReadResult r = ImportComponentText(
        kHeldTypesFile + "[Holding]\r\nTFont=owned\r\nTPen=owned\r\nTGhost=event\r\nTNotifyEvent=event\r\n", d);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(Holdings(d), (std::vector<std::string>{"TFont=value", "TStrings=value", "TImageList=value",
                                                     "TNotifyEvent=event", "TPen=owned", "TStyle=value"}));
    EXPECT_TRUE(d.KeptHoldingLines.empty());

    // the section after a file cut in its properties is never reached
    std::string cut = kHeldTypesFile + kHoldingSectionText;
    // Removing these four bytes joins the last property line with [End] and takes away the closing
    // empty line. The lines of the holding section are then read as properties until the text
    // ends, so the load fails; the six types are in the list, but none has a holding.
    cut.erase(cut.find("\r\n\r\n[End]"), 4);
    TDescription loaded;
    EXPECT_EQ(LoadComponentText(cut, loaded).Status, ReadStatus::Failed);
    EXPECT_EQ(loaded.NewTypeList.Count(), 6u);
    for (const auto& t : loaded.NewTypeList) EXPECT_EQ(t->Holding, THolding::Value) << t->Name;
}

TEST(ComponentFileHolding, ClearListsForgetsTheKeptLines) {
    TDescription d;
    ASSERT_TRUE(LoadComponentText(kHeldTypesFile + "[Holding]\r\nnote\r\n", d).Ok());
    ASSERT_EQ(d.KeptHoldingLines.size(), 1u);
    // The writer puts kept lines into the next save, so a description that is cleared for another
    // component must not carry them over.
    d.ClearLists();
    EXPECT_TRUE(d.KeptHoldingLines.empty());
}

// [Ancestor] keeps the unit of an ancestor the table does not know and the published members; a
// section this version does not know is kept and written back as it was, in any order.
TEST(ComponentFileAncestor, TheSectionAndUnknownSectionsSurviveALoadAndASave) {
    const std::string head =
        "[Wrenfold 1.0]\r\nTGauge\r\nTMyBase\r\nSamples\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n"
        "Level,Integer,,,,,F,F,F\r\n\r\n[End]\r\n";
    const std::string ancestor = "[Ancestor]\r\nUnit=MyBase\r\nAlign\r\nOnClick\r\n";
    const std::string future = "[Future]\r\nkey=value\r\n\r\nmore\r\n";
    for (const std::string& text : {head + ancestor + future, head + future + ancestor, head + future}) {
        TDescription d;
        ASSERT_TRUE(LoadComponentText(text, d).Ok());
        const bool hasAncestor = text.find("[Ancestor]") != std::string::npos;
        EXPECT_EQ(d.AncestorUnit, hasAncestor ? "MyBase" : "");
        EXPECT_EQ(d.PublishedMembers, hasAncestor ? std::vector<std::string>({"Align", "OnClick"}) : std::vector<std::string>{});
        ASSERT_EQ(d.KeptSections.size(), 1u);
        // The unknown section is kept from its heading to its last line, and an empty line inside
        // it does not end it. In the second order it ends where [Ancestor] begins, so that known
        // section is still read and not swallowed.
        EXPECT_EQ(d.KeptSections[0], (std::vector<std::string>{"[Future]", "key=value", "", "more"}));
        // Written back: our sections first, then the kept ones.
        ComponentFileHeader h{"TGauge", "TMyBase", "Samples"};
        EXPECT_EQ(WriteComponentText(h, d), head + (hasAncestor ? ancestor : "") + future);
        d.ClearLists();
        EXPECT_TRUE(d.AncestorUnit.empty() && d.PublishedMembers.empty() && d.KeptSections.empty());
    }
    // The ancestor's unit never goes on the ancestor's line, and a file without the section ends at [End].
    TDescription plain;
    // With no ancestor section in the file the unit is not known. The save must not make up an
    // empty [Ancestor] section for it, and the ancestor's line holds the name alone.
    ASSERT_TRUE(LoadComponentText(head, plain).Ok());
    EXPECT_EQ(WriteComponentText({"TGauge", "TMyBase", "Samples"}, plain), head);
}

// The import brings the published members the description lacks (in any case), never the unit.
TEST(ComponentFileAncestor, TheImportBringsThePublishedMembersAlong) {
    const std::string text =
        "[Wrenfold 1.0]\r\nTGauge\r\nTMyBase\r\nSamples\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\n\r\n[End]\r\n"
        "[Ancestor]\r\nUnit=MyBase\r\nalign\r\nOnClick\r\n[Future]\r\nx\r\n";
    TDescription d;
    // The description has a unit and a member of its own. The file's align matches Align without
    // regard to case, so it is not added again and the existing spelling stays; OnClick is new and
    // goes to the end. The unit and the unknown section belong to the other component and are left
    // behind.
    d.AncestorUnit = "Mine";
    d.PublishedMembers = {"Align"};
    ASSERT_TRUE(ImportComponentText(text, d).Ok());
    EXPECT_EQ(d.AncestorUnit, "Mine");
    EXPECT_EQ(d.PublishedMembers, (std::vector<std::string>{"Align", "OnClick"}));
    EXPECT_TRUE(d.KeptSections.empty());
}

}  // namespace
}  // namespace wfold
