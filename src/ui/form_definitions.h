// The program's own definition data, in the item syntax: the five forms and
// the menu lists. (The log-mode names and the month abbreviations are the
// tables of core/name_tables.h.)
#pragma once

#include <string_view>

namespace telomira {

extern const std::string_view digitalMessageFormDefinition;
extern const std::string_view dialTimingFormDefinition;
extern const std::string_view modemFormDefinition;
extern const std::string_view pickUpFormDefinition;
extern const std::string_view logPathFormDefinition;
// Main bar (6), settings (6), log file (4), reminder (4) menu texts.
extern const std::string_view menuListDefinition;

}  // namespace telomira
