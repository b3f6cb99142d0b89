#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

#include "app/station.h"
#include "core/control.h"
#include "core/program.h"
#include "modem/modem.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

struct ProgramWait : ::testing::Test {
    SimPlatform sim;
    Station station{sim.platform};
    Program& p = station.program;
    std::int64_t start = 0;

    void SetUp() override {
        sim.waiter.endMs = sim.clock.monotonicMs() + 3'600'000;
        start = p.nowMs();
    }
    void trap(int number, std::function<void()> handler) {
        p.keyTraps.setHandler(number, std::move(handler));
        p.keyTraps.trapOn(number);
    }
};

TEST_F(ProgramWait, TrappedKeysRunTheirHandlerAndNeverReachPollKey) {
    int f5 = 0, up = 0;
    trap(5, [&] { ++f5; });
    p.keyTraps.defineKey(19, 0, 72);
    trap(19, [&] { ++up; });
    sim.keys.at(start + 100, ScriptedKeys::functionKey(5));
    sim.keys.at(start + 200, ScriptedKeys::up());
    sim.keys.at(start + 300, KeyEvent{"x"});
    EXPECT_EQ(p.waitForKey(), "x");
    EXPECT_EQ(f5, 1);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(p.keyTraps.pollKey(), "");

    // With the trap off the same key is an ordinary keystroke.
    p.keyTraps.trapOff(5);
    sim.keys.at(p.nowMs() + 100, ScriptedKeys::functionKey(5));
    EXPECT_EQ(p.waitForKey(), std::string({'\0', '\x3F'}));
    EXPECT_EQ(f5, 1);
}

TEST_F(ProgramWait, AHandlerIsNotEnteredAgainWhileItRuns) {
    int runs = 0, f3InsideF2 = 0;
    trap(3, [&] { ++f3InsideF2; });
    trap(2, [&] {
        ++runs;
        // A menu waits inside the handler; F2 again is dropped, F3 still works.
        p.waitUntil(p.nowMs() + 1000);
    });
    sim.keys.at(start + 100, ScriptedKeys::functionKey(2));
    sim.keys.at(start + 500, ScriptedKeys::functionKey(2));
    sim.keys.at(start + 600, ScriptedKeys::functionKey(3));
    p.waitUntil(start + 5000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f3InsideF2, 1);
    EXPECT_EQ(p.nowMs(), start + 5000);
}

