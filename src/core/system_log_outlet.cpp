#include "core/system_log_outlet.h"

#include <exception>

#include "core/program.h"

namespace telomira {
namespace {

constexpr std::int64_t minuteMs = 60'000;

std::string withReason(std::string line, const std::string& reason) {
    return reason.empty() ? line : line + ": " + reason;
}

// "page to 5550100 given up (call 3): Giving Up after 3 retries"; a page
// cut short by a modem fault is sent again.
std::string pageFailedLine(const Event& event) {
    std::string line = "page";
    if (!event.dialled.empty()) line += " to " + event.dialled;
    line += !event.givenUp ? " cut short" : event.dialled.empty() ? " not sent" : " given up";
    if (event.callNumber) line += " (call " + std::to_string(*event.callNumber) + ")";
    return withReason(line, event.result);
}

}  // namespace

void SystemLogOutlet::take(Program& p, const Event& event) {
    if (event.name == EventName::started) {
        startPending_ = true;
        startedMs_ = p.nowMs();
        return;
    }
    if (startPending_) writeStartLine(p);
    switch (event.name) {
    case EventName::modemOffline: write(p, LogLevel::warning, withReason("modem off line", event.result)); break;
    case EventName::modemBack: write(p, LogLevel::info, "modem back on line"); break;
    case EventName::pageFailed:
        if (event.givenUp || event.sentAgain)
            write(p, event.givenUp ? LogLevel::error : LogLevel::warning, pageFailedLine(event));
        break;
    case EventName::ended: {
        const bool clean = event.result == "exit status 0";
        write(p, clean ? LogLevel::info : LogLevel::error, withReason("ended", event.result), true);
        break;
    }
    default: break;
    }
}

void SystemLogOutlet::service(Program& p) {
    if (!startPending_) return;
    if (device().open || p.nowMs() >= startedMs_ + startLineWaitMs) {
        try {
            writeStartLine(p);
        } catch (const std::exception& error) {
            trouble.note(p, error.what());
        }
    }
}

std::int64_t SystemLogOutlet::deadlineMs() const { return startPending_ ? startedMs_ + startLineWaitMs : noDeadline; }

void SystemLogOutlet::writeStartLine(Program& p) {
    startPending_ = false;
    const ModemDevice modem = device();
    std::string line = "started in " + (p.platform.directory.empty() ? "." : p.platform.directory);
    if (modem.open)
        line += ", modem on " + modem.path;
    else
        line += modem.path.empty() ? ", modem not yet open" : ", modem not open (" + modem.path + ")";
    write(p, LogLevel::info, line);
}

void SystemLogOutlet::write(Program& p, LogLevel level, std::string line, bool always) {
    const std::int64_t now = p.nowMs();
    while (!recentMs_.empty() && now - recentMs_.front() >= minuteMs) recentMs_.pop_front();
    if (!always && recentMs_.size() >= linesPerMinute) {
        ++leftOut_;
        return;
    }
    if (leftOut_ > 0) line += " (" + std::to_string(leftOut_) + " lines left out before this)";
    p.platform.systemLog.write(level, line);
    recentMs_.push_back(now);
    leftOut_ = 0;
    trouble.clear();
}

}  // namespace telomira
