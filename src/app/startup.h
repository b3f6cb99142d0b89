// The start-up sequence, from the colour check to the hand-over to the
// modem check and the monitoring loop.
#pragma once

namespace telomira {

class Station;

// Runs start-up and then the monitoring loop; leaves only by exception
// (RestartProgram, ExitProgram).
[[noreturn]] void startProgram(Station& station);

// Everything before the modem check: screen check, defaults, key traps,
// menus, title, the three data files and the begin-dial delay.
void prepareProgram(Station& station);
// Reads the phone numbers file; while it is missing or damaged, the phone
// numbers editor asks for the list and the file is read again. A list
// confirmed but not written is used from memory; a file that exists but
// cannot be read is reported and the empty list used.
void loadPhoneNumbers(Station& station);

}  // namespace telomira
