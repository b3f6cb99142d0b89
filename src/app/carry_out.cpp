#include "app/carry_out.h"

#include "app/station.h"
#include "modem/modem_commands.h"
#include "modem/modem.h"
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
void reopenModemPort(Line& line) {
    line.modem.arm(ErrorWindow::modemError);
    line.modem.closeModemChannel();
    line.modem.openModemChannel();
    line.modem.initialiseWhenOnHook(line);
}

}  // namespace

bool carryOut(Station& station, const FollowUp& followUp) {
    Program& p = station.program;
    Files& files = p.platform.files;
    if (followUp.reinitialiseModem) station.line.modem.initialiseWhenOnHook(station.line);
    bool allSaved = true;
    if (followUp.savePhoneNumbers) allSaved = saved(p, savePhoneNumbers(files, p.s)) && allSaved;
    if (followUp.saveReminders) allSaved = saved(p, saveReminders(files, p.s)) && allSaved;
    if (followUp.saveSettings) allSaved = saved(p, saveSettings(files, p.s)) && allSaved;
    if (followUp.reopenModemPort) reopenModemPort(station.line);
    return allSaved;
}

}  // namespace telomira
