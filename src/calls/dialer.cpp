// The dial cycle: the dial command for each selected number (in the strict
// form once the modem has refused the full one), the modem's result,
// retries on one budget per cycle, rotation and dial-all, and the closing
// result of the entry and the log line.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "calls/call_events.h"
#include "calls/call_steps.h"
#include "calls/cycle_texts.h"
#include "calls/dial_command.h"
#include "calls/line.h"
#include "core/clock_texts.h"
#include "core/events.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"
#include "modem/modem.h"
#include "store/call_log.h"

namespace telomira {
namespace {

constexpr std::size_t stateTextWidth = 25;
constexpr std::int64_t gapBetweenNumbersMs = 3000;
constexpr double longestMessageDelaySeconds = 86400;

// The failures the modem names with no result code of their own, in the
// width of the other state texts.
constexpr const char* dialLineRefusedText = "Modem Refused Dial Line  ";
constexpr const char* messageNotSentText = "Message Not Sent         ";

bool isFailure(const std::string& line) { return line == "6" || line == "7" || line == "8"; }
bool isRefusal(const std::string& line) { return line == "4"; }
// A result after which the modem may hold the line in a data connection:
// CONNECT (1, 5, 9 and up) or a code without a meaning here. OK leaves it
// off hook in command mode; NO CARRIER, ERROR and the dial failures leave it
// on hook.
bool mayBeConnected(const std::string& line) {
    return isResultCode(line) && line != "0" && line != "3" && !isRefusal(line) && !isFailure(line);
}

// Reads replies until a dial line's result. A modem that babbles on without
// ever giving a result meets the same time limit as a silent one.
void readDialResult(Line& line) { line.modem.readDialResult(line.nowMs() + replyTimeLimitMs(line.s)); }

void replaceStateText(Line& line, const std::string& text) {
    cutStatus(line.s, stateTextWidth);
    appendStatus(line.s, text);
}

const std::string& dialledNumber(const State& s) {
    return s.phoneNumbers[static_cast<std::size_t>(s.currentNumber)][0];
}

// The closing text of a cycle whose last attempt succeeded.
std::string successText(const State& s) {
    if (s.makeUpCalls >= 1) return "Make Up Call Sent";
    return s.simulateRequest > 0 ? "Simulation Completed     " : "Call Sent Successfully   ";
}

// One sending of an attempt's message.
struct Sending {
    bool strict = false;      // every dial line in the strict form
    bool lineHeld = false;    // a dial line was taken ("0"): the modem is off hook
    bool notDialled = false;  // the number was not dialled: the digits never went out
};

// Switches the run to the strict form of the dial lines.
void goStrict(Line& line, Sending& sending) {
    sending.strict = true;
    line.s.strictDialLines = true;
}

std::string dialLine(const Sending& sending, const std::string& command) {
    return sending.strict ? strictDialCommand(command) : command;
}

// Sends a dial command, in pieces when it is longer than the modem takes in
// one line. After each piece but the last the replies are read up to the
// piece's own result; a piece answered with anything but OK ends the command
// there (further pieces would dial the message digits on a line that is not
// connected, or send them into a data connection). True when a piece was
// taken, so part of the command has been dialled.
bool sendDialCommand(Line& line, Sending& sending, const std::string& command) {
    State& s = line.s;
    const std::vector<std::string> pieces = splitDialCommand(dialLine(sending, command), s.maxDialCommandLength);
    bool pieceTaken = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        line.modem.sendModemCommand(pieces[i]);
        if (i + 1 == pieces.size()) break;
        readDialResult(line);
        if (s.modemLine != "0") break;
        sending.lineHeld = pieceTaken = true;
    }
    return pieceTaken;
}

// A dial command and its result. In a call that is up (message mode 4), a
// modem that refuses the usual form before it has dialled any of it gets
// the strict form at once in the same call: dialling the number again would
// call the pager service twice.
void sendInCall(Line& line, Sending& sending, const std::string& command) {
    const bool pieceTaken = sendDialCommand(line, sending, command);
    readDialResult(line);
    if (!isRefusal(line.s.modemLine) || sending.strict || pieceTaken) return;
    goStrict(line, sending);
    sendDialCommand(line, sending, command);
    readDialResult(line);
}

// After a dial line of message mode 4: true when it was taken ("0"). A line
// answered otherwise (CONNECT ...) with no result of the retry rules never
// sent the digits.
bool stillInCall(Line& line, Sending& sending) {
    const std::string& result = line.s.modemLine;
    if (result == "0") return true;
    sending.notDialled = !isFailure(result) && !isRefusal(result);
    return false;
}

// Message mode 4: dial the number, wait the message delay (with mark-time
// tones when asked), then send the digits. A number answered with anything
// but "0" (or a result code of the retry rules) was never dialled.
void dialThenSendMessage(Line& line, Sending& sending, const std::string& number) {
    State& s = line.s;
    line.modem.sendModemCommand(dialLine(sending, "ATDT" + number + ";"));
    readDialResult(line);
    if (!stillInCall(line, sending)) return;
    sending.lineHeld = true;

    double delay = std::clamp(numericValue(s.messageDelaySeconds), 0.0, longestMessageDelaySeconds);
    s.messageDeadline = line.nowMs() + static_cast<std::int64_t>(std::llround(delay * 1000));
    // Without a private code to repeat, the tone "1" keeps the service waiting.
    const std::string markTime =
        isOn(s.sendPrivateCode) && !s.privateCodePart.empty() ? "ATDT" + s.privateCodePart + ";" : "ATDT1;";
    while (line.nowMs() < s.messageDeadline) {
        if (!isOn(s.markTimeTones)) {
            line.waits.waitUntil(s.messageDeadline);
            continue;
        }
        sendInCall(line, sending, markTime);
        if (!stillInCall(line, sending)) return;
    }
    sendInCall(line, sending, "ATDT" + s.privateCodePart + s.messageDigits);
}

// Sends the message of the attempt in its message mode and waits for the
// result: the first result code.
void sendMessage(Line& line, Sending& sending, const std::string& number) {
    State& s = line.s;
    if (s.messageStartMode == MessageStartMode::afterDelay) {
        dialThenSendMessage(line, sending, number);
        if (sending.notDialled) return;
    } else {
        sendDialCommand(line, sending, "ATDT" + number + "@" + s.privateCodePart + s.messageDigits + ";H0");
    }
    readDialResult(line);
}

// Hangs up after an attempt (out of a data connection when `online`). A
// hang-up the modem did not confirm is said on the status panel, naming
// the attempt, and false; the next dial waits until the modem confirms it
// is on hook.
bool hungUpAfter(Line& line, const std::string& number, bool online = false) {
    const bool onHook = online ? line.modem.leaveDataConnection() : line.modem.hangUpModem();
    if (onHook) return true;
    State& s = line.s;
    const std::string attempt = s.reminderToSend > 0 ? s.reminderLabel : "call " + std::to_string(s.callCount);
    addIndentedNotice(s, "Hang-up not confirmed after dialing " + number + " (" + attempt +
                             "): nothing is dialled until the modem is on hook");
    line.modem.unconfirmedHangUpShown();
    return false;
}

// An attempt not done yet whose hang-up is not confirmed goes no further:
// the modem may still be in the call, where what the far end sends would
// look like the next call. The recovery takes over, and the page is sent
// once more when the modem is on hook.
void hangUpWithinAttempt(Line& line, const std::string& number, bool online = false) {
    if (!hungUpAfter(line, number, online)) throw ModemFailure("the modem did not confirm that it hung up", EBUSY);
}

std::string noAnswerText(Line& line, const std::string& number) {
    State& s = line.s;
    std::string text = "No Answer@:" + number;
    if (s.dialAllMode == Switch::unavailable) text += "Will Retry";
    if (isOn(s.dialAllMode)) text += ", Skiping";
    if (isOn(s.rotationMode)) {
        text += ", Rotating";
        s.currentNumber = nextSelectedNumber(s, s.currentNumber);
    }
    return text;
}

}  // namespace

