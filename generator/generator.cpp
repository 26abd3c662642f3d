#include "generator/generator.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/ansi.h"
#include "model/holding.h"

namespace wfold {

namespace {

// The C and POSIX locales (with or without a character set) carry no regional date preference.
bool IsNeutralTimeLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    if (name == nullptr) return true;
    const std::string_view n(name);
    if (n == "C" || n == "POSIX") return true;
    return n.starts_with("C.");  // C.UTF-8, C.utf8
}

std::string Strftime(const char* format, const std::tm& local) {
    for (std::size_t size = 64; size <= 4096; size *= 4) {
        std::string out(size, '\0');
        const std::size_t n = std::strftime(out.data(), out.size(), format, &local);
        if (n > 0) {
            out.resize(n);
            return out;
        }
    }
    return {};
}

// The unit under construction: every line ends with CR LF. With a sink, the text is handed on in
// pieces of about `chunk` bytes as it grows, and only one piece is held at a time.
class UnitText {
public:
    UnitText(std::size_t capacity, const UnitSink* sink, std::size_t chunk)
        : sink_(sink), chunk_(chunk == 0 ? 1 : chunk) {
        text_.reserve(sink_ ? std::min<std::size_t>(chunk_, 1 << 20) + 4096 : capacity);
    }

    void Line(std::initializer_list<std::string_view> pieces) {
        for (std::string_view p : pieces) text_.append(p);
        End();
    }
    void Line(std::string_view whole) {
        text_.append(whole);
        End();
    }
    void Empty() { End(); }

    std::string Take() {
        Flush();
        return std::move(text_);
    }

private:
    void End() {
        text_.append("\r\n", 2);
        if (sink_ && text_.size() >= chunk_) Flush();
    }
    void Flush() {
        if (!sink_ || text_.empty()) return;
        (*sink_)(text_);
        text_.clear();
    }

