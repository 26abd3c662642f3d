// Several files put in place together: all or nothing, whatever step fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Scratch directory owned by one test or one table row: the constructor makes it under the work
// folder and the destructor deletes it with its contents. Put and Contents speak in maps of plain
// file names to bytes, so the state before and after a commit can be compared as values, stray
// files included.
class Folder {
public:
    Folder() {
        path_ = test::MakeFolderIn(WFOLD_TEST_WORK, "together");
    }
    ~Folder() {
        // The error_code overload reports a failed removal instead of throwing, which matters
        // because an exception leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Every file of the folder and its bytes.
    Files Contents() const {
        Files files;
        for (const auto& e : fs::directory_iterator(path_)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            files[e.path().filename().string()] = s.str();
        }
        return files;
    }
    void Put(const Files& files) const {
        for (const auto& [name, bytes] : files) std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path path_;
};

// One row of the all-or-nothing table. Both failure positions index the commit order vector, and
// an empty optional means that this step does not fail.
struct TogetherCase {
    const char* label;
    Files before;
    std::optional<std::size_t> failingRename;  // the rename that fails, from 0
    std::optional<std::size_t> failingWrite;   // the file whose write fails (disk full)
};

TEST(CommitTogether, EveryFileOrNone) {
    const Files written = {{"Unit1.pas", "new unit"}, {"unit1_icon.lrs", "new icon"}, {"pkg.lpk", "new package"}};
    // The order is spelled out because a map iterates by byte value: it would give Unit1.pas,
    // pkg.lpk, unit1_icon.lrs, and then index 2 would no longer be the package.
    const std::vector<std::string> order = {"Unit1.pas", "unit1_icon.lrs", "pkg.lpk"};
    const TogetherCase cases[] = {
        {"new files", {}, std::nullopt, std::nullopt},
        {"replaced files", {{"Unit1.pas", "old unit"}, {"pkg.lpk", "old package"}}, std::nullopt, std::nullopt},
        {"first rename fails", {{"Unit1.pas", "old unit"}}, 0, std::nullopt},
        {"last rename fails after two", {{"Unit1.pas", "old unit"}, {"pkg.lpk", "old package"}}, 2, std::nullopt},
        {"middle rename fails, new and replaced before it", {{"unit1_icon.lrs", "old icon"}}, 1, std::nullopt},
        {"package write fails", {{"Unit1.pas", "old unit"}, {"other", "x"}}, std::nullopt, 2},
    };
    for (const TogetherCase& c : cases) {
        Folder dir;
        dir.Put(c.before);
        SetRenameFailureForTesting(c.failingRename);
        bool threw = false;
        try {
            // The writers are owned inside the try block, so unwinding destroys them before the
            // folder is listed; the raw pointers are just a view for CommitTogether.
            std::vector<std::unique_ptr<AtomicFileWriter>> writers;
            std::vector<AtomicFileWriter*> all;
            for (std::size_t i = 0; i < order.size(); ++i) {
                writers.push_back(std::make_unique<AtomicFileWriter>(dir / order[i]));
                all.push_back(writers.back().get());
                // Declared inside the loop body so that the write failure ends with this file.
                // With failingWrite 2 the first two files are written normally and just pkg.lpk
                // meets it.
                std::optional<ScopedWriteFailureForTesting> full;
                if (c.failingWrite == i) full.emplace(3);
                writers.back()->Write(written.at(order[i]));
            }
            CommitTogether(all);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // The setting outlives the block above, so it is cleared here before the next row.
        SetRenameFailureForTesting(std::nullopt);
        // Tests whether the optionals hold a value, not the value itself, so a failure at rename 0
        // counts as one.
        const bool fails = c.failingRename || c.failingWrite;
        EXPECT_EQ(threw, fails) << c.label;
        Files expected = c.before;
        if (!fails)
            for (const auto& [name, bytes] : written) expected[name] = bytes;
        EXPECT_EQ(dir.Contents(), expected) << c.label;  // nor any temporary or kept file
    }
}

TEST(CommitTogether, SameTargetFileSeesThroughLinksAndDots) {
    Folder dir;
    dir.Put({{"a.pas", "a"}, {"b.pas", "b"}});
    fs::create_symlink("a.pas", dir / "link.pas");
    // The target new.pas does not exist, so the comparison cannot rest on the identity of an
    // existing file and has to follow the link's path.
    fs::create_symlink("new.pas", dir / "dangling.pas");
    fs::create_hard_link(dir / "a.pas", dir / "hard.pas");
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink("sub", dir / "sublink");
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {dir / "a.pas", dir / "a.pas", true},       {dir / "a.pas", dir / "./a.pas", true},
        {dir / "a.pas", dir / "sub/../a.pas", true}, {dir / "link.pas", dir / "a.pas", true},
        {dir / "hard.pas", dir / "a.pas", true},    {dir / "dangling.pas", dir / "new.pas", true},
        {dir / "sublink/x.lrs", dir / "sub/x.lrs", true}, {dir / "a.pas", dir / "b.pas", false},
        {dir / "new.pas", dir / "New.pas", false},  {dir / "x.dcr", dir / "sub/x.dcr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SameTargetFile(c.a, c.b), c.same) << c.a << " " << c.b;
    // The file x.pas does not exist, so the expected path is built from the canonical folder plus
    // the name; fs::canonical would fail on the whole path.
    EXPECT_EQ(TargetPathOf(dir / "sublink/x.pas"), fs::canonical(dir / "sub").string() + "/x.pas");
    EXPECT_EQ(TargetPathOf(dir / "link.pas"), fs::canonical(dir / "a.pas").string());
}

}  // namespace
}  // namespace wfold
