// The comparison case of the idle-CPU benchmark: the real program on the
// real platform, but with a waiter that returns at once, so every wait of
// the program becomes a loop that polls without sleeping (as a program
// without a blocking wait would). Only the benchmark builds this; the
// product's waiter blocks in poll().
//
//   telomira-bench-polling [FAST]     (run it like telomira)
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/run.h"
#include "app/station.h"
#include "core/program.h"
#include "platform/linux/real_platform.h"
#include "platform/linux/real_signals.h"

namespace {

using namespace telomira;

class PollingWaiter : public Waiter {
public:
    explicit PollingWaiter(RealSignals& signals) : signals_(signals) {}
    void waitForInput(std::int64_t, KeyWatch) override {}
    int stopSignal() const override { return signals_.stopSignal(); }
    bool takeRereadRequest() override { return signals_.takeRereadRequest(); }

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
    RealPlatform real(joinWords(argc, argv),
                      [](RealSignals& signals) { return std::make_unique<PollingWaiter>(signals); });
    Platform& platform = real.platform();
    Station station(platform);
    try {
        const int status = runProgram(station).status;
        platform.display.finish(false);
        platform.serial.close();
        return status;
    } catch (const std::exception& error) {
        platform.display.finish(false);
        platform.serial.close();
        std::fprintf(stderr, "telomira-bench-polling: %s\n", error.what());
        return 2;
    }
}
