// Caller-ID blocks during ring counting, through the whole program: the
// block belongs to the call whose rings are counted, whatever it holds (one
// call, every ring counted, no off-line report, what it said kept, shown,
// paged and in the events), while other text still sends the modem through
// the off-line recovery.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/caller_id.h"
#include "sim/caller_id_block.h"

namespace telomira::callstest {
namespace {

using Unavailable = CallerId::Unavailable;

const std::string offLine = "    Modem off line??? - Reinitializing";

CallerId expectedId(std::string number, std::string name, Unavailable why = Unavailable::no) {
    CallerId id;
    id.date = "0305";
    id.time = "1301";
    id.number = std::move(number);
    id.name = std::move(name);
    id.numberUnavailable = why;
    id.nameUnavailable = why;
    return id;
}

int initLines(const HayesModem& modem) {
    int count = 0;
    for (const ReceivedLine& line : modem.receivedLines()) count += line.text.starts_with("ATV0E0");
    return count;
}

// One call of `rings` rings from 13:01:10 and its page; the block (or the
// bytes) the test scripted come with it.
void expectOnePagedCall(CallRig& rig, long rings, const CallerId& id, const CallerId& idWhileWaiting,
                        const std::string& dialLine = {}) {
    const std::string usual = "ATDT111@1*13:01*" + std::to_string(rings) + "#;H0";
    EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{dialLine.empty() ? usual : dialLine, "ATH"}));
    // The ring window closed 8 seconds after the last ring, then the delay.
    EXPECT_EQ(rig.receivedAt("ATDT"), rig.at(13, 1, 10) + (rings - 1) * 6000 + 8000 + 105000);
    EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", rings, sentOk));
    EXPECT_EQ(rig.entries(),
              (std::vector<std::string>{entry(1, "13:01", afterRings(rings, sentOk)), entry(2, "13:05", waitingTail)}));
    EXPECT_EQ(rig.program.s.statusLine.find(offLine), std::string::npos);
    EXPECT_EQ(initLines(rig.modem), 1) << "the modem was initialised again";
    EXPECT_EQ(idWhileWaiting, id);
    EXPECT_EQ(rig.program.s.callerId, id);
}

// What the modem sent with a call: blocks as voice modems send them, ones
// damaged by line noise, one from a hostile modem.
struct BlockCase {
    const char* what;
    std::string bytes;
    HayesModem::CallerIdAt at;
    CallerId expected;
    std::string shown;       // beside the entry, as code page 437
    std::string callerPart;  // of the page, with --page-caller-id
    std::string eventJson;   // the caller's fields of the call event, UTF-8
};

std::string voiceModemBlock(const std::string& number, const std::string& name) {
    CallerIdBlock block = CallerIdBlock::of("0305", "1301", number, name);
    block.voiceModemShape = true;
    return block.text();
}

// Thousands of lines of the caller-ID shape, the real block at their end
// (within what the channel keeps: beyond it bytes are lost as at any flood).
std::string hostileBlock() {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "X" + std::to_string(i) + "=<NONE>\r\n";
    for (int i = 0; i < 300; ++i) text += "NAME=" + std::to_string(i) + ",B,B," + std::string(40, 'B') + "\r\n";
    return text + voiceModemBlock("5551234", "SMITH_JOHN");
}

