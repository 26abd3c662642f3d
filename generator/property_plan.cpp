#include "generator/property_plan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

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

// Whether `text` starts with `head` (in lower case), letters in any case.
bool StartsBlind(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != head[i]) return false;
    }
    return true;
}

// Whether `text` is `word` (in lower case), letters in any case.
bool SameBlind(std::string_view text, std::string_view word) {
    return text.size() == word.size() && StartsBlind(text, word);
}

PublishProblem SetProblem(std::string_view base, const TypeIndex& types) {
    const SetBase b = SetBaseOf(base, types);
    if (b.What == SetBase::Characters) return PublishProblem::CharacterSet;
    if (b.What == SetBase::Range && (b.Low < 0 || b.High > 31)) return PublishProblem::WideSet;
    return PublishProblem::None;
}

// `resolved`: what `type` stands for, when the caller has resolved it already.
PublishProblem TypeProblem(std::string_view type, const TypeIndex& types, const TargetRow& row, int depth,
                           const ResolvedType* resolved = nullptr) {
    type = Trim(type);
    if (type.starts_with("^")) return PublishProblem::PointerType;
    const std::string_view unpacked = StartsBlind(type, "packed ") ? Trim(type.substr(7)) : type;
    if (StartsBlind(unpacked, "array")) return PublishProblem::ArrayType;
    if (StartsBlind(unpacked, "record")) return PublishProblem::RecordType;
    if (StartsBlind(type, "set of")) return SetProblem(type.substr(6), types);
    const ResolvedType r = resolved != nullptr ? *resolved : types.Resolve(type);
    if (r.BuiltIn == "Pointer") return PublishProblem::PointerProperty;
    const TNewType* t = r.Type;
    if (t == nullptr || depth > 8) return PublishProblem::None;
    switch (t->Kind) {
        case TNewTypeKind::ntRecord:
            return PublishProblem::RecordType;
        case TNewTypeKind::ntSet:
            return SetProblem(t->Definition, types);
        case TNewTypeKind::ntEnumerated:
            if (!row.PublishesValuedEnumerations && EnumerationOrdinals(t->Definition).ExplicitValues)
                return PublishProblem::ValuedEnumeration;
            return PublishProblem::None;
        case TNewTypeKind::ntSomethingElse:
            return TypeProblem(t->Definition, types, row, depth + 1);
        case TNewTypeKind::ntComponent:
            return PublishProblem::None;
    }
    return PublishProblem::None;
}

// `type`: what the property's type stands for.
PublishProblem WhyNotPublished(const TProperty& property, const ResolvedType& type, const TypeIndex& types,
                               const TargetRow& row) {
    if (property.IsArray) return PublishProblem::ArrayProperty;
    if (!row.PublishesCompThroughMethods && type.BuiltIn == "Comp" &&
        !(property.GetFunction.empty() && property.SetFunction.empty()))
        return PublishProblem::CompThroughMethods;
    return TypeProblem(property.PropType, types, row, 0, &type);
}

// The type classes of a built-in type that the plans read: those of each place in BuiltInTypes are
// found once, so that a plan reads its Base's without looking a name up again.
struct BaseClasses {
    bool Defaultable = false;
    bool Text = false;  // a string type
    bool Real = false;  // a number the default directive cannot give
};
const BaseClasses& ClassesOf(std::uint8_t base) {
    static const std::vector<BaseClasses> classes = [] {
        std::vector<BaseClasses> all;
        for (const std::string& name : BuiltInTypes())
            all.push_back({IsDefaultableType(name), IsStringType(name),
                           IsNumericType(name) && !IsDefaultableType(name)});
        return all;
    }();
    static const BaseClasses none;
    return base < classes.size() ? classes[base] : none;
}

// Whether a published property takes the default directive: the defaultable built-in types (in any
// case, or at the end of an alias: `base`), the user's enumerations and sets of them that fit the
// directive (ordinals 0..31).
bool TakesDefaultDirective(const TProperty& p, const BaseClasses& base, const ResolvedType& r,
                           const TypeIndex& types) {
    if (!HasDefault(p) || p.IsArray) return false;
    if (base.Defaultable) return true;
    const TNewType* t = r.Type;
    if (t == nullptr) return false;
    if (t->Kind == TNewTypeKind::ntEnumerated) return true;
    if (t->Kind != TNewTypeKind::ntSet) return false;
    const SetBase b = SetBaseOf(t->Definition, types);
    return b.Enumeration != nullptr && b.Low >= 0 && b.High <= 31;
}

// A name the unit wants for a property, made once every name of the description is known, in the
// order the properties want them.
struct Want {
    std::uint32_t Property;
    enum Kind : std::uint8_t { Fire, Get, Set, Stored, Handler } What;
    std::uint8_t Skip = 0;  // Fire: "Do" and the event's name without its first Skip letters
};

