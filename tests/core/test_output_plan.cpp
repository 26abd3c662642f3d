// The output plan: which files a request writes and where, the refusals that write nothing, links
// followed once, and the result the front ends show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generator/package.h"
#ifdef WFOLD_ICONS
#include "icons/palette_icon.h"
#endif
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "persistence/file_io.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        path_ = test::MakeFolderIn(WFOLD_TEST_WORK, "plan");
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Every file under the folder, by its path from it, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(path_))
            if (!e.is_directory()) names.push_back(e.path().lexically_relative(path_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every entry, folders too.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(path_), {}));
    }

private:
    fs::path path_;
};

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rating bar example (it has a palette icon in all three sizes) as a request for `target`.
struct Example {
    TDescription Description;
    test::FixedClock Clock;
    OutputRequest Request(Target target, const std::string& unitPath, bool icon) {
        OutputRequest q;
        q.TargetId = target;
        q.Header = {.ComponentName = "TRatingBar",
                    .AncestorName = "TGraphicControl",
                    .PalettePage = "Samples",
                    .AuthorText = "Author",
                    .EmailText = "",
                    .CopyrightText = "(c)"};
        q.Description = &Description;
        q.UnitClock = &Clock;
        q.UnitPath = unitPath;
        if (icon)
            for (std::size_t i = 0; i < q.IconPaths.size(); ++i)
                q.IconPaths[i] = *Description.Icon.ForSize(TIconPaths::Sizes[i]);
#ifdef WFOLD_ICONS
        q.MakeIconFile = PaletteIconFileFromPaths;
#endif
        return q;
    }
};

Example LoadRatingBar() {
    Example e;
    const ReadResult r = LoadComponentFile(WFOLD_EXAMPLES "/ratingbar.cpt", e.Description);
    EXPECT_EQ(r.Status, ReadStatus::Complete) << r.Message;
    return e;
}

std::vector<std::string> Relative(const OutputResult& r, const Folder& f) {
    std::vector<std::string> names;
    for (const OutputFile& file : r.Written) names.push_back(fs::relative(file.Path, f / "").string());
    return names;
}

// What each target writes, in the order the files are put in place: the design-time files of
// Lazarus in design/, every other file beside the unit.
TEST(OutputPlan, WritesEachTargetsFilesWhereTheyBelong) {
    struct Case {
        Target target;
        bool icon, package;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {Target::Delphi5, false, false, {"RatingBar.pas"}},
        {Target::Delphi5, true, false, {"RatingBar.pas", "RatingBar.dcr"}},
        {Target::Delphi6, true, false, {"RatingBar.pas", "RatingBar.dcr", "RatingBarReg.pas"}},
        {Target::Lazarus, false, false, {"RatingBar.pas", "design/RatingBarReg.pas"}},
        {Target::Lazarus,
         true,
         true,
         {"RatingBar.pas", "design/ratingbar_icon.res", "design/RatingBarReg.pas", "ratingbarpkg.lpk",
          "design/ratingbarpkg_dsgn.lpk"}},
    };
    Example e = LoadRatingBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(RowOf(c.target).Key) + (c.icon ? " icon" : "") + (c.package ? " package" : ""));
        Folder f;
        OutputRequest q = e.Request(c.target, f / "RatingBar.pas", c.icon);
        if (c.package) q.PackagePath = f / "ratingbarpkg.lpk";
        const OutputResult r = WriteOutputs(q);
        ASSERT_TRUE(r.Ok()) << r.Message;
        EXPECT_EQ(Relative(r, f), c.written);
        // Every file but the icon file has its base beside it in .wrenfold/, the same bytes.
        std::vector<std::string> sorted = c.written;
        for (const std::string& name : c.written) {
            if (name.ends_with(".dcr") || name.ends_with(".res")) continue;
            const fs::path p(name);
            const std::string base = (p.parent_path() / ".wrenfold" / p.filename()).string();
            sorted.push_back(base);
            EXPECT_EQ(Read(f / base), Read(f / name)) << base;
        }
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(f.Files(), sorted);
        EXPECT_TRUE(r.Warnings.empty());
        // The generated unit is the one GenerateUnit writes; the registration unit names the icon
        // file as it is named.
        test::FixedClock clock;
        UnitHeader header = q.Header;
        header.PaletteIcon = c.icon;
        EXPECT_EQ(Read(f / "RatingBar.pas"),
                  EncodeForTarget(c.target, GenerateUnit(header, e.Description, e.Description.PropertyList.Count(),
                                                         clock, c.target)));
    }
}

