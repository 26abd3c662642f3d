// wfoldc: writes the unit of a component file without opening a window.
//
//   wfoldc [--author TEXT] [--email TEXT] [--copyright TEXT] [--target delphi5|delphi|lazarus]
//          [--icon SIZE=FILE.png]... [-o OUT.pas [--package FILE.lpk]] COMPONENT.cpt
//
// The file is loaded as the editor's Open loads it (into an empty description, header fields from
// the file) and the unit is the one Generate Code writes for that description. Author, e-mail and
// copyright not given as options are the editor's: the texts of its settings store when they are
// not empty, else its first-run texts. The target decides the uses clause and the encoding; for
// Delphi 6 and later and Lazarus, -o also writes the registration unit <Unit>Reg.pas beside the
// unit, and for Lazarus the two packages (.lpk) can be written beside them. Exit status: 0 written, 1 the file was
// refused or the unit could not be written, 2 wrong usage.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/checks.h"
#include "generator/generator.h"
#include "generator/package.h"
#include "model/ansi.h"
#include "persistence/component_file.h"
#include "persistence/default_author.h"
#include "persistence/file_io.h"
#include "persistence/settings_store.h"
#ifdef WFOLD_ICONS
#include "icons/palette_icon.h"
#endif
#ifdef WFOLD_SETTINGS_STORE
#include "persistence/qt/qsettings_key.h"
#endif

namespace {

using namespace wfold;

constexpr const char* kUsage =
    "usage: wfoldc [--author TEXT] [--email TEXT] [--copyright TEXT] [--target delphi5|delphi|lazarus]\n"
    "              [--icon SIZE=FILE.png]... [-o OUT.pas [--package FILE.lpk]] COMPONENT.cpt";
constexpr const char* kVersion = "wfoldc 0.99";

// UTF-8 to Windows-1252: a character the code page cannot hold, and every byte that is not part
// of a well-formed UTF-8 sequence, becomes '?'.
std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t u = 0;
        char32_t minimum = 0;
        if (b0 < 0x80) {
            length = 1, u = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, u = b0 & 0x1F, minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, u = b0 & 0x0F, minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, u = b0 & 0x07, minimum = 0x10000;
        }
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            ok = (b & 0xC0) == 0x80;
            u = (u << 6) | (b & 0x3F);
        }
        ok = ok && u >= minimum && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
        if (!ok) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(AnsiOf(u));
        i += length;
    }
    return out;
}

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "wfoldc: %s\n%s\n", reason.c_str(), kUsage);
    return 2;
}

// SOURCE_DATE_EPOCH: a whole, non-negative number of seconds up to the last second of the year
// 9999 (UTC); unset or empty gives nothing. Gives the reason when the text is refused.
std::optional<std::string> ReadSourceDateEpoch(std::optional<std::time_t>& instant) {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == '\0') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value < 0 || text[0] < '0' || text[0] > '9')
        return "SOURCE_DATE_EPOCH is not a whole number of seconds";
    // The dates of the unit have four-digit years; the local time may run some hours ahead of UTC.
    constexpr long long kLastSecondOf9999 = 253402300799;  // 9999-12-31 23:59:59 UTC
    std::tm local{};
    const auto t = static_cast<std::time_t>(value);
    if (errno == ERANGE || value > kLastSecondOf9999 || localtime_r(&t, &local) == nullptr ||
        local.tm_year + 1900 > 9999)
        return "SOURCE_DATE_EPOCH is beyond the year 9999";
    instant = t;
    return std::nullopt;
}

}  // namespace

