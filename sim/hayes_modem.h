// A Hayes-compatible modem as the far end of a serial line, driven by the
// caller's monotonic milliseconds (it never reads a clock or touches the
// operating system). It powers up like a real modem (echo on, verbal
// results), executes AT command lines with the delays a modem takes, rings
// at the telephone's cadence, and dials with the timing of the dial string.
// Tests and telomira-modemsim script it (rings, the result of the next dial
// attempts, a refused dial line, silence, babble, a lost device, seeded byte
// faults) and look at everything it was sent. A strict mode refuses the dial
// lines a strict V.250 interpreter refuses; instant timing answers with no
// delay at all.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_platform.h"

namespace telomira {

// What the modem reports for one dial attempt (one time off-hook).
struct DialOutcome {
    enum class Kind { result, silent, garbage, deviceLost, connect, held };
    Kind kind = Kind::result;
    // For Kind::result: 0 is a successful dial (OK after a dial ending in
    // ';', NO CARRIER once register S7 has run out otherwise); any other
    // code, such as 6 NO DIALTONE, 7 BUSY or 8 NO ANSWER, is reported as it is.
    int code = 0;
    // For Kind::held: how long the far end holds the call.
    std::int64_t holdMs = 0;

    static DialOutcome result(int code) { return {Kind::result, code}; }
    static DialOutcome silence() { return {Kind::silent, 0}; }
    static DialOutcome garbage() { return {Kind::garbage, 0}; }
    static DialOutcome lostDevice() { return {Kind::deviceLost, 0}; }
    // CONNECT: a data connection, in which everything the modem is sent goes
    // to the far end until the "+++" escape brings it back to command mode.
    // The code is 1 or that of a CONNECT with a speed (5, 10, 17 ...).
    static DialOutcome connection(int code = 1) { return {Kind::connect, code}; }
    // The far end answers and holds the call for holdMs, then hangs up. The
    // modem says nothing when it answers and, in the call, takes nothing
    // the program sends: no escape, no command, nothing passed on; only the
    // far end's hang-up ends the call (NO CARRIER), or DTR dropped at &D2.
    // So iaxmodem behaves in a data call.
    static DialOutcome heldCall(std::int64_t holdMs) { return {Kind::held, 0, holdMs}; }
    // "0", "6", "7", "8" (any result code), "silent", "garbage", "lost",
    // "connect" (CONNECT, code 1), "connectN" (CONNECT with code N) or
    // "heldN" (a call held N seconds).
    static std::optional<DialOutcome> parse(std::string_view text);
};

// How long the modem takes, in milliseconds.
struct HayesTiming {
    std::int64_t commandMs = 150;        // from the end of a command line to its result
    std::int64_t dialToneMs = 1500;      // off-hook until a dial tone is heard
    std::int64_t noDialToneMs = 5000;    // off-hook until the modem gives up on a dial tone
    std::int64_t busyDetectMs = 3000;    // from the last digit until a busy tone is recognised
    std::int64_t quietAnswerMs = 9000;   // '@': ring-back, then 5 seconds of quiet
    std::int64_t ringIntervalMs = 6000;  // the telephone rings every 6 seconds
    std::int64_t babbleChunkMs = 100;    // babble comes at about the speed of a 1200 baud line
    std::size_t babbleChunkBytes = 12;
    // Dialing takes the time of its digits, pauses, quiet waits and the
    // carrier wait; without it a dial is answered at once.
    bool dialingTakesTime = true;

    // Every reply at once: no command, dial tone or dialing delay (rings
    // keep their cadence).
    static HayesTiming instant();
};

// Seeded byte faults on the line. With the same seed, the same traffic
// gets the same faults, so a failing run replays exactly.
struct FaultPlan {
    std::uint64_t seed = 1;
    double dropRate = 0.0;     // chance that a byte is lost
    double garbleRate = 0.0;   // chance that a byte arrives changed
    bool toProgram = true;     // faults on what the modem sends
    bool fromProgram = false;  // faults on what the modem receives
};

// A dial line and what became of it: whether the far end got the whole
// dial string (the modem dialled all of it and the attempt's outcome was a
// success), which is what a pager shows.
struct DialRecord {
    std::int64_t ms;      // when the line arrived
    std::string line;     // as received
    DialOutcome outcome;  // the attempt's scripted outcome
    bool delivered = false;
    std::int64_t deliveredMs = -1;
    std::int64_t endedMs = -1;  // when the attempt ended (dialled, stopped or cut off)
};

// A call that rang the modem, as its caller lived it: from its first ring
// (or its caller-ID block sent first) to its last, then answered when the
// modem went off hook while it rang (ATH1), and ended when it went back on
// hook. A call answered rings no more.
struct IncomingCall {
    std::int64_t firstMs;
    std::int64_t lastRingMs;
    std::int64_t answeredMs = -1;
    std::int64_t endedMs = -1;
};

struct ReceivedLine {
    std::int64_t ms;    // when its carriage return arrived
    std::string text;   // the line as received, without the carriage return
    bool data = false;  // received in a data connection: sent on to the far end
};

class HayesModem : public SerialPeer {
public:
    static constexpr std::size_t maxLineLength = 255;

