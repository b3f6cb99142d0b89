// The whole run of the program: start-up, the monitoring loop, restarts
// (every variable back to its default, start-up again) and the end.
#pragma once

namespace telomira {

class Program;

// Runs the program from its first start-up step until it ends; a stop
// request of the platform leaves through the exit sequence. Returns the
// exit status.
int runProgram(Program& p);

}  // namespace telomira
