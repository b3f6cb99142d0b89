// What an editor leaves to its caller. An editor changes the program state
// in place and returns what must follow; app/ carries that out (see
// app/carry_out.h) once the editor, or the menu that ran it, has returned,
// so nothing in ui/ writes a file or talks to the modem.
#pragma once

namespace telomira {

struct [[nodiscard]] FollowUp {
    bool reinitialiseModem = false;  // the initialisation line changed
    bool savePhoneNumbers = false;
    bool saveReminders = false;
    bool saveSettings = false;
    bool reopenModemPort = false;  // the port or its serial parameters changed
};

}  // namespace telomira
