// Updating a unit the user edited, as a user would meet it: a table of scenarios on the examples of
// examples/, each run for Lazarus and for Delphi 6 and later. A row writes the example's files, makes
// the user's edits in the unit, changes the component file, and writes again through the output plan
// with the kept base. Each row says beforehand what must come of it:
// - Merged: the unit is merged and written. Every line of it is what diff3's rule says, counted line
//   by line: as often as in the user's file, plus the new text's, less the base's, so each line the
//   user added or changed is kept byte for byte and each change of the description is carried. The
//   summary counts the user's lines and names the properties added and removed; the new base is the
//   new text. The merged units compile with Free Pascal (a few units to a compile), and for Lazarus
//   pass the designer's view (which compiles them too).
// - Conflict: nothing is written, the conflicting regions are listed with their lines in each text,
//   and one of them holds the row's line of the user's and of the new text; with conflict markers the
//   file holds both sides and every line the user wrote.
// GNU diff3 takes two changes on neighbouring lines for a conflict: each row that puts a user's edit
// next to a change of the description expects one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/encoding.h"
#include "generator/generator.h"
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "tests/fixture.h"
#include "tests/pascal/compile_cases.h"
#include "tests/pascal/designer_view.h"
#include "tests/pascal/fpc_check.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;
using test::CompileUnit;
using test::FpcResult;

// A piece of a text replaced by another; `From` occurs in the text exactly once. Written with LF:
// the unit's and the component file's line ends (CR LF) are put in when it is applied.
struct Edit {
    std::string From, To;
};

enum class Expect { Merged, Conflict };

struct Scenario {
    std::string Name;
    std::string Example;             // examples/<Example>.cpt
    std::vector<Edit> User;          // the user's edits of the unit (Windows-1252)
    std::vector<Edit> Description;   // the changes of the component file
    Expect Outcome;
    std::vector<std::string> Added, Removed;  // the summary's properties
    // A conflict: a line of the user's side of a region, and one of the new side ("": any).
    std::string ConflictMine = {}, ConflictNew = {};
};

// The user's edits, by kind.
Edit Replace(std::string from, std::string to) { return {std::move(from), std::move(to)}; }
Edit InsertAfter(const std::string& anchor, const std::string& lines) { return {anchor, anchor + lines}; }
Edit InsertBefore(const std::string& anchor, const std::string& lines) { return {anchor, lines + anchor}; }
Edit AddToUses(const std::string& unit) { return {"Forms, Dialogs;\n", "Forms, Dialogs, " + unit + ";\n"}; }
Edit InConstructor(const std::string& lines) {
    return InsertAfter("{Put your own initialisation (memory allocation, etc) here:}\n", lines);
}
// A method's body, placed before the accessors.
Edit MethodBody(const std::string& lines) {
    return InsertBefore("{Begin Set and Get Functions and Procedures", lines);
}
// A public method's declaration.
Edit PublicMethod(const std::string& line) { return InsertAfter("    Destructor Destroy; override;\n", line); }