// A text of the unit (the window's memo) is written in the target's encoding, and a file named
// otherwise than the unit it declares is written with a warning that names both.
TEST(OutputPlan, WritesTheGivenTextAndWarnsOfAFileNotNamedAfterItsUnit) {
    Example e = LoadRatingBar();
    Folder f;
    OutputRequest q = e.Request(Target::Lazarus, f / "Other.pas", false);
    q.UnitText = "unit Meter;\r\n{ caf\xE9 }\r\nend.\r\n";
    const OutputResult r = WriteOutputs(q);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(Read(f / "Other.pas"), "unit Meter;\r\n{ caf\xC3\xA9 }\r\nend.\r\n");
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_NE(r.Warnings[0].find("\"Other\" differs from the unit name \"Meter\""), std::string::npos) << r.Warnings[0];
    EXPECT_EQ(r.MisnamedFileStem, "Other");
    EXPECT_EQ(r.MisnamedUnitName, "Meter");
}

TEST(OutputPlan, FindsTheUnitNameInACodeText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unit Gauge;\r\n", "Gauge"},
        {"{ header }\n  UNIT  My.Dotted_1 ;\n", "My.Dotted_1"},
        {"unitGauge;\nunit Real;\n", "Real"},
        {"unit 9Lives;\n", ""},
        {"unit Open\n", ""},
        {"", ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(UnitNameInCode(code), name) << code;
}

// The defaults an update changes, read from the property lines of the two units: changed and dropped
// ones count, added ones and untouched ones do not; quotes, case and CR LF are minded, and nothing
// after "implementation" is a declaration.
TEST(OutputPlan, FindsTheDefaultsAnUpdateChanges) {
    const std::string before =
        "unit U;\r\ninterface\r\ntype\r\n  T = class\r\n"
        "    property Position: Integer read FPosition write SetPosition default 50;\r\n"
        "    Property Sep: Char read FSep write FSep DEFAULT ';';\r\n"
        "    property Kind: TKind read FKind write FKind default kA;\r\n"
        "    property Shapes: TShapes read FShapes write FShapes default [sA, sB];\r\n"
        "    property Gone: Integer read FGone write FGone default 1;\r\n"
        "    property Plain: Integer read FPlain write FPlain;\r\n"
        "    property Caption stored IsCaptionStored nodefault;\r\n"
        "implementation\r\nproperty Position: Integer default 7;\r\n";
    const std::string after =
        "unit U;\r\ninterface\r\ntype\r\n  T = class\r\n"
        "    property Position: Integer read FPosition write SetPosition default 40;\r\n"
        "    Property Sep: Char read FSep write FSep DEFAULT ',';\r\n"
        "    property Kind: TKind read FKind write FKind default kA;\r\n"
        "    property Shapes: TShapes read FShapes write FShapes default [sA];\r\n"
        "    property Gone: Integer read FGone write FGone;\r\n"
        "    property Plain: Integer read FPlain write FPlain default 3;\r\n"
        "    property Caption stored IsCaptionStored nodefault;\r\n"
        "implementation\r\n";
    const std::vector<DefaultChange> expected = {
        {"Position", "50", "40"}, {"Sep", "';'", "','"}, {"Shapes", "[sA, sB]", "[sA]"}, {"Gone", "1", ""}};
    EXPECT_EQ(ChangedDefaults(before, after), expected);
    EXPECT_TRUE(ChangedDefaults(after, after).empty());
    EXPECT_EQ(DefaultChangeText(expected[0], true),
              "Position: default 50 \xE2\x86\x92 40; forms saved with the old default will read 40");
}

// Every refusal writes nothing at all (no design folder either) and says why, as data.
TEST(OutputPlan, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        Target target;
        std::string unit, package, component, icon24;
        OutputRefusal refusal;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unit as package", Target::Lazarus, "x.lpk", "x.lpk", "TRatingBar", "", OutputRefusal::Clash,
         "would be written twice: as the unit and as the package"},
        {"unit as .dcr", Target::Delphi5, "RatingBar.dcr", "", "TRatingBar", "@", OutputRefusal::Clash,
         "would be written twice: as the unit and as the icon file"},
        {"name leaves the folder", Target::Lazarus, "U.pas", "", "T/../../x", "", OutputRefusal::UnitNameNotIdentifier,
         "\"/../../x\" is not a Pascal identifier"},
        {"not .lpk", Target::Lazarus, "RatingBar.pas", "p.txt", "TRatingBar", "", OutputRefusal::PackageName,
         "must end with .lpk"},
        {"package named as the unit", Target::Lazarus, "RatingBar.pas", "ratingbar.lpk", "TRatingBar", "",
         OutputRefusal::PackageName, "cannot have the name of its unit"},
        {"package elsewhere", Target::Lazarus, "RatingBar.pas", "sub/p.lpk", "TRatingBar", "",
         OutputRefusal::PackageFolder, "folder of its unit"},
        {"no packages for Delphi", Target::Delphi6, "RatingBar.pas", "p.lpk", "TRatingBar", "",
         OutputRefusal::PackageName, "has no packages"},
        {"missing icon", Target::Lazarus, "RatingBar.pas", "", "TRatingBar", "missing.png",
         OutputRefusal::IconUnreadable, "missing.png"},
        // The folder the user named, not the design folder that cannot be made in it.
        {"no such folder", Target::Lazarus, "out/RatingBar.pas", "", "TRatingBar", "", OutputRefusal::WriteFailed,
         "/out\" does not exist."},
    };
    Example e = LoadRatingBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        fs::create_directory(f / "sub");
        OutputRequest q = e.Request(c.target, f / c.unit, c.icon24 == "@");
        q.Header.ComponentName = c.component;
        if (!c.package.empty()) q.PackagePath = f / c.package;
        if (!c.icon24.empty() && c.icon24 != "@") q.IconPaths = {f / c.icon24, "", ""};
        const OutputResult r = WriteOutputs(q);
        EXPECT_EQ(r.Refusal, c.refusal);
        EXPECT_NE(r.Message.find(c.message), std::string::npos) << r.Message;
        EXPECT_TRUE(r.Written.empty());
        EXPECT_EQ(f.Entries(), 1u) << "wrote something";
    }
}

