#include "generator/package.h"

#include <filesystem>
#include <utility>

namespace wfold {
namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A Windows-1252 text as the value of an XML attribute in UTF-8.
std::string Attribute(std::string_view ansiText) {
    std::string out;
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

std::string PackageNameFor(std::string_view unitName) {
    std::string name;
    for (char c : unitName)
        if (IsLetter(c) || IsDigit(c)) name += Lower(c);
    if (name.empty() || IsDigit(name[0])) name = "unit" + name;
    return name + "pkg";
}

std::string PackageNameProblem(std::string_view packageName, std::string_view unitName) {
    if (!IsPascalIdentifier(packageName))
        return "The package name \"" + std::string(packageName) +
               "\" is not a Pascal identifier: use letters, digits and underscores, and begin with a letter.";
    if (SameText(packageName, unitName))
        return "The package cannot have the name of its unit \"" + std::string(unitName) + "\".";
    return {};
}

PackageFiles PackageFilesFor(const TargetRow& row, const UnitHeader& header, std::string packageName,
                             std::string unitFileName, std::string unitName) {
    PackageFiles files{.PackageName = std::move(packageName),
                       .UnitFileName = std::move(unitFileName),
                       .UnitName = std::move(unitName),
                       .IconFileName = {}};
    if (header.PaletteIcon)
        files.IconFileName =
            IconFileName(row, files.UnitName, std::filesystem::path(files.UnitFileName).stem().string());
    return files;
}

std::string GeneratePackage(const UnitHeader& header, const PackageFiles& files) {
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
    line("    <Name Value=\"" + Attribute(files.PackageName) + "\"/>");
    line("    <Type Value=\"DesignTime\"/>");
    line("    <Author Value=\"" + Attribute(author) + "\"/>");
    line("    <CompilerOptions>");
    line("      <Version Value=\"11\"/>");
    line("      <SearchPaths>");
    line("        <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>");
    line("      </SearchPaths>");
    line("    </CompilerOptions>");
    line("    <Description Value=\"" + Attribute(description) + "\"/>");
    line("    <License Value=\"" + Attribute(header.CopyrightText) + "\"/>");
    line("    <Version Major=\"0\" Minor=\"99\"/>");
    const bool icon = !files.IconFileName.empty();
    line(icon ? "    <Files Count=\"2\">" : "    <Files Count=\"1\">");
    line("      <Item1>");
    line("        <Filename Value=\"" + Attribute(files.UnitFileName) + "\"/>");
    line("        <HasRegisterProc Value=\"True\"/>");
    line("        <UnitName Value=\"" + Attribute(files.UnitName) + "\"/>");
    line("      </Item1>");
    if (icon) {
        // The unit's Register procedure includes it: the IDE lists it as a resource file.
        line("      <Item2>");
        line("        <Filename Value=\"" + Attribute(files.IconFileName) + "\"/>");
        line("        <Type Value=\"LRS\"/>");
        line("      </Item2>");
    }
    line("    </Files>");
    line("    <RequiredPkgs Count=\"1\">");
    line("      <Item1>");
    line("        <PackageName Value=\"IDEIntf\"/>");
    line("      </Item1>");
    line("    </RequiredPkgs>");
    line("    <UsageOptions>");
    line("      <UnitPath Value=\"$(PkgOutDir)\"/>");
    line("    </UsageOptions>");
    line("    <PublishOptions>");
    line("      <Version Value=\"2\"/>");
    line("    </PublishOptions>");
    line("  </Package>");
    line("</CONFIG>");
    return x;
}

}  // namespace wfold
