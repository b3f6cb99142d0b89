#include "app/carry_out.h"

#include "core/program.h"
#include "modem/modem_commands.h"
#include "modem/modem_hang_up.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/file_notice.h"

namespace telomira {
namespace {

// True when the file was written; otherwise the problem is shown.
bool saved(Program& p, const FileOutcome& outcome) {
    showFileProblem(p, outcome);
    return !outcome;
}

// The new port and serial parameters (comOpenString) take effect at once.
// A failure goes to the modem-error handling.
void reopenModemPort(Program& p) {
    modemOf(p).armed = ErrorWindow::modemError;
    modemOf(p).serial.closeSerial();
    openModemChannel(modemOf(p));
    initialiseWhenOnHook(modemOf(p), p);
}

}  // namespace

bool carryOut(Program& p, const FollowUp& followUp) {
    if (followUp.reinitialiseModem) initialiseWhenOnHook(modemOf(p), p);
    bool allSaved = true;
    if (followUp.savePhoneNumbers) allSaved = saved(p, savePhoneNumbers(p.platform.files, p.s)) && allSaved;
    if (followUp.saveReminders) allSaved = saved(p, saveReminders(p.platform.files, p.s)) && allSaved;
    if (followUp.saveSettings) allSaved = saved(p, saveSettings(p.platform.files, p.s)) && allSaved;
    if (followUp.reopenModemPort) reopenModemPort(p);
    return allSaved;
}

}  // namespace telomira
