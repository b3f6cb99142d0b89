// The supervisor of one event command: a process forked from the program
// that is the subreaper of everything the command starts, so that a process
// the command detaches (setsid, a double fork) still comes back to it once
// its parent ends, and none escapes the command's limits. It starts
// /bin/sh -c in a session of its own, collects every process that ends
// below it and ends only when none is left, with the shell's own end (its
// exit status, or the signal that ended it).
//
// Asked to end (askToEndSignal) it passes SIGTERM to every process below it;
// forced (forceEndSignal, which is also its parent-death signal, so a
// program killed outright still ends its commands) it ends them with
// SIGKILL until none is left.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <vector>

namespace telomira {

inline constexpr int askToEndSignal = SIGTERM;
inline constexpr int forceEndSignal = SIGUSR2;

// Forks the supervisor of `/bin/sh -c` with these arguments and environment,
// its output and errors going to outputFd; returns the supervisor's process
// id. Throws PlatformError when it cannot fork.
pid_t startSupervised(char* const shellArguments[], char* const environment[], int outputFd);

// Sends the signal to every process below `root`, except those in `spared`
// and the ones below them.
void signalDescendants(pid_t root, int signal, const std::vector<pid_t>& spared = {});

// The children the process has now.
std::vector<pid_t> childrenOf(pid_t parent);

}  // namespace telomira
