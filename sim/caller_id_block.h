// The caller-ID block a voice modem sends with a call, for the emulator to
// send, in one of two shapes: "TAG = value" lines (or "TAG=value") between
// the first and the second ring, or the block of a V.253 modem (+VCID=1,
// as iaxmodem sends it) before the first RING: "TAG=value" without blanks,
// more tags than the program uses, "<NONE>" for what the call did not carry.
// Each line is framed by CR LF as such modems do; the V.253 block, as
// iaxmodem sends it, only ends its lines so, the RING following at once.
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
    // DATE TIME NAME NMBR ANID USER PASS CDID NDID, no blanks, before the
    // first RING; number and name "<NONE>" when empty.
    bool voiceModemShape = false;

    static CallerIdBlock of(std::string date, std::string time, std::string number, std::string name = {});
    // A private caller / one from out of the area: both markers.
    static CallerIdBlock withheld(const std::string& marker);
    // The lines as the modem sends them.
    std::string text() const;
};

}  // namespace telomira
