// The real outlets of the events on Linux: event commands started through
// /bin/sh in a session of their own, never waited for, running until every
// process they started has ended and ended with all of them, their output
// kept to a bound;
// and the events file, written a whole line at a time. Every command a test
// starts is forced to end (its whole group) and collected before it returns.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/real_events_file.h"
#include "platform/linux/real_processes.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/telomira-outlets-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    std::string contentOf(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string path_;
};

// Polls until the condition holds; false when ten seconds pass first.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True while the process runs (not ended, not a zombie).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    return !fields.empty() && fields.find(") Z") == std::string::npos;
}

class RealProcessesTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (long id : started_) processes_.stop(id, true);
        EXPECT_TRUE(eventually([&] {
            for (const CommandEnd& end : processes_.takeEnded()) std::erase(started_, end.id);
            return started_.empty();
        })) << "a command of the test did not end";
    }

    long start(const std::string& command, std::vector<std::pair<std::string, std::string>> environment = {}) {
        const long id = processes_.start({command, std::move(environment), dir_.at("out.log"), dir_.at("out.old")});
        started_.push_back(id);
        return id;
    }
    // Waits for the command to end and returns how.
    CommandEnd endOf(long id) {
        std::optional<CommandEnd> found;
        EXPECT_TRUE(eventually([&] {
            for (const CommandEnd& end : processes_.takeEnded()) {
                std::erase(started_, end.id);
                if (end.id == id) found = end;
            }
            return found.has_value();
        })) << "the command did not end";
        return found.value_or(CommandEnd{id, -1, -1});
    }
    // The output file once what the commands wrote so far is taken in.
    std::string output() {
        processes_.takeOutput();
        return dir_.contentOf("out.log");
    }

    TempDirectory dir_;
    RealProcesses processes_;
    std::vector<long> started_;
};

TEST_F(RealProcessesTest, ValuesTravelInTheEnvironmentAndAreNeverRunAsShellText) {
    ::setenv("TELOMIRA_EVENT", "inherited", 1);
    const std::string hostile = "$(touch " + dir_.at("ran") + ") `touch " + dir_.at("ran") + "`; \"'\\";
    const long id =
        start("printf '%s|%s|%s\\n' \"$TELOMIRA_EVENT\" \"$TELOMIRA_NAME\" \"$(env | grep -c '^TELOMIRA_EVENT=')\"",
              {{"TELOMIRA_EVENT", "call"}, {"TELOMIRA_NAME", hostile}});
    ::unsetenv("TELOMIRA_EVENT");
    const CommandEnd end = endOf(id);
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(output(), "call|" + hostile + "|1\n");
    EXPECT_NE(::access(dir_.at("ran").c_str(), F_OK), 0) << "a value was run as a command";
}

TEST_F(RealProcessesTest, ACommandRunsDetachedInTheWorkingDirectoryWithItsOutputAppended) {
    // Fields 5-7 of /proc/PID/stat: process group, session, terminal.
    const std::string command =
        "read line; echo \"read $?\"; set -- $(cut -d')' -f2 /proc/$$/stat); "
        "[ \"$3\" = $$ ] && [ \"$4\" = $$ ] && [ \"$5\" = 0 ] && echo detached; "
        "readlink /proc/$$/fd/0; pwd; echo to-stderr >&2";
    endOf(start(command));
    endOf(start("echo second"));
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(output(), "read 1\ndetached\n/dev/null\n" + std::string(cwd) + "\nto-stderr\nsecond\n");
}

TEST_F(RealProcessesTest, HowACommandEndedIsReported) {
    struct Case {
        const char* command;
        int exitStatus;
        int signal;
    };
    for (const Case c : {Case{"exit 0", 0, 0}, Case{"exit 3", 3, 0}, Case{"kill -KILL $$", 0, SIGKILL}}) {
        SCOPED_TRACE(c.command);
        const CommandEnd end = endOf(start(c.command));
        EXPECT_EQ(end.exitStatus, c.exitStatus);
        EXPECT_EQ(end.signal, c.signal);
    }
}

