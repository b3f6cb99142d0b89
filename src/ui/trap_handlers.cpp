#include "ui/trap_handlers.h"

#include <array>
#include <cstdint>

#include "core/program.h"

namespace telomira {
namespace {

constexpr int firstMenuTrap = keyTrap::about;
constexpr int lastMenuTrap = keyTrap::simulatedCall;
// Shift states under which a cursor key arrives: none, and the extended
// cursor keys while Num Lock is on.
constexpr std::uint8_t plainShift = 0;
constexpr std::uint8_t numLockShift = 160;

struct ArrowKey {
    std::uint8_t scanCode;
    const char* text;
};
constexpr std::array<ArrowKey, 4> arrowKeys{{{72, "Up"}, {75, "Lt"}, {77, "Rt"}, {80, "Dn"}}};

}  // namespace

void installKeyTraps(Program& p) {
    KeyTraps& traps = p.keyTraps;
    for (std::size_t i = 0; i < arrowKeys.size(); ++i) {
        const ArrowKey key = arrowKeys[i];
        const int numLockTrap = KeyTraps::firstDefinedTrap + static_cast<int>(i);
        const int plainTrap = numLockTrap + static_cast<int>(arrowKeys.size());
        traps.defineKey(numLockTrap, numLockShift, key.scanCode);
        traps.defineKey(plainTrap, plainShift, key.scanCode);
        for (int trap : {numLockTrap, plainTrap}) {
            traps.setHandler(trap, [&p, key] { p.s.arrowKeyText = key.text; });
            traps.trapOn(trap);
        }
    }
    // Defined for completeness of the key table; nothing handles them.
    traps.defineKey(23, plainShift, 27);
    traps.defineKey(24, plainShift, 83);
}

void functionKeyTrapsOff(Program& p) {
    for (int trap = firstMenuTrap; trap <= lastMenuTrap; ++trap) p.keyTraps.trapOff(trap);
}

void functionKeyTrapsOn(Program& p) {
    for (int trap = firstMenuTrap; trap <= lastMenuTrap; ++trap) p.keyTraps.trapOn(trap);
}

}  // namespace telomira
