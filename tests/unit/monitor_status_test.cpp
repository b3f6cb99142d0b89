/*
 * Checks the status text kept in State and how it is painted on rows 8 to 25. The text is one
 * string of entries parted by "\r": a finished entry ends in one, and the current entry is the
 * open tail. An entry moves on by cutting a known number of characters from the end and appending
 * the next text, so each cut has to match the text it removes. The tests call these functions
 * straight on the Program's state and read the painted screen back.
 */
#include <gtest/gtest.h>

#include "core/program.h"
#include "core/status.h"
#include "ui/status_panel.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

struct StatusText : ::testing::Test {
    SimPlatform sim;
    // Declared after sim because it is built on sim's platform.
    Program p{sim.platform};

    std::string entry(long number) {
        p.s.statusLine.clear();
        appendWaitingEntry(p.s, number);
        return p.s.statusLine;
    }
    // The rows of the entry area as the screen shows them.
    std::vector<std::string> area(const Screen& screen) const {
        std::vector<std::string> rows;
        for (int r = 8; r <= 25; ++r) rows.push_back(screen.text(r));
        return rows;
    }
};

TEST_F(StatusText, WaitingEntryColumns) {
    p.s.clockText = " 2:05 PM";
    struct Case {
        int indent;
        long number;
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        // The number's right edge stays in column 7 for 1-9 and 10-99.
        {5, 1, "      1       2:05 PM    Waiting"},
        {5, 9, "      9       2:05 PM    Waiting"},
        {4, 10, "     10       2:05 PM    Waiting"},
        {4, 123, "     123       2:05 PM    Waiting"},
        {2, 12, "   12       2:05 PM    Waiting"},  // an entry started inside a cycle
    };
    // clang-format on
    for (const Case& c : cases) {
        // The indent is followed by one more blank: indent 4 and number 10 give five blanks and
        // two digits, ending in column 7, while 123 at the same indent ends in column 8.
        p.s.callNumberIndent = static_cast<Int>(c.indent);
        EXPECT_EQ(entry(c.number), c.text) << c.number;
    }
}

TEST_F(StatusText, CutsRemoveExactlyTheLastCharactersAndNeverMore) {
    p.s.statusLine = "done\r      3       2:05 PM    Waiting";
    cutStatus(p.s, 7);
    appendStatus(p.s, "Checking");
    EXPECT_EQ(p.s.statusLine, "done\r      3       2:05 PM    Checking");
    // Takes the 8 characters of "Checking" and two of the four blanks before it, so two blanks
    // remain.
    cutStatus(p.s, 10);
    EXPECT_EQ(p.s.statusLine, "done\r      3       2:05 PM  ");
    cutStatus(p.s, 1000);
    EXPECT_EQ(p.s.statusLine, "");
}

TEST_F(StatusText, NoticesAreFinishedLinesBeforeTheCurrentEntry) {
    addStatusNotice(p.s, "first");
    EXPECT_EQ(p.s.statusLine, "first\r");
    p.s.statusLine += "     1       2:05 PM    Waiting";
    // The notice goes in behind the last "\r", so the open entry stays at the end of the text.
    addStatusNotice(p.s, "second");
    EXPECT_EQ(p.s.statusLine, "first\rsecond\r     1       2:05 PM    Waiting");
    // The tail cuts still find the current entry's texts.
    cutStatus(p.s, 7);
    EXPECT_EQ(p.s.statusLine, "first\rsecond\r     1       2:05 PM    ");
    p.s.statusLine = "closed entry\r";
    addStatusNotice(p.s, "third");
    EXPECT_EQ(p.s.statusLine, "closed entry\rthird\r");
}

TEST_F(StatusText, ShowsTheNewest17EntriesWithRow25Blank) {
    p.screen.moveCursor(7, 1);
    p.screen.writeText("panel bottom");
    // Entry 20 gets no "\r" and is the open one; rows 8 to 24 are 17 rows, which leaves entries 4
    // to 20 on the screen.
    for (int i = 1; i <= 20; ++i) p.s.statusLine += "entry " + std::to_string(i) + (i < 20 ? "\r" : "");
    paintStatus(p);
    EXPECT_EQ(p.screen.text(7, 1, 12), "panel bottom");
    EXPECT_EQ(p.screen.text(8, 1, 8), "entry 4 ");
    EXPECT_EQ(p.screen.text(24, 1, 8), "entry 20");
    EXPECT_EQ(p.screen.text(25), std::string(80, ' '));
    EXPECT_EQ(p.screen.textWindowTop(), 8);
}

TEST_F(StatusText, FewEntriesStartAtRow8) {
    p.s.statusLine = "one\rtwo";
    paintStatus(p);
    EXPECT_EQ(p.screen.text(8, 1, 3), "one");
    EXPECT_EQ(p.screen.text(9, 1, 3), "two");
    EXPECT_EQ(p.screen.cursorRow(), 10);
}

TEST_F(StatusText, StaysBoundedWithoutChangingWhatTheScreenShows) {
    std::string unbounded;
    p.s.clockText = " 2:05 PM";
    for (long call = 1; call <= 400; ++call) {
        p.s.callNumberIndent = static_cast<Int>(call > 9 ? 4 : 5);
        appendWaitingEntry(p.s, call);
        cutStatus(p.s, 7);
        appendStatus(p.s, "Checking");
        cutStatus(p.s, 10);
        appendStatus(p.s, "     3");
        appendStatus(p.s, std::string(8, ' ') + "Waiting to Dial          ");
        // Removes "Waiting to Dial" with its 10 trailing blanks, 15 + 10 = 25; the 8 blanks before
        // it stay and set off the result.
        cutStatus(p.s, 25);
        appendStatus(p.s, "Call Sent Successfully   " + p.s.lineBreak);
        unbounded += std::string(static_cast<std::size_t>(call > 9 ? 4 : 5), ' ') + " " + std::to_string(call) +
                     "       2:05 PM       3        Call Sent Successfully   \r";
    }
    appendWaitingEntry(p.s, 401);
    unbounded += "     401       2:05 PM    Waiting";

    // Room for 101 entries of 80 characters: the 100 finished ones counted below and the open one.
    EXPECT_LE(p.s.statusLine.size(), 101u * 80u);
    EXPECT_EQ(std::count(p.s.statusLine.begin(), p.s.statusLine.end(), '\r'), 100);
    EXPECT_TRUE(unbounded.ends_with(p.s.statusLine));
    paintStatus(p);
    // This screen is given the whole untrimmed text, so equal rows show that dropping old entries
    // from the front changes nothing visible.
    Screen reference;
    reference.setTextWindow(8);
    reference.moveCursor(8, 1);
    reference.writeText(unbounded, true);
    EXPECT_EQ(area(p.screen), area(reference));
}

TEST_F(StatusText, ClockIsTheSystemTimeIn12HourForm) {
    struct Case {
        int hour, minute;
        std::string clock;
    };
    for (const Case& c : {Case{14, 5, " 2:05 PM"}, Case{0, 30, "12:30 AM"}, Case{12, 0, "12:00 PM"},
                          Case{9, 59, " 9:59 AM"}, Case{23, 59, "11:59 PM"}}) {
        // Second 59 must not push the minute on: 23:59:59 still reads "11:59 PM".
        sim.clock.setLocalTime(2026, 12, 20, c.hour, c.minute, 59);
        EXPECT_EQ(formattedClock(p.platform.clock), c.clock);
    }
}

}  // namespace
}  // namespace telomira