TEST_F(RealProcessesTest, StopEndsTheWholeGroupAndForceEndsOneThatIgnoresTheRequest) {
    // The shell waits for a child of its own: both get the request to end.
    const long polite = start("sleep 300 & echo $! > " + dir_.at("child") + "; wait");
    ASSERT_TRUE(eventually([&] { return !dir_.contentOf("child").empty(); }));
    const pid_t child = std::stoi(dir_.contentOf("child"));
    EXPECT_TRUE(processes_.takeEnded().empty()) << "a running command counted as ended";
    processes_.stop(polite, false);
    EXPECT_EQ(endOf(polite).signal, SIGTERM);
    EXPECT_TRUE(eventually([&] { return !alive(child); })) << "the shell's child outlived the stop";

    const long stubborn = start("trap '' TERM; echo ready; sleep 300");
    ASSERT_TRUE(eventually([&] { return output() == "ready\n"; }));
    processes_.stop(stubborn, false);
    EXPECT_TRUE(processes_.takeEnded().empty());
    processes_.stop(stubborn, true);
    EXPECT_EQ(endOf(stubborn).signal, SIGKILL);
}

// The output goes into the file when the program can write it; a command
// whose output cannot be written (its directory is gone) runs all the same.
TEST_F(RealProcessesTest, ACommandWhoseOutputCannotBeWrittenRunsAllTheSame) {
    const long id = processes_.start(
        {"echo lost; touch " + dir_.at("ran"), {}, dir_.at("missing/out.log"), dir_.at("missing/out.old")});
    started_.push_back(id);
    EXPECT_EQ(endOf(id).exitStatus, 0);
    EXPECT_EQ(::access(dir_.at("ran").c_str(), F_OK), 0);
}

// A child the shell leaves in the background keeps the command running, and
// so does a daemon it detaches in a session of its own: only when the
// last of them has ended is the command reported, with the shell's own
// exit status, and a stop reaches them all.
TEST_F(RealProcessesTest, ACommandRunsUntilTheLastProcessItStartedHasEndedWhateverItDetached) {
    const long id = start("echo $$ > " + dir_.at("shell") + "; sleep 300 & echo $! > " + dir_.at("child") +
                          "; setsid sleep 300 & echo $! > " + dir_.at("daemon") + "; exit 4");
    ASSERT_TRUE(eventually([&] {
        return !dir_.contentOf("daemon").empty() && !alive(std::stoi(dir_.contentOf("shell")));
    })) << "the shell did not end";
    const pid_t child = std::stoi(dir_.contentOf("child")), daemon = std::stoi(dir_.contentOf("daemon"));
    EXPECT_TRUE(processes_.takeEnded().empty()) << "a command whose processes run counted as ended";
    EXPECT_TRUE(alive(child) && alive(daemon));
    processes_.stop(id, false);
    const CommandEnd end = endOf(id);
    EXPECT_EQ(end.exitStatus, 4);
    EXPECT_EQ(end.signal, 0);
    EXPECT_FALSE(alive(child) || alive(daemon)) << "a process of the command outlived its stop";
}

// A command that kills its own supervisor escapes nothing: what it left
// comes to the program, which ends it as soon as it notices.
TEST_F(RealProcessesTest, ACommandThatKillsItsSupervisorLeavesNothingRunning) {
    const long id = start("setsid sleep 300 & echo $! > " + dir_.at("daemon") + "; kill -KILL $PPID; sleep 300");
    EXPECT_EQ(endOf(id).signal, SIGKILL);
    const pid_t daemon = std::stoi(dir_.contentOf("daemon"));
    EXPECT_TRUE(eventually([&] {
        processes_.refresh();
        return !alive(daemon);
    })) << "the daemon outlived its supervisor";
}

