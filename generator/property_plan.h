// How the class of a unit declares each property: its accessors (given or made), whether it is
// published, and what keeps its value through streaming. Shared by the unit writer and the checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "model/holding.h"

namespace wfold {

// How one property is declared: its accessors (given or made here), where it stands, and what keeps
// its value through streaming.
struct PropertyPlan {
    std::string_view Get, Set;  // "" reads or writes the field
    std::string MadeGet, MadeSet;
    std::string WhyPublic;  // "" when published
    bool Directive = false;
    bool KeepEmpty = false;
    std::string StoredFunction;  // the Is<Name>Stored function, when the row keeps values with one
    // A member the ancestor already declares: re-published ("property Font;"), with no field and
    // no accessors of its own.
    bool Republish = false;
    // How a Component or Class type is held (model/holding.h); an owned object's class to create;
    // an event of the well-known table, its fire method (none when TControl or TWinControl has one
    // of that name, or the name is taken).
    THolding Holding = THolding::Value;
    std::string CreateClass;
    const TWellKnownType* Event = nullptr;
    std::string FireMethod;
    // The built-in type the property's type stands for, through the description's aliases and in
    // any case, as BuiltInTypes spells it ("Double"); "" for any other type.
    std::string_view BaseType;
    // With an OnChange event: the method that fires it. The Set procedure of a plain value or a
    // reference calls it after it stores a value that differs from the old one (Compare: the two
    // can be compared with "<>"; a record or an array cannot, and its Set procedure fires on every
    // store). An owned object that has an OnChange of its own fires it through ChangeHandler, the
    // method hooked to that OnChange; its Set procedure (Assign) fires nothing more.
    std::string ChangeFire;
    bool Compare = true;
    std::string ChangeHandler;
};

// The plan of every property of `d`, in order. A name the unit makes (Get<Name>, Is<Name>Stored,
// Do<Name>, ...) is left out when the description already uses it, in any case; with `everyName` it
// is made all the same: the names the unit would want.
// `nameTaken`, when given, is set when a name the unit wants was found taken: until then the plans
// are also those with `everyName`.
std::vector<PropertyPlan> PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                                         bool everyName = false, bool* nameTaken = nullptr);

// The plans the unit writer follows, made once for both the checks and the writer of a run. When
// no name the unit wants was taken they are also the plans of every name the checks compare.
struct UnitPlans {
    std::vector<PropertyPlan> Properties;
    bool NameTaken = false;
};
UnitPlans PlanUnit(const UnitHeader& header, const TDescription& description, Target target);

// A method the unit makes for a property: the Get function or Set procedure of an array property,
// of an owned object or of a reference; the stored function that keeps '' or 0; the method that
// fires an event; the streaming methods that keep '' and 0 (named after the first property that
// needs them). The texts view the plans and the description they were made from.
struct MadeMember {
    std::string_view Name;
    std::string_view Property;
    std::string_view What;  // "Get function", "stored function", ...
};

// Every method the unit makes, by the name it wants (`plans` made with every name). A wanted name
// that the description already uses, in any case, is not made: the unit then lacks the method.
std::vector<MadeMember> MadeMembers(const TDescription& description, const std::vector<PropertyPlan>& plans,
                                    const TargetRow& row);

// The descendants of TGraphicControl and TCustomControl (in the target's ancestor table) paint
// themselves: the unit writes a Paint method for the user to fill, which shows the component at
// design time. A class the table does not know is taken to paint nothing.
bool PaintsItself(std::string_view ancestor, ClassLibrary library);

// The unit the ancestor needs in the uses clause: its unit in the library's ancestor table, else the
// unit the description gives for it (empty: none).
std::string_view AncestorUnit(std::string_view ancestor, const TDescription& d, ClassLibrary library);

// The properties of the class that a designer sets to the component's name when it is dropped,
// unless the component's ControlStyle leaves out csSetCaption.
bool IsCaptionMember(std::string_view name);

}  // namespace wfold