    explicit HayesModem(HayesTiming timing = {}, std::uint64_t seed = 1);

    void connected(std::int64_t nowMs) override;
    void fromProgram(std::string_view bytes, std::int64_t nowMs) override;
    std::string toProgram(std::int64_t nowMs) override;
    std::int64_t nextOutputMs() const override;

    // Scripting.
    // count RINGs, the first at startMs, then one every ringIntervalMs: one
    // incoming call. A ring due while the modem is off-hook is not heard (the
    // caller gets a busy line); going off hook while the call rings answers it.
    // A caller-ID block (the text of its lines) comes a third of the interval
    // after the first ring, in the silence before the second, or (first) right
    // before the first ring, as a V.253 modem sends it.
    enum class CallerIdAt { afterFirstRing, first };
    void ring(int count, std::int64_t startMs, const std::string& callerId = {},
              CallerIdAt at = CallerIdAt::afterFirstRing);
    // A caller-ID block on its own at a given time, like a modem that sends it
    // before the first RING or whose RING was lost. Not heard off-hook either.
    void sendCallerId(const std::string& callerId, std::int64_t atMs);
    // The outcome of the next dial attempt not yet scripted; without one a
    // dial succeeds.
    void queueDialOutcome(DialOutcome outcome) { outcomes_.push_back(outcome); }
    // The n-th dial line from now on (1: the next) is refused with ERROR, as
    // a strict interpreter refuses a line it cannot take: nothing of it is
    // dialled, a line an earlier dial line holds stays off hook, and the
    // scripted outcome waits for a line the modem takes. Unlike the
    // outcomes, which belong to an attempt, this names one line of it (the
    // last piece of a long message, say).
    void refuseDialLine(int n) { refusedDialLines_.insert(dialLines_.size() + static_cast<std::size_t>(n)); }
    // A silent modem (switched off) neither answers nor echoes nor rings; it
    // ignores what it is sent and goes on in the state it had.
    void goSilent(bool silent) { silent_ = silent; }
    // Numeric results as "\r\n0\r\n" instead of "0\r", like some modems.
    void setFramingCrLf(bool crLf) { framingCrLf_ = crLf; }
    // Like a strict V.250 interpreter: a dial string holding ':' or '/', or
    // a dial line with anything after its ';', is refused with ERROR and
    // nothing is dialled; a register value after a blank ("S8= 3") is not
    // read, so the register keeps its value.
    void setStrict(bool strict) { strict_ = strict; }
    // Like a modem seen in the field: ATH that hangs up out of a call is
    // answered twice, NO CARRIER (3) for the call and OK (0) for the command.
    void setHangUpAnsweredTwice(bool twice) { hangUpTwice_ = twice; }
    // Like a modem seen in the field: the rest of a line after an S11 value
    // is passed over silently, and the line is answered OK.
    void setStopsAtS11(bool stops) { stopsAtS11_ = stops; }
    // What the far end of a data connection sends: the text firstMs after
    // the connection was made, then again every everyMs (0: once), as long
    // as the modem is in the connection's data mode (a pager service's
    // prompt). Arrives like any other bytes from the modem.
    void setFarEndText(std::string text, std::int64_t firstMs, std::int64_t everyMs = 0);
    // Endless bytes without a carriage return, until switched off.
    void babble(bool on, std::int64_t nowMs);
    void enableFaults(const FaultPlan& plan);
    // The telephone line drops: rings and caller ID still to come are
    // cancelled, and a dial in progress ends with NO CARRIER.
    void dropLine(std::int64_t nowMs);
    // Bytes at a time whatever the modem is doing (line noise, a stray
    // result code), unless it is silent.
    void sendNoise(const std::string& bytes, std::int64_t atMs) { schedule(atMs, Event{Event::Kind::raw, 0, bytes}); }
    // The next hang-up out of a call is followed by a NO CARRIER this long
    // after it, as a modem does that reports the far end's hang-up late.
    void lateNoCarrierAfterNextHangUp(std::int64_t delayMs) { lateNoCarrierMs_ = delayMs; }
    // The next `count` results are each sent again `gapMs` after the first.
    void repeatNextResults(int count, std::int64_t gapMs) {
        repeatResults_ = count;
        repeatGapMs_ = gapMs;
    }
    // Whatever fell due up to nowMs happens, before a script changes the
    // modem (goSilent, a fault), so that what came before is judged by the
    // state it had then.
    void catchUp(std::int64_t nowMs) { advance(nowMs); }
    // The modem's power goes and comes back (a USB modem plugged in again,
    // the machine's power cut): on hook, the profile of power-up, nothing
    // said or being said kept; rings still to come still come.
    void powerCycle(std::int64_t nowMs);
    // Called when a scripted "device lost" outcome comes due.
    std::function<void()> onDeviceLost;
    // Becomes the far end of a simulated serial port; a lost device sets
    // the port's deviceLost.
    void attachTo(SimSerial& serial);
    // The modem-control lines: DCD is up while a call's carrier is, and DTR
    // dropped ends a call as &D sets (&D2, the factory setting: hang up).
    bool carrier(std::int64_t nowMs) override;
    void dataTerminalReady(bool on, std::int64_t nowMs) override;