// The plan of a re-published ancestor member or of a Component or Class type held otherwise than as
// a plain value; false for every other property. Such a property is published, takes no stored
// function and keeps nothing through DefineProperties. An owned object and a reference always have
// a Set procedure (the user's, or Set<Name>); an event is read and written through its field.
bool PlanHolding(const TProperty& p, std::uint32_t i, PropertyPlan& plan, const ResolvedType& r,
                 const AncestorMembers& inherited, std::vector<Want>& wants) {
    if (p.IsArray) return false;
    if (inherited.Declares(p.Name)) {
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
            // "Do" and the event's name, or its end.
            if (const std::string name = FireMethodName(p.Name); !ControlHasMethod(name))
                wants.push_back({i, Want::Fire, static_cast<std::uint8_t>(p.Name.size() + 2 - name.size())});
        }
        return true;
    }
    if (t->Holding == THolding::Owned)
        plan.CreateClass =
            t->CreateClass.empty() ? std::string_view(t->Name) : std::string_view(t->CreateClass);
    plan.Get = p.GetFunction;
    plan.Set = p.SetFunction;
    if (p.SetFunction.empty()) wants.push_back({i, Want::Set});
    return true;
}

// Whether a Set procedure can tell a new value from the old one with "<>": records, arrays and
// procedure types cannot be compared so.
bool CanCompare(const ResolvedType& r) {
    if (r.Cycle) return false;
    if (r.Type != nullptr && r.Type->Kind == TNewTypeKind::ntRecord) return false;
    const std::string_view text = r.Type != nullptr && r.Type->Kind == TNewTypeKind::ntSomethingElse
                                      ? Trim(r.Type->Definition)
                                  : r.Type != nullptr ? std::string_view()
                                                      : r.Name;
    for (std::string_view word : {"array", "packed", "record", "procedure", "function", "reference", "file"})
        if (StartsBlind(text, word)) return false;
    return true;
}

// The property that is an OnChange event with no parameters but Sender (a TNotifyEvent), held as
// an event: when it has a fire method, every real change of the component fires it.
bool IsChangeEvent(const TProperty& p, const ResolvedType& r) {
    if (p.IsArray || !SameBlind(p.Name, "onchange") || r.Type == nullptr) return false;
    if (r.Type->Kind != TNewTypeKind::ntComponent || r.Type->Holding != THolding::Event) return false;
    const TWellKnownType* known = FindWellKnownType(r.Type->Name);
    return known != nullptr && known->Holding == THolding::Event && known->Parameters.empty();
}

// An owned object of a well-known class that has an OnChange, created as that class.
bool HasOwnOnChange(const PropertyPlan& plan, const ResolvedType& r) {
    if (plan.Holding != THolding::Owned || r.Type == nullptr) return false;
    const TWellKnownType* known = FindWellKnownType(r.Type->Name);
    if (known == nullptr || !known->HasOnChange) return false;
    return SameName({plan.CreateClass}, {known->CreateClass.empty() ? known->Name : known->CreateClass});
}

constexpr std::string_view kStoredPrefix = "Is";
constexpr std::string_view kStoredSuffix = "Stored";

// Whether `text` ends with `tail` (in lower case), letters in any case.
bool EndsBlind(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && StartsBlind(text.substr(text.size() - tail.size()), tail);
}

// Whether a name could be one the unit makes for a property: Get<Name>, Set<Name>,
// Is<Name>Stored, Do<Name> or <Name>Changed, in any case.
bool CouldBeMade(std::string_view name) {
    for (std::string_view head : {"get", "set", "is", "do"})
        if (name.size() > head.size() && StartsBlind(name, head)) return true;
    return EndsBlind(name, "changed");
}

// Whether the field of a property ("F" and its name) could be a name the unit makes: only by its end.
bool FieldCouldBeMade(std::string_view propertyName) {
    return EndsBlind(propertyName, "changed");
}

// A name the unit wants, in the table of those names: its text and the first want of it.
struct Wanted {
    std::string_view Text;
    std::uint32_t Want;
};

struct WantedKey {
    NameKey operator()(const Wanted& w) const { return {w.Text}; }
};

// A re-published member has no field and no accessors of its own, and is always published.
void RepublishAncestorMembers(std::vector<PropertyPlan>& plans) {
    for (PropertyPlan& plan : plans) {
        if (!plan.Republish) continue;
        plan.Get = plan.Set = {};
        plan.MadeGet = plan.MadeSet = false;
        plan.Why = PublishProblem::None;
    }
}

