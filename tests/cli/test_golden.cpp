// The golden files: every file wfoldc writes for every example of examples/ and every target (the
// unit, the registration unit, the Lazarus packages, the palette icon's file) has its copy in
// tests/golden/<example>/<target key>/. One row per example and target:
// - wfoldc writes the files into a fresh folder, with fixed header texts and a fixed clock; the
//   folder must hold exactly the golden folder's files, byte for byte;
// - wfoldc writes nothing to the terminal: an example has no finding to warn of, for any target;
// - the kept bases wfoldc writes beside them (.wrenfold/NAME) have no golden copies: each one must
//   be the file it is the base of, byte for byte, and every written file but the icon file has one;
// - every golden unit compiles with Free Pascal (fpc_check.h: the real LCL for Lazarus, our
//   stand-ins for the Delphi rows), the registration unit beside the component unit and the icon
//   file, so a golden file never holds a broken unit.
// With WFOLD_UPDATE_GOLDEN=1 (scripts/golden) a row replaces its golden folder with what wfoldc wrote,
// and then compiles it as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/generator.h"
#include "generator/package.h"
#include "generator/targets.h"
#include "output/output_plan.h"
#include "persistence/component_file.h"
#include "tests/fixture.h"
#include "tests/pascal/fpc_check.h"

using namespace wfold;
namespace fs = std::filesystem;

namespace {

// The fixed texts of every golden file: a header with characters outside ASCII (the Delphi rows
// write them in Windows-1252, the Lazarus row in UTF-8), and 5 March 2001, 14:30:00 UTC in the C
// locale.
constexpr const char* kAuthor = "Ren\xC3\xA9" "e O'Neil";
constexpr const char* kEmail = "renee@example.org";
constexpr const char* kCopyright = "Copyright \xC2\xA9 2001 Ren\xC3\xA9" "e O'Neil";
constexpr const char* kInstant = "983802600";

struct Row {
    fs::path Example;  // examples/<name>.cpt
    const TargetRow* Target;
    std::string Name() const { return Example.stem().string() + "_" + std::string(Target->Key); }
    fs::path Golden() const { return fs::path(WFOLD_GOLDEN) / Example.stem() / std::string(Target->Key); }
};

std::vector<Row> Rows() {
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(WFOLD_EXAMPLES))
        if (entry.path().extension() == ".cpt") examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    std::vector<Row> rows;
    for (const fs::path& example : examples)
        for (const TargetRow& target : Targets()) rows.push_back({example, &target});
    return rows;
}

// The files of a folder and of its subfolders (the design folder): path from the folder -> bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files[entry.path().lexically_relative(folder).generic_string()] = test::ReadBytes(entry.path().string());
    return files;
}

// Where two texts first differ, by line (a line ends at LF), to read beside the two files.
std::string FirstDifference(const std::string& got, const std::string& want) {
    std::size_t line = 1, at = 0;
    const std::size_t n = std::min(got.size(), want.size());
    while (at < n && got[at] == want[at]) {
        if (got[at] == '\n') ++line;
        ++at;
    }
    auto lineAt = [](const std::string& text, std::size_t pos) {
        const std::size_t begin = text.rfind('\n', pos == 0 ? 0 : pos - 1);
        const std::size_t from = begin == std::string::npos || pos == 0 ? 0 : begin + 1;
        const std::size_t end = text.find('\n', from);
        return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    };
    return "first difference in line " + std::to_string(line) + "\n  wfoldc: [" + lineAt(got, at) +
           "]\n  golden: [" + lineAt(want, at) + "]";
}

class GoldenFiles : public testing::TestWithParam<Row> {};

