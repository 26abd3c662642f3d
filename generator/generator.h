// The unit generator: header fields + description + clock + target -> the whole Object Pascal unit,
// from "unit" to "end.", as 8-bit Windows-1252 bytes with CR LF after every line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A unit is written for a target, by a clock, and its file holds the target's encoding of it.
#include "generator/clock.h"
#include "generator/encoding.h"
#include "generator/targets.h"
#include "model/model.h"

namespace wfold {

// The six header texts, as held by the main window's fields.
struct UnitHeader {
    std::string ComponentName;
    std::string AncestorName;
    std::string PalettePage;
    std::string AuthorText;
    std::string EmailText;
    std::string CopyrightText;
    // A palette icon file is written beside the unit: the unit brings it in.
    bool PaletteIcon = false;
};

// Writes the whole unit. `propertyCount` is the number of entries of the property chooser. The text
// is Windows-1252 for every target; EncodeForTarget gives the bytes of the target's file.
std::string GenerateUnit(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                         Clock& clock, Target target = Target::Delphi5);

// Why `property` cannot be published in a unit of `target`, as one line ("record types cannot be
// published"), or "" when it can. Such a property is declared under public, after a comment with
// this line. `types` resolves the property's type and the base of its sets.
std::string WhyNotPublished(const TProperty& property, const TNewTypeList& types, Target target);


// The registration unit of a target whose row has RegistrationUnits: "<Unit>Reg", in the folder of
// the component unit's file, with the About property editor and Register. Windows-1252 text, as
// GenerateUnit's. With a palette icon its resource line names the icon file IconFileName gives for
// `sourceFileStem`.
std::string RegistrationUnitName(std::string_view unitName);
std::string GenerateRegistrationUnit(const UnitHeader& header, Target target, std::string_view sourceFileStem = {});

// A warning when a unit's file is not named after the unit ("" when its base name, `fileStem`, is
// the unit's name but for case): the compilers look for unit Foo in Foo.pas.
std::string UnitFileNameWarning(std::string_view fileStem, std::string_view unitName);

// The unit's name: characters 2 to 100 of the component name.
std::string UnitNameOf(std::string_view componentName);

// The same unit, handed to `sink` in order in pieces of whole lines, each about `chunkBytes` long
// (the last one shorter); the pieces joined are exactly the text GenerateUnit returns. Made for
// writing a large unit to a file: only one piece is held in memory, where a unit of 100,000
// properties is tens of megabytes whose fresh pages cost more to touch than to fill.
using UnitSink = std::function<void(std::string_view piece)>;
// The pieces are in the target's encoding.
// `plans`: the plans of the description's properties for this header and target, when the caller
// has made them already (PlanUnit); none: they are made here.
class PropertyPlans;
void GenerateUnitTo(const UnitHeader& header, const TDescription& description, std::size_t propertyCount,
                    Clock& clock, const UnitSink& sink, std::size_t chunkBytes = 1 << 16,
                    Target target = Target::Delphi5, const PropertyPlans* plans = nullptr);

}  // namespace wfold
