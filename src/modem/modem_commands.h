// The modem command layer: the only code that talks to the modem. Hayes
// command lines ended by one carriage return, numeric result codes read back
// as short items. Every wait here goes through Program::waitStep, so the key
// traps stay live.
#pragma once

#include <string>

namespace telomira {

class Program;

// comOpenString = comPort + baudRate + "," + parity + "," + dataBits + "," + stopBits.
void buildComOpenString(Program& p);
// Opens the channel with comOpenString; failures throw PlatformError.
void openModemChannel(Program& p);
// Writes the command and a carriage return, then readModemReply.
void sendModemCommand(Program& p, const std::string& command);
// Waits for one item: modemRawLine unfiltered, modemLine without the
// characters whose code is below 20. Gives up after a time limit with a
// PlatformError (the armed recovery decides what follows).
void readModemReply(Program& p);
// Reads and discards every item waiting.
void drainModemInput(Program& p);
// The fixed pause of about 2 seconds, traps live.
void modemPause(Program& p);
// "ATH", the pause, then every waiting reply discarded.
void hangUpModem(Program& p);
// Counts RING results until 8 seconds pass without one (ringCount); arms
// the off-line recovery, and treats any other item as a modem failure.
void countRings(Program& p);

// Reads one raw item from the channel, waiting for it with the traps live
// (used by the check and the ring counter, which keep items unfiltered).
std::string readRawItem(Program& p);

}  // namespace telomira
