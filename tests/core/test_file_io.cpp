// Whole-file reading and atomic writing, in a temporary folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/file_io.h"
#include "tests/fixture.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;

class FileIo : public testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeFolderIn(WFOLD_TEST_WORK, "io");
        ASSERT_FALSE(dir_.empty());
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        SetWriteFailureForTesting(std::nullopt);
        SetUnnamedTemporaryForTesting(true);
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
    std::string bytes(
        "a\r\nb\x01"
        "c\rd\n\xA9\xFF",
        11);
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 255 + 1);  // beyond one read buffer
    Put(Path("x.cpt"), bytes);
    EXPECT_TRUE(ReadWholeFile(Path("x.cpt")) == bytes);
    Put(Path("empty.cpt"), "");
    EXPECT_EQ(ReadWholeFile(Path("empty.cpt")), "");
}

// A NUL ends the text: nothing after it is read, whether it comes first, in the first read or far on.
TEST_F(FileIo, ReadingStopsAtTheFirstNul) {
    const std::string tail(300000, 'x');
    const std::string far(100000, 'a');
    const struct {
        std::string bytes, text;
    } cases[] = {
        {std::string("\0", 1) + tail, ""},
        {std::string("[Wrenfold 1.0]\r\n\0", 17) + tail, "[Wrenfold 1.0]\r\n"},
        {far + std::string("\0\0", 2) + tail, far},
    };
    for (const auto& c : cases) {
        Put(Path("nul.cpt"), c.bytes);
        EXPECT_EQ(ReadWholeFile(Path("nul.cpt")), c.text);
    }
    EXPECT_EQ(ReadWholeFile("/dev/zero"), "");  // would otherwise read until memory runs out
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

// A link to nothing yet: the file is created where the link points, the link stays a link.
TEST_F(FileIo, ADanglingLinkGetsItsFileAndStays) {
    fs::create_directory(Path("real"));
    fs::create_symlink("real/new.pas", Path("link.pas"));
    fs::create_symlink("link.pas", Path("second.pas"));  // a chain of two, both relative
    WriteFileAtomic(Path("second.pas"), "unit New;");
    EXPECT_TRUE(fs::is_symlink(Path("link.pas")));
    EXPECT_TRUE(fs::is_symlink(Path("second.pas")));
    EXPECT_EQ(Contents(Path("real/new.pas")), "unit New;");
    EXPECT_EQ(Entries(), (std::set<std::string>{"link.pas", "second.pas", "real"}));

    fs::create_symlink("loop.pas", Path("loop.pas"));
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(Path("loop.pas"), "x"); }),
              "Cannot create file \"" + Path("loop.pas") + "\". Too many levels of symbolic links");
}

// A device, a FIFO or a socket is refused, also behind a link, and stays what it was.
TEST_F(FileIo, ASpecialFileIsRefusedAndLeftAlone) {
    std::vector<std::string> specials;
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    specials.push_back("fifo");
    if (::mknod(Path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) specials.push_back("null");
    fs::create_symlink("fifo", Path("to-fifo"));
    specials.push_back("to-fifo");
    for (const std::string& name : specials) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(Path(name), "unit X;"); }),
                  "Cannot create file \"" + Path(name) + "\". Not a regular file");
    }
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    if (specials.size() == 3) {
        EXPECT_TRUE(fs::is_character_file(Path("null")));
    }
    EXPECT_TRUE(fs::is_symlink(Path("to-fifo")));
    EXPECT_EQ(Entries().size(), specials.size());  // no temporary either
}

// While it is written the new file has no name: a process killed then leaves nothing in the
// folder. The named fall-back shows up while writing and is gone after the commit or a failure.
TEST_F(FileIo, TheTemporaryFileHasNoNameUntilTheCommit) {
    const std::string path = Path("unit.pas");
    for (const std::string& start : {std::string(), std::string("old unit")}) {
        SCOPED_TRACE(start.empty() ? "new file" : "replaced file");
        fs::remove(path);
        if (!start.empty()) Put(path, start);
        const std::set<std::string> before = Entries();
        AtomicFileWriter writer(path);
        writer.Write("unit Foo;\r\n");
        EXPECT_EQ(Entries(), before);
        writer.Commit();
        EXPECT_EQ(Contents(path), "unit Foo;\r\n");
        EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
    }

    SetUnnamedTemporaryForTesting(false);
    {
        AtomicFileWriter writer(path);
        writer.Write("unit Bar;\r\n");
        EXPECT_EQ(Entries().size(), 2u);  // the hidden named one beside the old file
        writer.Commit();
    }
    EXPECT_EQ(Contents(path), "unit Bar;\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
    {
        ScopedWriteFailureForTesting failure(3);
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(path, "unit Baz;"); }),
                  "Cannot write file \"" + path + "\". No space left on device");
    }
    EXPECT_EQ(Contents(path), "unit Bar;\r\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"unit.pas"});
}

