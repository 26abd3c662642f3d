// Whole-file reading and atomic writing, in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "persistence/file_io.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

class FileIo : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wfold-io-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        SetWriteFailureForTesting(std::nullopt);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // The text of the std::runtime_error that `f` throws; fails the test when it throws none.
    template <class F>
    static std::string ErrorOf(F f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error thrown";
        return {};
    }

    std::string dir_;
    mode_t oldMask_ = 0;
};

TEST_F(FileIo, ReadsEveryByte) {
    std::string bytes("a\r\nb\0c\rd\n\xA9\xFF", 11);
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);  // beyond one read buffer
    Put(Path("x.cpt"), bytes);
    EXPECT_EQ(ReadWholeFile(Path("x.cpt")), bytes);
    Put(Path("empty.cpt"), "");
    EXPECT_EQ(ReadWholeFile(Path("empty.cpt")), "");
}

TEST_F(FileIo, ReadingAMissingFileOrAFolderThrowsAReadableText) {
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(Path("missing.cpt")); }),
              "Cannot open file \"" + Path("missing.cpt") + "\". No such file or directory");
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(dir_); }), "Cannot open file \"" + dir_ + "\". Is a directory");
}

TEST_F(FileIo, WritesANewFileWithTheUsualPermissions) {
    const std::string bytes("[Wrenfold 1.0]\r\n\0\xA9", 18);
    WriteFileAtomic(Path("new.cpt"), bytes);
    EXPECT_EQ(Contents(Path("new.cpt")), bytes);
    EXPECT_EQ(Mode(Path("new.cpt")), 0644u);
    EXPECT_EQ(Entries(), std::set<std::string>{"new.cpt"});

    WriteFileAtomic(Path("empty.pas"), "");
    EXPECT_EQ(Contents(Path("empty.pas")), "");
}

TEST_F(FileIo, ReplacesAFileAndKeepsItsPermissionBits) {
    for (unsigned mode : {0600u, 0755u, 0640u}) {
        const std::string path = Path("old.cpt");
        Put(path, "a much longer old content that must not survive in any part");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomic(path, "new");
        EXPECT_EQ(Contents(path), "new");
        EXPECT_EQ(Mode(path), mode);
        EXPECT_EQ(Entries(), std::set<std::string>{"old.cpt"});
    }
}

// A read-only file in a writable folder is refused as writing it in place would be. Root may write
// anything, so as root the attempt runs in a child that has become an ordinary user.
TEST_F(FileIo, AFileThatMayNotBeWrittenIsNotReplaced) {
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const std::string path = Path("ro.cpt");
    Put(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string refused = "Cannot create file \"" + path + "\". Permission denied";
    const auto attempt = [&] {
        try {
            WriteFileAtomic(path, "new");
            return std::string("saved");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(attempt(), refused);
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(attempt() == refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was replaced or another error; 3: no ordinary user";
    }
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"ro.cpt"});
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string path = Path("box.cpt");
    Put(path, "old content");
    for (std::size_t failAfter : {0u, 1u, 5u}) {
        ScopedWriteFailureForTesting failure(failAfter);
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(path, "new content, longer than the old one"); }),
                  "Cannot write file \"" + path + "\". No space left on device");
        EXPECT_EQ(Contents(path), "old content");
        EXPECT_EQ(Entries(), std::set<std::string>{"box.cpt"});
    }
    // a failed write of a new file creates nothing
    {
        ScopedWriteFailureForTesting failure(3);
        ErrorOf([&] { WriteFileAtomic(Path("fresh.cpt"), "new content"); });
        EXPECT_EQ(Entries(), std::set<std::string>{"box.cpt"});
    }
    // the seam is off again outside the scope; a limit beyond the size does not fail
    WriteFileAtomic(path, "saved");
    EXPECT_EQ(Contents(path), "saved");
    SetWriteFailureForTesting(5);
    WriteFileAtomic(path, "12345");
    EXPECT_EQ(Contents(path), "12345");
}

TEST_F(FileIo, AWriterInPiecesReplacesTheFileOnlyOnCommit) {
    const std::string path = Path("unit.pas");
    Put(path, "old unit");
    {
        AtomicFileWriter writer(path);
        writer.Write("unit Foo;\r\n");
        writer.Write("end.\r\n");
        EXPECT_EQ(Contents(path), "old unit");  // nothing shows before the commit
    }  // dropped without a commit: the old file stays, the temporary goes
    EXPECT_EQ(Contents(path), "old unit");
    EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});

    {
        // the failure seam counts the bytes of every piece together
        ScopedWriteFailureForTesting failure(12);
        AtomicFileWriter writer(path);
        writer.Write("unit Foo;\r\n");  // 11 bytes
        EXPECT_EQ(ErrorOf([&] { writer.Write("end.\r\n"); }),
                  "Cannot write file \"" + path + "\". No space left on device");
        EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
    }
    EXPECT_EQ(Contents(path), "old unit");

    AtomicFileWriter writer(path);
    writer.Write("unit Foo;\r\n");
    writer.Write("end.\r\n");
    writer.Commit();
    EXPECT_EQ(Contents(path), "unit Foo;\r\nend.\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
}

TEST_F(FileIo, WritingWhereNoFileCanBeMadeThrowsAReadableText) {
    const std::string inMissingFolder = Path("nowhere/x.cpt");
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(inMissingFolder, "x"); }),
              "Cannot create file \"" + inMissingFolder + "\". No such file or directory");

    fs::create_directory(Path("folder"));
    Put(Path("folder/inside"), "kept");
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(Path("folder"), "x"); }),
              "Cannot create file \"" + Path("folder") + "\". Is a directory");
    EXPECT_EQ(Contents(Path("folder/inside")), "kept");
    EXPECT_EQ(Entries(), std::set<std::string>{"folder"});
}

TEST_F(FileIo, WritingThroughASymbolicLinkReplacesItsTarget) {
    fs::create_directory(Path("real"));
    Put(Path("real/box.cpt"), "old");
    fs::create_symlink("real/box.cpt", Path("link.cpt"));
    WriteFileAtomic(Path("link.cpt"), "new");
    EXPECT_TRUE(fs::is_symlink(Path("link.cpt")));
    EXPECT_EQ(Contents(Path("real/box.cpt")), "new");
    EXPECT_EQ(Entries(), (std::set<std::string>{"link.cpt", "real"}));
}

TEST_F(FileIo, ARelativePathWritesIntoTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    WriteFileAtomic("plain.pas", "unit X;");
    fs::current_path(before);
    EXPECT_EQ(Contents(Path("plain.pas")), "unit X;");
    EXPECT_EQ(Entries(), std::set<std::string>{"plain.pas"});
}

}  // namespace
}  // namespace wfold
