// What an editor leaves to its caller. An editor changes the program state
// in place and returns what must follow; the menu that opened it (or the
// modem-error handling) carries that out, so no editor writes a file or
// touches the modem behind its caller's back.
#pragma once

namespace telomira {

class Program;

struct [[nodiscard]] FollowUp {
    bool reinitialiseModem = false;  // the initialisation line changed
    bool savePhoneNumbers = false;
    bool saveReminders = false;
    bool saveSettings = false;
    bool reopenModemPort = false;  // the port or its serial parameters changed
};

// In this order: the modem re-initialised, the files written (a failed
// write shown on row 25 and in the status panel), then the port closed and
// opened again with comOpenString and the modem re-initialised, with the
// modem-error handling armed, which stays armed after this returns.
// Returns false when a file could not be written.
bool carryOut(Program& p, const FollowUp& followUp);

}  // namespace telomira
