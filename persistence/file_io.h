// Whole-file reading and atomic whole-file writing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wfold {

// Reads a whole file byte for byte. Throws std::runtime_error when it cannot be opened or read,
// or is a folder; the text names the file and the reason, e.g.
//   Cannot open file "/home/q/x.cpt". No such file or directory
std::string ReadWholeFile(const std::string& path);

// Writes a whole file atomically: a temporary file in the same folder is written, flushed and
// synced, then renamed over the target, so a failed save leaves the old file intact. An existing
// target keeps its permission bits; a new file gets 0666 less the umask. A target that the
// process may not write is refused, as writing it in place would be. A symbolic link as target
// is followed: the file it points to is replaced and the link stays.
// Throws std::runtime_error with a readable text on failure, e.g.
//   Cannot create file "/home/q/x.cpt". Permission denied
// and leaves no temporary file behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The same atomic write for a file handed over in pieces, so that a large file need not be held
// in memory whole. The temporary file is created by the constructor; Commit syncs it and renames
// it over the target. A writer destroyed without a successful Commit removes its temporary file
// and leaves the target as it was. Every failure throws as WriteFileAtomic does.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    [[noreturn]] void FailAndRemove(const char* what, int error);

    std::string path_;       // as the caller named it, for messages
    std::string target_;     // the file that is replaced (a link's destination)
    std::string temporary_;
    int fd_ = -1;
    bool exists_ = false;
    unsigned mode_ = 0;
    std::size_t written_ = 0;
    std::size_t synced_ = 0;  // bytes already handed to the disk ahead of the sync
};

// Test seam. With a value, every later WriteFileAtomic writes only that many bytes into its
// temporary file and then fails as a full disk would ("... No space left on device"), taking the
// same failure path as a real write error: the temporary file is removed and the target is left as
// it was. std::nullopt turns it off again. It exists because tests run as root, for whom read-only
// files and folders are writable. Not thread-safe; production code never calls it.
void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes);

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
