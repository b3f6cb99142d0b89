// "TL_RMNDR.DAT": the five reminders, the power-failure message and the
// reminder pager mode, 19 lines.
#pragma once

#include <string>

#include "store/data_file.h"

namespace telomira {

struct State;

inline constexpr const char* remindersFileName = "TL_RMNDR.DAT";

std::string remindersFileText(const State& s);
// Reads the file; a missing or short file is rewritten with defaults for
// what is missing and read again.
[[nodiscard]] FileOutcome loadReminders(Files& files, State& s);
[[nodiscard]] FileOutcome saveReminders(Files& files, const State& s);
// Only reads the file (for a check): nothing is written, whatever it finds.
[[nodiscard]] FileRead readRemindersFile(Files& files, State& s);

}  // namespace telomira
