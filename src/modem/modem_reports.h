// What the modem layer tells the program about, as the only place it
// reports to: a notice for the status panel (a set-up line refused, a
// hang-up not confirmed), and that the modem went off line, with the cause
// when one is known. The watched line (calls/line.h) puts the notices on the
// status panel and the off-line report also into the call log and the
// events; the modem layer itself decides nothing about how they are shown.
#pragma once

#include <string_view>

namespace telomira {

class ModemReports {
public:
    // A notice of its own, in as many rows as it takes.
    virtual void notice(std::string_view text) = 0;
    // Once per episode: the modem went off line. A non-empty cause (a lost
    // device, a modem that stopped answering) says why.
    virtual void offLine(std::string_view cause) = 0;

protected:
    ~ModemReports() = default;
};

}  // namespace telomira