// A write that fails leaves every file as it was, and takes away the design folder it made; a
// design folder name that is taken by a file stops the write before anything is written.
TEST(OutputPlan, AFailedWriteLeavesEverythingAsItWas) {
    Example e = LoadRatingBar();
    {
        Folder f;
        WriteFileAtomic(f / "RatingBar.pas", "old");
        OutputRequest q = e.Request(Target::Lazarus, f / "RatingBar.pas", true);
        q.PackagePath = f / "ratingbarpkg.lpk";
        OutputResult r;
        {
            ScopedWriteFailureForTesting fail(100);
            r = WriteOutputs(q);
        }
        EXPECT_EQ(r.Refusal, OutputRefusal::WriteFailed);
        EXPECT_NE(r.Message.find("No space left on device"), std::string::npos) << r.Message;
        EXPECT_TRUE(r.Written.empty());
        EXPECT_EQ(f.Files(), std::vector<std::string>{"RatingBar.pas"});
        EXPECT_EQ(f.Entries(), 1u);
        EXPECT_EQ(Read(f / "RatingBar.pas"), "old");
    }
    {
        Folder f;
        WriteFileAtomic(f / "design", "a file");
        const OutputResult r = WriteOutputs(e.Request(Target::Lazarus, f / "RatingBar.pas", false));
        EXPECT_EQ(r.Refusal, OutputRefusal::WriteFailed);
        EXPECT_NE(r.Message.find("design"), std::string::npos) << r.Message;
        EXPECT_EQ(f.Files(), std::vector<std::string>{"design"});
    }
}

