#include "generator/property_plan.h"

#include <cstdint>
#include <unordered_set>

#include "generator/pascal_text.h"

namespace wfold {

namespace {

bool ReadWhole(std::string_view text, long long& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = negative ? -v : v;
    return true;
}

// The ordinals of an enumeration's members ("Dogs, Cats" or "a = 1, b = 5").
struct Ordinals {
    bool Known = false;        // every ordinal could be read
    bool ExplicitValues = false;
    long long Low = 0, High = -1;
};

Ordinals EnumerationOrdinals(std::string_view definition) {
    Ordinals o;
    o.Known = true;
    long long next = 0;
    bool first = true;
    while (!definition.empty()) {
        const std::string_view member = SplitAt(definition, ",");
        long long value = next;
        if (const auto eq = member.find('='); eq != std::string_view::npos) {
            o.ExplicitValues = true;
            if (!ReadWhole(member.substr(eq + 1), value)) o.Known = false;
        }
        if (first || value < o.Low) o.Low = value;
        if (first || value > o.High) o.High = value;
        first = false;
        next = value + 1;
    }
    return o;
}

// The elements a set can hold, as far as the description tells.
struct SetBase {
    enum Kind : std::uint8_t { Unknown, Characters, Range } What = Unknown;
    long long Low = 0, High = 0;
    const TNewType* Enumeration = nullptr;  // the user's enumeration the set is made of
};

SetBase SetBaseOf(std::string_view base, const TNewTypeList& types, int depth = 0) {
    base = Trim(base);
    const std::string lower = Lower(base);
    auto range = [](long long low, long long high) { return SetBase{SetBase::Range, low, high, nullptr}; };
    if (lower == "char" || lower == "ansichar" || lower == "widechar") return {SetBase::Characters};
    if (lower == "boolean") return range(0, 1);
    if (lower == "byte") return range(0, 255);
    if (lower == "shortint") return range(-128, 127);
    if (lower == "word" || lower == "smallint") return range(lower == "word" ? 0 : -32768, 65535);
    if (base.size() >= 2 && base.front() == '(' && base.back() == ')') {
        const Ordinals o = EnumerationOrdinals(base.substr(1, base.size() - 2));
        return o.Known ? range(o.Low, o.High) : SetBase{};
    }
    if (const auto dots = base.find(".."); dots != std::string_view::npos) {
        const std::string_view low = Trim(base.substr(0, dots)), high = Trim(base.substr(dots + 2));
        if (!low.empty() && (low[0] == '\'' || low[0] == '#')) return {SetBase::Characters};
        long long l = 0, h = 0;
        if (ReadWhole(low, l) && ReadWhole(high, h)) return range(l, h);
        return {};
    }
    const TNewType* t = FindNewType(std::string(base), &types);
    if (t == nullptr || depth > 8) return {};
    if (t->Kind == TNewTypeKind::ntEnumerated) {
        const Ordinals o = EnumerationOrdinals(t->Definition);
        if (!o.Known) return {};
        SetBase b = range(o.Low, o.High);
        b.Enumeration = t;
        return b;
    }
    if (t->Kind == TNewTypeKind::ntSomethingElse) return SetBaseOf(t->Definition, types, depth + 1);
    return {};
}

std::string SetProblem(std::string_view base, const TNewTypeList& types) {
    const SetBase b = SetBaseOf(base, types);
    if (b.What == SetBase::Characters) return "sets of characters cannot be published";
    if (b.What == SetBase::Range && (b.Low < 0 || b.High > 31))
        return "sets over ordinals outside 0..31 cannot be published";
    return {};
}

std::string TypeProblem(std::string_view type, const TNewTypeList& types, const TargetRow& row, int depth) {
    type = Trim(type);
    const std::string lower = Lower(type);
    if (lower == "pointer") return "Pointer properties cannot be published";
    if (lower.starts_with("^")) return "pointer types cannot be published";
    const std::string_view unpacked =
        lower.starts_with("packed ") ? Trim(std::string_view(lower).substr(7)) : std::string_view(lower);
    if (unpacked.starts_with("array")) return "array types cannot be published";
    if (unpacked.starts_with("record")) return "record types cannot be published";
    if (lower.starts_with("set of")) return SetProblem(type.substr(6), types);
    const TNewType* t = FindNewType(std::string(type), &types);
    if (t == nullptr || depth > 8) return {};
    switch (t->Kind) {
        case TNewTypeKind::ntRecord:
            return "record types cannot be published";
        case TNewTypeKind::ntSet:
            return SetProblem(t->Definition, types);
        case TNewTypeKind::ntEnumerated:
            if (!row.PublishesValuedEnumerations && EnumerationOrdinals(t->Definition).ExplicitValues)
                return "enumerations with explicit values have no type information in Delphi";
            return {};
        case TNewTypeKind::ntSomethingElse:
            return TypeProblem(t->Definition, types, row, depth + 1);
        case TNewTypeKind::ntComponent:
            return {};
    }
    return {};
}

// A real type: a number the default directive cannot give.
bool IsRealType(std::string_view type) {
    return IsNumericType(type) && !IsDefaultableType(type);
}

// Whether a published property takes the default directive: the defaultable built-in types, the
// user's enumerations and sets of them that fit the directive (ordinals 0..31).
bool TakesDefaultDirective(const TProperty& p, const TNewTypeList& types) {
    if (p.DefaultValue.empty() || p.IsArray) return false;
    if (IsDefaultableType(p.PropType)) return true;
    const TNewType* t = FindNewType(p.PropType, &types);
    if (t == nullptr) return false;
    if (t->Kind == TNewTypeKind::ntEnumerated) return true;
    if (t->Kind != TNewTypeKind::ntSet) return false;
    const SetBase b = SetBaseOf(t->Definition, types);
    return b.Enumeration != nullptr && b.Low >= 0 && b.High <= 31;
}

ClassLibrary LibraryOf(const TargetRow& row) {
    return row.Library;
}

// The plan of a re-published ancestor member or of a Component or Class type held otherwise than as
// a plain value; false for every other property. Such a property is published, takes no stored
// function and keeps nothing through DefineProperties. An owned object and a reference always have
// a Set procedure (the user's, or Set<Name>); an event is read and written through its field.
template <class MakeName>
bool PlanHolding(const TProperty& p, PropertyPlan& plan, const TDescription& d, const TargetRow& row,
                 std::string_view ancestor, MakeName& make) {
    if (p.IsArray) return false;
    if (AncestorDeclares(ancestor, p.Name, LibraryOf(row))) {
        // Planned as any property of its type (default directive, what keeps '' and 0), then its own
        // accessors dropped (RepublishAncestorMembers).
        plan.Republish = true;
        return false;
    }
    const TNewType* t = FindNewType(p.PropType, &d.NewTypeList);
    if (t == nullptr || t->Kind != TNewTypeKind::ntComponent || t->Holding == THolding::Value) return false;
    plan.Holding = t->Holding;
    if (t->Holding == THolding::Event) {
        const TWellKnownType* known = FindWellKnownType(t->Name);
        if (known != nullptr && known->Holding == THolding::Event) {
            plan.Event = known;
            if (const std::string name = FireMethodName(p.Name); !ControlHasMethod(name)) plan.FireMethod = make(name);
        }
        return true;
    }
    if (t->Holding == THolding::Owned) plan.CreateClass = t->CreateClass.empty() ? t->Name : t->CreateClass;
    plan.Get = p.GetFunction;
    if (p.SetFunction.empty()) plan.MadeSet = make("Set" + p.Name);
    plan.Set = p.SetFunction.empty() ? std::string_view(plan.MadeSet) : std::string_view(p.SetFunction);
    return true;
}

constexpr std::string_view kStoredPrefix = "Is";
constexpr std::string_view kStoredSuffix = "Stored";

// A re-published member has no field and no accessors of its own, and is always published.
void RepublishAncestorMembers(std::vector<PropertyPlan>& plans) {
    for (PropertyPlan& plan : plans) {
        if (!plan.Republish) continue;
        plan.Get = plan.Set = {};
        plan.MadeGet.clear();
        plan.MadeSet.clear();
        plan.WhyPublic.clear();
    }
}

}  // namespace

std::vector<PropertyPlan> PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                                         bool everyName) {
    const auto& props = d.PropertyList;
    // Names of the class's members, as the compiler compares them: a name made here must be new.
    std::unordered_set<std::string> taken = {"about", "fabout", "showabout", "create", "destroy",
                                             "defineproperties", "writeemptystring", "writezero"};
    for (const auto& p : props) {
        taken.insert(Lower(p->Name));
        taken.insert("f" + Lower(p->Name));
        if (!p->GetFunction.empty()) taken.insert(Lower(p->GetFunction));
        if (!p->SetFunction.empty()) taken.insert(Lower(p->SetFunction));
    }
    auto make = [&taken, everyName](std::string name) {
        return taken.insert(Lower(name)).second || everyName ? name : std::string();
    };
    std::vector<PropertyPlan> plans(props.Count());
    for (std::size_t i = 0; i < props.Count(); ++i) {
        const TProperty& p = *props.At(i);
        PropertyPlan& plan = plans[i];
        if (PlanHolding(p, plan, d, row, ancestor, make)) continue;
        // An indexed property cannot read or write its array field directly: it always has both.
        if (p.IsArray && p.GetFunction.empty()) plan.MadeGet = make("Get" + p.Name);
        if (p.IsArray && p.SetFunction.empty()) plan.MadeSet = make("Set" + p.Name);
        plan.Get = p.GetFunction.empty() ? std::string_view(plan.MadeGet) : std::string_view(p.GetFunction);
        plan.Set = p.SetFunction.empty() ? std::string_view(plan.MadeSet) : std::string_view(p.SetFunction);
        plan.WhyPublic = WhyNotPublished(p, d.NewTypeList, row.Id);
        if (!plan.WhyPublic.empty()) continue;
        plan.Directive = TakesDefaultDirective(p, d.NewTypeList);
        plan.KeepEmpty = !p.DefaultValue.empty() && (IsStringType(p.PropType) || IsRealType(p.PropType));
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::StoredFunction) {
            plan.StoredFunction = make(std::string(kStoredPrefix) + p.Name + std::string(kStoredSuffix));
            plan.KeepEmpty = !plan.StoredFunction.empty();
        }
    }
    RepublishAncestorMembers(plans);
    return plans;
}

