// The monitoring loop: its entry, the loop start, the wait for a ring, a due
// reminder or F5, and the recoveries that bring a failed modem back.
#include "app/monitor.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "app/callers_watch.h"
#include "app/carry_out.h"
#include "app/key_handlers.h"
#include "app/modem_errors.h"
#include "app/station.h"
#include "calls/call_cycle.h"
#include "calls/reminders.h"
#include "calls/waiting_pages.h"
#include "core/event_outlets.h"
#include "core/events.h"
#include "core/status.h"
#include "modem/init_string.h"
#include "modem/modem_commands.h"
#include "modem/modem.h"
#include "store/call_log.h"
#include "platform/platform_error.h"
#include "ui/main_screen.h"

namespace telomira {
namespace {

// Offset of the clock field from the end of a "Waiting" entry: the clock,
// 4 blanks and "Waiting".
constexpr std::size_t waitingTailAfterClock = 11;

// The off-line text's line on the cause of a failure of the modem itself.
std::string modemFailureCause(const PlatformError& e) { return std::string("Modem failure: ") + e.what(); }

// A failure's text as a notice begins.
std::string capitalised(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// While the device is away or its path leads to another device, the status
// panel says what the recovery waits for, indented like the other notices
// in as many rows as it takes: in one place, its text changed where the
// reason changes ("No such file or directory", then "the link still leads
// to the lost pseudo-terminal" as other programs take and free the number).
void showAwaitedDevice(Line& line, const std::string& failure, std::string& shown) {
    if (!line.modem.awaitingDevice() || shown == failure) return;
    updateIndentedNotice(line.s, capitalised(shown), capitalised(failure));
    shown = failure;
}

// The clock of the current "Waiting" entry, as shown.
std::string shownClock(const State& s) {
    const std::size_t tail = s.clockText.size() + waitingTailAfterClock;
    if (s.statusLine.size() < tail) return {};
    return s.statusLine.substr(s.statusLine.size() - tail, s.clockText.size());
}

void showClock(State& s) {
    const std::size_t tail = s.clockText.size() + waitingTailAfterClock;
    if (s.statusLine.size() < tail) return;
    s.statusLine.replace(s.statusLine.size() - tail, s.clockText.size(), s.clockText);
    s.statusChanged = true;
}

// When the shown minute changes next: the idle wait wakes only then.
std::int64_t nextMinuteMs(const Line& line) {
    const LocalTime t = line.clock.localTime();
    return line.nowMs() + 60'000 - (t.second * 1000 + t.millisecond);
}

bool lastRunPageDue(const Line& line) { return line.nowMs() >= lastRunPageDueMs(line); }

bool waitIsOver(Line& line) {
    const State& s = line.s;
    return s.reminderToSend != 0 || s.simulateRequest != 0 || line.modem.modemInputWaiting() || lastRunPageDue(line);
}

// Until modem input is waiting, a reminder is due or F5 was pressed; the
// callers file is looked after meanwhile.
void waitForEvent(Station& station) {
    Line& line = station.line;
    State& s = line.s;
    line.modem.forgetModemReply();
    s.reminderToSend = 0;
    s.reminderLabel = "Reminder";
    for (;;) {
        // A test page asked for from the command line is the call of F5.
        if (station.program.outlets->testPages.wanted()) s.simulateRequest = 1;
        if (waitIsOver(line)) break;
        s.clockText = formattedClock(line.clock);
        const bool minuteChanged = shownClock(s) != s.clockText;
        if (minuteChanged) {
            showClock(s);
            // Log records that could not be written try again once a minute.
            writeWaitingLogRecords(line.log);
        }
        if (checkPowerFailure(line)) carryOut(station, {.saveSettings = true});
        checkReminders(line);
        watchCallersFile(station, minuteChanged);
        if (waitIsOver(line)) break;
        station.program.waitStep(std::min({nextMinuteMs(line), lastRunPageDueMs(line), callersReadDueMs(line)}));
    }
}

}  // namespace

void runMonitoring(Station& station) {
    Line& line = station.line;
    Modem& modem = line.modem;
    // The cause to report with the off-line text ("" for none) once a
    // failure reached the loop.
    std::optional<std::string> recovering;
    std::string failure, awaitedShown;
    for (;;) {
        try {
            if (recovering) modem.handleModemOffline(line, *recovering);
            enterMonitoring(station);
            recovering.reset();
            awaitedShown.clear();
            for (;;) monitorLoop(station);
        } catch (const ModemFailure& e) {
            // A lost device or a modem that stopped answering is recovered
            // from even where no window is armed (while waiting, during a
            // simulated call): an unattended program must not stop because
            // the modem hiccuped.
            if (modem.armed() == ErrorWindow::modemError) handleModemError(station, e.errorNumber(), e.what());
            failure = e.what();
            recovering = modemFailureCause(e);
        } catch (const PlatformError& e) {
            if (modem.armed() == ErrorWindow::modemError) handleModemError(station, e.errorNumber(), e.what());
            // Another failure is the modem's when it broke the channel or
            // the off-line window covers it; otherwise the program ends.
            const bool channelBroken = !modem.isOpen();
            if (modem.armed() != ErrorWindow::modemOffline && !channelBroken) throw;
            failure = e.what();
            recovering = channelBroken ? modemFailureCause(e) : std::string();
        }
        modem.arm(ErrorWindow::modemOffline);
        showAwaitedDevice(line, failure, awaitedShown);
    }
}

void enterMonitoring(Station& station) {
    Line& line = station.line;
    State& s = line.s;
    if (!line.modem.isOpen()) {
        line.modem.closeModemChannel();
        line.modem.openModemChannel();
    }
    // No set-up line goes to a modem that may still be in a call.
    line.modem.confirmOnHook();
    line.modem.initialiseModem(line);
    line.events.emit(plainEvent(s.modemOffline == 1 ? EventName::modemBack : EventName::watching));
    bindMenuBarKeys(station);
    drawMainScreen(station.program);
    s.callCount = 0;
    s.newCallFlag = 0;
    s.pickUpFormFollows = false;
}

void monitorLoop(Station& station) {
    Line& line = station.line;
    State& s = line.s;
    // A cycle that could not confirm its hang-up leaves it to be done here:
    // the modem does not wait for calls while it may be in one.
    line.modem.makeModemReady(line);
    line.modem.markModemOnLine();
    line.modem.arm(ErrorWindow::none);
    s.retriesLeft = s.retryCount;
    s.simulateRequest = 0;
    s.callNumberIndent = static_cast<Int>(s.callCount > 8 ? 4 : 5);
    if (s.pageAfterFault) {
        // The page a modem fault cut short goes out before anything else;
        // its cycle takes the place of the one the fault ended.
        line.modem.drainModemInput();
        pageAgain(line);
        return;
    }
    s.pendingCalls = s.pendingCalls > 0 ? s.pendingCalls - 1 : 0;
    s.clockText = formattedClock(line.clock);
    appendWaitingEntry(s, s.callCount + 1L);
    line.modem.drainModemInput();
    waitForEvent(station);
    // The waiting modem line itself is left for the ring counter.
    if (s.reminderToSend > 0) {
        sendReminder(line);
    } else if (s.simulateRequest == 0 && !line.modem.modemInputWaiting()) {
        // A page from before the restart is due: its own entry replaces
        // the waiting one.
        cutCurrentEntry(s);
        pageFromLastRun(line);
    } else {
        TestPageDesk& testPages = station.program.outlets->testPages;
        if (s.simulateRequest != 0) testPages.begin();
        startCall(line);
        testPages.finish(station.program);
    }
}

}  // namespace telomira
