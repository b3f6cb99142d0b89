// The monitoring loop: its entry, the loop start, the wait for a ring, a due
// reminder or F5, and the recoveries that bring a failed modem back.
#include "app/monitor.h"

#include <cctype>
#include <optional>
#include <string>

#include "app/callers_watch.h"
#include "app/carry_out.h"
#include "app/key_handlers.h"
#include "app/modem_errors.h"
#include "calls/call_cycle.h"
#include "calls/reminders.h"
#include "core/events.h"
#include "core/program.h"
#include "core/status.h"
#include "modem/init_string.h"
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"
#include "platform/platform_error.h"
#include "ui/main_screen.h"

namespace telomira {
namespace {

// Offset of the clock field from the end of a "Waiting" entry: the clock,
// 4 blanks and "Waiting".
constexpr std::size_t waitingTailAfterClock = 11;

// The recovery for a failure that reached the loop, or nothing when the
// failure is not the modem's and no window covers it (the program ends).
// Returns the cause to report with the off-line text ("" for none).
std::optional<std::string> recoveryFor(Program& p, const PlatformError& e) {
    if (p.armed == ErrorWindow::modemError) handleModemError(p, e.errorNumber(), e.what());
    // A lost device or a modem that stopped answering is recovered from
    // even where no window is armed (while waiting, during a simulated
    // call): an unattended program must not stop because the modem hiccuped.
    const bool modemGone = dynamic_cast<const ModemFailure*>(&e) != nullptr || !p.serial.isOpen();
    if (p.armed != ErrorWindow::modemOffline && !modemGone) return std::nullopt;
    p.armed = ErrorWindow::modemOffline;
    return modemGone ? std::string("Modem failure: ") + e.what() : std::string();
}

// While the device is away or its path leads to another device, the status
// panel says what the recovery waits for, once for each new text, indented
// like the other notices in as many rows as it takes.
void showAwaitedDevice(Program& p, const PlatformError& e, std::string& shown) {
    if (!p.serial.awaitingDevice() || shown == e.what()) return;
    shown = e.what();
    std::string text = shown;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    addIndentedNotice(p, text);
    showStatus(p);
}

// The clock of the current "Waiting" entry, as shown.
std::string shownClock(const State& s) {
    const std::size_t tail = s.clockText.size() + waitingTailAfterClock;
    if (s.statusLine.size() < tail) return {};
    return s.statusLine.substr(s.statusLine.size() - tail, s.clockText.size());
}

void showClock(Program& p) {
    State& s = p.s;
    const std::size_t tail = s.clockText.size() + waitingTailAfterClock;
    if (s.statusLine.size() < tail) return;
    s.statusLine.replace(s.statusLine.size() - tail, s.clockText.size(), s.clockText);
    showStatus(p);
}

// When the shown minute changes next: the idle wait wakes only then.
std::int64_t nextMinuteMs(const Program& p) {
    const LocalTime t = p.localTime();
    return p.nowMs() + 60'000 - (t.second * 1000 + t.millisecond);
}

bool waitIsOver(Program& p) {
    const State& s = p.s;
    return s.reminderToSend != 0 || s.simulateRequest != 0 || modemInputWaiting(p);
}

// Until modem input is waiting, a reminder is due or F5 was pressed; the
// callers file is looked after meanwhile.
void waitForEvent(Program& p) {
    State& s = p.s;
    s.modemLine.clear();
    s.reminderToSend = 0;
    s.reminderLabel = "Reminder";
    while (!waitIsOver(p)) {
        s.clockText = formattedClock(p);
        const bool minuteChanged = shownClock(s) != s.clockText;
        if (minuteChanged) {
            showClock(p);
            checkReminders(p);
        }
        if (checkPowerFailure(p)) carryOut(p, {.saveSettings = true});
        watchCallersFile(p, minuteChanged);
        if (s.statusNoticeUnshown) showStatus(p);
        if (waitIsOver(p)) break;
        p.waitStep(nextMinuteMs(p));
    }
}

}  // namespace

void runMonitoring(Program& p) {
    std::optional<std::string> recovering;
    std::string awaitedShown;
    for (;;) {
        try {
            if (recovering) handleModemOffline(p, *recovering);
            enterMonitoring(p);
            recovering.reset();
            awaitedShown.clear();
            for (;;) monitorLoop(p);
        } catch (const PlatformError& e) {
            recovering = recoveryFor(p, e);
            if (!recovering) throw;
            showAwaitedDevice(p, e, awaitedShown);
        }
    }
}

void enterMonitoring(Program& p) {
    State& s = p.s;
    if (!p.serial.isOpen()) {
        p.serial.closeSerial();
        openModemChannel(p);
    }
    initialiseModem(p);
    if (s.modemOffline == 1) emitEvent(p, plainEvent(EventName::modemBack));
    bindMenuBarKeys(p);
    drawMainScreen(p);
    s.callCount = 0;
    s.newCallFlag = 0;
}

void monitorLoop(Program& p) {
    State& s = p.s;
    if (s.modemOffline == 1) s.modemOffline = 0;
    p.armed = ErrorWindow::none;
    s.retriesLeft = s.retryCount;
    s.simulateRequest = 0;
    s.callNumberIndent = static_cast<Int>(s.callCount > 8 ? 4 : 5);
    if (s.pageAfterFault) {
        // The page a modem fault cut short goes out before anything else;
        // its cycle takes the place of the one the fault ended.
        drainModemInput(p);
        pageAgain(p);
        return;
    }
    s.pendingCalls = s.pendingCalls > 0 ? s.pendingCalls - 1 : 0;
    s.clockText = formattedClock(p);
    appendWaitingEntry(p, s.callCount + 1L);
    showStatus(p);
    drainModemInput(p);
    waitForEvent(p);
    // The waiting modem line itself is left for the ring counter.
    if (s.reminderToSend > 0)
        sendReminder(p);
    else
        startCall(p);
}

}  // namespace telomira