// A unit of tens of megabytes goes to its file and its kept base on a second thread while it is
// generated: both get exactly the generated bytes, and a write that fails part-way leaves the
// files as they were, with no temporary file behind.
TEST(OutputPlan, ALargeUnitIsWrittenWholeOrNotAtAll) {
    std::vector<TProperty> props;
    for (int i = 0; i < 80000; ++i) {
        const std::string name = "Property" + std::to_string(i);
        props.push_back({.Name = name,
                         .PropType = i % 2 ? "Integer" : "String",
                         .DefaultValue = i % 2 ? "10" : "'abc'",
                         .GetFunction = i % 3 ? "" : "Get" + name,
                         .SetFunction = i % 2 ? "" : "Set" + name});
    }
    Example e;
    e.Description = test::Describe({}, props);
    const std::string unit = GenerateUnit(e.Request(Target::Delphi5, "", false).Header, e.Description,
                                          e.Description.PropertyList.Count(), e.Clock, Target::Delphi5);
    ASSERT_GT(unit.size(), std::size_t{24} << 20) << "the unit must be large enough to be written beside";

    Folder f;
    const OutputRequest q = e.Request(Target::Delphi5, f / "RatingBar.pas", false);
    WriteFileAtomic(f / "RatingBar.pas", "old");
    OutputResult r;
    {
        ScopedWriteFailureForTesting fail(std::size_t{20} << 20);
        r = WriteOutputs(q);
    }
    EXPECT_EQ(r.Refusal, OutputRefusal::WriteFailed);
    EXPECT_NE(r.Message.find("No space left on device"), std::string::npos) << r.Message;
    EXPECT_TRUE(r.Written.empty());
    EXPECT_EQ(f.Files(), std::vector<std::string>{"RatingBar.pas"});
    EXPECT_EQ(Read(f / "RatingBar.pas"), "old");

    r = WriteOutputs(q);
    ASSERT_EQ(r.Refusal, OutputRefusal::None) << r.Message;
    EXPECT_EQ(f.Files(), (std::vector<std::string>{".wrenfold/RatingBar.pas", "RatingBar.pas"}));
    EXPECT_TRUE(Read(f / "RatingBar.pas") == unit) << "the unit file differs from the generated unit";
    EXPECT_TRUE(Read(f / ".wrenfold/RatingBar.pas") == unit) << "the kept base differs from the generated unit";

    // Written over again: the large files replaced are removed, with none of their names left.
    r = WriteOutputs(q);
    ASSERT_EQ(r.Refusal, OutputRefusal::None) << r.Message;
    EXPECT_EQ(f.Files(), (std::vector<std::string>{".wrenfold/RatingBar.pas", "RatingBar.pas"}));
    EXPECT_EQ(fs::file_size(f / "RatingBar.pas"), unit.size());
}

// The last question before the files are put in place: false leaves every file as it was (none
// made in a fresh folder, not even the design or base folders; the files of an earlier write
// untouched), true puts them all in place. It is asked once, after every file has been made.
TEST(OutputPlan, TheLastQuestionWithholdsOrPutsEveryFileInPlace) {
    Example e = LoadRatingBar();
    Folder f;
    int asked = 0;
    bool answer = false;
    OutputRequest q = e.Request(Target::Lazarus, f / "RatingBar.pas", true);
    q.PackagePath = f / "ratingbarpkg.lpk";
    q.Existing = ExistingFiles::Merge;
    // The call before the syncs comes once a run, before the question, with nothing in place yet.
    int toldBeforeSync = 0;
    std::vector<std::string> filesBeforeSync;
    q.BeforeSync = [&] {
        EXPECT_EQ(toldBeforeSync, asked);
        ++toldBeforeSync;
        filesBeforeSync = f.Files();
    };
    q.BeforeCommit = [&] {
        ++asked;
        EXPECT_EQ(toldBeforeSync, asked);
        return answer;
    };
    OutputResult r = WriteOutputs(q);
    EXPECT_EQ(r.Refusal, OutputRefusal::Withheld);
    EXPECT_TRUE(r.Written.empty());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(filesBeforeSync.empty()) << filesBeforeSync.front();
    EXPECT_EQ(f.Entries(), 0u) << "made something in a fresh folder";

    answer = true;
    r = WriteOutputs(q);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(asked, 2);
    const std::vector<std::string> written = f.Files();
    ASSERT_FALSE(written.empty());
    std::vector<std::string> before;
    for (const std::string& name : written) before.push_back(Read(f / name));

    // Over an edited unit: the merged text is made, then withheld.
    WriteFileAtomic(f / "RatingBar.pas", Read(f / "RatingBar.pas") + "{ mine }\r\n");
    before[std::find(written.begin(), written.end(), "RatingBar.pas") - written.begin()] = Read(f / "RatingBar.pas");
    e.Description.PropertyList.At(0)->DefaultValue = "7";
    answer = false;
    r = WriteOutputs(q);
    EXPECT_EQ(r.Refusal, OutputRefusal::Withheld);
    EXPECT_TRUE(r.Merged.empty());
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(f.Files(), written);
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(Read(f / written[i]), before[i]) << written[i];
}

