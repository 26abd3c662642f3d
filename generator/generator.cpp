/*
 * Writes the Pascal source of a component's unit and, for a target that lists registration units,
 * the separate unit that registers it in the IDE. GenerateUnit returns the whole text, while
 * GenerateUnitTo hands it to a sink in pieces and converts them when the target wants UTF-8. Both
 * run a UnitWriter: its constructor collects the property plans and derives flags from them, then
 * Write emits the sections in the order Pascal needs. Declarations and bodies are written far
 * apart but test the same plans and flags, so a change to one condition must be made in both
 * places. Throughout, plans[i] describes props.At(i).
 */
#include "generator/generator.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generator/pascal_text.h"
#include "generator/property_plan.h"
#include "model/holding.h"

namespace wfold {

namespace {

// The unit under construction: every line ends with CR LF. With a sink, the text is handed on in
// pieces of about `chunk` bytes as it grows, and only one piece is held at a time.
class UnitText {
public:
    // With a sink, the buffer only has to hold one piece plus the line that crosses the limit,
    // hence the extra 4096 bytes; a chunk of 65536 reserves 69632. The reservation is capped at 1
    // MiB plus that extra, however large the chunk. A chunk of 0 counts as 1, so every line is
    // handed on by itself.
    UnitText(std::size_t capacity, const UnitSink* sink, std::size_t chunk)
        : sink_(sink), chunk_(chunk == 0 ? 1 : chunk) {
        text_.reserve(sink_ ? std::min<std::size_t>(chunk_, 1 << 20) + 4096 : capacity);
    }

    // The pieces are copied before the call returns, so views of temporaries made in the argument
    // list are fine here.
    void Line(std::initializer_list<std::string_view> pieces) {
        for (std::string_view p : pieces) text_.append(p);
        End();
    }
    void Line(std::string_view whole) {
        text_.append(whole);
        End();
    }
    void Empty() { End(); }

    // Ends the text. With a sink, the last partial piece goes out and the returned string is
    // empty; without one, Flush does nothing and the whole text is moved to the caller. Nothing
    // may be written afterwards.
    std::string Take() {
        Flush();
        return std::move(text_);
    }

private:
    // The size is tested only after a line end, so a piece never breaks inside a line. It can
    // therefore be longer than the chunk by up to most of its last line.
    void End() {
        text_.append("\r\n", 2);
        if (sink_ && text_.size() >= chunk_) Flush();
    }
    // The sink gets a view of the buffer, which is cleared straight after the call: a sink that
    // wants to keep the text must copy it.
    void Flush() {
        if (!sink_ || text_.empty()) return;
        (*sink_)(text_);
        text_.clear();
    }