// A large component file means hundreds of thousands of small records, and on many machines the
// first touch of each fresh page of the heap costs more than filling it. The C library can back
// its heap with huge pages, but reads that setting only when a process starts: for a large input,
// wfoldc starts itself once more with it set. Nothing changes when the restart fails.
static void UseHugePagesForLargeInput(const std::string& input, char** argv) {
    constexpr off_t kLargeInput = 4 << 20;
    struct stat st {};
    if (std::getenv("GLIBC_TUNABLES") || ::stat(input.c_str(), &st) != 0 || st.st_size < kLargeInput) return;
    if (::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
    ::execv("/proc/self/exe", argv);
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // A write beyond the file-size limit (ulimit -f) then fails as "File too large" and is
    // reported, instead of ending the process with a part of the unit written.
    std::signal(SIGXFSZ, SIG_IGN);

    std::optional<std::string> author, email, copyright, output, input, icon, targetKey, package;
    // The palette icon's files given with --icon, by size (24, 36, 48); any --icon replaces the
    // component file's icon.
    std::array<std::string, 3> iconPaths;
    bool iconGiven = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            if (arg == "--help" || arg == "-h") {
                std::printf(
                    "%s\n\nWrites the Object Pascal unit of a component file, as the editor's Generate Code\n"
                    "would write it, to standard output or to OUT.pas. For the delphi and lazarus targets,\n"
                    "-o also writes the registration unit UNITReg.pas (Register and the About property\n"
                    "editor) beside OUT.pas; an application uses only the component unit.\n\n"
                    "  --author TEXT     the author's name (default: the account's full name)\n"
                    "  --email TEXT      the author's e-mail address (default: none)\n"
                    "  --copyright TEXT  the copyright text (default \"Copyright \xC2\xA9 YEAR AUTHOR\")\n"
                    "  --target NAME     the toolchain the unit is for: delphi5 (Delphi 1-5, the default),\n"
                    "                    delphi (Delphi 6 and later) or lazarus (UTF-8, {$mode delphi})\n"
                    "  --icon SIZE=FILE.png\n"
                    "                    the palette icon of SIZE (24, 36 or 48) pixels square; repeatable.\n"
                    "                    With -o, the icon file is written beside the unit: UNIT.dcr\n"
                    "                    for the Delphi targets, unit_icon.lrs for Lazarus (listed in\n"
                    "                    the package). Without --icon, the component file's icon is\n"
                    "                    used (with -o); any --icon replaces all of it\n"
                    "  -o, --output OUT.pas  write the unit to this file instead of standard output\n"
                    "  --package FILE.lpk  also write the unit's two Lazarus packages: the runtime\n"
                    "                    package FILE.lpk and the design-time package FILE_dsgn.lpk\n"
                    "                    (--target lazarus and -o only; FILE.lpk in the unit's folder;\n"
                    "                    the package's name is FILE, a Pascal identifier)\n"
                    "  -h, --help, --version\n\n"
                    "A text not given is the editor's stored one when that is not empty.\n"
                    "Texts are given in UTF-8 and written in Windows-1252 (lazarus: UTF-8). SOURCE_DATE_EPOCH, when set,\n"
                    "is the moment the unit's dates show.\n",
                    kUsage);
                return 0;
            }
            if (arg == "--version") {
                std::printf("%s\n", kVersion);
                return 0;
            }
            std::optional<std::string>* target = nullptr;
            std::string_view name = arg;
            std::optional<std::string_view> inlineValue;
            if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
            if (name == "--author")
                target = &author;
            else if (name == "--email")
                target = &email;
            else if (name == "--copyright")
                target = &copyright;
            else if (name == "-o" || name == "--output")
                target = &output;
            else if (name == "--icon")
                target = &icon;
            else if (name == "--target")
                target = &targetKey;
            else if (name == "--package")
                target = &package;
            if (target == nullptr) return UsageError("unknown option " + std::string(arg));
            if (inlineValue) {
                *target = std::string(*inlineValue);
            } else {
                if (i + 1 >= argc) return UsageError("option " + std::string(name) + " needs a value");
                *target = argv[++i];
            }
            if (target == &icon) {
                const auto eq = icon->find('=');
                const std::string size = icon->substr(0, eq);
                const int index = size == "24" ? 0 : size == "36" ? 1 : size == "48" ? 2 : -1;
                if (eq == std::string::npos || index < 0 || eq + 1 == icon->size())
                    return UsageError("--icon needs SIZE=FILE.png with SIZE 24, 36 or 48");
                iconPaths[index] = icon->substr(eq + 1);
                iconGiven = true;
            }
            continue;
        }
        if (input) return UsageError("one component file only");
        input = std::string(arg);
    }
    if (!input) return UsageError("no component file given");
    if (output && output->empty()) return UsageError("-o needs a file name");
    if (iconGiven && !output) return UsageError("--icon needs -o: the icon file is written beside the unit");
#ifndef WFOLD_ICONS
    if (iconGiven) return UsageError("this wfoldc was built without palette icons");
