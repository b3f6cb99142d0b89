// The caller-ID block a voice modem sends between the first and the second
// ring, for the emulator to send: "TAG = value" lines (or "TAG=value"), each
// framed by CR LF as such modems do.
#pragma once

#include <string>

namespace telomira {

struct CallerIdBlock {
    std::string date;     // "MMDD"; no DATE line when empty
    std::string time;     // "HHMM"; no TIME line when empty
    std::string number;   // digits, or the markers "P" private and "O" out of area
    std::string name;     // no NAME line when empty
    std::string message;  // no MESG line when empty
    bool blanksAroundEquals = true;

    static CallerIdBlock of(std::string date, std::string time, std::string number, std::string name = {});
    // A private caller / one from out of the area: both markers.
    static CallerIdBlock withheld(const std::string& marker);
    // The lines as the modem sends them.
    std::string text() const;
};

}  // namespace telomira
