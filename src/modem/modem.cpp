#include "modem/modem.h"

#include <memory>

#include "core/program.h"

namespace telomira {

Modem& modemOf(Program& p) {
    // Only this function puts anything into modemPart, so it holds a Modem.
    if (!p.modemPart) p.modemPart = std::make_unique<Modem>(p.platform.serial, p.s, p);
    return static_cast<Modem&>(*p.modemPart);
}

}  // namespace telomira
