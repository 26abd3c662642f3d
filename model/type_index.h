// What a type name of a description stands for, as the compiler sees it: the user's types looked up
// without regard to case or surrounding blanks, and chains of aliases ("TLevel = TRatio",
// "TRatio = Double") followed to their end. The index is made once per description, so that a
// lookup costs O(1) however many types there are.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/model.h"

namespace wfold {

// The end of a chain of aliases.
struct ResolvedType {
    // The user's type at the end of the chain (never an alias), or none: the chain ends at a
    // built-in type or at a type declared elsewhere.
    const TNewType* Type = nullptr;
    // The built-in type at the end, as BuiltInTypes spells it ("Double" for "double"), or "".
    std::string_view BuiltIn;
    // The name at the end of the chain, without its blanks: a built-in type's, a user type's, or one
    // declared elsewhere.
    std::string_view Name;
    // The chain followed at least one alias of the description.
    bool ViaAlias = false;
    // The chain comes back to an alias it passed: the unit cannot compile.
    bool Cycle = false;
};

class TypeIndex {
public:
    explicit TypeIndex(const TNewTypeList& types);

    // The first type of the list of this name, compared as the compiler does (blanks around it and
    // the case of letters aside), or none.
    const TNewType* Find(std::string_view name) const;

    // True when `t` is an alias: a type of the "else" kind whose definition is one identifier.
    static bool IsAlias(const TNewType& t);

    // Follows `typeName` through the aliases of the description.
    ResolvedType Resolve(std::string_view typeName) const;

    // The names of an alias chain from `typeName` up to where it comes back to itself
    // ("TA = TB = TA"); "" when it does not.
    std::string CycleText(std::string_view typeName) const;

    // A hash of text that a std::string and a std::string_view give alike, so that a name is
    // looked up without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using NameMap = std::unordered_map<std::string, const TNewType*, TextHash, std::equal_to<>>;

private:
    NameMap byName_;
};

// The built-in type of BuiltInTypes with this name in any case ("Double" for "double"), or "".
std::string_view CanonicalBuiltIn(std::string_view name);

}  // namespace wfold
