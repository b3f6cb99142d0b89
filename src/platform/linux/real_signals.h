// The signals that concern the program: SIGTERM, SIGHUP and SIGINT ask it to
// end through its normal exit; SIGWINCH reports a new terminal size; SIGCHLD
// (an event command ended) only wakes the program. The
// handlers only set flags and write a byte to a self-pipe, so a blocked
// poll() wakes up and the program acts on the flags at its next step.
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
    bool stopRequested() const;
    // The program itself must end (the terminal went away).
    void requestStop();
    // True once per change of the terminal size.
    bool takeResize();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace telomira
