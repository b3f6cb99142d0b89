// "TL_RMNDR.DAT": the five reminders, the power-failure message and the
// reminder pager mode, 19 lines.
#pragma once

#include <string>

#include "store/data_file.h"

namespace telomira {

class Program;
struct State;

inline constexpr const char* remindersFileName = "TL_RMNDR.DAT";

std::string remindersFileText(const State& s);
// Reads the file; a missing or short file is rewritten with defaults for
// what is missing and read again.
[[nodiscard]] FileOutcome loadReminders(Program& p);
[[nodiscard]] FileOutcome saveReminders(Program& p);
// Only reads the file (for a check): nothing is written, whatever it finds.
[[nodiscard]] FileRead readRemindersFile(Program& p);

}  // namespace telomira
