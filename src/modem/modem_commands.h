// The modem command layer's rules: the failure of the modem or its
// channel, the time limits of its replies, the device string, and what the
// numeric result codes mean. Hayes command lines are ended by one carriage
// return, numeric result codes read back as short items. The operations
// themselves are the Modem's (modem/modem.h); every wait there goes through
// the Modem's StepWaits (in the program Program::waitStep, so the key traps
// stay live), and every wait for the modem has a time limit, so a silent or
// broken modem never holds an unattended program.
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
// A numeric result code: one to three digits. The echo of a command, noise
// and other text are not; pieces of an echoed dial line that holds commas
// may be numbers, but longer ones or with other characters.
bool isResultCode(const std::string& line);
// The items that start a call: a RING, or a caller-ID line (a block may come
// before the first RING).
bool startsCall(const std::string& item);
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

}  // namespace telomira