// A write beyond the file-size limit is a write error, not the end of the process. Run in a
// child so that the limit and the signal's action stay there.
TEST_F(FileIo, AFileSizeLimitFailsTheSaveAsFileTooLarge) {
    const std::string path = Path("big.pas");
    Put(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        try {
            WriteFileAtomic(path, std::string(100000, 'x'));
        } catch (const std::runtime_error& e) {
            ::_exit(std::string(e.what()) == "Cannot write file \"" + path + "\". File too large" ? 0 : 1);
        }
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message; 2: no failure; 3: no limit";
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(), std::set<std::string>{"big.pas"});
}

// A save over another user's file keeps its owner and group (only root may set them).
TEST_F(FileIo, AReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::string path = Path("theirs.pas");
    Put(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path.c_str(), 04750), 0);  // a set-user-ID bit survives the change of owner
    WriteFileAtomic(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(Contents(path), "new");
}

TEST_F(FileIo, ARelativePathWritesIntoTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    WriteFileAtomic("plain.pas", "unit X;");
    fs::current_path(before);
    EXPECT_EQ(Contents(Path("plain.pas")), "unit X;");
    EXPECT_EQ(Entries(), std::set<std::string>{"plain.pas"});
}

// A folder of the program's own takes nothing from a link: neither the folder nor a file in it.
TEST_F(FileIo, AnOwnFolderIsNeverReachedThroughALink) {
    fs::create_directory(Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Path(".own"));
    OwnFolder linked(dir_, ".own");
    EXPECT_FALSE(linked.Exists());
    EXPECT_EQ(linked.Taken(), OwnFolder::Entry::Link);
    EXPECT_THROW(linked.Make(), OwnFolderRefused);
    // Replaced as an entry: the link goes, the folder it named stays as it was.
    EXPECT_TRUE(linked.Make(true));
    EXPECT_FALSE(fs::is_symlink(Path(".own")));
    EXPECT_TRUE(fs::is_empty(Path("elsewhere")));

    Put(Path("outside.txt"), "outside");
    fs::create_symlink(Path("outside.txt"), Path(".own/base.pas"));
    fs::create_symlink(Path("nothing.txt"), Path(".own/dangling.pas"));
    ASSERT_EQ(::mkfifo(Path(".own/fifo.pas").c_str(), 0600), 0);
    fs::create_directory(Path(".own/folder.pas"));
    EXPECT_EQ(linked.EntryOf("base.pas"), OwnFolder::Entry::Link);
    EXPECT_EQ(linked.EntryOf("fifo.pas"), OwnFolder::Entry::Other);
    EXPECT_EQ(linked.EntryOf("folder.pas"), OwnFolder::Entry::Folder);
    EXPECT_EQ(linked.EntryOf("none.pas"), OwnFolder::Entry::Missing);
    // Read: refused without following the link or waiting for the FIFO's writer.
    for (const char* name : {"base.pas", "dangling.pas", "fifo.pas", "folder.pas"})
        EXPECT_THROW(FileReader(linked, name), OwnFolderRefused) << name;
    // Written: each entry is replaced by a file, and what a link named is left alone.
    for (const char* name : {"base.pas", "dangling.pas", "fifo.pas"}) {
        AtomicFileWriter writer(linked, name);
        writer.Write(name);
        CommitTogether({&writer});
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(std::string(".own/") + name)))) << name;
        EXPECT_EQ(Contents(Path(std::string(".own/") + name)), name);
    }
    EXPECT_EQ(Contents(Path("outside.txt")), "outside");
    EXPECT_FALSE(fs::exists(Path("nothing.txt")));
    EXPECT_THROW(AtomicFileWriter(linked, "folder.pas"), OwnFolderRefused);
    EXPECT_THROW(AtomicFileWriter(linked, "../escape.pas"), std::runtime_error);
}

// A file of the own folder reads like any other, and says when a NUL ended it.
TEST_F(FileIo, AnOwnFolderFileReadsAndTellsANul) {
    OwnFolder own(dir_, ".own");
    ASSERT_TRUE(own.Make());
    Put(Path(".own/a.pas"), std::string("unit A;\0rest", 12));
    FileReader reader(own, "a.pas");
    char buffer[64];
    EXPECT_EQ(std::string(buffer, reader.Read(buffer, sizeof buffer)), "unit A;");
    EXPECT_TRUE(reader.EndedAtNul());
    own.RemoveIfEmpty();
    EXPECT_TRUE(fs::exists(Path(".own/a.pas")));  // not empty: kept
    fs::remove(Path(".own/a.pas"));
    own.RemoveIfEmpty();
    EXPECT_FALSE(fs::exists(Path(".own")));
}

}  // namespace
}  // namespace wfold
