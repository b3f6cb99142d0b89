// The start-up sequence, from the colour check to the hand-over to the
// modem check and the monitoring loop.
#pragma once

namespace telomira {

class Program;

// Runs start-up and then the monitoring loop; leaves only by exception
// (RestartProgram, ExitProgram).
[[noreturn]] void startProgram(Program& p);

// Start-up steps 1 to 13: screen check, defaults, key traps, menus, title,
// the three data files and the begin-dial delay.
void prepareProgram(Program& p);

}  // namespace telomira
