// Process: what reaches the child (arguments, environment, working folder), what comes back (output,
// errors, exit status, signal), and that a time limit, a stop request, the end of the child and the
// end of the Process object leave no process of the child's group running.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "toolchain/process.h"

namespace wfold {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A fresh folder of the test's own in the build tree, removed at the end.
class Folder {
public:
    Folder() {
        fs::create_directories(WFOLD_TEST_WORK);
        std::string pattern = std::string(WFOLD_TEST_WORK) + "/process-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process is gone: no such process, or a dead one its new parent has not yet reaped (state Z).
// Waits up to five seconds for it.
bool Gone(pid_t pid) {
    const auto until = Clock::now() + 5s;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        if (!stat || close == std::string::npos || text.substr(close + 2, 1) == "Z") return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// A shell script's `echo $!`: the pid of the background process it started.
pid_t PidIn(const std::string& line) {
    return static_cast<pid_t>(std::atol(line.c_str()));
}

TEST(Process, ArgumentsReachTheProgramAsWritten) {
    const std::vector<std::string> arguments = {
        "two words", "it's", "\"quoted\"", "$HOME", "a;b", "`id`", "*", "", "back\\slash", "new\nline", "-n",
    };
    ProcessSpec job{.Arguments = {"printf", "%s\\0"}};
    job.Arguments.insert(job.Arguments.end(), arguments.begin(), arguments.end());
    const ProcessResult r = RunProcess(job);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    std::string expected;
    for (const std::string& a : arguments) expected += a + '\0';
    EXPECT_EQ(r.Output, expected);
}

TEST(Process, EnvironmentIsInheritedSetAndUnset) {
    ::setenv("WFOLD_T_KEEP", "kept", 1);
    ::setenv("WFOLD_T_REPLACED", "old", 1);
    ::setenv("WFOLD_T_DROP_A", "1", 1);
    ::setenv("WFOLD_T_DROP_B", "1", 1);
    ::setenv("WFOLD_T_EXACT", "1", 1);
    ::setenv("WFOLD_T_EXACTLY", "kept too", 1);
    const ProcessResult r = RunProcess({.Arguments = {"env"},
                                        .Environment = {"WFOLD_T_NEW=a b;$c", "WFOLD_T_REPLACED=new"},
                                        .Unset = {"WFOLD_T_DROP_*", "WFOLD_T_EXACT"}});
    ASSERT_EQ(r.ExitCode, 0);
    std::vector<std::string> ours;
    for (std::size_t at = 0, nl; (nl = r.Output.find('\n', at)) != std::string::npos; at = nl + 1)
        if (r.Output.compare(at, 8, "WFOLD_T_") == 0) ours.push_back(r.Output.substr(at, nl - at));
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, (std::vector<std::string>{"WFOLD_T_EXACTLY=kept too", "WFOLD_T_KEEP=kept",
                                              "WFOLD_T_NEW=a b;$c", "WFOLD_T_REPLACED=new"}));
    EXPECT_TRUE(r.Output.starts_with("PATH=") || r.Output.find("\nPATH=") != std::string::npos)
        << "the inherited environment is missing";
}

TEST(Process, RunsInTheWorkingFolderAndWritesIntoFiles) {
    Folder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string sub = folder.Path() + "/a folder; with $pace";
    fs::create_directories(sub);
    const ProcessResult r =
        RunProcess({.Arguments = {"sh", "-c", "pwd -P; echo err >&2; echo made > made.txt"},
                    .WorkingFolder = sub,
                    .OutputFile = folder.Path() + "/out.txt",
                    .ErrorFile = folder.Path() + "/err.txt"});
    ASSERT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, "");
    EXPECT_EQ(ReadFile(folder.Path() + "/out.txt"), fs::canonical(sub).string() + "\n");
    EXPECT_EQ(ReadFile(folder.Path() + "/err.txt"), "err\n");
    EXPECT_EQ(ReadFile(sub + "/made.txt"), "made\n");
}

TEST(Process, KeepsOutputAndErrorsApartOrTogetherWithTheExitStatus) {
    const std::string script = "printf out1; printf err1 >&2; printf out2; exit 3";
    const ProcessResult apart = RunProcess({.Arguments = {"sh", "-c", script}});
    EXPECT_EQ(apart.ExitCode, 3);
    EXPECT_EQ(apart.ShellStatus(), 3);
    EXPECT_EQ(apart.Output, "out1out2");
    EXPECT_EQ(apart.Errors, "err1");
    const ProcessResult together = RunProcess({.Arguments = {"sh", "-c", script}, .MergeErrors = true});
    EXPECT_EQ(together.Output, "out1err1out2");
    EXPECT_EQ(together.Errors, "");

    const ProcessResult signalled = RunProcess({.Arguments = {"sh", "-c", "kill -TERM $$"}});
    EXPECT_EQ(signalled.ExitCode, -1);
    EXPECT_EQ(signalled.Signal, SIGTERM);
    EXPECT_EQ(signalled.ShellStatus(), 128 + SIGTERM);
    EXPECT_FALSE(signalled.TimedOut || signalled.Cancelled);
}

TEST(Process, KeepsOutputUpToItsLimitAndGivesLinesAsTheyCome) {
    // 1 MB against 1000 bytes kept: the child is never held up by a full pipe
    const ProcessResult big = RunProcess(
        {.Arguments = {"head", "-c", "1000000", "/dev/zero"}, .Timeout = 60s, .OutputLimit = 1000});
    EXPECT_EQ(big.ExitCode, 0);
    EXPECT_FALSE(big.TimedOut);
    EXPECT_EQ(big.Output.size(), 1000u);
    EXPECT_TRUE(big.OutputCut);

    std::vector<std::string> lines;
    const ProcessResult r = RunProcess({.Arguments = {"printf", "first\\r\\n\\nsecond\\nlast"},
                                        .OnOutputLine = [&](std::string_view l) { lines.emplace_back(l); }});
    EXPECT_EQ(r.Output, "first\r\n\nsecond\nlast");
    EXPECT_FALSE(r.OutputCut);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "second", "last"}));
}

