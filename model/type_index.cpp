/*
 * Reduces type names to one key form and follows aliases from one user type to the next until a
 * name ends the chain. The maps are filled and searched through the same key helper, so both sides
 * fold names alike. Resolve repeats Find, and CycleText walks again only once Resolve has reported
 * a cycle. The index copies names but points at the list's records, so those must outlive it, and
 * a rename calls for a new index.
 */
#include "model/type_index.h"

#include <algorithm>

namespace wfold {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The lower-case key of a name, without its blanks: in `buffer` when it fits, so that a look-up
// allocates nothing; else in `spill`.
std::string_view LookupKey(std::string_view text, char (&buffer)[64], std::string& spill) {
    text = TrimBlanks(text);
    char* out = buffer;
    // The length counts after trimming, and 64 bytes still fit because no terminator is stored.
    // The result views `buffer` or `spill`, so both must outlive it.
    if (text.size() > sizeof buffer) {
        spill.assign(text);
        out = spill.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Folds A to Z only; accented Windows-1252 letters keep their bytes and so stay
        // case-sensitive.
        out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return {out, text.size()};
}

std::string LowerKey(std::string_view text) {
    char buffer[64];
    std::string spill;
    return std::string(LookupKey(text, buffer, spill));
}

bool IsIdentifier(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (text.empty() || !letter(text[0])) return false;
    return std::all_of(text.begin(), text.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

std::string_view CanonicalBuiltIn(std::string_view name) {
    static const std::unordered_map<std::string, std::string_view, TypeIndex::TextHash, std::equal_to<>> byKey = [] {
        std::unordered_map<std::string, std::string_view, TypeIndex::TextHash, std::equal_to<>> m;
        for (const std::string& n : BuiltInTypes()) m.emplace(LowerKey(n), n);
        return m;
    }();
    char buffer[64];
    std::string spill;
    const auto it = byKey.find(LookupKey(name, buffer, spill));
    return it == byKey.end() ? std::string_view() : it->second;
}

TypeIndex::TypeIndex(const TNewTypeList& types) {
    byName_.reserve(types.Count());
    // try_emplace keeps the entry already there: of "TFoo" and then "tfoo", the first record wins.
    for (const auto& t : types) byName_.try_emplace(LowerKey(t->Name), t.get());
}

const TNewType* TypeIndex::Find(std::string_view name) const {
    char buffer[64];
    std::string spill;
    const auto it = byName_.find(LookupKey(name, buffer, spill));
    return it == byName_.end() ? nullptr : it->second;
}

bool TypeIndex::IsAlias(const TNewType& t) {
    return t.Kind == TNewTypeKind::ntSomethingElse && IsIdentifier(TrimBlanks(t.Definition));
}

ResolvedType TypeIndex::Resolve(std::string_view typeName) const {
    ResolvedType r;
    r.Name = TrimBlanks(typeName);
    // A chain longer than the number of types has passed one of them twice.
    for (std::size_t steps = 0;; ++steps) {
        const TNewType* t = Find(r.Name);
        if (t == nullptr) {
            // Reached only when no user type has the name, so a user's type hides a built-in one.
            r.BuiltIn = CanonicalBuiltIn(r.Name);
            return r;
        }
        if (!IsAlias(*t)) {
            r.Type = t;
            return r;
        }
        // With TA = TB and TB = TA, steps 0 and 1 follow the aliases; step 2 meets an alias again
        // and reports the cycle.
        if (steps >= byName_.size()) {
            r.Cycle = true;
            return r;
        }
        r.ViaAlias = true;
        r.Name = TrimBlanks(t->Definition);
    }
}

std::string TypeIndex::CycleText(std::string_view typeName) const {
    // Without a cycle the walk below would reach a null type and dereference it.
    if (!Resolve(typeName).Cycle) return {};
    // Walk until a type comes round again; the text starts where the loop starts.
    std::vector<const TNewType*> passed;
    const TNewType* t = Find(typeName);
    while (std::find(passed.begin(), passed.end(), t) == passed.end()) {
        passed.push_back(t);
        t = Find(t->Definition);
    }
    std::string text;
    // For TX = TA, TA = TB, TB = TA the walk stops at TA, giving "TA = TB = TA" without TX.
    for (auto it = std::find(passed.begin(), passed.end(), t); it != passed.end(); ++it) text += (*it)->Name + " = ";
    return text + t->Name;
}

}  // namespace wfold
