#include "app/modem_errors.h"

#include "core/control.h"
#include "core/program.h"
#include "modem/modem_commands.h"
#include "modem/modem_recovery.h"
#include "platform/platform_error.h"
#include "ui/follow_up.h"
#include "ui/modem_dialog.h"
#include "ui/modem_settings_editor.h"
#include "ui/screens.h"

namespace telomira {
namespace {

constexpr int choiceSetModem = 2, choiceQuit = 3;

}  // namespace

void handleModemError(Program& p, int errorNumber) {
    State& s = p.s;
    p.armed = ErrorWindow::none;
    s.modemErrorCode = static_cast<Int>(errorNumber > 0 && errorNumber < 32768 ? errorNumber : 1);
    const int choice = modemNotRespondingDialog(p);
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
        buildComOpenString(p);
        p.armed = ErrorWindow::modemError;
        try {
            if (modemAnswersCheck(p)) {
                p.armed = ErrorWindow::none;
                return;
            }
            const int choice = modemNotRespondingDialog(p);
            if (choice == choiceSetModem) carryOut(p, editModemSettings(p));
            if (choice == choiceQuit) runExitSequence(p);
        } catch (const PlatformError& e) {
            handleModemError(p, e.errorNumber());
        }
    }
}

}  // namespace telomira
