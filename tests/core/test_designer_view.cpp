// The designer's view (tests/pascal/designer_view.h): every description of the Free Pascal checks
// and every component file of examples/, for every target, as a component that the form designer
// creates, shows in the Object Inspector, saves and loads with every value, and frees.
//
// WFOLD_DESIGNER_FILES (component files, separated by ':') adds descriptions to the run, and
// WFOLD_DESIGNER_ONLY (case names, separated by ',') keeps only those cases: a quick look at one
// description, e.g. (one command line)
//     WFOLD_DESIGNER_FILES=$PWD/my.cpt WFOLD_DESIGNER_ONLY=my.cpt
//     build/tests/core/core_tests --gtest_filter='Designer*'
// The program and its units stay in build/test-work/designer-<target> for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "persistence/component_file.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/designer_view.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace wfold;
using namespace wfold::test;

namespace {

// Cases the generator still gets wrong, each with the rule it breaks. A listed case must still fail
// (a case that passes is to be taken off the list).
struct KnownFailure {
    const char* caseName;
    Target target;
    const char* why;
};

// None today. A row: {"ratingbar.cpt", Target::Lazarus, "an array property is published"}.
const std::vector<KnownFailure> kKnownGeneratorFailures = {};

const KnownFailure* KnownFailureOf(const std::string& caseName, Target target) {
    for (const KnownFailure& k : kKnownGeneratorFailures)
        if (caseName == k.caseName && target == k.target) return &k;
    return nullptr;
}

// What the harness's platform cannot do that the target's own designer does: the property's values
// are not compared (the rest of the case is), and the run must show the limit, or the row is to go.
struct PlatformLimit {
    const char* caseName;
    Target target;
    const char* property;
    const char* why;
};

const PlatformLimit kFreePascalRttiLimits[] = {
    // Delphi's TypInfo reads a Comp through its Get and Set methods, so the Delphi units rightly
    // publish it; Free Pascal's reads it as 0. (The Lazarus unit keeps such a Comp public.)
    {"NumericAccessors", Target::Delphi5, "Co", "Free Pascal's TypInfo reads a Comp through methods as 0"},
    {"NumericAccessors", Target::Delphi6, "Co", "Free Pascal's TypInfo reads a Comp through methods as 0"},
};

std::vector<std::string> Split(const char* text, char separator) {
    std::vector<std::string> parts;
    if (text == nullptr) return parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

DesignerCase CaseOf(std::string name, const UnitHeader& header, const TDescription& d, Target target) {
    FixedClock clock;
    DesignerCase c{.Name = std::move(name),
                   .UnitName = UnitNameOf(header.ComponentName),
                   .ClassName = header.ComponentName,
                   .UnitBytes = EncodeForTarget(
                       target, GenerateUnit(header, d, d.PropertyList.Count(), clock, target))};
    for (const auto& t : d.NewTypeList) c.Types.push_back(*t);
    for (const auto& p : d.PropertyList) c.Props.push_back(*p);
    for (const PlatformLimit& limit : kFreePascalRttiLimits)
        if (c.Name == limit.caseName && target == limit.target) c.UnreadableValues.insert(limit.property);
    return c;
}

// A component file as a case named after the file.
DesignerCase FileCase(const std::filesystem::path& path, Target target) {
    TDescription d;
    const ReadResult read = LoadComponentFile(path.string(), d);
    EXPECT_EQ(read.Status, ReadStatus::Complete) << path << ": " << read.Message;
    const UnitHeader header{.ComponentName = read.Header.ComponentName,
                            .AncestorName = read.Header.AncestorName,
                            .PalettePage = read.Header.PalettePage,
                            .AuthorText = "Author",
                            .EmailText = "author@example.org",
                            .CopyrightText = "(c) 2001 Author"};
    return CaseOf(path.filename().string(), header, d, target);
}

std::vector<DesignerCase> EveryCase(Target target) {
    std::vector<DesignerCase> cases;
    for (const CompileCase& c : kCases) cases.push_back(CaseOf(c.name, HeaderFor(c), DescriptionFor(c), target));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(WFOLD_EXAMPLES))
        if (entry.path().extension() == ".cpt") files.push_back(entry.path());
    for (const std::string& extra : Split(std::getenv("WFOLD_DESIGNER_FILES"), ':')) files.emplace_back(extra);
    std::sort(files.begin(), files.end());
    for (const auto& f : files) cases.push_back(FileCase(f, target));
    if (const auto only = Split(std::getenv("WFOLD_DESIGNER_ONLY"), ','); !only.empty())
        std::erase_if(cases, [&](const DesignerCase& c) {
            return std::find(only.begin(), only.end(), c.Name) == only.end();
        });
    return cases;
}

class DesignerView : public testing::TestWithParam<Target> {};

TEST_P(DesignerView, EveryDescriptionWorksInTheDesigner) {
    const Target target = GetParam();
    const std::vector<DesignerCase> cases = EveryCase(target);
    ASSERT_FALSE(cases.empty());
    const DesignerRun run = RunDesignerView(target, cases, Lower(TargetName(target)));
    ASSERT_EQ(run.Build.ExitCode, 0) << run.Build.Output;
    RecordProperty("cases", std::to_string(cases.size()));
    RecordProperty("compile_seconds", std::to_string(run.CompileSeconds));
    RecordProperty("run_seconds", std::to_string(run.RunSeconds));
    for (const DesignerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto found = run.Outcomes.find(c.Name);
        ASSERT_NE(found, run.Outcomes.end());
        const DesignerOutcome& o = found->second;
        if (const KnownFailure* known = KnownFailureOf(c.Name, target))
            EXPECT_FALSE(o.Ok) << c.Name << " now passes the designer's view: take it off "
                               << "kKnownGeneratorFailures (" << known->why << ")";
        else
            EXPECT_TRUE(o.Ok) << o.Report;
        for (const std::string& property : c.UnreadableValues)
            EXPECT_NE(o.Report.find("note: changed: " + property + " set to "), std::string::npos)
                << property << " reads right on this platform now: take it off kFreePascalRttiLimits\n"
                << o.Report;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, DesignerView, testing::ValuesIn(AllTargets()),
                         [](const auto& info) { return TargetName(info.param); });

// The harness finds what the designer would hit, each fault in a small hand-written unit of
// tests/pascal/designer/faults; a sound component passes.
TEST(DesignerViewHarness, ReportsEachFault) {
    using K = TNewTypeKind;
    const struct {
        const char* unit;
        std::vector<TNewType> types;
        std::vector<TProperty> props;
        const char* report;  // a line of the report; none: the case passes
    } faults[] = {
        {"PublishedArray",
         {},
         {{.Name = "Labels", .PropType = "String", .ArraySize = "4", .IsArray = true}},
         "Labels is published: the designer cannot show or stream a property of its type"},
        {"LostEmptyString",
         {},
         {{.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"}},
         "empty, binary: Caption was '', comes back 'abc'"},
        {"WrongDefault",
         {},
         {{.Name = "Rating", .PropType = "Integer", .DefaultValue = "3"}},
         "Rating is 0 on a new component; its default is 3"},
        {"CharSet",
         {{"TLetters", K::ntSet, "'a'..'z'"}},
         {{.Name = "Letters", .PropType = "TLetters"}},
         "Letters is published: the designer cannot show or stream a property of its type"},
        {"SpeckControl", {}, {{.Name = "Level", .PropType = "Integer"}}, "a new control is 0 x 0 pixels"},
        {"UncreatedFont",
         {{.Name = "TFont", .Kind = K::ntComponent, .Definition = "Graphics", .Holding = THolding::Owned}},
         {{.Name = "Font", .PropType = "TFont"}},
         "Font is nil on a new component; it owns an object of class TFont"},
        {"UnstoredOwned",
         {{.Name = "TFont", .Kind = K::ntComponent, .Definition = "Graphics", .Holding = THolding::Owned},
          {.Name = "TStrings",
           .Kind = K::ntComponent,
           .Definition = "Classes",
           .Holding = THolding::Owned,
           .CreateClass = "TStringList"}},
         {{.Name = "Font", .PropType = "TFont"}, {.Name = "Lines", .PropType = "TStrings"}},
         "changed, binary: Lines was (TStringList) 'a line of Lines"},
        {"LeakyComponent", {}, {{.Name = "Count", .PropType = "Integer"}}, "heaptrc reports unfreed memory"},
        {"DanglingReference",
         {{.Name = "TComponent", .Kind = K::ntComponent, .Definition = "Classes", .Holding = THolding::Reference}},
         {{.Name = "Buddy", .PropType = "TComponent"}},
         "freed: Buddy still refers to a component of another owner after it was freed"},
        {"KeptFont",
         {{.Name = "TFont", .Kind = K::ntComponent, .Definition = "Graphics", .Holding = THolding::Owned}},
         {{.Name = "Font", .PropType = "TFont"}},
         "assigned: Font keeps the object assigned to it instead of copying it into its own (Assign)"},
        {"SoundComponent",
         {{"TMood", K::ntEnumerated, "mdCalm, mdBusy, mdAway"}, {"TMoods", K::ntSet, "TMood"}},
         {{.Name = "Caption", .PropType = "String", .DefaultValue = "'abc'"},
          {.Name = "Mood", .PropType = "TMood", .DefaultValue = "mdBusy"},
          {.Name = "Moods", .PropType = "TMoods", .DefaultValue = "[mdCalm]"},
          {.Name = "Ratio", .PropType = "Double", .DefaultValue = "1.5"}},
         nullptr},
    };
    std::vector<DesignerCase> cases;
    for (const auto& f : faults)
        cases.push_back({.Name = f.unit,
                         .UnitName = f.unit,
                         .ClassName = std::string("T") + f.unit,
                         .UnitBytes = ReadBytes(std::string(WFOLD_PASCAL_DIR) + "/designer/faults/" + f.unit + ".pas"),
                         .Types = f.types,
                         .Props = f.props});
    const DesignerRun run = RunDesignerView(Target::Lazarus, cases, "faults");
    ASSERT_EQ(run.Build.ExitCode, 0) << run.Build.Output;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.unit);
        const DesignerOutcome& o = run.Outcomes.at(f.unit);
        if (f.report == nullptr) {
            EXPECT_TRUE(o.Ok) << o.Report;
        } else {
            EXPECT_FALSE(o.Ok) << o.Report;
            EXPECT_NE(o.Report.find(f.report), std::string::npos) << o.Report;
        }
    }
}

}  // namespace