std::vector<BlockCase> blockCases() {
    using At = HayesModem::CallerIdAt;
    const std::string wideNumber = "555123456789012345";  // 18 digits, 17 columns of room
    const std::string longName = std::string(251, 'A') + "NMBR=5559999" + std::string(2737, 'B');
    return {
        {"between the first and the second ring, \"TAG = value\"",
         CallerIdBlock::of("0305", "1301", "5551234", "SMITH, JOHN").text(), At::afterFirstRing,
         expectedId("5551234", "SMITH, JOHN"), "5551234", "5551234*", R"("caller":"5551234","name":"SMITH, JOHN")"},
        {"a V.253 modem's block before the first RING, its other tags passed over",
         voiceModemBlock("5551234", "SMITH_JOHN"), At::first, expectedId("5551234", "SMITH_JOHN"), "5551234",
         "5551234*", R"("caller":"5551234","name":"SMITH_JOHN")"},
        {"<NONE> for number and name", voiceModemBlock("", ""), At::first, expectedId("", ""), "", "", ""},
        {"a bell and control bytes inside the values",
         "\r\nDATE=0305\r\nTIME=1301\r\nNMBR=555\a1234\r\nNAME=SMITH\x01\x7f JOHN\r\n", At::first,
         expectedId("5551234", "SMITH JOHN"), "5551234", "5551234*", R"("caller":"5551234","name":"SMITH JOHN")"},
        {"a letter in the number: the number dropped, the name kept",
         "\r\nDATE=0305\r\nTIME=1301\r\nNMBR=55512Z4\r\nNAME=DOE JANE\r\n", At::first, expectedId("", "DOE JANE"),
         "DOE JANE", "", R"("name":"DOE JANE")"},
        {"a number written with brackets and a dash", "\r\nDATE=0305\r\nTIME=1301\r\nNMBR=(555)123-4567\r\n", At::first,
         expectedId("5551234567", ""), "5551234567", "5551234567*", R"("caller":"5551234567")"},
        {"a Latin-1 name", voiceModemBlock("", "M\xFCLLER Jos\xE9"), At::first, expectedId("", "M\xFCLLER Jos\xE9"),
         "M\x81LLER Jos\x82", "", "\"name\":\"M\xC3\xBCLLER Jos\xC3\xA9\""},
        {"a UTF-8 name, as a VoIP network sends it", voiceModemBlock("5551234", "M\xC3\x9CLLER Jos\xC3\xA9"), At::first,
         expectedId("5551234", "M\xC3\x9CLLER Jos\xC3\xA9"), "5551234", "5551234*",
         "\"caller\":\"5551234\",\"name\":\"M\xC3\x9CLLER Jos\xC3\xA9\""},
        {"a UTF-8 name alone, shown in code page 437", voiceModemBlock("", "M\xC3\x9CLLER Jos\xC3\xA9"), At::first,
         expectedId("", "M\xC3\x9CLLER Jos\xC3\xA9"), "M\x9ALLER Jos\x82", "",
         "\"name\":\"M\xC3\x9CLLER Jos\xC3\xA9\""},
        {"a name of 3,000 bytes whose bytes past 256 read like a number", voiceModemBlock("5551234", longName),
         At::first, expectedId("5551234", longName), "5551234", "5551234*",
         R"("caller":"5551234","name":")" + longName + "\""},
        {"a number wider than the room: cut on the screen, whole in the page", voiceModemBlock(wideNumber, ""),
         At::first, expectedId(wideNumber, ""), wideNumber.substr(0, 17), wideNumber + "*",
         "\"caller\":\"" + wideNumber + "\""},
        {"a hostile modem's thousands of lines", hostileBlock(), At::first, expectedId("5551234", "SMITH_JOHN"),
         "5551234", "5551234*", R"("caller":"5551234","name":"SMITH_JOHN")"},
    };
}

TEST(CallerIdScenario, EveryBlockBelongsToItsCallWhateverItHolds) {
    for (const BlockCase& c : blockCases()) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.program.options.pageCallerId = true;
        rig.program.options.eventsFile = "events.jsonl";
        rig.writeFiles({1});
        rig.modem.ring(4, rig.at(13, 1, 10), c.bytes, c.at);
        CallerId whileWaiting;
        std::string rowWhileWaiting;
        rig.probeAt(13, 2, 0, [&] {
            whileWaiting = rig.program.s.callerId;
            rowWhileWaiting = rig.program.screen.text(8);
        });
        rig.runUntil(13, 5);
        EXPECT_EQ(rig.modem.ringsSent(), 4);
        expectOnePagedCall(rig, 4, c.expected, whileWaiting, "ATDT111@1*" + c.callerPart + "13:01*4#;H0");
        EXPECT_EQ(rowWhileWaiting.substr(63), (c.shown + std::string(17, ' ')).substr(0, 17));
        const std::string callEvent =
            R"("event":"call","call":1,"rings":4)" + (c.eventJson.empty() ? std::string() : "," + c.eventJson) + "}\n";
        EXPECT_NE(rig.sim.eventsFile.files["events.jsonl"].find(callEvent), std::string::npos) << callEvent;
    }
}

