#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/program.h"
#include "modem/modem_commands.h"
#include "modem/modem.h"
#include "scenario/modem_script_peer.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

using modemtest::ScriptPeer;

struct ModemCommands : modemtest::OpenChannel {
    std::int64_t now() const { return p.nowMs(); }
};

// The parts go in the order port, baud rate, parity, data bits, stop bits, and the colon already
// in comPort is not doubled. front() is the opening made in SetUp, before the settings changed.
TEST_F(ModemCommands, DeviceStringIsBuiltFromTheSerialSettings) {
    EXPECT_EQ(p.s.comOpenString, "COM2:1200,N,8,1");
    p.s.comPort = "COM1:";
    p.s.baudRate = "9600";
    p.s.parity = "E";
    p.s.dataBits = "7";
    p.s.stopBits = "2";
    buildComOpenString(p.s);
    EXPECT_EQ(p.s.comOpenString, "COM1:9600,E,7,2");
    EXPECT_EQ(sim.serial.openedWith.front(), "COM2:1200,N,8,1");
}

TEST_F(ModemCommands, AnOpenThatFailsIsAModemFailure) {
    modem.closeModemChannel();
    p.s.comOpenString = "COM2:12X0,N,8,1";
    EXPECT_THROW(modem.openModemChannel(), ModemFailure);
    sim.serial.deviceMissing = true;
    buildComOpenString(p.s);
    EXPECT_THROW(modem.openModemChannel(), ModemFailure);
}

TEST_F(ModemCommands, SendWritesTheLineAndOneCarriageReturnAndReadsTheFirstItem) {
    // A modem with echo on: the first item after the command is its echo.
    peer.onLine = [&](const std::string& line, std::int64_t t) {
        peer.sendAt(t + 20, line + "\r");
        peer.sendAt(t + 150, "0\r");
    };
    modem.sendModemCommand("ATDT123@3*14:05*2#;H0");
    EXPECT_EQ(peer.received, "ATDT123@3*14:05*2#;H0\r");
    EXPECT_EQ(p.s.modemCommand, "ATDT123@3*14:05*2#;H0");
    EXPECT_EQ(p.s.modemLine, "ATDT123@3*14:05*2#;H0");
    modem.readModemReply();
    EXPECT_EQ(p.s.modemLine, "0");
    EXPECT_EQ(now(), start + 150);
}

TEST_F(ModemCommands, ReplyFilterDropsCodesBelowTwentyOnly) {
    struct Case {
        std::string bytes, raw, line;
    };
    // clang-format off
    const Case cases[] = {
        {"\a0\r", "\a0", "0"},                // a bell before the code goes
        {"\x13" "7\r", "\x13" "7", "7"},      // 19 goes
        {"\x14" "7\r", "\x14" "7", "\x14" "7"},  // 20 stays: the threshold is 20, not 32
        {"\x1f" "8\r", "\x1f" "8", "\x1f" "8"},  // 31 stays
        {"\x1b" "0\r", "\x1b" "0", "\x1b" "0"},  // ESC stays
        {"\r\n0\r\n", "0", "0"},              // CR LF framing gives the same item
        {"0\a\n\r", "0\a\n", "0"},            // a line feed inside the item goes too
        {"\x82" "6\r", "\x82" "6", "\x82" "6"},  // code page 437 bytes stay
    };
    // clang-format on
    for (const Case& c : cases) {
        peer.sendAt(now() + 10, c.bytes);
        modem.readModemReply();
        EXPECT_EQ(p.s.modemRawLine, c.raw) << "bytes " << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(p.s.modemLine, c.line) << "bytes " << ::testing::PrintToString(c.bytes);
        modem.drainModemInput();
    }
}

TEST_F(ModemCommands, ItemsEndAtACommaAndAPartialItemIsTakenAfterASecondOfQuiet) {
    peer.sendAt(start + 10, "7,8\r9");
    modem.readModemReply();
    EXPECT_EQ(p.s.modemLine, "7");
    modem.readModemReply();
    EXPECT_EQ(p.s.modemLine, "8");
    modem.readModemReply();
    EXPECT_EQ(p.s.modemLine, "9");
    EXPECT_EQ(now(), start + 10 + partialItemQuietMs);
}

TEST_F(ModemCommands, ASilentModemEndsTheReadAfterTheTimeLimit) {
    EXPECT_THROW(modem.readModemReply(), ModemFailure);
    EXPECT_EQ(now(), start + replyTimeLimitMs(p.s));
    // The traps stay live during the wait: F10's handler can still run.
    int handled = 0;
    p.keyTraps.setHandler(10, [&] { ++handled; });
    p.keyTraps.trapOn(10);
    sim.keys.at(now() + 5000, ScriptedKeys::functionKey(10));
    EXPECT_THROW(modem.readModemReply(), ModemFailure);
    EXPECT_EQ(handled, 1);
}