// The place of a built-in type's name in BuiltInTypes, or kNoBase.
std::uint8_t BaseOf(std::string_view builtIn) {
    if (builtIn.empty()) return PropertyPlan::kNoBase;
    const std::vector<std::string>& names = BuiltInTypes();
    for (std::size_t k = 0; k < names.size() && k < PropertyPlan::kNoBase; ++k)
        if (names[k] == builtIn) return static_cast<std::uint8_t>(k);
    return PropertyPlan::kNoBase;
}

}  // namespace

std::string_view ProblemText(PublishProblem problem) {
    switch (problem) {
        case PublishProblem::None:
            return {};
        case PublishProblem::ArrayProperty:
            return "array properties cannot be published";
        case PublishProblem::CompThroughMethods:
            return "Comp properties are published only when read and written through the field";
        case PublishProblem::PointerType:
            return "pointer types cannot be published";
        case PublishProblem::ArrayType:
            return "array types cannot be published";
        case PublishProblem::RecordType:
            return "record types cannot be published";
        case PublishProblem::PointerProperty:
            return "Pointer properties cannot be published";
        case PublishProblem::ValuedEnumeration:
            return "enumerations with explicit values have no type information in Delphi";
        case PublishProblem::CharacterSet:
            return "sets of characters cannot be published";
        case PublishProblem::WideSet:
            return "sets over ordinals outside 0..31 cannot be published";
    }
    return {};
}

bool PropertyPlan::TextBase() const {
    return ClassesOf(Base).Text;
}

std::string_view PropertyPlans::Keep(const NameKey& name) {
    const std::size_t size = name.Size();
    if (size > room_) {
        // The chunks grow with the names, from 4 KiB to 256 KiB; a longer name has one of its own.
        const std::size_t chunk = std::max(size, std::clamp<std::size_t>(held_, 4096, 256 << 10));
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
        free_ = chunks_.back().get();
        room_ = chunk;
        held_ += chunk;
    }
    char* const text = free_;
    for (std::string_view piece : {name.Head, name.Body, name.Tail}) {
        if (piece.empty()) continue;
        std::memcpy(free_, piece.data(), piece.size());
        free_ += piece.size();
    }
    room_ -= size;
    return {text, size};
}

