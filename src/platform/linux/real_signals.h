// The signals that concern the program: SIGTERM, SIGHUP and SIGINT ask it to
// end (a shutdown, a closed terminal: not the user's own quit); SIGWINCH
// reports a new terminal size; SIGUSR1 asks for the callers file to be
// read again; SIGCHLD (an event command ended) only wakes the program.
// The handlers only note the signal and write a byte to a self-pipe, so a
// blocked poll() wakes up and the program acts on it at its next step.
// SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or beyond the
// file-size limit fails like any other write.
#pragma once

namespace telomira {

class RealSignals {
public:
    // Installs the handlers; only one RealSignals may exist at a time.
    RealSignals();
    // Puts the previous handlers back.
    ~RealSignals();
    RealSignals(const RealSignals&) = delete;
    RealSignals& operator=(const RealSignals&) = delete;

    // The read end of the self-pipe, readable after a signal.
    int wakeFd() const { return readFd_; }
    void drainWakeups();
    // The signal that asked the program to end; 0 while none did.
    int stopSignal() const;
    // The program itself must end, as on the signal (the terminal went away).
    void requestStop(int signal);
    // True once per change of the terminal size.
    bool takeResize();
    // True once after one or more SIGUSR1.
    bool takeRereadRequest();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace telomira
