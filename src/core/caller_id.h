// Caller ID: what a voice modem tells about a call before its first ring or
// between the first and the second, as a block of "TAG=value" lines (also
// written "TAG = value"). Modems differ in the tags they send (DATE, TIME,
// NMBR, DDN_NMBR, NAME, MESG; ANID, USER, PASS, CDID, NDID and more) and the
// line is noisy: every line of that shape belongs to the call whose rings
// are being counted, whatever its value holds. This module reads them and
// keeps what the known tags said, cleaned; nothing a block holds can make
// the call a modem failure.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

struct CallerId {
    // Why a number or a name was not sent: the markers "P" and "O".
    enum class Unavailable { no, privateCaller, outOfArea };

    std::string date;     // "MMDD" as sent
    std::string time;     // "HHMM" as sent, 24-hour
    std::string number;   // digits (and * # +); empty when withheld, not sent or damaged
    std::string name;     // as sent (UTF-8 or Latin-1, core/caller_text.h), commas and blanks kept
    std::string message;  // MESG, as sent
    Unavailable numberUnavailable = Unavailable::no;
    Unavailable nameUnavailable = Unavailable::no;

    // True when no line of a block has said anything kept.
    bool empty() const { return *this == CallerId{}; }
    bool operator==(const CallerId&) const = default;
};

// True for a line of the caller-ID shape: a tag of upper-case letters,
// digits and '_', blanks, '=' and any value (control bytes of line noise
// are not counted).
bool isCallerIdLine(std::string_view line);

// Reads one caller-ID line into `id` and returns true; false (and `id`
// unchanged) for a line of another shape. Of a caller-ID line the known
// tags are used and the others passed over; control bytes are dropped from
// the value. "<NONE>" or an empty value says nothing; "P" and "O" withhold.
// A number loses the blanks, dashes, dots and brackets it was written with;
// one that still holds something else than digits, '*', '#' and '+', or a
// date or time that is not four digits of a real date or time, is damaged
// and dropped.
bool addCallerIdLine(CallerId& id, std::string_view line);

}  // namespace telomira
