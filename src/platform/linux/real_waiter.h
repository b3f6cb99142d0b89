// The one place the real program blocks: poll() on the terminal, the serial
// port (while open) and the signals' self-pipe, up to the next deadline.
#pragma once

#include "platform/platform.h"

namespace telomira {

class RealSignals;
class RealTerminal;
class RealSerialDevice;

class RealWaiter : public Waiter {
public:
    RealWaiter(RealSignals& signals, RealTerminal& terminal, RealSerialDevice& serial, const Clock& clock)
        : signals_(signals), terminal_(terminal), serial_(serial), clock_(clock) {}
    void waitForInput(std::int64_t deadlineMs, KeyWatch keys) override;
    int stopSignal() const override;
    bool takeRereadRequest() override;

private:
    RealSignals& signals_;
    RealTerminal& terminal_;
    RealSerialDevice& serial_;
    const Clock& clock_;
};

}  // namespace telomira