    // Observing.
    const std::vector<ReceivedLine>& receivedLines() const { return lines_; }
    const std::string& receivedBytes() const { return received_; }
    const std::string& sentBytes() const { return sent_; }
    const std::vector<std::string>& dialLines() const { return dialLines_; }
    const std::vector<DialRecord>& dialRecords() const { return dialRecords_; }
    // When each RING that reached the program's side of the line was sent
    // (one the port flushed on open, or the modem lost, is not here).
    const std::vector<std::int64_t>& ringsHandedOver() const { return ringsHanded_; }
    // The same for the caller-ID blocks.
    const std::vector<std::int64_t>& callerIdsHandedOver() const { return callerIdsHanded_; }
    // The calls rung by ring(), in order.
    const std::vector<IncomingCall>& incomingCalls() const { return incoming_; }
    int ringsSent() const { return ringsSent_; }
    int ringsMissed() const { return ringsMissed_; }
    bool offHook() const { return offHook_; }
    bool inDataConnection() const { return online_; }
    // A call is up (off hook with a carrier), in data or command mode.
    bool inCall() const { return carrier_; }
    int dtrDrops() const { return dtrDrops_; }
    bool strict() const { return strict_; }
    bool echoOn() const { return echo_; }
    bool verbal() const { return verbal_; }
    bool babbling() const { return babbling_; }
    bool silent() const { return silent_; }
    std::size_t dialOutcomesQueued() const { return outcomes_.size(); }
    int registerValue(int n) const { return registers_.at(static_cast<std::size_t>(n)); }
    // The extended commands set (+VCID, #CID ...) and their values.
    const std::map<std::string, std::string>& extendedSettings() const { return extended_; }
    bool hangUpAnsweredTwice() const { return hangUpTwice_; }
    bool stopsAtS11() const { return stopsAtS11_; }
    int resultSet() const { return resultSet_; }
    int speakerMode() const { return speakerMode_; }
    int speakerVolume() const { return speakerVolume_; }
    std::uint64_t seed() const { return seed_; }

private:
    struct Event {
        // farEnd: text of the far end; farEndHangUp: the far end ends the
        // call; both carry the number of their call in code. A ring and a
        // caller-ID block carry the number of their incoming call (from 1;
        // 0 for a block on its own).
        enum class Kind { result, info, ring, callerId, raw, deviceLost, escape, farEnd, farEndHangUp };
        Kind kind;
        int code = 0;
        std::string text;
    };
    // The dial command in progress, until endMs.
    struct Dial {
        std::int64_t endMs;
        bool continueLine;            // ';': the rest of the line runs at endMs
        bool connects;                // a data connection follows the report
        std::optional<Event> report;  // what the modem says at endMs
        std::int64_t holdMs = 0;      // a held call: the far end hangs up after this
        std::size_t record;           // its line in dialRecords_
    };

    void advance(std::int64_t nowMs);
    void emit(const Event& event, std::int64_t atMs);
    void emitBytes(const std::string& bytes, std::int64_t atMs);
    void schedule(std::int64_t atMs, Event event) { events_.emplace(atMs, std::move(event)); }
    void scheduleResult(std::int64_t atMs, int code) { schedule(atMs, Event{Event::Kind::result, code, {}}); }
    std::string format(const Event& event) const;
    std::string faulted(std::string_view bytes);
    std::string randomBytes(std::size_t count);

