// Whether the terminal shows UTF-8, asked of the terminal itself where the
// locale does not say so (LANG=C, or no locale after a login through
// "su -"). Nearly every terminal of today decodes UTF-8 whatever the
// locale of the program it runs, while the line-drawing set its terminfo
// entry names may come out as plain letters ("lqqqk": the Linux console in
// UTF-8 mode ignores that set). So the program writes one two-byte UTF-8
// letter at the start of a row and asks where the cursor went (a cursor
// position report): one column on for a terminal that decodes UTF-8, two
// for one that shows each byte as a glyph of its own.
#pragma once

#include <string_view>

namespace telomira {

enum class TerminalText { utf8, eightBit, unknown };

// What the terminal is sent: a carriage return, U+00E9 in UTF-8 (no byte
// a terminal takes for a control), the request for the cursor position.
inline constexpr std::string_view utf8Question = "\r\xC3\xA9\x1B[6n";

// What the terminal answered in INPUT (keys typed meanwhile may stand
// around the report); unknown while no whole report is in it, or when the
// cursor went neither one column nor two.
TerminalText utf8Answer(std::string_view input);

// Asks the terminal on outFd and waits up to waitMs for its answer on
// inFd, which must be in raw mode; unknown when none comes in time.
// Whatever else arrives meanwhile is read and dropped.
TerminalText askTerminalForUtf8(int inFd, int outFd, int waitMs);

}  // namespace telomira
