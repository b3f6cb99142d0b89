// The message digits of a call and the split of long dial commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/station.h"
#include "calls/cycle_texts.h"
#include "calls/dial_command.h"
#include "core/program.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

// The dial string the pieces carry together: each piece without its
// "ATDT", every piece but the last without its closing ";".
std::string reassembled(const std::vector<std::string>& pieces) {
    // For example, "ATDT1,;" and "ATDT;H0" give "ATDT1,;H0": the last piece keeps its ending
    // because that belongs to the command itself.
    std::string whole = "ATDT";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // substr throws for a piece under four characters, and pop_back needs a body that isn't
        // empty, so every piece but the last must have at least five.
        std::string body = pieces[i].substr(4);
        if (i + 1 < pieces.size()) body.pop_back();
        whole += body;
    }
    return whole;
}

struct SplitCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string command;
    // May be zero or negative; the split then works with the smallest usable length.
    long limit;
    std::vector<std::string> expected;  // empty: only the rules are checked
};

class SplitDialCommand : public ::testing::TestWithParam<SplitCase> {};

// Compares the exact pieces where the table gives them, then checks the general rules for every
// case, so rows with long input need no pieces written out.
TEST_P(SplitDialCommand, PiecesKeepTheRulesAndCarryTheWholeCommand) {
    const SplitCase& c = GetParam();
    const std::vector<std::string> pieces = splitDialCommand(c.command, c.limit);
    if (!c.expected.empty()) {
        EXPECT_EQ(pieces, c.expected);
    }
    // The checks further down use the first and last piece, so an empty result must end the test
    // here.
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(reassembled(pieces), c.command);
    const bool hangsUp = c.command.ends_with(";H0");
    // The least room is "ATDT", one dial character and the ending: 8 with ";H0", 6 with ";". A
    // negative limit is set to 0 first, since converted to size_t it would become huge.
    const std::size_t room = std::max<std::size_t>(c.limit > 0 ? c.limit : 0, hangsUp ? 8 : 6);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]);
        EXPECT_LE(pieces[i].size(), room);
        EXPECT_TRUE(pieces[i].starts_with("ATDT"));
        if (i + 1 < pieces.size()) {
            EXPECT_TRUE(pieces[i].ends_with(";"));
            // Holds for all but the last piece, which may be just "ATDT;H0" when the first piece
            // took everything up to a closing comma.
            EXPECT_GT(pieces[i].size(), 5u) << "a piece carries at least one dial character";
        }
    }
    if (pieces.size() > 1) {
        // The first piece ends at the first comma when that comma fits in it.
        const std::size_t comma = c.command.find(',');
        // A piece ending at the comma has comma + 1 characters plus its ";". In "ATDT1,234..." the
        // comma is at index 5, so the piece takes 7.
        if (comma != std::string::npos && comma + 2 <= room) {
            EXPECT_EQ(pieces[0], c.command.substr(0, comma + 1) + ";");
        }
        EXPECT_EQ(pieces.back().ends_with(";H0"), hangsUp);
    }
}

// Fifty digits, more than one piece of 40 can hold.
const std::string longDigits = "12345678901234567890123456789012345678901234567890";