TEST_F(CallScenario, CallerIdLinesWithoutEndDoNotHoldTheRingCount) {
    // A line every 10 ms from the first ring until just before the window
    // closes: it still closes 8 seconds after the last RING, the call keeps
    // its rings.
    writeFiles({1});
    ringAt(4, 13, 1, 10);
    for (std::int64_t ms = 0; ms < 25000; ms += 10)
        modem.sendCallerId("NAME=" + std::to_string(ms) + "\r\nQ" + std::to_string(ms) + "=<NONE>\r\n",
                           at(13, 1, 10) + ms + 5);
    CallerId lastSaid, whileWaiting;
    lastSaid.name = "24990";
    probeAt(13, 2, 0, [&] { whileWaiting = program.s.callerId; });
    runUntil(13, 5);
    expectOnePagedCall(*this, 4, lastSaid, whileWaiting);
}

TEST(CallerIdScenario, ABlockThatComesFirstEndsTheWaitAndStillBelongsToTheCall) {
    // Some modems send the block before the first RING; on others the first
    // RING is lost and the block is the first line of the call.
    struct Case {
        const char* what;
        std::int64_t blockAfterMs;  // from 13:01:10
        int rings;                  // from 13:01:10 + 3 s
    };
    for (const Case c : {Case{"before the first ring", 0, 3}, Case{"first ring lost", 2000, 2}}) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.writeFiles({1});
        rig.modem.sendCallerId(CallerIdBlock::of("0305", "1301", "5551234").text(), rig.at(13, 1, 10) + c.blockAfterMs);
        rig.modem.ring(c.rings, rig.at(13, 1, 13));
        std::vector<std::string> checking;
        rig.probeAt(13, 1, 12, [&] { checking = rig.entries(); });
        rig.runUntil(13, 5);
        if (c.blockAfterMs == 0) {
            EXPECT_EQ(checking, (std::vector<std::string>{entry(1, "13:01", "    Checking")}));
        }
        EXPECT_EQ(rig.dialogue(),
                  (std::vector<std::string>{"ATDT111@1*13:01*" + std::to_string(c.rings) + "#;H0", "ATH"}));
        EXPECT_EQ(rig.receivedAt("ATDT"), rig.at(13, 1, 13) + (c.rings - 1) * 6000 + 8000 + 105000);
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", c.rings, sentOk));
        EXPECT_EQ(rig.program.s.statusLine.find(offLine), std::string::npos);
        EXPECT_EQ(rig.program.s.callerId, expectedId("5551234", ""));
    }
}

TEST_F(CallScenario, ANameWhoseRestArrivesLaterIsStillReadWhole) {
    writeFiles({1});
    ringAt(3, 13, 1, 10);
    // The item ends at the comma before the rest of the line is there.
    modem.sendCallerId("\r\nDATE = 0305\r\nTIME = 1301\r\nNMBR = 5551234\r\nNAME = SMITH,", at(13, 1, 12));
    modem.sendCallerId(" JOHN\r\n", at(13, 1, 12) + 300);
    runUntil(13, 5);
    expectOnePagedCall(*this, 3, expectedId("5551234", "SMITH, JOHN"), expectedId("5551234", "SMITH, JOHN"));
}

