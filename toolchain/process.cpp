/*
 * Starts a child process in a group of its own, collects its output through pipes, and ends the
 * whole group on a timeout, a stop request or destruction. Start spawns the child and creates the
 * Running state; Finish, called by Wait and by the destructor, polls the pipes and the child, then
 * reaps it and fills the result. A stop request may arrive on another thread, so the child's id
 * and the flags for why it was killed are shared under Running's mutex. A failed start is recorded
 * in the result, which Wait still returns.
 */
#include "toolchain/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

extern char** environ;

namespace wfold {
namespace {

using Clock = std::chrono::steady_clock;

// How long the output is still read after the child ended, for a process that left its group and
// holds the pipe open.
constexpr auto kDrainAfterEnd = std::chrono::seconds(1);
// Without a pidfd (an old kernel), how often the child is looked at while its pipes are quiet.
constexpr int kLookEveryMs = 20;

// Compares only the part before '='. A pattern ending in '*' matches by prefix: "LC_*" drops
// "LC_ALL=C", while "LC" drops only a variable of exactly that name.
bool IsUnset(const char* entry, const std::vector<std::string>& unset) {
    const std::string_view e(entry);
    const std::string_view name = e.substr(0, e.find('='));
    for (const std::string& u : unset) {
        if (!u.empty() && u.back() == '*' ? name.starts_with(std::string_view(u).substr(0, u.size() - 1))
                                          : name == u)
            return true;
    }
    return false;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.substr(0, a.find('=')) == b.substr(0, b.find('='));
}

// Unset filters only what is inherited. The job's own entries are appended afterwards, so a
// variable that is both unset and set reaches the child with the job's value.
std::vector<std::string> ChildEnvironment(const ProcessSpec& job) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (IsUnset(*e, job.Unset)) continue;
        const bool replaced = std::any_of(job.Environment.begin(), job.Environment.end(),
                                          [&](const std::string& s) { return SameName(s, *e); });
        if (!replaced) env.emplace_back(*e);
    }
    env.insert(env.end(), job.Environment.begin(), job.Environment.end());
    return env;
}

// The result points into `strings`, which must stay alive and unchanged while it is used. The
// closing null pointer is what exec expects at the end of argv and envp.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Setting -1 makes a second call harmless and tells the poll loop in Finish that the descriptor is
// gone.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

}  // namespace

// The child while it runs. The mutex keeps a stop request from another thread and the reaping
// apart: the group is only ever signalled while its leader is not yet reaped, so its id cannot
// have been given to another process.
struct Process::Running {
    std::mutex Mutex;
    pid_t Pid = 0;       // the child, not yet reaped: the id of its group too
    bool Ended = false;  // it ended by itself (or was killed), not yet reaped
    bool Cancelled = false, TimedOut = false;
    int Out = -1, Err = -1, PidFd = -1;
    Clock::time_point Started;

    // Kills the child's group, unless the child has already ended; true when it did. `why` is
    // noted with the kill, under the same lock.
    bool KillLiving(bool Running::*why) {
        std::lock_guard lock(Mutex);
        if (Pid <= 0 || Ended) return false;
        ::kill(-Pid, SIGKILL);
        this->*why = true;
        return true;
    }
    // The child ended: what is left of its group is killed.
    void EndGroup() {
        std::lock_guard lock(Mutex);
        // Set while the id is still valid, so a stop request that comes later neither kills nor
        // marks a child that ended by itself as cancelled.
        Ended = true;
        if (Pid > 0) ::kill(-Pid, SIGKILL);
    }

    struct StopKills {
        Running* R;
        void operator()() const noexcept { R->KillLiving(&Running::Cancelled); }
    };
    std::optional<std::stop_callback<StopKills>> StopCallback;
};

// The order matters: a timeout kills with SIGKILL, so Signal is 9 then too, and testing it first
// would give 137 (128 + 9) instead of 124. A cancelled run does give 137.
int ProcessResult::ShellStatus() const {
    if (StartError != 0) return 127;
    if (TimedOut) return 124;
    if (Signal != 0) return 128 + Signal;
    return ExitCode;
}

