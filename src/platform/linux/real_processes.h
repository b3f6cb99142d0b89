// Event commands on Linux: /bin/sh -c in a new session (its own process
// group, no controlling terminal), standard input from /dev/null, standard
// output and error into a pipe that the program copies into the bounded
// output file (CommandOutput), the signals the program handles or ignores
// back at their defaults. The program never waits for them.
//
// A command has ended only when every process of its group has: a child the
// shell left running in the background still counts, for the time limit
// and for the number that may run. The program is the subreaper of what
// its commands leave behind, so every child that ended is collected here
// with waitpid(WNOHANG), and the SIGCHLD that announces it wakes the
// program's wait. A group member whose parent is some other process ends
// unannounced, so while a group outlives its shell the waiter also looks
// at it every second.
// At the end of the run the commands still running get a few seconds to
// end by themselves (the command of the "ended" event among them); then
// their groups are ended.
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
    // True while a group outlives its shell: nothing wakes the wait when it
    // ends, so it is looked at again after groupCheckMs.
    bool groupsOutliveShells() const;
    // Collects the ended shells and looks at the groups; true when a
    // command has ended entirely and waits for takeEnded.
    bool refresh();
    static constexpr int groupCheckMs = 1000;

private:
    struct Command {
        pid_t group = 0;  // the shell's process id, which names its group
        bool shellEnded = false;
        bool groupEnded = false;
        CommandEnd end;
        std::unique_ptr<CommandOutput> output;
    };
    // Waits up to the time for the groups to end, taking in their output.
    void awaitGroups(int timeoutMs);
    void signalAll(int signal);

    std::vector<Command> running_;
};

}  // namespace telomira