    std::string text_;
    // Null means that the text is collected whole. The sink is not owned and must outlive this
    // object.
    const UnitSink* sink_;
    std::size_t chunk_;
};

constexpr std::string_view kAboutBanner =
    "{About bits and pieces:------------------------------------------------------}";
constexpr std::string_view kEndAboutBanner =
    "{End About bits and pieces:--------------------------------------------------}";
constexpr std::string_view kConstructorBanner =
    "{Constructor and Destructor:-------------------------------------------------}";
constexpr std::string_view kEndConstructorBanner =
    "{End Constructor and Destructor:---------------------------------------------}";
constexpr std::string_view kAccessorBanner =
    "{Begin Set and Get Functions and Procedures----------------------------------}";
// A banner edited to another width stops the build here.
static_assert(kAboutBanner.size() == 78 && kEndAboutBanner.size() == 78 && kConstructorBanner.size() == 78 &&
              kEndConstructorBanner.size() == 78 && kAccessorBanner.size() == 78);

// The fixed uses line of a row: its units, comma-separated, and a semicolon.
std::string UsesLine(std::span<const std::string_view> units) {
    // One blank here and one before each unit make the two-blank indent: units A and B give "  A,
    // B;", the last comma having been turned into the semicolon.
    std::string line = " ";
    for (std::string_view unit : units) {
        line += ' ';
        line += unit;
        line += ',';
    }
    line.back() = ';';
    return line;
}

// The sample IF condition, picked by the first type class that the type belongs to.
std::string_view IfCondition(std::string_view type) {
    // Each result is a fragment that AccessorBodies puts between "if ((Value " and ")) then", so
    // it closes one bracket and opens another. A numeric type gives "if ((Value > 1) and (Value <
    // 99)) then". The order of the tests matters for a type that belongs to more than one class.
    if (IsCharType(type)) return "> 'a') and (Value < 'z'";
    if (IsStringType(type)) return "= 'abc') or (Value <> 'def'";
    if (IsNumericType(type)) return "> 1) and (Value < 99";
    // The backslashes keep the question marks and the bracket after them from forming a trigraph;
    // the text written has three plain question marks.
    return "> ?\?\?) and (Value < ?\?\?";
}

// A text put between the apostrophes of a Pascal string literal: every apostrophe doubled.
std::string InLiteral(std::string_view text) {
    // The caller writes the surrounding apostrophes. O'Neil becomes O''Neil, which Pascal reads
    // back as one apostrophe; without the doubling the literal would end after the O.
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return out;
}

// A unit name as the compiler compares it: without surrounding blanks, letters in one case.
std::string UnitKey(std::string_view name) {
    // A name of blanks only gives an empty key, which UnitsLine takes as no unit. " Forms " and
    // "FORMS" both give "forms". Only the ASCII letters are lowered, so the result does not depend
    // on the locale.
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The units line before the fixed uses line: the ancestor's unit, then the unit of every Component
// or Class type, in list order, each once (compared without regard to case) and none that the fixed
// line names. A blank unit adds nothing. Returns "  " alone when no unit is left.
std::string UnitsLine(std::string_view ancestorUnit, const TNewTypeList& types,
                      std::span<const std::string_view> fixedUnits) {
    // The result is either these two blanks alone or a list that ends in ", ", because the fixed
    // uses line continues the same clause on the next line. HeaderAndTypes recognises the empty
    // case by the length of 2.
    std::string line = "  ";
    std::unordered_set<std::string> seen;
    for (std::string_view fixed : fixedUnits) seen.insert(UnitKey(fixed));
    // insert tells whether the key is new, so one step both tests and records the unit. The key
    // serves only for comparing; the line gets the name as it was given. With "Controls" among the
    // fixed units, an ancestor unit "controls" adds nothing.
    if (std::string key = UnitKey(ancestorUnit); !key.empty() && seen.insert(std::move(key)).second) {
        line += ancestorUnit;
        line += ", ";
    }
    for (const auto& t : types) {
        if (t->Kind != TNewTypeKind::ntComponent) continue;
        std::string key = UnitKey(t->Definition);
        // The empty test has to come first, since the key is moved from in the second half of the
        // condition.
        if (key.empty() || !seen.insert(std::move(key)).second) continue;
        line += t->Definition;
        line += ", ";
    }
    return line;
}

// A generous guess of the unit's length, so that the text grows without copying.
std::size_t EstimateSize(const UnitHeader& h, const TDescription& d) {
    // Serves only as the starting capacity when the text is collected whole. A wrong guess costs
    // some memory or a reallocation but never changes the text, so the numbers need not follow
    // each change of the template exactly.
    std::size_t size = 4096 + 8 * (h.ComponentName.size() + h.AncestorName.size() + h.PalettePage.size() +
                                   h.AuthorText.size() + h.EmailText.size() + h.CopyrightText.size());
    for (const auto& t : d.NewTypeList) size += 48 + t->Name.size() + 2 * t->Definition.size();
    for (const auto& p : d.PropertyList) {
        const std::size_t fields = p->Name.size() + p->PropType.size() + p->DefaultValue.size() +
                                   p->GetFunction.size() + p->SetFunction.size() + p->ArraySize.size();
        size += 96 + 2 * fields;
        if (!p->GetFunction.empty())
            size += 200 + 3 * (p->GetFunction.size() + h.ComponentName.size()) + p->Name.size();
        if (!p->SetFunction.empty()) {
            size += 200 + 2 * (p->SetFunction.size() + h.ComponentName.size()) + p->Name.size();
            if (p->IncludeIF) size += 220 + p->Name.size();
            if (p->IncludeCASE) size += 200 + p->Name.size();
        }
    }
    return size;
}

// --- Pieces of the template ------------------------------------------------------------------

// The About property editor's class and Register, as the unit that registers the component holds
// them.
void WriteEditorClassAndRegister(UnitText& u, const UnitHeader& header, const TargetRow& row,
                                 std::string_view iconFile) {
    const std::string& cn = header.ComponentName;
    u.Line("type");
    u.Line("  TAboutProperty = class(TPropertyEditor)");
    u.Line("  public");
    u.Line("    procedure Edit; override;");
    u.Line("    function GetAttributes: TPropertyAttributes; override;");
    u.Line("    function GetValue:string; override;");
    u.Line("  end;");
    u.Empty();
    u.Line("procedure Register;");
    u.Line("begin");
    // Written only when the header asks for a palette icon and the target's row has a line for it.
    // The '%' in that line marks the place of the icon file name and must be present here, whereas
    // WriteIconImplementationLine also takes a line without one.
    if (header.PaletteIcon && !row.IconRegisterLine.empty()) {
        const std::string_view line = row.IconRegisterLine;
        const std::size_t at = line.find('%');
        u.Line({line.substr(0, at), iconFile, line.substr(at + 1)});
    }
    // The palette page stands inside a literal, so its apostrophes are doubled; the component name
    // is written as code and must be a valid identifier.
    u.Line({"  RegisterComponents('", InLiteral(header.PalettePage), "', [", cn, "]);"});
    u.Line("{register the \"About\" property editor}");
    // The editor is tied to string properties named About of this class and its descendants, so
    // other string properties keep their usual editor. It has to match the About property that
    // ClassDeclaration publishes.
    u.Line({"  RegisterPropertyEditor(TypeInfo(String), ", cn, ", 'About', TAboutProperty);"});
    u.Line("end;");
    u.Empty();
}

// The blank line belongs to the icon line, so a unit without an icon shows no gap.
// WriteEditorClassAndRegister has to get the same iconFile, or the two lines would name different
// files.
void WriteIconImplementationLine(UnitText& u, const UnitHeader& header, const TargetRow& row,
                                 std::string_view iconFile) {
    if (!header.PaletteIcon || row.IconImplementationLine.empty()) return;
    const std::string_view line = row.IconImplementationLine;
    const std::size_t at = line.find('%');
    if (at == std::string_view::npos)
        u.Line(line);
    else
        u.Line({line.substr(0, at), iconFile, line.substr(at + 1)});
    u.Empty();
}

// The headings must match the class that WriteEditorClassAndRegister declares, and the two are
// always written into the same unit. The cast of GetComponent(0), the first selected component,
// holds because the editor is registered for this class only. paDialog gives the button with the
// dots, and paReadOnly keeps the user from typing over "(About)".
void WriteEditorBodies(UnitText& u, const std::string& cn) {
    u.Line("procedure TAboutProperty.Edit;");
    u.Line("{call the \"About\" dialog window when clicking on ... in the Object Inspector}");
    u.Line("begin");
    u.Line({"  ", cn, "(GetComponent(0)).ShowAbout;"});
    u.Line("end;");
    u.Empty();
    u.Line("function TAboutProperty.GetAttributes: TPropertyAttributes;");
    u.Line("{set up to display a string in the Object Inspector}");
    u.Line("begin");
    u.Line("  GetAttributes := [paDialog, paReadOnly];");
    u.Line("end;");
    u.Empty();
    u.Line("function TAboutProperty.GetValue: String;");
    u.Line("{set string to appear in the Object Inspector}");
    u.Line("begin");
    u.Line("  GetValue := '(About)';");
    u.Line("end;");
    u.Empty();
}

// The protected declarations that holding needs: the Notification override when a property refers
// to another component, and each event's fire method.
void WriteHoldingDeclarations(UnitText& u, const PropertyPlans& plans) {
    // One override serves all reference properties. WriteNotification tests the same condition, so
    // the declaration never stands without its body.
    if (std::any_of(plans.begin(), plans.end(), [](const PropertyPlan& p) { return p.Holding == THolding::Reference; }))
        u.Line("    Procedure Notification(AComponent: TComponent; Operation: TOperation); override;");
    for (const PropertyPlan& plan : plans) {
        // An empty name means that this property has no fire method; plan.Event is read only past
        // this test, as it is in WriteFireMethods.
        if (plan.FireMethod().empty()) continue;
        const std::string_view params = plan.Event->Parameters;
        // The brackets appear only when there are parameters. The heading in WriteFireMethods is
        // put together in the same way and has to stay equal to this one.
        u.Line({"    procedure ", plan.FireMethod(), params.empty() ? "" : "(", params, params.empty() ? "" : ")",
                "; virtual;"});
    }
}

// The Notification override: a component a property refers to is being freed.
void WriteNotification(UnitText& u, std::string_view cn, const TPropertyList& props,
                       const PropertyPlans& plans) {
    if (std::none_of(plans.begin(), plans.end(), [](const PropertyPlan& p) { return p.Holding == THolding::Reference; }))
        return;
    u.Line({"Procedure ", cn, ".Notification(AComponent: TComponent; Operation: TOperation);"});
    u.Line("{a component that a property refers to is being freed: forget it}");
    u.Line("begin");
    // The ancestor goes first, so that it can drop its own references to the component.
    u.Line("  inherited Notification(AComponent, Operation);");
    u.Line("  if Operation = opRemove then");
    u.Line("  begin");
    for (std::size_t i = 0; i < plans.size(); ++i)
        if (plans[i].Holding == THolding::Reference) {
            const std::string& name = props.At(i)->Name;
            // Each reference gets its own test, because two properties may point at the same
            // component. For a property Link the line is "if AComponent = FLink then FLink :=
            // nil;". Clearing the field directly passes by the Set procedure and with it the
            // notification calls and any change event.
            u.Line({"    if AComponent = F", name, " then F", name, " := nil;"});
        }
    u.Line("  end;");
    u.Line("end;");
    u.Empty();
}

// The fire method of each event of the well-known table: calls the handler when one is assigned.
void WriteFireMethods(UnitText& u, std::string_view cn, const TPropertyList& props,
                      const PropertyPlans& plans) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PropertyPlan& plan = plans[i];
        if (plan.FireMethod().empty()) continue;
        const std::string_view params = plan.Event->Parameters, args = plan.Event->Arguments;
        const std::string& name = props.At(i)->Name;
        u.Empty();
        u.Line({"procedure ", cn, ".", plan.FireMethod(), params.empty() ? "" : "(", params, params.empty() ? "" : ")", ";"});
        u.Line("begin");
        // The handler gets Self as its first argument, and the event's own arguments follow after
        // a comma if it has any. Without the Assigned test, an event that nobody handles would
        // call through nil.
        u.Line({"  if Assigned(F", name, ") then F", name, "(Self", args.empty() ? "" : ", ", args, ");"});
        u.Line("end;");
    }
}

void WritePropertyLine(UnitText& u, const TProperty& p, const PropertyPlan& plan) {
    // A re-published member is written without a type or accessors, which makes Pascal take them
    // from the ancestor's declaration. With a stored function, nodefault cancels a default
    // inherited from the ancestor, so that the function alone decides what is saved.
    if (plan.Republish) {
        const std::string_view stored = plan.StoredFunction();
        u.Line({"    property ", p.Name, plan.Directive ? " default " : "", plan.Directive ? std::string_view(p.DefaultValue) : "",
                stored.empty() ? "" : " stored ", stored, stored.empty() ? "" : " nodefault", ";"});
        return;
    }
    const std::string_view stored = plan.StoredFunction();
    // An empty Get or Set means direct access to the field. A property Size of type Integer with
    // no Get, Set SetSize and a default directive of 5 gives "Property Size: Integer read FSize
    // write SetSize default 5;".
    u.Line({"    Property ", p.Name, p.IsArray ? "[Index: Integer]: " : ": ", p.PropType,
            plan.Get.empty() ? " read F" : " read ", plan.Get.empty() ? std::string_view(p.Name) : plan.Get,
            plan.Set.empty() ? " write F" : " write ", plan.Set.empty() ? std::string_view(p.Name) : plan.Set,
            plan.Directive ? " default " : "", plan.Directive ? std::string_view(p.DefaultValue) : "",
            stored.empty() ? "" : " stored ", stored, stored.empty() ? "" : " nodefault", ";"});
}

// Writes one unit, section by section; every section reads the same facts about it.
struct UnitWriter {
    // Members are initialised in the order of their declaration, not of this list: clock must come
    // before year, cn before unitName, props before n and ownPlans before plans. Plans given by
    // the caller must belong to the same description, one for each property in list order; without
    // them the writer makes its own.
    UnitWriter(const UnitHeader& header, const TDescription& description, std::size_t propertyCount, Clock& clock,
               const UnitSink* sink, std::size_t chunkBytes, const TargetRow& row,
               const PropertyPlans* givenPlans)
        : header(header),
          propertyCount(propertyCount),
          clock(clock),
          row(row),
          year(std::to_string(clock.CurrentYear())),
          cn(header.ComponentName),
          unitName(UnitNameOf(cn)),
          props(description.PropertyList),
          types(description.NewTypeList),
          designTimeHere(row.RegistrationUnits.empty()),
          ancestorUnit(AncestorUnit(header.AncestorName, description, row.Library)),
          published(description.PublishedMembers),
          ownPlans(givenPlans ? PropertyPlans() : PlanProperties(description, row, header.AncestorName)),
          plans(givenPlans ? *givenPlans : ownPlans),
          n(props.Count()),
          u(sink ? 0 : EstimateSize(header, description), sink, chunkBytes) {
        // What the streaming methods need.
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty& p = *props.At(i);
            // A target keeps '' and 0 either through DefineProperties or through stored functions,
            // and only the first way needs these flags. The conditional picks the flag to set: a
            // text type needs the writer for '', any other the writer for 0.
            if (plans[i].KeepEmpty && row.KeepEmpty == EmptyValueKeeping::DefineProperties)
                (plans[i].TextBase() ? anyEmptyString : anyZero) = true;
            // Decides whether the constructor declares I, the index of the loops that give an
            // array its default.
            anyLoop = anyLoop || (p.IsArray && HasDefault(p));
            anyPublic = anyPublic || !plans[i].WhyPublic().empty();
        }
        defines = anyEmptyString || anyZero;
        paints = PaintsItself(header.AncestorName, row.Library);
        // Only a re-published caption with a default of its own needs this: the constructor then
        // keeps the designer from replacing that default with the component's name.
        for (std::size_t i = 0; i < n; ++i)
            keepsCaption = keepsCaption || (plans[i].Republish && IsCaptionMember(props.At(i)->Name) &&
                                            HasDefault(*props.At(i)));
    }

