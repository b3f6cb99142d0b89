// Caller ID: what a voice modem tells about a call between its first and
// second ring, as a block of "TAG = value" lines (DATE, TIME, NMBR, NAME,
// MESG; also written "TAG=value"). The lines belong to the call whose rings
// are being counted; this module reads them and keeps what they said.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

struct CallerId {
    // Why a number or a name was not sent: the markers "P" and "O".
    enum class Unavailable { no, privateCaller, outOfArea };

    std::string date;     // "MMDD" as sent
    std::string time;     // "HHMM" as sent, 24-hour
    std::string number;   // as sent; empty when withheld or not sent
    std::string name;     // commas and blanks kept
    std::string message;  // MESG, as sent
    Unavailable numberUnavailable = Unavailable::no;
    Unavailable nameUnavailable = Unavailable::no;

    // True when no line of a block has been kept.
    bool empty() const { return *this == CallerId{}; }
    bool operator==(const CallerId&) const = default;
};

// Reads one caller-ID line into `id` and returns true; a text that is not a
// well-formed caller-ID line (unknown tag, no "=", an empty value, a date or
// time that is not four digits of a real date or time, a number holding
// letters, control characters) leaves `id` unchanged and returns false.
bool addCallerIdLine(CallerId& id, std::string_view line);

}  // namespace telomira
