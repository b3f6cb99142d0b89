// The fixed resume points of the program's flow. They are thrown where the
// flow jumps and caught exactly where it resumes; they are not errors and do
// not derive from std::exception, so no error handler swallows them.
#pragma once

#include <string>

namespace telomira {

// Back to the first start-up step with every variable at its default.
struct RestartProgram {};

// The program ends; `status` is the process exit status. With keepScreen
// the last picture (the exit window) stays on the display; without it the
// terminal is simply given back. A `reason` is said on stderr once the
// terminal is given back.
struct ExitProgram {
    int status = 0;
    bool keepScreen = true;
    std::string reason{};
};

}  // namespace telomira
