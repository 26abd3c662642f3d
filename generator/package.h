// The Lazarus package of a generated unit: a design-time .lpk that requires IdeIntf and lists the
// one unit with its Register procedure, so that lazbuild builds it and the Lazarus IDE installs it.
#pragma once

#include <string>
#include <string_view>

#include "generator/generator.h"

namespace wfold {

// A name the compiler takes as an identifier: a letter or underscore, then letters, digits and
// underscores (ASCII only).
bool IsPascalIdentifier(std::string_view name);

// The package name proposed for a unit: the unit's name in lower case with "pkg" after it, every
// character an identifier cannot hold left out ("Gauge" gives "gaugepkg"; an empty name "unitpkg").
std::string PackageNameFor(std::string_view unitName);

// Why a package of that name cannot hold that unit, or "" when it can: the name must be an
// identifier and must differ from the unit's name (the package's own main unit takes its name).
std::string PackageNameProblem(std::string_view packageName, std::string_view unitName);

struct PackageFiles {
    std::string PackageName;   // the package's name, also the .lpk file's name without ".lpk"
    std::string UnitFileName;  // the unit's file name, beside the .lpk
    std::string UnitName;      // the unit's name as its first line gives it
    std::string IconFileName;  // the palette icon's include file beside the unit, or "" (no icon)
};

// The package's files of a unit of `row` named `unitName` in the file `unitFileName`: with a
// palette icon (header.PaletteIcon) the icon file the target writes beside the unit is listed too.
PackageFiles PackageFilesFor(const TargetRow& row, const UnitHeader& header, std::string packageName,
                             std::string unitFileName, std::string unitName);

// The .lpk text: UTF-8 XML, CR LF after every line. The author, e-mail, copyright, component name
// and palette page of `header` (Windows-1252) become its author, license and description.
std::string GeneratePackage(const UnitHeader& header, const PackageFiles& files);

}  // namespace wfold
