// The modem command layer: the only code that talks to the modem, every
// operation on one Modem. Hayes command lines ended by one carriage return,
// numeric result codes read back as short items. Every wait here goes
// through the Modem's StepWaits (in the program Program::waitStep, so the
// key traps stay live), and every wait for the modem has a time limit, so a
// silent or broken modem never holds an unattended program.
#pragma once

#include <cstdint>
#include <string>

#include "modem/modem.h"
#include "platform/platform_error.h"

namespace telomira {

// The modem channel failed (device lost, write or open refused) or the modem
// did not answer within its time limit. A PlatformError, so the armed error
// window takes it like any other failure; the monitoring loop also recovers
// from it when no window is armed.
class ModemFailure : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// A partial item (no comma or carriage return yet) is taken after this much
// quiet on the line.
constexpr std::int64_t partialItemQuietMs = 1000;
// Reading a burst of waiting input (drain, the start-up check) stops after
// this long, so a babbling device cannot hold the program.
constexpr std::int64_t drainLimitMs = 5000;

// How long a reply to the last command (modemCommand) may take: a minute
// plus twice the carrier wait S7 (the "@" silence wait and the dial itself
// each take at most S7) plus 10 seconds for every comma pause in the line.
std::int64_t replyTimeLimitMs(const State& s);

// comOpenString = comPort + baudRate + "," + parity + "," + dataBits + "," + stopBits.
void buildComOpenString(State& s);
// Opens the channel with comOpenString; failures throw ModemFailure.
void openModemChannel(Modem& m);
// Writes the bytes as they are (no carriage return).
void writeModemBytes(Modem& m, const std::string& bytes);
// Writes the text and one carriage return, without reading a reply. Every
// reply still waiting is read out and discarded first: whatever came before
// a command is not its reply (a second result of the last command, text of a
// far end), so each command is paired with its own reply; after a command
// whose reply limit passed, the modem is first left a moment of quiet to
// send its late results. A modem that may be online (ModemLine) is sent
// nothing: ModemFailure. A dial line makes it so until its result.
void writeModemLine(Modem& m, const std::string& line);
// modemCommand = command; writes it and a carriage return, then readModemReply.
std::string sendModemCommand(Modem& m, const std::string& command);
// Waits for one item: modemRawLine unfiltered, modemLine without the
// characters whose code is below 20. Gives up after replyTimeLimitMs with a
// ModemFailure (the armed recovery decides what follows). Returns modemLine.
std::string readModemReply(Modem& m);
// The same with an explicit monotonic deadline.
std::string readModemReplyBefore(Modem& m, std::int64_t deadlineMs);
// The same, but a deadline that passes without an item is no failure:
// false, and modemLine is left as it was.
bool readModemReplyIfAny(Modem& m, std::int64_t deadlineMs);
// Reads replies (modemLine first, as sendModemCommand left it) until
// `isReply` holds for one, or throws ModemFailure at deadlineMs; then the
// results that followed it at once are read out and discarded (a modem that
// hung up out of a data call answers ATH with NO CARRIER and OK), so the
// command's own reply stays in modemLine and no other is left behind.
void readReplyUntil(Modem& m, bool (*isReply)(const std::string&), std::int64_t deadlineMs);
// Reads out and discards the items that arrive within quietMs of each other
// (with 0, those already received), keeping modemLine and modemRawLine. The
// first item of a call (a RING, a caller-ID line) ends it and is kept.
void discardFollowingItems(Modem& m, std::int64_t quietMs = 0);
// Runs the reads and leaves modemLine and modemRawLine as they were.
template <class Reads>
void keepingReply(Modem& m, Reads reads) {
    const std::string raw = m.s.modemRawLine, line = m.s.modemLine;
    reads();
    m.s.modemRawLine = raw;
    m.s.modemLine = line;
}
// modemLine emptied: what the modem said before is no reply to wait for.
void forgetModemReply(Modem& m);
// modemOffline back to 0 at the start of the loop.
void markModemOnLine(Modem& m);
// A numeric result code: one to three digits. The echo of a command, noise
// and other text are not; pieces of an echoed dial line that holds commas
// may be numbers, but longer ones or with other characters.
bool isResultCode(const std::string& line);
// The answers of a command line that dials nothing: OK or ERROR. A result
// of a call (NO CARRIER, CONNECT), a RING or a late dial result is not.
bool isCommandAnswer(const std::string& line);
// CONNECT: 1, 5 and 9 up (the codes with a speed); a line that may be online.
bool isConnectResult(const std::string& line);
// OK and NO CARRIER, numeric or in words: a modem that was reset or came
// back after a loss answers in words until it is set up again.
bool isOk(const std::string& line);
bool isNoCarrier(const std::string& line);
// A reply in printable characters, at most 20 of them, for a message.
std::string shownReply(const std::string& reply);
// True when received characters (or a kept first item of a call) are
// waiting; a lost device throws ModemFailure.
bool modemInputWaiting(Modem& m);
// Reads and discards the replies waiting (for at most drainLimitMs): the
// last stays in modemLine. The first item of a call that came after them
// is never discarded: it is kept, with its arrival, for the ring counter.
void drainModemInput(Modem& m);
// Reads and discards all that is waiting, a kept item of a call too.
void dropWaitingInput(Modem& m);
// The fixed pause of about 2 seconds, traps live.
void modemPause(Modem& m);
// Counts RING results until 8 seconds pass without one (ringCount), the
// seconds measured between the times the results came; arms
// the off-line recovery. Caller-ID lines, before the first RING or between
// RINGs, are part of the call (kept in callerId, not counted, whatever they
// hold); they do not restart the window, so a modem sending them without end
// cannot hold the count, and each overwrites what an earlier one said, so
// they take no room. Any other item is a modem failure.
void countRings(Modem& m);
// When the item waiting next came, or now when none waits: a call rung
// while a menu was open was first seen then.
std::int64_t waitingItemArrivalMs(Modem& m);

// Reads one raw item from the channel, waiting for it with the traps live
// (used by the check and the ring counter, which keep items unfiltered).
// Throws ModemFailure when none arrives within replyTimeLimitMs.
std::string readRawItem(Modem& m);

}  // namespace telomira
