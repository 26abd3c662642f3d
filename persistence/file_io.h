// Whole-file reading and atomic whole-file writing.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wfold {

class OwnFolder;

// Reads the text of a file byte for byte. A NUL byte ends the text: reading stops at the first
// one, so a device that gives NULs without end (/dev/zero) ends at once. Throws
// std::runtime_error when the file cannot be opened or read, or is a folder; the text names the
// file and the reason, e.g.
//   Cannot open file "/home/q/x.cpt". No such file or directory
std::string ReadWholeFile(const std::string& path);

// The same text read piece by piece (ReadWholeFile reads through it): the constructor refuses what
// ReadWholeFile refuses, Read fails as it does, and the text ends at the first NUL byte.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    // A file of a folder of the program's own (OwnFolder), opened without following a link and
    // without waiting: anything but a regular file there is refused (OwnFolderRefused).
    FileReader(const OwnFolder& folder, const std::string& name);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Reads the next bytes of the text into `into`, at most `most` of them: how many it read, 0
    // once the text has ended (and on every call after that).
    std::size_t Read(char* into, std::size_t most);
    // The file's size in bytes when it is a regular file, else 0: what a reader may expect, not
    // what it will get (a NUL byte ends the text early, and the file may change meanwhile).
    std::size_t Size() const { return size_; }
    // Whether the text ended at a NUL byte rather than at the end of the file.
    bool EndedAtNul() const { return endedAtNul_; }

private:
    std::string path_;
    int fd_ = -1;
    std::size_t size_ = 0;
    bool ended_ = false;
    bool endedAtNul_ = false;
};

// A folder of the program's own inside a folder of the user's, such as DIR/.wrenfold. Whoever made DIR
// (someone else's repository, say) may have put anything under that name or in it, so the folder is
// opened once, relative to DIR and never through a symbolic link, and its files are read and written
// relative to it, never through a link either (FileReader, AtomicFileWriter). DIR itself is the
// user's: its path is followed as given.
class OwnFolder {
public:
    enum class Entry { Missing, File, Link, Folder, Other };

    // Opens DIR/NAME when it is there (Exists). Something else of that name (a symbolic link, a
    // file, a FIFO...) is noted (Taken), not followed.
    OwnFolder(const std::string& dir, const std::string& name);
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    bool Exists() const { return fd_ >= 0; }
    // What has the folder's name when it is not a folder; Missing when nothing has.
    Entry Taken() const { return taken_; }
    // Throws OwnFolderRefused when something else has the folder's name.
    void Refuse() const;
    // Makes the folder when it is not there: true when it was made now. What else has its name is
    // refused (OwnFolderRefused), or with `replaceEntry` removed first (a link, not what it points
    // to). Throws std::runtime_error when the folder cannot be made.
    bool Make(bool replaceEntry = false);
    // Takes away a folder that Make made, when it is empty.
    void RemoveIfEmpty();
    // DIR/NAME, and DIR/NAME/FILE: for messages.
    const std::string& Path() const { return path_; }
    std::string PathOf(const std::string& file) const { return path_ + "/" + file; }
    int Descriptor() const { return fd_; }

    // What is in the folder under that name, its links not followed: a regular file, a symbolic link,
    // a folder, or other (a FIFO, a device, a socket). Missing when the folder is not there.
    Entry EntryOf(const std::string& file) const;

private:
    std::string dir_, name_, path_;
    int fd_ = -1;
    Entry taken_ = Entry::Missing;
    bool made_ = false;
};

// A folder of the program's own, or a file in it, is not what the program keeps there: the path and
// what it is instead ("a symbolic link"). The text reads "\"PATH\" is a symbolic link".
class OwnFolderRefused : public std::runtime_error {
public:
    OwnFolderRefused(std::string path, std::string what);
    const std::string& Path() const { return path_; }
    const std::string& What() const { return what_; }

private:
    std::string path_, what_;
};

// "a symbolic link", "a folder", "a FIFO, a device or a socket", "a file".
std::string EntryText(OwnFolder::Entry entry);

