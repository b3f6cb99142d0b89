// The modem: the one handle every modem operation goes through, and the
// only owner of what it keeps: the serial channel and its port, the error
// window armed for it, what it knows of the line (on hook, off hook, maybe
// online), the first item of a call held for the ring counter, and the
// results still owed by a command whose limit passed. Others reach none of
// that but through the operations below.
//
// It is the only writer of the reply registers (modemCommand, modemLine,
// modemRawLine, modemOffline, modemInitString) and of the deadlines of its
// own waits (deadline of the pause, pickUpDeadline of the ring window):
// they keep their names in the program state, where the dial cycle and the
// dialogs read them and a restart resets them with the rest. What the rings
// of a call come to (their count, the caller) it returns to the call
// handling, which keeps them in the state.
//
// It waits through StepWaits: in the program that is Program::waitStep, so
// the key traps stay live; a test drives a Modem with a plain clock. The
// watched line (calls/line.h) holds it, and app/ has the Program's wait
// take in what its channel receives. The operations are written in files by
// their job: commands and replies (modem_commands.cpp), hanging up
// (modem_hang_up.cpp), the set-up lines (init_string.cpp), the start-up
// check (modem_check.cpp) and the off-line recovery (modem_offline.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/caller_id.h"
#include "core/state.h"
#include "core/step_waits.h"
#include "platform/platform.h"
#include "platform/serial_channel.h"

namespace telomira {

class ModemReports;

// The error-trap window armed at a time (at most one).
enum class ErrorWindow { none, modemError, modemOffline };

// What the program knows of the modem's line. Only "+++" and ATH go to a
// modem that may be online: there a command line would reach the far end
// as data.
enum class ModemLine {
    onHook,          // confirmed: ATH answered, DCD fell, a result that ends a call
    offHookCommand,  // off hook in command mode: a dial line answered OK
    mayBeOnline,     // a dial line not answered yet, CONNECT, a hang-up not confirmed
};

// What countRings counted: the RING results of one call and what its
// caller-ID lines said.
struct Rings {
    Long count = 0;
    CallerId callerId;
    // The program stood still while they came: when each came, and so
    // which call each was of, is not known.
    bool timesUnknown = false;
    // The modem dialled within the ring window: the line could not ring
    // then, so the call may have rung more often than was counted.
    bool ringsMissed = false;
};

class Modem : public StepInput {
public:
    Modem(SerialDevice& device, State& state, StepWaits& waits)
        : serial_(device), port_(device), s_(state), waits_(waits) {}
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    bool takeIn(std::int64_t nowMs) override { return serial_.pump(nowMs); }
    std::int64_t nowMs() const { return waits_.nowMs(); }

    // The channel. openModemChannel opens it with comOpenString; failures
    // throw ModemFailure. Closing forgets what was received; harmless when
    // closed.
    void openModemChannel();
    void closeModemChannel();
    bool isOpen() const { return serial_.isOpen(); }
    // The device the last open named, and whether that open failed waiting
    // for the device opened before (see SerialDevice).
    std::string devicePath() const { return serial_.devicePath(); }
    bool awaitingDevice() const { return serial_.awaitingDevice(); }

    // The error window: armed until another is armed or it is disarmed
    // (ErrorWindow::none); countRings arms the off-line window itself.
    ErrorWindow armed() const { return armed_; }
    void arm(ErrorWindow window) { armed_ = window; }
    // A window armed for as long as the guard lives; the one armed before
    // comes back when it ends.
    class ArmedWindow {
    public:
        ArmedWindow(Modem& modem, ErrorWindow window) : modem_(modem), before_(modem.armed_) { modem.arm(window); }
        ~ArmedWindow() { modem_.arm(before_); }
        ArmedWindow(const ArmedWindow&) = delete;
        ArmedWindow& operator=(const ArmedWindow&) = delete;

    private:
        Modem& modem_;
        ErrorWindow before_;
    };

