// The script commands of the modem emulator's control socket and stdin.
#include <gtest/gtest.h>

#include <string>

#include "sim/modem_control.h"

namespace telomira {
namespace {

using Verb = ControlCommand::Verb;

// Each test hands a script line to parseControlCommand, which yields either a command or an error
// text. The first two check that result field by field in tables. The later parts pass the command
// on to applyToModem together with a HayesModem and a time, then read back what the modem says or
// holds. Time is only the millisecond number given to each call, so a six-second ring cadence
// takes no real waiting, and the times have to run forward.
TEST(ModemControl, ParsesCommandLines) {
    struct Case {
        const char* line;
        bool valid;
        Verb verb;
        // For "register" this holds the register number, so "register 8" gives 8. Verbs without a
        // number leave it at 1.
        int count;
        bool on;
        std::size_t outcomes;
    };
    // A ring count runs from 1 to 99 and defaults to 1. "babble" alone means on, while "silent",
    // "ath" and "s11stop" need their word. Verbs are matched in lower case only, and a trailing
    // carriage return is dropped. In the refused rows the last three fields are fillers that are
    // not compared.
    const Case cases[] = {
        {"ring 4", true, Verb::ring, 4, true, 0},
        {"  ring   99 ", true, Verb::ring, 99, true, 0},
        {"ring", true, Verb::ring, 1, true, 0},
        {"ring 0", false, {}, 0, false, 0},
        {"ring 100", false, {}, 0, false, 0},
        {"ring -1", false, {}, 0, false, 0},
        {"ring four", false, {}, 0, false, 0},
        {"ring 2 3", false, {}, 0, false, 0},
        {"result 7", true, Verb::result, 1, true, 1},
        {"result 7 7 0 silent garbage lost", true, Verb::result, 1, true, 6},
        {"result", false, {}, 0, false, 0},
        {"result busy", false, {}, 0, false, 0},
        {"result connect 0", true, Verb::result, 1, true, 2},
        {"register 8", true, Verb::registerValue, 8, true, 0},
        {"register", false, {}, 0, false, 0},
        {"register 100", false, {}, 0, false, 0},
        {"register S8", false, {}, 0, false, 0},
        {"silent on", true, Verb::silent, 1, true, 0},
        {"silent off", true, Verb::silent, 1, false, 0},
        {"silent", false, {}, 0, false, 0},
        {"silent maybe", false, {}, 0, false, 0},
        {"babble", true, Verb::babble, 1, true, 0},
        {"babble off", true, Verb::babble, 1, false, 0},
        {"result connect17 7", true, Verb::result, 1, true, 2},
        {"ath twice", true, Verb::athTwice, 1, true, 0},
        {"ath once", true, Verb::athTwice, 1, false, 0},
        {"ath", false, {}, 0, false, 0},
        {"s11stop on", true, Verb::s11Stop, 1, true, 0},
        {"s11stop off", true, Verb::s11Stop, 1, false, 0},
        {"s11stop", false, {}, 0, false, 0},
        {"hangup", true, Verb::hangup, 1, true, 0},
        {"hangup now", false, {}, 0, false, 0},
        {"lose", true, Verb::lose, 1, true, 0},
        {"back", true, Verb::back, 1, true, 0},
        {"status", true, Verb::status, 1, true, 0},
        {"quit\r", true, Verb::quit, 1, true, 0},
        {"", false, {}, 0, false, 0},
        {"RING 4", false, {}, 0, false, 0},
        {"reboot", false, {}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedControl parsed = parseControlCommand(c.line);
        // ASSERT leaves the whole test at the first mismatch, because the lines below dereference
        // the optional.
        ASSERT_EQ(parsed.command.has_value(), c.valid) << parsed.error;
        if (!c.valid) {
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        EXPECT_EQ(parsed.command->verb, c.verb);
        EXPECT_EQ(parsed.command->count, c.count);
        EXPECT_EQ(parsed.command->on, c.on);
        // Only the number of outcomes is compared: six words after "result" must give six entries.
        EXPECT_EQ(parsed.command->outcomes.size(), c.outcomes);
    }
}

TEST(ModemControl, RingsWithCallerId) {
    struct Case {
        const char* line;
        bool valid;
        int count;
        const char* number;
        const char* name;
    };
    // The count may be left out of a bare "ring" but not before "cid". "vcid none" is valid and
    // gives a caller ID with both fields empty, whereas "cid none" is refused.
    const Case cases[] = {
        {"ring 4 cid 5551234", true, 4, "5551234", ""},
        {"ring 2 cid 5551234 SMITH, JOHN", true, 2, "5551234", "SMITH, JOHN"},
        {"ring 3 private", true, 3, "P", "P"},
        {"ring 1 outofarea", true, 1, "O", "O"},
        {"ring 3 vcid 5551234 SMITH_JOHN", true, 3, "5551234", "SMITH_JOHN"},
        {"ring 2 vcid none", true, 2, "", ""},
        {"ring 2 cid none", false, 0, "", ""},
        {"ring 2 vcid", false, 0, "", ""},
        {"ring 4 cid", false, 0, "", ""},
        {"ring 4 cid 555-1234", false, 0, "", ""},
        {"ring 4 cid SMITH", false, 0, "", ""},
        {"ring 4 private now", false, 0, "", ""},
        {"ring 4 withheld", false, 0, "", ""},
        {"ring cid 5551234", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedControl parsed = parseControlCommand(c.line);
        ASSERT_EQ(parsed.command.has_value(), c.valid) << parsed.error;
        if (!c.valid) {
            EXPECT_NE(parsed.error.find("ring"), std::string::npos);
            continue;
        }
        EXPECT_EQ(parsed.command->count, c.count);
        ASSERT_TRUE(parsed.command->callerId.has_value());
        EXPECT_EQ(parsed.command->callerId->number, c.number);
        EXPECT_EQ(parsed.command->callerId->name, c.name);
    }
    // Without caller ID words the optional stays empty, unlike "vcid none", where it is set but
    // blank.
    EXPECT_FALSE(parseControlCommand("ring 4").command->callerId.has_value());

    // The block between the first and the second ring, or (vcid) before the
    // first, as a V.253 modem sends it.
    const std::pair<const char*, const char*> sent[] = {
        {"ring 2 cid 5551234 SMITH, JOHN",
         "2\r\r\nDATE = 1220\r\nTIME = 1310\r\nNMBR = 5551234\r\nNAME = SMITH, JOHN\r\n2\r"},
        {"ring 2 vcid 5551234 SMITH_JOHN",
         "DATE=1220\r\nTIME=1310\r\nNAME=SMITH_JOHN\r\nNMBR=5551234\r\nANID=<NONE>\r\nUSER=<NONE>\r\n"
         "PASS=<NONE>\r\nCDID=<NONE>\r\nNDID=<NONE>\r\n2\r2\r"},
        {"ring 1 vcid none",
         "DATE=1220\r\nTIME=1310\r\nNAME=<NONE>\r\nNMBR=<NONE>\r\nANID=<NONE>\r\nUSER=<NONE>\r\n"
         "PASS=<NONE>\r\nCDID=<NONE>\r\nNDID=<NONE>\r\n2\r"},
    };
    for (const auto& [line, bytes] : sent) {
        SCOPED_TRACE(line);
        HayesModem modem;
        modem.fromProgram("ATV0E0\r", 0);
        // Reads away the echo and the "0" that answer the setup line, so the comparison below sees
        // only what the ring command causes.
        modem.toProgram(1000);
        ControlCommand command = *parseControlCommand(line).command;
        // The script line carries no date or time, so fixed ones make the expected block exact.
        command.callerId->date = "1220";
        command.callerId->time = "1310";
        // rfind from position 0 tests for a prefix; a missing answer becomes "" and fails.
        EXPECT_EQ(applyToModem(command, modem, 1000).value_or("").rfind("ok ringing ", 0), 0u);
        EXPECT_EQ(modem.toProgram(7000), bytes);
    }
}

TEST(ModemControl, DrivesTheModem) {
    HayesModem modem;
    modem.fromProgram("ATV0E0\r", 0);
    modem.toProgram(1000);

    auto apply = [&](const char* line, std::int64_t now) {
        // One modem serves the whole test, so rings and queued outcomes add up from step to step.
        ParsedControl parsed = parseControlCommand(line);
        // EXPECT, since ASSERT's bare return would not compile in a lambda that returns a value.
        EXPECT_TRUE(parsed.command.has_value()) << line;
        return parsed.command ? applyToModem(*parsed.command, modem, now) : std::nullopt;
    };
    ASSERT_TRUE(apply("ring 2", 1000).has_value());
    // Rings come at 1000 and 1000 + 6000 = 7000, and output due exactly at the time of reading is
    // included.
    EXPECT_EQ(modem.toProgram(7000), "2\r2\r");
    EXPECT_EQ(modem.ringsSent(), 2);

    EXPECT_EQ(apply("register 11", 7000), "ok S11=95");
    ASSERT_TRUE(apply("result 8", 7000).has_value());
    // The outcome stays queued because no dial line is sent here to use it up.
    EXPECT_EQ(modem.dialOutcomesQueued(), 1u);
    ASSERT_TRUE(apply("silent on", 7000).has_value());
    EXPECT_TRUE(modem.silent());
    ASSERT_TRUE(apply("silent off", 7000).has_value());
    ASSERT_TRUE(apply("babble", 7000).has_value());
    EXPECT_TRUE(modem.babbling());
    ASSERT_TRUE(apply("babble off", 7000).has_value());
    EXPECT_FALSE(modem.babbling());

    // The device commands belong to the emulator's program, not to the modem.
    EXPECT_FALSE(apply("lose", 7000).has_value());
    EXPECT_FALSE(apply("quit", 7000).has_value());
    EXPECT_NE(modemStatus(modem).find("2 ring(s) sent"), std::string::npos);
}

}  // namespace
}  // namespace telomira
