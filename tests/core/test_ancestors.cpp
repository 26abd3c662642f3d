// The ancestor table and what the unit takes from it: the uses clause, the publish list, and the
// sweep over every ancestor the window offers, for every target, compiled with Free Pascal in one
// program per target; for Lazarus every component also passes the designer's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/encoding.h"
#include "generator/generator.h"
#include "generator/targets.h"
#include "model/ancestors.h"
#include "tests/fixture.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/designer_view.h"
#include "tests/pascal/fpc_check.h"

namespace wfold::test {
namespace {

// The classic names of the Ancestor box.
const std::vector<std::string_view> kClassicNames = {
    "TApplication", "TBatchMove", "TBCDField", "TBevel", "TBitBtn", "TBitmap", "TBlobField", "TBlobStream",
    "TBooleanField", "TBrush", "TButton", "TBytesField", "TCanvas", "TCheckBox", "TClipboard", "TColorDialog",
    "TComboBox", "TComponent", "TControlScrollBar", "TCurrencyField", "TDatabase", "TDataSource", "TDateField",
    "TDateTimeField", "TDBCheckBox", "TDBComboBox", "TDBEdit", "TDBGrid", "TDBImage", "TDBListBox",
    "TDBLookupCombo", "TDBLookupList", "TDBMemo", "TDBNavigator", "TDBRadioGroup", "TDBText", "TDDEClientConv",
    "TDDEClientItem", "TDDEServerConv", "TDDEServerItem", "TDirectoryListBox", "TDrawGrid", "TDriveComboBox",
    "TEdit", "TField", "TFieldDef", "TFieldDefs", "TFileListBox", "TFilterComboBox", "TFindDialog", "TFloatField",
    "TFont", "TFontDialog", "TForm", "TGraphic", "TGraphicField", "TGraphicsObject", "TGroupBox", "THeader",
    "TIcon", "TImage", "TIndexDef", "TIndexDefs", "TIniFile", "TIntegerField", "TLabel", "TList", "TListBox",
    "TMainMenu", "TMaskEdit", "TMediaPlayer", "TMemo", "TMemoField", "TMenuItem", "TMetafile", "TNotebook",
    "TOLEContainer", "TOLEDropNotify", "TOpenDialog", "TOutline", "TOutlineNode", "TPaintBox", "TPanel", "TParam",
    "TParams", "TPen", "TPicture", "TPopupMenu", "TPrintDialog", "TPrinter", "TPrinterSetupDialog", "TQuery",
    "TRadioButton", "TRadioGroup", "TReplaceDialog", "TReport", "TSaveDialog", "TScreen", "TScrollBar",
    "TScrollBox", "TSession", "TShape", "TSmallIntField", "TSpeedButton", "TStoredProc", "TStringField",
    "TStringGrid", "TStringList", "TStrings", "TTabbedNotebook", "TTable", "TTabSet", "TTimeField", "TTimer",
    "TVarBytesField", "TWordField"};

TEST(AncestorTable, DelphiKeepsTheClassicNamesAndBothLibrariesOfferTheBases) {
    ASSERT_EQ(kClassicNames.size(), 116u);
    for (std::string_view name : kClassicNames) EXPECT_NE(FindAncestor(ClassLibrary::Delphi, name), nullptr) << name;
    for (ClassLibrary library : {ClassLibrary::Delphi, ClassLibrary::Lazarus}) {
        const std::vector<std::string_view> offered = OfferedAncestors(library);
        for (std::string_view base : {"TComponent", "TControl", "TGraphicControl", "TWinControl", "TCustomControl",
                                      "TCustomPanel", "TCustomEdit", "TCustomLabel", "TCustomListBox",
                                      "TCustomComboBox", "TCustomMemo", "TCustomGrid", "TCustomCheckBox"})
            EXPECT_NE(std::find(offered.begin(), offered.end(), base), offered.end()) << base;
        // Neither a class that is no component nor a form nor the program's objects.
        for (std::string_view no : {"TFont", "TList", "TStrings", "TForm", "TApplication", "TScreen", "TIniFile"})
            EXPECT_EQ(std::find(offered.begin(), offered.end(), no), offered.end()) << no;
        std::set<std::string> names;
        for (const TAncestorRow& row : AncestorTable(library)) {
            EXPECT_TRUE(names.insert(Lower(row.Name)).second) << row.Name << " twice";
            EXPECT_FALSE(row.Unit.empty()) << row.Name;
        }
    }
    // What the Lazarus library lacks is not offered there.
    for (std::string_view name : {"TTable", "TQuery", "TSession", "TMediaPlayer", "TOutline", "TTabbedNotebook"})
        EXPECT_EQ(FindAncestor(ClassLibrary::Lazarus, name), nullptr) << name;
    EXPECT_EQ(FindAncestor(ClassLibrary::Lazarus, " tcustompanel ")->Unit, "ExtCtrls");
}

TEST(AncestorTable, KindsPaintingAndMembers) {
    const struct {
        ClassLibrary library;
        std::string_view name;
        AncestorKind kind;
        bool paints;
        std::vector<std::string_view> publishable;
    } cases[] = {
        {ClassLibrary::Lazarus, "TCustomPanel", AncestorKind::WinControl, true,
         {"Align", "Anchors", "BevelOuter", "Caption", "Color", "Font", "ParentFont", "PopupMenu", "ShowHint",
          "Visible", "OnClick", "OnResize"}},
        {ClassLibrary::Lazarus, "TGraphicControl", AncestorKind::Control, true, {"Align", "Caption", "OnClick"}},
        {ClassLibrary::Lazarus, "TWinControl", AncestorKind::WinControl, false, {"TabStop", "OnKeyDown"}},
        {ClassLibrary::Lazarus, "TEdit", AncestorKind::WinControl, false, {}},
        {ClassLibrary::Lazarus, "TTimer", AncestorKind::Component, false, {}},
        {ClassLibrary::Lazarus, "TFont", AncestorKind::NotComponent, false, {}},
        {ClassLibrary::Lazarus, "TForm", AncestorKind::FormLike, true, {}},
        {ClassLibrary::Delphi, "TCustomPanel", AncestorKind::WinControl, true, {"BevelOuter", "Ctl3D", "OnClick"}},
        {ClassLibrary::Delphi, "TStrings", AncestorKind::NotComponent, false, {}},
        {ClassLibrary::Delphi, "TScreen", AncestorKind::FormLike, false, {}},
    };
    for (const auto& c : cases) {
        const TAncestorRow* row = FindAncestor(c.library, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->Kind, c.kind) << c.name;
        EXPECT_EQ(row->Paints, c.paints) << c.name;
        for (std::string_view m : c.publishable) EXPECT_TRUE(ListHolds(row->Publishable, m)) << c.name << "." << m;
    }
    // Handle, Parent and WindowProc are public, but no class publishes them: they are not offered.
    const TAncestorRow* panel = FindAncestor(ClassLibrary::Lazarus, "TCustomPanel");
    for (std::string_view m : {"Handle", "Parent", "WindowProc", "Name"}) EXPECT_FALSE(ListHolds(panel->Publishable, m)) << m;
    EXPECT_TRUE(ListHolds(panel->Published, "name"));
}

UnitHeader HeaderFor(const std::string& component, const std::string& ancestor) {
    return {component, ancestor, "Samples", "A. Author", "a@example.org", "(c) A. Author"};
}

std::string Generate(const std::string& ancestor, Target target, const TDescription& d) {
    FixedClock clock;
    return GenerateUnit(HeaderFor("TGauge", ancestor), d, d.PropertyList.Count(), clock, target);
}

// The line after "uses", where the ancestor's unit and the types' units go.
std::string UnitsLineOf(const std::string& unit) {
    const std::size_t uses = unit.find("\r\nuses\r\n");
    const std::size_t from = uses + 8;
    const std::string line = unit.substr(from, unit.find("\r\n", from) - from);
    return line.starts_with("  ") && !line.starts_with("  Windows") && !line.starts_with("  SysUtils") ? line : "";
}

TEST(AncestorUnit, GoesInTheUsesClauseOnceAndNotWhenFixed) {
    const TNewType timerType{"TTimerThing", TNewTypeKind::ntComponent, "ExtCtrls"};
    const struct {
        std::string ancestor, ancestorUnit;
        std::vector<TNewType> types;
        std::string line;  // on every target
    } cases[] = {
        {"TEdit", "", {}, "  StdCtrls, "},
        {"tcustompanel", "", {}, "  ExtCtrls, "},
        {"TDBEdit", "", {}, "  DBCtrls, "},
        {"TControl", "", {}, ""},             // Controls is a fixed unit
        {"TComponent", "", {}, ""},           // and Classes
        {"TTimer", "", {timerType}, "  ExtCtrls, "},  // a type of the same unit adds nothing
        {"TMyBase", "MyBase", {}, "  MyBase, "},
        {"TMyBase", "", {}, ""},
        {"TEdit", "MyBase", {}, "  StdCtrls, "},  // a known ancestor's unit is the table's
    };
    for (const auto& c : cases)
        for (const TargetRow& row : Targets()) {
            TDescription d = Describe(c.types, {{.Name = "Level", .PropType = "Integer"}});
            d.AncestorUnit = c.ancestorUnit;
            EXPECT_EQ(UnitsLineOf(Generate(c.ancestor, row.Id, d)), c.line) << c.ancestor << ", " << row.Key;
        }
    // A class only Delphi has takes its Delphi unit there.
    const TDescription d = Describe({}, {});
    EXPECT_EQ(UnitsLineOf(Generate("TMaskEdit", Target::Delphi5, d)), "  Mask, ");
    EXPECT_EQ(UnitsLineOf(Generate("TMaskEdit", Target::Lazarus, d)), "  MaskEdit, ");
}

TEST(PublishList, EachCheckedMemberIsPublishedAsTheAncestorHasIt) {
    TDescription d = Describe({}, {{.Name = "Level", .PropType = "Integer"}});
    d.PublishedMembers = {"Align", "OnClick", "Font"};
    for (const TargetRow& row : Targets()) {
        const std::string unit = Generate("TCustomPanel", row.Id, d);
        const std::size_t published = unit.find("\r\n  published\r\n");
        ASSERT_NE(published, std::string::npos);
        const std::string block = unit.substr(published, unit.find("\r\n  end;", published) - published);
        EXPECT_NE(block.find("    property Align;\r\n    property OnClick;\r\n    property Font;\r\n"), std::string::npos)
            << row.Key << block;
        EXPECT_EQ(unit.find("FAlign"), std::string::npos);
    }
}

// --- the sweep ---------------------------------------------------------------------------------

// The members a case re-publishes, where the ancestor has them: a property, an event and a class
// property. A Delphi case takes only those the LCL class it compiles against has as well.
std::vector<std::string> SweepMembers(const TAncestorRow& row, ClassLibrary library) {
    const TAncestorRow* lcl = FindAncestor(ClassLibrary::Lazarus, row.Name);
    auto usable = [&](std::string_view m) {
        return ListHolds(row.Publishable, m) &&
               (library == ClassLibrary::Lazarus || (lcl != nullptr && ListHolds(lcl->Publishable, m)));
    };
    std::vector<std::string> out;
    for (const auto& group : {std::vector<std::string_view>{"Align", "Enabled", "Visible", "ShowHint", "Color"},
                              std::vector<std::string_view>{"OnClick", "OnChange", "OnResize", "OnEnter"},
                              std::vector<std::string_view>{"Font", "Constraints", "BorderSpacing"}})
        for (std::string_view m : group)
            if (usable(m)) {
                out.emplace_back(m);
                break;
            }
    return out;
}

// Delphi classes whose unit the LCL has under the same name without them: a stand-in cannot take
// that unit's place, so they are not compiled here.
const std::set<std::string> kNotInTheLclUnit = {"THeader", "TDirectoryListBox", "TDriveComboBox", "TPrintDialog",
                                                "TPrinterSetupDialog"};

struct SweepCase {
    std::string ancestor, unitName;
    TDescription description;
    std::string unitBytes;
};

std::vector<SweepCase> SweepCases(Target target) {
    const ClassLibrary library = RowOf(target).Library;
    std::vector<SweepCase> cases;
    for (std::string_view name : OfferedAncestors(library)) {
        if (library == ClassLibrary::Delphi && kNotInTheLclUnit.contains(std::string(name))) continue;
        const TAncestorRow& row = *FindAncestor(library, name);
        SweepCase c;
        c.ancestor = std::string(name);
        const std::string component = "TW" + std::string(name.substr(1));
        c.unitName = UnitNameOf(component);
        c.description = Describe({}, {{.Name = "Level", .PropType = "Integer", .DefaultValue = "3"}});
        c.description.PublishedMembers = SweepMembers(row, library);
        FixedClock clock;
        c.unitBytes = EncodeForTarget(target, GenerateUnit(HeaderFor(component, c.ancestor), c.description,
                                                           c.description.PropertyList.Count(), clock, target));
        cases.push_back(std::move(c));
    }
    return cases;
}

class AncestorSweep : public testing::TestWithParam<Target> {};

// Every offered ancestor's unit compiles: all of a target's units in one program.
TEST_P(AncestorSweep, EveryOfferedAncestorCompiles) {
    const Target target = GetParam();
    ASSERT_EQ(EnsureLazarusUnits().ExitCode, 0);
    const std::vector<SweepCase> cases = SweepCases(target);
    ASSERT_GT(cases.size(), 60u);
    const std::string folder = MakeTempFolder("wfold-sweep-");
    ASSERT_FALSE(folder.empty());
    std::string program = "program Sweep;\r\n\r\nuses\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        WriteBytes(folder + "/" + cases[i].unitName + ".pas", cases[i].unitBytes);
        program += "  " + cases[i].unitName + (i + 1 < cases.size() ? ",\r\n" : ";\r\n");
    }
    program += "\r\nbegin\r\nend.\r\n";
    WriteBytes(folder + "/sweep.pas", program);
    const FpcResult r = CompileForTest({.Source = folder + "/sweep.pas",
                                        .Options = {"-Mdelphi", "-ve", "-Cn"},  // compile only: no link
                                        .UnitFolders = UnitFolders(target),
                                        .ProgramFolder = folder,
                                        .UnitOutputFolder = folder});
    EXPECT_EQ(r.ExitCode, 0) << r.Output << "\n(units kept in " << folder << ")";
    if (r.ExitCode == 0) std::filesystem::remove_all(folder);
    RecordProperty("cases", std::to_string(cases.size()));
}

// A TField is written by its dataset, never by the form it lies on (HasParent): alone on a form it
// does not come back from the stream, whatever its unit declares.
bool IsField(const std::string& ancestor) {
    const TAncestorRow* row = FindAncestor(ClassLibrary::Lazarus, ancestor);
    return row->Unit == "DB" && ancestor.ends_with("Field");
}

// Ancestors the designer's view cannot take through the LCL's no-GUI widget set, with what stops it
// there (the same classes work in the IDE's widget sets). They are expected to fail here, so that
// one that starts passing is taken off the list.
const std::map<std::string, std::string> kNoGuiLimits = {
    {"TCustomCheckListBox", "setting Font draws: the no-GUI canvas does not allow drawing"},
    {"TCustomGrid", "the grid draws on creation: the no-GUI canvas does not allow drawing"},
    {"TCustomDrawGrid", "the grid draws on creation: the no-GUI canvas does not allow drawing"},
    {"TCustomStringGrid", "the grid draws on creation: the no-GUI canvas does not allow drawing"},
    {"TDrawGrid", "the grid draws on creation: the no-GUI canvas does not allow drawing"},
    {"TStringGrid", "the grid draws on creation: the no-GUI canvas does not allow drawing"},
    {"TCustomDBGrid", "an access violation inside the no-GUI widget set"},
    {"TDBGrid", "an access violation inside the no-GUI widget set"},
    {"TCustomTrayIcon", "an access violation inside the no-GUI widget set"},
    {"TMainMenu", "menus: an access violation inside the no-GUI widget set"},
    {"TPopupMenu", "menus: an access violation inside the no-GUI widget set"},
    {"TMenuItem", "menus: an access violation inside the no-GUI widget set"},
    {"TDBNavigator", "its button glyphs need a raw image description the no-GUI widget set cannot give"},
    {"TCustomScrollBar", "the no-GUI widget set gives it no height, and the view wants a control it can see"},
    {"TScrollBar", "the no-GUI widget set gives it no height, and the view wants a control it can see"},
    {"TCustomSplitter", "the no-GUI widget set gives it no height, and the view wants a control it can see"},
    {"TCustomPage", "a page goes only on a page control, never on a form or data module"},
};

// Every Lazarus component ancestor passes the designer's view: created, its re-published members
// changed, streamed out and back, freed with no memory left.
TEST(AncestorSweepDesigner, EveryLazarusAncestorWorksInTheDesigner) {
    std::vector<DesignerCase> cases;
    for (SweepCase& s : SweepCases(Target::Lazarus)) {
        if (IsField(s.ancestor)) continue;
        DesignerCase c{.Name = s.ancestor, .UnitName = s.unitName, .ClassName = "TW" + s.ancestor.substr(1),
                       .UnitBytes = s.unitBytes, .Types = {}, .Props = {}, .UnreadableValues = {},
                       .Republished = s.description.PublishedMembers};
        for (const auto& p : s.description.PropertyList) c.Props.push_back(*p);
        cases.push_back(std::move(c));
    }
    const DesignerRun run = RunDesignerView(Target::Lazarus, cases, "ancestors");
    ASSERT_EQ(run.Build.ExitCode, 0) << run.Build.Output;
    RecordProperty("compile_seconds", std::to_string(run.CompileSeconds));
    RecordProperty("run_seconds", std::to_string(run.RunSeconds));
    for (const DesignerCase& c : cases) {
        const auto found = run.Outcomes.find(c.Name);
        ASSERT_NE(found, run.Outcomes.end()) << c.Name;
        if (const auto limit = kNoGuiLimits.find(c.Name); limit != kNoGuiLimits.end())
            EXPECT_FALSE(found->second.Ok) << c.Name << " now passes the designer's view: take it off kNoGuiLimits ("
                                           << limit->second << ")";
        else
            EXPECT_TRUE(found->second.Ok) << c.Name << ": " << found->second.Report;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, AncestorSweep, testing::Values(Target::Delphi5, Target::Delphi6, Target::Lazarus),
                         [](const testing::TestParamInfo<Target>& info) { return TargetName(info.param); });

}  // namespace
}  // namespace wfold::test
