// The status panel of the main screen: the entries from row 8 down, one per
// call, reminder or notice, kept as one growing text (statusLine) whose
// newest rows stay in view. Everything that reports a status goes through
// these few operations; none of them waits, reads a key or draws: each marks
// the text changed (statusChanged), and the UI paints the panel once per
// step of the wait (ui/status_panel.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telomira {

class Clock;
struct State;

// The status text operations of the call handling: cut the last n
// characters, append a text. They read and write the state alone.
void cutStatus(State& s, std::size_t n);
void appendStatus(State& s, std::string_view text);
// Cuts the current (last, unfinished) entry off.
void cutCurrentEntry(State& s);
// Appends a new entry: indent, call number with leading blank, 6 blanks,
// the clock, 4 blanks and "Waiting".
void appendWaitingEntry(State& s, long callNumber);
// A finished line of its own placed just before the current entry, for
// notices that are not part of a call (a log that cannot be written).
void addStatusNotice(State& s, std::string_view text);
// The same for a text that may be long: in as many rows as it takes, each
// indented by four blanks like the other notices.
void addIndentedNotice(State& s, std::string_view text);
// An indented notice on a condition that lasts and may change its reason:
// `before` is what the notice said until now ("" for a new condition). While
// its rows are still the newest finished ones the new text takes their
// place, so a reason that flips keeps one place on the panel; otherwise the
// text is added as a new notice.
void updateIndentedNotice(State& s, std::string_view before, std::string_view text);
// Shows the text beside the current entry, right of the columns its texts
// use (from column 64, or two columns after a longer entry), for as long as
// the entry is in view; what does not fit within the row is cut off. The
// entry's own text is not touched, so the cuts of the call handling stay as
// they are.
void markCurrentEntry(State& s, std::string text);
// Where the current (last, maybe unfinished) entry begins in statusLine.
std::size_t currentEntryStart(const State& s);
// The number of the current (last) entry, counted from the run's first.
std::int64_t currentEntry(const State& s);
// The first five characters of the system time through normalizeTime.
std::string formattedClock(const Clock& clock);

}  // namespace telomira