PropertyPlans PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                             bool everyName, bool* nameTaken) {
    const auto& props = d.PropertyList;
    const std::size_t n = props.Count();
    const TypeIndex types(d.NewTypeList);
    const AncestorMembers inherited(ancestor, row.Library);
    PropertyPlans out;
    std::vector<PropertyPlan>& plans = out.plans_;
    plans.resize(n);
    // The names the plans want, in the order they want them.
    std::vector<Want> wants;
    long changeEvent = -1;       // the OnChange event, if any
    std::vector<bool> hooks(n);  // owned objects whose OnChange can be hooked
    for (std::size_t i = 0; i < n; ++i) {
        const TProperty& p = *props.At(i);
        PropertyPlan& plan = plans[i];
        const auto place = static_cast<std::uint32_t>(i);
        const ResolvedType type = types.Resolve(p.PropType);
        plan.Base = BaseOf(type.BuiltIn);
        plan.Compare = CanCompare(type);
        if (changeEvent < 0 && IsChangeEvent(p, type)) changeEvent = static_cast<long>(i);
        if (PlanHolding(p, place, plan, type, inherited, wants)) {
            hooks[i] = HasOwnOnChange(plan, type);
            continue;
        }
        // An indexed property cannot read or write its array field directly: it always has both.
        plan.Get = p.GetFunction;
        plan.Set = p.SetFunction;
        if (p.IsArray && p.GetFunction.empty()) wants.push_back({place, Want::Get});
        if (p.IsArray && p.SetFunction.empty()) wants.push_back({place, Want::Set});
        plan.Why = WhyNotPublished(p, type, types, row);
        if (plan.Why != PublishProblem::None) continue;
        const BaseClasses& base = ClassesOf(plan.Base);
        plan.Directive = TakesDefaultDirective(p, base, type, types);
        plan.KeepEmpty = HasDefault(p) && (base.Text || base.Real);
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::StoredFunction)
            wants.push_back({place, Want::Stored});
    }

    // With an OnChange event that has a fire method, each owned object with an OnChange of its own
    // wants a method that passes a change on; these come after every other name.
    const std::size_t handlersFrom = wants.size();
    if (changeEvent >= 0)
        for (std::size_t i = 0; i < n; ++i)
            if (hooks[i] && !plans[i].Republish)
                wants.push_back({static_cast<std::uint32_t>(i), Want::Handler});

    // A name made here must be new, as the compiler compares names: not a name of the description or
    // of the class, and not one made for an earlier want. The wanted names are kept in the table, and
    // each of the description's names that could be one of them is looked up there: those are few
    // against the description's names.
    std::vector<std::string_view> texts(wants.size());
    std::vector<bool> taken(wants.size());
    NameTable<Wanted, WantedKey> table(wants.size());
    for (std::size_t w = 0; w < wants.size(); ++w) {
        const Want& want = wants[w];
        const std::string_view name = props.At(want.Property)->Name;
        NameKey key;
        switch (want.What) {
            case Want::Fire:
                key = {"Do", name.substr(want.Skip)};
                break;
            case Want::Get:
                key = {"Get", name};
                break;
            case Want::Set:
                key = {"Set", name};
                break;
            case Want::Stored:
                key = {kStoredPrefix, name, kStoredSuffix};
                break;
            case Want::Handler:
                key = {name, "Changed"};
                break;
        }
        texts[w] = out.Keep(key);
        taken[w] = table.Insert(key, {texts[w], static_cast<std::uint32_t>(w)}) != nullptr;
    }
    auto take = [&](const NameKey& name) {
        if (const Wanted* wanted = table.Find(name)) taken[wanted->Want] = true;
    };
    for (std::string_view fixed : {"About", "FAbout", "ShowAbout", "Create", "Destroy", "DefineProperties",
                                   "WriteEmptyString", "WriteZero"})
        take({fixed});
    for (const auto& p : props) {
        for (std::string_view name :
             {std::string_view(p->Name), std::string_view(p->GetFunction), std::string_view(p->SetFunction)})
            if (CouldBeMade(name)) take({name});
        if (FieldCouldBeMade(p->Name)) take({"F", p->Name});
    }

    // A taken name is not made, but with `everyName`.
    auto made = [&](std::size_t w) {
        if (!taken[w]) return texts[w];
        if (nameTaken) *nameTaken = true;
        return everyName ? texts[w] : std::string_view();
    };
    for (std::size_t w = 0; w < handlersFrom; ++w) {
        PropertyPlan& plan = plans[wants[w].Property];
        switch (wants[w].What) {
            case Want::Fire:
                plan.Method = made(w);
                break;
            case Want::Get:
                plan.Get = made(w);
                plan.MadeGet = !plan.Get.empty();
                break;
            case Want::Set:
                plan.Set = made(w);
                plan.MadeSet = !plan.Set.empty();
                break;
            case Want::Stored:
                plan.Method = made(w);
                plan.KeepEmpty = !plan.Method.empty();
                break;
            case Want::Handler:
                break;
        }
    }
    RepublishAncestorMembers(plans);
    if (changeEvent >= 0 && !plans[changeEvent].FireMethod().empty()) {
        out.changeFire_ = plans[changeEvent].FireMethod();
        for (std::size_t w = handlersFrom; w < wants.size(); ++w) {
            PropertyPlan& plan = plans[wants[w].Property];
            plan.Method = made(w);
            plan.FiresChange = !plan.Method.empty();
        }
        for (PropertyPlan& plan : plans)
            if (!plan.Republish && plan.Holding != THolding::Owned && plan.Holding != THolding::Event &&
                !plan.Set.empty())
                plan.FiresChange = true;
    }
    return out;
}

AncestorMembers::AncestorMembers(std::string_view ancestor, ClassLibrary library) {
    const TAncestorRow* row = DeclaringRow(ancestor, library);
    if (row == nullptr) return;
    for (std::string_view list : {row->Publishable, row->Published})
        for (std::string_view word : ListWords(list)) names_.Insert({word}, word);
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

std::vector<MadeMember> MadeMembers(const TDescription& description, const PropertyPlans& plans,
                                    const TargetRow& row) {
    std::vector<MadeMember> out;
    std::string_view emptyStringFor, zeroFor;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PropertyPlan& plan = plans[i];
        const TProperty& p = *description.PropertyList.At(i);
        auto made = [&](std::string_view name, std::string_view what) {
            if (!name.empty()) out.push_back({name, p.Name, what});
        };
        if (plan.MadeGet) made(plan.Get, "Get function");
        if (plan.MadeSet) made(plan.Set, "Set procedure");
        made(plan.StoredFunction(), "stored function");
        made(plan.FireMethod(), "method that fires the event");
        made(plan.ChangeHandler(), "method that passes on a change");
        if (plan.KeepEmpty && row.KeepEmpty == EmptyValueKeeping::DefineProperties) {
            std::string_view& first = plan.TextBase() ? emptyStringFor : zeroFor;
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

std::string WhyNotPublished(const TProperty& property, const TNewTypeList& list, Target target) {
    const TypeIndex types(list);
    return std::string(
        ProblemText(WhyNotPublished(property, types.Resolve(property.PropType), types, RowOf(target))));
}

}  // namespace wfold
