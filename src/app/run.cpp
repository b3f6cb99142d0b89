#include "core/control.h"
#include "core/program.h"
#include "app/startup.h"

namespace telomira {

int Program::run() {
    for (;;) {
        try {
            // A restart is a fresh state, no traps, no open channel, then
            // start-up again from its first step.
            resetToDefaults(s);
            keyboard.reset();
            armed = ErrorWindow::none;
            serial.closeSerial();
            startProgram(*this);
        } catch (const RestartProgram&) {
            continue;
        } catch (const ExitProgram& exit) {
            serial.closeSerial();
            return exit.status;
        }
    }
}

}  // namespace telomira
