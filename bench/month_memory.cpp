// Peak memory after a simulated month of events: calls at random times
// (1 to 6 rings, some of them pick-up calls with a call-back), busy lines,
// missing dial tones and unanswered pages that are retried, five reminders
// a day, a simulated call (F5) every day and the power-failure message at
// the start. Default settings otherwise: pick-up code mode, a begin-dial
// delay of 1 minute 45 seconds, two numbers dialled after each call. The
// random generator is seeded; its seed is printed so a run replays exactly.
//
//   bench_month_memory [DAYS [SEED]]      (default 30 days, seed 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "sim_rig.h"

using namespace telomira;
using namespace telomira::bench;

namespace {

constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t dayMs = 24 * 60 * minuteMs;

void configure(State& config) {
    selectNumbers(config, {1, 2});
    config.dialAllMode = 2;
    config.rotationMode = 1;
    config.powerFailEnabled() = 2;
    config.reminderMessages[6] = "9999";
    config.cleanExitFlag = 0;  // the last run did not end normally: the power-failure page goes out
    const char* times[] = {"", " 7:30 AM", "11:15 AM", " 2:45 PM", " 6:00 PM", " 9:30 PM"};
    for (int i = 1; i <= 5; ++i) {
        config.reminderSelected[static_cast<std::size_t>(i)] = 2;
        config.reminderTimes[static_cast<std::size_t>(i)] = times[i];
        config.reminderMessages[static_cast<std::size_t>(i)] = std::to_string(i) + std::string(12, '0');
    }
}

// One minute of the month: maybe a call, maybe a dial result to come.
void scriptMinute(SimRig& rig, std::mt19937_64& random, std::int64_t nowMs) {
    std::uniform_int_distribution<int> percent(0, 99);
    const std::int64_t minuteOfDay = (nowMs - rig.startMs) / minuteMs % (24 * 60);
    if (minuteOfDay == 12 * 60 + 7) rig.sim.keys.at(nowMs, ScriptedKeys::functionKey(5));
    if (percent(random) >= 3) return;  // about 43 calls a day
    const int rings = std::uniform_int_distribution<int>(1, 6)(random);
    rig.modem.ring(rings, nowMs);
    if (rings == 1 && percent(random) < 50) rig.modem.ring(2, nowMs + 15'000);  // the pick-up call-back
    const int outcome = percent(random);
    // clang-format off
    if (outcome < 3) {
        for (int attempt = 0; attempt < 4; ++attempt) rig.modem.queueDialOutcome(DialOutcome::result(7));
    } else if (outcome < 20) rig.modem.queueDialOutcome(DialOutcome::result(7));
    else if (outcome < 30) rig.modem.queueDialOutcome(DialOutcome::result(8));
    else if (outcome < 35) rig.modem.queueDialOutcome(DialOutcome::result(6));
    // clang-format on
}

}  // namespace

int main(int argc, char** argv) {
    const long days = argc > 1 ? std::atol(argv[1]) : 30;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (days < 1) {
        std::fprintf(stderr, "usage: bench_month_memory [DAYS [SEED]]\n");
        return 2;
    }
    const long startKiB = residentKiB();
    SimRig rig(2026, 3, 1, 0, 0);
    configure(rig.config);
    rig.writeFiles();
    rig.files.results = {{"Call Sent Successfully", 0},
                         {"Will Retry", 0},
                         {"Giving Up", 0},
                         {"No Answer@", 0},
                         {"Pick Up Call Detected", 0},
                         {"Processing Another Call", 0},
                         {"\tReminder\t", 0},
                         {"\tPwr Fail\t", 0},
                         {"Simulation Completed", 0}};

    std::mt19937_64 random(seed);
    std::printf("seed %llu, %ld simulated days\n", static_cast<unsigned long long>(seed), days);
    std::printf("%6s %14s %10s %10s %12s\n", "day", "resident MiB", "log lines", "rings", "emulator B");
    const std::int64_t endMs = rig.startMs + days * dayMs;
    const std::int64_t reportDays = days >= 10 ? days / 6 : 1;
    rig.every(rig.startMs + minuteMs, minuteMs, [&](std::int64_t nowMs) {
        const std::int64_t elapsed = nowMs - rig.startMs;
        if (elapsed % (reportDays * dayMs) == 0 || nowMs + minuteMs >= endMs)
            std::printf("%6.2f %14.2f %10llu %10d %12zu\n", static_cast<double>(elapsed) / dayMs,
                        mebibytes(residentKiB()), static_cast<unsigned long long>(rig.files.logLines),
                        rig.modem.ringsSent(), transcriptBytes(rig.modem));
        scriptMinute(rig, random, nowMs);
        return nowMs + minuteMs < endMs;
    });

    const auto wallStart = std::chrono::steady_clock::now();
    const bool stillRunning = rig.runUntil(endMs);
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::printf("simulated %ld days in %.2f s of wall time%s\n", days, wallSeconds,
                stillRunning ? "" : "  ** the program ended early **");
    std::printf("rings %d (%d unheard while off-hook), dial lines %zu, log lines %llu (%llu bytes)\n",
                rig.modem.ringsSent(), rig.modem.ringsMissed(), rig.modem.dialLines().size(),
                static_cast<unsigned long long>(rig.files.logLines),
                static_cast<unsigned long long>(rig.files.logBytes));
    for (const auto& [text, count] : rig.files.results) {
        std::string shown = text;
        std::erase(shown, '\t');
        std::printf("  %-26s %llu\n", shown.c_str(), static_cast<unsigned long long>(count));
    }
    std::printf("statusLine %zu bytes; the emulator's transcript of the line %zu bytes\n",
                rig.program.s.statusLine.size(), transcriptBytes(rig.modem));
    std::printf("resident at start %.2f MiB, peak %.2f MiB\n", mebibytes(startKiB), mebibytes(peakResidentKiB()));
    return stillRunning ? 0 : 1;
}