CallStep dialCycle(Line& line, bool fromCall) {
    State& s = line.s;
    if (fromCall) {
        s.callNumberText = std::to_string(s.callCount);
        s.totalRingsText = std::to_string(s.totalRings);
    }
    replaceStateText(line, "Dialing..................");
    // An entry kept from an earlier cycle that is no longer selected gives
    // way to the next selected one.
    const bool keptEntryUsable = s.currentNumber >= 1 && s.currentNumber <= 5 &&
                                 isOn(s.numberSelected[static_cast<std::size_t>(s.currentNumber)]);
    if (!keptEntryUsable) s.currentNumber = nextSelectedNumber(s, s.currentNumber);
    if (s.currentNumber == 0) {
        replaceStateText(line, "No Numbers Selected      " + s.lineBreak);
        appendToLog(line.log, "No Numbers Selected", true);
        line.events.emit(pageGivenUpEvent(line, "", "No Numbers Selected"));
        return CallStep::done;
    }
    return CallStep::dialAttempt;
}

CallStep dialAttempt(Line& line) {
    State& s = line.s;
    // Never a dial line into a call: the modem is on hook first.
    line.modem.makeModemReady(line);
    composeMessage(line);
    const std::string number = dialledNumber(s);
    line.events.emit(pageEvent(line, EventName::dialling, number, ""));
    Sending sending{s.strictDialLines};
    sendMessage(line, sending, number);
    if (isRefusal(s.modemLine) && !sending.strict) {
        // The modem takes only plain dial strings: the same message once
        // more in the strict form, and every dial line after it so too.
        if (sending.lineHeld) hangUpWithinAttempt(line, number);
        sending = Sending{};
        goStrict(line, sending);
        sendMessage(line, sending, number);
    }
    if (mayBeConnected(s.modemLine)) {
        // Nothing the far end of a data connection sends is a call, and no
        // later command may go to it as data: the line goes on hook now.
        hangUpWithinAttempt(line, number, true);  // keeps the result in modemLine
        sending.lineHeld = false;
    }
    s.dialResult.clear();
    s.dialFailureText.clear();
    if (sending.notDialled) s.dialFailureText = messageNotSentText;
    if (isRefusal(s.modemLine)) s.dialFailureText = dialLineRefusedText;
    if (s.dialFailureText.empty()) {
        if (isFailure(s.modemLine)) return CallStep::retryOrGiveUp;
        line.events.emit(pageEvent(line, EventName::pageSent, number, successText(s)));
        return CallStep::hangUpAndNext;
    }
    // A retry waits with the line free; giving up hangs up anyway.
    if (sending.lineHeld && s.retriesLeft > 0) hangUpWithinAttempt(line, number);
    return CallStep::retryOrGiveUp;
}