    // The order of the calls is the order of the unit: interface, implementation, then "end.".
    // With a sink the early sections may already have been handed on while later ones are being
    // written, so nothing can be inserted afterwards. Meant for one call per writer, as Take ends
    // the text.
    std::string Write() {
        HeaderAndTypes();
        ClassDeclaration();
        ResourceStrings();
        AboutSection();
        ConstructorAndDestructor();
        StreamingMethods();
        AccessorBodies();
        return u.Take();
    }

    // The header comment, the uses clause and the description's types.
    void HeaderAndTypes() {
        // Header comment and interface section.
        u.Line({"unit ", unitName, ";"});
        u.Empty();
        if (!row.ModeLine.empty()) {
            u.Line(row.ModeLine);
            u.Empty();
        }
        // This brace opens one long Pascal comment that closes at "end header". The texts between
        // are written raw, without InLiteral, and must hold no closing brace.
        u.Line({"{--- ", cn, " generated by Wrenfold version 1.0 ---"});
        u.Empty();
        u.Line({"    ", header.CopyrightText});
        u.Line("    All rights reserved.");
        u.Line({"    e-mail: ", header.EmailText});
        u.Empty();
        u.Line({"Date: ", clock.ClockText()});
        // The count comes from the caller and is only shown here; the loops run to n, the length
        // of the property list.
        u.Line({"No of Properties: ", std::to_string(propertyCount)});
        u.Empty();
        u.Line("--- end header ---}");
        u.Empty();
        u.Line("interface");
        u.Empty();
        u.Line("uses");
        // This line, when there is one, ends in a comma and runs on into the fixed line below,
        // which carries the semicolon.
        if (const std::string units = UnitsLine(ancestorUnit, types, row.FixedUnits);
            units.size() > 2)
            u.Line(units);
        u.Line(UsesLine(row.FixedUnits));
        u.Empty();
        u.Line("{const}");
        u.Empty();
        // The keyword also covers the component's class, which ClassDeclaration writes next, so it
        // is needed even when the description has no types of its own.
        u.Line("type");
        for (const auto& t : types) {
            switch (t->Kind) {
                case TNewTypeKind::ntSet:
                    u.Line({"  ", t->Name, " = set of ", t->Definition, ";"});
                    break;
                case TNewTypeKind::ntComponent:
                    // Nothing is declared for such a type: its Definition names the unit it comes
                    // from, which UnitsLine has already put into the uses clause.
                    u.Line({"  {--- ", t->Name, " is defined externally ---}"});
                    break;
                case TNewTypeKind::ntEnumerated:
                    u.Line({"  ", t->Name, " = (", t->Definition, ");"});
                    break;
                case TNewTypeKind::ntRecord: {
                    u.Line({"  ", t->Name, " = record"});
                    // The definition holds the record's fields as lines joined by kLineToken. Each
                    // SplitAt takes the first line off rest, and the loop ends when nothing is
                    // left, so an empty definition gives a record without fields. The lines are
                    // written as they are, with no indent added.
                    std::string_view rest = t->Definition;
                    while (!rest.empty()) u.Line(SplitAt(rest, kLineToken));
                    u.Line("  end;");
                    break;
                }
                case TNewTypeKind::ntSomethingElse:
                    u.Line({"  ", t->Name, " = ", t->Definition, ";"});
                    break;
            }
            u.Empty();
        }
    }

