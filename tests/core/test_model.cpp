/*
 * Checks the model behind a component description: cutting text at a separator, packing record
 * lines into one string, classing built-in type names, and the lists that own property and type
 * records. The list tests append records through unique_ptr, keep the raw pointers, and use them
 * to tell which of several equally named records a lookup finds after removals, renames and batch
 * appends. The description tests then check that clearing drops the records, the pointers to the
 * current ones and the icon paths together. The last group covers the tables about holdings,
 * well-known types, ancestor members and event firing names, which compare names in any case,
 * whereas the record lists compare them exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/holding.h"
#include "model/model.h"

using namespace wfold;

namespace {

// SplitAt returns the head and shortens its argument in place to what follows the separator, which
// itself is dropped. With no separator the whole text is the head and the rest is empty, so "ends
// with," and "ends with" leave the same result and a caller can't tell them apart from it.
// Separators match as a whole and in exact case: a real line break or "CRLf" is not "CRLF".
TEST(SplitAt, CutsTheHeadOffAtTheFirstSeparator) {
    const struct {
        std::string text, separator, head, rest;
    } cases[] = {
        {"Dogs, Cats, Horses", ",", "Dogs", " Cats, Horses"},
        {"no separator", ",", "no separator", ""},
        {"", ",", "", ""},
        {"ends with,", ",", "ends with", ""},
        {",begins with", ",", "", "begins with"},
        {",,", ",", "", ","},
        {"    i: Integer;CRLF    s: String;CRLF", "CRLF", "    i: Integer;", "    s: String;CRLF"},
        {"a\r\nb", "CRLF", "a\r\nb", ""},
        {"crlf and CRLf are not CRLF", "CRLF", "crlf and CRLf are not ", ""},
        {std::string(5000, 'x') + ",tail,more", ",", std::string(5000, 'x'), "tail,more"},
    };
    for (const auto& c : cases) {
        // Cutting the label to 40 characters keeps the 5000-character case from flooding a failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 40));
        // The call changes its argument, so each case works on a copy of the const table text.
        std::string text = c.text;
        EXPECT_EQ(SplitAt(text, c.separator), c.head);
        EXPECT_EQ(text, c.rest);
        std::string_view view = c.text;  // the same cut over a view of the text
        EXPECT_EQ(SplitAt(view, c.separator), c.head);
        EXPECT_EQ(view, c.rest);
    }
}

// A record of 2 MB in 170,000 member lines: cutting the front off the whole rest for every line
// took many seconds; a linear split takes a few milliseconds, far inside the bound.
TEST(RecordLines, UnpackingALongRecordIsLinear) {
    std::string packed;
    for (int i = 0; i < 170000; ++i) packed += "  f" + std::to_string(i % 1000) + ": Byte;CRLF";
    // The clock starts once the input is built, so only the unpacking counts against the bound.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = UnpackRecordLines(packed);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(lines.size(), 170000u);
    // The last index is 169999, and 169999 % 1000 gives 999, hence "f999".
    EXPECT_EQ(lines.back(), "  f999: Byte;");
    EXPECT_LT(seconds, 3.0);
}

// Packing writes the token after every line, the last one included, so unpacking must treat a
// token at the very end as closing a line and not as opening an empty one. That is what makes the
// round trip give back four lines and not five.
TEST(RecordLines, UnpackGivesThePackedLinesAndStops) {
    const std::vector<std::string> suggestion = {"    i: Integer;", "    s: String;", "    d: Double;",
                                                 "    {etc;}"};
    const std::string packed = PackRecordLines(suggestion);
    EXPECT_EQ(packed, "    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF");
    EXPECT_EQ(UnpackRecordLines(packed), suggestion);

    EXPECT_EQ(PackRecordLines({}), "");
    // Empty text means no lines, not one empty line, which matches how the empty list is packed.
    EXPECT_THAT(UnpackRecordLines(""), testing::IsEmpty());
    // Empty member lines survive, except that a trailing token closes the last line.
    EXPECT_THAT(UnpackRecordLines("a;CRLFCRLF"), testing::ElementsAre("a;", ""));
    // A last line without its closing token still counts as a line.
    EXPECT_THAT(UnpackRecordLines("a;CRLFb;"), testing::ElementsAre("a;", "b;"));
    // A member line holding the token itself is split there.
    EXPECT_THAT(UnpackRecordLines(PackRecordLines({"{xCRLFy}"})), testing::ElementsAre("{x", "y}"));
}

// The four classes overlap and are tested separately: the signed and Cardinal integer names are
// both defaultable and numeric, BYTE, WORD and DWORD are defaultable but not numeric, the floating
// names are numeric but not defaultable, and character names are both defaultable and characters.
// A name outside the built-in ones belongs to no class. Blanks are ignored around a name but not
// within it, so "Long int" fails.
TEST(TypeClasses, MembershipOfEveryBuiltInNameAndNearMisses) {
    const struct {
        const char* name;
        bool defaultable, numeric, chr, str;
    } cases[] = {
        {"Boolean", true, false, false, false},
        {"Integer", true, true, false, false},
        {"Cardinal", true, true, false, false},
        {"Shortint", true, true, false, false},
        {"Smallint", true, true, false, false},
        {"Longint", true, true, false, false},
        {"BYTE", true, false, false, false},
        {"WORD", true, false, false, false},
        {"DWORD", true, false, false, false},
        {"Single", false, true, false, false},
        {"Real", false, true, false, false},
        {"Double", false, true, false, false},
        {"Extended", false, true, false, false},
        {"Comp", false, true, false, false},
        {"Currency", false, true, false, false},
        {"Char", true, false, true, false},
        {"AnsiChar", true, false, true, false},
        {"WideChar", true, false, true, false},
        {"String", false, false, false, true},
        {"ShortString", false, false, false, true},
        {"AnsiString", false, false, false, true},
        {"WideString", false, false, false, true},
        {"Pointer", true, false, false, false},
        // Whole names compared as Pascal compares them: letters in any case, blanks around aside.
        {"Byte", true, false, false, false},
        {"byte", true, false, false, false},
        {"word", true, false, false, false},
        {"boolean", true, false, false, false},
        {"integer", true, true, false, false},
        {"DOUBLE", false, true, false, false},
        {"string", false, false, false, true},
        {"char", true, false, true, false},
        {" Integer ", true, true, false, false},
        {"Int", false, false, false, false},
        {"Integer2", false, false, false, false},
        {"Long int", false, false, false, false},
        {"", false, false, false, false},
        {"TPets", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDefaultableType(c.name), c.defaultable);
        EXPECT_EQ(IsNumericType(c.name), c.numeric);
        EXPECT_EQ(IsCharType(c.name), c.chr);
        EXPECT_EQ(IsStringType(c.name), c.str);
    }
}

// The order is part of the contract. It is the order of the first 23 rows in the table of the test
// above, with positions sampled here from the first name to the last.
TEST(BuiltInTypes, TwentyThreeNamesInTheBoxOrder) {
    const auto& names = BuiltInTypes();
    // Stops the test on a wrong size, so that names[22] below can't read past the end.
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], "Boolean");
    EXPECT_EQ(names[1], "Integer");
    EXPECT_EQ(names[6], "BYTE");
    EXPECT_EQ(names[8], "DWORD");
    EXPECT_EQ(names[15], "Char");
    EXPECT_EQ(names[18], "String");
    EXPECT_EQ(names[22], "Pointer");
}

// Builds a record with just its name set, owned by the caller until it is moved into a list. The
// name is given before Append because the list looks records up by it; later changes in these
// tests go through Rename.
std::unique_ptr<TProperty> Property(std::string name) {
    auto p = std::make_unique<TProperty>();
    p->Name = std::move(name);
    return p;
}

std::unique_ptr<TNewType> Type(std::string name) {
    auto t = std::make_unique<TNewType>();
    t->Name = std::move(name);
    return t;
}

TEST(Lookups, ExactCaseSensitiveAndPerList) {
    TDescription d;
    d.PropertyList.Append(Property("Color"));
    d.PropertyList.Append(Property("TNewType"));
    EXPECT_TRUE(d.PropertyExists("Color"));
    EXPECT_FALSE(d.PropertyExists("color"));
    EXPECT_FALSE(d.PropertyExists("Colo"));
    EXPECT_FALSE(d.NewTypeExists("TNewType"));  // a property's name is not a type's

    EXPECT_EQ(FindNewType("TPets", &d.NewTypeList), nullptr);
    // A null list is accepted and answers like an empty one.
    EXPECT_EQ(FindNewType("TPets", nullptr), nullptr);
    TNewType* first = d.NewTypeList.Append(Type("TPets"));
    TNewType* second = d.NewTypeList.Append(Type("TPets"));  // loading does not check names
    EXPECT_TRUE(d.NewTypeExists("TPets"));
    // With two records of one name the lookup returns the one appended first.
    EXPECT_EQ(FindNewType("TPets", &d.NewTypeList), first);
    EXPECT_NE(first, second);
    EXPECT_EQ(FindNewType("tpets", &d.NewTypeList), nullptr);
}

TEST(RecordList, IndexFollowsAppendRemoveRenameAndClear) {
    TPropertyList list;
    // names too long to sit inside the string object: a stale index entry would read freed memory
    const std::string A = "AVeryLongPropertyNameIndeed";
    TProperty* a1 = list.Append(Property(A));
    TProperty* b = list.Append(Property("B"));
    TProperty* a2 = list.Append(Property(A));
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.IndexOf(a1), 0);
    EXPECT_EQ(list.IndexOf(a2), 2);
    // A record that was never appended, so its index is -1; this is why IndexOf has a signed
    // result.
    TProperty stranger;
    EXPECT_EQ(list.IndexOf(&stranger), -1);
    EXPECT_EQ(list.Last(), a2);

    // The list owns its records, so a1 must not be used from here on. Later records move down by
    // one: b goes from index 1 to 0.
    list.RemoveAt(0);  // one "A" is left: the name is still taken, and the later record is found
    EXPECT_TRUE(list.Contains(A));
    EXPECT_EQ(list.FindFirst(A), a2);
    EXPECT_EQ(list.At(0), b);

    // Rename changes the record's Name and its index entry together: the old name stops being
    // found, and the new one leads to the same record.
    list.Rename(a2, "C");
    EXPECT_FALSE(list.Contains(A));
    EXPECT_EQ(list.FindFirst("C"), a2);
    EXPECT_EQ(a2->Name, "C");

    list.Rename(b, "B");  // renaming to the same name keeps it indexed
    EXPECT_TRUE(list.Contains("B"));

    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.Contains("B"));
    EXPECT_FALSE(list.Contains("C"));
    EXPECT_EQ(list.Last(), nullptr);
}

// Appending in one go is appending one by one: onto an empty list and onto one that holds
// records, with names repeated within the batch and names the list holds already.
TEST(RecordList, AppendAllIndexesAsAppendingOneByOne) {
    const std::string L = "AVeryLongPropertyNameIndeed";  // outside the string object
    // The second start already holds L at index 0, so the copies of L in the batch become later
    // duplicates there.
    const std::vector<std::string> before[] = {{}, {L, "B"}};
    for (const std::vector<std::string>& held : before) {
        SCOPED_TRACE(held.size());
        TPropertyList list;
        for (const std::string& name : held) list.Append(Property(name));
        std::vector<std::unique_ptr<TProperty>> batch;
        std::vector<TProperty*> added;
        // more records than the index fetches ahead, so that every step of the walk is taken
        for (int i = 0; i < 40; ++i) {
            // Among 40 records, L falls on 3, 13, 23 and 33, the empty name on 7, 17, 27 and 37,
            // and the other 32 get names of their own such as "P0".
            batch.push_back(Property(i % 10 == 3 ? L : i % 10 == 7 ? "" : "P" + std::to_string(i)));
            // The raw pointer is taken now because the batch gives up its records when it is moved
            // into the list.
            added.push_back(batch.back().get());
        }
        EXPECT_EQ(list.AppendAll(std::move(batch)), added.back());
        ASSERT_EQ(list.Count(), held.size() + added.size());
        // The batch sits behind the held records in its own order, and the records are the same
        // objects, not copies.
        for (std::size_t i = 0; i < added.size(); ++i) EXPECT_EQ(list.At(held.size() + i), added[i]);
        for (int i = 0; i < 40; ++i) {
            if (i % 10 == 3 || i % 10 == 7) continue;
            EXPECT_EQ(list.FindFirst("P" + std::to_string(i)), added[static_cast<std::size_t>(i)]);
        }
        // The empty name is indexed like any other, and its first record is number 7.
        EXPECT_EQ(list.FindFirst(""), added[7]);
        // On the empty start the first L is batch record 3; otherwise the record held before the
        // batch stays first.
        EXPECT_EQ(list.FindFirst(L), held.empty() ? added[3] : list.At(0));
        EXPECT_FALSE(list.Contains("P3"));

        // The counts are right: removing every record of a name but one keeps it, the last frees it.
        for (std::size_t i = list.Count(); i-- > 0;)
            if (list.At(i)->Name == L && list.FindFirst(L) != list.At(i)) list.RemoveAt(i);
        // The walk above goes from the back, so a removal doesn't shift the indexes still to be
        // visited. It leaves one L out of four, or out of five when the list held one before.
        EXPECT_TRUE(list.Contains(L));
        list.RemoveAt(static_cast<std::size_t>(list.IndexOf(list.FindFirst(L))));
        EXPECT_FALSE(list.Contains(L));
        // Only records named L were removed, so added[5] still points to a live record.
        list.Rename(added[5], "Q");
        EXPECT_FALSE(list.Contains("P5"));
        EXPECT_EQ(list.FindFirst("Q"), added[5]);
    }
    TPropertyList list;
    // An empty batch has no last record to return, so the result is null.
    EXPECT_EQ(list.AppendAll({}), nullptr);
    EXPECT_TRUE(list.Empty());
}

// The current references point at records the lists own. ClearLists has to null them along with
// emptying the lists, or they would be left dangling.
TEST(ClearLists, EmptiesBothListsAndDropsBothCurrentReferences) {
    TDescription d;
    d.ClearLists();  // on empty lists
    EXPECT_TRUE(d.PropertyList.Empty());
    EXPECT_EQ(d.CurrentProperty, nullptr);

    d.CurrentProperty = d.PropertyList.Append(Property("Size"));
    d.CurrentNewType = d.NewTypeList.Append(Type("TPets"));
    d.ClearLists();
    EXPECT_TRUE(d.PropertyList.Empty());
    EXPECT_TRUE(d.NewTypeList.Empty());
    EXPECT_EQ(d.CurrentProperty, nullptr);
    EXPECT_EQ(d.CurrentNewType, nullptr);
    // The lookup by name must be emptied too, not just the records.
    EXPECT_FALSE(d.PropertyExists("Size"));
    EXPECT_FALSE(d.NewTypeExists("TPets"));
}

TEST(IconPaths, OnePathPerPaletteSizeAndClearedWithTheLists) {
    TDescription d;
    EXPECT_TRUE(d.Icon.Empty());
    // ForSize returns a pointer to the stored path, so writing through it sets the field: size 24
    // fills Path24. For a size without a path it returns null, so it may be dereferenced here only
    // because the sizes come from Sizes.
    for (const int size : TIconPaths::Sizes) *d.Icon.ForSize(size) = "/i/" + std::to_string(size) + ".png";
    EXPECT_EQ(d.Icon.Path24, "/i/24.png");
    EXPECT_EQ(d.Icon.Path36, "/i/36.png");
    EXPECT_EQ(d.Icon.Path48, "/i/48.png");
    for (const int other : {0, 16, 32, 96}) EXPECT_EQ(d.Icon.ForSize(other), nullptr) << other;
    d.Icon.Path24.clear();
    d.Icon.Path36.clear();
    EXPECT_FALSE(d.Icon.Empty());  // 48 is still given
    d.ClearLists();
    EXPECT_TRUE(d.Icon.Empty());
}

}  // namespace

namespace {

TEST(Holding, WordsReadBackAndNoOtherWordIsAHolding) {
    for (const THolding h : {THolding::Value, THolding::Owned, THolding::Reference, THolding::Event})
        EXPECT_EQ(HoldingOfWord(HoldingWord(h)), h);
    // Holding words match exactly: a capital, a trailing blank or a shortened form gives an empty
    // optional, not a default holding.
    for (const std::string_view word : {"Owned", "owned ", "", "ref", "events"})
        EXPECT_FALSE(HoldingOfWord(word).has_value()) << word;
}

TEST(Holding, WellKnownNamesCompareInAnyCase) {
    const TWellKnownType* strings = FindWellKnownType("TStrings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->Holding, THolding::Owned);
    EXPECT_EQ(strings->CreateClass, "TStringList");
    // The same pointer comes back for each spelling, so a lookup leads to the one table entry.
    EXPECT_EQ(FindWellKnownType("tstrings"), strings);
    EXPECT_EQ(FindWellKnownType("TSTRINGS"), strings);
    // TStringList is the class created for TStrings, yet it has no entry of its own.
    EXPECT_EQ(FindWellKnownType("TStringList"), nullptr);
    EXPECT_EQ(FindWellKnownType("TString"), nullptr);
    // an event's arguments are the names of its parameters, in order
    for (const TWellKnownType& t : WellKnownTypes()) {
        if (t.Holding != THolding::Event) continue;
        std::string names;
        std::string_view rest = t.Parameters;
        while (!rest.empty()) {
            // SplitAt takes one group off rest each time, which ends the loop. For example,
            // "Sender: TObject; var Key: Word" yields "Sender" and then "Key", joined as "Sender,
            // Key".
            std::string_view group = SplitAt(rest, "; ");
            // Just "var " is stripped, so a group starting with "const " would keep that word in
            // the names and fail to match the arguments.
            if (group.starts_with("var ")) group.remove_prefix(4);
            names += (names.empty() ? "" : ", ") + std::string(group.substr(0, group.find(':')));
        }
        EXPECT_EQ(names, t.Arguments) << t.Name;
    }
}

// A member counts as declared from the class level that brings it in: Tag is there for TComponent,
// while Font needs at least TGraphicControl and OnKeyDown is missing from that one. The library
// matters as well, since OnUTF8KeyPress exists for Lazarus but not for Delphi. Names must match
// whole, so "Fonts" and the empty name find nothing.
TEST(Holding, AncestorMembersByLevelLibraryAndCase) {
    const struct {
        std::string_view ancestor, member;
        ClassLibrary library;
        bool declared;
    } cases[] = {
        {"TGraphicControl", "Font", ClassLibrary::Lazarus, true},
        {"TGraphicControl", "OnClick", ClassLibrary::Delphi, true},
        {"TComponent", "Font", ClassLibrary::Lazarus, false},
        {"TComponent", "Tag", ClassLibrary::Delphi, true},
        {"tcustomcontrol", "onkeydown", ClassLibrary::Delphi, true},
        {"TGraphicControl", "OnKeyDown", ClassLibrary::Lazarus, false},
        {"TPanel", "TabOrder", ClassLibrary::Lazarus, true},
        {"TWinControl", "OnUTF8KeyPress", ClassLibrary::Lazarus, true},
        {"TWinControl", "OnUTF8KeyPress", ClassLibrary::Delphi, false},
        {"TWinControl", "Ctl3D", ClassLibrary::Lazarus, false},
        {"TMyOwnBase", "Tag", ClassLibrary::Lazarus, true},  // an unknown class counts as a component
        {"TMyOwnBase", "Caption", ClassLibrary::Lazarus, false},
        {"TLabel", "Fonts", ClassLibrary::Lazarus, false},
        {"TLabel", "", ClassLibrary::Lazarus, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AncestorDeclares(c.ancestor, c.member, c.library), c.declared) << c.ancestor << "." << c.member;
}

// The method name is "Do" plus the event name, less a leading "On" when a capital follows it.
// "Online" goes on in lower case, "On" ends there, "On_Tick" has an underscore next and "ONE"
// doesn't start with "On" in exact case, so all four keep their full name.
TEST(Holding, FireMethodDropsOnOnlyBeforeACapital) {
    const struct {
        std::string_view event, method;
    } cases[] = {
        {"OnChange", "DoChange"}, {"Online", "DoOnline"}, {"On", "DoOn"},
        {"Changed", "DoChanged"}, {"On_Tick", "DoOn_Tick"}, {"ONE", "DoONE"},
    };
    for (const auto& c : cases) EXPECT_EQ(FireMethodName(c.event), c.method) << c.event;
    // By the rule above an event OnEnter would be fired by DoEnter, a name a control already has;
    // DoChange is not such a name. The comparison ignores case.
    EXPECT_TRUE(ControlHasMethod("DoEnter"));
    EXPECT_TRUE(ControlHasMethod("doexit"));
    EXPECT_FALSE(ControlHasMethod("DoChange"));
}

}  // namespace
