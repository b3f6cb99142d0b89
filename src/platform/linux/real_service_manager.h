// The service manager on Linux: systemd's notify protocol, a datagram of
// "KEY=value" lines to the socket $NOTIFY_SOCKET names (a path, or "@" and
// a name in the abstract namespace), and the watchdog's interval from
// $WATCHDOG_USEC. Both variables are taken out of the environment once
// read, so the event commands the program starts do not speak for it.
// $WATCHDOG_PID is not asked: the program runs under the service's script
// and tmux, not as the service's main process (the units say
// NotifyAccess=all).
#pragma once

#include <string>

#include "platform/platform.h"

namespace telomira {

class RealServiceManager : public ServiceManager {
public:
    RealServiceManager();
    ~RealServiceManager() override;
    RealServiceManager(const RealServiceManager&) = delete;
    RealServiceManager& operator=(const RealServiceManager&) = delete;

    bool present() const override { return !socketPath_.empty(); }
    std::int64_t watchdogMs() const override { return watchdogMs_; }
    void notify(std::string_view message) override;

private:
    std::string socketPath_;
    std::int64_t watchdogMs_ = 0;
    int fd_ = -1;
};

}  // namespace telomira
