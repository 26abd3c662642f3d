/*
 * Builds the XML text of two Lazarus packages for a generated component: a runtime package with
 * the component unit, and a design-time package that requires it and holds the registration unit.
 * PackageFilesFor derives the file and unit names once, and both generators read them from the
 * PackageFiles it returns, so the two packages agree on them. PackageText lays out either one from
 * a list of items and a list of required packages. PackageFilesFor takes its package name
 * unchecked, so PackageNameProblem has to be asked before it. The generators return strings and
 * write nothing to disk.
 */
#include "generator/package.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace wfold {
namespace {

// ASCII only, whatever the locale: an accented Windows-1252 letter is refused, while the
// underscore counts as a letter and may begin a name.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Pascal names ignore case, so "Grid" and "GRID" are the same name. Bytes outside A to Z must
// match exactly.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A Windows-1252 text as the value of an XML attribute in UTF-8.
std::string Attribute(std::string_view ansiText) {
    std::string out;
    // Conversion comes before escaping, so the markup added below is not converted again. Every
    // byte of a multi-byte UTF-8 character is 0x80 or above and matches none of the cases.
    for (char c : AnsiToUtf8(ansiText)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\t':
                out += "&#9;";
                break;
            // The cast matters where char is signed: without it the bytes of a UTF-8 character
            // would be negative, pass the test and become question marks.
            default:
                // Other control characters are not allowed in XML 1.0 at all.
                if (static_cast<unsigned char>(c) < 0x20)
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

}  // namespace

bool IsPascalIdentifier(std::string_view name) {
    if (name.empty() || !IsLetter(name[0])) return false;
    for (char c : name)
        if (!IsLetter(c) && !IsDigit(c)) return false;
    return true;
}

// Proposes a package name: "My_Grid" gives "my_gridpkg", "3D" gives "unit3dpkg" and an empty name
// gives "unitpkg". The prefix keeps the result an identifier when nothing is left or a digit comes
// first.
std::string PackageNameFor(std::string_view unitName) {
    std::string name;
    for (char c : unitName)
        if (IsLetter(c) || IsDigit(c)) name += Lower(c);
    if (name.empty() || IsDigit(name[0])) name = "unit" + name;
    return name + "pkg";
}

// Returns the message to show, or an empty string when the name can be used.
std::string PackageNameProblem(std::string_view packageName, std::string_view unitName) {
    if (!IsPascalIdentifier(packageName))
        return "The package name \"" + std::string(packageName) +
               "\" is not a Pascal identifier: use letters, digits and underscores, and begin with a letter.";
    // Each package's own main unit takes its name.
    const std::string registration = RegistrationUnitName(unitName);
    // Both packages are compared with both units, four pairs in all. For unit "Grid" this refuses
    // the package names "grid" and "GridReg" alike.
    for (const std::string& package : {std::string(packageName), DesignPackageNameFor(packageName)})
        for (const std::string_view unit : {unitName, std::string_view(registration)})
            if (SameText(package, unit))
                return "The package cannot have the name of its unit \"" + std::string(unit) + "\".";
    return {};
}

std::string DesignPackageNameFor(std::string_view packageName) {
    return std::string(packageName) + "_dsgn";
}

PackageFiles PackageFilesFor(const TargetRow& row, const UnitHeader& header, std::string packageName,
                             std::string unitFileName, std::string unitName) {
    PackageFiles files{.PackageName = std::move(packageName),
                       .DesignPackageName = {},
                       .DesignFolder = std::string(row.DesignFolder),
                       .UnitFileName = std::move(unitFileName),
                       .UnitName = std::move(unitName),
                       .RegistrationFileName = {},
                       .RegistrationUnitName = {},
                       .IconFileName = {}};
    // The parameters have been moved from by now, so the derived names are built from the fields
    // of `files`.
    files.DesignPackageName = DesignPackageNameFor(files.PackageName);
    files.RegistrationUnitName = RegistrationUnitName(files.UnitName);
    files.RegistrationFileName = files.RegistrationUnitName + ".pas";
    // An empty IconFileName means no icon, and GenerateDesignPackage tests just that. The stem,
    // "Grid" for "Grid.pas", has to be the one given to GenerateRegistrationUnit, or its resource
    // line would name another file.
    if (header.PaletteIcon)
        files.IconFileName =
            IconFileName(row, files.UnitName, std::filesystem::path(files.UnitFileName).stem().string());
    return files;
}

namespace {

// The generators fill this by position, so the order of the fields matters.
struct PackageItem {
    std::string FileName;
    std::string UnitName;  // a unit's name, which may be empty (a component named "" or "T")
    bool HasRegisterProc = false;
    // A flag of its own, since an empty UnitName can belong to a real unit and does not tell a
    // resource apart.
    bool Resource = false;  // a resource file (the palette icon's .res), not a unit
};

struct RequiredPackage {
    std::string Name;
    std::string DefaultFilename;  // where the IDE finds it when it does not know it yet, or ""
};

// `type` and `outputDirectory` are written without escaping, so they must already be valid
// attribute text; the other texts pass through Attribute.
std::string PackageText(const UnitHeader& header, std::string_view name, std::string_view type,
                        std::string_view outputDirectory, const std::vector<PackageItem>& items,
                        const std::vector<RequiredPackage>& required) {
    std::string author = header.AuthorText;
    if (!header.EmailText.empty()) author += " <" + header.EmailText + ">";
    const std::string description =
        header.ComponentName + " on the component palette page \"" + header.PalettePage + "\"";
    std::string x;
    auto line = [&x](std::string_view text) {
        x += text;
        x += "\r\n";
    };
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line("<CONFIG>");
    line("  <Package Version=\"5\">");
    line("    <Name Value=\"" + Attribute(name) + "\"/>");
    line("    <Type Value=\"" + std::string(type) + "\"/>");
    line("    <Author Value=\"" + Attribute(author) + "\"/>");
    line("    <CompilerOptions>");
    line("      <Version Value=\"11\"/>");
    line("      <SearchPaths>");
    line("        <UnitOutputDirectory Value=\"" + std::string(outputDirectory) + "\"/>");
    line("      </SearchPaths>");
    line("    </CompilerOptions>");
    line("    <Description Value=\"" + Attribute(description) + "\"/>");
    line("    <License Value=\"" + Attribute(header.CopyrightText) + "\"/>");
    line("    <Version Major=\"0\" Minor=\"99\"/>");
    line("    <Files Count=\"" + std::to_string(items.size()) + "\">");
    // Elements are numbered from 1: two items give a Count of 2, then Item1 and Item2.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = "Item" + std::to_string(i + 1);
        line("      <" + item + ">");
        line("        <Filename Value=\"" + Attribute(items[i].FileName) + "\"/>");
        if (items[i].HasRegisterProc) line("        <HasRegisterProc Value=\"True\"/>");
        if (items[i].Resource)
            line("        <Type Value=\"Binary\"/>");
        else
            line("        <UnitName Value=\"" + Attribute(items[i].UnitName) + "\"/>");
        line("      </" + item + ">");
    }
    line("    </Files>");
    line("    <RequiredPkgs Count=\"" + std::to_string(required.size()) + "\">");
    for (std::size_t i = 0; i < required.size(); ++i) {
        const std::string item = "Item" + std::to_string(i + 1);
        line("      <" + item + ">");
        // Left out for LCL and IDEIntf, which the IDE knows by name.
        if (!required[i].DefaultFilename.empty())
            line("        <DefaultFilename Value=\"" + Attribute(required[i].DefaultFilename) + "\"/>");
        line("        <PackageName Value=\"" + Attribute(required[i].Name) + "\"/>");
        line("      </" + item + ">");
    }
    line("    </RequiredPkgs>");
    line("    <UsageOptions>");
    // Packages that use this one search its output folder, where the compiled units are.
    line("      <UnitPath Value=\"$(PkgOutDir)\"/>");
    line("    </UsageOptions>");
    line("    <PublishOptions>");
    line("      <Version Value=\"2\"/>");
    line("    </PublishOptions>");
    line("  </Package>");
    line("</CONFIG>");
    return x;
}

}  // namespace

// Requires LCL but not IDEIntf, so a program using the component does not pull in IDE code through
// this package.
std::string GeneratePackage(const UnitHeader& header, const PackageFiles& files) {
    return PackageText(header, files.PackageName, "RunTime", "lib/$(TargetCPU)-$(TargetOS)",
                       {{files.UnitFileName, files.UnitName, false}}, {{"LCL", ""}});
}

// In a folder of its own the design-time package has an output folder of its own, and its compile
// finds the component unit only as the runtime package's .ppu. The runtime package is named by its
// file too, so that the IDE finds it when the design-time package is opened first.
std::string GenerateDesignPackage(const UnitHeader& header, const PackageFiles& files) {
    std::vector<PackageItem> items = {{files.RegistrationFileName, files.RegistrationUnitName, true}};
    // The registration unit links it with {$R}: the package lists it as a binary file it ships.
    if (!files.IconFileName.empty()) items.push_back({files.IconFileName, "", false, true});
    // For the package "gridpkg" this is "../gridpkg.lpk" when the design-time package has its own
    // folder, and "gridpkg.lpk" when both share one. The single step up takes DesignFolder to be
    // one level deep.
    const std::string runtimeFile = (files.DesignFolder.empty() ? "" : "../") + files.PackageName + ".lpk";
    return PackageText(header, files.DesignPackageName, "DesignTime", "lib/$(TargetCPU)-$(TargetOS)", items,
                       {{files.PackageName, runtimeFile}, {"IDEIntf", ""}});
}

}  // namespace wfold
