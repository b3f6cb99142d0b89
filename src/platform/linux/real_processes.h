// Event commands on Linux: each under a supervisor of its own (platform/
// linux/command_supervisor.h), which runs /bin/sh -c in a new session (its
// own process group, no controlling terminal), standard input from
// /dev/null, standard output and error into a pipe that the program copies
// into the bounded output file (CommandOutput), the signals the program
// handles or ignores back at their defaults. The program never waits for
// them.
//
// A command has ended only when every process it started has, whatever it
// detached (a child left in the background, a daemon that made a session
// of its own): its supervisor ends only then, and its end (SIGCHLD) wakes
// the program's wait, which collects it here with waitpid(WNOHANG). The
// program is a subreaper too: what a supervisor killed outright leaves
// behind comes to the program, which ends it.
// At the end of the run the commands still running get a few seconds to
// end by themselves (the command of the "ended" event among them); then
// they are ended, every process of theirs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <vector>

#include "platform/linux/command_output.h"
#include "platform/platform.h"

namespace telomira {

class RealProcesses : public Processes {
public:
    RealProcesses();
    ~RealProcesses() override;
    RealProcesses(const RealProcesses&) = delete;
    RealProcesses& operator=(const RealProcesses&) = delete;

    long start(const CommandRequest& request) override;
    std::vector<CommandEnd> takeEnded() override;
    void stop(long id, bool force) override;

    // For the waiter: the pipes to watch for output, and taking it in.
    std::vector<int> outputFds() const;
    void takeOutput();
    // Collects the ended supervisors; true when a command has ended and
    // waits for takeEnded.
    bool refresh();

private:
    struct Command {
        pid_t supervisor = 0;  // its process id is the command's id
        bool ended = false;
        CommandEnd end;
        std::unique_ptr<CommandOutput> output;
    };
    // Waits up to the time for the commands to end, taking in their output.
    void awaitCommands(int timeoutMs);
    void signalAll(int signal);
    // Ends every process of the program's that no running supervisor
    // watches, but those it was started with (what a shell that ran it left
    // in the background) and theirs.
    void endStrays();

    std::vector<pid_t> startedWith_;
    std::vector<Command> running_;
};

}  // namespace telomira
