// The description every benchmark measures: a few types of each kind, and n properties of
// built-in and user-defined types with defaults for the directive and for the constructor, Get
// functions, Set procedures with samples, and array properties.
#pragma once

#include <cstddef>
#include <memory>

#include "model/model.h"

namespace wfold::bench {

// With `typePerHundred`, one enumeration type TKind<j> per hundred properties as well, which every
// eighth property uses in place of TPets: the checks and the unit look each property's type up
// among many.
std::unique_ptr<TDescription> MakeBenchDescription(std::size_t n, bool typePerHundred = false);

}  // namespace wfold::bench
