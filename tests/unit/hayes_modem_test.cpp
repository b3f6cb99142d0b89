// The Hayes modem emulator: command lines, results, rings, dialing, the
// scripted outcomes and faults, driven directly with virtual milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "sim/caller_id_block.h"
#include "sim/hayes_modem.h"

namespace telomira {
namespace {

struct Output {
    std::int64_t ms;
    std::string bytes;
};

// The program's side of the line.
struct Line {
    explicit Line(HayesTiming timing = {}) : modem(timing) {}

    void send(const std::string& text) { modem.fromProgram(text, now); }
    // Everything the modem says until endMs, with the time it came.
    std::vector<Output> collect(std::int64_t endMs) {
        std::vector<Output> out;
        for (std::int64_t t = modem.nextOutputMs(); t <= endMs; t = modem.nextOutputMs()) {
            now = std::max(now, t);
            std::string bytes = modem.toProgram(now);
            if (!bytes.empty()) out.push_back({now, bytes});
        }
        now = std::max(now, endMs);
        return out;
    }
    std::string said(std::int64_t durationMs) {
        std::string all;
        for (const auto& o : collect(now + durationMs)) all += o.bytes;
        return all;
    }
    // Numeric results, no echo, like after the program's initialisation.
    void initialise() {
        send("ATV0E0X2M1L1S7=15S11=70\r");
        said(1000);
    }
    // A dial that the modem answers with CONNECT: a data connection.
    void connect() {
        modem.queueDialOutcome(DialOutcome::connection());
        send("ATDT555@12#;H0\r");
        EXPECT_EQ(said(60'000), "1\r");
        EXPECT_TRUE(modem.inDataConnection());
    }

    HayesModem modem;
    std::int64_t now = 0;
};

TEST(HayesModem, PowersUpEchoingWithVerbalResults) {
    Line line;
    line.send("ATV0\r");
    std::vector<Output> out = line.collect(1000);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, "ATV0\r");  // the echo comes as the characters arrive
    EXPECT_EQ(out[0].ms, 0);
    EXPECT_EQ(out[1].bytes, "0\r");
    EXPECT_GT(out[1].ms, 0);

    // The init line is still echoed (E0 takes effect when the line runs), later lines not.
    line.send("ATV0E0X2M1L1S7=15S11=70\r");
    EXPECT_EQ(line.said(1000), "ATV0E0X2M1L1S7=15S11=70\r0\r");
    line.send("AT\r");
    EXPECT_EQ(line.said(1000), "0\r");
    EXPECT_FALSE(line.modem.echoOn());
    EXPECT_EQ(line.modem.registerValue(7), 15);
    EXPECT_EQ(line.modem.registerValue(11), 70);
    EXPECT_EQ(line.modem.resultSet(), 2);
    EXPECT_EQ(line.modem.speakerMode(), 1);
    EXPECT_EQ(line.modem.speakerVolume(), 1);
}

TEST(HayesModem, AnswersCommandLines) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"AT\r", "0\r"},
        {"ATX4M0L3\r", "0\r"},
        {"ATM3\r", "0\r"},
        {"ATX5\r", "4\r"},
        {"ATL4\r", "4\r"},
        {"ATE2\r", "4\r"},
        {"ATK\r", "4\r"},  // unknown command
        {"ATS\r", "4\r"},
        {"ATS7\r", "4\r"},  // neither = nor ?
        {"ATS100=1\r", "4\r"},
        {"ATS7=256\r", "4\r"},
        {"ATS7=99999999999\r", "4\r"},  // stays in range of int
        {"ATS7=30?\r", "4\r"},
        {"ATS8= 3\r", "0\r"},
        {"ATS8=3S8?\r", "003\r\n0\r"},
        {"ATV0E0X2M1L1S7=15S11=70&C1&D2\r", "0\r"},  // a custom text after the settings
        {"AT&Z\r", "4\r"},
        // Extended commands of voice modems run to the next ";" or the end.
        {"AT+VCID=1\r", "0\r"},
        {"AT#CID=1;S8=3;S8?\r", "003\r\n0\r"},
        {"ATS0=0+VCID=1;S8=4S8?\r", "004\r\n0\r"},
        {"AT+VCID=1S8=3\r", "4\r"},  // the value of +VCID is "1S8=3"
        {"AT+VCID=1;+VCID?\r", "1\r\n0\r"},
        {"AT+VCID=?\r", "0\r"},
        {"AT+FCLASS=8\r", "0\r"},
        {"AT+\r", "4\r"},
        {"AT;\r", "0\r"},
        {"at x1 m 0\r", "0\r"},  // any case, blanks ignored
        {"++ATH\r", "0\r"},      // what comes before AT is not for the modem
        {"hello\r", ""},         // no AT: no answer at all
        {"\r", ""},
        {"ATX9\b1\r", "0\r"},  // backspace takes back the 9
        {"AT\n\r", "0\r"},     // a line feed is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line;
        line.initialise();
        line.send(c.line);
        EXPECT_EQ(line.said(1000), c.reply);
    }
}

