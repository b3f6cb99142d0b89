// The constant name tables: the log file modes by logFileMode 1 to 3, and
// the month abbreviations by month 1 to 12. The call log names its daily and
// monthly files with them; the log file menu shows the mode.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace telomira {

inline constexpr std::array<std::string_view, 3> logModeNames{"Append", "Daily", "Monthly"};
inline constexpr std::array<std::string_view, 12> monthNames{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Entry `number` (from 1) of a table; empty for any number outside it.
template <std::size_t n>
std::string nameNumbered(const std::array<std::string_view, n>& table, long number) {
    return number >= 1 && number <= static_cast<long>(n) ? std::string(table[static_cast<std::size_t>(number - 1)])
                                                         : std::string();
}

// The mode name for logFileMode: "Append", "Daily", "Monthly"; empty for
// any other value.
inline std::string logModeNameFor(long logFileMode) { return nameNumbered(logModeNames, logFileMode); }

}  // namespace telomira
