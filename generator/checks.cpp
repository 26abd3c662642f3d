#include "generator/checks.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

#include "generator/pascal_text.h"
#include "model/holding.h"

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

enum class ValueKind { Whole, Real, Text, Char, Boolean, Other };

ValueKind KindOfType(std::string_view type) {
    static const std::unordered_map<std::string, ValueKind> kinds = {
        {"integer", ValueKind::Whole},  {"cardinal", ValueKind::Whole},   {"shortint", ValueKind::Whole},
        {"smallint", ValueKind::Whole}, {"longint", ValueKind::Whole},    {"byte", ValueKind::Whole},
        {"word", ValueKind::Whole},     {"dword", ValueKind::Whole},      {"longword", ValueKind::Whole},
        {"int64", ValueKind::Whole},    {"uint64", ValueKind::Whole},     {"single", ValueKind::Real},
        {"real", ValueKind::Real},      {"double", ValueKind::Real},      {"extended", ValueKind::Real},
        {"comp", ValueKind::Real},      {"currency", ValueKind::Real},    {"char", ValueKind::Char},
        {"ansichar", ValueKind::Char},  {"widechar", ValueKind::Char},    {"string", ValueKind::Text},
        {"shortstring", ValueKind::Text}, {"ansistring", ValueKind::Text}, {"widestring", ValueKind::Text},
        {"unicodestring", ValueKind::Text}, {"boolean", ValueKind::Boolean}};
    const auto it = kinds.find(Lower(Trim(type)));
    return it == kinds.end() ? ValueKind::Other : it->second;
}

// The values of an enumeration's definition ("Red, Green = 5, Blue"), in lower case.
std::vector<std::string> EnumerationValues(std::string_view definition) {
    std::vector<std::string> values;
    while (!definition.empty()) {
        std::string_view item = SplitAt(definition, ",");
        item = Trim(item.substr(0, item.find('=')));
        if (!item.empty()) values.push_back(Lower(item));
    }
    return values;
}

class Checker {
public:
    Checker(const UnitHeader& header, const TDescription& description, Target target)
        : header_(header),
          description_(description),
          library_(RowOf(target).Library),
          plan_(PlanDeclarations(header, description, target)) {}

    std::vector<CheckFinding> Run() {
        CheckComponent();
        DeclareUnitNames();
        for (const auto& t : description_.NewTypeList) CheckType(*t);
        for (std::size_t i = 0; i < description_.PropertyList.Count(); ++i)
            CheckProperty(*description_.PropertyList.At(i), plan_.WhyPublic[i]);
        std::stable_partition(findings_.begin(), findings_.end(),
                              [](const CheckFinding& f) { return f.Severity == CheckSeverity::Error; });
        return std::move(findings_);
    }

private:
    void Add(CheckSeverity severity, const std::string& subject, std::string message) {
        findings_.push_back({severity, subject, std::move(message)});
    }

