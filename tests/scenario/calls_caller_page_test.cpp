// The caller of a call on the screen and in the page: the caller's number
// (or why it was withheld) beside the call's entry whenever a caller-ID
// block came, and with --page-caller-id the caller's digits as one more part
// of the message, right after the call number; in every dial form (strict,
// split into pieces, sent after dialing).
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "sim/caller_id_block.h"

namespace telomira::callstest {
namespace {

// Every block carries the time 13:01, even the one that comes with a call rung at 13:02 in the
// cycle test below. That entry still shows 13:02, so the entry's time is not taken from the block.
CallerIdBlock block(std::string number, std::string name = {}) {
    return CallerIdBlock::of("0305", "1301", std::move(number), std::move(name));
}

CallerIdBlock withheld(const char* marker) {
    CallerIdBlock b = CallerIdBlock::withheld(marker);
    b.date = "0305";
    b.time = "1301";
    return b;
}

// A row of the screen: the entry's text, then the caller from column 64.
std::string rowWith(const std::string& entryText, const std::string& caller) {
    // Columns count from 1 and string indexes from 0, so padding to 63 characters puts the caller
    // at column 64. The last resize leaves it 17 columns: "5551234" fills 64 to 70 and ten spaces
    // follow. Both resizes also cut, so a longer entry or caller would lose its end here.
    std::string row = entryText;
    row.resize(63, ' ');
    row += caller;
    row.resize(80, ' ');
    return row;
}

TEST(CallerOnScreen, TheCallerStandsBesideTheCallsEntryOnlyWhenTheModemSaidWhoCalled) {
    struct Case {
        const char* what;
        std::optional<CallerIdBlock> block;
        std::string shown;
    };
    // Built field by field so that the number stays unset; only then does the name take the
    // number's place beside the entry.
    CallerIdBlock nameOnly;
    nameOnly.date = "0305";
    nameOnly.name = "SMITH, JOHN";
    // clang-format off
    const Case cases[] = {
        {"a number", block("5551234", "SMITH, JOHN"), "5551234"},
        {"a private caller", withheld("P"), "Private"},
        {"out of the area", withheld("O"), "Out of Area"},
        {"a name only", nameOnly, "SMITH, JOHN"},
        {"no caller ID: the row as ever", std::nullopt, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.writeFiles({1});
        rig.modem.ring(4, rig.at(13, 1, 10), c.block ? c.block->text() : std::string());
        std::string whileWaiting;
        // Four rings 6 seconds apart end at 13:01:28; the ring window adds 8 seconds and the delay
        // 105, so dialing starts at 13:03:21. A look at 13:02 therefore finds the call still
        // waiting, and 13:05 finds it sent.
        rig.probeAt(13, 2, 0, [&] { whileWaiting = rig.program.screen.text(8); });
        rig.runUntil(13, 5);
        EXPECT_EQ(whileWaiting, rowWith(entry(1, "13:01", afterRings(4, "Waiting to Dial          ")), c.shown));
        EXPECT_EQ(rig.program.screen.text(8), rowWith(entry(1, "13:01", afterRings(4, sentOk)), c.shown));
        // The entry opened for the next call must start without a caller, or it would seem to come
        // from the last one.
        EXPECT_EQ(rig.program.screen.text(9), rowWith(entry(2, "13:05", waitingTail), ""));
        // The entry itself is what it is without caller ID: nothing of the
        // caller takes part in the cuts of the status text.
        EXPECT_EQ(rig.entries(),
                  (std::vector<std::string>{entry(1, "13:01", afterRings(4, sentOk)), entry(2, "13:05", waitingTail)}));
        // The low four bits of the attribute are the text colour. With no caller shown there is
        // nothing in column 64 whose colour matters.
        if (!c.shown.empty()) {
            EXPECT_EQ(rig.program.screen.attributeAt(8, 64) & 0x0F, 11) << "light cyan";
        }
    }
}

TEST_F(CallScenario, EachCallOfACycleKeepsItsOwnCallerOnItsRow) {
    writeFiles({1});
    modem.ring(2, at(13, 1, 10), block("5551234").text());
    // This call comes in before the first one's page is due at 13:03:09, so it joins the cycle and
    // closes the first entry. Its block has a name too, but the row shows the number.
    modem.ring(3, at(13, 2, 0), block("5559876", "DOE JANE").text());
    runUntil(13, 6);
    EXPECT_EQ(program.screen.text(8), rowWith(entry(1, "13:01", afterRings(2, "Processing Another Call")), "5551234"));
    EXPECT_EQ(program.screen.text(9), rowWith(entry(2, "13:02", afterRings(3, sentOk)), "5559876"));
}

TEST(CallerInThePage, TheCallersDigitsFollowTheCallNumberWhenAsked) {
    struct Case {
        const char* what;
        bool option;
        std::optional<CallerIdBlock> block;
        Int sendCallNumber, sendTimeOfCall, callNumberMode;
        const char* dialLine;
    };
    // The caller's part is its digits and a star, placed before the time, or before the ring count
    // when the time is left out. "1-555-123 4567" becomes "15551234567*": dashes and space go. A
    // name never gets into the page, and a withheld number adds neither digits nor a star.
    const Case cases[] = {
        {"option off", false, block("5551234"), 2, 2, 6, "ATDT111@1*13:01*4#;H0"},
        {"the usual message", true, block("5551234", "SMITH, JOHN"), 2, 2, 6, "ATDT111@1*5551234*13:01*4#;H0"},
        {"digits only", true, block("1-555-123 4567"), 2, 2, 6, "ATDT111@1*15551234567*13:01*4#;H0"},
        {"no time of call: a star ends the part", true, block("5551234"), 2, 1, 6, "ATDT111@1*5551234*4#;H0"},
        {"no call number", true, block("5551234"), 1, 2, 6, "ATDT111@*5551234*13:01*4#;H0"},
        {"the call number as tones", true, block("5551234"), 2, 2, 7, "ATDT111@,3/*5551234*13:01*4#;H0"},
        {"a private caller: left out", true, withheld("P"), 2, 2, 6, "ATDT111@1*13:01*4#;H0"},
        {"out of the area: left out", true, withheld("O"), 2, 2, 6, "ATDT111@1*13:01*4#;H0"},
        {"no caller ID: left out", true, std::nullopt, 2, 2, 6, "ATDT111@1*13:01*4#;H0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        rig.program.options.pageCallerId = c.option;
        rig.config.sendCallNumber = c.sendCallNumber;
        rig.config.sendTimeOfCall = c.sendTimeOfCall;
        rig.config.callNumberMode = c.callNumberMode;
        rig.writeFiles({1});
        rig.modem.ring(4, rig.at(13, 1, 10), c.block ? c.block->text() : std::string());
        rig.runUntil(13, 5);
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{c.dialLine, "ATH"}));
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:01", 4, sentOk));
    }
}

TEST_F(CallScenario, TheCallersDigitsReachAStrictModemAndALaterCallWithoutCallerIdHasNone) {
    program.options.pageCallerId = true;
    modem.setStrict(true);
    writeFiles({1});
    modem.ring(2, at(13, 1, 10), block("5551234").text());
    ringAt(3, 13, 6, 10);
    runUntil(13, 12);
    // The strict modem gets the first page twice: the usual line, then one without the colon in
    // the time and without H0, with the caller in both. The second call goes out in the strict
    // form at once, and since it rang without a block, nothing of 5551234 may remain in it.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111@1*5551234*13:01*2#;H0", "ATDT111@1*5551234*1301*2#;",
                                                    "ATH", "ATDT111@2*1306*3#;", "ATH"}));
}

