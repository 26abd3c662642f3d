// What the unit says for Component or Class types held as owned objects, references and events, and
// for members the ancestor already declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "model/holding.h"
#include "model/model.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/fpc_check.h"

namespace wfold::test {
namespace {

struct Prop {
    std::string name, type, defaultValue{}, get{}, set{};
};

// The description of these types and of the properties given as short rows.
TDescription DescribeRows(const std::vector<TNewType>& types, const std::vector<Prop>& props) {
    std::vector<TProperty> records;
    for (const Prop& p : props)
        records.push_back(
            {.Name = p.name, .PropType = p.type, .DefaultValue = p.defaultValue, .GetFunction = p.get, .SetFunction = p.set});
    return test::Describe(types, records);
}

std::string Generate(const TDescription& d, const std::string& ancestor = "TComponent",
                     Target target = Target::Delphi5) {
    FixedClock clock;
    const UnitHeader header{"TNoteBox", ancestor, "Samples", "Author", "", "(c) Author"};
    return GenerateUnit(header, d, d.PropertyList.Count(), clock, target);
}

// The lines of `unit` from the first line that is `first` to the next line that is `last`, both
// included; empty when `first` is not there.
std::vector<std::string> Block(const std::string& unit, const std::string& first, const std::string& last) {
    std::vector<std::string> lines, block;
    std::string_view rest = unit;
    while (!rest.empty()) lines.emplace_back(SplitAt(rest, "\r\n"));
    bool in = false;
    for (const std::string& line : lines) {
        if (!in && line == first) in = true;
        if (!in) continue;
        block.push_back(line);
        if (line == last && block.size() > 1) break;
    }
    return block;
}

bool HasLine(const std::string& unit, const std::string& line) {
    return unit.find("\r\n" + line + "\r\n") != std::string::npos;
}

const TNewType kFont{"TFont", TNewTypeKind::ntComponent, "Graphics", THolding::Owned};
const TNewType kStrings{"TStrings", TNewTypeKind::ntComponent, "Classes", THolding::Owned, "TStringList"};
const TNewType kBuddy{"TComponent", TNewTypeKind::ntComponent, "Classes", THolding::Reference};
const TNewType kNotify{"TNotifyEvent", TNewTypeKind::ntComponent, "Classes", THolding::Event};
const TNewType kKey{"TKeyEvent", TNewTypeKind::ntComponent, "Controls", THolding::Event};

TEST(GeneratorHolding, OwnedObjectsReferencesAndEventsInTheClassAndItsMethods) {
    const std::string unit = Generate(DescribeRows({kFont, kStrings, kBuddy, kNotify, kKey},
                                               {{"Font", "TFont", "TFont.Create"},
                                                {"Lines", "TStrings", "", "", "ChangeLines"},
                                                {"Buddy", "TComponent", "nil"},
                                                {"OnChange", "TNotifyEvent", "nil", "GetOnChange", "SetOnChange"},
                                                {"OnKeyTyped", "TKeyEvent"}}));
    EXPECT_EQ(Block(unit, "  TNoteBox = class(TComponent)", "  end;"),
              (std::vector<std::string>{
                  "  TNoteBox = class(TComponent)",
                  "  private",
                  "    FAbout: string;",
                  "    FFont: TFont;",
                  "    FLines: TStrings;",
                  "    FBuddy: TComponent;",
                  "    FOnChange: TNotifyEvent;",
                  "    FOnKeyTyped: TKeyEvent;",
                  "    Procedure SetFont(Value: TFont);",
                  "    Procedure ChangeLines(Value: TStrings);",
                  "    Procedure SetBuddy(Value: TComponent);",
                  "    Procedure FontChanged(Sender: TObject);",
                  "    Procedure LinesChanged(Sender: TObject);",
                  "",
                  "  protected",
                  "    Procedure Notification(AComponent: TComponent; Operation: TOperation); override;",
                  "    procedure DoChange; virtual;",
                  "    procedure DoKeyTyped(var Key: Word; Shift: TShiftState); virtual;",
                  "",
                  "  public",
                  "    Constructor Create(AOwner: TComponent); override;",
                  "    Destructor Destroy; override;",
                  "    procedure ShowAbout;",
                  "",
                  "  published",
                  "    Property About: string read FAbout write FAbout stored False;",
                  "    Property Font: TFont read FFont write SetFont;",
                  "    Property Lines: TStrings read FLines write ChangeLines;",
                  "    Property Buddy: TComponent read FBuddy write SetBuddy;",
                  "    Property OnChange: TNotifyEvent read FOnChange write FOnChange;",
                  "    Property OnKeyTyped: TKeyEvent read FOnKeyTyped write FOnKeyTyped;",
                  "",
                  "  end;",
              }));
    // created before the defaults, freed before the ancestor; no default for any of them
    const std::vector<std::string> create = Block(unit, "  inherited Create(AOwner);", "end;");
    EXPECT_NE(std::find(create.begin(), create.end(), "  FFont := TFont.Create;"), create.end());
    EXPECT_NE(std::find(create.begin(), create.end(), "  FLines := TStringList.Create;"), create.end());
    for (const std::string& line : create) EXPECT_EQ(line.find(" := nil"), std::string::npos) << line;
    EXPECT_EQ(std::count(create.begin(), create.end(), std::string("  FFont := TFont.Create;")), 1);
    const std::vector<std::string> destroy = Block(unit, "Destructor TNoteBox.Destroy;", "end;");
    const auto freeFont = std::find(destroy.begin(), destroy.end(), "  FFont.Free;");
    const auto freeLines = std::find(destroy.begin(), destroy.end(), "  FLines.Free;");
    const auto inherited = std::find(destroy.begin(), destroy.end(), "  inherited Destroy;");
    EXPECT_TRUE(freeFont < inherited && freeLines < inherited);

    EXPECT_TRUE(HasLine(unit, "  FFont.Assign(Value);"));
    EXPECT_TRUE(HasLine(unit, "  FLines.Assign(Value);"));
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.SetBuddy(Value: TComponent);", "end;"),
              (std::vector<std::string>{"Procedure TNoteBox.SetBuddy(Value: TComponent);", "{var}", "", "begin",
                                        "{replace the following lines with your own code:}",
                                        "  if FBuddy <> Value then", "  begin",
                                        "    if FBuddy <> nil then FBuddy.RemoveFreeNotification(Self);",
                                        "    FBuddy := Value;", "    if FBuddy <> nil then FBuddy.FreeNotification(Self);",
                                        "    DoChange;", "  end;", "end;"}));
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.Notification(AComponent: TComponent; Operation: TOperation);", "end;"),
              (std::vector<std::string>{
                  "Procedure TNoteBox.Notification(AComponent: TComponent; Operation: TOperation);",
                  "{a component that a property refers to is being freed: forget it}", "begin",
                  "  inherited Notification(AComponent, Operation);", "  if Operation = opRemove then", "  begin",
                  "    if AComponent = FBuddy then FBuddy := nil;", "  end;", "end;"}));
    EXPECT_EQ(Block(unit, "procedure TNoteBox.DoChange;", "end;"),
              (std::vector<std::string>{"procedure TNoteBox.DoChange;", "begin",
                                        "  if Assigned(FOnChange) then FOnChange(Self);", "end;"}));
    EXPECT_EQ(Block(unit, "procedure TNoteBox.DoKeyTyped(var Key: Word; Shift: TShiftState);", "end;"),
              (std::vector<std::string>{"procedure TNoteBox.DoKeyTyped(var Key: Word; Shift: TShiftState);", "begin",
                                        "  if Assigned(FOnKeyTyped) then FOnKeyTyped(Self, Key, Shift);", "end;"}));
    EXPECT_EQ(unit.find("GetOnChange"), std::string::npos);  // an event has no accessors
    EXPECT_TRUE(unit.ends_with("end;\r\n\r\n\r\nend.\r\n"));
}