// TimedOut and Cancelled are tested before Signal, since both end the child with SIGKILL and the
// reason says more than "signal 9". An empty string means success.
std::string ProcessResult::Failure(const ProcessSpec& job) const {
    const std::string program = job.Arguments.empty() ? std::string("(nothing)") : job.Arguments.front();
    if (StartError == ECANCELED && Cancelled) return "cancelled before " + program + " started";
    if (StartError != 0) return "cannot run " + program + ": " + std::strerror(StartError);
    if (TimedOut)
        return program + " was stopped after " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(job.Timeout).count()) + " s";
    if (Cancelled) return program + " was cancelled";
    if (Signal != 0)
        return program + " ended by signal " + std::to_string(Signal) + " (" + ::strsignal(Signal) + ")";
    if (ExitCode != 0) return program + " ended with exit status " + std::to_string(ExitCode);
    return {};
}

Process::Process(ProcessSpec job) : spec_(std::move(job)) {}

// The kill comes first so that Finish does not wait for a child that would run on. Without a
// running child both steps do nothing.
Process::~Process() {
    if (running_) running_->KillLiving(&Running::Cancelled);
    Finish();
}

pid_t Process::Id() const {
    if (!running_) return 0;
    std::lock_guard lock(running_->Mutex);
    return running_->Pid;
}

// Returns false without changing anything while a child is running or after an earlier start
// failed. Other failures leave their error number in StartError.
bool Process::Start() {
    if (running_ || result_.StartError != 0) return false;
    if (spec_.Stop.stop_requested()) {
        result_.StartError = ECANCELED;
        result_.Cancelled = true;
        return false;
    }
    if (spec_.Arguments.empty()) {
        result_.StartError = EINVAL;
        return false;
    }
    std::vector<std::string> args = spec_.Arguments, env = ChildEnvironment(spec_);
    const std::vector<char*> argv = Pointers(args), envp = Pointers(env);

    // Close-on-exec keeps the pipe ends out of the child; the copies dup2 makes on descriptors 1
    // and 2 do not carry that flag.
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool pipeOut = spec_.OutputFile.empty();
    const bool pipeErr = !spec_.MergeErrors && spec_.ErrorFile.empty();
    if ((pipeOut && ::pipe2(out, O_CLOEXEC) != 0) || (pipeErr && ::pipe2(err, O_CLOEXEC) != 0)) {
        result_.StartError = errno;
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) CloseFd(*fd);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    constexpr int kFileFlags = O_WRONLY | O_CREAT | O_TRUNC;
    if (pipeOut)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spec_.OutputFile.c_str(), kFileFlags, 0600);
    // File actions run in the order they were added, so stdout must already be in place when
    // stderr is copied from it. The folder change comes last, so relative output and error file
    // names are resolved from this process's folder, not from WorkingFolder.
    if (spec_.MergeErrors)
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else if (pipeErr)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spec_.ErrorFile.c_str(), kFileFlags, 0600);
    if (!spec_.WorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, spec_.WorkingFolder.c_str());

    // A group of its own; no signal blocked and every signal at its default, whatever this process
    // ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // Returns the error number itself instead of setting errno.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // This process must drop its write ends, or the read ends would never report end of file.
    CloseFd(out[1]);
    CloseFd(err[1]);
    if (spawned != 0) {
        CloseFd(out[0]);
        CloseFd(err[0]);
        result_.StartError = spawned;
        return false;
    }
    running_ = std::make_unique<Running>();
    running_->Pid = pid;
    running_->Out = out[0];
    running_->Err = err[0];
    running_->PidFd = OpenPidFd(pid);
    running_->Started = Clock::now();
    // A stop requested already kills the child here, at once.
    running_->StopCallback.emplace(spec_.Stop, Running::StopKills{running_.get()});
    return true;
}

ProcessResult Process::Wait() {
    Finish();
    return std::move(result_);
}

