#include "persistence/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

namespace wfold {

namespace {

std::optional<std::size_t> g_failAfterBytes;
std::optional<std::size_t> g_failingRename;
bool g_unnamedTemporary = true;

[[noreturn]] void Fail(const char* what, const std::string& path, const char* reason) {
    throw std::runtime_error(std::string(what) + " \"" + path + "\". " + reason);
}

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    Fail(what, path, std::strerror(error));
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
    if (g_failAfterBytes)
        limit = std::min(limit, *g_failAfterBytes > written ? *g_failAfterBytes - written : 0);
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

// A fresh name for a temporary file beside `target`: ".NAME.<hex>~" in the same folder.
std::string TemporaryName(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    const std::string folder = FolderOf(target);
    const std::string base = BaseNameOf(target).substr(0, 200);  // room for the suffix within NAME_MAX
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx~",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    return (folder == "/" ? "/" : folder + "/") + "." + base + suffix;
}

// The named temporary file, created exclusively with 0666 less the umask, its name counting from
// `dir`. Gives the open descriptor and the name.
int CreateNamedTemporary(int dir, const std::string& target, const std::string& shownPath, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(target);
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) Fail("Cannot create file", shownPath, errno);
    }
    Fail("Cannot create file", shownPath, EEXIST);
}

// A file without a name in the folder of `target`, which the kernel frees when the process ends
// before it is linked in. Gives -1 where the file system (or the kernel) cannot make one.
int CreateUnnamedTemporary(int dir, const std::string& target) {
    if (!g_unnamedTemporary) return -1;
    return ::openat(dir, FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives the unnamed file open as `fd` the name `name`; 0 or the error (EEXIST when the name is
// taken). Through /proc any process may do it; linking the descriptor itself needs a privilege.
int LinkUnnamed(int fd, int dir, const std::string& name) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return error;
    if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno == EEXIST ? EEXIST : error;
}

// The file a path names once every symbolic link at its end is followed, also when the last link
// points at nothing yet (the file is then created where it points). A link's relative text counts
// from the link's folder.
std::string FollowLinks(const std::string& path, const std::string& shownPath) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), text.data(), text.size());
        if (n < 0) Fail("Cannot create file", shownPath, errno);
        text.resize(static_cast<std::size_t>(n));
        if (text.empty()) Fail("Cannot create file", shownPath, ENOENT);
        if (text[0] == '/' || current.find('/') == std::string::npos)
            current = text;
        else
            current = FolderOf(current) + "/" + text;
    }
    Fail("Cannot create file", shownPath, ELOOP);
}

// A write beyond the file-size limit (ulimit -f) raises SIGXFSZ, whose default action ends the
// process and leaves the half-written file behind; ignored, the write fails with EFBIG instead
// and the save reports it like any other write error. A handler the program set stays.
void IgnoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
            old.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

}  // namespace

void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes) {
    g_failAfterBytes = failAfterBytes;
}

void SetUnnamedTemporaryForTesting(bool allowed) {
    g_unnamedTemporary = allowed;
}

OwnFolderRefused::OwnFolderRefused(std::string path, std::string what)
    : std::runtime_error("\"" + path + "\" is " + what),
      path_(std::move(path)),
      what_(std::move(what)) {}

std::string EntryText(OwnFolder::Entry entry) {
    switch (entry) {
        case OwnFolder::Entry::Link:
            return "a symbolic link";
        case OwnFolder::Entry::Folder:
            return "a folder";
        case OwnFolder::Entry::Other:
            return "a FIFO, a device or a socket";
        case OwnFolder::Entry::File:
            return "a file";
        case OwnFolder::Entry::Missing:
            break;
    }
    return "missing";
}