// Writes a whole file atomically: a temporary file in the same folder is written, flushed and
// synced, then put in place of the target, so a failed save leaves the old file intact. The
// temporary file has no name while it is written (O_TMPFILE) and is linked in only at the end, so
// a process killed part-way leaves nothing behind; where the file system cannot make unnamed files
// a hidden named one (".NAME.<hex>~") is used instead and removed on every failure the process
// survives. An existing target keeps its permission bits, and its owner and group where the
// process may set them; a new file gets 0666 less the umask. A target that exists and is not a
// regular file (a device, a FIFO, a socket, a folder) is refused and left untouched, and so is one
// that the process may not write, as writing it in place would be. A symbolic link as target is
// followed, also when what it names does not exist yet: the file it points to is written and the
// link stays. A write beyond the process's file-size limit fails as "File too large": the first
// writer sets SIGXFSZ to be ignored when it still has its default action (ending the process).
// Throws std::runtime_error with a readable text on failure, e.g.
//   Cannot create file "/home/q/x.cpt". Permission denied
//   Cannot create file "/dev/null". Not a regular file
// and leaves no temporary file behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The same atomic write for a file handed over in pieces, so that a large file need not be held
// in memory whole. The temporary file is created by the constructor; Commit syncs it and renames
// it over the target. A writer destroyed without a successful Commit removes its temporary file
// and leaves the target as it was. Every failure throws as WriteFileAtomic does.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    // A file of a folder of the program's own: never a link followed, the folder's entry replaced by
    // renaming over it (a link or a FIFO of that name included; a folder there is refused).
    AtomicFileWriter(const OwnFolder& folder, const std::string& name);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();
    // The first half of Commit: the written file is synced and named, beside the target, which is
    // not touched yet. Commit (or CommitTogether) then puts it in place.
    void Prepare();

private:
    friend void CommitTogether(const std::vector<AtomicFileWriter*>& writers);
    [[noreturn]] void FailAndRemove(const char* what, int error);
    // Gives the file the owner and mode of the file it replaces, and syncs it to the disk.
    void KeepOwnerAndModeAndSync();
    // Names the unnamed file with a fresh temporary name beside the target: 0 or the errno.
    int LinkUnderTemporaryName();

    // Creates the temporary file beside the target.
    void CreateTemporary();

    std::string path_;       // as the caller named it, for messages
    int dir_;                // the folder the two names below count from (AT_FDCWD: the working folder)
    std::string target_;     // the file that is replaced (a link's destination)
    std::string temporary_;  // the named temporary file; empty while the file has no name
    int fd_ = -1;
    bool exists_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    std::size_t written_ = 0;
    std::size_t synced_ = 0;  // bytes already handed to the disk ahead of the sync
    bool prepared_ = false;
};

// Puts the files of several writers in place together: every one is prepared before the first is
// renamed, and the files they replace are kept (as hard links beside them) until the last rename.
// When any step fails, what was there is put back (a file that did not exist is removed again),
// no temporary file is left, and the failure throws as Commit does.
void CommitTogether(const std::vector<AtomicFileWriter*>& writers);

// True when the two paths name the same file once symbolic links and the folders' own links are
// followed (a file that does not exist yet included), or two names of one existing file.
bool SameTargetFile(const std::string& a, const std::string& b);

// The file a writer of `path` replaces: its symbolic links followed, in its folder's real path.
// A file written beside it belongs in that folder.
std::string TargetPathOf(const std::string& path);

// Test seam. With a value, every later WriteFileAtomic writes only that many bytes into its
// temporary file and then fails as a full disk would ("... No space left on device"), taking the
// same failure path as a real write error: the temporary file is removed and the target is left as
// it was. std::nullopt turns it off again. It exists because tests run as root, for whom read-only
// files and folders are writable. Not thread-safe; production code never calls it.
void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes);

// Test seam. With a value n, the rename of the n-th file (from 0) of every later CommitTogether
// fails as an I/O error would; std::nullopt turns it off again. Not thread-safe.
void SetRenameFailureForTesting(std::optional<std::size_t> failingRename);

// Test seam. False makes every later writer use the named temporary file, as on a file system
// without unnamed files; true (the default) tries the unnamed one first. Not thread-safe.
void SetUnnamedTemporaryForTesting(bool allowed);

// Sets the seam for the life of a scope and turns it off again at its end.
class ScopedWriteFailureForTesting {
public:
    explicit ScopedWriteFailureForTesting(std::size_t failAfterBytes) {
        SetWriteFailureForTesting(failAfterBytes);
    }
    ~ScopedWriteFailureForTesting() { SetWriteFailureForTesting(std::nullopt); }
    ScopedWriteFailureForTesting(const ScopedWriteFailureForTesting&) = delete;
    ScopedWriteFailureForTesting& operator=(const ScopedWriteFailureForTesting&) = delete;
};

}  // namespace wfold