// With an OnChange, every real change fires it once: a Set procedure that stores a different plain
// value or reference calls DoChange, an owned object with an OnChange of its own is hooked to a method
// that does (its Set procedure, Assign, fires through that alone), a record or an array element that
// "<>" cannot compare fires on every store, and a re-published member is left alone. Without an
// OnChange the unit has none of it.
TEST(GeneratorHolding, OnChangeIsWiredToEveryRealChange) {
    const TNewType spot{"TSpot", TNewTypeKind::ntRecord, "    X, Y: Integer;CRLF"};
    const TNewType pen{"TPen", TNewTypeKind::ntComponent, "Graphics", THolding::Owned, "TMyPen"};
    const std::vector<Prop> props = {{"Font", "TFont"},       {"Lines", "TStrings"},
                                     {"Pen", "TPen"},         {"Count", "Integer", "3", "", "SetCount"},
                                     {"Spot", "TSpot", "", "", "SetSpot"}, {"Color", "Integer", "", "", "SetColor"},
                                     {"OnChange", "TNotifyEvent"}};
    const std::string unit = Generate(DescribeRows({kFont, kStrings, pen, spot, kNotify}, props), "TGraphicControl");
    const std::vector<std::string> create = Block(unit, "  inherited Create(AOwner);", "end;");
    EXPECT_NE(std::find(create.begin(), create.end(), "  TStringList(FLines).OnChange := LinesChanged;"), create.end());
    // Font is the ancestor's: re-published and left alone; TMyPen is not known to have an OnChange
    EXPECT_EQ(unit.find("FontChanged"), std::string::npos);
    EXPECT_EQ(unit.find("PenChanged"), std::string::npos);
    EXPECT_EQ(Block(unit, "procedure TNoteBox.LinesChanged(Sender: TObject);", "end;"),
              (std::vector<std::string>{"procedure TNoteBox.LinesChanged(Sender: TObject);",
                                        "{the object changed its contents: the component has changed}", "begin",
                                        "  DoChange;", "end;"}));
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.SetCount(Value: Integer);", "end;"),
              (std::vector<std::string>{"Procedure TNoteBox.SetCount(Value: Integer);", "{var}", "", "begin",
                                        "{replace the following lines with your own code:}", "  if FCount <> Value then",
                                        "  begin", "    FCount := Value;", "    DoChange;", "  end;", "end;"}));
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.SetSpot(Value: TSpot);", "end;"),
              (std::vector<std::string>{"Procedure TNoteBox.SetSpot(Value: TSpot);", "{var}", "", "begin",
                                        "{replace the following lines with your own code:}", "  FSpot := Value;",
                                        "  DoChange;", "end;"}));
    EXPECT_TRUE(HasLine(unit, "  FPen.Assign(Value);"));
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.SetLines(Value: TStrings);", "end;")[5], "  FLines.Assign(Value);");
    EXPECT_EQ(Block(unit, "Procedure TNoteBox.SetLines(Value: TStrings);", "end;")[6], "end;");

    // no OnChange: no hook, no handler, plain Set procedures
    std::vector<Prop> without(props.begin(), props.end() - 1);
    const std::string plain = Generate(DescribeRows({kFont, kStrings, pen, spot, kNotify}, without), "TGraphicControl");
    EXPECT_EQ(plain.find("Changed"), std::string::npos);
    EXPECT_EQ(plain.find("DoChange"), std::string::npos);
    EXPECT_TRUE(HasLine(plain, "  FCount := Value;"));
}