CallStep retryOrGiveUp(Line& line) {
    State& s = line.s;
    const std::string result = s.modemLine;
    const std::string number = dialledNumber(s);
    if (s.retriesLeft <= 0) {
        s.dialResult = "Giving Up after" + signedText(s.retryCount) + " retries";
        line.events.emit(pageGivenUpEvent(line, number, s.dialResult));
        return CallStep::hangUpAndNext;
    }
    s.retriesLeft -= 1;
    if (!s.dialFailureText.empty()) {
        s.dialResult = s.dialFailureText;
    } else if (result == "6") {
        s.dialResult = "Phone in use - Will Retry";
    } else if (result == "7") {
        s.dialResult = "Phone is Busy: Will Retry";
    } else {
        s.dialResult = noAnswerText(line, number);
    }
    replaceStateText(line, s.dialResult + s.lineBreak);
    line.events.emit(pageEvent(line, EventName::pageFailed, number, s.dialResult));

    s.deadline = line.nowMs() + static_cast<std::int64_t>(s.retryIntervalSeconds) * 1000;
    // The entry that waits for the retry, with the call number of the cycle.
    appendLabelledEntry(line, s.callCount, " *Retry*", "Waiting to Re-Dial       ");
    // One write closes the failed attempt's line and opens the retry's.
    appendToLog(line.log,
                s.dialResult + logLineEnd + callLogPrefix(line.log, s.callCount, systemTime5(line.clock), " *Retry*"),
                false);
    return result == "8" && isOn(s.dialAllMode) ? CallStep::hangUpAndNext : CallStep::waitToRedial;
}

CallStep hangUpAndNext(Line& line) {
    State& s = line.s;
    // The page has gone out (or been given up): an unconfirmed hang-up is
    // taken up by the next dial or the loop start.
    hungUpAfter(line, dialledNumber(s));
    if (isOn(s.rotationMode)) {
        s.currentNumber = nextSelectedNumber(s, s.currentNumber);
        return CallStep::finishCycle;
    }
    Long next = s.currentNumber + 1;
    while (next < 6 && !isOn(s.numberSelected[static_cast<std::size_t>(next)])) ++next;
    if (next >= 6) {
        s.currentNumber = 0;
        return CallStep::finishCycle;
    }
    s.currentNumber = next;
    line.waits.waitUntil(line.nowMs() + gapBetweenNumbersMs);
    return CallStep::dialAttempt;
}

CallStep finishCycle(Line& line) {
    State& s = line.s;
    // A result left over means the last attempt of the cycle failed: given
    // up on, or a number that did not answer and was skipped with nothing
    // after it. Only a successful last attempt reports success.
    if (s.dialResult.empty()) {
        s.dialResult = successText(s);
        if (s.makeUpCalls >= 1) s.makeUpCalls -= 1;
    }
    replaceStateText(line, s.dialResult + s.lineBreak);
    appendToLog(line.log, s.dialResult, true);
    if (s.pickUpMode == PickUpMode::assume && s.reminderToSend < 1) {
        s.pickUpsToIgnore = s.pickUpsPerCall;
        if (isOn(s.rotationMode) && s.pendingCalls > 1) s.makeUpCalls = s.pendingCalls - 1;
    }
    return CallStep::done;
}

}  // namespace telomira