    // The component's class: fields, accessors, the methods the unit makes, and its properties.
    void ClassDeclaration() {
        u.Line({"  ", cn, " = class(", header.AncestorName, ")"});
        u.Line("  private");
        u.Line("    FAbout: string;");
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty* p = props.At(i);
            // The ancestor already stores a re-published member, so it gets no field here. Every
            // later line that uses the F prefix has to allow for that.
            if (plans[i].Republish) continue;
            // ArraySize is the highest index, not the number of elements: 9 gives Array[0..9],
            // which holds ten. The constructor's loop uses the same bounds.
            if (p->IsArray)
                u.Line({"    F", p->Name, ": Array[0..", p->ArraySize, "] of ", p->PropType, ";"});
            else
                u.Line({"    F", p->Name, ": ", p->PropType, ";"});
        }
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty& p = *props.At(i);
            // Without a Get name the property line reads the field directly, so there is no
            // function to declare. AccessorBodies skips the same properties; a declaration without
            // a body would not compile.
            if (plans[i].Get.empty()) continue;
            if (p.IsArray)
                u.Line({"    Function ", plans[i].Get, "(Index: Integer): ", p.PropType, ";"});
            else
                u.Line({"    Function ", plans[i].Get, ": ", p.PropType, ";"});
        }
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty& p = *props.At(i);
            if (plans[i].Set.empty()) continue;
            if (p.IsArray)
                u.Line({"    Procedure ", plans[i].Set, "(Index: Integer; Value: ", p.PropType, ");"});
            else
                u.Line({"    Procedure ", plans[i].Set, "(Value: ", p.PropType, ");"});
        }
        // One handler for each owned object whose changes count as changes of the component. The
        // constructor assigns it to OnChange, and its body comes near the end of AccessorBodies.
        for (const PropertyPlan& plan : plans)
            if (!plan.ChangeHandler().empty()) u.Line({"    Procedure ", plan.ChangeHandler(), "(Sender: TObject);"});
        for (const PropertyPlan& plan : plans)
            if (!plan.StoredFunction().empty()) u.Line({"    Function ", plan.StoredFunction(), ": Boolean;"});
        // Shared by all properties that need them, so each is declared at most once.
        // StreamingMethods writes the bodies under the same flags.
        if (anyEmptyString) u.Line("    Procedure WriteEmptyString(Writer: TWriter);");
        if (anyZero) u.Line("    Procedure WriteZero(Writer: TWriter);");
        u.Empty();
        u.Line("  protected");
        if (defines) u.Line("    Procedure DefineProperties(Filer: TFiler); override;");
        WriteHoldingDeclarations(u, plans);
        if (paints) u.Line("    procedure Paint; override;");
        u.Empty();
        u.Line("  public");
        u.Line("    Constructor Create(AOwner: TComponent); override;");
        u.Line("    Destructor Destroy; override;");
        u.Line("    procedure ShowAbout;");
        // A property with a reason in WhyPublic goes here, with that reason as a comment above it;
        // the published section takes those without one. Each property is thus declared exactly
        // once.
        if (anyPublic) {
            for (std::size_t i = 0; i < n; ++i) {
                if (plans[i].WhyPublic().empty()) continue;
                u.Line({"    {", plans[i].WhyPublic(), "}"});
                WritePropertyLine(u, *props.At(i), plans[i]);
            }
        }
        u.Empty();
        u.Line("  published");
        // "stored False" keeps the property out of the form file: it is there only to give the
        // Object Inspector a line that opens the dialog.
        u.Line("    Property About: string read FAbout write FAbout stored False;");
        for (std::size_t i = 0; i < n; ++i)
            if (plans[i].WhyPublic().empty()) WritePropertyLine(u, *props.At(i), plans[i]);
        // The ancestor's members the user publishes, as the ancestor declares them.
        for (const std::string& member : published) u.Line({"    property ", member, ";"});
        u.Empty();
        u.Line("  end;");
        u.Empty();
    }

    // Register's declaration (when this unit registers) and the About texts.
    void ResourceStrings() {
        // The body follows in AboutSection under the same flag. For a target with registration
        // units, Register and its declaration go into the registration unit instead.
        if (designTimeHere) {
            u.Line("procedure Register;");
            u.Empty();
        }
        u.Line("resourcestring");
        u.Line({"  CompanyName = '", InLiteral(header.AuthorText), "';"});
        u.Line({"  ProductName = '", InLiteral(cn), "';"});
        u.Line("  Version = 'Version 0.99';");
        u.Line({"  Copyright = '", InLiteral(header.CopyrightText), "';"});
        u.Empty();
    }

    // The start of the implementation: registration (unless the registration unit holds it) and the About dialog.
    void AboutSection() {
        // Implementation section: the About property editor and registration (unless the registration
        // unit holds them), the About dialog.
        u.Line("implementation");
        u.Empty();
        if (designTimeHere) {
            // No source file stem is passed here, whereas WriteRegistrationUnit hands on the one
            // it was given.
            const std::string iconFile = IconFileName(row, unitName);
            WriteIconImplementationLine(u, header, row, iconFile);
            WriteEditorClassAndRegister(u, header, row, iconFile);
        }
        u.Line(kAboutBanner);
        if (designTimeHere) WriteEditorBodies(u, cn);
        u.Line({"procedure ", cn, ".ShowAbout;"});
        u.Line("var");
        u.Line("  Msg: string;");
        u.Line("begin");
        // Each statement but the last adds one line to the message, and #10 is the line break. All
        // inserted names and texts stand inside literals, so those that can hold an apostrophe go
        // through InLiteral.
        u.Line({"  Msg := '", InLiteral(cn), " version 0.99' + #10;"});
        // The copyright sign is the single Windows-1252 byte A9.
        u.Line({"  Msg := Msg + 'Copyright ", "\xA9", " ", year, " ", InLiteral(header.AuthorText), "' + #10;"});
        u.Line({"  Msg := Msg + 'e-mail: ", InLiteral(header.EmailText), "' + #10;"});
        // The clock is asked again here, so this time can be later than the one in the header
        // comment. Its text is escaped too, since a locale's date format may contain an
        // apostrophe.
        u.Line({"  Msg := Msg + 'Build date: ", InLiteral(clock.ClockText()), "' + #10;"});
        u.Line("  ShowMessage(Msg);");
        u.Line("end;");
        u.Empty();
        u.Line(kEndAboutBanner);
        u.Empty();
    }

    // The constructor (first size, defaults, owned objects), the destructor, and Notification.
    void ConstructorAndDestructor() {
        // Constructor and destructor.
        u.Line(kConstructorBanner);
        u.Line({"Constructor ", cn, ".Create(AOwner:TComponent);"});
        if (anyLoop) {
            u.Line("var");
            u.Line("  I: Integer;");
        } else {
            u.Line("{var}");
        }
        u.Empty();
        u.Line("begin");
        u.Line("{First call the ancestor:}");
        u.Line("  inherited Create(AOwner);");
        // A control is created 0 x 0, too small to be seen or picked on a form.
        if (NeedsInitialSize(header.AncestorName))
            for (std::string_view line : row.InitialSizeLines) u.Line(line);
        // Has to follow the inherited Create, which sets up ControlStyle; an earlier change would
        // be overwritten.
        if (keepsCaption) {
            u.Line("{keep the default caption: the designer would set it to the component's name}");
            u.Line("  ControlStyle := ControlStyle - [csSetCaption];");
        }
        u.Empty();
        u.Line("{we insert the default values that cannot be \"defaulted\":}");
        // The default directive only tells the streaming system which value not to store; the field
        // still has to start at that value. An array's default goes to each of its elements.
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty* p = props.At(i);
            // The component creates an owned object itself and the destructor frees it, so the
            // field is never nil once the constructor has run. A default value is not used for
            // such a property.
            if (plans[i].Holding == THolding::Owned) {
                u.Line({"  F", p->Name, " := ", plans[i].CreateClass, ".Create;"});
                // Hooked up only after the object exists. With a field of type TStrings and a
                // created class TStringList, the line for Lines casts:
                // "TStringList(FLines).OnChange := ...". The class names are compared without
                // regard to case, as Pascal does.
                if (!plans[i].ChangeHandler().empty()) {
                    // The field's class may lack the OnChange of the class created (TStrings, TStringList).
                    if (Lower(plans[i].CreateClass) == Lower(Trim(p->PropType)))
                        u.Line({"  F", p->Name, ".OnChange := ", plans[i].ChangeHandler(), ";"});
                    else
                        u.Line({"  ", plans[i].CreateClass, "(F", p->Name, ").OnChange := ", plans[i].ChangeHandler(), ";"});
                }
                continue;
            }
            // Without a default the field keeps the zero, '' or nil that Pascal gives every new
            // object's fields. A reference therefore starts as nil.
            if (!HasDefault(*p) || plans[i].Holding != THolding::Value) continue;
            // A re-published member is set through its property, having no field here. An array
            // Items with highest index 9 and default 5 gives "for I := 0 to 9 do FItems[I] := 5;".
            if (plans[i].Republish)
                u.Line({"  ", p->Name, " := ", p->DefaultValue, ";"});
            else if (p->IsArray)
                u.Line({"  for I := 0 to ", p->ArraySize, " do F", p->Name, "[I] := ", p->DefaultValue, ";"});
            else
                u.Line({"  F", p->Name, " := ", p->DefaultValue, ";"});
        }
        u.Empty();
        u.Line("{Put your own initialisation (memory allocation, etc) here:}");
        u.Empty();
        u.Line("end;");
        u.Empty();
        u.Line({"Destructor ", cn, ".Destroy;"});
        u.Line("begin");
        u.Line("{Put your de-allocation, etc, here:}");
        // Owned objects go before the inherited Destroy, while the component is still whole. Free
        // accepts nil, so this also works when the constructor failed before creating all of them.
        for (std::size_t i = 0; i < n; ++i)
            if (plans[i].Holding == THolding::Owned) u.Line({"  F", props.At(i)->Name, ".Free;"});
        u.Empty();
        u.Empty();
        u.Line("{then call ancestor:}");
        u.Line("  inherited Destroy;");
        u.Line("end;");
        u.Empty();
        WriteNotification(u, cn, props, plans);
    }

    // What keeps '' and 0 through streaming: DefineProperties and its writers, or the stored functions.
    void StreamingMethods() {
        // Values the streaming system would not write: '' and 0 where the constructor gives another.
        if (defines) {
            // The inherited call comes first, so that the ancestor's own extra data is still
            // written.
            u.Line({"Procedure ", cn, ".DefineProperties(Filer: TFiler);"});
            u.Line("{'' and 0 are never streamed for a published property: they are written here, by its name}");
            u.Line("begin");
            u.Line("  inherited DefineProperties(Filer);");
            for (std::size_t i = 0; i < n; ++i) {
                if (!plans[i].KeepEmpty) continue;
                const TProperty& p = *props.At(i);
                // Selects both the writer and the comparison. A text property Title gives
                // "Filer.DefineProperty('Title', nil, WriteEmptyString, FTitle = '');", so the
                // entry is written only while the value is empty. The reader is nil because on
                // loading the published property of that name takes the value.
                const bool text = plans[i].TextBase();
                // a re-published member is read through its property: it has no field here
                u.Line({"  Filer.DefineProperty('", p.Name, text ? "', nil, WriteEmptyString, " : "', nil, WriteZero, ",
                        plans[i].Republish ? "" : "F", p.Name, text ? " = '');" : " = 0);"});
            }
            u.Line("end;");
            u.Empty();
            if (anyEmptyString) {
                u.Line({"Procedure ", cn, ".WriteEmptyString(Writer: TWriter);"});
                u.Line("begin");
                u.Line("  Writer.WriteString('');");
                u.Line("end;");
                u.Empty();
            }
            if (anyZero) {
                u.Line({"Procedure ", cn, ".WriteZero(Writer: TWriter);"});
                u.Line("begin");
                u.Line("  Writer.WriteFloat(0);");
                u.Line("end;");
                u.Empty();
            }
        }
        // The second way of keeping '' and 0: the property line names this function after
        // "stored". With a default of 5, a field of 0 gives True and is saved, while a field of 5
        // gives False and is left out, as the constructor sets it again.
        for (std::size_t i = 0; i < n; ++i) {
            if (plans[i].StoredFunction().empty()) continue;
            const TProperty& p = *props.At(i);
            u.Line({"Function ", cn, ".", plans[i].StoredFunction(), ": Boolean;"});
            u.Line("begin");
            u.Line({"  Result := ", plans[i].Republish ? "" : "F", p.Name, " <> ", p.DefaultValue, ";"});
            u.Line("end;");
            u.Empty();
        }
        u.Line(kEndConstructorBanner);
        u.Empty();
        if (paints) WritePaint();
    }

    // The Paint method of a control that paints itself: the user's drawing, and at design time a
    // dashed frame and the component's name, so that a dropped component can be seen and picked.
    void WritePaint() {
        // ClassDeclaration declares the override under the same flag, paints.
        u.Line({"procedure ", cn, ".Paint;"});
        u.Line("begin");
        u.Line("  inherited Paint;");
        u.Line("{Put your own drawing here: paint on Canvas, inside ClientRect:}");
        u.Empty();
        u.Line("{at design time, a dashed frame and the name show where the component is:}");
        u.Line("  if csDesigning in ComponentState then");
        u.Line("  begin");
        // The drawing tools are changed only at design time and after the place for the user's own
        // drawing, so that drawing does not start with a dashed pen.
        u.Line("    Canvas.Pen.Style := psDash;");
        u.Line("    Canvas.Pen.Color := clBlack;");
        // Rectangle fills its inside with the brush; a clear one leaves the user's drawing visible
        // under the frame.
        u.Line("    Canvas.Brush.Style := bsClear;");
        u.Line("    Canvas.Rectangle(0, 0, Width, Height);");
        u.Line("    Canvas.TextOut(4, 4, Name);");
        u.Line("  end;");
        u.Line("end;");
        u.Empty();
    }

    // Every Get function, every Set procedure, the methods that fire events, and the end.
    void AccessorBodies() {
        // Accessor bodies: every Get function, then every Set procedure.
        u.Line(kAccessorBanner);
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty& p = *props.At(i);
            if (plans[i].Get.empty()) continue;
            const std::string_view get = plans[i].Get;
            u.Empty();
            if (p.IsArray)
                u.Line({"Function ", cn, ".", get, "(Index: Integer): ", p.PropType, ";"});
            else
                u.Line({"Function ", cn, ".", get, ": ", p.PropType, ";"});
            u.Line("{var}");
            u.Empty();
            u.Line("begin");
            u.Line("{replace the following line with your own code:}");
            // A Pascal function returns what is assigned to its own name: GetSize gives "GetSize
            // := FSize;", and an array's function adds [Index] to the field.
            u.Line({"  ", get, " := F", p.Name, p.IsArray ? "[Index];" : ";"});
            u.Line("end;");
        }
        for (std::size_t i = 0; i < n; ++i) {
            const TProperty& p = *props.At(i);
            if (plans[i].Set.empty()) continue;
            const std::string_view set = plans[i].Set;
            u.Empty();
            if (p.IsArray)
                u.Line({"Procedure ", cn, ".", set, "(Index: Integer; Value: ", p.PropType, ");"});
            else
                u.Line({"Procedure ", cn, ".", set, "(Value: ", p.PropType, ");"});
            u.Line("{var}");
            u.Empty();
            u.Line("begin");
            u.Line("{replace the following lines with your own code:}");
            // An owned object copies the value into its own; a reference asks the component it points at
            // to tell when it is freed.
            const std::string_view assign = p.IsArray                                    ? "[Index] := Value;"
                                            : plans[i].Holding == THolding::Owned ? ".Assign(Value);"
                                                                                          : " := Value;";
            // With an OnChange, a new value fires it once; an owned object's own OnChange does.
            const std::string_view fire =
                plans[i].Holding == THolding::Owned || !plans[i].FiresChange ? "" : plans.ChangeFire();
            // Comparing serves to fire only on a real change, so without an event to fire the
            // value is simply assigned. For Size with both, the body is "if FSize <> Value then",
            // and inside its begin and end come the assignment and the call that fires the event.
            // Lines inside that block get the deeper indent.
            const bool compare = !fire.empty() && plans[i].Compare;
            const std::string_view in = compare ? "    " : "  ";
            if (compare) {
                u.Line({"  if F", p.Name, p.IsArray ? "[Index]" : "", " <> Value then"});
                u.Line("  begin");
            }
            // The old component is released while the field still points at it; after the
            // assignment it could no longer be reached. The new one is then asked for its
            // notification, which Notification answers by clearing the field. Both calls need the
            // nil test, since a reference may be empty before or after.
            if (plans[i].Holding == THolding::Reference)
                u.Line({in, "if F", p.Name, " <> nil then F", p.Name, ".RemoveFreeNotification(Self);"});
            u.Line({in, "F", p.Name, assign});
            if (plans[i].Holding == THolding::Reference)
                u.Line({in, "if F", p.Name, " <> nil then F", p.Name, ".FreeNotification(Self);"});
            // Comes after the assignment, so that a handler that reads the property sees the new
            // value.
            if (!fire.empty()) u.Line({in, fire, ";"});
            if (compare) u.Line("  end;");
            // The samples go with a Set procedure the user named.
            if (p.IncludeIF && !p.SetFunction.empty()) {
                // The samples are Pascal comments from this brace to the one after the last
                // "end;", so they have no effect until the user takes the braces away. No closing
                // brace may stand between. They reuse assign, so an owned object is shown with
                // Assign and an array with its index.
                u.Line("{----or you may wish to use an IF:");
                u.Line({"  if ((Value ", IfCondition(p.PropType), ")) then"});
                u.Line("  begin");
                u.Line({"    F", p.Name, assign});
                u.Line("  end");
                u.Line("  else");
                u.Line("  begin");
                u.Line("    ShowMessage('Put Rude Message here !')");
                u.Line("  end;}");
            }
            if (p.IncludeCASE && !p.SetFunction.empty()) {
                u.Line("{----or you may wish to use a CASE:");
                u.Line("  case Value of");
                u.Line("    1,2,3: ShowMessage('Too Small !');");
                u.Line({"    4..11:  F", p.Name, assign});
                u.Line("    12: ShowMessage('Too Big !');");
                u.Line("    else");
                u.Line("      ShowMessage('Invalid Value !');");
                u.Line("  end;}");
            }
            u.Line("end;");
        }
        WriteFireMethods(u, cn, props, plans);
        // An owned object reports every change here, including the one that Assign makes in the
        // Set procedure. That is why the Set procedure of an owned object does not fire the event
        // itself: it would fire twice for one assignment.
        for (const PropertyPlan& plan : plans) {
            if (plan.ChangeHandler().empty()) continue;
            u.Empty();
            u.Line({"procedure ", cn, ".", plan.ChangeHandler(), "(Sender: TObject);"});
            u.Line("{the object changed its contents: the component has changed}");
            u.Line("begin");
            u.Line({"  ", plans.ChangeFire(), ";"});
            u.Line("end;");
        }
        u.Empty();
        u.Empty();
        u.Line("end.");
    }

    // The references here and below point into the caller's objects, which must outlive the
    // writer.
    const UnitHeader& header;
    std::size_t propertyCount;
    Clock& clock;
    const TargetRow& row;
    // The year is read once, before any clock text.
    const std::string year;
    const std::string& cn;
    const std::string unitName;
    const TPropertyList& props;
    const TNewTypeList& types;
    const bool designTimeHere;
    const std::string ancestorUnit;
    const std::vector<std::string>& published;
    // Stays empty when the caller gave plans; plans then refers to the caller's object, otherwise
    // to this one. A copied writer would still refer to the plans of the first.
    const PropertyPlans ownPlans;
    const PropertyPlans& plans;
    const std::size_t n;
    // Worked out once in the constructor and only read by the sections, so that a declaration and
    // its body always decide alike.
    bool anyEmptyString = false, anyZero = false, anyLoop = false, anyPublic = false, defines = false;
    bool paints = false, keepsCaption = false;
    UnitText u;
};