#endif
    const TargetRow* row = TargetOfKey(targetKey ? *targetKey : "delphi5");
    if (row == nullptr) return UsageError("unknown target " + *targetKey + " (delphi5, delphi or lazarus)");
    std::string packageName;
    if (package) {
        if (!row->WritesPackage) return UsageError("--package needs --target lazarus");
        if (!output) return UsageError("--package needs the unit's file (-o)");
        const std::filesystem::path lpk(*package);
        if (lpk.extension() != ".lpk") return UsageError("the package file must end with .lpk");
        std::error_code e1, e2;
        const auto unitFolder =
            std::filesystem::weakly_canonical(std::filesystem::absolute(*output).parent_path(), e1);
        const auto lpkFolder =
            std::filesystem::weakly_canonical(std::filesystem::absolute(lpk).parent_path(), e2);
        if (e1 || e2 || unitFolder != lpkFolder)
            return UsageError("the package must be in the folder of the unit (-o)");
        packageName = lpk.stem().string();
    }

    std::optional<std::time_t> instant;
    if (const auto refused = ReadSourceDateEpoch(instant)) {
        std::fprintf(stderr, "wfoldc: %s\n", refused->c_str());
        return 2;
    }
    SystemClock clock = instant ? SystemClock(*instant) : SystemClock();

    // Open: an empty description, loaded from the file.
    // The description lives until the process ends: its records are left to the operating system
    // rather than freed one by one, which would cost as much as a large load.
    UseHugePagesForLargeInput(*input, argv);
    TDescription* const description = new TDescription;
    const ReadResult read = LoadComponentFile(*input, *description);
    if (read.Status != ReadStatus::Complete) {
        std::fprintf(stderr, "wfoldc: %s: %s%s%s%s\n", input->c_str(), read.Message.c_str(),
                     read.Detail.empty() ? "" : " (", read.Detail.c_str(), read.Detail.empty() ? "" : ")");
        return 1;
    }

    UnitHeader header;
    header.ComponentName = read.Header.ComponentName;
    header.AncestorName = read.Header.AncestorName;
    header.PalettePage = read.Header.PalettePage;
    // The editor's first-run texts, replaced by the non-empty texts of its settings store as the
    // editor's start-up replaces them. Without a stored copyright, the copyright names the author
    // the unit carries.
    StoredSettings stored{Utf8ToAnsi(AccountFullName()), "", "", ""};
#ifdef WFOLD_SETTINGS_STORE
    if (!author || !email || !copyright) {
        ReadSettings(QSettingsKeyFactory(), stored, [](const std::string& message) {
            std::fprintf(stderr, "wfoldc: %s\n", message.c_str());
        });
    }
#endif
    header.AuthorText = author ? Utf8ToAnsi(*author) : stored.Author;
    header.EmailText = email ? Utf8ToAnsi(*email) : stored.Email;
    header.CopyrightText = copyright ? Utf8ToAnsi(*copyright) : stored.Copyright;
    if (!copyright && stored.Copyright.empty())
        header.CopyrightText = DefaultCopyright(clock.CurrentYear(), header.AuthorText);

    // The checks come before anything is read or written: an error writes nothing.
    {
        const std::vector<CheckFinding> findings = CheckUnit(header, *description, row->Id);
        for (const CheckFinding& f : findings)
            std::fprintf(stderr, "%s: %s%s\n", input->c_str(), f.Severity == CheckSeverity::Warning ? "warning: " : "",
                         AnsiToUtf8(FindingText(f)).c_str());
        if (HasErrors(findings)) return 1;
    }

        // Without --icon the component file's [Icon] section gives the icon (its paths are absolute
        // once loaded). Its files are read only when the unit goes to a file: on standard output
        // there is nowhere to write the icon's file beside it, so the unit is written without it.
#ifdef WFOLD_ICONS
    if (!iconGiven && output && !description->Icon.Empty()) {
        if (const std::vector<std::string> missing = MissingIconFiles(description->Icon); !missing.empty()) {
            std::fprintf(stderr, "wfoldc: %s: %s\n", input->c_str(),
                         MissingIconMessage(missing.front()).c_str());
            return 1;
        }
        for (std::size_t i = 0; i < iconPaths.size(); ++i)
            iconPaths[i] = *description->Icon.ForSize(TIconPaths::Sizes[i]);
        iconGiven = true;
    }
    header.PaletteIcon = iconGiven;