TEST_F(CallScenario, ALongMessageWithTheCallerIsSentInPiecesThatCarryItAll) {
    program.options.pageCallerId = true;
    config.sendPrivateCode = 2;  // 4815093/517/384
    writeFiles({1});
    modem.ring(4, at(13, 1, 10), block("18005551234").text());
    runUntil(13, 6);
    std::vector<std::string> pieces = dialogue();
    // At least two pieces and the closing ATH; the check also keeps back() and pop_back() off an
    // empty list.
    ASSERT_GE(pieces.size(), 3u);
    ASSERT_EQ(pieces.back(), "ATH");
    pieces.pop_back();
    std::string dialled;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]);
        EXPECT_LE(pieces[i].size(), 40u);
        ASSERT_TRUE(pieces[i].starts_with("ATDT"));
        // Only the last piece may end in H0, which hangs up; an earlier one must leave the line
        // open for the rest of the message.
        const std::string ending = i + 1 == pieces.size() ? ";H0" : ";";
        ASSERT_TRUE(pieces[i].ends_with(ending));
        dialled += pieces[i].substr(4, pieces[i].size() - 4 - ending.size());
    }
    // On one line this would take 48 characters with ATDT and ;H0, over the 40 allowed, so it has
    // to be split. The private code runs straight into call number 1, hence "3841*" before the
    // caller.
    EXPECT_EQ(dialled, "111@4815093/517/3841*18005551234*13:01*4#");
    EXPECT_EQ(log(), callLine(1, "13:01", 4, sentOk));
}

TEST_F(CallScenario, APageSentAgainAfterAModemFaultStillCarriesTheCaller) {
    program.options.pageCallerId = true;
    writeFiles({1});
    // The first dial gets no answer, so the page is sent a second time; the whole message must be
    // the same, and ATH follows only the second.
    modem.queueDialOutcome(DialOutcome::silence());
    modem.ring(2, at(13, 1, 10), block("5551234").text());
    runUntil(13, 8);
    const std::string message = "ATDT111@1*5551234*13:01*2#;H0";
    EXPECT_EQ(dialogue(), (std::vector<std::string>{message, message, "ATH"}));
}

TEST_F(CallScenario, TheCallerGoesWithTheDigitsSentAfterDialing) {
    program.options.pageCallerId = true;
    config.messageStartMode = 4;
    writeFiles({1});
    modem.ring(4, at(13, 1, 10), block("5551234").text());
    runUntil(13, 6);
    // The pager's number is dialed alone, and the message follows in a second ATDT without the
    // "@"; the caller belongs to that second line.
    EXPECT_EQ(dialogue(), (std::vector<std::string>{"ATDT111;", "ATDT1*5551234*13:01*4#", "ATH"}));
}

}  // namespace
}  // namespace telomira::callstest
