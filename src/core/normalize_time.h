// Rewrites a time text into the 8-character 12-hour form " 2:05 PM": the
// hour without a leading zero right-aligned in two places, a colon, two
// minute digits, a blank and AM or PM. The clock of the status entries and
// the stored reminder times both go through it, so reminders match the clock
// by plain text equality.
#pragma once

#include <string>

namespace telomira {

void normalizeTime(std::string& text);

}  // namespace telomira
