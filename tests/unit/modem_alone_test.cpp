// The Modem on its own: a serial device, a state and a plain clock that
// jumps to the next thing due, no Program, no screen, no keys. Its waits go
// through the StepWaits it was given, and its channel takes in what arrived
// at every step, as the Program's wait does it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "clock_waits.h"
#include "core/state.h"
#include "modem/modem.h"
#include "modem/modem_commands.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

using testing::ClockWaits;

// One modem with everything it needs and nothing more.
struct ModemBench {
    explicit ModemBench(const std::string& port) {
        clock.advanceTo(1'000'000);
        hayes.attachTo(device);
        waits.input = &modem;
        s.comOpenString = port + "1200,N,8,1";
        modem.openModemChannel();
        // Echo on, as a modem starts: the echo comes before the result.
        EXPECT_EQ(modem.sendModemCommand("ATV0E0"), "ATV0E0");
        modem.readReplyUntil(isResultCode, modem.nowMs() + 5000);
        EXPECT_EQ(s.modemLine, "0");
    }
    SimClock clock;
    SimSerial device{clock};
    HayesModem hayes;
    State s;
    ClockWaits waits{clock, device};
    Modem modem{device, s, waits};
};

TEST(ModemAlone, CommandsRepliesAndRingsWithoutAProgram) {
    ModemBench bench("COM2:");
    Modem& m = bench.modem;
    EXPECT_EQ(m.sendModemCommand("ATS0=0"), "0");
    EXPECT_EQ(bench.s.modemCommand, "ATS0=0");
    bench.hayes.queueDialOutcome(DialOutcome::result(7));
    EXPECT_EQ(m.sendModemCommand("ATDT5551234;"), "7") << "the reply read is the one returned";
    EXPECT_EQ(bench.s.modemLine, "7");

    const std::int64_t firstRing = m.nowMs() + 1000;
    bench.hayes.ring(3, firstRing);
    EXPECT_EQ(m.countRings().count, 3);
    EXPECT_EQ(m.armed(), ErrorWindow::modemOffline);
    EXPECT_GE(m.nowMs(), firstRing + 8000) << "the ring window ran out through the given waits";
    EXPECT_GT(bench.waits.steps, 0);
    EXPECT_EQ(bench.hayes.receivedLines().size(), 3u);
}

TEST(ModemAlone, ASilentModemFailsAtTheReplyTimeLimit) {
    ModemBench bench("COM2:");
    bench.hayes.goSilent(true);
    const std::int64_t sent = bench.modem.nowMs();
    try {
        bench.modem.sendModemCommand("ATH");
        ADD_FAILURE() << "a silent modem answered";
    } catch (const ModemFailure& failure) {
        EXPECT_EQ(failure.errorNumber(), ETIMEDOUT);
    }
    EXPECT_EQ(bench.modem.nowMs() - sent, replyTimeLimitMs(bench.s));
}

TEST(ModemAlone, TwoModemsKeepTheirOwnChannelsAndReplies) {
    ModemBench first("COM1:"), second("COM2:");
    second.hayes.queueDialOutcome(DialOutcome::result(8));
    EXPECT_EQ(first.modem.sendModemCommand("ATV0"), "0");
    EXPECT_EQ(second.modem.sendModemCommand("ATDT1;"), "8");
    EXPECT_EQ(first.s.modemLine, "0");
    EXPECT_EQ(first.hayes.receivedLines().size(), 2u);
    EXPECT_EQ(first.device.openedWith.back(), "COM1:1200,N,8,1");
    EXPECT_EQ(second.device.openedWith.back(), "COM2:1200,N,8,1");
}

}  // namespace
}  // namespace telomira
