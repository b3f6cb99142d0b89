// The modem: the one handle every modem operation goes through. It owns the
// serial channel and the error window armed for it, and it is the only
// writer of the reply registers (modemCommand, modemLine, modemRawLine,
// modemOffline). Those stay in the program state, where the dial cycle and
// the dialogs read them and a restart resets them with the rest. It waits
// through StepWaits: in the program that is Program::waitStep, so the key
// traps stay live; a test drives a Modem with a plain clock.
#pragma once

#include <cstdint>

#include "core/state.h"
#include "core/step_waits.h"
#include "platform/platform.h"
#include "platform/serial_channel.h"

namespace telomira {

class Program;

// The error-trap window armed at a time (at most one).
enum class ErrorWindow { none, modemError, modemOffline };

class Modem : public StepInput {
public:
    Modem(SerialDevice& device, State& state, StepWaits& waits) : serial(device), s(state), waits(waits) {}
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    bool takeIn(std::int64_t nowMs) override { return serial.pump(nowMs); }
    std::int64_t nowMs() const { return waits.nowMs(); }

    SerialChannel serial;
    ErrorWindow armed = ErrorWindow::none;
    State& s;
    StepWaits& waits;
};

// The program's modem, on the program's serial device, state and wait.
Modem& modemOf(Program& p);

}  // namespace telomira
