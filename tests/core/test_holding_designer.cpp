// Objects, references and events held by generated components, used as the IDE uses them: the
// designer's view program (check/pascal/DesignerView.pas) creates the example TNoteBox and a
// TGraphicControl descendant that re-publishes its ancestor's Font and OnClick on a root, assigns
// their objects, frees what they refer to and streams their handlers; it fails on a unit that holds
// its font as a plain value. tests/pascal/holding/HoldingCheck.lpr adds what only the generator
// promises: OnChange fires once for every real change, a default Caption stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "generator/generator.h"
#include "model/model.h"
#include "persistence/component_file.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/designer_view.h"

namespace wfold::test {
namespace {

void AddType(TDescription& d, std::string name, std::string unit, THolding holding, std::string createClass = {}) {
    d.NewTypeList.Append(std::make_unique<TNewType>(
        TNewType{std::move(name), TNewTypeKind::ntComponent, std::move(unit), holding, std::move(createClass)}));
}

void AddProperty(TDescription& d, std::string name, std::string type, std::string defaultValue = {}) {
    auto p = std::make_unique<TProperty>();
    p->Name = std::move(name);
    p->PropType = std::move(type);
    p->DefaultValue = std::move(defaultValue);
    d.PropertyList.Append(std::move(p));
}

// TNoteBox of examples/notebox.cpt: an owned Font and Lines, a reference to a Buddy component, an
// OnChange event; the font held as `font` says.
TDescription NoteBox(THolding font) {
    TDescription d;
    const ReadResult read = LoadComponentFile(WFOLD_EXAMPLES "/notebox.cpt", d);
    EXPECT_TRUE(read.Ok()) << read.Message << read.Detail;
    EXPECT_EQ(read.Header.ComponentName, "TNoteBox");
    if (TNewType* t = FindNewType("TFont", &d.NewTypeList)) t->Holding = font;
    return d;
}

// TBadge, a TGraphicControl that lists its ancestor's Font and OnClick again, and Caption with a
// default.
TDescription Badge() {
    TDescription d;
    AddType(d, "TFont", "Graphics", THolding::Owned);
    AddType(d, "TNotifyEvent", "Classes", THolding::Event);
    AddProperty(d, "Font", "TFont");
    AddProperty(d, "OnClick", "TNotifyEvent");
    AddProperty(d, "Caption", "String", "'Badge'");
    return d;
}

std::string Unit(const std::string& componentName, const std::string& ancestor, const TDescription& d,
                 Target target) {
    FixedClock clock;
    const UnitHeader header{componentName, ancestor, "Samples", "Author", "", "(c) Author"};
    return EncodeForTarget(target, GenerateUnit(header, d, d.PropertyList.Count(), clock, target));
}

struct HoldingRun {
    FpcResult Build;
    HeaptrcRun Run;
};

// Builds the check program with the two units in WFOLD_TEST_WORK/holding-<tag> and runs it.
HoldingRun BuildAndRun(Target target, const TDescription& noteBox, const std::string& tag) {
    HoldingRun r;
    if (FpcResult setup = EnsureLazarusUnits(); setup.ExitCode != 0) {
        r.Build = setup;
        return r;
    }
    const std::string folder = std::string(WFOLD_TEST_WORK) + "/holding-" + tag;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder + "/out");
    std::ofstream(folder + "/NoteBox.pas", std::ios::binary) << Unit("TNoteBox", "TComponent", noteBox, target);
    std::ofstream(folder + "/Badge.pas", std::ios::binary) << Unit("TBadge", "TGraphicControl", Badge(), target);
    std::filesystem::copy_file(std::string(WFOLD_PASCAL_DIR) + "/holding/HoldingCheck.lpr", folder + "/HoldingCheck.lpr",
                               std::filesystem::copy_options::overwrite_existing);
    r.Build = CompileForTest({.Source = folder + "/HoldingCheck.lpr",
                              .Options = {"-Mdelphi", "-ve"},
                              .UnitFolders = DesignerUnitFolders(target),
                              .Heaptrc = true,
                              .ProgramFolder = folder,
                              .UnitOutputFolder = folder + "/out"});
    if (r.Build.ExitCode != 0) return r;
    r.Run = RunUnderHeaptrc({.Arguments = {folder + "/HoldingCheck"},
                             .WorkingFolder = folder,
                             .Timeout = std::chrono::seconds(120),
                             .MergeErrors = true},
                            folder + "/heap.txt");
    return r;
}

DesignerCase CaseOf(const std::string& componentName, const std::string& ancestor, const TDescription& d,
                    Target target) {
    DesignerCase c{.Name = componentName,
                   .UnitName = UnitNameOf(componentName),
                   .ClassName = componentName,
                   .UnitBytes = Unit(componentName, ancestor, d, target)};
    for (const auto& t : d.NewTypeList) c.Types.push_back(*t);
    for (const auto& p : d.PropertyList) c.Props.push_back(*p);
    return c;
}

class HoldingDesigner : public ::testing::TestWithParam<Target> {};

TEST_P(HoldingDesigner, OwnedObjectsReferencesAndEventsWorkAsTheDesignerUsesThem) {
    const HoldingRun r = BuildAndRun(GetParam(), NoteBox(THolding::Owned), TargetName(GetParam()));
    ASSERT_EQ(r.Build.ExitCode, 0) << r.Build.Output;
    EXPECT_EQ(r.Run.Run.ExitCode, 0) << r.Run.Run.Output;
    EXPECT_EQ(r.Run.Run.Output.find("FAIL"), std::string::npos) << r.Run.Run.Output;
    for (const char* line : {"ok: Lines.Add fires OnChange once", "ok: changing Font.Size fires OnChange once",
                             "ok: setting Buddy fires OnChange once",
                             "ok: setting the same Buddy again does not fire OnChange",
                             "ok: a control with a default Caption leaves out csSetCaption"})
        EXPECT_NE(r.Run.Run.Output.find(line), std::string::npos) << line << "\n" << r.Run.Run.Output;
    EXPECT_TRUE(r.Run.NoLeaks()) << r.Run.Report.substr(0, 3000);

    const TDescription noteBox = NoteBox(THolding::Owned);
    const DesignerRun view =
        RunDesignerView(GetParam(),
                        {CaseOf("TNoteBox", "TComponent", noteBox, GetParam()),
                         CaseOf("TBadge", "TGraphicControl", Badge(), GetParam())},
                        "holding-" + Lower(TargetName(GetParam())));
    ASSERT_EQ(view.Build.ExitCode, 0) << view.Build.Output;
    for (const char* name : {"TNoteBox", "TBadge"}) EXPECT_TRUE(view.Outcomes.at(name).Ok) << view.Outcomes.at(name).Report;
}

INSTANTIATE_TEST_SUITE_P(Targets, HoldingDesigner, ::testing::ValuesIn(AllTargets()),
                         [](const auto& info) { return TargetName(info.param); });

// Today's unit for a font held as a plain value: the field is never created, and the setter keeps
// the caller's font. The designer's view sees it; the rest of the component still passes.
TEST(HoldingDesignerFault, AFontHeldAsAPlainValueFailsTheDesignersView) {
    const DesignerRun view = RunDesignerView(
        Target::Lazarus, {CaseOf("TNoteBox", "TComponent", NoteBox(THolding::Value), Target::Lazarus)}, "plain-font");
    ASSERT_EQ(view.Build.ExitCode, 0) << view.Build.Output;
    const DesignerOutcome& o = view.Outcomes.at("TNoteBox");
    EXPECT_FALSE(o.Ok) << o.Report;
    EXPECT_NE(o.Report.find("Font is nil on a new component"), std::string::npos) << o.Report;
    EXPECT_EQ(o.Report.find("Lines"), std::string::npos) << o.Report;
}

}  // namespace
}  // namespace wfold::test