#endif

    // The package lists the unit by its file name, beside it, and registers it by its unit name;
    // with an icon it lists the icon's file too.
    const PackageFiles packageFiles = PackageFilesFor(
        *row, header, packageName, output ? std::filesystem::path(*output).filename().string() : "",
        UnitNameOf(header.ComponentName));
    if (package) {
        if (const std::string problem = PackageNameProblem(packageName, packageFiles.UnitName);
            !problem.empty())
            return UsageError(problem);
    }

    // The palette icon's file, made before anything is written: a file that is refused writes nothing.
    std::string iconFile, iconBytes;
#ifdef WFOLD_ICONS
    if (iconGiven) {
        try {
            const PaletteIconImages images = ReadPaletteIcon(iconPaths);
            // Beside the unit's file once its links are followed: Delphi looks for the .dcr named as
            // the source file it compiles. The unit's name is an identifier (checked above), so the
            // name stays in that folder.
            const std::string unitFile = output ? TargetPathOf(*output) : std::string();
            iconFile = IconFileName(*row, UnitNameOf(header.ComponentName),
                                    output ? std::filesystem::path(unitFile).stem().string() : std::string());
            if (output) iconFile = std::filesystem::path(unitFile).parent_path().string() + "/" + iconFile;
            iconBytes = PaletteIconFile(row->IconFile, header.ComponentName, images);
            header.PaletteIcon = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wfoldc: %s\n", e.what());
            return 1;
        }
    }
#endif

    // The unit is handed on in pieces as it is generated, so a large one is never held whole.
    const std::size_t propertyCount = description->PropertyList.Count();
    const Target target = row->Id;
    if (output) {
        const std::filesystem::path outPath(*output);
        const std::string unitName = UnitNameOf(header.ComponentName);
        if (const std::string warning = UnitFileNameWarning(outPath.stem().string(), unitName); !warning.empty())
            std::fprintf(stderr, "wfoldc: warning: %s\n", warning.c_str());
        // The files beside the unit go into the unit file's folder once its links are followed; their
        // names come from the unit's name, an identifier (checked above), so they stay in that folder.
        const std::string folder = std::filesystem::path(TargetPathOf(*output)).parent_path().string() + "/";
        // Every file of the command, in the order they are put in place; the unit comes first.
        struct Output {
            const char* role;
            std::string path;
            std::string bytes;
        };
        std::vector<Output> outputs = {{"the unit (-o)", *output, {}}};
        if (!iconFile.empty()) outputs.push_back({"the icon file", iconFile, std::move(iconBytes)});
        if (!row->RegistrationUnits.empty())
            outputs.push_back({"the registration unit", folder + RegistrationUnitName(unitName) + ".pas",
                               EncodeForTarget(target, GenerateRegistrationUnit(header, target, outPath.stem().string()))});
        if (package) {
            outputs.push_back({"the package (--package)", *package, GeneratePackage(header, packageFiles)});
            outputs.push_back({"the design-time package", folder + packageFiles.DesignPackageName + ".lpk",
                               GenerateDesignPackage(header, packageFiles)});
        }
        for (std::size_t i = 0; i < outputs.size(); ++i)
            for (std::size_t j = i + 1; j < outputs.size(); ++j)
                if (SameTargetFile(outputs[i].path, outputs[j].path))
                    return UsageError(outputs[j].path + " would be written twice: as " + outputs[i].role + " and as " +
                                      outputs[j].role);
        // All files are written to their temporary files, then put in place together: a failure
        // leaves every file as it was.
        try {
            std::vector<std::unique_ptr<AtomicFileWriter>> writers;
            for (const Output& o : outputs) writers.push_back(std::make_unique<AtomicFileWriter>(o.path));
            AtomicFileWriter& unit = *writers[0];
            GenerateUnitTo(
                header, *description, propertyCount, clock, [&unit](std::string_view piece) { unit.Write(piece); },
                1 << 16, target);
            for (std::size_t i = 1; i < outputs.size(); ++i) writers[i]->Write(outputs[i].bytes);
            std::vector<AtomicFileWriter*> all;
            for (const auto& w : writers) all.push_back(w.get());
            CommitTogether(all);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wfoldc: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    bool written = true;
    GenerateUnitTo(
        header, *description, propertyCount, clock,
        [&written](std::string_view piece) {
            if (written && std::fwrite(piece.data(), 1, piece.size(), stdout) != piece.size())
                written = false;
        },
        1 << 16, target);
    if (!written || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "wfoldc: cannot write the unit to standard output. %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
