// The call log: tab-separated lines appended to logFileName while the log is
// on. A failed write is skipped with a short status notice; a line whose
// prefix was lost is never continued by a later write.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

class Program;

// Appends the text (and CR LF when endOfLine) while logEnabled is 2.
void appendToLog(Program& p, std::string_view text, bool endOfLine);
// Sets logFileName from logFileMode, today's date and logPath.
void deriveLogFileName(Program& p);
// The mode name for logFileMode: "Append", "Daily", "Monthly".
std::string logModeNameFor(long logFileMode);

}  // namespace telomira
