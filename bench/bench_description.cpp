/*
 * Builds a synthetic description that depends on its two arguments alone, so that runs can be
 * compared: the types are appended first, then n properties whose shapes follow from remainders of
 * their index.
 */
#include "bench/bench_description.h"

#include <string>

namespace wfold::bench {

std::unique_ptr<TDescription> MakeBenchDescription(std::size_t n, bool typePerHundred) {
    auto d = std::make_unique<TDescription>();
    auto addType = [&](std::string name, TNewTypeKind kind, std::string definition) {
        d->NewTypeList.Append(std::make_unique<TNewType>(TNewType{std::move(name), kind, std::move(definition)}));
    };
    addType("TPets", TNewTypeKind::ntEnumerated, "Dogs, Cats, Horses");
    addType("TChars", TNewTypeKind::ntSet, "'1'..'z'");
    addType("TRec", TNewTypeKind::ntRecord, "    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF");
    addType("TThing", TNewTypeKind::ntComponent, "ThingUnit");
    addType("TAlias", TNewTypeKind::ntSomethingElse, "Integer");
    // Rounds up: n = 250 adds TKind0 to TKind2, so the i / 100 used below names a type that
    // exists.
    if (typePerHundred)
        for (std::size_t j = 0; j * 100 < n; ++j) {
            const std::string k = "k" + std::to_string(j);
            addType("TKind" + std::to_string(j), TNewTypeKind::ntEnumerated, k + "a, " + k + "b, " + k + "c");
        }

    static const char* const types[] = {"Integer", "String", "Boolean", "Double", "Char", "TPets", "WORD", "TThing"};
    static const char* const defaults[] = {"10", "'abc'", "True", "1.5", "'a'", "Cats", "", ""};
    d->PropertyList.Reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto p = std::make_unique<TProperty>();
        const std::size_t k = i % 8;
        p->Name = "Property" + std::to_string(i);
        p->PropType = types[k];
        p->DefaultValue = defaults[k];
        // Index 205 has k = 5: its type becomes TKind2 and its default k2b, the middle value of
        // that enumeration.
        if (typePerHundred && k == 5) {
            p->PropType = "TKind" + std::to_string(i / 100);
            p->DefaultValue = "k" + std::to_string(i / 100) + "b";
        }
        if (i % 3 == 0) p->GetFunction = "Get" + p->Name;
        if (i % 2 == 0) {
            p->SetFunction = "Set" + p->Name;
            // Index 12 gets both samples, index 6 the CASE one alone and index 4 the IF one alone.
            p->IncludeIF = i % 4 == 0;
            p->IncludeCASE = i % 6 == 0;
        }
        // These indices are odd, so an array property here has no Set procedure.
        if (i % 10 == 9) {
            p->IsArray = true;
            p->ArraySize = "10";
        }
        d->PropertyList.Append(std::move(p));
    }
    return d;
}

}  // namespace wfold::bench