namespace {

OwnFolder::Entry EntryOfMode(mode_t mode) {
    if (S_ISREG(mode)) return OwnFolder::Entry::File;
    if (S_ISLNK(mode)) return OwnFolder::Entry::Link;
    if (S_ISDIR(mode)) return OwnFolder::Entry::Folder;
    return OwnFolder::Entry::Other;
}

// Opens NAME in `parent` as a folder, never through a link: the descriptor, or -1 with errno.
int OpenFolderAt(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

OwnFolder::OwnFolder(const std::string& dir, const std::string& name)
    : dir_(dir), name_(name), path_((dir.empty() ? std::string(".") : dir == "/" ? std::string() : dir) + "/" + name) {
    FileDescriptor parent(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) return;  // not there yet: Make says why when it cannot make it
    fd_ = OpenFolderAt(parent.get(), name_);
    if (fd_ >= 0) return;
    const int error = errno;
    struct stat st {};
    if (::fstatat(parent.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        taken_ = EntryOfMode(st.st_mode);
    else if (error != ENOENT)
        Fail("Cannot open folder", path_, error);
}

OwnFolder::~OwnFolder() {
    if (fd_ >= 0) ::close(fd_);
}

void OwnFolder::Refuse() const {
    if (taken_ != Entry::Missing) throw OwnFolderRefused(path_, EntryText(taken_));
}

bool OwnFolder::Make(bool replaceEntry) {
    if (fd_ >= 0) return false;
    if (!replaceEntry) Refuse();
    FileDescriptor parent(::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) Fail("Cannot create folder", path_, errno);
    // Only the entry goes: a link is removed, never what it points to.
    if (taken_ != Entry::Missing && taken_ != Entry::Folder && ::unlinkat(parent.get(), name_.c_str(), 0) != 0 &&
        errno != ENOENT)
        Fail("Cannot create folder", path_, errno);
    const bool made = ::mkdirat(parent.get(), name_.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) Fail("Cannot create folder", path_, errno);
    fd_ = OpenFolderAt(parent.get(), name_);
    if (fd_ < 0) {
        struct stat st {};
        if (::fstatat(parent.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            throw OwnFolderRefused(path_, EntryText(EntryOfMode(st.st_mode)));
        Fail("Cannot open folder", path_, errno);
    }
    taken_ = Entry::Missing;
    made_ = made;
    return made;
}

void OwnFolder::RemoveIfEmpty() {
    if (!made_) return;
    FileDescriptor parent(::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() >= 0 && ::unlinkat(parent.get(), name_.c_str(), AT_REMOVEDIR) == 0) made_ = false;
}

OwnFolder::Entry OwnFolder::EntryOf(const std::string& file) const {
    struct stat st {};
    if (fd_ < 0 || ::fstatat(fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Entry::Missing;
    return EntryOfMode(st.st_mode);
}

FileReader::FileReader(const OwnFolder& folder, const std::string& name) : path_(folder.PathOf(name)) {
    // A FIFO is opened without waiting for a writer, and then refused like any other non-file.
    fd_ = ::openat(folder.Descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        if (error == ELOOP) throw OwnFolderRefused(path_, EntryText(OwnFolder::Entry::Link));
        if (error == ENXIO) throw OwnFolderRefused(path_, EntryText(OwnFolder::Entry::Other));
        Fail("Cannot open file", path_, error);
    }
    struct stat st {};
    const int error = ::fstat(fd_, &st) == 0 ? 0 : errno;
    if (error != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (error != 0) Fail("Cannot open file", path_, error);
        throw OwnFolderRefused(path_, EntryText(EntryOfMode(st.st_mode)));
    }
    size_ = static_cast<std::size_t>(st.st_size);
}

FileReader::FileReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("Cannot open file", path, errno);
    struct stat st {};
    const int error = ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd_);
        Fail("Cannot open file", path, error);
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) size_ = static_cast<std::size_t>(st.st_size);
}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileReader::Read(char* into, std::size_t most) {
    if (ended_ || most == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, into, most);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read file", path_, errno);
        }
        const auto* nul = static_cast<const char*>(std::memchr(into, '\0', static_cast<std::size_t>(n)));
        // The text ends at the end of the file or at a NUL; the rest of the file is never read.
        if (n == 0 || nul != nullptr) ended_ = true;
        endedAtNul_ = nul != nullptr;
        return nul != nullptr ? static_cast<std::size_t>(nul - into) : static_cast<std::size_t>(n);
    }
}

std::string ReadWholeFile(const std::string& path) {
    FileReader file(path);
    std::string bytes;
    bytes.reserve(file.Size());
    char buffer[65536];
    while (const std::size_t n = file.Read(buffer, sizeof buffer)) bytes.append(buffer, n);
    return bytes;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path), dir_(AT_FDCWD) {
    IgnoreFileSizeSignal();
    // Through a symbolic link, the file it points to is replaced and the link stays.
    target_ = FollowLinks(path, path);
    struct stat st {};
    exists_ = ::stat(target_.c_str(), &st) == 0;
    if (exists_ && S_ISDIR(st.st_mode)) Fail("Cannot create file", path, EISDIR);
    // A device, a FIFO or a socket is no file to be replaced by a regular one.
    if (exists_ && !S_ISREG(st.st_mode)) Fail("Cannot create file", path, "Not a regular file");
    // A file that cannot be written in place cannot be saved over either, although the folder
    // would let a new file take its name.
    if (exists_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("Cannot create file", path, errno);
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
    CreateTemporary();
}

AtomicFileWriter::AtomicFileWriter(const OwnFolder& folder, const std::string& name)
    : path_(folder.PathOf(name)), dir_(folder.Descriptor()), target_(name) {
    IgnoreFileSizeSignal();
    if (dir_ < 0) Fail("Cannot create file", path_, ENOENT);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        Fail("Cannot create file", path_, EINVAL);
    struct stat st {};
    const bool there = ::fstatat(dir_, target_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISDIR(st.st_mode)) throw OwnFolderRefused(path_, EntryText(OwnFolder::Entry::Folder));
    // A link, a FIFO or a device in its place is replaced as an entry; only a file gives its mode.
    exists_ = there && S_ISREG(st.st_mode);
    if (exists_ && ::faccessat(dir_, target_.c_str(), W_OK, AT_EACCESS) != 0) Fail("Cannot create file", path_, errno);
    mode_ = st.st_mode & 07777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
    CreateTemporary();
}

void AtomicFileWriter::CreateTemporary() {
    fd_ = CreateUnnamedTemporary(dir_, target_);
    if (fd_ < 0) fd_ = CreateNamedTemporary(dir_, target_, path_, temporary_);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlinkat(dir_, temporary_.c_str(), 0);
}

void AtomicFileWriter::FailAndRemove(const char* what, int error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlinkat(dir_, temporary_.c_str(), 0);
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

void AtomicFileWriter::KeepOwnerAndModeAndSync() {
    if (exists_) {
        // The owner first: changing it may clear the set-user-ID bits that fchmod then restores.
        // Only a privileged process may give a file away; for others it already is theirs.
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && (st.st_uid != owner_ || st.st_gid != group_) &&
            ::fchown(fd_, owner_, group_) != 0 && errno != EPERM)
            FailAndRemove("Cannot create file", errno);
        if (::fchmod(fd_, mode_) != 0) FailAndRemove("Cannot create file", errno);
    }
    if (::fsync(fd_) != 0) FailAndRemove("Cannot write file", errno);
}

int AtomicFileWriter::LinkUnderTemporaryName() {
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        std::string name = TemporaryName(target_);
        error = LinkUnnamed(fd_, dir_, name);
        if (error == 0) temporary_ = std::move(name);
    }
    return error;
}

void AtomicFileWriter::Prepare() {
    if (prepared_) return;
    if (fd_ < 0) Fail("Cannot write file", path_, EBADF);
    KeepOwnerAndModeAndSync();
    if (temporary_.empty())
        if (const int error = LinkUnderTemporaryName(); error != 0) FailAndRemove("Cannot create file", error);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) FailAndRemove("Cannot write file", errno);
    prepared_ = true;
}

void AtomicFileWriter::Commit() {
    if (prepared_) {
        CommitTogether({this});
        return;
    }
    if (fd_ < 0) Fail("Cannot write file", path_, EBADF);
    KeepOwnerAndModeAndSync();

    // The unnamed file gets its name only now: the target's own when there is no file to replace,
    // else a temporary one that the rename below puts in place of the old file at once.
    bool inPlace = false;
    if (temporary_.empty()) {
        // A link or a FIFO in its place is an entry to rename over, not a name to link to.
        struct stat st {};
        const bool taken = exists_ || ::fstatat(dir_, target_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        int error = taken ? EEXIST : LinkUnnamed(fd_, dir_, target_);
        inPlace = error == 0;
        if (error == EEXIST) error = LinkUnderTemporaryName();
        if (error != 0) FailAndRemove("Cannot create file", error);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        if (inPlace) ::unlinkat(dir_, target_.c_str(), 0);
        FailAndRemove("Cannot write file", error);
    }
    if (!inPlace && ::renameat(dir_, temporary_.c_str(), dir_, target_.c_str()) != 0)
        FailAndRemove("Cannot create file", errno);
    temporary_.clear();

    // Make the rename itself durable; a folder that cannot be synced does not undo the save.
    FileDescriptor folder(::openat(dir_, FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

void SetRenameFailureForTesting(std::optional<std::size_t> failingRename) {
    g_failingRename = failingRename;
}

// A replaced file of at least this size is removed on a thread of its own.
constexpr off_t kRemoveBeside = 4 << 20;

void CommitTogether(const std::vector<AtomicFileWriter*>& writers) {
    for (AtomicFileWriter* w : writers) w->Prepare();
    // The files that are replaced, kept under a second name until every new file is in place.
    // Each writer's names count from its folder (dir_).
    std::vector<std::string> kept(writers.size());
    std::vector<off_t> keptSizes(writers.size());
    auto dropKept = [&kept, &writers] {
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!kept[i].empty()) ::unlinkat(writers[i]->dir_, kept[i].c_str(), 0);
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        AtomicFileWriter& w = *writers[i];
        struct stat st {};
        if (::fstatat(w.dir_, w.target_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        keptSizes[i] = st.st_size;
        int error = EEXIST;
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            std::string name = TemporaryName(w.target_);
            // The entry itself is kept (a link as a link), to be put back as it was.
            error = ::linkat(w.dir_, w.target_.c_str(), w.dir_, name.c_str(), 0) == 0 ? 0 : errno;
            if (error == 0) kept[i] = std::move(name);
        }
        if (error != 0) {
            dropKept();
            Fail("Cannot create file", w.path_, error);
        }
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        AtomicFileWriter& w = *writers[i];
        const int error = g_failingRename == i                                      ? EIO
                          : ::renameat(w.dir_, w.temporary_.c_str(), w.dir_, w.target_.c_str()) == 0 ? 0
                                                                                                      : errno;
        if (error == 0) {
            w.temporary_.clear();
            continue;
        }
        // Put back what was there, the last file first.
        for (std::size_t j = i; j-- > 0;) {
            AtomicFileWriter& done = *writers[j];
            if (kept[j].empty()) {
                ::unlinkat(done.dir_, done.target_.c_str(), 0);
            } else if (::renameat(done.dir_, kept[j].c_str(), done.dir_, done.target_.c_str()) == 0) {
                kept[j].clear();
            }
        }
        dropKept();
        Fail("Cannot create file", w.path_, error);
    }
    // The replaced files go now. Removing a large one frees its blocks and its cached pages, which
    // takes a while (some 30 ms for 90 MB): each large one is removed on a thread of its own, beside
    // the others and the folders' syncs. Where no thread can be had, it is removed here.
    std::vector<std::thread> removers;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].empty() || keptSizes[i] < kRemoveBeside) continue;
        try {
            removers.emplace_back([dir = writers[i]->dir_, name = kept[i]] { ::unlinkat(dir, name.c_str(), 0); });
            kept[i].clear();
        } catch (const std::exception&) {
            break;
        }
    }
    dropKept();
    // Make the renames durable; a folder that cannot be synced does not undo the save.
    for (AtomicFileWriter* w : writers) {
        FileDescriptor folder(::openat(w->dir_, FolderOf(w->target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0) ::fsync(folder.get());
    }
    for (std::thread& remover : removers) remover.join();
}

std::string TargetPathOf(const std::string& path) {
    const std::string target = FollowLinks(path, path);
    const std::string folder = FolderOf(target);
    char resolved[PATH_MAX];
    const std::string real = ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
    return (real == "/" ? "" : real) + "/" + BaseNameOf(target);
}

bool SameTargetFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::string ta, tb;
    try {
        ta = FollowLinks(a, a);
        tb = FollowLinks(b, b);
    } catch (const std::exception&) {
        return a == b;
    }
    return TargetPathOf(ta) == TargetPathOf(tb);
}

}  // namespace wfold
