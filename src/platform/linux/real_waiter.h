// The one place the real program blocks: poll() on the terminal, the serial
// port (while open), the signals' self-pipe, the output of the event
// commands and the request socket, up to the next deadline. The commands' output and a terminal
// that can take more of its picture are served here without ending the
// wait; so is the look at a command group that outlives its shell.
#pragma once

#include "platform/platform.h"

namespace telomira {

class RealSignals;
class RealTerminal;
class RealSerialDevice;
class RealProcesses;
class RealRequests;

class RealWaiter : public Waiter {
public:
    RealWaiter(RealSignals& signals, RealTerminal& terminal, RealSerialDevice& serial, RealProcesses& processes,
               const RealRequests& requests, const Clock& clock)
        : signals_(signals),
          terminal_(terminal),
          serial_(serial),
          processes_(processes),
          requests_(requests),
          clock_(clock) {}
    void waitForInput(std::int64_t deadlineMs, KeyWatch keys) override;
    int stopSignal() const override;
    bool takeRereadRequest() override;

private:
    RealSignals& signals_;
    RealTerminal& terminal_;
    RealSerialDevice& serial_;
    RealProcesses& processes_;
    const RealRequests& requests_;
    const Clock& clock_;
};

}  // namespace telomira
