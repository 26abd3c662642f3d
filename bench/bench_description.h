// The description every benchmark measures: a few types of each kind, and n properties of
// built-in and user-defined types with defaults for the directive and for the constructor, Get
// functions, Set procedures with samples, and array properties.
#pragma once

#include <cstddef>
#include <memory>

#include "model/model.h"

namespace wfold::bench {

std::unique_ptr<TDescription> MakeBenchDescription(std::size_t n);

}  // namespace wfold::bench