TEST(HayesModem, KeepsRegistersAndProfileChanges) {
    Line line;
    line.initialise();
    line.send("ATS8= 3S0=2\r");
    line.said(1000);
    EXPECT_EQ(line.modem.registerValue(8), 3);
    EXPECT_EQ(line.modem.registerValue(0), 2);
    // A failing command stops the line: what follows it is not executed.
    line.send("ATS8=5K S8=7\r");
    EXPECT_EQ(line.said(1000), "4\r");
    EXPECT_EQ(line.modem.registerValue(8), 5);
    // Z brings back the power-up profile.
    line.send("ATZ\r");
    EXPECT_EQ(line.said(1000), "\r\nOK\r\n");  // E0 still held while the line came
    EXPECT_TRUE(line.modem.echoOn());
    EXPECT_TRUE(line.modem.verbal());
    EXPECT_EQ(line.modem.registerValue(8), 2);
}

TEST(HayesModem, AnOverlongLineIsAnError) {
    Line line;
    line.initialise();
    line.send("AT" + std::string(HayesModem::maxLineLength, 'E') + "\r");
    EXPECT_EQ(line.said(1000), "4\r");
    line.send("AT\r");  // the next line is read normally
    EXPECT_EQ(line.said(1000), "0\r");
}

TEST(HayesModem, FramesResultsByMode) {
    struct Case {
        const char* setup;
        bool crLf;
        const char* line;
        const char* reply;
    };
    // clang-format off
    const Case cases[] = {
        {"ATE0\r", false, "AT\r", "\r\nOK\r\n"},
        {"ATE0\r", false, "ATK\r", "\r\nERROR\r\n"},
        {"ATE0V0\r", false, "AT\r", "0\r"},
        {"ATE0V0\r", true, "AT\r", "\r\n0\r\n"},
        {"ATE0V0\r", true, "ATK\r", "\r\n4\r\n"},
        {"ATE0Q1\r", false, "AT\r", ""},
        {"ATE0Q1\r", false, "ATK\r", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line;
        line.send(c.setup);
        line.said(1000);
        line.modem.setFramingCrLf(c.crLf);
        line.send(c.line);
        EXPECT_EQ(line.said(1000), c.reply);
    }
}

TEST(HayesModem, RingsEverySixSeconds) {
    Line line;
    line.initialise();
    line.modem.ring(3, 5000);
    std::vector<Output> out = line.collect(60'000);
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].bytes, "2\r");
        EXPECT_EQ(out[i].ms, 5000 + 6000 * static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(line.modem.ringsSent(), 3);

    line.send("ATV1\r");
    line.said(1000);
    line.modem.ring(1, line.now);
    EXPECT_EQ(line.said(1000), "\r\nRING\r\n");
}

TEST(HayesModem, DoesNotRingWhileOffHook) {
    Line line;
    line.initialise();
    line.send("ATH1\r");
    line.said(1000);
    line.modem.ring(2, line.now);
    EXPECT_EQ(line.said(20'000), "");
    EXPECT_EQ(line.modem.ringsMissed(), 2);
    line.send("ATH0\r");
    line.said(1000);
    line.modem.ring(1, line.now);
    EXPECT_EQ(line.said(1000), "2\r");
}

TEST(HayesModem, HangUpCancelsRingsToCome) {
    Line line;
    line.initialise();
    line.modem.ring(4, line.now);
    EXPECT_EQ(line.said(100), "2\r");
    line.modem.dropLine(line.now);
    EXPECT_EQ(line.said(60'000), "");
    EXPECT_EQ(line.modem.ringsSent(), 1);
}

// What the caller lives: its call answered by ATH1 while it rings, ended
// by ATH0 (or ATZ); a call that has stopped ringing is not answered.
TEST(HayesModem, GoingOffHookWhileACallRingsAnswersItAndOnHookEndsIt) {
    Line line;
    line.initialise();
    const std::string block = CallerIdBlock::of("1220", "1310", "5551234").text();
    line.modem.ring(4, 5000, block);
    EXPECT_EQ(line.said(8000), "2\r" + block);
    const std::int64_t offHookMs = line.now;
    line.send("ATH1\r");
    EXPECT_EQ(line.said(30'000), "0\r") << "the call rings no more";
    line.send("ATH0\r");
    EXPECT_EQ(line.said(1000), "0\r");
    ASSERT_EQ(line.modem.incomingCalls().size(), 1u);
    const IncomingCall& answered = line.modem.incomingCalls()[0];
    EXPECT_EQ(answered.firstMs, 5000);
    EXPECT_EQ(answered.lastRingMs, 5000 + 3 * 6000);
    EXPECT_EQ(answered.answeredMs, offHookMs);
    EXPECT_EQ(answered.endedMs, offHookMs + 30'000);
    EXPECT_EQ(line.modem.ringsSent(), 1);

    // Rung out: the caller has gone an interval after its last ring.
    line.modem.ring(1, line.now);
    line.said(6000);
    line.send("ATH1\r");
    line.said(1000);
    line.send("ATZ\r");
    line.said(1000);
    EXPECT_EQ(line.modem.incomingCalls()[1].answeredMs, -1);
    // Answered at its last moment, ended by ATZ.
    line.modem.ring(2, line.now);
    line.said(6000 + 5999);
    const std::int64_t answeredMs = line.now;
    line.send("ATH1\r");
    line.said(1000);
    line.send("ATZ\r");
    line.said(1000);
    EXPECT_EQ(line.modem.incomingCalls()[2].answeredMs, answeredMs);
    EXPECT_EQ(line.modem.incomingCalls()[2].endedMs, answeredMs + 1000);
}

TEST(HayesModem, SendsCallerIdBetweenTheFirstAndTheSecondRing) {
    Line line;
    line.initialise();
    const std::string block = CallerIdBlock::of("1220", "1310", "5551234", "SMITH, JOHN").text();
    EXPECT_EQ(block, "\r\nDATE = 1220\r\nTIME = 1310\r\nNMBR = 5551234\r\nNAME = SMITH, JOHN\r\n");
    line.modem.ring(3, 5000, block);
    std::vector<Output> out = line.collect(60'000);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].bytes, "2\r");
    // In the numeric mode too the block comes as text, in the first silence.
    EXPECT_EQ(out[1].bytes, block);
    EXPECT_EQ(out[1].ms, 7000);
    EXPECT_EQ(out[2].ms, 11000);
    EXPECT_EQ(line.modem.ringsSent(), 3);

    // On its own, before any ring.
    line.modem.sendCallerId(block, line.now + 100);
    EXPECT_EQ(line.said(1000), block);
    EXPECT_EQ(line.modem.ringsSent(), 3);
}

TEST(HayesModem, CallerIdIsNotHeardOffHookAndEndsWithTheLine) {
    Line line;
    line.initialise();
    const std::string block = CallerIdBlock::withheld("P").text();
    EXPECT_EQ(block, "\r\nNMBR = P\r\nNAME = P\r\n");
    line.send("ATH1\r");
    line.said(1000);
    line.modem.ring(2, line.now, block);
    EXPECT_EQ(line.said(20'000), "");
    EXPECT_EQ(line.modem.ringsMissed(), 2);
    line.send("ATH0\r");
    line.said(1000);
    line.modem.ring(2, line.now, block);
    EXPECT_EQ(line.said(100), "2\r");
    line.modem.dropLine(line.now);
    EXPECT_EQ(line.said(60'000), "");
}

TEST(HayesModem, CallerIdLinesWithoutBlanks) {
    CallerIdBlock block = CallerIdBlock::of("0704", "0005", "O");
    block.blanksAroundEquals = false;
    EXPECT_EQ(block.text(), "\r\nDATE=0704\r\nTIME=0005\r\nNMBR=O\r\n");
}

TEST(HayesModem, DialsThenAnswersOkAndHangsUp) {
    Line line;
    line.initialise();
    const std::int64_t start = line.now;
    line.send("ATDT123@3*14:05*2#;H0\r");
    EXPECT_EQ(line.said(3000), "");  // still dialing
    EXPECT_TRUE(line.modem.offHook());
    std::vector<Output> out = line.collect(line.now + 60'000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, "0\r");
    // '@' waits for the quiet answer before the message digits.
    EXPECT_GE(out[0].ms - start, HayesTiming{}.dialToneMs + HayesTiming{}.quietAnswerMs);
    EXPECT_FALSE(line.modem.offHook());
    ASSERT_EQ(line.modem.dialLines().size(), 1u);
    EXPECT_EQ(line.modem.dialLines()[0], "ATDT123@3*14:05*2#;H0");
}

// The time a dial takes follows the tone duration and the comma pause.
TEST(HayesModem, DialingTimeFollowsRegisters) {
    auto dialMs = [](const std::string& registers) {
        Line line;
        line.initialise();
        line.send("AT" + registers + "\r");
        line.said(1000);
        const std::int64_t start = line.now;
        line.send("ATDT5551234,9;\r");
        std::vector<Output> out = line.collect(line.now + 60'000);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? 0 : out[0].ms - start;
    };
    const std::int64_t base = dialMs("S11=50S8=2");
    EXPECT_EQ(dialMs("S11=100S8=2") - base, 8 * 2 * 50);  // 8 digits, tone and gap each
    EXPECT_EQ(dialMs("S11=50S8=5") - base, 3000);
}

TEST(HayesModem, ReportsTheScriptedOutcomeOfEachAttempt) {
    struct Case {
        const char* name;
        DialOutcome outcome;
        const char* dialLine;
        const char* reply;
    };
    const Case cases[] = {
        {"ok", DialOutcome::result(0), "ATDT123@45#;H0\r", "0\r"},
        {"no dial tone", DialOutcome::result(6), "ATDT123@45#;H0\r", "6\r"},
        {"busy", DialOutcome::result(7), "ATDT123@45#;H0\r", "7\r"},
        {"no answer", DialOutcome::result(8), "ATDT123@45#;H0\r", "8\r"},
        {"error", DialOutcome::result(4), "ATDT123@45#;H0\r", "4\r"},
        {"silent", DialOutcome::silence(), "ATDT123@45#;H0\r", ""},
        {"no carrier without ';'", DialOutcome::result(0), "ATDT123@45#\r", "3\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.initialise();
        line.modem.queueDialOutcome(c.outcome);
        line.send(c.dialLine);
        EXPECT_EQ(line.said(120'000), c.reply);
        EXPECT_FALSE(line.modem.offHook());
        // Back in command mode; the next attempt has no script and succeeds.
        line.send("AT\r");
        EXPECT_EQ(line.said(1000), "0\r");
        line.send("ATDT9;H0\r");
        EXPECT_EQ(line.said(60'000), "0\r");
    }
}

// A strict modem refuses the dial lines a strict V.250 interpreter refuses,
// before it goes off hook; the scripted outcome waits for a line it takes.
TEST(HayesModem, StrictModeRefusesDialLinesWithMoreThanDialCharacters) {
    struct Case {
        const char* line;
        bool strict;
        const char* reply;
        bool offHook;  // afterwards: a dial ending in ';' keeps the line
    };
    const Case cases[] = {
        {"ATDT123@1*23:04*4#;H0\r", true, "4\r", false},  // ':' and a command after ';'
        {"ATDT123@1*2304*4#;H0\r", true, "4\r", false},   // a command after ';'
        {"ATDT123@4815093/517/384#;\r", true, "4\r", false},
        {"ATDT1*13:01*2#\r", true, "4\r", false},
        {"ATDT123@1*2304*4#;\r", true, "0\r", true},
        {"ATDT123@1*2304*4#; \r", true, "0\r", true},      // blanks are nothing after ';'
        {"ATDT1*1301*2#\r", true, "3\r", false},           // no ';': NO CARRIER once S7 has run out
        {"ATDT123@1*23:04*4#;H0\r", false, "0\r", false},  // a lenient modem takes the full form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line;
        line.modem.setStrict(c.strict);
        line.initialise();
        line.modem.queueDialOutcome(DialOutcome::result(0));
        line.send(c.line);
        EXPECT_EQ(line.said(120'000), c.reply);
        EXPECT_EQ(line.modem.offHook(), c.offHook);
        EXPECT_EQ(line.modem.dialOutcomesQueued(), std::string(c.reply) == "4\r" ? 1u : 0u);
    }
}

TEST(HayesModem, StrictModeKeepsARegisterWhoseValueFollowsABlank) {
    struct Case {
        const char* line;
        bool strict;
        int s8;
    };
    const Case cases[] = {
        {"ATS8= 3\r", true, 2},
        {"ATS8=3\r", true, 3},
        {"AT S8=4 S7=9\r", true, 4},
        {"ATS8= 3\r", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line line;
        line.modem.setStrict(c.strict);
        line.initialise();
        line.send(c.line);
        EXPECT_EQ(line.said(1000), "0\r");
        EXPECT_EQ(line.modem.registerValue(8), c.s8);
    }
}

TEST(HayesModem, InstantTimingAnswersCommandsAndDialsAtOnce) {
    Line line(HayesTiming::instant());
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::result(0));
    line.modem.queueDialOutcome(DialOutcome::result(7));
    line.modem.queueDialOutcome(DialOutcome::result(8));
    for (const char* dial : {"ATDT123@1*13:01*,2#;H0\r", "ATDT123;\r", "ATDT123\r", "AT\r"}) {
        SCOPED_TRACE(dial);
        const std::int64_t sentMs = line.now;
        line.send(dial);
        const std::vector<Output> out = line.collect(line.now + 120'000);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].ms, sentMs);
    }
    // Rings keep the telephone's cadence.
    line.modem.ring(2, line.now);
    const std::vector<Output> rings = line.collect(line.now + 20'000);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1].ms - rings[0].ms, HayesTiming{}.ringIntervalMs);
}

// A dial that connects: every line is data for the far end until "+++" with
// more than a second of silence on either side; the call stays up until ATH.
TEST(HayesModem, ADataConnectionTakesLinesAsDataUntilTheEscape) {
    Line line;
    line.initialise();
    line.connect();
    line.send("ATH\r");
    line.send("ATV0E0X2M1L1S7=15S11=70\r");
    EXPECT_EQ(line.said(10'000), "");
    const auto& lines = line.modem.receivedLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].data);
    EXPECT_EQ(lines.back().text, "ATV0E0X2M1L1S7=15S11=70");
    EXPECT_TRUE(lines.back().data);

    line.send("+++");
    EXPECT_EQ(line.said(1000), "") << "the guard time after the escape has not passed in full";
    EXPECT_EQ(line.said(1), "0\r");
    EXPECT_FALSE(line.modem.inDataConnection());
    EXPECT_TRUE(line.modem.offHook()) << "the call is still up";
    line.send("ATH\r");
    EXPECT_EQ(line.said(1000), "0\r");
    EXPECT_FALSE(line.modem.offHook());
    EXPECT_FALSE(line.modem.receivedLines().back().data);
}

TEST(HayesModem, AnEscapeNeedsSilenceOnBothSides) {
    struct Case {
        const char* name;
        std::int64_t quietBeforeMs;
        const char* bytes;
        std::int64_t byteAfterMs;  // another byte this long after the escape, or -1
        bool escaped;
    };
    const Case cases[] = {
        {"silence on both sides", 1001, "+++", -1, true},
        {"data just before", 500, "+++", -1, false},
        {"data exactly one guard time before", 1000, "+++", -1, false},
        {"a byte within the guard time after", 1001, "+++", 500, false},
        {"a byte exactly one guard time after", 1001, "+++", 1000, false},
        {"a byte after the guard time", 1001, "+++", 1001, true},
        {"four escape characters", 1001, "++++", -1, false},
        {"another character among them", 1001, "+x+", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.initialise();
        line.connect();
        line.send("data");
        line.said(c.quietBeforeMs);
        line.send(c.bytes);
        if (c.byteAfterMs >= 0) {
            line.said(c.byteAfterMs);
            line.send("x");
        }
        line.said(5000);
        EXPECT_EQ(line.modem.inDataConnection(), !c.escaped);
    }
}

TEST(HayesModem, ALineDropEndsADataConnection) {
    Line line;
    line.initialise();
    line.connect();
    line.modem.dropLine(line.now);
    EXPECT_EQ(line.said(1000), "3\r");
    EXPECT_FALSE(line.modem.inDataConnection());
    EXPECT_FALSE(line.modem.offHook());
    line.send("AT\r");
    EXPECT_EQ(line.said(1000), "0\r");
}

// The far end's text reaches the program in data mode only; the escape
// and DCD do not depend on it.
TEST(HayesModem, TheFarEndTalksInDataModeAndTheCarrierStaysUntilTheCallEnds) {
    Line line;
    line.initialise();
    line.modem.setFarEndText("HELLO\r", 600, 1000);
    line.modem.queueDialOutcome(DialOutcome::connection());
    line.send("ATDT555;\r");
    const std::string connected = line.said(10'000);
    EXPECT_TRUE(connected.starts_with("1\rHELLO\rHELLO\r")) << connected;
    EXPECT_TRUE(line.modem.carrier(line.now));
    line.said(2000);
    line.send("+++");
    EXPECT_EQ(line.said(1001), "HELLO\r0\r") << "text of the far end until the escape took effect";
    EXPECT_EQ(line.said(5000), "") << "none in command mode";
    EXPECT_TRUE(line.modem.carrier(line.now)) << "the call is still up";
    line.send("ATH\r");
    EXPECT_EQ(line.said(1000), "0\r");
    EXPECT_FALSE(line.modem.carrier(line.now));
    EXPECT_EQ(line.said(5000), "");
}

// As iaxmodem in a data call: the dial gets no answer, nothing sent in the
// call is taken (no escape, no ATH); only the far end's hang-up ends it.
TEST(HayesModem, AHeldCallTakesNothingUntilTheFarEndHangsUp) {
    Line line;
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::heldCall(30'000));
    line.send("ATDT555;\r");
    EXPECT_EQ(line.said(10'000), "");
    EXPECT_TRUE(line.modem.inCall());
    line.send("+++");
    EXPECT_EQ(line.said(3000), "");
    line.send("ATH\r");
    EXPECT_EQ(line.said(1000), "");
    EXPECT_TRUE(line.modem.receivedLines().back().data);
    EXPECT_EQ(line.said(30'000), "3\r");
    EXPECT_FALSE(line.modem.inCall());
    EXPECT_FALSE(line.modem.offHook());
    line.send("AT\r");
    EXPECT_EQ(line.said(1000), "0\r");
}

// DTR dropped in a call does what &D says: nothing (&D0), command mode with
// the call kept (&D1), hang up (&D2, the factory setting; &D3 also resets).
TEST(HayesModem, DtrDroppedInACallDoesWhatAndDSays) {
    struct Case {
        const char* setting;
        std::string said;
        bool inCall, online;
    };
    const Case cases[] = {
        {"AT&D0\r", "", true, true},
        {"AT&D1\r", "0\r", true, false},
        {"AT&D2\r", "3\r", false, false},
        {"AT&D3\r", "3\r", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Line line;
        line.initialise();
        line.send(c.setting);
        line.said(1000);
        line.connect();
        line.modem.dataTerminalReady(false, line.now);
        line.modem.dataTerminalReady(true, line.now + 500);
        EXPECT_EQ(line.said(2000), c.said);
        EXPECT_EQ(line.modem.inCall(), c.inCall);
        EXPECT_EQ(line.modem.inDataConnection(), c.online);
        EXPECT_EQ(line.modem.dtrDrops(), 1);
        EXPECT_EQ(line.modem.verbal(), c.setting == std::string("AT&D3\r")) << "reset by &D3";
    }
}

TEST(HayesModem, GarbageEndsWithoutAnyResultCode) {
    Line line;
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::garbage());
    line.send("ATDT123;H0\r");
    const std::string reply = line.said(60'000);
    ASSERT_GE(reply.size(), 5u);
    EXPECT_EQ(reply.back(), '\r');
    const std::string body = reply.substr(0, reply.size() - 1);
    EXPECT_EQ(body.find_first_of("\r\n,"), std::string::npos);
    EXPECT_NE(body, "0");
}

// A refusal names one dial line: nothing of it is dialled, so the scripted
// outcome waits for the next line, and a line held off hook by the one
// before stays so.
TEST(HayesModem, RefusesTheDialLineScriptedAndTakesTheOthers) {
    Line line;
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::result(7));
    line.modem.refuseDialLine(1);
    line.send("ATDT5551234;\r");
    EXPECT_EQ(line.said(60'000), "4\r");
    EXPECT_FALSE(line.modem.offHook());
    line.send("ATDT5551234;\r");
    EXPECT_EQ(line.said(60'000), "7\r");
    line.modem.refuseDialLine(2);
    line.send("ATDT5551234;\r");
    EXPECT_EQ(line.said(60'000), "0\r");
    line.send("ATDT3*1405*2#;\r");
    EXPECT_EQ(line.said(60'000), "4\r");
    EXPECT_TRUE(line.modem.offHook());
    line.send("ATDT3*1405*2#;\r");
    EXPECT_EQ(line.said(60'000), "0\r");
    EXPECT_EQ(line.modem.dialLines().size(), 5u);
}

TEST(HayesModem, FailsOnTheFirstDialLineOfAnAttempt) {
    Line line;
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::result(0));
    line.modem.queueDialOutcome(DialOutcome::result(7));
    // Dial, mark-time tones, then the message without ';': one attempt.
    line.send("ATDT5551234;\r");
    EXPECT_EQ(line.said(60'000), "0\r");
    const std::int64_t markStart = line.now;
    line.send("ATDT1;\r");
    std::vector<Output> mark = line.collect(line.now + 60'000);
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0].bytes, "0\r");
    EXPECT_LT(mark[0].ms - markStart, HayesTiming{}.dialToneMs);  // already off-hook: no dial tone wait
    line.send("ATDT3*14:05*2#\r");
    EXPECT_EQ(line.said(60'000), "3\r");  // S7 ran out without a carrier
    EXPECT_FALSE(line.modem.offHook());
    // The second scripted outcome belongs to the next attempt.
    line.send("ATDT5551234;\r");
    EXPECT_EQ(line.said(60'000), "7\r");
    EXPECT_EQ(line.modem.dialLines().size(), 4u);
}

TEST(HayesModem, AnyCharacterStopsADial) {
    Line line;
    line.initialise();
    line.send("ATDT5551234@1#;H0\r");
    line.said(2000);
    line.send("ATH\r");
    EXPECT_EQ(line.said(60'000), "3\r");  // NO CARRIER; the rest "TH" is no command
    EXPECT_FALSE(line.modem.offHook());
    line.send("AT\r");
    EXPECT_EQ(line.said(1000), "0\r");
}

TEST(HayesModem, LosesTheDeviceWhenScripted) {
    SimClock clock;
    SimSerial serial(clock);
    HayesModem modem;
    modem.attachTo(serial);
    serial.open("COM2:1200,N,8,1");
    modem.queueDialOutcome(DialOutcome::lostDevice());
    serial.write("ATDT123;H0\r");
    clock.advanceTo(clock.monotonicMs() + 60'000);
    char buffer[64];
    serial.read(buffer, sizeof buffer);  // the loss comes due while reading
    EXPECT_TRUE(serial.deviceLost);
    EXPECT_THROW(serial.read(buffer, sizeof buffer), PlatformError);
}

TEST(HayesModem, SilentModemIgnoresEverything) {
    Line line;
    line.modem.goSilent(true);
    line.send("ATV0\r");
    line.modem.ring(2, line.now);
    EXPECT_EQ(line.said(20'000), "");
    ASSERT_EQ(line.modem.receivedLines().size(), 1u);  // still seen on the wire
    EXPECT_EQ(line.modem.receivedLines()[0].text, "ATV0");
    line.modem.goSilent(false);
    line.send("AT\r");
    EXPECT_EQ(line.said(1000), "AT\r\r\nOK\r\n");  // in the power-up state: ATV0 was never executed
}

TEST(HayesModem, BabblesWithoutEndingAnItem) {
    Line line;
    line.initialise();
    line.modem.babble(true, line.now);
    const std::string first = line.said(1000);
    const std::string second = line.said(1000);
    EXPECT_GE(first.size(), 100u);
    EXPECT_GE(second.size(), 100u);
    EXPECT_EQ((first + second).find_first_of("\r\n,"), std::string::npos);
    line.modem.babble(false, line.now);
    EXPECT_EQ(line.said(5000), "");
}

TEST(HayesModem, InputFlushedWhenThePortOpens) {
    Line line;
    line.initialise();
    line.modem.ring(2, line.now);
    line.now += 1000;  // the first RING came while the port was closed
    line.modem.connected(line.now);
    EXPECT_EQ(line.said(10'000), "2\r");
}

TEST(HayesModem, RecordsWhatItReceives) {
    Line line;
    line.send("ATV0\r");
    line.now = 2500;
    line.send("ATV0E0\rAT");
    line.now = 2600;
    line.send("H\r");
    const auto& lines = line.modem.receivedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "ATV0");
    EXPECT_EQ(lines[0].ms, 0);
    EXPECT_EQ(lines[1].text, "ATV0E0");
    EXPECT_EQ(lines[1].ms, 2500);
    EXPECT_EQ(lines[2].text, "ATH");
    EXPECT_EQ(lines[2].ms, 2600);
    EXPECT_EQ(line.modem.receivedBytes(), "ATV0\rATV0E0\rATH\r");
}

// Faults replay exactly from their seed.
TEST(HayesModem, FaultsFollowTheSeed) {
    auto run = [](std::uint64_t seed, double drop, double garble) {
        Line line;
        line.initialise();
        line.modem.enableFaults(FaultPlan{seed, drop, garble, true, false});
        line.modem.ring(20, line.now);
        return line.said(200'000);
    };
    std::string clean;
    for (int i = 0; i < 20; ++i) clean += "2\r";
    EXPECT_EQ(run(42, 0.0, 0.0), clean);
    const std::string a = run(42, 0.1, 0.1);
    EXPECT_NE(a, clean);
    EXPECT_EQ(a, run(42, 0.1, 0.1));
    EXPECT_NE(a, run(43, 0.1, 0.1));
    EXPECT_EQ(run(7, 1.0, 0.0), "");
    const std::string garbled = run(7, 0.0, 1.0);
    ASSERT_EQ(garbled.size(), 40u);  // nothing dropped
    for (std::size_t i = 0; i < garbled.size(); i += 2) EXPECT_NE(garbled.substr(i, 2), "2\r");
}

TEST(HayesModem, FaultsOnReceivedBytesGarbleCommands) {
    Line line;
    line.modem.enableFaults(FaultPlan{5, 0.0, 1.0, false, true});
    line.send("ATV0\r");
    EXPECT_NE(line.modem.receivedBytes(), "ATV0\r");
    EXPECT_EQ(line.modem.seed(), 5u);
}

// Two modes of modems seen in the field: an ATH that hangs up out of a call
// answered NO CARRIER and then OK at once, and a line whose settings after
// the S11 value are passed over silently.
TEST(HayesModem, ModesOfModemsSeenInTheField) {
    Line twice;
    twice.initialise();
    twice.modem.setHangUpAnsweredTwice(true);
    twice.send("ATH\r");
    EXPECT_EQ(twice.said(1000), "0\r") << "on hook: one answer";
    twice.send("ATDT555;\r");
    EXPECT_EQ(twice.said(60'000), "0\r");
    twice.send("ATH\r");
    const auto out = twice.collect(twice.now + 1000);
    ASSERT_EQ(out.size(), 1u) << "both results at once";
    EXPECT_EQ(out[0].bytes, "3\r0\r");
    EXPECT_FALSE(twice.modem.offHook());

    Line stops;
    stops.initialise();
    stops.modem.setStopsAtS11(true);
    stops.send("ATV0E0X2M1L1S7=15S11=60+VCID=1S8=3\r");
    EXPECT_EQ(stops.said(1000), "0\r");
    EXPECT_EQ(stops.modem.registerValue(11), 60);
    EXPECT_EQ(stops.modem.registerValue(8), 2);
    EXPECT_TRUE(stops.modem.extendedSettings().empty());
    stops.send("AT+VCID=1;S8=3\r");
    EXPECT_EQ(stops.said(1000), "0\r");
    EXPECT_EQ(stops.modem.registerValue(8), 3);
    EXPECT_EQ(stops.modem.extendedSettings().at("+VCID"), "1");
}

// CONNECT with a code of its own (a speed) opens a data connection too.
TEST(HayesModem, AConnectWithACodeOpensADataConnection) {
    Line line;
    line.initialise();
    line.modem.queueDialOutcome(DialOutcome::connection(17));
    line.send("ATDT555;\r");
    EXPECT_EQ(line.said(60'000), "17\r");
    EXPECT_TRUE(line.modem.inDataConnection());
}

TEST(HayesModem, ParsesOutcomeNames) {
    struct Case {
        const char* text;
        bool valid;
        DialOutcome::Kind kind;
        int code;
    };
    const Case cases[] = {
        {"0", true, DialOutcome::Kind::result, 0},
        {"7", true, DialOutcome::Kind::result, 7},
        {"8", true, DialOutcome::Kind::result, 8},
        {"silent", true, DialOutcome::Kind::silent, 0},
        {"garbage", true, DialOutcome::Kind::garbage, 0},
        {"lost", true, DialOutcome::Kind::deviceLost, 0},
        {"connect", true, DialOutcome::Kind::connect, 1},
        {"connect17", true, DialOutcome::Kind::connect, 17},
        {"connect0", false, {}, 0},
        {"connectx", false, {}, 0},
        {"held95", true, DialOutcome::Kind::held, 0},
        {"held", false, {}, 0},
        {"heldx", false, {}, 0},
        {"", false, {}, 0},
        {"-1", false, {}, 0},
        {"256", false, {}, 0},
        {"7x", false, {}, 0},
        {"99999999999", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = DialOutcome::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!parsed) continue;
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->code, c.code);
    }
    EXPECT_EQ(DialOutcome::parse("held95")->holdMs, 95'000);
}

}  // namespace
}  // namespace telomira