// The description's changes, in the component file.
Edit AddProperty(const std::string& after, const std::string& line) { return InsertAfter(after, line); }
Edit RemoveProperty(const std::string& line) { return {line, ""}; }

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> rows = {
        // --- ratingbar (a graphic control)
        {"RatingBarBodiesAndAPropertyAdded",
         "ratingbar",
         {Replace("  GetRating := FRating;\n", "  Result := FRating; {the stars lit, na\xEFve count}\n"),
          Replace("  FRating := Value;\n{----or you may wish to use an IF:\n  if ((Value > 1)",
                  "  if Value = FRating then Exit;\n  FRating := Value;\n  Invalidate;\n"
                  "{----or you may wish to use an IF:\n  if ((Value > 1)")},
         {AddProperty("MaxRating,Integer,5,,,,F,F,F\n", "Stars,Integer,5,,,,F,F,F\n")},
         Expect::Merged,
         {"Stars"},
         {}},
        {"RatingBarMethodUsesConstructorAndAPropertyRemoved",
         "ratingbar",
         {InsertAfter("    procedure Paint; override;\n", "    procedure StepRating;\n"),
          MethodBody("procedure TRatingBar.StepRating;\nbegin\n  if FRating < FMaxRating then Rating := FRating + 1 "
                     "else Rating := 0;\nend;\n\n"),
          AddToUses("Math"), InConstructor("  Hint := 'Click a star';\n")},
         {RemoveProperty("ReadOnly,Boolean,False,,,,F,F,F\n")},
         Expect::Merged,
         {},
         {"ReadOnly"}},
        // The description drops a property whose Get body the user wrote: the body is reported, not lost.
        {"RatingBarRemovedPropertyWithTheUsersBody",
         "ratingbar",
         {Replace("  GetRating := FRating;\n", "  Result := FRating; {the stars lit}\n")},
         {RemoveProperty("Rating,Integer,3,GetRating,SetRating,,T,T,F\n")},
         Expect::Conflict,
         {},
         {"Rating"},
         "  Result := FRating; {the stars lit}"},
        // The user's constructor line sits right above the default the description changes.
        {"RatingBarConstructorLineNextToAChangedDefault",
         "ratingbar",
         {InsertAfter("  FRating := 3;\n", "  {room for five stars}\n")},
         {Replace("MaxRating,Integer,5,", "MaxRating,Integer,10,")},
         Expect::Conflict,
         {},
         {},
         "  {room for five stars}",
         "  FMaxRating := 10;"},

        // --- notebox (a component holding objects, with an event)
        {"NoteBoxSetterMethodConstructorAndAnEventAdded",
         "notebox",
         {Replace("  FLines.Assign(Value);\n", "  if Value <> FLines then\n    FLines.Assign(Value);\n"),
          PublicMethod("    procedure Clear;\n"),
          MethodBody("procedure TNoteBox.Clear;\nbegin\n  FLines.Clear;\nend;\n\n"),
          InConstructor("  TStringList(FLines).Duplicates := dupAccept;\n")},
         {AddProperty("OnChange,TNotifyEvent,,,,,F,F,F\n", "OnClear,TNotifyEvent,,,,,F,F,F\n")},
         Expect::Merged,
         {"OnClear"},
         {}},
        // The user adds a unit on the uses line that the description's new unit goes right above.
        {"NoteBoxUsesLineNextToANewUnit",
         "notebox",
         {AddToUses("StrUtils")},
         {AddProperty("TNotifyEvent,3,Classes\n", "TImageList,3,ImgList\n"),
          AddProperty("OnChange,TNotifyEvent,,,,,F,F,F\n", "Images,TImageList,,,,,F,F,F\n"),
          AddProperty("TNotifyEvent=event\n", "TImageList=reference\n")},
         Expect::Conflict,
         {"Images"},
         {},
         "Forms, Dialogs, StrUtils;",
         "  ImgList, "},

        // --- gauge (a custom control with many kinds of property)
        {"GaugeTypeRenamedSetterAndConstructor",
         "gauge",
         {Replace("  FShape := Value;\n{----or you may wish to use an IF:",
                  "  if Value <> FShape then\n  begin\n    FShape := Value;\n    Invalidate;\n  end;\n"
                  "{----or you may wish to use an IF:"),
          InConstructor("  DoubleBuffered := True;\n")},
         {Replace("TGaugeShape,1,", "TGaugeForm,1,"), Replace("TGaugeShapes,0,TGaugeShape\n", "TGaugeShapes,0,TGaugeForm\n"),
          Replace("Shape,TGaugeShape,", "Shape,TGaugeForm,")},
         Expect::Merged,
         {},
         {}},
        {"GaugeDefaultChangedGetterMethodAndUses",
         "gauge",
         {Replace("  GetValue := FValue;\n", "  Result := FValue;\n"),
          InsertAfter("    procedure Paint; override;\n", "    function Fraction: Double;\n"),
          MethodBody("function TGaugePanel.Fraction: Double;\nbegin\n  Result := FValue / 100;\nend;\n\n"),
          AddToUses("Math")},
         {Replace("Value,Integer,50,", "Value,Integer,40,")},
         Expect::Merged,
         {},
         {}},
        // The user declares a method right below the setter whose type the description renames.
        {"GaugeDeclarationNextToARenamedType",
         "gauge",
         {InsertAfter("    Procedure SetShape(Value: TGaugeShape);\n", "    procedure DrawShape;\n")},
         {Replace("TGaugeShape,1,", "TGaugeForm,1,"), Replace("TGaugeShapes,0,TGaugeShape\n", "TGaugeShapes,0,TGaugeForm\n"),
          Replace("Shape,TGaugeShape,", "Shape,TGaugeForm,")},
         Expect::Conflict,
         {},
         {},
         "    procedure DrawShape;",
         "    Procedure SetShape(Value: TGaugeForm);"},

        // --- foo (the worked example)
        {"FooGetterUsesConstructorMethodEventAddedPropertyRemoved",
         "foo",
         {Replace("  GetItems := FItems[Index];\n", "  Result := FItems[Index];\n"), AddToUses("StrUtils"),
          InConstructor("  FItems[0] := 'first';\n"), PublicMethod("    function ItemCount: Integer;\n"),
          MethodBody("function TFoo.ItemCount: Integer;\nbegin\n  Result := Length(FItems);\nend;\n\n")},
         {AddProperty("TThing,3,ThingUnit\n", "TNotifyEvent,3,Classes\n"),
          Replace("Caption,String,'abc',,,,F,F,F\n", "OnChange,TNotifyEvent,,,,,F,F,F\n"),
          InsertAfter("[End]\n", "[Holding]\nTNotifyEvent=event\n")},
         Expect::Merged,
         {"OnChange"},
         {"Caption"}},
        // An event makes every setter call DoChange: the setter the user filled in conflicts.
        {"FooFilledSetterAndAnEventAdded",
         "foo",
         {Replace("  FSize := Value;\n{----or you may wish to use an IF:",
                  "  if Value = FSize then Exit;\n  FSize := Value;\n{----or you may wish to use an IF:")},
         {AddProperty("TThing,3,ThingUnit\n", "TNotifyEvent,3,Classes\n"),
          AddProperty("Size,Integer,10,,SetSize,,T,T,F\n", "OnChange,TNotifyEvent,,,,,F,F,F\n"),
          InsertAfter("[End]\n", "[Holding]\nTNotifyEvent=event\n")},
         Expect::Conflict,
         {"OnChange"},
         {},
         "  if Value = FSize then Exit;",
         "    DoChange;"},
        // The description drops a property into whose Set body the user inserted a line.
        {"FooRemovedPropertyWithALineTheUserInserted",
         "foo",
         {InsertBefore("  FSize := Value;\n{----or you may wish to use an IF:", "  if Value < 0 then Exit;\n")},
         {RemoveProperty("Size,Integer,10,,SetSize,,T,T,F\n")},
         Expect::Conflict,
         {},
         {"Size"},
         "  if Value < 0 then Exit;"},
        // The user's constructor line sits right above the default the description changes.
        {"FooConstructorLineNextToAChangedDefault",
         "foo",
         {InsertBefore("  FSize := 10;\n", "  FItems[0] := 'first';\n")},
         {Replace("Size,Integer,10,", "Size,Integer,12,")},
         Expect::Conflict,
         {},
         {},
         "  FItems[0] := 'first';",
         "  FSize := 12;"},
    };
    return rows;
}

