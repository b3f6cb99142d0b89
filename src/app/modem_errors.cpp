#include "app/modem_errors.h"

#include <string>

#include "app/carry_out.h"
#include "app/exit_sequence.h"
#include "app/station.h"
#include "core/control.h"
#include "core/events.h"
#include "modem/modem_commands.h"
#include "modem/modem.h"
#include "platform/platform_error.h"
#include "ui/modem_dialog.h"
#include "ui/modem_settings_editor.h"

namespace telomira {
namespace {

constexpr int choiceSetModem = 2, choiceQuit = 3;

// A check that got no "0": what came instead, in printable characters.
// Silence is often another program reading the port, which takes the
// answers; fuser names it.
std::string noAnswerText(Line& line) {
    const std::string path = line.modem.devicePath();
    const std::string device = "serial device " + path + ": ";
    const std::string& reply = line.s.modemLine;
    if (reply.empty())
        return device + "no answer to ATV0; is another program reading the port? (fuser -v " + path + ")";
    return device + "answered \"" + shownReply(reply) + "\" to ATV0, not \"0\"";
}

// The dialog, told to the status file first: it may wait a long time.
int askAboutModem(Program& p, std::string_view problem) {
    p.emit(plainEvent(EventName::modemNotResponding, std::string(problem)));
    return modemNotRespondingDialog(p, problem);
}

}  // namespace

void handleModemError(Station& station, int errorNumber, std::string_view problem) {
    Program& p = station.program;
    State& s = p.s;
    station.line.modem.arm(ErrorWindow::none);
    // The channel stays closed while the dialog is up and the user decides.
    station.line.modem.closeModemChannel();
    s.modemErrorCode = static_cast<Int>(errorNumber > 0 && errorNumber < 32768 ? errorNumber : 1);
    const int choice = askAboutModem(p, problem);
    if (choice == choiceSetModem) {
        // The restart below opens the port with the saved settings.
        FollowUp followUp = editModemSettings(p);
        followUp.reopenModemPort = false;
        carryOut(station, followUp);
    }
    if (choice == choiceQuit) runExitSequence(station);
    s.modemErrorCode = 0;
    throw RestartProgram{};
}

void checkModem(Station& station) {
    Program& p = station.program;
    Modem& modem = station.line.modem;
    for (;;) {
        showModemCheckWindow(p);
        buildComOpenString(p.s);
        // Every failure of the round goes to the modem-error handling; the
        // window armed before (none, at start-up) comes back after it.
        const Modem::ArmedWindow window(modem, ErrorWindow::modemError);
        try {
            if (modem.modemAnswersCheck()) return;
            modem.closeModemChannel();
            const int choice = askAboutModem(p, noAnswerText(station.line));
            if (choice == choiceSetModem) carryOut(station, editModemSettings(p));
            if (choice == choiceQuit) runExitSequence(station);
        } catch (const PlatformError& e) {
            handleModemError(station, e.errorNumber(), e.what());
        }
    }
}

}  // namespace telomira
