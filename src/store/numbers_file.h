// "TL_NMBRS.DAT": the five telephone numbers, 16 lines.
#pragma once

#include <string>

#include "store/data_file.h"

namespace telomira {

struct State;

inline constexpr const char* numbersFileName = "TL_NMBRS.DAT";

std::string numbersFileText(const State& s);
// One read of the file into numberSelected and phoneNumbers. Items read
// before a failure keep their values. (Start-up asks the user for the list
// until a read succeeds, unless the file cannot be read at all.)
[[nodiscard]] FileRead readPhoneNumbers(Files& files, State& s);
// Replaces the file from numberSelected and phoneNumbers.
[[nodiscard]] FileOutcome savePhoneNumbers(Files& files, const State& s);

}  // namespace telomira