    std::string text_;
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
static_assert(kAboutBanner.size() == 78 && kEndAboutBanner.size() == 78 && kConstructorBanner.size() == 78 &&
              kEndConstructorBanner.size() == 78 && kAccessorBanner.size() == 78);

// The target table. The Delphi 1-5 row gives the classic Delphi 1-5 unit: one unit with its
// design-time code. The other two keep that code in a registration unit, so that an application
// can use the component unit without the IDE's units.
constexpr std::string_view kDelphi5Units[] = {"Windows",  "Messages", "SysUtils", "Classes", "Graphics",
                                              "Controls", "Forms",    "Dialogs",  "DsgnIntf"};
constexpr std::string_view kDelphi6Units[] = {"Windows", "Messages", "SysUtils", "Classes",
                                              "Graphics", "Controls", "Forms",   "Dialogs"};
constexpr std::string_view kDelphi6RegistrationUnits[] = {"Classes", "DesignIntf", "DesignEditors"};
constexpr std::string_view kLazarusUnits[] = {"SysUtils", "Classes", "Graphics", "Controls", "Forms", "Dialogs"};
constexpr std::string_view kLazarusRegistrationUnits[] = {"Classes", "LResources", "PropEdits"};
constexpr std::string_view kDelphiSizeLines[] = {"  Width := 100;", "  Height := 25;"};
constexpr std::string_view kLazarusSizeLines[] = {"  SetInitialBounds(0, 0, 100, 25);"};

constexpr TargetRow kTargets[] = {
    {.Id = Target::Delphi5,
     .Key = "delphi5",
     .Title = "Delphi 1-5",
     .MenuText = "Delphi &1 - 5",
     .MenuItemName = "Delphi5MenuItem",
     .FixedUnits = kDelphi5Units,
     .RegistrationUnits = {},
     .ModeLine = "",
     .Utf8 = false,
     .WritesPackage = false,
     .IconFile = IconFileKind::DelphiDcr,
     .IconImplementationLine = "{$R *.dcr}",
     .IconRegisterLine = "",
     .KeepEmpty = EmptyValueKeeping::DefineProperties,
     .InitialSizeLines = kDelphiSizeLines,
     .PublishesValuedEnumerations = false,
     .PublishesCompThroughMethods = true},
    // The registration unit names the resource file: "*.dcr" there would look for <Unit>Reg.dcr.
    {.Id = Target::Delphi6,
     .Key = "delphi",
     .Title = "Delphi 6 and later",
     .MenuText = "Delphi &6 and later",
     .MenuItemName = "Delphi6MenuItem",
     .FixedUnits = kDelphi6Units,
     .RegistrationUnits = kDelphi6RegistrationUnits,
     .ModeLine = "",
     .Utf8 = false,
     .WritesPackage = false,
     .IconFile = IconFileKind::DelphiDcr,
     .IconImplementationLine = "{$R %}",
     .IconRegisterLine = "",
     .KeepEmpty = EmptyValueKeeping::DefineProperties,
     .InitialSizeLines = kDelphiSizeLines,
     .PublishesValuedEnumerations = false,
     .PublishesCompThroughMethods = true},
    {.Id = Target::Lazarus,
     .Key = "lazarus",
     .Title = "Lazarus",
     .MenuText = "&Lazarus",
     .MenuItemName = "LazarusMenuItem",
     .FixedUnits = kLazarusUnits,
     .RegistrationUnits = kLazarusRegistrationUnits,
     .ModeLine = "{$mode delphi}",
     .Utf8 = true,
     .WritesPackage = true,
     .IconFile = IconFileKind::LazarusLrs,
     .IconImplementationLine = "",
     .IconRegisterLine = "  {$I %}",
     .KeepEmpty = EmptyValueKeeping::StoredFunction,
     .InitialSizeLines = kLazarusSizeLines,
     .PublishesValuedEnumerations = true,
     .PublishesCompThroughMethods = false},
};

// The fixed uses line of a row: its units, comma-separated, and a semicolon.
std::string UsesLine(std::span<const std::string_view> units) {
    std::string line = " ";
    for (std::string_view unit : units) {
        line += ' ';
        line += unit;
        line += ',';
    }
    line.back() = ';';
    return line;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The sample IF condition, picked by the first type class that the type belongs to.
std::string_view IfCondition(std::string_view type) {
    if (IsCharType(type)) return "> 'a') and (Value < 'z'";
    if (IsStringType(type)) return "= 'abc') or (Value <> 'def'";
    if (IsNumericType(type)) return "> 1) and (Value < 99";
    return "> ?\?\?) and (Value < ?\?\?";
}

// A text put between the apostrophes of a Pascal string literal: every apostrophe doubled.
std::string InLiteral(std::string_view text) {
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
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The units line before the fixed uses line: the unit of every Component or Class type, in list
// order, each once (compared without regard to case) and none that the fixed line names. A type
// whose unit is blank adds nothing. Returns "  " alone when no unit is left.
std::string UnitsLine(const TNewTypeList& types, std::span<const std::string_view> fixedUnits) {
    std::string line = "  ";
    std::unordered_set<std::string> seen;
    for (std::string_view fixed : fixedUnits) seen.insert(UnitKey(fixed));
    for (const auto& t : types) {
        if (t->Kind != TNewTypeKind::ntComponent) continue;
        std::string key = UnitKey(t->Definition);
        if (key.empty() || !seen.insert(std::move(key)).second) continue;
        line += t->Definition;
        line += ", ";
    }
    return line;
}

// A generous guess of the unit's length, so that the text grows without copying.
std::size_t EstimateSize(const UnitHeader& h, const TDescription& d) {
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

}  // namespace

std::string LocaleTextToAnsi(std::string_view text, const char* charset) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    const iconv_t cd = ::iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        return out;
    }
    // One character at a time, so that a byte that is no character costs one '?' and the rest goes on.
    std::string in(text);
    char* from = in.data();
    std::size_t left = in.size();
    while (left > 0) {
        unsigned char utf32[4];
        char* to = reinterpret_cast<char*>(utf32);
        std::size_t room = sizeof utf32;
        const std::size_t r = ::iconv(cd, &from, &left, &to, &room);
        if (room == 0) {
            out.push_back(AnsiOf(char32_t(utf32[0]) | char32_t(utf32[1]) << 8 | char32_t(utf32[2]) << 16 |
                                 char32_t(utf32[3]) << 24));
        } else if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.push_back('?');  // no character of the set, or one cut off at the end
            ++from;
            --left;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ::iconv_close(cd);
    return out;
}

std::string FormatClockText(const std::tm& local) {
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    std::string text;
    if (IsNeutralTimeLocale()) {
        text = Strftime("%d/%m/%Y", local);
        if (!midnight) text += Strftime(" %H:%M:%S", local);
    } else {
        text = Strftime("%x", local);
        if (!midnight) text += ' ' + Strftime("%X", local);
    }
    // strftime writes in the character set of the LC_TIME locale (UTF-8 in most locales today),
    // which may differ from the one of LC_CTYPE.
    const char* charset = nl_langinfo(CODESET);
    const locale_t time = ::newlocale(LC_CTYPE_MASK, std::setlocale(LC_TIME, nullptr), locale_t(nullptr));
    if (time != locale_t(nullptr)) charset = nl_langinfo_l(CODESET, time);
    text = LocaleTextToAnsi(text, charset);
    if (time != locale_t(nullptr)) ::freelocale(time);
    return text;
}

std::tm SystemClock::Now() const {
    const std::time_t instant = fixed_ ? instant_ : std::time(nullptr);
    std::tm local{};
    localtime_r(&instant, &local);
    return local;
}

int SystemClock::CurrentYear() {
    return Now().tm_year + 1900;
}

std::string SystemClock::ClockText() {
    return FormatClockText(Now());
}

std::span<const TargetRow> Targets() {
    return kTargets;
}

std::string IconFileName(const TargetRow& row, std::string_view unitName, std::string_view sourceFileStem) {
    if (row.IconFile == IconFileKind::DelphiDcr)
        return std::string(sourceFileStem.empty() ? unitName : sourceFileStem) + ".dcr";
    std::string name(unitName);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name + "_icon.lrs";
}

const TargetRow& RowOf(Target target) {
    for (const TargetRow& row : kTargets)
        if (row.Id == target) return row;
    return kTargets[0];
}

const TargetRow* TargetOfKey(std::string_view key) {
    for (const TargetRow& row : kTargets)
        if (row.Key == key) return &row;
    return nullptr;
}

std::string AnsiToUtf8(std::string_view ansiText) {
    std::string out;
    out.reserve(ansiText.size() + ansiText.size() / 8);
    for (char c : ansiText) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out.push_back(c);
        else
            AppendUtf8(out, UnicodeOfAnsi(byte));
    }
    return out;
}

std::string EncodeForTarget(Target target, std::string_view ansiText) {
    return RowOf(target).Utf8 ? AnsiToUtf8(ansiText) : std::string(ansiText);
}

std::string UnitNameOf(std::string_view componentName) {
    return componentName.size() < 2 ? std::string() : std::string(componentName.substr(1, 99));
}

namespace {

// --- What the unit declares for each property -----------------------------------------------

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
};

ClassLibrary LibraryOf(const TargetRow& row) {
    return row.Id == Target::Lazarus ? ClassLibrary::Lazarus : ClassLibrary::Delphi;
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

// With `everyName`, a name is made even when it is taken: the names the unit would want.
std::vector<PropertyPlan> PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                                         bool everyName = false) {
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
    if (header.PaletteIcon && !row.IconRegisterLine.empty()) {
        const std::string_view line = row.IconRegisterLine;
        const std::size_t at = line.find('%');
        u.Line({line.substr(0, at), iconFile, line.substr(at + 1)});
    }
    u.Line({"  RegisterComponents('", InLiteral(header.PalettePage), "', [", cn, "]);"});
    u.Line("{register the \"About\" property editor}");
    u.Line({"  RegisterPropertyEditor(TypeInfo(String), ", cn, ", 'About', TAboutProperty);"});
    u.Line("end;");
    u.Empty();
}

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
void WriteHoldingDeclarations(UnitText& u, const std::vector<PropertyPlan>& plans) {
    if (std::any_of(plans.begin(), plans.end(), [](const PropertyPlan& p) { return p.Holding == THolding::Reference; }))
        u.Line("    Procedure Notification(AComponent: TComponent; Operation: TOperation); override;");
    for (const PropertyPlan& plan : plans) {
        if (plan.FireMethod.empty()) continue;
        const std::string_view params = plan.Event->Parameters;
        u.Line({"    procedure ", plan.FireMethod, params.empty() ? "" : "(", params, params.empty() ? "" : ")",
                "; virtual;"});
    }
}

// The Notification override: a component a property refers to is being freed.
void WriteNotification(UnitText& u, std::string_view cn, const TPropertyList& props,
                       const std::vector<PropertyPlan>& plans) {
    if (std::none_of(plans.begin(), plans.end(), [](const PropertyPlan& p) { return p.Holding == THolding::Reference; }))
        return;
    u.Line({"Procedure ", cn, ".Notification(AComponent: TComponent; Operation: TOperation);"});
    u.Line("{a component that a property refers to is being freed: forget it}");
    u.Line("begin");
    u.Line("  inherited Notification(AComponent, Operation);");
    u.Line("  if Operation = opRemove then");
    u.Line("  begin");
    for (std::size_t i = 0; i < plans.size(); ++i)
        if (plans[i].Holding == THolding::Reference) {
            const std::string& name = props.At(i)->Name;
            u.Line({"    if AComponent = F", name, " then F", name, " := nil;"});
        }
    u.Line("  end;");
    u.Line("end;");
    u.Empty();
}

// The fire method of each event of the well-known table: calls the handler when one is assigned.
void WriteFireMethods(UnitText& u, std::string_view cn, const TPropertyList& props,
                      const std::vector<PropertyPlan>& plans) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PropertyPlan& plan = plans[i];
        if (plan.FireMethod.empty()) continue;
        const std::string_view params = plan.Event->Parameters, args = plan.Event->Arguments;
        const std::string& name = props.At(i)->Name;
        u.Empty();
        u.Line({"procedure ", cn, ".", plan.FireMethod, params.empty() ? "" : "(", params, params.empty() ? "" : ")", ";"});
        u.Line("begin");
        u.Line({"  if Assigned(F", name, ") then F", name, "(Self", args.empty() ? "" : ", ", args, ");"});
        u.Line("end;");
    }
}