TEST(Process, AMissingProgramIsNotStarted) {
    // looked up on a PATH of one empty folder of the test's own (a folder of the real PATH that this
    // user may not enter would make it EACCES)
    Folder empty;
    ASSERT_FALSE(empty.Path().empty());
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.Path().c_str(), 1);
    const ProcessResult byName = RunProcess({.Arguments = {"wfold-no-such-program", "x"}});
    ::setenv("PATH", path.c_str(), 1);
    const ProcessResult byPath = RunProcess({.Arguments = {"/nonexistent/folder/program", "x"}});
    for (const auto& [program, r] :
         {std::pair{"wfold-no-such-program", byName}, {"/nonexistent/folder/program", byPath}}) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(r.Started());
        EXPECT_EQ(r.StartError, ENOENT);
        EXPECT_EQ(r.ExitCode, -1);
        EXPECT_EQ(r.ShellStatus(), 127);
        EXPECT_EQ(r.Failure({.Arguments = {program}}),
                  std::string("cannot run ") + program + ": No such file or directory");
    }
}

// The script starts a grandchild in its group, tells its pid, and waits far longer than the test.
constexpr const char* kGrandchildAndWait = "sleep 300 & echo $!; sleep 300";

TEST(Process, TimeLimitKillsTheChildAndItsGrandchild) {
    pid_t grandchild = 0;
    Process p({.Arguments = {"sh", "-c", kGrandchildAndWait},
               .Timeout = 500ms,
               .OnOutputLine = [&](std::string_view l) { grandchild = PidIn(std::string(l)); }});
    const auto start = Clock::now();
    ASSERT_TRUE(p.Start());
    const pid_t child = p.Id();
    ASSERT_GT(child, 0);
    const ProcessResult r = p.Wait();
    EXPECT_LT(Clock::now() - start, 10s);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.ShellStatus(), 124);
    EXPECT_EQ(p.Id(), 0);
    ASSERT_GT(grandchild, 0) << r.Output;
    EXPECT_TRUE(Gone(child));
    EXPECT_TRUE(Gone(grandchild));
}

TEST(Process, StopFromAnotherThreadKillsTheChildAndItsGrandchild) {
    std::stop_source stop;
    std::mutex m;
    std::condition_variable told;
    pid_t grandchild = 0;
    Process p({.Arguments = {"sh", "-c", kGrandchildAndWait},
               .Timeout = 60s,
               .Stop = stop.get_token(),
               .OnOutputLine = [&](std::string_view l) {
                   std::lock_guard lock(m);
                   grandchild = PidIn(std::string(l));
                   told.notify_all();
               }});
    ASSERT_TRUE(p.Start());
    const pid_t child = p.Id();
    std::thread canceller([&] {
        std::unique_lock lock(m);
        told.wait_for(lock, 30s, [&] { return grandchild != 0; });
        stop.request_stop();
    });
    const auto start = Clock::now();
    const ProcessResult r = p.Wait();
    canceller.join();
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Signal, SIGKILL);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(Gone(child));
    EXPECT_TRUE(Gone(grandchild));

    // a stop requested already: nothing starts
    const ProcessResult never =
        RunProcess({.Arguments = {"sh", "-c", "echo started"}, .Stop = stop.get_token()});
    EXPECT_FALSE(never.Started());
    EXPECT_TRUE(never.Cancelled);
    EXPECT_EQ(never.Output, "");
}

TEST(Process, NoProcessOfTheGroupOutlivesTheChildOrTheProcessObject) {
    // The child ends at once, its grandchild holding the output open: the wait ends with the
    // child, and the grandchild with it.
    const auto start = Clock::now();
    const ProcessResult r = RunProcess({.Arguments = {"sh", "-c", "sleep 300 & echo $!"}, .Timeout = 60s});
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_FALSE(r.TimedOut);
    const pid_t left = PidIn(r.Output);
    ASSERT_GT(left, 0);
    EXPECT_TRUE(Gone(left));

    // A Process given up without a wait kills what it started.
    pid_t child = 0;
    {
        Process p({.Arguments = {"sleep", "300"}});
        ASSERT_TRUE(p.Start());
        child = p.Id();
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(Gone(child));
}

}  // namespace
}  // namespace wfold
