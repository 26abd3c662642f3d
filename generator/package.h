// The two Lazarus packages of a generated unit, as Lazarus component sets have them: a runtime
// package beside the unit that requires the LCL and holds the component unit, which an application
// requires; and a design-time package in a folder of its own (the target's DesignFolder) that
// requires the runtime package and IDEIntf and holds the registration unit (Register) and the
// palette icon's .res, which the IDE installs. An application thus links no IDE code, and the
// design-time package, which sees the component unit only through the runtime package's compiled
// output, never compiles it again.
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
// identifier, and neither it nor the design-time package's name may be the name of the component
// unit or of the registration unit (a package's own main unit takes its name).
std::string PackageNameProblem(std::string_view packageName, std::string_view unitName);

// The design-time package's name: the runtime package's with "_dsgn" after it.
std::string DesignPackageNameFor(std::string_view packageName);

struct PackageFiles {
    std::string PackageName;        // the runtime package's name, also its .lpk file's name without ".lpk"
    std::string DesignPackageName;  // the design-time package's name, likewise
    std::string DesignFolder;       // the design-time package's folder beside the unit's, or "" (the same)
    std::string UnitFileName;       // the component unit's file name, beside the runtime package
    std::string UnitName;           // the unit's name as its first line gives it
    std::string RegistrationFileName;  // the registration unit's file name, beside the design-time package
    std::string RegistrationUnitName;
    std::string IconFileName;  // the palette icon's resource file beside it, or "" (no icon)
};

// The packages' files of a unit of `row` named `unitName` in the file `unitFileName`: with a palette
// icon (header.PaletteIcon) the icon file the target writes beside the unit is listed too.
PackageFiles PackageFilesFor(const TargetRow& row, const UnitHeader& header, std::string packageName,
                             std::string unitFileName, std::string unitName);

// The .lpk texts of the runtime and the design-time package: UTF-8 XML, CR LF after every line. The
// author, e-mail, copyright, component name and palette page of `header` (Windows-1252) become
// their author, license and description.
std::string GeneratePackage(const UnitHeader& header, const PackageFiles& files);
std::string GenerateDesignPackage(const UnitHeader& header, const PackageFiles& files);

}  // namespace wfold
