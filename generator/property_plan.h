// How the class of a unit declares each property: its accessors (given or made), whether it is
// published, and what keeps its value through streaming. Shared by the unit writer and the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "generator/pascal_text.h"
#include "model/holding.h"

namespace wfold {

// Whether the property has a default value: a default field that is empty or holds only blanks gives
// none.
inline bool HasDefault(const TProperty& p) {
    return !Trim(p.DefaultValue).empty();
}

// Why a property is declared under public: one of a few fixed lines (ProblemText).
enum class PublishProblem : std::uint8_t {
    None,
    ArrayProperty,
    CompThroughMethods,
    PointerType,
    ArrayType,
    RecordType,
    PointerProperty,
    ValuedEnumeration,
    CharacterSet,
    WideSet,
};
// "array properties cannot be published", ...; "" for None.
std::string_view ProblemText(PublishProblem problem);

// How one property is declared: its accessors (given or made here), where it stands, and what keeps
// its value through streaming. A plan is small: its texts view the description, fixed words, or the
// names its PropertyPlans made.
struct PropertyPlan {
    std::string_view Get, Set;  // "" reads or writes the field
    // How a Component or Class type is held (model/holding.h); an owned object's class to create
    // (the description's text); an event of the well-known table.
    std::string_view CreateClass;
    const TWellKnownType* Event = nullptr;
    // The one method besides Get and Set that the unit makes for the property, by its holding: a
    // value's stored function, an event's fire method, an owned object's change handler. Read it
    // through those three.
    std::string_view Method;
    THolding Holding = THolding::Value;
    PublishProblem Why = PublishProblem::None;
    // The built-in type the property's type stands for, as a place in BuiltInTypes (kNoBase: any
    // other type).
    static constexpr std::uint8_t kNoBase = 0xFF;
    std::uint8_t Base = kNoBase;
    // Get and Set are names the unit makes (not the description's).
    bool MadeGet : 1 = false;
    bool MadeSet : 1 = false;
    bool Directive : 1 = false;
    bool KeepEmpty : 1 = false;
    // A member the ancestor already declares: re-published ("property Font;"), with no field and
    // no accessors of its own.
    bool Republish : 1 = false;
    // With an OnChange event: the Set procedure of a plain value or a reference calls the method
    // that fires it (PropertyPlans::ChangeFire) after it stores a value that differs from the old
    // one (Compare: the two can be compared with "<>"; a record or an array cannot, and its Set
    // procedure fires on every store). An owned object that has an OnChange of its own fires it
    // through ChangeHandler, the method hooked to that OnChange; its Set procedure (Assign) fires
    // nothing more.
    bool FiresChange : 1 = false;
    bool Compare : 1 = true;

    std::string_view WhyPublic() const { return ProblemText(Why); }  // "" when published
    // Whether the built-in type the property's type stands for (Base) is a string type: what keeps
    // an empty value keeps '', else 0.
    bool TextBase() const;
    // The Is<Name>Stored function, when the row keeps values with one.
    std::string_view StoredFunction() const {
        return Holding == THolding::Value ? Method : std::string_view();
    }
    // An event's fire method (none when TControl or TWinControl has one of that name, or the name
    // is taken).
    std::string_view FireMethod() const { return Holding == THolding::Event ? Method : std::string_view(); }
    std::string_view ChangeHandler() const {
        return Holding == THolding::Owned ? Method : std::string_view();
    }
};

class PropertyPlans;

// The plan of every property of `d`, in order. A name the unit makes (Get<Name>, Is<Name>Stored,
// Do<Name>, ...) is left out when the description already uses it, in any case; with `everyName` it
// is made all the same: the names the unit would want.
// `nameTaken`, when given, is set when a name the unit wants was found taken: until then the plans
// are also those with `everyName`. The plans view `d`, which must outlive them.
PropertyPlans PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                             bool everyName = false, bool* nameTaken = nullptr);

// The plans of a description's properties, in order, with the names the unit makes, which the
// plans view: they hold as long as this lives, wherever it is moved (the names stay where they
// were made). Not copied: a copy's plans would view the names of the original.
class PropertyPlans {
public:
    PropertyPlans() = default;
    PropertyPlans(PropertyPlans&&) noexcept = default;
    PropertyPlans& operator=(PropertyPlans&&) noexcept = default;
    PropertyPlans(const PropertyPlans&) = delete;
    PropertyPlans& operator=(const PropertyPlans&) = delete;

    std::size_t size() const { return plans_.size(); }
    bool empty() const { return plans_.empty(); }
    const PropertyPlan& operator[](std::size_t i) const { return plans_[i]; }
    const PropertyPlan* begin() const { return plans_.data(); }
    const PropertyPlan* end() const { return plans_.data() + plans_.size(); }

    // The method that fires the OnChange event, which the plans with FiresChange call; "" when
    // there is none.
    std::string_view ChangeFire() const { return changeFire_; }
    // The bytes held for the names the unit makes.
    std::size_t NameBytes() const { return held_; }

private:
    friend PropertyPlans PlanProperties(const TDescription&, const TargetRow&, std::string_view, bool, bool*);

    // A copy of the name among the names made, which stays where it is.
    std::string_view Keep(const NameKey& name);

    std::vector<PropertyPlan> plans_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    std::size_t room_ = 0, held_ = 0;
    std::string_view changeFire_;
};

// The plans the unit writer follows, made once for both the checks and the writer of a run. When
// no name the unit wants was taken they are also the plans of every name the checks compare.
struct UnitPlans {
    PropertyPlans Properties;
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
std::vector<MadeMember> MadeMembers(const TDescription& description, const PropertyPlans& plans,
                                    const TargetRow& row);

// The members the ancestor declares (AncestorDeclares), found in constant time: the ancestor table
// is read once for all the properties.
class AncestorMembers {
public:
    AncestorMembers(std::string_view ancestor, ClassLibrary library);
    bool Declares(std::string_view member) const { return names_.Find({Trim(member)}) != nullptr; }

private:
    struct ViewKey {
        NameKey operator()(std::string_view name) const { return {name}; }
    };
    NameTable<std::string_view, ViewKey> names_;
};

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