    // What the modem is known to do with the line.
    ModemLine line() const { return line_; }

    // Commands and replies (modem_commands.cpp).
    //
    // Writes the text and one carriage return, without reading a reply. Every
    // reply still waiting is read out and discarded first: whatever came
    // before a command is not its reply (a second result of the last
    // command, text of a far end), so each command is paired with its own
    // reply; before a dial line, a reply that came less than replyQuietMs
    // before is given that long for its second copy, and after a command
    // whose reply limit passed, the modem is first left a moment of quiet
    // to send its late results. A RING or a caller-ID line among them is a call: it is kept
    // for the ring counter, never discarded. A modem that may be online
    // (ModemLine) is sent nothing: ModemFailure. A dial line makes it so
    // until its result.
    void writeModemLine(const std::string& line);
    // modemCommand = command; writes it and a carriage return, then
    // readModemReply.
    std::string sendModemCommand(const std::string& command);
    // Waits for one item: modemRawLine unfiltered, modemLine without the
    // characters whose code is below 20. Gives up after replyTimeLimitMs with
    // a ModemFailure (the armed recovery decides what follows). Returns
    // modemLine. Every read of a reply passes over the items of a call (a
    // RING, a caller-ID line): they are kept, with the time they came, for
    // the ring counter, and are never a command's reply.
    std::string readModemReply();
    // Reads replies (modemLine first, as sendModemCommand left it) until
    // `isReply` holds for one, or throws ModemFailure at deadlineMs; then the
    // results that followed it at once are read out and discarded (a modem
    // that hung up out of a data call answers ATH with NO CARRIER and OK),
    // so the command's own reply stays in modemLine and no other is left
    // behind.
    void readReplyUntil(bool (*isReply)(const std::string&), std::int64_t deadlineMs);
    // The same for the result of a dial line: the first result code, where a
    // first NO CARRIER that comes within lateNoCarrierMs of a confirmed
    // hang-up, before the modem answered any command written since (and a
    // copy of it right after), is the end of the call hung up, not this
    // dial's result.
    void readDialResult(std::int64_t deadlineMs);
    // modemLine emptied: what the modem said before is no reply to wait for.
    void forgetModemReply();
    // modemOffline back to 0 at the start of the loop.
    void markModemOnLine();
    // True when received characters (or kept items of a call) are waiting;
    // a lost device throws ModemFailure.
    bool modemInputWaiting();
    // True when an item of a call (a RING, a caller-ID line) is waiting;
    // other items that came before it (noise, a late result) are read out
    // as drainModemInput reads them.
    bool callItemWaiting();
    // Reads and discards the replies waiting (for at most drainLimitMs): the
    // last stays in modemLine. The items of a call among them are never
    // discarded: they are kept, with their arrival, for the ring counter.
    void drainModemInput();
    // The fixed pause of about 2 seconds, traps live.
    void modemPause();
    // Counts RING results until 8 seconds pass without one (the late NO
    // CARRIER of the call last hung up, among them, passes unnoticed), the seconds
    // measured between the times the results came, and returns them; arms
    // the off-line recovery. Caller-ID lines, before the first RING or
    // between RINGs, are part of the call (what they say is kept in the
    // result's callerId, whatever they hold; they are not counted); they do
    // not restart the window, so a modem sending them without end cannot
    // hold the count, and each overwrites what an earlier one said, so they
    // take no room. Any other item is a modem failure; ringsSoFar then says
    // what was counted before it. Items taken in when the program ran again
    // after standing still since before the window's end may have come
    // within it: they are this call's, and its rings' times are unknown.
    // With `enough`, asked after every item of the call, the count ends as
    // soon as it holds, once the items already received are taken: the call
    // is still ringing.
    Rings countRings(const std::function<bool(const Rings&)>& enough = {});
    const Rings& ringsSoFar() const { return rings_; }
    // When the item waiting next came (a kept item of a call first), or now
    // when none waits: a call rung while a menu was open, or while the
    // program talked to the modem, was first seen then.
    std::int64_t waitingItemArrivalMs();

