// How the class of a unit declares each property: its accessors (given or made), whether it is
// published, and what keeps its value through streaming. Shared by the unit writer and the checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "model/holding.h"

namespace wfold {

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

// The plan of every property of `d`, in order. A name the unit makes (Get<Name>, Is<Name>Stored,
// Do<Name>, ...) is left out when the description already uses it, in any case; with `everyName` it
// is made all the same: the names the unit would want.
std::vector<PropertyPlan> PlanProperties(const TDescription& d, const TargetRow& row, std::string_view ancestor,
                                         bool everyName = false);

// TControl, TGraphicControl, TWinControl and TCustomControl are created 0 x 0.
bool IsControlAncestor(std::string_view ancestor);

}  // namespace wfold
