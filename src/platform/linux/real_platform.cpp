#include "platform/linux/real_platform.h"

#include "platform/linux/real_clock.h"
#include "platform/linux/real_events_file.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_keys.h"
#include "platform/linux/real_processes.h"
#include "platform/linux/real_serial.h"
#include "platform/linux/real_signals.h"
#include "platform/linux/real_terminal.h"
#include "platform/linux/real_waiter.h"

namespace telomira {

// Built in this order and taken down in the reverse one: the signal
// handlers are in place before curses starts (so curses leaves SIGWINCH to
// them) and are removed only after the terminal and the port are restored.
// The one clock serves the program, the serial port and the waiter. The
// event commands are ended (RealProcesses going away) after the terminal
// is given back and before the directory lock is let go.
struct RealPlatform::Parts {
    explicit Parts(std::string commandLine)
        : platform{terminal, keys, serial, clock, files, waiter, processes, eventsFile, std::move(commandLine)} {}

    RealSignals signals;
    RealTerminal terminal{signals};
    RealKeySource keys{terminal};
    RealClock clock;
    RealSerialDevice serial{clock};
    RealFiles files;
    RealProcesses processes;
    RealWaiter waiter{signals, terminal, serial, processes, clock};
    RealEventsFile eventsFile;
    Platform platform;
};

RealPlatform::RealPlatform(std::string commandLine) : parts_(std::make_unique<Parts>(std::move(commandLine))) {}

RealPlatform::~RealPlatform() = default;

Platform& RealPlatform::platform() { return parts_->platform; }

}  // namespace telomira