TEST(ModemReplyLimit, ExceedsEveryLegitimateDialWait) {
    struct Case {
        std::string hangUpSeconds, command;
        std::int64_t limitMs;
    };
    const Case cases[] = {
        {"15", "ATDT123@3*14:05*2#;H0", 90'000},
        {"60", "ATDT5551234@7#;H0", 180'000},
        {"255", "ATDT1;", 570'000},
        {"15", "ATDT9,,5551234@,3#;H0", 120'000},  // three comma pauses
        {"", "ATH", 60'000},
        {"999", "ATH", 570'000},  // S7 cannot exceed 255
    };
    for (const Case& c : cases) {
        State s;
        s.hangUpSeconds = c.hangUpSeconds;
        s.modemCommand = c.command;
        EXPECT_EQ(replyTimeLimitMs(s), c.limitMs) << c.hangUpSeconds << " " << c.command;
    }
}

TEST_F(ModemCommands, ADeviceLostWhileWaitingIsAModemFailureNotAHang) {
    sim.waiter.at(start + 3000, [&] { sim.serial.deviceLost = true; });
    EXPECT_THROW(modem.readModemReply(), ModemFailure);
    EXPECT_LT(now(), start + 4000);
    EXPECT_FALSE(modem.isOpen());
    EXPECT_THROW(modem.modemInputWaiting(), ModemFailure);
}

// The replies of the last command are discarded; the first item of a call
// that came after them (a RING, a caller-ID line, however soon after) stays
// for the ring counter, which counts it with the time it came.
TEST_F(ModemCommands, DrainDiscardsTheRepliesWaitingButNeverACallThatCameAfterThem) {
    struct Case {
        const char* what;
        std::string bytes;
        long rings;
        std::string number;  // of the caller-ID line kept
    };
    const Case cases[] = {
        {"replies only", "0\r3\r", 0, ""},
        {"a RING right after them", "0\r3\r2\r", 1, ""},
        {"a caller-ID block right after them", "0\r3\rNMBR=5551234\rNAME=SMITH, JOHN\r2\r", 1, "5551234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t sent = now() + 100;
        peer.sendAt(sent, c.bytes);
        if (c.rings == 0) peer.sendAt(sent + 3000, "9\r");
        p.waitUntil(sent + 400);
        modem.drainModemInput();
        EXPECT_EQ(p.s.modemLine, "3");
        EXPECT_EQ(now(), sent + 400) << "what comes later is not waited for";
        EXPECT_EQ(modem.modemInputWaiting(), c.rings > 0);
        if (c.rings == 0) {
            p.waitUntil(sent + 3100);
            modem.drainModemInput();
            continue;
        }
        EXPECT_EQ(modem.waitingItemArrivalMs(), sent);
        const Rings rings = modem.countRings();
        EXPECT_EQ(rings.count, c.rings);
        EXPECT_EQ(rings.callerId.number, c.number);
        EXPECT_EQ(rings.callerId.name, c.number.empty() ? "" : "SMITH, JOHN");
        modem.drainModemInput();
        modem.arm(ErrorWindow::none);
    }
}

TEST_F(ModemCommands, PauseLastsTwoSecondsWithTrapsLiveAcrossMidnight) {
    sim.clock.setLocalTime(2026, 12, 31, 23, 59, 59);
    int handled = 0;
    p.keyTraps.setHandler(5, [&] { ++handled; });
    p.keyTraps.trapOn(5);
    sim.keys.at(start + 700, ScriptedKeys::functionKey(5));
    modem.modemPause();
    EXPECT_EQ(now(), start + 2000);
    EXPECT_EQ(p.s.deadline, start + 2000);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(p.timeText(), "00:00:01");
}

TEST_F(ModemCommands, HangUpSendsAthPausesAndDiscardsLateReplies) {
    peer.onLine = [&](const std::string&, std::int64_t t) {
        peer.sendAt(t + 100, "0\r");
        peer.sendAt(t + 900, "3\r");
    };
    modem.hangUpModem();
    EXPECT_EQ(peer.received, "ATH\r");
    EXPECT_EQ(now(), start + 100 + 2000);
    EXPECT_FALSE(modem.modemInputWaiting());
    EXPECT_EQ(p.s.modemLine, "3");
}

// One reply per command: results still waiting are read out before a
// command goes out, and results that follow a command's result at once are
// read out after it, so the next command gets its own. The escape and ATH
// out of a data connection wait a moment for an OK that follows NO CARRIER.
TEST_F(ModemCommands, EveryCommandIsPairedWithItsOwnReply) {
    struct Case {
        const char* what;
        std::function<void(Modem&)> before;  // what leaves replies behind
        std::string leftOver;                // sent before the command that follows
    };
    const Case cases[] = {
        {"an ATH answered NO CARRIER, then OK a moment later", [](Modem& q) { q.leaveDataConnection(); }, ""},
        {"a result waiting from before", [](Modem&) {}, "0\r7\r"},
        {"results that came with the last one",
         [](Modem& q) {
             q.sendModemCommand("ATDT111;");
             q.readReplyUntil(isResultCode, q.nowMs() + 1000);
         },
         ""},
        // Its NO CARRIER comes a second after the limit: the next command
        // waits for quiet and reads it out first.
        {"a result that comes after its command's limit",
         [](Modem& q) {
             try {
                 q.sendModemCommand("ATDT333;");
             } catch (const ModemFailure&) {}
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.onLine = [&](const std::string& line, std::int64_t t) {
            if (line.ends_with("ATH")) {
                peer.sendAt(t + 100, "3\r");
                peer.sendAt(t + 120, "0\r");
            } else if (line == "ATDT111;") {
                peer.sendAt(t + 100, "0\r0\r0\r");
            } else if (line == "ATDT333;") {
                peer.sendAt(t + replyTimeLimitMs(p.s) + 1000, "3\r");
            } else {
                peer.sendAt(t + 300, "8\r");
            }
        };
        c.before(modem);
        if (!c.leftOver.empty()) peer.sendAt(p.nowMs(), c.leftOver);
        p.waitUntil(p.nowMs() + 10);
        modem.sendModemCommand("ATDT222;");
        EXPECT_EQ(p.s.modemLine, "8");
        EXPECT_EQ(peer.lines.back(), "ATDT222;");
        EXPECT_EQ(p.nowMs(), peer.writes.back().ms + 300) << "the command's own reply, not one left over";
    }
}

// A call that rings while the program waits for a reply, or reads replies
// out before a command, is kept whole (caller ID and rings, with the times
// they came) for the ring counter; the command still gets its own reply.
// The time the modem was off hook with a dial does not end the call's
// ring window: the line could not ring then.
TEST_F(ModemCommands, ACallThatRingsWhileTheProgramTalksToTheModemIsKeptForTheRingCounter) {
    struct Case {
        const char* what;
        std::string command;
        std::int64_t callAfterMs;  // after the command line, when the call's block comes
        std::int64_t dialMs;       // how long the dial keeps the modem off hook (0: no dial)
    };
    const Case cases[] = {
        {"a call between the command and its reply", "ATS0=0", 50, 0},
        {"a call that came just before a dial line", "ATDT111;", -300, 0},
        {"a call that came before a dial of 12 s", "ATDT111;", -300, 12'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t commandMs = now() + 1000;
        const std::int64_t callMs = commandMs + c.callAfterMs;
        peer.sendAt(callMs, "NMBR=5551234\r2\r");
        peer.onLine = [&](const std::string& line, std::int64_t t) {
            if (line == "ATH") return peer.sendAt(t + 100, "0\r");
            peer.sendAt(t + std::max<std::int64_t>(c.dialMs, 200), "0\r");
        };
        p.waitUntil(commandMs);
        modem.sendModemCommand(c.command);
        if (c.command != "ATS0=0") modem.readDialResult(now() + 30'000);
        EXPECT_EQ(p.s.modemLine, "0") << "the command's own reply";
        if (c.dialMs > 0) modem.hangUpModem();
        // The second ring comes 4 s after the modem is free again, more than
        // 8 s after the first when the dial kept the line busy.
        const std::int64_t freeMs = std::max(now(), callMs);
        peer.sendAt(freeMs + 4000, "2\r");
        EXPECT_TRUE(modem.modemInputWaiting());
        EXPECT_EQ(modem.waitingItemArrivalMs(), callMs);
        const Rings rings = modem.countRings();
        EXPECT_EQ(rings.count, 2);
        EXPECT_EQ(rings.callerId.number, "5551234");
        modem.drainModemInput();
        modem.arm(ErrorWindow::none);
    }
}

// The result of a dial line is the dial's own: a second copy of the last
// reply that comes a moment later is read out before the dial line goes,
// and the NO CARRIER that a modem sends some seconds after it confirmed a
// hang-up ends the call hung up, once (with its copy right after); a
// second NO CARRIER is the dial's.
TEST_F(ModemCommands, ADialLineGetsItsOwnResultNotALateOneOfTheCallBefore) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> lateNoCarrierMs;  // after the hang-up's OK
        std::string result;                         // what the dial line gets
        std::int64_t resultAfterMs;                 // after the dial line
    };
    const Case cases[] = {
        {"a NO CARRIER 3 s after the hang-up", {3000}, "0", 4000},
        {"that NO CARRIER sent twice", {3000, 3300}, "0", 4000},
        {"two NO CARRIER: the second is the dial's", {3000, 4000}, "3", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int64_t okMs = 0;
        peer.onLine = [&](const std::string& line, std::int64_t t) {
            if (line != "ATH") {
                if (c.result == "0") peer.sendAt(t + 4000, "0\r");
                return;
            }
            okMs = t + 100;
            peer.sendAt(okMs, "0\r");
            for (std::int64_t ms : c.lateNoCarrierMs) peer.sendAt(okMs + ms, "3\r");
        };
        modem.hangUpModem();
        modem.sendModemCommand("ATDT111;");
        modem.readDialResult(now() + 30'000);
        EXPECT_EQ(p.s.modemLine, c.result);
        EXPECT_EQ(now(), peer.writes.back().ms + c.resultAfterMs);
        p.waitUntil(now() + 5000);
        modem.drainModemInput();
    }
    // A reply sent twice, 300 ms apart, right before a dial line.
    peer.onLine = [&](const std::string& line, std::int64_t t) {
        if (line == "ATDT111;") return peer.sendAt(t + 1000, "7\r");
        peer.sendAt(t + 100, "0\r");
        peer.sendAt(t + 400, "0\r");
    };
    modem.sendModemCommand("ATS0=0");
    modem.sendModemCommand("ATDT111;");
    modem.readDialResult(now() + 30'000);
    EXPECT_EQ(p.s.modemLine, "7") << "the second copy is not the dial's result";
    // Once the modem answered a line written since the hang-up, a NO
    // CARRIER soon after is the next line's own result (the message line
    // after a dial in its own line).
    peer.onLine = [&](const std::string& line, std::int64_t t) {
        peer.sendAt(t + (line == "ATDT1#" ? 1000 : 100), line == "ATDT1#" ? "3\r" : "0\r");
    };
    modem.hangUpModem();
    modem.sendModemCommand("ATDT111;");
    modem.readDialResult(now() + 30'000);
    modem.sendModemCommand("ATDT1#");
    modem.readDialResult(now() + 30'000);
    EXPECT_EQ(p.s.modemLine, "3");
    EXPECT_EQ(now(), peer.writes.back().ms + 1000);
}

TEST_F(ModemCommands, TheLateNoCarrierOfTheCallHungUpDoesNotCutACallShort) {
    peer.onLine = [&](const std::string&, std::int64_t t) {
        peer.sendAt(t + 100, "0\r");
        peer.sendAt(t + 2500, "2\r");
        peer.sendAt(t + 4000, "3\r");  // the call hung up ends late
        peer.sendAt(t + 8500, "2\r");
    };
    modem.hangUpModem();
    EXPECT_EQ(modem.countRings().count, 2);
}

TEST_F(ModemCommands, RingsAreCountedInAnEightSecondWindowThatEachRingRestarts) {
    for (int i = 0; i < 4; ++i) peer.sendAt(start + 10 + i * 7900, i % 2 ? "\r\n2\r\n" : "2\r");
    peer.sendAt(start + 10 + 3 * 7900 + 8500, "2\r");  // too late: the next call's ring
    EXPECT_EQ(modem.countRings().count, 4);
    EXPECT_EQ(now(), start + 10 + 3 * 7900 + 8000);
    EXPECT_EQ(p.s.pickUpDeadline, now());
    EXPECT_EQ(modem.armed(), ErrorWindow::modemOffline);
}

TEST_F(ModemCommands, NoRingWithinTheWindowCountsZero) {
    EXPECT_EQ(modem.countRings().count, 0);
    EXPECT_EQ(now(), start + 8000);
}

TEST_F(ModemCommands, AnythingButRingWhileCountingIsAModemFailure) {
    for (const char* item : {"3", "0", "ATV0", "12"}) {
        modem.drainModemInput();
        modem.arm(ErrorWindow::none);
        peer.sendAt(now() + 10, "2\r");
        peer.sendAt(now() + 6010, std::string(item) + "\r");
        EXPECT_THROW(modem.countRings(), PlatformError) << item;
        EXPECT_EQ(modem.ringsSoFar().count, 1) << item;
        EXPECT_EQ(p.s.modemLine, item);
        EXPECT_EQ(modem.armed(), ErrorWindow::modemOffline);
    }
}

}  // namespace
}  // namespace telomira
