// The digital message and the dial commands that carry it: the message
// digits of a call, the strict form of a dial command for modems that take
// only plain dial strings, and the split of a dial command that is longer
// than the modem accepts in one line into pieces the modem dials one after
// another without hanging up.
#pragma once

#include <string>
#include <vector>

namespace telomira {

class Line;

// privateCodePart and messageDigits for the next attempt. A reminder page
// keeps the digits its sender built; a call gets the private code and the
// parts switched on: call number, (with --page-caller-id) the caller's
// number, time of call, pause, ring count, "#".
void composeMessage(Line& line);

// A dial command ("ATDT" + dial string, optionally ";" and a command after
// it) in the form a strict modem takes: "ATDT", then only the dial
// characters of the dial string in upper case (digits, "*", "#", ",", "@",
// "W" and "A" to "D"; ":", "/", blanks and the rest are dropped), and ";"
// without anything after it when the command returns to command mode. The
// caller hangs up with an ATH of its own where ";H0" did it before.
std::string strictDialCommand(const std::string& command);

// The pieces of a dial command ("ATDT" + dial string, optionally ending in
// ";H0" or ";") for a modem line of at most `limit` characters. A command
// within the limit is one piece. Otherwise the first piece runs up to and
// including the first comma of the dial string when that fits, else as far
// as the limit allows; later pieces repeat "ATDT"; every piece but the last
// ends with ";" (back to command mode, still off hook) and the last keeps
// the command's own ending. Every piece carries at least one dial character
// except that a comma rule reaching the very end leaves a last piece of just
// "ATDT;H0" (or "ATDT;"). A limit too small for that is raised to the
// smallest workable one (one dial character per piece).
std::vector<std::string> splitDialCommand(const std::string& command, long limit);

}  // namespace telomira
