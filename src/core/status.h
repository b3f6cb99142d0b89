// The status panel of the main screen: the entries from row 8 down, one per
// call, reminder or notice, kept as one growing text (statusLine) whose
// newest rows stay in view. Everything that reports a status goes through
// these few operations; none of them waits or reads a key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telomira {

class Program;

// Prints statusLine from row 8 inside the text window of rows 8-25.
void showStatus(Program& p);

// The status text operations of the call handling: cut the last n
// characters, append a text.
void cutStatus(Program& p, std::size_t n);
void appendStatus(Program& p, std::string_view text);
// Appends a new entry: indent, call number with leading blank, 6 blanks,
// the clock, 4 blanks and "Waiting".
void appendWaitingEntry(Program& p, long callNumber);
// A finished line of its own placed just before the current entry, for
// notices that are not part of a call (a log that cannot be written).
void addStatusNotice(Program& p, std::string_view text);
// The first five characters of the system time through normalizeTime.
std::string formattedClock(Program& p);

}  // namespace telomira
