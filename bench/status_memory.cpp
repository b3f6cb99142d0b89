// Peak memory after 100,000 status entries. The program runs in simulated
// time in toll-saver mode with no number selected: every call after the
// first rings once and is closed "Pick Up Call Pending", so each call makes
// one finished status entry and one log line. The resident set is sampled
// along the way to show that it stays flat while the entries pile up.
//
//   bench_status_memory [ENTRIES]      (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim_rig.h"

using namespace telomira;
using namespace telomira::bench;

namespace {

struct Sample {
    long entries;
    long residentKiB;
    std::size_t statusBytes;
    std::size_t emulatorBytes;
};

}  // namespace

int main(int argc, char** argv) {
    const long target = argc > 1 ? std::atol(argv[1]) : 100'000;
    if (target < 1) {
        std::fprintf(stderr, "usage: bench_status_memory [ENTRIES]\n");
        return 2;
    }
    const long startKiB = residentKiB();
    SimRig rig(2026, 3, 2, 8, 0);
    rig.config.pickUpMode = 3;  // toll saver: short rings after the first call are not paged
    rig.config.beginDialMinutes = "0";
    rig.config.beginDialSeconds = "5";
    rig.config.cleanExitFlag = 1;
    selectNumbers(rig.config, {});
    rig.writeFiles();
    rig.files.results = {{"Pick Up Call Pending", 0}, {"No Numbers Selected", 0}};

    // One ring every 15 s: the 8-second ring window, the 5-second begin-dial
    // delay of the first call and the loop start fit in between, so every
    // call has a cycle of its own.
    constexpr std::int64_t periodMs = 15'000;
    std::vector<Sample> samples;
    const std::vector<long> checkpoints{1, 10, 100, 1'000, target / 10, target / 4, target / 2, target * 3 / 4, target};
    std::size_t nextCheckpoint = 0;
    rig.every(rig.startMs + 30'000, periodMs, [&](std::int64_t nowMs) {
        const long finished = rig.program.s.callCount;
        if (nextCheckpoint < checkpoints.size() && finished >= checkpoints[nextCheckpoint]) {
            samples.push_back({finished, residentKiB(), rig.program.s.statusLine.size(), transcriptBytes(rig.modem)});
            while (nextCheckpoint < checkpoints.size() && finished >= checkpoints[nextCheckpoint]) ++nextCheckpoint;
        }
        if (finished >= target) {
            rig.sim.waiter.endMs = nowMs + 1'000;
            return false;
        }
        rig.modem.ring(1, nowMs);
        return true;
    });

    const auto wallStart = std::chrono::steady_clock::now();
    const bool stillRunning = rig.runUntil(rig.startMs + (target + 100) * periodMs);
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double virtualDays = static_cast<double>(rig.sim.clock.monotonicMs() - rig.startMs) / 86'400'000.0;

    const State& s = rig.program.s;
    std::printf("status entries: %ld finished (%llu log lines: %llu pending, %llu no numbers)%s\n",
                static_cast<long>(s.callCount), static_cast<unsigned long long>(rig.files.logLines),
                static_cast<unsigned long long>(rig.files.results[0].second),
                static_cast<unsigned long long>(rig.files.results[1].second),
                stillRunning ? "" : "  ** the program ended early **");
    std::printf("simulated %.1f days in %.2f s of wall time\n", virtualDays, wallSeconds);
    std::printf("%12s %14s %14s %14s\n", "entries", "resident MiB", "statusLine B", "emulator B");
    for (const Sample& sample : samples)
        std::printf("%12ld %14.2f %14zu %14zu\n", sample.entries, mebibytes(sample.residentKiB), sample.statusBytes,
                    sample.emulatorBytes);
    std::printf("current entry: \"%s\"\n", s.statusLine.substr(s.statusLine.rfind('\r') + 1).c_str());
    std::printf("resident at start %.2f MiB, peak %.2f MiB (target: flat, under 16 MiB)\n", mebibytes(startKiB),
                mebibytes(peakResidentKiB()));
    const bool reached = stillRunning && s.callCount >= target;
    return reached ? 0 : 1;
}