// A cut must leave a dial character for the ending. In the lastPiece row 35 digits remain after
// the comma: with ";H0" they need 42 places, too many for 40, yet with a plain ";" they would just
// fit and leave nothing for the last piece. So 34 go out and the 6 travels with ";H0". In the same
// way, limit 0 is raised to 8 and "78#" is split into "78" and "#".
INSTANTIATE_TEST_SUITE_P(
    Table, SplitDialCommand,
    ::testing::Values(
        SplitCase{"typicalCallFitsInOneLine", "ATDT123@3*14:05*2#;H0", 40, {"ATDT123@3*14:05*2#;H0"}},
        SplitCase{
            "exactlyTheLimit", "ATDT" + std::string(33, '9') + ";H0", 40, {"ATDT" + std::string(33, '9') + ";H0"}},
        SplitCase{"firstPieceEndsAtTheFirstComma",
                  "ATDT5551234@4815093/517/384,3/3/3/3/3/3/3/*14:05*,12#;H0",
                  40,
                  {"ATDT5551234@4815093/517/384,;", "ATDT3/3/3/3/3/3/3/*14:05*,12#;H0"}},
        SplitCase{"noCommaCutsAtTheLimit",
                  "ATDT555@" + longDigits + ";H0",
                  40,
                  {"ATDT555@" + longDigits.substr(0, 31) + ";", "ATDT" + longDigits.substr(31) + ";H0"}},
        SplitCase{"commaBeyondTheFirstPiece", "ATDT555@" + longDigits + ",7/7/#;H0", 40, {}},
        SplitCase{"manyPieces", "ATDT1@" + longDigits + longDigits + longDigits + "#;H0", 20, {}},
        SplitCase{"lastPieceKeepsADialCharacterWithTheEnding",
                  "ATDT1,23456789012345678901234567890123456;H0",
                  40,
                  {"ATDT1,;", "ATDT2345678901234567890123456789012345;", "ATDT6;H0"}},
        SplitCase{"commaAtTheEndLeavesOnlyTheHangUp",
                  "ATDT1234567890123456789012345678901234,;H0",
                  40,
                  {"ATDT1234567890123456789012345678901234,;", "ATDT;H0"}},
        SplitCase{"messageModeFourHasNoEnding",
                  "ATDT4815093/517/384" + longDigits + "#",
                  40,
                  {"ATDT4815093/517/384" + longDigits.substr(0, 20) + ";", "ATDT" + longDigits.substr(20) + "#"}},
        SplitCase{"messageModeFourWithComma", "ATDT,3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/3/*14:05*9#", 40, {}},
        SplitCase{"strictFormKeepsItsSemicolonOnTheLastPiece",
                  "ATDT5551234@4815093517384,333333333*1405*2#;",
                  40,
                  {"ATDT5551234@4815093517384,;", "ATDT333333333*1405*2#;"}},
        SplitCase{"strictFormManyPieces", "ATDT1@" + longDigits + longDigits + "#;", 20, {}},
        SplitCase{"limitTooSmallIsRaised", "ATDT12345678#;H0", 0, {"ATDT123;", "ATDT456;", "ATDT78;", "ATDT#;H0"}},
        SplitCase{"negativeLimit", "ATDT12,34567#", -5, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(StrictDialCommand, KeepsOnlyDialCharactersAndNothingAfterTheSemicolon) {
    struct Case {
        std::string command;
        std::string strict;
    };
    // Colons, slashes, brackets and blanks go, as do P, T, E and '!', while w and a to d are kept
    // as capitals. "H0" falls away because it follows the semicolon, and text that doesn't start
    // as a dial command comes back unchanged.
    const Case cases[] = {
        {"ATDT123@1*23:04*4#;H0", "ATDT123@1*2304*4#;"},
        {"ATDT5551234@4815093/517/384,3/3/3/*14:05*,7/7/#;H0", "ATDT5551234@4815093517384,333*1405*,77#;"},
        {"ATDT111;", "ATDT111;"},
        {"ATDT1*13:01*2#", "ATDT1*1301*2#"},  // no ';' is added: the modem does what the line asked
        {"ATDT(555) 123-4567 w9,abcd;H0", "ATDT5551234567W9,ABCD;"},
        {"ATDTP123T!E;H0", "ATDT123;"},
        {"ATDT;H0", "ATDT;"},
        {"ATH", "ATH"},  // not a dial command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(strictDialCommand(c.command), c.strict);
    }
}

// The message of a call from the settings of the digital message.
struct MessageCase {
    const char* name;
    // Changes only what differs from the values the test sets beforehand. As a plain function
    // pointer it takes lambdas without captures.
    void (*setUp)(State&);
    std::string privateCodePart;
    std::string messageDigits;
};

class ComposeMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ComposeMessage, BuildsTheDigitsFromTheSwitchesInOrder) {
    SimPlatform sim;
    Station station(sim.platform);
    Program& program = station.program;
    State& s = program.s;
    s.callNumberText = "3";
    s.totalRingsText = "2";
    s.callTime = "14:05";
    // Old text in both fields shows that composeMessage replaces them rather than adding to them.
    s.messageDigits = "left over";
    s.privateCodePart = "left over";
    // Runs after the common values so that a case can override them, as the reminder does with its
    // own digits.
    GetParam().setUp(s);
    // Takes the station's line, but the result is read from the program's State.
    composeMessage(station.line);
    EXPECT_EQ(s.privateCodePart, GetParam().privateCodePart);
    EXPECT_EQ(s.messageDigits, GetParam().messageDigits);
}

// In these switches 2 turns a part on and 1 turns it off. With ringCountMode 12 each ring becomes
// one "7/", so two rings give "7/7/" and none leaves "*#".
INSTANTIATE_TEST_SUITE_P(
    Table, ComposeMessage,
    ::testing::Values(
        MessageCase{"defaults", [](State&) {}, "", "3*14:05*2#"},
        MessageCase{"callNumberAsToneCode", [](State& s) { s.callNumberMode = 7; }, "", ",3/3/3/*14:05*2#"},
        MessageCase{"ringCountAsToneCode", [](State& s) { s.ringCountMode = 12; }, "", "3*14:05*7/7/#"},
        MessageCase{"pauseBetweenTimeAndRings", [](State& s) { s.sendPause = 2; }, "", "3*14:05*,2#"},
        MessageCase{"privateCodeGoesToItsOwnPart", [](State& s) { s.sendPrivateCode = 2; }, "4815093/517/384",
                    "3*14:05*2#"},
        MessageCase{"everythingOff",
                    [](State& s) { s.sendCallNumber = s.sendTimeOfCall = s.sendRingCount = s.terminateWithHash = 1; },
                    "", ""},
        MessageCase{"zeroRingsAsToneCodeSendsNoTone",
                    [](State& s) {
                        s.ringCountMode = 12;
                        s.totalRingsText = "0";
                    },
                    "", "3*14:05*#"},
        MessageCase{"reminderKeepsItsDigits",
                    [](State& s) {
                        // A reminder's digits pass through untouched, and the private code part is
                        // emptied even though its switch is on.
                        s.reminderToSend = 2;
                        s.sendPrivateCode = 2;
                        s.messageDigits = "4815093/517/38499#";
                    },
                    "", "4815093/517/38499#"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The padding is the given width less the tens of the count, never below zero: with width 3, 19
// rings give 2 blanks, 39 give none, and 40 would give -1. The column has 5 blanks less the tens
// but keeps at least one, so 19 gets 4 and 50 still gets 1.
TEST(RingCountColumn, BlanksShrinkWithTheTensAndNeverGoNegative) {
    struct Case {
        Long rings;
        std::string column;
        std::string retryPadding;
    };
    const Case cases[] = {
        {0, "     0", "   "}, {4, "     4", "   "}, {19, "    19", "  "}, {20, "   20", " "}, {39, "  39", ""},
        {40, " 40", ""},      {49, " 49", ""},      {50, " 50", ""},      {123, " 123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rings);
        EXPECT_EQ(ringCountColumn(c.rings), c.column);
        EXPECT_EQ(ringCountPadding(c.rings, 3), c.retryPadding);
    }
}

TEST(NextSelectedNumber, SearchesUpwardsAndWrapsFromFiveToOne) {
    State s;
    EXPECT_EQ(nextSelectedNumber(s, 0), 0) << "nothing selected";
    // A 2 marks a selected entry, here 2 and 4. The search begins after the given entry, so from 4
    // it passes 5, wraps to 1 and ends at 2.
    s.numberSelected = {0, 1, 2, 1, 2, 1, 0};
    EXPECT_EQ(nextSelectedNumber(s, 0), 2);
    EXPECT_EQ(nextSelectedNumber(s, 2), 4);
    EXPECT_EQ(nextSelectedNumber(s, 4), 2);
    EXPECT_EQ(nextSelectedNumber(s, 5), 2);
    // Starting from 3 the search goes through 4, 5, 1 and 2 and must still look at 3 itself before
    // giving up.
    s.numberSelected = {0, 1, 1, 2, 1, 1, 0};
    EXPECT_EQ(nextSelectedNumber(s, 3), 3) << "the only selected entry comes round again";
    EXPECT_EQ(nextSelectedNumber(s, 9), 3) << "an entry out of range starts from the bottom";
}

}  // namespace
}  // namespace telomira