bool IsControlAncestor(std::string_view ancestor) {
    const std::string a = Lower(Trim(ancestor));
    return a == "tcontrol" || a == "tgraphiccontrol" || a == "twincontrol" || a == "tcustomcontrol";
}

DeclarationPlan PlanDeclarations(const UnitHeader& header, const TDescription& description, Target target) {
    const TargetRow& row = RowOf(target);
    const std::vector<PropertyPlan> plans = PlanProperties(description, row, header.AncestorName, true);
    DeclarationPlan out;
    bool anyEmptyString = false, anyZero = false;
    std::string emptyStringFor, zeroFor;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PropertyPlan& plan = plans[i];
        const TProperty& p = *description.PropertyList.At(i);
        out.WhyPublic.push_back(plan.WhyPublic);
        auto made = [&](const std::string& name, std::string_view what) {
            if (!name.empty()) out.Made.push_back({name, p.Name, what});
        };
        made(plan.MadeGet, "Get function");
        made(plan.MadeSet, "Set procedure");
        made(plan.StoredFunction, "stored function");
        made(plan.FireMethod, "method that fires the event");
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::DefineProperties) {
            if (IsStringType(p.PropType) && !anyEmptyString) {
                anyEmptyString = true;
                emptyStringFor = p.Name;
            } else if (!IsStringType(p.PropType) && !anyZero) {
                anyZero = true;
                zeroFor = p.Name;
            }
        }
    }
    if (anyEmptyString || anyZero)
        out.Made.push_back({"DefineProperties", anyEmptyString ? emptyStringFor : zeroFor, "streaming method"});
    if (anyEmptyString) out.Made.push_back({"WriteEmptyString", emptyStringFor, "streaming method"});
    if (anyZero) out.Made.push_back({"WriteZero", zeroFor, "streaming method"});
    return out;
}

std::string WhyNotPublished(const TProperty& property, const TNewTypeList& types, Target target) {
    if (property.IsArray) return "array properties cannot be published";
    const TargetRow& row = RowOf(target);
    if (!row.PublishesCompThroughMethods && Lower(Trim(property.PropType)) == "comp" &&
        !(property.GetFunction.empty() && property.SetFunction.empty()))
        return "Comp properties are published only when read and written through the field";
    return TypeProblem(property.PropType, types, row, 0);
}

}  // namespace wfold