// Through a link, every file beside the unit goes beside the file the link names, and the
// runtime package must be in that folder; the link stays a link.
TEST(OutputPlan, FollowsTheUnitsLinkOnce) {
    Example e = LoadRatingBar();
    Folder f;
    fs::create_directory(f / "real");
    fs::create_symlink("real/Gauge.pas", f / "link.pas");
    OutputRequest q = e.Request(Target::Lazarus, f / "link.pas", true);
    q.PackagePath = f / "real/gaugepkg.lpk";
    const OutputResult r = WriteOutputs(q);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(r.UnitFolder, fs::canonical(f / "real").string() + "/");
    EXPECT_TRUE(fs::is_symlink(f / "link.pas"));
    EXPECT_EQ(f.Files(), (std::vector<std::string>{"link.pas", "real/.wrenfold/Gauge.pas", "real/.wrenfold/gaugepkg.lpk",
                                                   "real/Gauge.pas", "real/design/.wrenfold/RatingBarReg.pas",
                                                   "real/design/.wrenfold/gaugepkg_dsgn.lpk", "real/design/RatingBarReg.pas",
                                                   "real/design/gaugepkg_dsgn.lpk", "real/design/ratingbar_icon.res",
                                                   "real/gaugepkg.lpk"}));
    // The runtime package lists the unit by the name of its file.
    EXPECT_NE(Read(f / "real/gaugepkg.lpk").find("<Filename Value=\"Gauge.pas\"/>"), std::string::npos);
    q.PackagePath = f / "gaugepkg.lpk";
    EXPECT_EQ(WriteOutputs(q).Refusal, OutputRefusal::PackageFolder);
}

// The packages of a unit already written: only the two packages, never over the unit's file.
TEST(OutputPlan, PackagesOfAWrittenUnit) {
    Example e = LoadRatingBar();
    Folder f;
    WriteFileAtomic(f / "RatingBar.pas", "the user's unit");
    OutputRequest q = e.Request(Target::Lazarus, f / "RatingBar.pas", true);
    q.WriteUnitFiles = false;
    q.PackagePath = f / "ratingbarpkg.lpk";
    OutputResult r = WriteOutputs(q);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(Relative(r, f), (std::vector<std::string>{"ratingbarpkg.lpk", "design/ratingbarpkg_dsgn.lpk"}));
    EXPECT_EQ(Read(f / "RatingBar.pas"), "the user's unit");
    // The icon is listed though it is not written here: Save Code As wrote it.
    EXPECT_NE(Read(f / "design/ratingbarpkg_dsgn.lpk").find("ratingbar_icon.res"), std::string::npos);
    fs::remove_all(f / "design");
    fs::remove(f / "ratingbarpkg.lpk");
    fs::create_symlink("RatingBar.pas", f / "tounit.lpk");
    q.PackagePath = f / "tounit.lpk";
    r = WriteOutputs(q);
    EXPECT_EQ(r.Refusal, OutputRefusal::Clash);
    EXPECT_EQ(r.ClashFirst, OutputRole::Unit);
    EXPECT_EQ(r.ClashSecond, OutputRole::Package);
    EXPECT_EQ(Read(f / "RatingBar.pas"), "the user's unit");
}

}  // namespace
}  // namespace wfold
