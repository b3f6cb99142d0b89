// The status and log texts that the call handling builds in more than one
// place: the ring count column, the log line prefixes, the entry in front of
// a retry, and the search for the next selected telephone number.
#pragma once

#include <string>

#include "core/state.h"

namespace telomira {

class Line;

// Blanks in front of a ring count: `base` minus the count's tens. Counts
// whose tens exceed the base get no blanks rather than a negative number.
std::string ringCountPadding(Long ringCount, int base);
// The ring count column of an entry: padding on base 4, then the count with
// its leading blank.
std::string ringCountColumn(Long ringCount);

// Appends and shows an entry of a cycle under way: indent, call number, the
// clock, a label in the ring count column (" *Retry*", " *Again*") and a
// state text of 25 characters that the dial cycle replaces.
void appendLabelledEntry(Line& line, Long callNumber, const std::string& label, const std::string& stateText);

// The end of a log line, for a write that closes one line and opens the next.
inline constexpr const char* logLineEnd = "\r\n";

// The next entry above `from` whose flag is 2, wrapping from 5 to 1 (and
// coming back to `from` itself when it is the only one); 0 when no entry is
// selected.
Long nextSelectedNumber(const State& s, Long from);

}  // namespace telomira
