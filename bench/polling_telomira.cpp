// The comparison case of the idle-CPU benchmark: the real program on the
// real terminal, serial port, clock and files, but with a waiter that
// returns at once, so every wait of the program becomes a loop that polls
// without sleeping (as a program without a blocking wait would). Only the
// benchmark builds this; the product's waiter blocks in poll().
//
//   telomira-bench-polling [FAST]     (run it like telomira)
#include <cstdio>
#include <exception>
#include <string>

#include "app/run.h"
#include "core/program.h"
#include "platform/linux/real_clock.h"
#include "platform/linux/real_events_file.h"
#include "platform/linux/real_files.h"
#include "platform/linux/real_keys.h"
#include "platform/linux/real_processes.h"
#include "platform/linux/real_serial.h"
#include "platform/linux/real_signals.h"
#include "platform/linux/real_terminal.h"

namespace {

using namespace telomira;

class PollingWaiter : public Waiter {
public:
    explicit PollingWaiter(RealSignals& signals) : signals_(signals) {}
    void waitForInput(std::int64_t, KeyWatch) override {}
    int stopSignal() const override { return signals_.stopSignal(); }

private:
    RealSignals& signals_;
};

std::string joinWords(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // The same order as the product's platform: signals before curses.
    RealSignals signals;
    RealTerminal terminal{signals};
    RealKeySource keys{terminal};
    RealClock clock;
    RealSerialDevice serial{clock};
    RealFiles files;
    PollingWaiter waiter{signals};
    RealProcesses processes;
    RealEventsFile eventsFile;
    Platform platform{terminal, keys, serial, clock, files, waiter, processes, eventsFile, joinWords(argc, argv)};
    Program program(platform);
    try {
        const int status = runProgram(program).status;
        terminal.finish(false);
        serial.close();
        return status;
    } catch (const std::exception& error) {
        terminal.finish(false);
        serial.close();
        std::fprintf(stderr, "telomira-bench-polling: %s\n", error.what());
        return 2;
    }
}
