// The modem: the one handle every modem operation goes through. It owns the
// serial channel and the error window armed for it, and it is the only
// writer of the reply registers (modemCommand, modemLine, modemRawLine,
// modemOffline). Those stay in the program state, where the dial cycle and
// the dialogs read them and a restart resets them with the rest. It waits
// through StepWaits: in the program that is Program::waitStep, so the key
// traps stay live; a test drives a Modem with a plain clock. The watched
// line (calls/line.h) holds it, and app/ has the Program's wait take in
// what its channel receives.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/state.h"
#include "core/step_waits.h"
#include "platform/platform.h"
#include "platform/serial_channel.h"

namespace telomira {

// The error-trap window armed at a time (at most one).
enum class ErrorWindow { none, modemError, modemOffline };

// What the program knows of the modem's line. Only "+++" and ATH go to a
// modem that may be online: there a command line would reach the far end
// as data.
enum class ModemLine {
    onHook,          // confirmed: ATH answered, DCD fell, a result that ends a call
    offHookCommand,  // off hook in command mode: a dial line answered OK
    mayBeOnline,     // a dial line not answered yet, CONNECT, a hang-up not confirmed
};

// The first item of the next call (a RING, a caller-ID line), read while
// replies were discarded and kept for the ring counter with its arrival.
struct HeldItem {
    std::string text;
    std::int64_t arrivalMs = 0;
};

class Modem : public StepInput {
public:
    Modem(SerialDevice& device, State& state, StepWaits& waits)
        : serial(device), port(device), s(state), waits(waits) {}
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    bool takeIn(std::int64_t nowMs) override { return serial.pump(nowMs); }
    std::int64_t nowMs() const { return waits.nowMs(); }

    SerialChannel serial;
    // The port itself, for its modem-control lines (the channel carries
    // its bytes).
    SerialDevice& port;
    ErrorWindow armed = ErrorWindow::none;
    ModemLine line = ModemLine::onHook;
    ModemLine lineBeforeDial = ModemLine::onHook;  // back when a dial line is refused (ERROR)
    // A reply limit passed (or an ATH went unanswered): results of that
    // command may still come, and are read out before the next one.
    bool replyOverdue = false;
    // DTR was dropped, or the set-up lines were asked for while the modem
    // was off hook: they go before the next dial.
    bool setUpDue = false;
    // A hang-up not confirmed has been said on the status panel; said again
    // only after the modem confirmed one.
    bool unconfirmedShown = false;
    std::int64_t lastWriteMs = std::numeric_limits<std::int64_t>::min() / 2;
    std::optional<HeldItem> held;
    State& s;
    StepWaits& waits;
};

}  // namespace telomira
