/*
 * Joins the program and its line once, at construction.
 */
#include "app/station.h"

#include "core/event_outlets.h"

namespace telomira {

// The line is built from parts of program, so program must stay declared before it in the class.
Station::Station(Platform& platform)
    : program(platform),
      line(platform.serial, program.s, program, platform.clock, platform.files, program, program.options) {
    program.takeInAtEveryStep(line.modem);
    program.takeInAtEveryStep(pendingFileRetry_);
    program.outlets->systemLog.modemDevice = [this] {
        return ModemDevice{.path = line.modem.devicePath(), .open = line.modem.isOpen()};
    };
}

}  // namespace telomira