// Loops until the child has ended and both pipes are closed, or the drain time is over, and reaps
// the child only after that. Does nothing when no child is running.
void Process::Finish() {
    if (!running_) return;
    Running& r = *running_;
    const bool timed = spec_.Timeout.count() > 0;
    const Clock::time_point deadline = r.Started + spec_.Timeout;
    bool ended = false;
    Clock::time_point endedAt;
    std::size_t lineStart = 0;  // of the next line of Output for OnOutputLine

    auto keep = [&](std::string& into, const char* bytes, std::size_t n) {
        // With a limit of 10 and 8 bytes held, a read of 5 keeps 2 and sets OutputCut. Reading
        // goes on past the limit, so the child does not block on a full pipe.
        const std::size_t room = spec_.OutputLimit - std::min(spec_.OutputLimit, into.size());
        if (n > room) result_.OutputCut = true;
        into.append(bytes, std::min(n, room));
    };
    auto giveLines = [&](bool atEnd) {
        if (!spec_.OnOutputLine) return;
        const std::string& text = result_.Output;
        // lineStart persists between calls: after "ab\ncd" only "ab" is given, and "cd" waits for
        // its newline or the end. The view points into Output, which may move when more is
        // appended, so it holds only during the callback.
        for (std::size_t nl; (nl = text.find('\n', lineStart)) != std::string::npos; lineStart = nl + 1) {
            std::string_view line(text.data() + lineStart, nl - lineStart);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            spec_.OnOutputLine(line);
        }
        if (atEnd && lineStart < text.size()) {
            spec_.OnOutputLine(std::string_view(text).substr(lineStart));
            lineStart = text.size();
        }
    };
    auto readFrom = [&](int& fd, std::string& into) {
        char buffer[1 << 16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            keep(into, buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            CloseFd(fd);
        }
    };
    auto msUntil = [](Clock::time_point t) {
        // Rounded up, because 0.4 ms left would otherwise become a wait of 0 and make the loop
        // spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    };

    for (;;) {
        if (ended && r.Out < 0 && r.Err < 0) break;
        pollfd fds[3];
        nfds_t count = 0;
        // Index 3 means "not polled". With only Err and PidFd open, errAt is 0, pidAt is 1 and
        // outAt stays 3.
        const nfds_t outAt = r.Out >= 0 ? count++ : 3, errAt = r.Err >= 0 ? count++ : 3;
        const nfds_t pidAt = !ended && r.PidFd >= 0 ? count++ : 3;
        if (outAt < 3) fds[outAt] = {r.Out, POLLIN, 0};
        if (errAt < 3) fds[errAt] = {r.Err, POLLIN, 0};
        if (pidAt < 3) fds[pidAt] = {r.PidFd, POLLIN, 0};
        int waitMs = -1;
        auto sooner = [&waitMs](int ms) { waitMs = waitMs < 0 ? ms : std::min(waitMs, ms); };
        if (timed && !ended && Clock::now() < deadline) sooner(msUntil(deadline));
        if (ended) sooner(msUntil(endedAt + kDrainAfterEnd));
        if (!ended && r.PidFd < 0) sooner(kLookEveryMs);

        if (::poll(fds, count, waitMs) < 0 && errno != EINTR) {
            r.KillLiving(&Running::Cancelled);
            break;
        }
        // Any event counts, since a closed pipe may report POLLHUP without POLLIN; the read then
        // returns 0 and closes the descriptor.
        if (outAt < 3 && fds[outAt].revents != 0) {
            readFrom(r.Out, result_.Output);
            giveLines(false);
        }
        if (errAt < 3 && fds[errAt].revents != 0) readFrom(r.Err, result_.Errors);
        if (!ended) {
            // WNOWAIT leaves the child unreaped, which keeps its id reserved for the group kill in
            // EndGroup. With WNOHANG, si_pid stays 0 while the child is still running.
            siginfo_t info{};
            const bool signalled = pidAt < 3 && fds[pidAt].revents != 0;
            if ((signalled || r.PidFd < 0) &&
                ::waitid(P_PID, static_cast<id_t>(r.Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid != 0) {
                ended = true;
                endedAt = Clock::now();
                r.EndGroup();
            } else if (timed && Clock::now() >= deadline) {
                r.KillLiving(&Running::TimedOut);
            }
        } else if (Clock::now() >= endedAt + kDrainAfterEnd) {
            break;
        }
    }
    giveLines(true);

    pid_t pid = 0;
    {
        std::lock_guard lock(r.Mutex);
        // With Pid at 0, a later stop request finds nothing to kill, so the id may be released by
        // waitpid. The flags are read under the same lock and cannot change afterwards.
        std::swap(pid, r.Pid);
        result_.Cancelled = r.Cancelled;
        result_.TimedOut = r.TimedOut;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result_.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result_.Signal = WTERMSIG(status);
    // Waits for a callback still running on another thread. That callback takes the mutex, so the
    // lock must have been released by now.
    r.StopCallback.reset();
    CloseFd(r.Out);
    CloseFd(r.Err);
    CloseFd(r.PidFd);
    running_.reset();
}

// The result of Start can be ignored because Wait returns the StartError it recorded.
ProcessResult RunProcess(ProcessSpec job) {
    Process p(std::move(job));
    p.Start();
    return p.Wait();
}

}  // namespace wfold
