// The three-way merge of a file the user edited (diff3), and the output plan's kept base: written
// with every file but the icon file, an unedited file written over, an edited one merged, a conflict
// writing nothing (or markers), a file without a base refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

class Folder {
public:
    Folder() {
        fs::create_directories(WFOLD_TEST_WORK);
        std::string pattern = (fs::path(WFOLD_TEST_WORK) / "merge-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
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