    // `what` is how the message names the text: "the name", "its Get function".
    bool CheckName(const std::string& subject, std::string_view what, std::string_view name) {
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

    // Records a name the unit declares; a name already declared, in any case, is an error.
    void Declare(const std::string& subject, std::string_view what, std::string_view name, std::string owner) {
        const auto [it, fresh] = declared_.try_emplace(Lower(name), std::move(owner));
        if (fresh) return;
        Add(CheckSeverity::Error, subject,
            std::string(what) + " " + Quoted(name) + " clashes with " + it->second +
                " (Pascal does not tell upper from lower case)");
    }

    void CheckComponent() {
        const std::string& name = header_.ComponentName;
        const std::string subject = "component " + Quoted(name);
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

    void DeclareUnitNames() {
        static constexpr std::string_view kUnitNames[] = {
            "About",    "FAbout",   "ShowAbout",   "Create",  "Destroy", "TAboutProperty", "Register",
            "Notification", "CompanyName", "ProductName", "Version", "Copyright"};
        for (std::string_view n : kUnitNames)
            declared_.try_emplace(Lower(n), Quoted(n) + ", which the unit declares itself");
        if (IsPascalIdentifier(header_.ComponentName))
            Declare("component " + Quoted(header_.ComponentName), "the name", header_.ComponentName,
                    "the component's class");
        // The methods the unit makes come before the description's names, so that a property or
        // accessor that takes one of their names is the one reported.
        for (const MadeMember& m : plan_.Made) {
            if (!IsPascalIdentifier(m.Name)) continue;
            const std::string subject = "property " + Quoted(m.Property);
            const std::string what = "the " + std::string(m.What) + " " + Quoted(m.Name);
            const auto [it, fresh] = declared_.try_emplace(Lower(m.Name), what + " that the unit makes for " + subject);
            if (!fresh)
                Add(CheckSeverity::Error, subject,
                    what + ", which the unit makes for it, clashes with " + it->second +
                        " (Pascal does not tell upper from lower case)");
        }
    }

    void CheckType(const TNewType& t) {
        const std::string subject = "type " + Quoted(t.Name);
        if (CheckName(subject, "the name", t.Name)) Declare(subject, "the name", t.Name, subject);
        if (t.Kind == TNewTypeKind::ntEnumerated && Trim(t.Definition).empty())
            Add(CheckSeverity::Error, subject, "the enumeration has no values");
        if (t.Kind == TNewTypeKind::ntSet && Trim(t.Definition).empty())
            Add(CheckSeverity::Error, subject, "the set has no base type");
    }

    // `whyPublic`: why the unit declares the property under public, or "".
    void CheckProperty(const TProperty& p, const std::string& whyPublic) {
        const std::string subject = "property " + Quoted(p.Name);
        if (CheckName(subject, "the name", p.Name)) {
            Declare(subject, "the name", p.Name, subject);
            Declare(subject, "its field", "F" + p.Name, "the field of " + subject);
        }
        if (!p.GetFunction.empty() && CheckName(subject, "its Get function", p.GetFunction))
            Declare(subject, "its Get function", p.GetFunction, "the Get function of " + subject);
        if (!p.SetFunction.empty() && CheckName(subject, "its Set procedure", p.SetFunction))
            Declare(subject, "its Set procedure", p.SetFunction, "the Set procedure of " + subject);
        if (p.IsArray) CheckArrayBound(subject, p.ArraySize);
        if (!Trim(p.DefaultValue).empty()) CheckDefault(subject, p);
        if (AncestorDeclares(Trim(header_.AncestorName), p.Name, library_))
            Add(CheckSeverity::Warning, subject,
                "the ancestor " + std::string(Trim(header_.AncestorName)) + " already declares " + Quoted(p.Name) +
                    ": the property re-publishes the ancestor's member");
        // An array property is never published, in any Pascal: that needs no word at each Generate.
        if (!whyPublic.empty() && !p.IsArray)
            Add(CheckSeverity::Warning, subject,
                "the property cannot be published and goes under public (" + whyPublic +
                    "): the Object Inspector does not show it and forms do not store it");
    }

    void CheckArrayBound(const std::string& subject, std::string_view bound) {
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

    const TNewType* UserType(std::string_view name) const {
        const std::string key = Lower(Trim(name));
        for (const auto& t : description_.NewTypeList)
            if (Lower(Trim(t->Name)) == key) return t.get();
        return nullptr;
    }

    void CheckDefault(const std::string& subject, const TProperty& p) {
        const std::string_view value = Trim(p.DefaultValue);
        const std::string shown = "the default " + Quoted(value);
        if (const TNewType* t = UserType(p.PropType); t && t->Kind == TNewTypeKind::ntEnumerated) {
            const auto values = EnumerationValues(t->Definition);
            if (std::find(values.begin(), values.end(), Lower(value)) == values.end())
                Add(CheckSeverity::Error, subject, shown + " is not a value of " + t->Name + " (" + std::string(Trim(t->Definition)) + ")");
            return;
        }
        const ValueKind kind = KindOfType(p.PropType);
        if (kind == ValueKind::Other) return;
        const bool name = IsPlainIdentifier(value);
        std::size_t characters = 0;
        const bool literal = IsStringLiteral(value, characters);
        bool fits = false;
        std::string expected;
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
                fits = Lower(value) == "true" || Lower(value) == "false";
                expected = "True or False";
                break;
            case ValueKind::Other:
                break;
        }
        if (fits) return;
        if (name) {
            Add(CheckSeverity::Warning, subject,
                shown + " is a name: it must be a constant declared elsewhere, as MaxInt is");
            return;
        }
        std::string what = "it is not " + expected;
        if (literal && kind != ValueKind::Text && kind != ValueKind::Char)
            what = "it is a quoted text, not " + expected;
        Add(CheckSeverity::Error, subject,
            shown + " cannot be a constant of type " + std::string(Trim(p.PropType)) + ": " + what);
    }

    const UnitHeader& header_;
    const TDescription& description_;
    ClassLibrary library_;
    DeclarationPlan plan_;
    std::vector<CheckFinding> findings_;
    // Every name declared so far, in lower case, and how a message names its owner.
    std::unordered_map<std::string, std::string> declared_;
};

}  // namespace

bool IsReservedWord(std::string_view name) {
    const std::string key = Lower(name);
    return std::find(kReservedWords.begin(), kReservedWords.end(), key) != kReservedWords.end();
}

bool IsPlainIdentifier(std::string_view name) {
    return IsPascalIdentifier(name) && !IsReservedWord(name);
}

std::vector<CheckFinding> CheckUnit(const UnitHeader& header, const TDescription& description, Target target) {
    return Checker(header, description, target).Run();
}

bool HasErrors(const std::vector<CheckFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const CheckFinding& f) { return f.Severity == CheckSeverity::Error; });
}

std::string FindingText(const CheckFinding& finding) {
    return finding.Subject + ": " + finding.Message;
}

}  // namespace wfold