TEST_F(ProgramWait, WaitsBlockUntilTheDeadlineOrInputWithoutSpinning) {
    p.waitUntil(start + 60'000);
    EXPECT_EQ(p.nowMs(), start + 60'000);
    EXPECT_LE(sim.waiter.waits, 2u);

    const auto before = sim.waiter.waits;
    sim.keys.at(p.nowMs() + 10'000, KeyEvent{"k"});
    EXPECT_EQ(p.waitForKey(), "k");
    EXPECT_LE(sim.waiter.waits - before, 2u);

    // A deadline already passed returns at once.
    const auto passed = sim.waiter.waits;
    p.waitStep(p.nowMs() - 1);
    EXPECT_EQ(sim.waiter.waits, passed);
}

TEST_F(ProgramWait, AStepReturnsRightAfterAHandlerRan) {
    int runs = 0;
    trap(4, [&] { ++runs; });
    sim.keys.at(start + 100, ScriptedKeys::functionKey(4));
    p.waitStep(start + 50'000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(p.nowMs(), start + 100);
}

TEST_F(ProgramWait, AStopRequestRunsTheStopHandlerAtTheNextStepWithItsSignal) {
    std::vector<int> stops;
    p.stopHandler = [&](int signal) {
        stops.push_back(signal);
        throw ExitProgram{0};
    };
    sim.waiter.at(start + 1000, [&] { sim.waiter.stop = SIGTERM; });
    EXPECT_THROW(p.waitUntil(start + 60'000), ExitProgram);
    EXPECT_EQ(stops, std::vector<int>{SIGTERM});
    EXPECT_EQ(p.nowMs(), start + 1000);
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

// Keys that arrive in one burst are seen one by one and in their order: a
// trapped arrow behind a letter waits for the letter to be read, and three
// arrows set the arrow value three times, not once.
TEST_F(ProgramWait, KeysOfABurstKeepTheirOrderAndNoArrowIsLost) {
    p.keyTraps.defineKey(22, 0, 80);
    trap(22, [&] { p.s.arrowKeyText += "Dn"; });
    const KeyEvent burst[] = {KeyEvent{"x"}, ScriptedKeys::down(), ScriptedKeys::down(), KeyEvent{"y"},
                              ScriptedKeys::down()};
    for (const KeyEvent& key : burst) sim.keys.at(start + 100, key);

    std::string seen;
    while (seen.size() < 8 && p.nowMs() < start + 10'000) {
        p.waitStep(start + 10'000);
        for (std::string key = p.keyTraps.pollKey(); !key.empty(); key = p.keyTraps.pollKey()) seen += key;
        seen += p.s.arrowKeyText;
        p.s.arrowKeyText.clear();
    }
    EXPECT_EQ(seen, "xDnDnyDn");
}

// A screen that reads no keys (the main screen) still gets its F-keys: the
// trapped key waits behind an unread letter only for a moment.
TEST_F(ProgramWait, AnUnreadLetterDelaysATrappedKeyOnlyBriefly) {
    int f10 = 0;
    trap(10, [&] { ++f10; });
    sim.keys.at(start + 100, KeyEvent{"q"});
    sim.keys.at(start + 100, ScriptedKeys::functionKey(10));
    p.waitUntil(start + 1000);
    EXPECT_EQ(f10, 1);
    EXPECT_EQ(p.keyTraps.pollKey(), "q");
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

// A reply that reaches the device before the wait reads it, or a key typed
// just before the wait, is what the caller waits for: the wait takes it in
// and returns at once instead of sleeping to the deadline on an empty device.
struct InstantPeer : SerialPeer {
    std::string due;
    void connected(std::int64_t) override {}
    void fromProgram(std::string_view, std::int64_t) override {}
    std::string toProgram(std::int64_t) override { return std::exchange(due, {}); }
    std::int64_t nextOutputMs() const override { return due.empty() ? noDeadline : 0; }
};

TEST_F(ProgramWait, AReplyAlreadyOnTheDeviceEndsTheWaitAtOnce) {
    InstantPeer peer;
    sim.serial.attach(&peer);
    sim.serial.open("COM2:1200,N,8,1");
    peer.due = "0\r";
    while (!station.line.modem.modemInputWaiting()) p.waitStep(start + 10'000);
    EXPECT_EQ(p.nowMs(), start);
    EXPECT_EQ(station.line.modem.readModemReply(), "0");
}

TEST_F(ProgramWait, AKeyAlreadyTypedEndsTheWaitAtOnce) {
    sim.keys.at(start, KeyEvent{"k"});
    std::string key;
    while ((key = p.keyTraps.pollKey()).empty()) p.waitStep(start + 10'000);
    EXPECT_EQ(key, "k");
    EXPECT_EQ(p.nowMs(), start);
}

}  // namespace
}  // namespace telomira

namespace telomira {
namespace {

// A trapped key held behind an unread letter, with more keys arriving
// behind it: the wait sleeps until the key's patience has run out instead
// of waking for the keys it cannot read yet.
TEST_F(ProgramWait, AHeldKeyWaitsOutItsPatienceWithoutSpinning) {
    int f10 = 0;
    std::int64_t ranAt = 0;
    trap(10, [&] {
        ++f10;
        ranAt = p.nowMs();
    });
    sim.keys.at(start + 100, KeyEvent{"q"});
    sim.keys.at(start + 100, ScriptedKeys::functionKey(10));
    for (char c : std::string("rstuvw")) sim.keys.at(start + 100, KeyEvent{std::string(1, c)});
    const auto before = sim.waiter.waits;
    p.waitUntil(start + 1000);
    EXPECT_EQ(f10, 1);
    EXPECT_EQ(ranAt, start + 200);
    EXPECT_LE(sim.waiter.waits - before, 5u);
    std::string seen;
    for (std::string key = p.keyTraps.pollKey(); !key.empty(); key = p.keyTraps.pollKey()) seen += key;
    EXPECT_EQ(seen, "qrstuvw");
}

// The time of a call first seen a while ago, also when it came yesterday.
TEST_F(ProgramWait, TheTimeOfAnEarlierMomentIsItsOwnMinute) {
    sim.clock.setLocalTime(2026, 3, 6, 0, 0, 30);
    const std::int64_t now = p.nowMs();
    EXPECT_EQ(p.systemTime5At(now), "00:00");
    EXPECT_EQ(p.systemTime5At(now - 30'000), "00:00");
    EXPECT_EQ(p.systemTime5At(now - 30'001), "23:59");
    EXPECT_EQ(p.systemTime5At(now - 90'001), "23:58");
    EXPECT_EQ(p.systemTime5At(now - 24LL * 3600 * 1000), "00:00");
}

}  // namespace
}  // namespace telomira
