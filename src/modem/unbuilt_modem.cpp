// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"
#include "modem/init_string.h"

namespace telomira {
// Each body only throws std::logic_error with the name of the function that was called. That type
// is not a PlatformError, so a handler for PlatformError or ModemFailure lets it pass. The
// Program& parameter makes this an overload separate from buildComOpenString(State&) in
// modem_commands.cpp, so the two definitions do not clash.
void buildComOpenString(Program&) { throw std::logic_error("unbuilt: buildComOpenString"); }
void openModemChannel(Program&) { throw std::logic_error("unbuilt: openModemChannel"); }
void sendModemCommand(Program&, const std::string&) { throw std::logic_error("unbuilt: sendModemCommand"); }
// Returns nothing here, while readModemReply(Modem&) returns a string; the return types may differ
// because the parameter types already tell the two apart.
void readModemReply(Program&) { throw std::logic_error("unbuilt: readModemReply"); }
void drainModemInput(Program&) { throw std::logic_error("unbuilt: drainModemInput"); }
void modemPause(Program&) { throw std::logic_error("unbuilt: modemPause"); }
void hangUpModem(Program&) { throw std::logic_error("unbuilt: hangUpModem"); }
void countRings(Program&) { throw std::logic_error("unbuilt: countRings"); }
std::string readRawItem(Program&) { throw std::logic_error("unbuilt: readRawItem"); }
void checkModem(Program&) { throw std::logic_error("unbuilt: checkModem"); }
int modemNotRespondingDialog(Program&) { throw std::logic_error("unbuilt: modemNotRespondingDialog"); }
void handleModemError(Program&) { throw std::logic_error("unbuilt: handleModemError"); }
void handleModemOffline(Program&) { throw std::logic_error("unbuilt: handleModemOffline"); }
std::string buildModemInitString(const State&) { throw std::logic_error("unbuilt: buildModemInitString"); }
void initialiseModem(Program&) { throw std::logic_error("unbuilt: initialiseModem"); }
}  // namespace telomira
