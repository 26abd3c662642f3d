// Starting programs. A Process runs one program from an argument vector, never through a shell:
// every argument reaches the program as it is written here, spaces, quotes and $ included. The child
// starts in a process group of its own, with its standard input empty; when it ends, when its time
// is up and when it is cancelled, whatever is left of its group is killed, so no process it started
// outlives it (one that left the group on purpose, with setsid, is beyond reach).
//
//   const ProcessResult r = RunProcess({.Arguments = {"fpc", "-iTP"}});
//   if (r.ExitCode == 0) ... r.Output ...
//
// This is the one place of the product that starts processes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace wfold {

// What is kept of a stream the child writes, unless the ProcessSpec says otherwise: the rest is read and
// dropped, so the child is never held up.
constexpr std::size_t kDefaultOutputLimit = std::size_t{64} << 20;

struct ProcessSpec {
    // The program and its arguments. A program name without '/' is looked up on the PATH.
    std::vector<std::string> Arguments{};
    // NAME=value entries set over the environment the child inherits from this process.
    std::vector<std::string> Environment{};
    // Names taken out of the inherited environment; "LC_*" takes out every name that starts "LC_".
    std::vector<std::string> Unset{};
    std::string WorkingFolder{};  // empty: this process's
    // The child and its group are killed at this time after the start; zero: no limit.
    std::chrono::milliseconds Timeout{0};
    // A stop request kills the child and its group at once (from whichever thread makes it).
    std::stop_token Stop{};
    // Standard error goes into Output with standard output, in the order they are written;
    // otherwise it is kept apart in Errors.
    bool MergeErrors = false;
    // When set, standard output (standard error) goes into this file, made or emptied, readable by
    // this user only, instead of being kept.
    std::string OutputFile{}, ErrorFile{};
    std::size_t OutputLimit = kDefaultOutputLimit;  // bytes kept of each stream
    // Called with each whole line of Output as it arrives (its line end taken off), on the thread
    // that waits; a last line without a line end comes when the stream ends.
    std::function<void(std::string_view line)> OnOutputLine{};
};

struct ProcessResult {
    // errno when the program was not started: ENOENT when it is not found, ECANCELED when the stop
    // was requested before the start
    int StartError = 0;
    int ExitCode = -1;       // its exit status when it ended by itself; -1 otherwise
    int Signal = 0;          // the signal that ended it, else 0
    bool TimedOut = false;   // ended at the time limit
    bool Cancelled = false;  // ended by a stop request
    std::string Output;      // standard output (and error, with MergeErrors), up to the limit
    std::string Errors;      // standard error kept apart, up to the limit
    bool OutputCut = false;  // a stream wrote more than the limit

    bool Started() const { return StartError == 0; }
    // The status as a shell reports it: the exit status, 128 + the signal that ended it, 124 at the
    // time limit (as timeout(1)), 127 when the program could not be started.
    int ShellStatus() const;
    // Why it did not end with status 0, in words ("exit status 2", "ended by signal 11",
    // "stopped after 120 s", "cannot run fpc: No such file or directory"); empty when it did.
    std::string Failure(const ProcessSpec& job) const;
};

// One run of a program: Start, then Wait (which reads its output while it runs). Several may run at
// once. A Process that is destroyed while its child runs kills the child's group and reaps it.
class Process {
public:
    explicit Process(ProcessSpec job);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the child; false when it could not be started (or the stop was already requested):
    // Wait then gives the reason.
    bool Start();
    // Waits for the child's end, reading what it writes, and gives the result (once).
    ProcessResult Wait();

    // The child's process id (its group's too) while it runs; 0 before and after.
    pid_t Id() const;

private:
    struct Running;
    void Finish();
    ProcessSpec spec_;
    ProcessResult result_;
    std::unique_ptr<Running> running_;
};

// Starts the program and waits for its end.
ProcessResult RunProcess(ProcessSpec job);

}  // namespace wfold
