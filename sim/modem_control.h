// The commands that script a running modem emulator, as typed on
// telomira-modemsim's standard input or sent to its control socket:
//   ring [N]                 N rings at the telephone's cadence (1 to 99)
//   ring N cid NUMBER [NAME] the same with a caller-ID block after the first
//   ring N private           ring (NAME may hold blanks and commas), or one
//   ring N outofarea         that withholds the caller (markers P and O)
//   ring N vcid NUMBER|none [NAME]  the block as a V.253 modem sends it, before
//                            the first ring ("TAG=value", extra tags, <NONE>)
//   result CODE...           outcomes of the next dial attempts: a result code
//                            (0, 6, 7, 8 ...), silent, garbage, lost, connect[N]
//                            or heldN (a call held N seconds)
//   register N               the value of register SN (0 to 99)
//   hangup                   the line drops: rings stop, a dial or a call ends
//   silent on|off            the modem says nothing at all
//   ath once|twice           ATH out of a call answered OK, or NO CARRIER and OK
//   s11stop on|off           the rest of a line after an S11 value passed over
//   babble [on|off]          endless bytes without a carriage return
//   lose / back              the device disappears / comes back
//   status, help, quit
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/caller_id_block.h"
#include "sim/hayes_modem.h"

namespace telomira {

struct ControlCommand {
    enum class Verb {
        ring,
        result,
        registerValue,
        hangup,
        silent,
        babble,
        athTwice,
        s11Stop,
        lose,
        back,
        status,
        help,
        quit
    };
    Verb verb = Verb::help;
    int count = 1;                          // ring; the register number
    bool on = true;                         // silent, babble, athTwice, s11Stop
    std::vector<DialOutcome> outcomes;      // result
    std::optional<CallerIdBlock> callerId;  // ring; its DATE and TIME are left to the caller
};

struct ParsedControl {
    std::optional<ControlCommand> command;
    std::string error;  // why the line is not a command, when it is not
};

ParsedControl parseControlCommand(std::string_view line);

// Carries out the commands that only concern the modem (ring, result,
// register, hangup, silent, babble) and returns the reply; the others are left to
// the caller and give nothing.
std::optional<std::string> applyToModem(const ControlCommand& command, HayesModem& modem, std::int64_t nowMs);

// One line about the modem's state, for "status".
std::string modemStatus(const HayesModem& modem);

extern const char* const controlHelp;
// The modes of modems seen in the field, for --help.
extern const char* const modesHelp;

}  // namespace telomira