    void receiveByte(char c, std::int64_t nowMs);
    void receiveData(char c, std::int64_t nowMs);
    void escapeDue(std::int64_t atMs);
    // Out of data mode, the call kept: OK.
    void toCommandMode(std::int64_t atMs);
    void startCall(const Dial& dial, std::int64_t t);
    void farEndEvent(const Event& event, std::int64_t atMs);
    // The call ends: on hook, no carrier, NO CARRIER when a call was up.
    void endCall(std::int64_t t);
    // Off hook while a call rings: it is answered, its rings to come go.
    void answerRingingCall(std::int64_t t);
    // On hook: the call answered, if one is, ends.
    void endAnsweredCall(std::int64_t t);
    bool refusedByStrictRules(const std::string& dialString, bool toCommandMode) const;
    void endOfLine(std::int64_t nowMs);
    void abortDial(std::int64_t nowMs);
    // Runs the command line from pos_ at time t, until it ends or a dial
    // holds it.
    void executeLine(std::int64_t t);
    bool executeCommand(char command, std::int64_t t);
    bool setValue(char command, int value);
    bool setRegister(std::int64_t t);
    bool extendedCommand(char prefix, std::int64_t t);
    bool ampersandCommand();
    void startDial(std::int64_t t);
    std::int64_t dialDurationMs(const std::string& dialString) const;
    void failLine(std::int64_t t, int code);
    void finishDial(std::int64_t t);
    void resetProfile();
    int readNumber(int missing);

    HayesTiming timing_;
    std::uint64_t seed_;
    std::mt19937_64 random_;
    FaultPlan faults_{};

    // Modem profile.
    bool echo_ = true, verbal_ = true, quiet_ = false, pulse_ = false;
    int resultSet_ = 4, speakerMode_ = 1, speakerVolume_ = 2;
    std::array<int, 100> registers_{};
    std::map<std::string, std::string> extended_;

    // The line and the command in progress.
    bool offHook_ = false;
    std::optional<DialOutcome> attempt_;  // outcome of the attempt while off-hook
    std::string input_;
    bool inputOverflow_ = false;
    std::string lineRaw_;  // the last line as received
    std::string line_;     // the command line being executed, upper case, no blanks
    bool dialRecorded_ = false;
    std::size_t pos_ = 0;
    std::optional<Dial> dial_;

    // A data connection: what the program sends goes to the far end; "+++"
    // with a guard time of silence (S12) around it returns to command mode.
    // The carrier stays up in command mode, until the call ends.
    bool online_ = false;
    bool carrier_ = false;
    bool deafInCall_ = false;  // a held call: nothing the program sends is taken
    int callNumber_ = 0;       // of the call up, for its far end's events
    int dtrMode_ = 2;          // &D
    bool dtrUp_ = true;
    int dtrDrops_ = 0;
    std::string farEndText_;
    std::int64_t farEndFirstMs_ = 0, farEndEveryMs_ = 0;
    std::string dataLine_;
    std::int64_t lastDataMs_ = 0;
    int escapePluses_ = 0;
    std::int64_t escapeDueMs_ = -1;

    // Script.
    std::deque<DialOutcome> outcomes_;
    std::set<std::size_t> refusedDialLines_;  // counted as dialLines() counts them, from 1
    bool silent_ = false, framingCrLf_ = false, babbling_ = false, strict_ = false;
    bool hangUpTwice_ = false, stopsAtS11_ = false;
    std::int64_t babbleNextMs_ = 0;
    std::int64_t lateNoCarrierMs_ = -1;
    int repeatResults_ = 0;
    std::int64_t repeatGapMs_ = 0;

    // Output: events in time order (equal times keep their order), then
    // bytes ready for the program.
    std::multimap<std::int64_t, Event> events_;
    std::string ready_;
    std::int64_t readySinceMs_ = 0;

    // Observations.
    std::vector<ReceivedLine> lines_;
    std::string received_, sent_;
    std::vector<std::string> dialLines_;
    std::vector<DialRecord> dialRecords_;
    std::vector<std::int64_t> ringsReady_, ringsHanded_, callerIdsReady_, callerIdsHanded_;
    std::vector<IncomingCall> incoming_;
    int ringsSent_ = 0, ringsMissed_ = 0;
};

}  // namespace telomira