// A TGraphicControl or TCustomControl descendant paints itself: a Paint override for the user's
// drawing, with a dashed frame and the name at design time. A control with a default Caption or
// Text takes csSetCaption out of ControlStyle, so that the designer does not put the name there.
TEST(GeneratorHolding, PaintAndDefaultCaption) {
    const std::vector<Prop> props = {{"Caption", "String", "'Rate me'"}, {"Level", "Integer"}};
    for (const char* ancestor : {"TGraphicControl", "tcustomcontrol", "TWinControl", "TComponent"}) {
        SCOPED_TRACE(ancestor);
        const std::string unit = Generate(DescribeRows({}, props), ancestor, Target::Lazarus);
        const bool paints = std::string(ancestor) != "TWinControl" && std::string(ancestor) != "TComponent";
        EXPECT_EQ(HasLine(unit, "    procedure Paint; override;"), paints);
        EXPECT_EQ(!Block(unit, "procedure TNoteBox.Paint;", "end;").empty(), paints);
        EXPECT_EQ(HasLine(unit, "  ControlStyle := ControlStyle - [csSetCaption];"), std::string(ancestor) != "TComponent");
    }
    EXPECT_EQ(Block(Generate(DescribeRows({}, props), "TGraphicControl"), "procedure TNoteBox.Paint;", "end;"),
              (std::vector<std::string>{"procedure TNoteBox.Paint;", "begin", "  inherited Paint;",
                                        "{Put your own drawing here: paint on Canvas, inside ClientRect:}", "",
                                        "{at design time, a dashed frame and the name show where the component is:}",
                                        "  if csDesigning in ComponentState then", "  begin",
                                        "    Canvas.Pen.Style := psDash;", "    Canvas.Pen.Color := clBlack;",
                                        "    Canvas.Brush.Style := bsClear;", "    Canvas.Rectangle(0, 0, Width, Height);",
                                        "    Canvas.TextOut(4, 4, Name);", "  end;", "end;"}));
    // a Caption without a default keeps csSetCaption, and so does Text on a control
    const std::string noDefault = Generate(DescribeRows({}, std::vector<Prop>{{"Caption", "String"}, {"text", "String", "'x'"}}), "TCustomControl");
    EXPECT_TRUE(HasLine(noDefault, "  ControlStyle := ControlStyle - [csSetCaption];"));
    EXPECT_FALSE(HasLine(Generate(DescribeRows({}, std::vector<Prop>{{"Caption", "String"}}), "TCustomControl"),
                         "  ControlStyle := ControlStyle - [csSetCaption];"));
}

