/*
 * Turns events and passes of the wait into notify messages: take() reports readiness and state
 * changes, service() sends the watchdog pings. They share nextPingMs_, which take() makes due at
 * once on the started event and sets to noDeadline on the ended one.
 */
#include "core/service_notify_outlet.h"

#include <algorithm>

#include "core/status_file.h"
#include "core/program.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {

void ServiceNotifyOutlet::take(Program& p, const Event& event) {
    ServiceManager& manager = p.platform.serviceManager;
    if (!manager.present()) return;
    if (event.name == EventName::started && manager.watchdogMs() > 0) nextPingMs_ = p.nowMs();
    if (event.name == EventName::ended) nextPingMs_ = noDeadline;
    const RunStatus& status = runStatusOf(p);
    std::string message;
    // ready_ is never cleared, so a line left and watched again sends no second READY=1.
    if (!ready_ && status.watch == LineWatch::watched) {
        ready_ = true;
        message = "READY=1\n";
    }
    if (status.state != toldState_) {
        toldState_ = status.state;
        // One line of printable UTF-8, as the status file has it.
        message += "STATUS=" + controlsAsBlanks(cp437TextToUtf8(status.state)) + "\n";
    }
    if (!message.empty()) manager.notify(message);
}

void ServiceNotifyOutlet::service(Program& p) {
    if (p.nowMs() < nextPingMs_) return;
    constexpr std::int64_t shortestGapMs = 100;
    // A 30000 ms watchdog gives a gap of 15000 ms.
    nextPingMs_ = p.nowMs() + std::max(shortestGapMs, p.platform.serviceManager.watchdogMs() / 2);
    p.platform.serviceManager.notify("WATCHDOG=1\n");
}

}  // namespace telomira