std::string WriteUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                      Clock& clock, const UnitSink* sink, std::size_t chunkBytes, const TargetRow& row,
                      const PropertyPlans* plans = nullptr) {
    return UnitWriter(header, description, propertyCount, clock, sink, chunkBytes, row, plans).Write();
}

std::string WriteRegistrationUnit(const UnitHeader& header, const TargetRow& row, std::string_view sourceFileStem) {
    const std::string& cn = header.ComponentName;
    const std::string unitName = UnitNameOf(cn);
    // Small enough to be collected whole: there is no sink, and the chunk size then plays no part.
    UnitText u(4096, nullptr, 0);
    u.Line({"unit ", RegistrationUnitName(unitName), ";"});
    u.Empty();
    if (!row.ModeLine.empty()) {
        u.Line(row.ModeLine);
        u.Empty();
    }
    u.Line({"{--- Registration of ", cn, " in the IDE, generated by Wrenfold version 1.0 ---}"});
    u.Empty();
    u.Line("interface");
    u.Empty();
    u.Line("uses");
    std::string uses = UsesLine(row.RegistrationUnits);
    // The semicolon that UsesLine put at the end becomes a comma, so that the component's unit can
    // close the list: "  A, B;" turns into "  A, B, MyLight;". That unit is needed for the class
    // that Register names and the editor casts to.
    uses.back() = ',';
    u.Line({uses, " ", unitName, ";"});
    u.Empty();
    u.Line("procedure Register;");
    u.Empty();
    u.Line("implementation");
    u.Empty();
    const std::string iconFile = IconFileName(row, unitName, sourceFileStem);
    WriteIconImplementationLine(u, header, row, iconFile);
    WriteEditorClassAndRegister(u, header, row, iconFile);
    u.Line(kAboutBanner);
    // ShowAbout itself stays in the component's unit, where it is public, so the editor can call
    // it from here.
    WriteEditorBodies(u, cn);
    u.Line(kEndAboutBanner);
    u.Empty();
    u.Line("end.");
    return u.Take();
}

}  // namespace

