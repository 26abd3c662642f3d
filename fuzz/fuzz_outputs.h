// The fuzz target's checks of what is made beside the unit: the PNG reading of palette icons and
// the .res, .dcr and .lpk writers, each read back where a reader can be written in a few lines.
#pragma once

#include <string_view>

#include "generator/generator.h"

namespace wfold::fuzz {

// The input as an icon file of each size: a refusal says why, an accepted image is of its size.
void CheckPngReading(std::string_view input);

// The input as the data of a .res entry and of a .dcr (with `header`'s component name), each read
// back to the same bytes, names and entries.
void CheckIconFiles(const UnitHeader& header, std::string_view input);

// The package of `header`'s unit: every attribute value reads back as the text it was made from.
void CheckPackage(const UnitHeader& header);

}  // namespace wfold::fuzz
