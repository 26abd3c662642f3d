// The three-way merge of a file the user edited (diff3), the reading of diff3's plain output, and the
// output plan's kept base: written with every file but the icon file, an unedited file written over,
// an edited one merged, a conflict writing nothing (or markers), a file without a base refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <string>
#include <stdexcept>
#include <vector>

#include "output/merge.h"
#include "output/output_plan.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

std::string Crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(MergeThreeWay, KeepsBothSidesChangesOrListsTheConflictWithLineNumbers) {
    const std::string base = "unit A;\nbegin\n  x := 1;\nend;\nfoot\n";
    // The user changes line 3, the new text line 5: both kept, the user's line counted.
    MergeResult clean = MergeThreeWay(base, "unit A;\nbegin\n  x := 2; // mine\nend;\nfoot\n",
                                      "unit A;\nbegin\n  x := 1;\nend;\nfoot \xE9\n");
    EXPECT_TRUE(clean.Clean());
    EXPECT_EQ(clean.Merged, "unit A;\nbegin\n  x := 2; // mine\nend;\nfoot \xE9\n");
    EXPECT_EQ(clean.UserLines, 1);

    // Both change line 3: one region, line 3 of mine (after one added line: line 4) and line 3 of new.
    MergeResult conflict = MergeThreeWay(base, "unit A;\nextra\nbegin\n  x := 2;\nend;\nfoot\n",
                                         "unit A;\nbegin\n  x := 7;\n  y := 0;\nend;\nfoot\n");
    ASSERT_EQ(conflict.Conflicts.size(), 1u);
    const MergeRegion& r = conflict.Conflicts[0];
    EXPECT_EQ(r.MineFirst, 4);
    EXPECT_EQ(r.MineCount, 1);
    EXPECT_EQ(r.NewFirst, 3);
    EXPECT_EQ(r.NewCount, 2);
    EXPECT_EQ(r.Mine, "  x := 2;\n");
    EXPECT_EQ(r.New, "  x := 7;\n  y := 0;\n");
    EXPECT_EQ(conflict.Merged,
              "unit A;\nextra\nbegin\n<<<<<<< mine\n  x := 2;\n=======\n  x := 7;\n  y := 0;\n>>>>>>> new\nend;\nfoot\n");
}

TEST(MergeThreeWay, MindsCrlfLineEnds) {
    const std::string base = Crlf("a\nb\nc\nd\n");
    // CRLF throughout: merged as it stands, markers with CRLF too.
    EXPECT_EQ(MergeThreeWay(base, Crlf("A\nb\nc\nd\n"), Crlf("a\nb\nc\nD\n")).Merged, Crlf("A\nb\nc\nD\n"));
    MergeResult conflict = MergeThreeWay(base, Crlf("a\nB\nc\nd\n"), Crlf("a\nX\nc\nd\n"));
    ASSERT_EQ(conflict.Conflicts.size(), 1u);
    EXPECT_EQ(conflict.Merged, Crlf("a\n<<<<<<< mine\nB\n=======\nX\n>>>>>>> new\nc\nd\n"));
    // An editor that saved the file with LF: the base and the new text are brought to LF first, so only
    // the real edits meet; the merged text keeps the user's line ends.
    EXPECT_EQ(MergeThreeWay(base, "A\nb\nc\nd\n", Crlf("a\nb\nc\nD\n")).Merged, "A\nb\nc\nD\n");
}

