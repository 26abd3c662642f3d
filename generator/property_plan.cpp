#include "generator/property_plan.h"

#include <cstdint>
#include <unordered_set>

#include "generator/pascal_text.h"
#include "model/type_index.h"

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

SetBase SetBaseOf(std::string_view base, const TypeIndex& types, int depth = 0) {
    auto range = [](long long low, long long high) { return SetBase{SetBase::Range, low, high, nullptr}; };
    base = Trim(base);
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
    const ResolvedType r = types.Resolve(base);
    if (r.Cycle) return {};
    const TNewType* t = r.Type;
    if (t == nullptr) {
        const std::string lower = Lower(r.Name);
        if (lower == "char" || lower == "ansichar" || lower == "widechar") return {SetBase::Characters};
        if (lower == "boolean") return range(0, 1);
        if (lower == "byte") return range(0, 255);
        if (lower == "shortint") return range(-128, 127);
        if (lower == "word" || lower == "smallint") return range(lower == "word" ? 0 : -32768, 65535);
        return {};
    }
    if (depth > 8) return {};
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

std::string SetProblem(std::string_view base, const TypeIndex& types) {
    const SetBase b = SetBaseOf(base, types);
    if (b.What == SetBase::Characters) return "sets of characters cannot be published";
    if (b.What == SetBase::Range && (b.Low < 0 || b.High > 31))
        return "sets over ordinals outside 0..31 cannot be published";
    return {};
}

std::string TypeProblem(std::string_view type, const TypeIndex& types, const TargetRow& row, int depth) {
    type = Trim(type);
    const std::string lower = Lower(type);
    if (lower.starts_with("^")) return "pointer types cannot be published";
    const std::string_view unpacked =
        lower.starts_with("packed ") ? Trim(std::string_view(lower).substr(7)) : std::string_view(lower);
    if (unpacked.starts_with("array")) return "array types cannot be published";
    if (unpacked.starts_with("record")) return "record types cannot be published";
    if (lower.starts_with("set of")) return SetProblem(type.substr(6), types);
    const ResolvedType r = types.Resolve(type);
    if (r.BuiltIn == "Pointer") return "Pointer properties cannot be published";
    const TNewType* t = r.Type;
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

std::string WhyNotPublished(const TProperty& property, const TypeIndex& types, const TargetRow& row) {
    if (property.IsArray) return "array properties cannot be published";
    if (!row.PublishesCompThroughMethods && types.Resolve(property.PropType).BuiltIn == "Comp" &&
        !(property.GetFunction.empty() && property.SetFunction.empty()))
        return "Comp properties are published only when read and written through the field";
    return TypeProblem(property.PropType, types, row, 0);
}

// A real type: a number the default directive cannot give.
bool IsRealType(std::string_view type) {
    return IsNumericType(type) && !IsDefaultableType(type);
}

// Whether a published property takes the default directive: the defaultable built-in types (by
// their exact names, or at the end of an alias), the user's enumerations and sets of them that fit
// the directive (ordinals 0..31).
bool TakesDefaultDirective(const TProperty& p, const ResolvedType& r, const TypeIndex& types) {
    if (p.DefaultValue.empty() || p.IsArray) return false;
    if (IsDefaultableType(p.PropType)) return true;
    if (r.ViaAlias && IsDefaultableType(r.BuiltIn)) return true;
    const TNewType* t = r.Type;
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
bool PlanHolding(const TProperty& p, PropertyPlan& plan, const ResolvedType& r, const TargetRow& row,
                 std::string_view ancestor, MakeName& make) {
    if (p.IsArray) return false;
    if (AncestorDeclares(ancestor, p.Name, LibraryOf(row))) {
        // Planned as any property of its type (default directive, what keeps '' and 0), then its own
        // accessors dropped (RepublishAncestorMembers).
        plan.Republish = true;
        return false;
    }
    const TNewType* t = r.Type;
    if (t == nullptr || t->Kind != TNewTypeKind::ntComponent || t->Holding == THolding::Value) return false;
    plan.Holding = t->Holding;
    if (t->Holding == THolding::Event) {
        const TWellKnownType* known = FindWellKnownType(t->Name);
        if (known != nullptr && known->Holding == THolding::Event) {
            plan.Event = known;
            // "Do" and the event's name, or its end: the key views the property's name.
            if (const std::string name = FireMethodName(p.Name); !ControlHasMethod(name))
                plan.FireMethod = make({"Do", std::string_view(p.Name).substr(p.Name.size() + 2 - name.size())});
        }
        return true;
    }
    if (t->Holding == THolding::Owned) plan.CreateClass = t->CreateClass.empty() ? t->Name : t->CreateClass;
    plan.Get = p.GetFunction;
    if (p.SetFunction.empty()) plan.MadeSet = make({"Set", p.Name});
    plan.Set = p.SetFunction.empty() ? std::string_view(plan.MadeSet) : std::string_view(p.SetFunction);
    return true;
}

// Whether a Set procedure can tell a new value from the old one with "<>": records, arrays and
// procedure types cannot be compared so.
bool CanCompare(const ResolvedType& r) {
    if (r.Cycle) return false;
    if (r.Type != nullptr && r.Type->Kind == TNewTypeKind::ntRecord) return false;
    const std::string text = Lower(r.Type != nullptr && r.Type->Kind == TNewTypeKind::ntSomethingElse
                                       ? Trim(r.Type->Definition)
                                       : r.Type != nullptr ? std::string_view() : r.Name);
    for (std::string_view word : {"array", "packed", "record", "procedure", "function", "reference", "file"})
        if (text.starts_with(word)) return false;
    return true;
}

// The property that is an OnChange event with no parameters but Sender (a TNotifyEvent), held as
// an event: when it has a fire method, every real change of the component fires it.
bool IsChangeEvent(const TProperty& p, const ResolvedType& r) {
    if (p.IsArray || Lower(p.Name) != "onchange" || r.Type == nullptr) return false;
    if (r.Type->Kind != TNewTypeKind::ntComponent || r.Type->Holding != THolding::Event) return false;
    const TWellKnownType* known = FindWellKnownType(r.Type->Name);
    return known != nullptr && known->Holding == THolding::Event && known->Parameters.empty();
}

// An owned object of a well-known class that has an OnChange, created as that class.
bool HasOwnOnChange(const PropertyPlan& plan, const ResolvedType& r) {
    if (plan.Holding != THolding::Owned || r.Type == nullptr) return false;
    const TWellKnownType* known = FindWellKnownType(r.Type->Name);
    if (known == nullptr || !known->HasOnChange) return false;
    return Lower(plan.CreateClass) == Lower(known->CreateClass.empty() ? known->Name : known->CreateClass);
}

constexpr std::string_view kStoredPrefix = "Is";
constexpr std::string_view kStoredSuffix = "Stored";

// Whether a name could be one the unit makes for a property: Get<Name>, Set<Name>,
// Is<Name>Stored, Do<Name> or <Name>Changed, in any case.
bool CouldBeMade(const NameKey& key) {
    const std::size_t size = key.Size();
    // The letter at `i` of the whole name, in lower case.
    auto at = [&key](std::size_t i) {
        for (std::string_view piece : {key.Head, key.Body, key.Tail}) {
            if (i < piece.size()) {
                const char c = piece[i];
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            i -= piece.size();
        }
        return '\0';
    };
    auto startsWith = [&](std::string_view head) {
        if (size <= head.size()) return false;
        for (std::size_t i = 0; i < head.size(); ++i)
            if (at(i) != head[i]) return false;
        return true;
    };
    for (std::string_view head : {"get", "set", "is", "do"})
        if (startsWith(head)) return true;
    constexpr std::string_view tail = "changed";
    if (size < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (at(size - tail.size() + i) != tail[i]) return false;
    return true;
}

struct SameKey {
    const NameKey& operator()(const NameKey& key) const { return key; }
};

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
                                         bool everyName, bool* nameTaken) {
    const auto& props = d.PropertyList;
    // Names of the class's members, as the compiler compares them: a name made here must be new.
    // Only a name that could be one of those made can take one: the description's other names are
    // left out of the table, which keeps it small.
    NameTable<NameKey, SameKey> taken(16 + props.Count());
    for (std::string_view fixed : {"About", "FAbout", "ShowAbout", "Create", "Destroy", "DefineProperties",
                                   "WriteEmptyString", "WriteZero"})
        taken.Insert({fixed}, {fixed});
    auto take = [&taken](const NameKey& name) {
        if (CouldBeMade(name)) taken.Insert(name, name);
    };
    for (const auto& p : props) {
        take({p->Name});
        take({"F", p->Name});
        if (!p->GetFunction.empty()) take({p->GetFunction});
        if (!p->SetFunction.empty()) take({p->SetFunction});
    }
    // The pieces of a name viewed by the key stay: the description's names and fixed words.
    auto make = [&taken, everyName, nameTaken](const NameKey& name) {
        if (taken.Insert(name, name) == nullptr) return name.Text();
        if (nameTaken) *nameTaken = true;
        return everyName ? name.Text() : std::string();
    };
    const TypeIndex types(d.NewTypeList);
    std::vector<PropertyPlan> plans(props.Count());
    long changeEvent = -1;                      // the OnChange event, if any
    std::vector<bool> hooks(props.Count());     // owned objects whose OnChange can be hooked
    for (std::size_t i = 0; i < props.Count(); ++i) {
        const TProperty& p = *props.At(i);
        PropertyPlan& plan = plans[i];
        const ResolvedType type = types.Resolve(p.PropType);
        plan.BaseType = type.BuiltIn;
        plan.Compare = CanCompare(type);
        if (changeEvent < 0 && IsChangeEvent(p, type)) changeEvent = static_cast<long>(i);
        if (PlanHolding(p, plan, type, row, ancestor, make)) {
            hooks[i] = HasOwnOnChange(plan, type);
            continue;
        }
        // An indexed property cannot read or write its array field directly: it always has both.
        if (p.IsArray && p.GetFunction.empty()) plan.MadeGet = make({"Get", p.Name});
        if (p.IsArray && p.SetFunction.empty()) plan.MadeSet = make({"Set", p.Name});
        plan.Get = p.GetFunction.empty() ? std::string_view(plan.MadeGet) : std::string_view(p.GetFunction);
        plan.Set = p.SetFunction.empty() ? std::string_view(plan.MadeSet) : std::string_view(p.SetFunction);
        plan.WhyPublic = WhyNotPublished(p, types, row);
        if (!plan.WhyPublic.empty()) continue;
        plan.Directive = TakesDefaultDirective(p, type, types);
        plan.KeepEmpty = !p.DefaultValue.empty() && (IsStringType(type.BuiltIn) || IsRealType(type.BuiltIn));
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::StoredFunction) {
            plan.StoredFunction = make({kStoredPrefix, p.Name, kStoredSuffix});
            plan.KeepEmpty = !plan.StoredFunction.empty();
        }
    }
    RepublishAncestorMembers(plans);
    if (changeEvent >= 0 && !plans[changeEvent].FireMethod.empty()) {
        const std::string fire = plans[changeEvent].FireMethod;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            PropertyPlan& plan = plans[i];
            if (plan.Republish) continue;
            if (hooks[i]) {
                plan.ChangeHandler = make({props.At(i)->Name, "Changed"});
                if (!plan.ChangeHandler.empty()) plan.ChangeFire = fire;
            } else if (plan.Holding != THolding::Owned && plan.Holding != THolding::Event && !plan.Set.empty()) {
                plan.ChangeFire = fire;
            }
        }
    }
    return plans;
}

bool PaintsItself(std::string_view ancestor, ClassLibrary library) {
    const TAncestorRow* row = FindAncestor(library, ancestor);
    return row != nullptr && row->Offered() && row->Paints;
}

std::string_view AncestorUnit(std::string_view ancestor, const TDescription& d, ClassLibrary library) {
    if (const TAncestorRow* row = FindAncestor(library, ancestor)) return row->Unit;
    return Trim(d.AncestorUnit);
}

bool IsCaptionMember(std::string_view name) {
    const std::string n = Lower(Trim(name));
    return n == "caption" || n == "text";
}

UnitPlans PlanUnit(const UnitHeader& header, const TDescription& description, Target target) {
    UnitPlans out;
    out.Properties = PlanProperties(description, RowOf(target), header.AncestorName, false, &out.NameTaken);
    return out;
}

std::vector<MadeMember> MadeMembers(const TDescription& description, const std::vector<PropertyPlan>& plans,
                                    const TargetRow& row) {
    std::vector<MadeMember> out;
    std::string_view emptyStringFor, zeroFor;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PropertyPlan& plan = plans[i];
        const TProperty& p = *description.PropertyList.At(i);
        auto made = [&](const std::string& name, std::string_view what) {
            if (!name.empty()) out.push_back({name, p.Name, what});
        };
        made(plan.MadeGet, "Get function");
        made(plan.MadeSet, "Set procedure");
        made(plan.StoredFunction, "stored function");
        made(plan.FireMethod, "method that fires the event");
        made(plan.ChangeHandler, "method that passes on a change");
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::DefineProperties) {
            std::string_view& first = IsStringType(plan.BaseType) ? emptyStringFor : zeroFor;
            if (first.data() == nullptr) first = p.Name;
        }
    }
    const bool anyEmptyString = emptyStringFor.data() != nullptr, anyZero = zeroFor.data() != nullptr;
    if (anyEmptyString || anyZero)
        out.push_back({"DefineProperties", anyEmptyString ? emptyStringFor : zeroFor, "streaming method"});
    if (anyEmptyString) out.push_back({"WriteEmptyString", emptyStringFor, "streaming method"});
    if (anyZero) out.push_back({"WriteZero", zeroFor, "streaming method"});
    return out;
}

std::string WhyNotPublished(const TProperty& property, const TNewTypeList& types, Target target) {
    return WhyNotPublished(property, TypeIndex(types), RowOf(target));
}

}  // namespace wfold