    // Hanging up (modem_hang_up.cpp, where the rules are).
    //
    // "ATH", its answer, the pause, then the replies waiting discarded (a
    // call that rings after them is kept for the ring counter). A modem that
    // may be online, or does not answer the ATH, is put on hook as by
    // leaveDataConnection. True when the modem confirmed it is on hook.
    bool hangUpModem();
    // Puts a line that may be in a data connection on hook: the escape with
    // its guard times, ATH once the modem is in command mode, DTR dropped
    // as the last means. True when confirmed. modemLine and modemRawLine keep
    // the reply that led here.
    bool leaveDataConnection();
    // A modem not confirmed on hook is hung up now; one that still does not
    // confirm is a ModemFailure, so nothing is sent to it while it may be in
    // a call.
    void confirmOnHook();
    // Answers the call that is ringing and drops it: "ATH1" takes the line
    // off hook, which answers it; a moment later the hang-up of
    // hangUpModem, confirmed as confirmOnHook confirms it. The call's RINGs
    // and caller-ID lines that come before ATH1 is answered are passed
    // over; a call that rings after the hang-up is kept for the ring
    // counter. True when the modem took the line (ATH1 answered OK); a
    // modem that refused it or did not answer is hung up all the same.
    bool answerAndHangUp();
    // Before a dial and at the loop start: confirmOnHook, then the set-up
    // lines again when DTR was dropped or they were put off.
    void makeModemReady(ModemReports& reports);
    // The set-up lines now; while the modem is off hook (a form confirmed
    // while a dial waits for its result) they are put off until
    // makeModemReady.
    void initialiseWhenOnHook(ModemReports& reports);
    // The call handling said a hang-up not confirmed on the status panel:
    // the recovery does not say it again until the modem confirms one.
    void unconfirmedHangUpShown() { unconfirmedShown_ = true; }

    // The set-up lines (init_string.cpp): sent one after the other, each
    // answered before the next goes out; modemInitString holds the first. A
    // line answered with a result other than "0" is a notice to `reports`
    // (the answer and the line) and the set-up goes on; no answer at all is
    // a ModemFailure.
    void initialiseModem(ModemReports& reports);

    // One round of the start-up check (modem_check.cpp): the channel
    // (re)opened with comOpenString, "ATV0", the pause, then the items
    // already received until one is "0". True when the modem answered "0"; a
    // channel that cannot be opened or fails, and a modem that may still be
    // in a call and does not confirm its hang-up, throw ModemFailure.
    bool modemAnswersCheck();
    // The off-line recovery (modem_offline.cpp): one report per episode to
    // `reports`, the pause, and on an open channel the escape and ATH that
    // end a data connection the modem may still be in; the caller then
    // resumes at the monitoring loop entry. A non-empty cause (a lost
    // device, a modem that stopped answering) goes with the report. A broken
    // channel is closed so that the loop entry reopens it.
    void handleModemOffline(ModemReports& reports, std::string_view cause = {});

private:
    // An item of a call (a RING, a caller-ID line) read while the program
    // waited for a reply or discarded replies, kept for the ring counter
    // with its arrival.
    struct HeldItem {
        std::string text;
        std::int64_t arrivalMs = 0;
    };