// Each region's markers give way to the side chosen for it; everything else stays as merged.
TEST(ResolveConflicts, PutsTheChosenSideInEachRegion) {
    struct Case {
        const char* name;
        std::string base, mine, theirs;
        std::vector<ConflictChoice> choices;
        std::string expected;
    };
    using C = ConflictChoice;
    const std::string base = "head\na\nb\nc\nd\ne\nfoot";
    const std::vector<Case> cases = {
        // Two regions, one choice each; a change of the new text's alone (c) stays merged in.
        {"two regions", base, "head\nA mine\nb\nc\nd\nE mine\nfoot", "head\nA new\nb\nC new\nd\nE new\nE2 new\nfoot",
         {C::KeepMine, C::TakeNew}, "head\nA mine\nb\nC new\nd\nE new\nE2 new\nfoot"},
        {"two regions, other way", base, "head\nA mine\nb\nc\nd\nE mine\nfoot",
         "head\nA new\nb\nC new\nd\nE new\nE2 new\nfoot", {C::TakeNew, C::KeepMine},
         "head\nA new\nb\nC new\nd\nE mine\nfoot"},
        // CRLF throughout: the markers are CRLF too, and go with the sides' CRLF lines.
        {"crlf", Crlf(base), Crlf("head\na\nB mine\nc\nd\ne\nfoot"), Crlf("head\na\nB new\nc\nd\ne\nfoot"),
         {C::TakeNew}, Crlf("head\na\nB new\nc\nd\ne\nfoot")},
        // The last line without a line end, on both sides (diff3 runs the markers into it).
        {"last line, mine", base, "head\na\nb\nc\nd\ne\nfoot mine", "head\na\nb\nc\nd\ne\nfoot new", {C::KeepMine},
         "head\na\nb\nc\nd\ne\nfoot mine"},
        {"last line, new", base, "head\na\nb\nc\nd\ne\nfoot mine", "head\na\nb\nc\nd\ne\nfoot new", {C::TakeNew},
         "head\na\nb\nc\nd\ne\nfoot new"},
        // The user deleted what the new text changed: Keep Mine keeps it deleted.
        {"mine deleted", base, "head\na\nd\ne\nfoot", "head\na\nB new\nC new\nd\ne\nfoot", {C::KeepMine},
         "head\na\nd\ne\nfoot"},
        // A line of the user's that reads like a marker is the user's, not a region's.
        {"marker-like line", base, "head\n<<<<<<< mine\nb\nc\nD mine\ne\nfoot", "head\na\nb\nc\nD new\ne\nfoot",
         {C::TakeNew}, "head\n<<<<<<< mine\nb\nc\nD new\ne\nfoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MergeResult merged = MergeThreeWay(c.base, c.mine, c.theirs);
        ASSERT_EQ(merged.Conflicts.size(), c.choices.size()) << merged.Merged;
        EXPECT_EQ(ResolveConflicts(merged.Merged, merged.Conflicts, c.choices), c.expected);
    }
    const MergeResult merged = MergeThreeWay(base, "head\nA\nb\nc\nd\ne\nfoot", "head\nX\nb\nc\nd\ne\nfoot");
    EXPECT_THROW(ResolveConflicts(merged.Merged, merged.Conflicts, {}), std::invalid_argument);
    EXPECT_THROW(ResolveConflicts("no markers\n", merged.Conflicts, {C::KeepMine}), std::invalid_argument);
}

// diff3's plain output read directly: the conflicting hunks' line numbers, counts and texts, and the
// user's lines of the hunks only mine changed.
struct ParseCase {
    const char* name;
    std::string plain;
    std::vector<MergeRegion> regions;
    int userLines;
};

MergeRegion Region(int mineFirst, int mineCount, int newFirst, int newCount, std::string mine = "",
                   std::string base = "", std::string theirs = "") {
    MergeRegion r;
    r.MineFirst = mineFirst, r.MineCount = mineCount, r.NewFirst = newFirst, r.NewCount = newCount;
    r.Mine = std::move(mine), r.Base = std::move(base), r.New = std::move(theirs);
    return r;
}

void ExpectParsed(const ParseCase& c) {
    SCOPED_TRACE(c.name);
    int userLines = -1;
    const std::vector<MergeRegion> regions = ParseDiff3Conflicts(c.plain, userLines);
    EXPECT_EQ(userLines, c.userLines);
    ASSERT_EQ(regions.size(), c.regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        SCOPED_TRACE(i);
        const MergeRegion &got = regions[i], &want = c.regions[i];
        EXPECT_EQ(got.MineFirst, want.MineFirst);
        EXPECT_EQ(got.MineCount, want.MineCount);
        EXPECT_EQ(got.NewFirst, want.NewFirst);
        EXPECT_EQ(got.NewCount, want.NewCount);
        EXPECT_EQ(got.Mine, want.Mine);
        EXPECT_EQ(got.Base, want.Base);
        EXPECT_EQ(got.New, want.New);
    }
}

TEST(ParseDiff3Conflicts, ReadsTheConflictingHunksAndTheUsersLines) {
    const std::vector<ParseCase> cases = {
        // As diff3 -a writes it: a line only mine added, a conflict, and a last line without a line end.
        {"lines, no line end",
         "====1\n1:2c\n  extra\n2:1a\n3:1a\n"
         "====\n1:4c\n    x := 2;\n2:3c\n    x := 1;\n3:3,4c\n    x := 7;\n    y := 0;\n"
         "====\n1:6c\n  foot\n\\ No newline at end of file\n2:5c\n  foot\n3:6c\n  foot new\n"
         "\\ No newline at end of file\n",
         {Region(4, 1, 3, 2, "  x := 2;\n", "  x := 1;\n", "  x := 7;\n  y := 0;\n"),
          Region(6, 1, 6, 1, "foot", "foot\n", "foot new")},
         1},
        // Mine deleted the lines ("1:2a": none, after line 2); hunks of the new text's alone are passed over.
        {"deleted in mine",
         "====3\n1:1c\n2:1c\n  a\n3:1c\n  A\n====\n1:2a\n2:3,4c\n  b\n  c\n3:3,4c\n  B\n  C\n====1\n1:5,7c\n",
         {Region(3, 0, 3, 2, "", "b\nc\n", "B\nC\n")},
         3},
        // The far ends of int: a last line of INT_MAX, and the user's lines held at INT_MAX.
        {"int's end", "====\n1:2147483647c\n3:2147483646a\n====1\n1:1,2147483647c\n====1\n1:2,3c\n",
         {Region(INT_MAX, 1, INT_MAX, 0)}, INT_MAX},
        // One note of no line end takes the line end of one line only.
        {"no line end twice", "====\n1:1c\n  ab\n\\ No newline\n\\ No newline\n",
         {Region(1, 1, 0, 0, "ab")}, 0},
    };
    for (const ParseCase& c : cases) ExpectParsed(c);
}

// The range lines the fuzz target found faults with (reading past the line, numbers past int, counts
// below 0) and their kin: each ends its region, which keeps what came before it, and adds no user's
// lines; the next hunk is read as ever.
TEST(ParseDiff3Conflicts, AMalformedRangeLineEndsItsRegion) {
    const std::vector<MergeRegion> none(1);
    const std::vector<ParseCase> cases = {
        {"empty range", "====\n1:", none, 0},
        {"empty range, user's lines", "====1\n1:", {}, 0},
        {"empty range, new", "====\n3:\n  x\n", none, 0},
        {"number past int", "====\n1:4294967297999999999999999999992c\n  b\n", none, 0},
        {"not a number", "====\n1:.....2c\n", none, 0},
        {"not a number after the comma", "====\n3:6,\x89\x89" "7c\n", none, 0},
        {"unknown kind", "====\n1:2=\n", none, 0},
        {"unknown kind at int's end", "====\n1:2147483647ewline at end of file\n", none, 0},
        {"added after int's end", "====\n1:2147483647a\n", none, 0},
        {"range added", "====\n1:2,3a\n", none, 0},
        {"last before first", "====\n1:5,3c\n", none, 0},
        {"line 0", "====\n1:0,2c\n", none, 0},
        {"signs", "====\n1:-1c\n====\n1:+1c\n====\n1:1,-2147483648c\n", std::vector<MergeRegion>(3), 0},
        {"user's lines past int", "====1\n1:1,2147483648c\n====1\n1:x\n", {}, 0},
        {"line end in the range", "====\n1:2c\r\n", none, 0},
        {"keeps what came before",
         "====\n1:2c\n  mine\n2:x\n  base\n3:2c\n  new\n====\n1:3c\n  m\n2:3c\n  b\n3:3a\n",
         {Region(2, 1, 0, 0, "mine\n"), Region(3, 1, 4, 0, "m\n", "b\n")},
         0},
    };
    for (const ParseCase& c : cases) ExpectParsed(c);
}

class Folder {
public:
    Folder() {
        path_ = test::MakeFolderIn(WFOLD_TEST_WORK, "merge");
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A request with the unit's text given, for the Delphi 6 target (unit and registration unit).
OutputRequest Request(const std::string& path, const std::string& text, ExistingFiles existing) {
    OutputRequest q;
    q.TargetId = Target::Delphi6;
    q.Header = {.ComponentName = "TFoo", .AncestorName = "TComponent", .PalettePage = "Samples",
                .AuthorText = "A", .EmailText = "", .CopyrightText = "(c)"};
    q.UnitText = text;
    q.UnitPath = path;
    q.Existing = existing;
    return q;
}

TEST(KeptBase, IsWrittenWithEachFileAndDrivesTheMerge) {
    Folder dir;
    const std::string unit = dir / "Foo.pas";
    const std::string v1 = "unit Foo;\n\ninterface\n\n// one\n// two\n// three\n\nend.\n";
    ASSERT_TRUE(WriteOutputs(Request(unit, Crlf(v1), ExistingFiles::Merge)).Ok());
    // The unit's bytes are the generated ones; the base beside it holds the same, and the registration
    // unit has its own.
    EXPECT_EQ(KeptBasePath(unit), dir / ".wrenfold/Foo.pas");
    EXPECT_EQ(test::ReadBytes(unit), Crlf(v1));
    EXPECT_EQ(test::ReadBytes(dir / ".wrenfold/Foo.pas"), Crlf(v1));
    EXPECT_EQ(test::ReadBytes(dir / ".wrenfold/FooReg.pas"), test::ReadBytes(dir / "FooReg.pas"));

    // Unedited: written over.
    const std::string v2 = "unit Foo;\n\ninterface\n\n// one\n// TWO\n// three\n\nend.\n";
    OutputResult r = WriteOutputs(Request(unit, Crlf(v2), ExistingFiles::Merge));
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_TRUE(r.Merged.empty());
    EXPECT_EQ(test::ReadBytes(unit), Crlf(v2));

    // Edited: merged, the base becomes the new text.
    ASSERT_TRUE(test::WriteBytes(unit, Crlf("unit Foo;\n\ninterface\nuses Mine;\n\n// one\n// TWO\n// three\n\nend.\n")));
    const std::string v3 = "unit Foo;\n\ninterface\n\n// one\n// TWO\n// three\n// four\n\nend.\n";
    r = WriteOutputs(Request(unit, Crlf(v3), ExistingFiles::Merge));
    ASSERT_TRUE(r.Ok()) << r.Message;
    ASSERT_EQ(r.Merged.size(), 1u);
    EXPECT_EQ(r.KeptUserLines[0], 1);
    EXPECT_EQ(test::ReadBytes(unit), Crlf("unit Foo;\n\ninterface\nuses Mine;\n\n// one\n// TWO\n// three\n// four\n\nend.\n"));
    EXPECT_EQ(test::ReadBytes(dir / ".wrenfold/Foo.pas"), Crlf(v3));

    // A conflict writes nothing, and lists the region; with markers it writes both sides.
    const std::string mine = Crlf("unit Foo;\n\ninterface\nuses Mine;\n\n// one\n// 2 mine\n// three\n// four\n\nend.\n");
    ASSERT_TRUE(test::WriteBytes(unit, mine));
    const std::string v4 = "unit Foo;\n\ninterface\n\n// one\n// 2 new\n// three\n// four\n\nend.\n";
    r = WriteOutputs(Request(unit, Crlf(v4), ExistingFiles::Merge));
    ASSERT_EQ(r.Refusal, OutputRefusal::MergeConflict);
    ASSERT_EQ(r.Conflicts.size(), 1u);
    ASSERT_EQ(r.Conflicts[0].Regions.size(), 1u);
    EXPECT_EQ(r.Conflicts[0].Regions[0].MineFirst, 7);
    EXPECT_EQ(r.Conflicts[0].Regions[0].NewFirst, 6);
    EXPECT_EQ(test::ReadBytes(unit), mine);
    EXPECT_EQ(test::ReadBytes(dir / ".wrenfold/Foo.pas"), Crlf(v3));
    OutputRequest marked = Request(unit, Crlf(v4), ExistingFiles::Merge);
    marked.ConflictMarkers = true;
    r = WriteOutputs(marked);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Conflicts.size(), 1u);
    const std::string written = test::ReadBytes(unit);
    EXPECT_NE(written.find("// 2 mine\r\n=======\r\n// 2 new\r\n"), std::string::npos) << written;

    // Replace writes over whatever is there.
    ASSERT_TRUE(WriteOutputs(Request(unit, Crlf(v4), ExistingFiles::Replace)).Ok());
    EXPECT_EQ(test::ReadBytes(unit), Crlf(v4));

    // An edit that leaves the file's size as it was is an edit all the same.
    ASSERT_TRUE(test::WriteBytes(unit, Crlf("unit Foo;\n\ninterface\n\n// One\n// 2 new\n// three\n// four\n\nend.\n")));
    const std::string v5 = "unit Foo;\n\ninterface\n\n// one\n// 2 new\n// three\n// FOUR\n\nend.\n";
    r = WriteOutputs(Request(unit, Crlf(v5), ExistingFiles::Merge));
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.Merged.size(), 1u);
    EXPECT_EQ(test::ReadBytes(unit), Crlf("unit Foo;\n\ninterface\n\n// One\n// 2 new\n// three\n// FOUR\n\nend.\n"));
}

// The conflicts a write reported, with a choice for each, are written resolved; the base becomes the
// new text. Choices made for other regions (the file changed since) leave it a conflict.
TEST(KeptBase, ResolvedConflictsAreWrittenWithTheChosenSides) {
    Folder dir;
    const std::string unit = dir / "Foo.pas";
    const std::string v1 = Crlf("unit Foo;\n// one\n// two\n// three\n// four\nend.\n");
    ASSERT_TRUE(WriteOutputs(Request(unit, v1, ExistingFiles::Merge)).Ok());
    const std::string mine = Crlf("unit Foo;\nuses Mine;\n// ONE mine\n// two\n// three\n// FOUR mine\nend.\n");
    ASSERT_TRUE(test::WriteBytes(unit, mine));
    const std::string v2 = Crlf("unit Foo;\n// ONE new\n// two\n// three\n// FOUR new\nend.\n");
    OutputResult r = WriteOutputs(Request(unit, v2, ExistingFiles::Merge));
    ASSERT_EQ(r.Refusal, OutputRefusal::MergeConflict);
    ASSERT_EQ(r.Conflicts.at(0).Regions.size(), 2u);

    // Made for other regions: still a conflict, nothing written.
    OutputRequest stale = Request(unit, v2, ExistingFiles::Merge);
    std::vector<MergeRegion> other = r.Conflicts[0].Regions;
    other[1].Mine = "// FOUR before\r\n";
    stale.Resolutions = {{unit, other, {ConflictChoice::KeepMine, ConflictChoice::TakeNew}}};
    EXPECT_EQ(WriteOutputs(stale).Refusal, OutputRefusal::MergeConflict);
    EXPECT_EQ(test::ReadBytes(unit), mine);

    OutputRequest resolved = Request(unit, v2, ExistingFiles::Merge);
    resolved.Resolutions = {{unit, r.Conflicts[0].Regions, {ConflictChoice::KeepMine, ConflictChoice::TakeNew}}};
    r = WriteOutputs(resolved);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_TRUE(r.Conflicts.empty());
    ASSERT_EQ(r.Merged.size(), 1u);
    EXPECT_EQ(r.KeptUserLines[0], 2);  // "uses Mine;" and the region kept
    EXPECT_EQ(test::ReadBytes(unit), Crlf("unit Foo;\nuses Mine;\n// ONE mine\n// two\n// three\n// FOUR new\nend.\n"));
    EXPECT_EQ(test::ReadBytes(dir / ".wrenfold/Foo.pas"), v2);
}

TEST(KeptBase, AFileWithoutOneIsRefusedAndLeftAsItIs) {
    Folder dir;
    const std::string unit = dir / "Foo.pas";
    ASSERT_TRUE(test::WriteBytes(unit, "mine\n"));
    const OutputResult r = WriteOutputs(Request(unit, "unit Foo;\n", ExistingFiles::Merge));
    EXPECT_EQ(r.Refusal, OutputRefusal::NoBase);
    EXPECT_EQ(r.NoBasePath, unit);
    EXPECT_EQ(test::ReadBytes(unit), "mine\n");
    EXPECT_FALSE(fs::exists(dir / ".wrenfold"));
    EXPECT_FALSE(fs::exists(dir / "FooReg.pas"));
}

}  // namespace
}  // namespace wfold
