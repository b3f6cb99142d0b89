#include "platform/linux/real_platform.h"

#include <unistd.h>

#include "platform/linux/data_directory.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/real_events_file.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_heartbeat.h"
#include "platform/linux/real_keys.h"
#include "platform/linux/real_processes.h"
#include "platform/linux/real_requests.h"
#include "platform/linux/real_service_manager.h"
#include "platform/linux/real_serial.h"
#include "platform/linux/real_signals.h"
#include "platform/linux/real_system_log.h"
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
    Parts(std::string commandLine, const MakeWaiter& makeWaiter)
        : waiter(makeWaiter ? makeWaiter(signals)
                            : std::make_unique<RealWaiter>(signals, terminal, serial, processes, requests, clock)),
          platform{.display = terminal,
                   .keys = keys,
                   .serial = serial,
                   .clock = clock,
                   .files = files,
                   .waiter = *waiter,
                   .processes = processes,
                   .eventsFile = eventsFile,
                   .systemLog = systemLog,
                   .serviceManager = serviceManager,
                   .heartbeat = heartbeat,
                   .requests = requests,
                   .commandLine = std::move(commandLine),
                   .directory = currentDirectory(),
                   .processId = static_cast<long>(::getpid())} {}

    RealSignals signals;
    RealTerminal terminal{signals};
    RealKeySource keys{[this] { return terminal.active(); }, [this] { terminal.noteResize(); }};
    RealClock clock;
    RealSerialDevice serial{clock};
    RealFiles files;
    RealProcesses processes;
    RealEventsFile eventsFile;
    RealSystemLog systemLog;
    RealServiceManager serviceManager;
    RealHeartbeat heartbeat;
    RealRequests requests;
    std::unique_ptr<Waiter> waiter;
    Platform platform;
};

RealPlatform::RealPlatform(std::string commandLine, const MakeWaiter& makeWaiter)
    : parts_(std::make_unique<Parts>(std::move(commandLine), makeWaiter)) {}

RealPlatform::~RealPlatform() = default;

Platform& RealPlatform::platform() { return parts_->platform; }

}  // namespace telomira