    // modem_commands.cpp
    void writeModemBytes(const std::string& bytes);
    std::string readModemReplyBefore(std::int64_t deadlineMs);
    bool readModemReplyIfAny(std::int64_t deadlineMs);
    void discardFollowingItems(std::int64_t quietMs = 0);
    void keepingReply(const std::function<void()>& reads);
    std::string nextCallItem(bool& wasKept);
    std::optional<std::string> readItemBefore(std::int64_t deadlineMs, std::int64_t* arrivalMs = nullptr);
    std::optional<std::string> replyItemBefore(std::int64_t deadlineMs, bool onlyWaiting = false);
    void keepCallItem(std::string item, std::int64_t arrivalMs);
    bool channelInputWaiting();
    void readOutBeforeCommand(bool dialLine);
    std::string itemBefore(std::int64_t deadlineMs);
    std::string restOfLine();
    std::string wholeCallerIdLine(std::string item);
    bool takeCallerIdLine(bool wasHeld);
    void noteModemLine(const std::string& line);
    void keepReply(std::string raw);
    std::optional<std::int64_t> nextArrivalMs();
    // An item taken in when the program ran again after standing still
    // since before the end of the ring window: it may have come within it.
    bool takenInAfterStandStill(std::int64_t cameMs, std::int64_t windowEndMs) const;
    bool takeNextItem(std::int64_t deadlineMs);
    void settleLateReplies();
    void setLine(ModemLine line);
    // True for the late NO CARRIER of the call last hung up (see
    // readDialResult), which answers nothing and is no call.
    bool endsHungUpCall(const std::string& line);
    // A ring or a caller-ID line of the call being counted has come.
    bool callUnderWay() const;
    // The item just read (modemLine, come at cameMs as it was read) is a
    // caller-ID line that came after the window of the last ring, which
    // only a dial kept open: a call sends its caller ID once, before its second ring, so
    // this one begins the next call. It is put back for the next count.
    bool startsNextCall(std::int64_t cameMs, std::optional<std::int64_t> lastRingMs, bool wasHeld);
    // The modem confirmed a hang-up now: a late NO CARRIER may follow.
    void noteHangUpConfirmed();
    // The end of the 8-second window after a ring that came at ringMs: when
    // the modem went off hook with a dial within it, the line could not
    // ring then, and the window runs its whole length again from when the
    // line was free (a call kept while the program talked to the modem does
    // not end with the rings the line could not bring).
    std::int64_t ringWindowEnd(std::int64_t ringMs) const;
    // modem_hang_up.cpp
    struct Heard;
    void listen(std::int64_t deadlineMs, std::int64_t okFromMs, Heard& heard, bool stopAtAnswer);
    Heard escape(bool knownOnHook);
    bool athConfirms(std::optional<bool> carrierBefore);
    bool hangUpRound(bool knownOnHook);
    bool takeLineOffHook();
    bool dropDtr();
    bool putOnHook();
    // init_string.cpp
    void sendSetUpLine(ModemReports& reports, const std::string& line);

    SerialChannel serial_;
    // The port itself, for its modem-control lines (the channel carries
    // its bytes).
    SerialDevice& port_;
    State& s_;
    StepWaits& waits_;
    ErrorWindow armed_ = ErrorWindow::none;
    ModemLine line_ = ModemLine::onHook;
    ModemLine lineBeforeDial_ = ModemLine::onHook;  // back when a dial line is refused (ERROR)
    // A reply limit passed (or an ATH went unanswered): results of that
    // command may still come, and are read out before the next one.
    bool replyOverdue_ = false;
    // DTR was dropped, or the set-up lines were asked for while the modem
    // was off hook: they go before the next dial.
    bool setUpDue_ = false;
    // A hang-up not confirmed has been said on the status panel; said again
    // only after the modem confirmed one.
    bool unconfirmedShown_ = false;
    std::int64_t lastWriteMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    // When the modem last confirmed a hang-up, and when the NO CARRIER of
    // the call hung up came after it.
    std::int64_t onHookSinceMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t hungUpCallEndedMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    // The modem answered a command written after that hang-up.
    bool answeredSinceHangUp_ = false;
    // The items of calls kept, oldest first, at most mostKeptCallItems (a
    // modem sending RING without end cannot grow memory).
    std::deque<HeldItem> callItems_;
    // The count in progress, or the last one.
    Rings rings_;
    // When the modem was off hook with a dial line (toMs noDeadline while it
    // is), oldest first: the line could not ring then.
    struct OffHookSpan {
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
    };
    std::deque<OffHookSpan> offHookSpans_;
};

}  // namespace telomira
