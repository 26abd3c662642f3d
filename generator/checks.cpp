#include "generator/checks.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "generator/pascal_text.h"
#include "generator/property_plan.h"
#include "model/holding.h"
#include "model/type_index.h"

namespace wfold {

namespace {

// Free Pascal's reserved words in Delphi mode (its Turbo Pascal list and its Object Pascal list)
// together with Delphi's, in lower case.
constexpr std::array<std::string_view, 70> kReservedWords = {
    "absolute",     "and",           "array",          "as",          "asm",          "begin",
    "case",         "class",         "const",          "constructor", "destructor",   "dispinterface",
    "div",          "do",            "downto",         "else",        "end",          "except",
    "exports",      "file",          "finalization",   "finally",     "for",          "function",
    "goto",         "if",            "implementation", "in",          "inherited",    "initialization",
    "inline",       "interface",     "is",             "label",       "library",      "mod",
    "nil",          "not",           "object",         "of",          "on",           "operator",
    "or",           "out",           "packed",         "procedure",   "program",      "property",
    "raise",        "record",        "reintroduce",    "repeat",      "resourcestring", "self",
    "set",          "shl",           "shr",            "string",      "then",         "threadvar",
    "to",           "try",           "type",           "unit",        "until",        "uses",
    "var",          "while",         "with",           "xor"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr std::string_view kCaseNote = " (Pascal does not tell upper from lower case)";

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// A whole number as Pascal writes one: digits, or $ and hex digits, after an optional sign.
bool IsWholeNumber(std::string_view text, bool allowSign) {
    if (allowSign && !text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (!text.empty() && text[0] == '$') {
        text.remove_prefix(1);
        return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
    }
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// A real number: digits, optionally a point and digits, optionally an exponent.
bool IsRealNumber(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

// A character string constant: quoted pieces ('it''s') and character codes (#13, #$0D) with
// nothing between them. `characters` receives how many characters it stands for.
bool IsStringLiteral(std::string_view text, std::size_t& characters) {
    characters = 0;
    std::size_t i = 0;
    if (text.empty()) return false;
    while (i < text.size()) {
        if (text[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= text.size()) return false;
                if (text[i] == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        ++characters;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++characters;
                ++i;
            }
        } else if (text[i] == '#') {
            ++i;
            const std::size_t from = i;
            if (i < text.size() && text[i] == '$') {
                ++i;
                while (i < text.size() && IsHexDigit(text[i])) ++i;
                if (i == from + 1) return false;
            } else {
                while (i < text.size() && IsDigit(text[i])) ++i;
                if (i == from) return false;
            }
            ++characters;
        } else {
            return false;
        }
    }
    return true;
}

// A short name in lower case, copied into `buffer`; none when it is longer than the buffer, and so
// than any word of a fixed list it is compared with.
constexpr std::size_t kShortName = 16;
std::optional<std::string_view> LowerShortName(std::string_view name, char (&buffer)[kShortName]) {
    if (name.size() > kShortName) return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = LowerChar(name[i]);
    return std::string_view(buffer, name.size());
}

enum class ValueKind { Whole, Real, Text, Char, Boolean, Other };

ValueKind KindOfType(std::string_view type) {
    struct Row {
        std::string_view Name;
        ValueKind Kind;
    };
    static constexpr Row kKinds[] = {
        {"integer", ValueKind::Whole},  {"cardinal", ValueKind::Whole},   {"shortint", ValueKind::Whole},
        {"smallint", ValueKind::Whole}, {"longint", ValueKind::Whole},    {"byte", ValueKind::Whole},
        {"word", ValueKind::Whole},     {"dword", ValueKind::Whole},      {"longword", ValueKind::Whole},
        {"int64", ValueKind::Whole},    {"uint64", ValueKind::Whole},     {"single", ValueKind::Real},
        {"real", ValueKind::Real},      {"double", ValueKind::Real},      {"extended", ValueKind::Real},
        {"comp", ValueKind::Real},      {"currency", ValueKind::Real},    {"char", ValueKind::Char},
        {"ansichar", ValueKind::Char},  {"widechar", ValueKind::Char},    {"string", ValueKind::Text},
        {"shortstring", ValueKind::Text}, {"ansistring", ValueKind::Text}, {"widestring", ValueKind::Text},
        {"unicodestring", ValueKind::Text}, {"boolean", ValueKind::Boolean}};
    char buffer[kShortName];
    const std::optional<std::string_view> key = LowerShortName(Trim(type), buffer);
    if (key)
        for (const Row& row : kKinds)
            if (row.Name == *key) return row.Kind;
    return ValueKind::Other;
}

// The values of an enumeration's definition ("Red, Green = 5, Blue"), as written.
std::vector<std::string> EnumerationValues(std::string_view definition) {
    std::vector<std::string> values;
    while (!definition.empty()) {
        std::string_view item = SplitAt(definition, ",");
        item = Trim(item.substr(0, item.find('=')));
        if (!item.empty()) values.emplace_back(item);
    }
    return values;
}

// A record's member line without its comments ({...}, (*...*), //...); quoted texts are kept as
// they are.
std::string WithoutComments(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            const std::size_t stop = end == std::string_view::npos ? line.size() : end + 1;
            out.append(line.substr(i, stop - i));
            i = stop;
        } else if (c == '{') {
            const std::size_t end = line.find('}', i + 1);
            i = end == std::string_view::npos ? line.size() : end + 1;
            out.push_back(' ');
        } else if (line.substr(i, 2) == "(*") {
            const std::size_t end = line.find("*)", i + 2);
            i = end == std::string_view::npos ? line.size() : end + 2;
            out.push_back(' ');
        } else if (line.substr(i, 2) == "//") {
            break;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

// Cuts `text` at each `separator` outside parentheses and brackets ("procedure(A: Integer; B: Byte)").
std::vector<std::string_view> SplitOutside(std::string_view text, char separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (c == separator && depth == 0 && pieces.size() + 1 < maxPieces) {
            pieces.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

class Checker {
public:
    Checker(const UnitHeader& header, const TDescription& description, Target target, const UnitPlans* given)
        : header_(header),
          description_(description),
          library_(RowOf(target).Library),
          // The writer's plans name every method the unit wants when none of those names was
          // taken; else the checks plan every name, so that each clash is reported.
          ownPlans_(given != nullptr && !given->NameTaken
                        ? PropertyPlans()
                        : PlanProperties(description, RowOf(target), header.AncestorName, true)),
          plans_(given != nullptr && !given->NameTaken ? given->Properties : ownPlans_),
          made_(MadeMembers(description, plans_, RowOf(target))),
          types_(description.NewTypeList),
          declared_(64 + description.NewTypeList.Count() + made_.size() + PropertyNames(description)) {}

    std::vector<CheckFinding> Run() {
        CheckComponent();
        CheckAncestor();
        DeclareUnitNames();
        for (const auto& t : description_.NewTypeList) CheckType(*t);
        const std::size_t count = description_.PropertyList.Count();
        // The hashes of the names of the next few properties, made once for the fetch and the insert.
        std::array<NameHashes, kAhead + 1> ahead;
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) ahead[i] = PrefetchNames(*description_.PropertyList.At(i));
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) ahead[(i + kAhead) % ahead.size()] = PrefetchNames(*description_.PropertyList.At(i + kAhead));
            CheckProperty(*description_.PropertyList.At(i), plans_[i], ahead[i % ahead.size()]);
        }
        std::stable_partition(findings_.begin(), findings_.end(),
                              [](const CheckFinding& f) { return f.Severity == CheckSeverity::Error; });
        return std::move(findings_);
    }

private:
    // What a finding is about: a word and a name ("property", "Size"). Its text ("property 'Size'")
    // is made only for a finding, which most subjects never have.
    struct Subject {
        std::string_view Kind;
        std::string_view Name;
    };

    void Add(CheckSeverity severity, const Subject& subject, std::string message) {
        findings_.push_back({severity, std::string(subject.Kind) + " " + Quoted(subject.Name), std::move(message)});
    }

    // `what` is how the message names the text: "the name", "its Get function".
    bool CheckName(const Subject& subject, std::string_view what, std::string_view name) {
        if (!IsPascalIdentifier(name)) {
            Add(CheckSeverity::Error, subject,
                std::string(what) + " " + Quoted(name) +
                    " is not a Pascal identifier: it must start with a letter or \"_\" and hold only letters, "
                    "digits and \"_\"");
            return false;
        }
        if (IsReservedWord(name)) {
            Add(CheckSeverity::Error, subject,
                std::string(what) + " " + Quoted(name) + " is a reserved word of Pascal");
            return false;
        }
        return true;
    }

    // Who declares a name, as a message tells it: a text with its name, or one of a property's own
    // names, a method the unit makes or a type. Each tells its own name, so that the table of
    // declared names holds no copy of one and the text of an owner is made only for a message.
    struct TextName {
        NameKey Key;
        std::string Words;
    };
    struct Owner {
        enum Kind : std::uint8_t { Text, Property, Field, Get, Set, Made, Type } What = Text;
        const void* Of = nullptr;  // TextName, TProperty, MadeMember or TNewType, by What

        const TProperty& OfProperty() const { return *static_cast<const TProperty*>(Of); }
    };
    struct OwnerName {
        NameKey operator()(const Owner& o) const {
            switch (o.What) {
                case Owner::Text:
                    return static_cast<const TextName*>(o.Of)->Key;
                case Owner::Property:
                    return {o.OfProperty().Name};
                case Owner::Field:
                    return {"F", o.OfProperty().Name};
                case Owner::Get:
                    return {o.OfProperty().GetFunction};
                case Owner::Set:
                    return {o.OfProperty().SetFunction};
                case Owner::Made:
                    return {static_cast<const MadeMember*>(o.Of)->Name};
                case Owner::Type:
                    return {static_cast<const TNewType*>(o.Of)->Name};
            }
            return {};
        }
    };

    // A Text owner of `key`; its name and words are kept for the run.
    Owner TextOwner(const NameKey& key, std::string words) {
        return {Owner::Text, &texts_.emplace_back(TextName{key, std::move(words)})};
    }

    static std::string MadeWhat(const MadeMember& m) { return "the " + std::string(m.What) + " " + Quoted(m.Name); }

    static std::string OwnerText(const Owner& o) {
        switch (o.What) {
            case Owner::Text:
                return static_cast<const TextName*>(o.Of)->Words;
            case Owner::Property:
                return "property " + Quoted(o.OfProperty().Name);
            case Owner::Field:
                return "the field of property " + Quoted(o.OfProperty().Name);
            case Owner::Get:
                return "the Get function of property " + Quoted(o.OfProperty().Name);
            case Owner::Set:
                return "the Set procedure of property " + Quoted(o.OfProperty().Name);
            case Owner::Made: {
                const auto& m = *static_cast<const MadeMember*>(o.Of);
                return MadeWhat(m) + " that the unit makes for property " + Quoted(m.Property);
            }
            case Owner::Type:
                return "type " + Quoted(static_cast<const TNewType*>(o.Of)->Name);
        }
        return {};
    }

    // Records a name the unit declares; a name already declared, in any case, is an error. `owner`
    // tells the name, which views a text that stays while the checks run.
    void Declare(const Subject& subject, std::string_view what, Owner owner) {
        Declare(subject, what, owner, declared_.HashOf(OwnerName()(owner)));
    }
    // The same with the hash of the owner's name (the table's HashOf).
    void Declare(const Subject& subject, std::string_view what, Owner owner, std::uint32_t hash) {
        const NameKey name = OwnerName()(owner);
        const Owner* before = declared_.Insert(name, hash, owner);
        if (before == nullptr) return;
        Add(CheckSeverity::Error, subject,
            std::string(what) + " " + Quoted(name.Text()) + " clashes with " + OwnerText(*before) + std::string(kCaseNote));
    }

    void CheckComponent() {
        const std::string& name = header_.ComponentName;
        const Subject subject{"component", name};
        if (name.empty()) {
            Add(CheckSeverity::Error, subject, "the component has no name");
            return;
        }
        if (!CheckName(subject, "the name", name)) return;
        const std::string unit = UnitNameOf(name);
        if (name[0] != 'T' && name[0] != 't') {
            Add(CheckSeverity::Error, subject,
                "the name must start with T: the unit is named after the rest of it (" + Quoted(unit) + ")");
        } else if (unit.empty() || !IsPascalIdentifier(unit)) {
            Add(CheckSeverity::Error, subject,
                "the unit is named after the name without its T, and " + Quoted(unit) +
                    " is not a Pascal identifier");
        } else if (IsReservedWord(unit)) {
            Add(CheckSeverity::Error, subject,
                "the unit is named after the name without its T, and " + Quoted(unit) +
                    " is a reserved word of Pascal");
        }
    }

    // The ancestor must make a palette component in the target's class library; one the table does
    // not know needs its unit. Each member of the publish list must be the ancestor's and no
    // property of the description.
    void CheckAncestor() {
        const std::string_view name = Trim(header_.AncestorName);
        if (name.empty()) return;
        const Subject subject{"ancestor", name};
        const TAncestorRow* row = FindAncestor(library_, name);
        const ClassLibrary other = library_ == ClassLibrary::Lazarus ? ClassLibrary::Delphi : ClassLibrary::Lazarus;
        const TAncestorRow* elsewhere = row == nullptr ? FindAncestor(other, name) : nullptr;
        const std::string named(row != nullptr ? row->Name : elsewhere != nullptr ? elsewhere->Name : name);
        if (row == nullptr && elsewhere != nullptr) {
            std::string message = "the " + std::string(LibraryTitle(library_)) + " class library has no " + named +
                                  " (it is a " + std::string(LibraryTitle(other)) + " class)";
            if (const std::string_view nearest = NearestClass(library_, name); !nearest.empty())
                message += ": derive from " + std::string(nearest) + " instead";
            Add(CheckSeverity::Error, subject, message);
        } else if (row == nullptr) {
            if (Trim(description_.AncestorUnit).empty())
                Add(CheckSeverity::Warning, subject,
                    named + " is not a class of the target's ancestor table: give the unit that declares it "
                            "(Publish Inherited, Ancestor's unit; in the component file, Unit= in its [Ancestor] "
                            "section), else the uses clause does not name it and the unit compiles only if one of "
                            "the fixed units declares it");
            else if (!IsPlainIdentifier(Trim(description_.AncestorUnit)))
                Add(CheckSeverity::Error, subject,
                    "its unit " + Quoted(Trim(description_.AncestorUnit)) + " is not a Pascal identifier");
            else
                Add(CheckSeverity::Warning, subject,
                    named + " is not a class of the target's ancestor table: the unit uses " + std::string(Trim(description_.AncestorUnit)) +
                        " for it, and what it declares is not known here");
        } else if (row->Kind == AncestorKind::NotComponent) {
            Add(CheckSeverity::Error, subject,
                named + " is not a component: it has no owner and cannot go on the palette (derive from "
                        "TComponent, TGraphicControl, TCustomControl or a TCustom... class)");
        } else if (row->Kind == AncestorKind::FormLike) {
            const std::string lower = Lower(named);
            Add(CheckSeverity::Error, subject,
                lower == "tapplication" || lower == "tscreen"
                    ? named + " is the program's own single object, made by the Forms unit: it cannot go on the palette"
                    : named + " is a form or a data module: those are made with the IDE's New Form (or New Data "
                              "Module), not as palette components");
        }
        std::unordered_map<std::string, std::string> seen;
        for (const std::string& member : description_.PublishedMembers) {
            const std::string what = "the published member " + Quoted(member);
            if (!CheckName(subject, what, member)) continue;
            if (const auto [it, fresh] = seen.try_emplace(Lower(member), member); !fresh) {
                Add(CheckSeverity::Error, subject, what + " is checked twice");
                continue;
            }
            if (row != nullptr && !ListHolds(row->Publishable, member) && !ListHolds(row->Published, member))
                Add(CheckSeverity::Error, subject,
                    what + " is no property or event of " + named + " that a descendant may publish");
            for (const auto& p : description_.PropertyList)
                if (Lower(p->Name) == Lower(member))
                    Add(CheckSeverity::Error, {"property", p->Name},
                        "the property is declared and also checked in the ancestor's publish list: keep one of the "
                        "two (the property re-declares the member with its default; the list publishes it as "
                        "the ancestor has it)");
        }
    }

    static std::string_view LibraryTitle(ClassLibrary library) {
        return library == ClassLibrary::Lazarus ? "Lazarus" : "Delphi";
    }

    void DeclareUnitNames() {
        static constexpr std::string_view kUnitNames[] = {
            "About",    "FAbout",   "ShowAbout",   "Create",  "Destroy", "TAboutProperty", "Register",
            "Notification", "CompanyName", "ProductName", "Version", "Copyright"};
        for (std::string_view n : kUnitNames) declared_.Insert({n}, TextOwner({n}, Quoted(n) + ", which the unit declares itself"));
        if (PaintsItself(header_.AncestorName, library_))
            declared_.Insert({"Paint"}, TextOwner({"Paint"}, "\"Paint\", which the unit declares itself"));
        if (IsPascalIdentifier(header_.ComponentName))
            Declare({"component", header_.ComponentName}, "the name",
                    TextOwner({header_.ComponentName}, "the component's class"));
        // The methods the unit makes come before the description's names, so that a property or
        // accessor that takes one of their names is the one reported.
        for (const MadeMember& m : made_) {
            if (!IsPascalIdentifier(m.Name)) continue;
            const Owner* before = declared_.Insert({m.Name}, Owner{Owner::Made, &m});
            if (before != nullptr)
                Add(CheckSeverity::Error, {"property", m.Property},
                    MadeWhat(m) + ", which the unit makes for it, clashes with " + OwnerText(*before) +
                        std::string(kCaseNote));
        }
    }

    void CheckType(const TNewType& t) {
        const Subject subject{"type", t.Name};
        if (CheckName(subject, "the name", t.Name)) Declare(subject, "the name", Owner{Owner::Type, &t});
        if (t.Kind == TNewTypeKind::ntEnumerated && Trim(t.Definition).empty())
            Add(CheckSeverity::Error, subject, "the enumeration has no values");
        if (t.Kind == TNewTypeKind::ntSet && Trim(t.Definition).empty())
            Add(CheckSeverity::Error, subject, "the set has no base type");
        if (TypeIndex::IsAlias(t) && types_.Find(t.Name) == &t)
            if (const std::string cycle = types_.CycleText(t.Name); !cycle.empty())
                Add(CheckSeverity::Error, subject, "the type is an alias that comes back to itself (" + cycle + ")");
        if (t.Kind == TNewTypeKind::ntRecord) CheckRecordFields(subject, t.Definition);
    }

    // Each member line of a record declares fields: one or more names separated by commas, a colon,
    // a type and a semicolon ("Left, Top: Integer;"); several such on one line, a line of comments
    // alone and an empty line are fine, and the last field may leave out its semicolon, as the
    // compiler allows before "end".
    void CheckRecordFields(const Subject& subject, std::string_view definition) {
        const std::vector<std::string> lines = UnpackRecordLines(definition);
        std::size_t lastField = lines.size();
        for (std::size_t i = lines.size(); i-- > 0;)
            if (!Trim(WithoutComments(lines[i])).empty()) {
                lastField = i;
                break;
            }
        std::unordered_map<std::string, std::string> fields;  // lower case -> as first written
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::string code = WithoutComments(line);
            const std::string inLine = " in the line " + Quoted(Trim(line));
            std::vector<std::string_view> declarations = SplitOutside(code, ';', std::string::npos);
            // What follows the last semicolon must be empty, except on the last field line.
            if (Trim(declarations.back()).empty() || i != lastField) {
                if (!Trim(declarations.back()).empty()) {
                    Add(CheckSeverity::Error, subject,
                        "the line " + Quoted(Trim(line)) +
                            " is not a field declaration: it must end with a semicolon (\"Left, Top: Integer;\")");
                    continue;
                }
                declarations.pop_back();
            }
            for (std::string_view declaration : declarations) {
                const std::vector<std::string_view> parts = SplitOutside(declaration, ':', 2);
                if (parts.size() != 2 || Trim(parts[1]).empty()) {
                    Add(CheckSeverity::Error, subject,
                        "the line " + Quoted(Trim(line)) +
                            " is not a field declaration: it must name one or more fields, separated by commas, then "
                            "a colon, a type and a semicolon (\"Left, Top: Integer;\")");
                    break;
                }
                for (std::string_view name : SplitOutside(parts[0], ',', std::string::npos)) {
                    name = Trim(name);
                    if (name.empty()) {
                        Add(CheckSeverity::Error, subject, "a field" + inLine + " has no name");
                    } else if (!IsPascalIdentifier(name)) {
                        Add(CheckSeverity::Error, subject,
                            "the field name " + Quoted(name) + inLine + " is not a Pascal identifier");
                    } else if (IsReservedWord(name)) {
                        Add(CheckSeverity::Error, subject,
                            "the field name " + Quoted(name) + inLine + " is a reserved word of Pascal");
                    } else if (const auto [it, fresh] = fields.try_emplace(Lower(name), std::string(name)); !fresh) {
                        Add(CheckSeverity::Error, subject,
                            "the field name " + Quoted(name) + inLine + " repeats the field " + Quoted(it->second) +
                                " of the record" + std::string(it->second == name ? std::string_view() : kCaseNote));
                    }
                }
            }
        }
    }

    // How many names the properties declare at most: each its name and field, and its accessors.
    static std::size_t PropertyNames(const TDescription& d) {
        std::size_t n = 0;
        for (const auto& p : d.PropertyList) n += 2 + !p->GetFunction.empty() + !p->SetFunction.empty();
        return n;
    }

    // The names a property declares are fetched from the table this many properties ahead.
    static constexpr std::size_t kAhead = 4;
    struct NameHashes {
        std::uint32_t Name = 0, Field = 0, Get = 0, Set = 0;
    };
    NameHashes PrefetchNames(const TProperty& p) const {
        NameHashes h;
        h.Name = declared_.HashOf({p.Name});
        h.Field = declared_.HashOf({"F", p.Name});
        declared_.Prefetch(h.Name);
        declared_.Prefetch(h.Field);
        if (!p.GetFunction.empty()) declared_.Prefetch(h.Get = declared_.HashOf({p.GetFunction}));
        if (!p.SetFunction.empty()) declared_.Prefetch(h.Set = declared_.HashOf({p.SetFunction}));
        return h;
    }

    // `plan`: how the unit declares the property.
    void CheckProperty(const TProperty& p, const PropertyPlan& plan, const NameHashes& hashes) {
        const Subject subject{"property", p.Name};
        if (CheckName(subject, "the name", p.Name)) {
            Declare(subject, "the name", Owner{Owner::Property, &p}, hashes.Name);
            Declare(subject, "its field", Owner{Owner::Field, &p}, hashes.Field);
        }
        if (!p.GetFunction.empty() && CheckName(subject, "its Get function", p.GetFunction))
            Declare(subject, "its Get function", Owner{Owner::Get, &p}, hashes.Get);
        if (!p.SetFunction.empty() && CheckName(subject, "its Set procedure", p.SetFunction))
            Declare(subject, "its Set procedure", Owner{Owner::Set, &p}, hashes.Set);
        if (p.IsArray) CheckArrayBound(subject, p.ArraySize);
        if (HasDefault(p)) CheckDefault(subject, p);
        if (plan.Republish) CheckRepublished(subject, p);
        // An array property is never published, in any Pascal: that needs no word at each Generate.
        if (!plan.WhyPublic().empty() && !p.IsArray)
            Add(CheckSeverity::Warning, subject,
                "the property cannot be published and goes under public (" + std::string(plan.WhyPublic()) +
                    "): the Object Inspector does not show it and forms do not store it");
    }

    // A property named like a member of the ancestor re-publishes that member, with the default it
    // gives: that is how an inherited member gets a default of the component's own. The member keeps
    // the ancestor's accessors, so a Get function or Set procedure the property names is not written.
    void CheckRepublished(const Subject& subject, const TProperty& p) {
        const bool both = !p.GetFunction.empty() && !p.SetFunction.empty();
        std::string dropped;
        if (!p.GetFunction.empty()) dropped = "its Get function " + Quoted(p.GetFunction);
        if (both) dropped += " and ";
        if (!p.SetFunction.empty()) dropped += "its Set procedure " + Quoted(p.SetFunction);
        if (dropped.empty()) return;
        const std::string ancestor(Trim(header_.AncestorName));
        Add(CheckSeverity::Warning, subject,
            "the ancestor " + ancestor + " already declares " + Quoted(p.Name) +
                ": the property re-publishes the ancestor's member, which keeps the ancestor's "
                "accessors, so " +
                dropped + (both ? " are" : " is") + " not written");
    }

    void CheckArrayBound(const Subject& subject, std::string_view bound) {
        bound = Trim(bound);
        if (IsWholeNumber(bound, false)) return;
        if (IsPlainIdentifier(bound)) {
            Add(CheckSeverity::Warning, subject,
                "the array bound " + Quoted(bound) +
                    " is a name: it must be a constant declared elsewhere, as MaxInt is");
            return;
        }
        Add(CheckSeverity::Error, subject,
            "the array bound " + Quoted(bound) + " is neither a whole number (0 or more) nor the name of a constant");
    }

    void CheckDefault(const Subject& subject, const TProperty& p) {
        const std::string_view value = Trim(p.DefaultValue);
        const auto shown = [value] { return "the default " + Quoted(value); };
        const ResolvedType type = types_.Resolve(p.PropType);
        if (type.Cycle) return;  // the type's own finding says why
        if (const TNewType* t = type.Type; t && t->Kind == TNewTypeKind::ntEnumerated) {
            // An enumeration's values are read from its definition once, for all its properties.
            auto [at, fresh] = enumerationValues_.try_emplace(t);
            if (fresh) at->second = EnumerationValues(t->Definition);
            const std::vector<std::string>& values = at->second;
            if (std::none_of(values.begin(), values.end(), [value](const std::string& v) { return SameName({v}, {value}); }))
                Add(CheckSeverity::Error, subject, shown() + " is not a value of " + t->Name + " (" + std::string(Trim(t->Definition)) + ")");
            return;
        }
        const ValueKind kind = type.Type ? ValueKind::Other : KindOfType(type.Name);
        if (kind == ValueKind::Other) return;
        const bool name = IsPlainIdentifier(value);
        std::size_t characters = 0;
        const bool literal = IsStringLiteral(value, characters);
        bool fits = false;
        std::string_view expected;
        switch (kind) {
            case ValueKind::Whole:
                fits = IsWholeNumber(value, true);
                expected = "a whole number";
                break;
            case ValueKind::Real:
                fits = IsRealNumber(value) || IsWholeNumber(value, true);
                expected = "a number";
                break;
            case ValueKind::Text:
                fits = literal;
                expected = "a quoted text ('like this')";
                break;
            case ValueKind::Char:
                fits = literal && characters == 1;
                expected = "one quoted character ('a') or a character code (#65)";
                break;
            case ValueKind::Boolean:
                fits = SameName({value}, {"true"}) || SameName({value}, {"false"});
                expected = "True or False";
                break;
            case ValueKind::Other:
                break;
        }
        if (fits) return;
        if (name) {
            Add(CheckSeverity::Warning, subject,
                shown() + " is a name: it must be a constant declared elsewhere, as MaxInt is");
            return;
        }
        std::string what = "it is not " + std::string(expected);
        if (literal && kind != ValueKind::Text && kind != ValueKind::Char)
            what = "it is a quoted text, not " + std::string(expected);
        Add(CheckSeverity::Error, subject,
            shown() + " cannot be a constant of type " + std::string(Trim(p.PropType)) +
                (type.ViaAlias ? " (" + std::string(type.Name) + ")" : "") + ": " + what);
    }

    const UnitHeader& header_;
    const TDescription& description_;
    ClassLibrary library_;
    const PropertyPlans ownPlans_;
    const PropertyPlans& plans_;
    const std::vector<MadeMember> made_;
    TypeIndex types_;
    std::vector<CheckFinding> findings_;
    std::unordered_map<const TNewType*, std::vector<std::string>> enumerationValues_;
    // Every name declared so far, as Pascal compares them, and who declared it.
    NameTable<Owner, OwnerName> declared_;
    std::deque<TextName> texts_;
};

}  // namespace

bool IsReservedWord(std::string_view name) {
    // The words by their length: a name is compared with the few of its own length.
    static_assert(std::all_of(kReservedWords.begin(), kReservedWords.end(),
                              [](std::string_view w) { return w.size() <= kShortName; }));
    static const auto byLength = [] {
        std::array<std::vector<std::string_view>, kShortName + 1> lists;
        for (std::string_view w : kReservedWords) lists[w.size()].push_back(w);
        return lists;
    }();
    if (name.size() > kShortName || byLength[name.size()].empty()) return false;
    const std::vector<std::string_view>& words = byLength[name.size()];
    char buffer[kShortName];
    return std::find(words.begin(), words.end(), *LowerShortName(name, buffer)) != words.end();
}

bool IsPlainIdentifier(std::string_view name) {
    return IsPascalIdentifier(name) && !IsReservedWord(name);
}

std::vector<CheckFinding> CheckUnit(const UnitHeader& header, const TDescription& description, Target target,
                                    const UnitPlans* plans) {
    return Checker(header, description, target, plans).Run();
}

bool HasErrors(const std::vector<CheckFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const CheckFinding& f) { return f.Severity == CheckSeverity::Error; });
}

std::string FindingText(const CheckFinding& finding) {
    return finding.Subject + ": " + finding.Message;
}

}  // namespace wfold