TEST_P(GoldenFiles, AreWhatWfoldcWritesAndCompile) {
    const Row& row = GetParam();
    TDescription description;
    const ReadResult read = LoadComponentFile(row.Example.string(), description);
    ASSERT_EQ(read.Status, ReadStatus::Complete) << read.Message;
    const std::string unitName = UnitNameOf(read.Header.ComponentName);

    // wfoldc writes every file of the row into a fresh folder.
    const std::string folder = test::MakeTempFolder(("wfold-golden-" + row.Name() + "-").c_str());
    ASSERT_FALSE(folder.empty());
    ProcessSpec wfoldc{.Arguments = {WFOLD_WFOLDC, "--target", std::string(row.Target->Key), "--author", kAuthor,
                                     "--email", kEmail, "--copyright", kCopyright, "-o",
                                     folder + "/" + unitName + ".pas"},
                       .Environment = {"SOURCE_DATE_EPOCH=" + std::string(kInstant), "TZ=UTC", "LC_ALL=C"}};
    if (row.Target->WritesPackage)
        wfoldc.Arguments.insert(wfoldc.Arguments.end(), {"--package", folder + "/" + PackageNameFor(unitName) + ".lpk"});
    wfoldc.Arguments.push_back(row.Example.string());
    const ProcessResult run = RunProcess(wfoldc);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    // Nothing on standard output (the unit went to its file) nor on standard error.
    EXPECT_EQ(run.Output + run.Errors, "") << "wfoldc printed something";
    auto written = FilesOf(folder);

    // The kept bases: each the same bytes as its file, and only the icon file without one.
    std::map<std::string, std::string> bases;
    for (auto it = written.begin(); it != written.end();) {
        const fs::path name(it->first);
        if (name.parent_path().filename() == kBaseFolder) {
            bases.insert(written.extract(it++));
        } else {
            ++it;
        }
    }
    for (const auto& [name, bytes] : written) {
        const fs::path p(name);
        const std::string base = (p.parent_path() / std::string(kBaseFolder) / p.filename()).generic_string();
        const bool icon = p.extension() == ".dcr" || p.extension() == ".res";
        const auto it = bases.find(base);
        if (icon) {
            EXPECT_EQ(it, bases.end()) << "the icon file " << name << " has a kept base";
        } else if (it == bases.end()) {
            ADD_FAILURE() << name << " has no kept base " << base;
        } else {
            EXPECT_TRUE(it->second == bytes) << base << " is not " << name << ": " << FirstDifference(it->second, bytes);
            bases.erase(it);
        }
    }
    for (const auto& [name, bytes] : bases) ADD_FAILURE() << name << " is the kept base of no written file";

    if (const char* update = std::getenv("WFOLD_UPDATE_GOLDEN"); update != nullptr && *update != '\0') {
        fs::remove_all(row.Golden());
        fs::create_directories(row.Golden());
        for (const auto& [name, bytes] : written) {
            fs::create_directories((row.Golden() / name).parent_path());
            test::WriteBytes((row.Golden() / name).string(), bytes);
        }
    }

    // The same files, byte for byte.
    const auto golden = FilesOf(row.Golden());
    for (const auto& [name, bytes] : written) {
        const auto it = golden.find(name);
        if (it == golden.end()) {
            ADD_FAILURE() << name << " is written but has no golden copy in " << row.Golden();
            continue;
        }
        EXPECT_TRUE(bytes == it->second) << name << ": " << FirstDifference(bytes, it->second);
    }
    for (const auto& [name, bytes] : golden)
        EXPECT_TRUE(written.count(name)) << name << " is golden but wfoldc no longer writes it";
    fs::remove_all(folder);

    // Every golden unit compiles, with the other golden files beside it: the component unit, then
    // the registration unit (in the target's design folder), which uses it and links the icon file.
    const std::string unitFile = unitName + ".pas";
    std::vector<std::string> units = {unitFile};
    if (!row.Target->RegistrationUnits.empty())
        units.push_back((row.Target->DesignFolder.empty() ? "" : std::string(row.Target->DesignFolder) + "/") +
                        RegistrationUnitName(unitName) + ".pas");
    for (const std::string& file : units) {
        SCOPED_TRACE(file);
        const auto it = golden.find(file);
        ASSERT_NE(it, golden.end()) << "no golden " << file;
        std::vector<std::pair<std::string, std::string>> besides;
        for (const auto& [name, bytes] : golden)
            if (name != file) besides.emplace_back(fs::path(name).filename().string(), bytes);
        const test::FpcResult compiled =
            test::CompileUnit(row.Target->Id, fs::path(file).stem().string(), it->second, besides);
        EXPECT_EQ(compiled.ExitCode, 0) << compiled.Output;
    }
}

// The worked example of examples/foo.cpt, to standard output with the header texts and instant it
// names (author "Author", no e-mail, copyright "(c) 2001 Author", 5 March 2001 14:30:00 UTC):
// tests/golden/foo_worked_example.pas, byte for byte.
TEST(GoldenFiles, TheWorkedExampleIsWhatWfoldcWrites) {
    const fs::path golden = fs::path(WFOLD_GOLDEN) / "foo_worked_example.pas";
    const ProcessResult run = RunProcess(
        {.Arguments = {WFOLD_WFOLDC, "--author", "Author", "--email", "", "--copyright", "(c) 2001 Author",
                       WFOLD_EXAMPLES "/foo.cpt"},
         .Environment = {"SOURCE_DATE_EPOCH=" + std::string(kInstant), "TZ=UTC", "LC_ALL=C"}});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    if (const char* update = std::getenv("WFOLD_UPDATE_GOLDEN"); update != nullptr && *update != '\0')
        test::WriteBytes(golden.string(), run.Output);
    const std::string expected = test::ReadBytes(golden.string());
    EXPECT_TRUE(run.Output == expected) << FirstDifference(run.Output, expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenFiles, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.Name(); });

}  // namespace
