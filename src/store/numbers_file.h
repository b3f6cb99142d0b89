// "TL_NMBRS.DAT": the five telephone numbers, 16 lines.
#pragma once

#include <string>

namespace telomira {

class Program;
struct State;

inline constexpr const char* numbersFileName = "TL_NMBRS.DAT";

std::string numbersFileText(const State& s);
// Reads the file; while it cannot be read completely, the phone numbers
// editor runs and the file is read again.
void loadPhoneNumbers(Program& p);
// Replaces the file from numberSelected and phoneNumbers.
void writePhoneNumbersFile(Program& p);

}  // namespace telomira
