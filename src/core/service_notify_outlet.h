// The service manager (systemd) is told what the status file says, by its
// notify protocol: READY=1 once the line is watched for the first time,
// STATUS= with the state line whenever it changes, and WATCHDOG=1 from the
// wait at half the watchdog's interval, so that a program that stops or
// hangs is restarted (WatchdogSec= of the units). The watchdog hears from
// the program as long as its wait goes round, whether the line is watched
// or not: a form or the modem-not-responding dialog that waits is no fault
// a restart mends, and the status, the events and the system log say it.
// Outside a service manager it sends nothing.
#pragma once

#include <cstdint>
#include <string>

#include "core/event_outlet.h"

namespace telomira {

class ServiceNotifyOutlet : public EventOutlet {
public:
    ServiceNotifyOutlet() : EventOutlet("Service manager: ") {}
    bool switchedOn(const Options&) const override { return true; }
    bool takes(EventName) const override { return true; }
    // Reads the status file's record, which took the event first.
    void take(Program& p, const Event& event) override;
    void service(Program& p) override;
    std::int64_t deadlineMs() const override { return nextPingMs_; }

private:
    bool ready_ = false;
    std::string toldState_;
    std::int64_t nextPingMs_ = noDeadline;
};

}  // namespace telomira