TEST_F(CallScenario, AnEntryClosedOffLineKeepsTheCallerOutOfARowWithNoRoomForIt) {
    // The off-line text ends in column 75: the number would not fit after it.
    writeFiles({1});
    modem.ring(2, at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234").text());
    std::string beside, closed;
    probeAt(13, 1, 40, [&] { beside = program.screen.text(8, 64, 17); });
    probeAt(13, 2, 0, [&] { sim.serial.deviceLost = true; });
    probeAt(13, 2, 5, [&] { closed = program.screen.text(8); });
    probeAt(13, 2, 10, [&] { sim.serial.deviceLost = false; });
    runUntil(13, 5);
    EXPECT_EQ(beside, "5551234          ");
    const std::string entryText = entry(1, "13:01", afterRings(2, offLine));
    EXPECT_EQ(closed, entryText + std::string(80 - entryText.size(), ' '));
}

TEST_F(CallScenario, AOneRingCallWithCallerIdIsNotTakenForThePickUpCallBack) {
    // The block after the only ring is read while the rings are counted, so
    // the pick-up window that follows finds the line quiet.
    config.pickUpMode = 2;
    writeFiles({1});
    modem.ring(1, at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234").text());
    runUntil(13, 5);
    EXPECT_EQ(receivedAt("ATDT"), at(13, 1, 10) + 8000 + 25000 + 105000);
    EXPECT_EQ(log(), callLine(1, "13:01", 1, sentOk));
    EXPECT_EQ(program.s.callerId, expectedId("5551234", ""));
}

TEST_F(CallScenario, ACallJoiningTheCycleKeepsItsOwnCallerId) {
    writeFiles({1});
    modem.ring(2, at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234").text());
    modem.ring(3, at(13, 2, 0), CallerIdBlock::of("0305", "1302", "5559876", "DOE JANE").text());
    runUntil(13, 6);
    // Two calls, five rings, one page; each block was part of its call.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@2*13:02*5#;H0", "ATH"}));
    EXPECT_EQ(log(), callLine(1, "13:01", 2, "Processing Another Call") + callLine(2, "13:02", 3, sentOk));
    EXPECT_EQ(program.s.statusLine.find(offLine), std::string::npos);
    CallerId second = expectedId("5559876", "DOE JANE");
    second.time = "1302";
    EXPECT_EQ(program.s.callerId, second);
}

TEST(CallerIdScenario, ACallWithoutCallerIdKeepsNothingOfAnEarlierBlock) {
    for (const bool simulated : {false, true}) {
        SCOPED_TRACE(simulated ? "a simulated call" : "a call without caller ID");
        CallRig rig;
        rig.writeFiles({1});
        rig.modem.ring(2, rig.at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234", "SMITH JOHN").text());
        if (simulated) {
            rig.sim.keys.at(rig.at(13, 6, 10), ScriptedKeys::functionKey(5));
        } else {
            rig.ringAt(2, 13, 6, 10);
        }
        CallerId first, second = expectedId("-", "-");
        rig.probeAt(13, 2, 0, [&] { first = rig.program.s.callerId; });
        rig.probeAt(13, 6, 30, [&] { second = rig.program.s.callerId; });
        rig.runUntil(13, 10);
        EXPECT_EQ(first, expectedId("5551234", "SMITH JOHN"));
        EXPECT_TRUE(second.empty());
        EXPECT_EQ(rig.dialogue().size(), 4u);
    }
}

TEST(CallerIdScenario, OtherTextWhileRingsAreCountedIsStillAModemFailure) {
    const char* const garbage[] = {
        "\r\nXQ#r!!Lp\r\n",                     // noise
        "\r\nCONNECT 1200\r\n",                 // a result that is not RING
        "\r\ndate = 1220\r\n",                  // not a caller-ID tag
        "\r\nNMBR = 5551234\r\nTIMX 1301\r\n",  // a good line, then a damaged one
    };
    for (const char* text : garbage) {
        SCOPED_TRACE(text);
        CallRig rig;
        rig.writeFiles({1});
        rig.ringAt(1, 13, 1, 10);
        rig.modem.sendCallerId(text, rig.at(13, 1, 12));
        rig.runUntil(13, 5);
        EXPECT_TRUE(rig.dialogue().empty());
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 1, "Modem off Line ??? - Reinitializing"));
        const auto e = rig.entries();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0], entry(1, "13:01", "    Checking" + offLine));
        EXPECT_EQ(initLines(rig.modem), 2);
    }
}

}  // namespace
}  // namespace telomira::callstest