// Fire methods: "On" dropped only before a capital; none for an event type outside the table, for a
// name TControl or TWinControl has, or for a name the class already uses.
TEST(GeneratorHolding, FireMethods) {
    const TNewType custom{"TTickEvent", TNewTypeKind::ntComponent, "Ticks", THolding::Event};
    const std::string unit = Generate(DescribeRows({kNotify, custom}, {{"Online", "TNotifyEvent"},
                                                                    {"OnEnter", "TNotifyEvent"},
                                                                    {"OnTick", "TTickEvent"},
                                                                    {"OnOpen", "TNotifyEvent"},
                                                                    {"Open", "Integer", "", "", "DoOpen"}}));
    EXPECT_TRUE(HasLine(unit, "    procedure DoOnline; virtual;"));
    EXPECT_EQ(unit.find("DoEnter"), std::string::npos);
    EXPECT_EQ(unit.find("DoTick"), std::string::npos);
    EXPECT_EQ(unit.find("procedure DoOpen; virtual;"), std::string::npos);
    EXPECT_EQ(unit.find("Notification"), std::string::npos);  // no reference, no override
}

// A member the ancestor declares is re-published, whatever its type, case and accessors; the same
// name on a component that does not inherit it is a property of its own.
TEST(GeneratorHolding, AncestorMembersAreRepublished) {
    const std::vector<Prop> props = {{"Font", "TFont", "", "GetFont", "SetFont"},
                                     {"onclick", "TNotifyEvent"},
                                     {"Enabled", "Boolean", "False"},
                                     {"Caption", "String", "'Badge'"},
                                     {"BorderSpacing", "Integer"},
                                     {"Rounded", "Boolean"}};
    const struct {
        std::string ancestor;
        Target target;
        std::vector<std::string> republished, own;
    } cases[] = {
        {"TGraphicControl", Target::Delphi5, {"Font", "onclick", "Enabled", "Caption"}, {"BorderSpacing", "Rounded"}},
        {"TCustomControl", Target::Lazarus, {"Font", "onclick", "Enabled", "Caption", "BorderSpacing"}, {"Rounded"}},
        {"TComponent", Target::Lazarus, {}, {"Font", "onclick", "Enabled", "Caption", "BorderSpacing", "Rounded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ancestor);
        const std::string unit = Generate(DescribeRows({kFont, kNotify}, props), c.ancestor, c.target);
        for (const std::string& name : c.republished) {
            // after the name: ";", or the default directive, or what keeps an empty text
            const std::size_t at = unit.find("\r\n    property " + name);
            ASSERT_NE(at, std::string::npos) << name;
            const std::string rest = unit.substr(at + 15 + name.size(), unit.find("\r\n", at + 2) - at - 15 - name.size());
            EXPECT_TRUE(rest == ";" || rest == " default False;" || rest == " stored IsCaptionStored nodefault;")
                << name << rest;
            EXPECT_EQ(unit.find("    F" + name + ":"), std::string::npos) << name;
        }
        for (const std::string& name : c.own) EXPECT_NE(unit.find("    F" + name + ": "), std::string::npos) << name;
        const bool caption = std::find(c.republished.begin(), c.republished.end(), "Caption") != c.republished.end();
        EXPECT_EQ(HasLine(unit, "  Caption := 'Badge';"), caption);
        EXPECT_EQ(unit.find("GetFont") != std::string::npos, !caption);
    }
}

// Every member a TCustomControl descendant may publish compiles as re-published, against the real
// LCL (the Delphi rows' members that the LCL also has; those only Delphi has are not checked here).
TEST(GeneratorHolding, EveryAncestorMemberOfTheTableCompilesRepublished) {
    // One target of each class library of the target table.
    std::set<ClassLibrary> libraries;
    for (const TargetRow& row : Targets()) {
        if (!libraries.insert(row.Library).second) continue;
        const Target target = row.Id;
        const ClassLibrary library = row.Library;
        std::vector<Prop> props;
        const TAncestorRow* lcl = FindAncestor(ClassLibrary::Lazarus, "TCustomControl");
        for (std::string_view m : ListWords(FindAncestor(library, "TCustomControl")->Publishable))
            if (ListHolds(lcl->Publishable, m)) props.push_back({std::string(m), "Integer"});
        const std::string unit = Generate(DescribeRows({}, props), "TCustomControl", target);
        for (const Prop& p : props) EXPECT_TRUE(HasLine(unit, "    property " + p.name + ";")) << p.name;
        const FpcResult r = CompileUnit(target, "NoteBox", EncodeForTarget(target, unit));
        EXPECT_EQ(r.ExitCode, 0) << TargetName(target) << "\n" << r.Output;
    }
}

}  // namespace
}  // namespace wfold::test
