// A long day in simulated time: hundreds of busy retries with calls queued
// into the running cycle. The cycle is a loop, so the stack stays as deep
// at the end of the day as in its first hour.
#include <algorithm>
#include <cstdint>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST_F(CallScenario, HundredsOfRetriesAndQueuedCallsKeepTheStackFlat) {
    config.retryCount = 1000;
    writeFiles({1});
    constexpr int busyResults = 400;
    for (int i = 0; i < busyResults; ++i) modem.queueDialOutcome(DialOutcome::result(7));
    for (int minute = 11; minute < 6 * 60; minute += 7) ringAt(2, 13 + minute / 60, minute % 60, 20);

    // The deepest point of the stack seen by probes during the first
    // hundred retries and after the first three hundred.
    std::uintptr_t deepestEarly = UINTPTR_MAX, deepestLate = UINTPTR_MAX;
    for (std::int64_t s = 0; s < 7 * 3600; s += 5) {
        sim.waiter.at(startMs + s * 1000, [&] {
            volatile char marker = 0;
            const auto address = reinterpret_cast<std::uintptr_t>(&marker);
            const int used = config.retryCount - program.s.retriesLeft;
            if (used >= 1 && used < 100) deepestEarly = std::min(deepestEarly, address);
            if (used >= 300 && used < config.retryCount) deepestLate = std::min(deepestLate, address);
        });
    }
    runUntil(20, 0);

    const std::string text = log();
    EXPECT_EQ(occurrences(text, "Phone is Busy: Will Retry"), static_cast<std::size_t>(busyResults));
    EXPECT_GE(occurrences(text, "Processing Another Call"), 20u);
    ASSERT_NE(deepestEarly, UINTPTR_MAX);
    ASSERT_NE(deepestLate, UINTPTR_MAX);
    const std::intptr_t growth = static_cast<std::intptr_t>(deepestEarly) - static_cast<std::intptr_t>(deepestLate);
    EXPECT_LE(growth, 1024) << "the stack grew by " << growth << " bytes over the day";
}

}  // namespace
}  // namespace telomira::callstest
