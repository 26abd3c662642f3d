#include "persistence/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace wfold {

namespace {

std::optional<std::size_t> g_failAfterBytes;

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw std::runtime_error(std::string(what) + " \"" + path + "\". " + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and gives the error of close, 0 when it went well.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Writes all of `bytes`, going on after short writes; gives 0 or the error. `written` counts the
// bytes the file has taken so far, for the test seam that fails a write part-way.
int WriteAll(int fd, std::string_view bytes, std::size_t& written) {
    std::size_t limit = bytes.size();
    if (g_failAfterBytes) limit = std::min(limit, *g_failAfterBytes > written ? *g_failAfterBytes - written : 0);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    written += done;
    return limit < bytes.size() ? ENOSPC : 0;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the temporary file beside `target` that no file has yet: the file is created here,
// exclusively, with 0666 less the umask. Gives the open descriptor and the name.
int CreateTemporary(const std::string& target, const std::string& shownPath, std::string& name) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    const std::string folder = FolderOf(target);
    std::string base = BaseNameOf(target).substr(0, 200);  // room for the suffix within NAME_MAX
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%012llx~",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        name = (folder == "/" ? "/" : folder + "/") + "." + base + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Fail("Cannot create file", shownPath, errno);
    }
    Fail("Cannot create file", shownPath, EEXIST);
}

}  // namespace

void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes) {
    g_failAfterBytes = failAfterBytes;
}

std::string ReadWholeFile(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("Cannot open file", path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) Fail("Cannot open file", path, errno);
    if (S_ISDIR(st.st_mode)) Fail("Cannot open file", path, EISDIR);

    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read file", path, errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), target_(path) {
    // Through a symbolic link, the file it points to is replaced and the link stays.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    exists_ = ::stat(target_.c_str(), &st) == 0;
    if (exists_ && S_ISDIR(st.st_mode)) Fail("Cannot create file", path, EISDIR);
    // A file that cannot be written in place cannot be saved over either, although the folder
    // would let a new file take its name.
    if (exists_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("Cannot create file", path, errno);
    mode_ = st.st_mode & 07777;
    fd_ = CreateTemporary(target_, path, temporary_);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::FailAndRemove(const char* what, int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    Fail(what, path_, error);
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) Fail("Cannot write file", path_, EBADF);
    const std::size_t before = written_;
    if (int error = WriteAll(fd_, bytes, written_)) FailAndRemove("Cannot write file", error);
    // A large file starts going to the disk while the rest is still being written, so that the
    // sync before the rename has little left to wait for.
    constexpr std::size_t kWriteBehind = 8u << 20;
    if (written_ / kWriteBehind != before / kWriteBehind) {
        const std::size_t end = written_ / kWriteBehind * kWriteBehind;
        ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(end - synced_),
                          SYNC_FILE_RANGE_WRITE);
        synced_ = end;
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) Fail("Cannot write file", path_, EBADF);
    if (exists_ && ::fchmod(fd_, mode_) != 0) FailAndRemove("Cannot create file", errno);
    if (::fsync(fd_) != 0) FailAndRemove("Cannot write file", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) FailAndRemove("Cannot write file", errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) FailAndRemove("Cannot create file", errno);
    temporary_.clear();

    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    FileDescriptor folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

}  // namespace wfold