void WritePropertyLine(UnitText& u, const TProperty& p, const PropertyPlan& plan) {
    if (plan.Republish) {
        const std::string_view stored = plan.StoredFunction;
        u.Line({"    property ", p.Name, plan.Directive ? " default " : "", plan.Directive ? std::string_view(p.DefaultValue) : "",
                stored.empty() ? "" : " stored ", stored, stored.empty() ? "" : " nodefault", ";"});
        return;
    }
    const std::string_view stored = plan.StoredFunction;
    u.Line({"    Property ", p.Name, p.IsArray ? "[Index: Integer]: " : ": ", p.PropType,
            plan.Get.empty() ? " read F" : " read ", plan.Get.empty() ? std::string_view(p.Name) : plan.Get,
            plan.Set.empty() ? " write F" : " write ", plan.Set.empty() ? std::string_view(p.Name) : plan.Set,
            plan.Directive ? " default " : "", plan.Directive ? std::string_view(p.DefaultValue) : "",
            stored.empty() ? "" : " stored ", stored, stored.empty() ? "" : " nodefault", ";"});
}

std::string WriteUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                      Clock& clock, const UnitSink* sink, std::size_t chunkBytes, const TargetRow& row) {
    const std::string year = std::to_string(clock.CurrentYear());
    const std::string& cn = header.ComponentName;
    const std::string unitName = UnitNameOf(cn);
    const auto& props = description.PropertyList;
    const auto& types = description.NewTypeList;
    const bool designTimeHere = row.RegistrationUnits.empty();
    const std::vector<PropertyPlan> plans = PlanProperties(description, row, header.AncestorName);
    const std::size_t n = props.Count();

    // What the streaming methods need.
    bool anyEmptyString = false, anyZero = false, anyLoop = false, anyPublic = false;
    for (std::size_t i = 0; i < n; ++i) {
        const TProperty& p = *props.At(i);
        if (plans[i].KeepEmpty && row.KeepEmpty == EmptyValueKeeping::DefineProperties)
            (IsStringType(p.PropType) ? anyEmptyString : anyZero) = true;
        anyLoop = anyLoop || (p.IsArray && !p.DefaultValue.empty());
        anyPublic = anyPublic || !plans[i].WhyPublic.empty();
    }
    const bool defines = anyEmptyString || anyZero;

    UnitText u(sink ? 0 : EstimateSize(header, description), sink, chunkBytes);

    // Header comment and interface section.
    u.Line({"unit ", unitName, ";"});
    u.Empty();
    if (!row.ModeLine.empty()) {
        u.Line(row.ModeLine);
        u.Empty();
    }
    u.Line({"{--- ", cn, " generated by Wrenfold version 1.0 ---"});
    u.Empty();
    u.Line({"    ", header.CopyrightText});
    u.Line("    All rights reserved.");
    u.Line({"    e-mail: ", header.EmailText});
    u.Empty();
    u.Line({"Date: ", clock.ClockText()});
    u.Line({"No of Properties: ", std::to_string(propertyCount)});
    u.Empty();
    u.Line("--- end header ---}");
    u.Empty();
    u.Line("interface");
    u.Empty();
    u.Line("uses");
    if (const std::string units = UnitsLine(types, row.FixedUnits); units.size() > 2) u.Line(units);
    u.Line(UsesLine(row.FixedUnits));
    u.Empty();
    u.Line("{const}");
    u.Empty();
    u.Line("type");
    for (const auto& t : types) {
        switch (t->Kind) {
            case TNewTypeKind::ntSet:
                u.Line({"  ", t->Name, " = set of ", t->Definition, ";"});
                break;
            case TNewTypeKind::ntComponent:
                u.Line({"  {--- ", t->Name, " is defined externally ---}"});
                break;
            case TNewTypeKind::ntEnumerated:
                u.Line({"  ", t->Name, " = (", t->Definition, ");"});
                break;
            case TNewTypeKind::ntRecord: {
                u.Line({"  ", t->Name, " = record"});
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
    u.Line({"  ", cn, " = class(", header.AncestorName, ")"});
    u.Line("  private");
    u.Line("    FAbout: string;");
    for (std::size_t i = 0; i < n; ++i) {
        const TProperty* p = props.At(i);
        if (plans[i].Republish) continue;
        if (p->IsArray)
            u.Line({"    F", p->Name, ": Array[0..", p->ArraySize, "] of ", p->PropType, ";"});
        else
            u.Line({"    F", p->Name, ": ", p->PropType, ";"});
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TProperty& p = *props.At(i);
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
    for (const PropertyPlan& plan : plans)
        if (!plan.StoredFunction.empty()) u.Line({"    Function ", plan.StoredFunction, ": Boolean;"});
    if (anyEmptyString) u.Line("    Procedure WriteEmptyString(Writer: TWriter);");
    if (anyZero) u.Line("    Procedure WriteZero(Writer: TWriter);");
    u.Empty();
    u.Line("  protected");
    if (defines) u.Line("    Procedure DefineProperties(Filer: TFiler); override;");
    WriteHoldingDeclarations(u, plans);
    u.Empty();
    u.Line("  public");
    u.Line("    Constructor Create(AOwner: TComponent); override;");
    u.Line("    Destructor Destroy; override;");
    u.Line("    procedure ShowAbout;");
    if (anyPublic) {
        for (std::size_t i = 0; i < n; ++i) {
            if (plans[i].WhyPublic.empty()) continue;
            u.Line({"    {", plans[i].WhyPublic, "}"});
            WritePropertyLine(u, *props.At(i), plans[i]);
        }
    }
    u.Empty();
    u.Line("  published");
    u.Line("    Property About: string read FAbout write FAbout stored False;");
    for (std::size_t i = 0; i < n; ++i)
        if (plans[i].WhyPublic.empty()) WritePropertyLine(u, *props.At(i), plans[i]);
    u.Empty();
    u.Line("  end;");
    u.Empty();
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

    // Implementation section: the About property editor and registration (unless the registration
    // unit holds them), the About dialog.
    u.Line("implementation");
    u.Empty();
    if (designTimeHere) {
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
    u.Line({"  Msg := '", InLiteral(cn), " version 0.99' + #10;"});
    // The copyright sign is the single Windows-1252 byte A9.
    u.Line({"  Msg := Msg + 'Copyright ", "\xA9", " ", year, " ", InLiteral(header.AuthorText), "' + #10;"});
    u.Line({"  Msg := Msg + 'e-mail: ", InLiteral(header.EmailText), "' + #10;"});
    u.Line({"  Msg := Msg + 'Build date: ", InLiteral(clock.ClockText()), "' + #10;"});
    u.Line("  ShowMessage(Msg);");
    u.Line("end;");
    u.Empty();
    u.Line(kEndAboutBanner);
    u.Empty();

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
    if (IsControlAncestor(header.AncestorName))
        for (std::string_view line : row.InitialSizeLines) u.Line(line);
    u.Empty();
    u.Line("{we insert the default values that cannot be \"defaulted\":}");
    // The default directive only tells the streaming system which value not to store; the field
    // still has to start at that value. An array's default goes to each of its elements.
    for (std::size_t i = 0; i < n; ++i) {
        const TProperty* p = props.At(i);
        if (plans[i].Holding == THolding::Owned) {
            u.Line({"  F", p->Name, " := ", plans[i].CreateClass, ".Create;"});
            continue;
        }
        if (p->DefaultValue.empty() || plans[i].Holding != THolding::Value) continue;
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
    for (std::size_t i = 0; i < n; ++i)
        if (plans[i].Holding == THolding::Owned) u.Line({"  F", props.At(i)->Name, ".Free;"});
    u.Empty();
    u.Empty();
    u.Line("{then call ancestor:}");
    u.Line("  inherited Destroy;");
    u.Line("end;");
    u.Empty();
    WriteNotification(u, cn, props, plans);
    // Values the streaming system would not write: '' and 0 where the constructor gives another.
    if (defines) {
        u.Line({"Procedure ", cn, ".DefineProperties(Filer: TFiler);"});
        u.Line("{'' and 0 are never streamed for a published property: they are written here, by its name}");
        u.Line("begin");
        u.Line("  inherited DefineProperties(Filer);");
        for (std::size_t i = 0; i < n; ++i) {
            if (!plans[i].KeepEmpty) continue;
            const TProperty& p = *props.At(i);
            const bool text = IsStringType(p.PropType);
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
    for (std::size_t i = 0; i < n; ++i) {
        if (plans[i].StoredFunction.empty()) continue;
        const TProperty& p = *props.At(i);
        u.Line({"Function ", cn, ".", plans[i].StoredFunction, ": Boolean;"});
        u.Line("begin");
        u.Line({"  Result := ", plans[i].Republish ? "" : "F", p.Name, " <> ", p.DefaultValue, ";"});
        u.Line("end;");
        u.Empty();
    }
    u.Line(kEndConstructorBanner);
    u.Empty();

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
        if (plans[i].Holding == THolding::Reference)
            u.Line({"  if F", p.Name, " <> nil then F", p.Name, ".RemoveFreeNotification(Self);"});
        u.Line({"  F", p.Name, assign});
        if (plans[i].Holding == THolding::Reference)
            u.Line({"  if F", p.Name, " <> nil then F", p.Name, ".FreeNotification(Self);"});
        // The samples go with a Set procedure the user named.
        if (p.IncludeIF && !p.SetFunction.empty()) {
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
    u.Empty();
    u.Empty();
    u.Line("end.");
    return u.Take();
}

std::string WriteRegistrationUnit(const UnitHeader& header, const TargetRow& row, std::string_view sourceFileStem) {
    const std::string& cn = header.ComponentName;
    const std::string unitName = UnitNameOf(cn);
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
    WriteEditorBodies(u, cn);
    u.Line(kEndAboutBanner);
    u.Empty();
    u.Line("end.");
    return u.Take();
}

}  // namespace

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

std::string UnitFileNameWarning(std::string_view fileStem, std::string_view unitName) {
    if (Lower(fileStem) == Lower(unitName)) return {};
    return "The file name \"" + std::string(fileStem) + "\" differs from the unit name \"" + std::string(unitName) +
           "\": the compilers look for the unit " + std::string(unitName) + " in " + std::string(unitName) + ".pas.";
}

std::string RegistrationUnitName(std::string_view unitName) {
    return std::string(unitName) + "Reg";
}

std::string GenerateRegistrationUnit(const UnitHeader& header, Target target, std::string_view sourceFileStem) {
    const TargetRow& row = RowOf(target);
    if (row.RegistrationUnits.empty()) return {};
    return WriteRegistrationUnit(header, row, sourceFileStem);
}

std::string GenerateUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                         Clock& clock, Target target) {
    return WriteUnit(header, description, propertyCount, clock, nullptr, 0, RowOf(target));
}

void GenerateUnitTo(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                    Clock& clock, const UnitSink& sink, std::size_t chunkBytes, Target target) {
    const TargetRow& row = RowOf(target);
    if (!row.Utf8) {
        WriteUnit(header, description, propertyCount, clock, &sink, chunkBytes, row);
        return;
    }
    // Pieces are whole lines, and the conversion goes byte by byte: each converts on its own.
    const UnitSink encoded = [&sink](std::string_view piece) { sink(AnsiToUtf8(piece)); };
    WriteUnit(header, description, propertyCount, clock, &encoded, chunkBytes, row);
}

}  // namespace wfold
