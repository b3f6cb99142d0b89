// "TL_STNGS.dat": the settings, ten lines in the item file format.
#pragma once

#include <string>

#include "store/data_file.h"

namespace telomira {

struct State;

inline constexpr const char* settingsFileName = "TL_STNGS.dat";

// The ten lines written from the state.
std::string settingsFileText(const State& s);
// Reads the file; a missing, short or damaged file is completed from the
// values in memory, written, and read again. Sets noExitRecord when the
// file was missing (a first start); a file that could not be read leaves
// the clean-exit mark at its default 0, so a power failure is paged.
[[nodiscard]] FileOutcome loadSettings(Files& files, State& s);
// Only reads the file (for a check): nothing is written, whatever it finds.
[[nodiscard]] FileRead readSettingsFile(Files& files, State& s);
// Replaces the file with the ten lines; a write failure leaves the state
// intact and comes back as the problem to show.
[[nodiscard]] FileOutcome saveSettings(Files& files, const State& s);

}  // namespace telomira