// The output file is never written through a link: one planted under its
// name is replaced by the file, and what it led to is left alone.
TEST_F(RealProcessesTest, TheOutputFileReplacesALinkPlantedUnderItsName) {
    std::ofstream(dir_.at("precious")) << "precious";
    ASSERT_EQ(::symlink(dir_.at("precious").c_str(), dir_.at("out.log").c_str()), 0);
    EXPECT_EQ(endOf(start("echo output")).exitStatus, 0);
    struct stat info {};
    ASSERT_EQ(::lstat(dir_.at("out.log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(output(), "output\n");
    EXPECT_EQ(dir_.contentOf("precious"), "precious");
}

// The output file is kept to its bound: past it, the file becomes the
// previous one (replacing it) and a new one is begun; nothing is lost
// between the two.
TEST_F(RealProcessesTest, TheOutputFileIsKeptToItsBound) {
    constexpr std::size_t limit = 16 * 1024;
    const std::string command = "i=0; while [ $i -lt 4000 ]; do echo line$i; i=$((i+1)); done";
    const long id = processes_.start({command, {}, dir_.at("out.log"), dir_.at("out.old"), limit});
    started_.push_back(id);
    EXPECT_EQ(endOf(id).exitStatus, 0);
    std::string all;
    for (int i = 0; i < 4000; ++i) all += "line" + std::to_string(i) + "\n";
    const std::string kept = dir_.contentOf("out.old") + dir_.contentOf("out.log");
    EXPECT_LE(dir_.contentOf("out.log").size(), limit);
    EXPECT_LE(dir_.contentOf("out.old").size(), limit);
    EXPECT_GT(dir_.contentOf("out.old").size(), limit / 2);
    EXPECT_TRUE(all.ends_with(kept)) << "the two files are not the end of the output";
}

// The end of the run: a command that ends within a few seconds (that of the
// "ended" event) is waited for, with its output; one that goes on is ended,
// a daemon it detached included.
TEST(RealProcessesEnd, TheEndWaitsForShortCommandsAndEndsTheRest) {
    TempDirectory dir;
    pid_t child = 0;
    {
        RealProcesses processes;
        processes.start({"setsid sleep 300 & echo $! > " + dir.at("child"), {}, dir.at("out.log"), dir.at("out.old")});
        processes.start({"sleep 0.5; echo late", {}, dir.at("out.log"), dir.at("out.old")});
        ASSERT_TRUE(eventually([&] { return !dir.contentOf("child").empty(); }));
        child = std::stoi(dir.contentOf("child"));
    }
    EXPECT_EQ(dir.contentOf("out.log"), "late\n");
    EXPECT_FALSE(alive(child)) << "the detached child outlived the run";
}

TEST(RealEventsFile, LinesAreAppendedWholeOrNotAtAll) {
    TempDirectory dir;
    RealEventsFile file;
    file.appendLine(dir.at("events.jsonl"), "{\"n\":1}\n");
    file.appendLine(dir.at("events.jsonl"), "{\"n\":2}\n");
    EXPECT_EQ(dir.contentOf("events.jsonl"), "{\"n\":1}\n{\"n\":2}\n");
    EXPECT_THROW(file.appendLine(dir.at("missing/events.jsonl"), "x\n"), PlatformError);

    // A line that does not fit below the file-size limit leaves the file as it was.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            file.appendLine(dir.at("events.jsonl"), "{\"n\":3,\"more\":\"than fits\"}\n");
        } catch (const PlatformError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the failed write was not reported";
    EXPECT_EQ(dir.contentOf("events.jsonl"), "{\"n\":1}\n{\"n\":2}\n");
}

TEST(RealEventsFile, AFifoWithoutAReaderIsAnErrorNotAWait) {
    TempDirectory dir;
    ASSERT_EQ(::mkfifo(dir.at("fifo").c_str(), 0600), 0);
    RealEventsFile file;
    EXPECT_THROW(file.appendLine(dir.at("fifo"), "x\n"), PlatformError);
    // With a reader the line goes through.
    const int reader = ::open(dir.at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    file.appendLine(dir.at("fifo"), "line\n");
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "line\n");
    ::close(reader);
}

}  // namespace
}  // namespace telomira