std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Applies the edits (each made CR LF and put through `encode`); false, with a failure, when a
// piece does not occur exactly once.
template <class Encode>
bool Apply(std::string& text, const std::vector<Edit>& edits, Encode encode) {
    for (const Edit& e : edits) {
        const std::string from = encode(Crlf(e.From)), to = encode(Crlf(e.To));
        const std::size_t at = text.find(from);
        if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
            ADD_FAILURE() << "the piece to edit does not occur exactly once: [" << e.From << "]";
            return false;
        }
        text.replace(at, from.size(), to);
    }
    return true;
}

// How often each line occurs in a text (line ends kept, so CR LF counts).
std::map<std::string, int> LineCounts(const std::string& text) {
    std::map<std::string, int> counts;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        ++counts[text.substr(at, end - at)];
        at = end;
    }
    return counts;
}

// Lines first..first+count-1 of a text (counted from 1).
std::string LinesOf(const std::string& text, int first, int count) {
    std::size_t at = 0;
    for (int line = 1; line < first && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    std::size_t end = at;
    for (int i = 0; i < count && end != std::string::npos; ++i) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    if (at == std::string::npos) return {};
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The user's lines: those the user's file has more often than the base.
std::map<std::string, int> UserLines(const std::string& base, const std::string& mine) {
    std::map<std::string, int> added;
    const auto b = LineCounts(base);
    for (const auto& [line, n] : LineCounts(mine)) {
        const auto it = b.find(line);
        const int more = n - (it == b.end() ? 0 : it->second);
        if (more > 0) added[line] = more;
    }
    return added;
}

// A merged unit to compile.
struct MergedUnit {
    std::string Row, UnitName, ClassName, Bytes;
    std::vector<TNewType> Types;
    std::vector<TProperty> Props;
};

// Runs one row in a fresh folder; a merged unit joins `merged`, to be compiled.
void RunRow(const Scenario& row, Target target, std::vector<MergedUnit>& merged) {
    const auto encode = [target](const std::string& ansi) { return EncodeForTarget(target, ansi); };
    const std::string folder = test::MakeTempFolder("wfold-scenario-");
    ASSERT_FALSE(folder.empty());
    const std::string example = test::ReadBytes(std::string(WFOLD_EXAMPLES) + "/" + row.Example + ".cpt");
    std::string changed = example;
    ASSERT_TRUE(Apply(changed, row.Description, [](const std::string& s) { return s; }));
    TDescription before, after;
    const ReadResult read = LoadComponentText(example, before);
    ASSERT_EQ(read.Status, ReadStatus::Complete) << read.Message;
    ASSERT_EQ(LoadComponentText(changed, after).Status, ReadStatus::Complete);

    const UnitHeader header{.ComponentName = read.Header.ComponentName,
                            .AncestorName = read.Header.AncestorName,
                            .PalettePage = read.Header.PalettePage,
                            .AuthorText = "Ren\xE9" "e O'Neil",
                            .EmailText = "renee@example.org",
                            .CopyrightText = "Copyright \xA9 2001 Ren\xE9" "e O'Neil"};
    const std::string unitName = UnitNameOf(header.ComponentName);
    const std::string unit = folder + "/" + unitName + ".pas";
    test::FixedClock clock;
    const auto write = [&](const TDescription& d, bool markers) {
        OutputRequest q;
        q.TargetId = target;
        q.Header = header;
        q.Description = &d;
        q.UnitClock = &clock;
        q.UnitPath = unit;
        q.Existing = ExistingFiles::Merge;
        q.ConflictMarkers = markers;
        return WriteOutputs(q);
    };
    const auto generated = [&](const TDescription& d) {
        test::FixedClock c;
        return encode(GenerateUnit(header, d, d.PropertyList.Count(), c, target));
    };

    // The first write, then the user's edits.
    const OutputResult first = write(before, false);
    ASSERT_TRUE(first.Ok()) << first.Message;
    const std::string base = test::ReadBytes(unit);
    ASSERT_EQ(test::ReadBytes(KeptBasePath(unit)), base);
    std::string mine = base;
    ASSERT_TRUE(Apply(mine, row.User, encode));
    ASSERT_TRUE(test::WriteBytes(unit, mine));
    const std::string newText = generated(after);
    const std::map<std::string, int> userLines = UserLines(base, mine);
    int userLineCount = 0;
    for (const auto& [line, n] : userLines) userLineCount += n;

    const OutputResult r = write(after, false);
    EXPECT_EQ(r.PropertiesAdded, row.Added);
    EXPECT_EQ(r.PropertiesRemoved, row.Removed);
    // What came of the row, in the test's report (--gtest_output=xml).
    std::string outcome = r.Ok() ? "merged, " + std::to_string(r.KeptUserLines.empty() ? 0 : r.KeptUserLines[0]) +
                                       " of " + std::to_string(userLineCount) + " user's lines kept"
                                 : "not written: " + r.Message;
    for (const FileConflicts& file : r.Conflicts)
        for (const MergeRegion& region : file.Regions)
            outcome += "; conflict: mine lines " + std::to_string(region.MineFirst) + "+" +
                       std::to_string(region.MineCount) + ", new lines " + std::to_string(region.NewFirst) + "+" +
                       std::to_string(region.NewCount);
    testing::Test::RecordProperty(row.Name, outcome);
    if (row.Outcome == Expect::Merged) {
        ASSERT_TRUE(r.Ok()) << r.Message;
        EXPECT_TRUE(r.Conflicts.empty());
        // Only the unit was edited: the registration unit equals its base and is written over.
        ASSERT_EQ(r.Merged.size(), 1u);
        EXPECT_EQ(r.Merged[0].Role, OutputRole::Unit);
        EXPECT_EQ(r.KeptUserLines[0], userLineCount);
        const std::string result = test::ReadBytes(unit);
        const auto m = LineCounts(result), b = LineCounts(base), u = LineCounts(mine), n = LineCounts(newText);
        std::map<std::string, int> want = u;
        for (const auto& [line, count] : n) want[line] += count;
        for (const auto& [line, count] : b) want[line] -= count;
        std::string wrong;
        for (const auto& [line, count] : want) {
            const auto it = m.find(line);
            const int got = it == m.end() ? 0 : it->second;
            if (got != count)
                wrong += "  " + std::to_string(got) + " times, not " + std::to_string(count) + ": " + line;
        }
        for (const auto& [line, count] : m)
            if (!want.contains(line)) wrong += "  " + std::to_string(count) + " times, not 0: " + line;
        EXPECT_TRUE(wrong.empty()) << "lines of the merged unit:\n" << wrong << "\nthe merged unit:\n" << result;
        for (const auto& [line, count] : userLines)
            EXPECT_NE(result.find(line), std::string::npos) << "the user's line is lost: " << line;
        EXPECT_EQ(test::ReadBytes(KeptBasePath(unit)), newText);
        merged.push_back({row.Name, unitName, header.ComponentName, result, {}, {}});
        for (const auto& t : after.NewTypeList) merged.back().Types.push_back(*t);
        for (const auto& p : after.PropertyList) merged.back().Props.push_back(*p);
    } else {
        ASSERT_EQ(r.Refusal, OutputRefusal::MergeConflict) << r.Message;
        EXPECT_EQ(test::ReadBytes(unit), mine);
        EXPECT_EQ(test::ReadBytes(KeptBasePath(unit)), base);
        ASSERT_EQ(r.Conflicts.size(), 1u);
        EXPECT_EQ(r.Conflicts[0].Path, unit);
        bool found = false;
        for (const MergeRegion& region : r.Conflicts[0].Regions) {
            EXPECT_EQ(LinesOf(mine, region.MineFirst, region.MineCount), region.Mine);
            EXPECT_EQ(LinesOf(newText, region.NewFirst, region.NewCount), region.New);
            found = found || (region.Mine.find(encode(Crlf(row.ConflictMine + "\n"))) != std::string::npos &&
                              region.New.find(encode(row.ConflictNew)) != std::string::npos);
        }
        EXPECT_TRUE(found) << "no region holds the user's line [" << row.ConflictMine << "] and the new line ["
                           << row.ConflictNew << "]";
        // With markers: both sides, and every line the user wrote.
        const OutputResult marked = write(after, true);
        ASSERT_TRUE(marked.Ok()) << marked.Message;
        ASSERT_EQ(marked.Conflicts.size(), 1u);
        const std::string result = test::ReadBytes(unit);
        EXPECT_NE(result.find(encode(Crlf("<<<<<<< mine\n"))), std::string::npos);
        for (const MergeRegion& region : marked.Conflicts[0].Regions) {
            EXPECT_NE(result.find(region.Mine), std::string::npos) << region.Mine;
            EXPECT_NE(result.find(region.New), std::string::npos) << region.New;
        }
        for (const auto& [line, count] : userLines)
            EXPECT_NE(result.find(line), std::string::npos) << "the user's line is lost: " << line;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

class MergeScenarios : public testing::TestWithParam<Target> {};

TEST_P(MergeScenarios, EachRowMergesOrConflictsAsWrittenDown) {
    const Target target = GetParam();
    std::vector<MergedUnit> merged;
    for (const Scenario& row : Scenarios()) {
        SCOPED_TRACE(row.Name);
        RunRow(row, target, merged);
    }

    // The merged units, a few to a compile: no two of one unit's name in one.
    std::vector<std::vector<const MergedUnit*>> batches;
    for (const MergedUnit& m : merged) {
        auto batch = std::find_if(batches.begin(), batches.end(), [&m](const auto& b) {
            return std::none_of(b.begin(), b.end(), [&m](const MergedUnit* o) { return o->UnitName == m.UnitName; });
        });
        if (batch == batches.end()) batch = batches.insert(batches.end(), std::vector<const MergedUnit*>{});
        batch->push_back(&m);
    }
    ASSERT_FALSE(batches.empty());
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (target == Target::Lazarus) {
            // The designer's view compiles each unit, and reports one that does not compile.
            std::vector<DesignerCase> cases;
            for (const MergedUnit* m : batches[i])
                cases.push_back({.Name = m->Row, .UnitName = m->UnitName, .ClassName = m->ClassName,
                                 .UnitBytes = m->Bytes, .Types = m->Types, .Props = m->Props, .UnreadableValues = {}});
            const test::DesignerRun run = test::RunDesignerView(target, cases, "merge-" + std::to_string(i + 1));
            ASSERT_EQ(run.Build.ExitCode, 0) << run.Build.Output;
            for (const MergedUnit* m : batches[i]) {
                const auto o = run.Outcomes.find(m->Row);
                ASSERT_NE(o, run.Outcomes.end()) << m->Row;
                EXPECT_TRUE(o->second.Ok) << m->Row << ": " << o->second.Report;
            }
        } else {
            std::string uses, names;
            std::vector<std::pair<std::string, std::string>> units;
            for (const MergedUnit* m : batches[i]) {
                uses += (uses.empty() ? "" : ", ") + m->UnitName;
                names += " " + m->Row;
                units.emplace_back(m->UnitName + ".pas", m->Bytes);
            }
            const std::string batch = "MergeBatch" + std::to_string(i + 1);
            const FpcResult compiled = CompileUnit(
                target, batch, "unit " + batch + ";\r\n\r\ninterface\r\n\r\nuses " + uses + ";\r\n\r\nimplementation\r\n\r\nend.\r\n",
                units);
            EXPECT_EQ(compiled.ExitCode, 0) << "rows:" << names << "\n" << compiled.Output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, MergeScenarios, testing::Values(Target::Lazarus, Target::Delphi6),
                         [](const auto& info) { return test::TargetName(info.param); });

}  // namespace
}  // namespace wfold