// Drops the first character, whatever it is, and keeps at most 99 of the rest: TMyLight gives
// MyLight. A name of fewer than two characters gives an empty unit name.
std::string UnitNameOf(std::string_view componentName) {
    return componentName.size() < 2 ? std::string() : std::string(componentName.substr(1, 99));
}

// An empty result means that there is nothing to warn about. Case is ignored, so mylight and
// MyLight count as equal.
std::string UnitFileNameWarning(std::string_view fileStem, std::string_view unitName) {
    if (Lower(fileStem) == Lower(unitName)) return {};
    return "The file name \"" + std::string(fileStem) + "\" differs from the unit name \"" + std::string(unitName) +
           "\": the compilers look for the unit " + std::string(unitName) + " in " + std::string(unitName) + ".pas.";
}

std::string RegistrationUnitName(std::string_view unitName) {
    return std::string(unitName) + "Reg";
}

// Returns an empty text when the target has no registration units; GenerateUnit then puts the
// editor and Register into the component's unit, so exactly one of the two units holds them.
std::string GenerateRegistrationUnit(const UnitHeader& header, Target target, std::string_view sourceFileStem) {
    const TargetRow& row = RowOf(target);
    if (row.RegistrationUnits.empty()) return {};
    return WriteRegistrationUnit(header, row, sourceFileStem);
}

// The result is Windows-1252 whatever the target; EncodeForTarget turns it into the bytes of the
// file.
std::string GenerateUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                         Clock& clock, Target target) {
    return WriteUnit(header, description, propertyCount, clock, nullptr, 0, RowOf(target));
}

// The sink gets the file's final bytes, already converted where the target uses UTF-8. A null
// plans makes the writer work out its own.
void GenerateUnitTo(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                    Clock& clock, const UnitSink& sink, std::size_t chunkBytes, Target target,
                    const PropertyPlans* plans) {
    const TargetRow& row = RowOf(target);
    if (!row.Utf8) {
        WriteUnit(header, description, propertyCount, clock, &sink, chunkBytes, row, plans);
        return;
    }
    // Pieces are whole lines, and the conversion goes byte by byte: each converts on its own.
    const UnitSink encoded = [&sink](std::string_view piece) { sink(AnsiToUtf8(piece)); };
    // The writer keeps only a pointer to encoded, which lives until this call is over. chunkBytes
    // counts bytes before the conversion, so the pieces that reach the caller's sink can be
    // somewhat longer.
    WriteUnit(header, description, propertyCount, clock, &encoded, chunkBytes, row, plans);
}

}  // namespace wfold
