#include "app/modem_errors.h"

#include <string>

#include "app/carry_out.h"
#include "app/exit_sequence.h"
#include "core/control.h"
#include "core/events.h"
#include "core/program.h"
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"
#include "platform/platform_error.h"
#include "ui/modem_dialog.h"
#include "ui/modem_settings_editor.h"

namespace telomira {
namespace {

constexpr int choiceSetModem = 2, choiceQuit = 3;

// A check that got no "0": what came instead, in printable characters.
// Silence is often another program reading the port, which takes the
// answers; fuser names it.
std::string noAnswerText(Program& p) {
    const std::string path = modemOf(p).serial.devicePath();
    const std::string device = "serial device " + path + ": ";
    const std::string& reply = p.s.modemLine;
    if (reply.empty()) return device + "no answer to ATV0; is another program reading the port? (fuser -v " + path + ")";
    return device + "answered \"" + shownReply(reply) + "\" to ATV0, not \"0\"";
}

// The dialog, told to the status file first: it may wait a long time.
int askAboutModem(Program& p, std::string_view problem) {
    emitEvent(p, plainEvent(EventName::modemNotResponding, std::string(problem)));
    return modemNotRespondingDialog(p, problem);
}

}  // namespace

void handleModemError(Program& p, int errorNumber, std::string_view problem) {
    State& s = p.s;
    modemOf(p).armed = ErrorWindow::none;
    // The channel stays closed while the dialog is up and the user decides.
    modemOf(p).serial.closeSerial();
    s.modemErrorCode = static_cast<Int>(errorNumber > 0 && errorNumber < 32768 ? errorNumber : 1);
    const int choice = askAboutModem(p, problem);
    if (choice == choiceSetModem) {
        // The restart below opens the port with the saved settings.
        FollowUp followUp = editModemSettings(p);
        followUp.reopenModemPort = false;
        carryOut(p, followUp);
    }
    if (choice == choiceQuit) runExitSequence(p);
    s.modemErrorCode = 0;
    throw RestartProgram{};
}

void checkModem(Program& p) {
    for (;;) {
        showModemCheckWindow(p);
        buildComOpenString(p.s);
        modemOf(p).armed = ErrorWindow::modemError;
        try {
            if (modemAnswersCheck(modemOf(p))) {
                modemOf(p).armed = ErrorWindow::none;
                return;
            }
            modemOf(p).serial.closeSerial();
            const int choice = askAboutModem(p, noAnswerText(p));
            if (choice == choiceSetModem) carryOut(p, editModemSettings(p));
            if (choice == choiceQuit) runExitSequence(p);
        } catch (const PlatformError& e) {
            handleModemError(p, e.errorNumber(), e.what());
        }
    }
}

}  // namespace telomira
