// Event commands on Linux: /bin/sh -c in a new session (its own process
// group, no controlling terminal), standard input from /dev/null, standard
// output and error appended to a file, the signals the program handles or
// ignores back at their defaults. The program never waits for them; the
// ended ones are collected with waitpid(WNOHANG), and the SIGCHLD that
// announces them wakes the program's wait (RealSignals).
#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/platform.h"

namespace telomira {

class RealProcesses : public Processes {
public:
    long start(const CommandRequest& request) override;
    std::vector<CommandEnd> takeEnded() override;
    void stop(long id, bool force) override;

private:
    std::vector<pid_t> running_;
};

}  // namespace telomira
