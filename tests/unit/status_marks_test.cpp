// Texts beside status entries (the caller of a call): they stay with their
// entry as the panel scrolls, as notices are put in before it and as old
// entries are dropped, and they never cover an entry's own text.
#include <gtest/gtest.h>

#include <string>

#include "core/program.h"
#include "core/status.h"
#include "ui/status_panel.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

class StatusMarks : public ::testing::Test {
protected:
    // A finished entry of the given text.
    void finished(const std::string& text) { appendStatus(p.s, text + "\r"); }
    // The text of a row from column 64.
    std::string besideRow(int row) const { return p.screen.text(row, 64, 17); }

    SimPlatform sim;
    Program p{sim.platform};
};

TEST_F(StatusMarks, AMarkFollowsItsEntryUpThePanelUntilItScrollsOff) {
    appendStatus(p.s, "    1  caller's call");
    markCurrentEntry(p.s, "5551234");
    paintStatus(p);
    EXPECT_EQ(p.screen.text(8), std::string("    1  caller's call").append(43, ' ') + "5551234" + std::string(10, ' '));
    appendStatus(p.s, "\r");
    // The panel shows 17 entries, the last (here an empty one) on row 24:
    // with 15 more the marked one is at the top.
    for (int i = 2; i <= 16; ++i) finished("    " + std::to_string(i));
    paintStatus(p);
    EXPECT_EQ(besideRow(8), "5551234          ");
    for (int row = 9; row <= 25; ++row) EXPECT_EQ(besideRow(row), std::string(17, ' ')) << row;
    finished("    17");
    paintStatus(p);
    for (int row = 8; row <= 25; ++row) EXPECT_EQ(besideRow(row), std::string(17, ' ')) << row;
}

TEST_F(StatusMarks, ANoticePutBeforeTheMarkedEntryMovesTheMarkWithIt) {
    finished("    1  earlier");
    appendStatus(p.s, "    2  current");
    markCurrentEntry(p.s, "Private");
    addStatusNotice(p.s, "    Cannot write TL_LOG.DAT: No space left on device");
    paintStatus(p);
    EXPECT_EQ(besideRow(8), std::string(17, ' '));
    EXPECT_EQ(besideRow(9), std::string(17, ' '));
    EXPECT_EQ(p.screen.text(10, 1, 14), "    2  current");
    EXPECT_EQ(besideRow(10), "Private          ");
}

TEST_F(StatusMarks, MarksKeepTheirEntriesWhenOldEntriesAreDropped) {
    appendStatus(p.s, "    0  first");
    markCurrentEntry(p.s, "first caller");
    appendStatus(p.s, "\r");
    for (int i = 1; i <= 150; ++i) {
        appendStatus(p.s, "    " + std::to_string(i));
        if (i == 140) markCurrentEntry(p.s, "5559876");
        appendStatus(p.s, "\r");
    }
    ASSERT_EQ(p.s.entryMarks.size(), 1u) << "the mark of a dropped entry is dropped with it";
    paintStatus(p);
    // Entry 140 is the eleventh from the end: row 24 holds the empty current one.
    EXPECT_EQ(p.screen.text(13, 1, 7), "    140");
    EXPECT_EQ(besideRow(13), "5559876          ");
    EXPECT_EQ(besideRow(14), std::string(17, ' '));
}

TEST_F(StatusMarks, AMarkNeverCoversTheEntrysTextNorGoesWhereItHasNoRoom) {
    struct Case {
        std::string entryText;
        std::string mark;
        int column;         // where the mark shows; 0 when it is not shown
        std::string shown;  // what of it shows
    };
    const std::string longResult = "    1       1:01 PM       2        No Answer@:5551234Will Retry";
    const std::string twentyDigits = "55512345678901234567";
    const Case cases[] = {
        {std::string(62, 'x'), "5551234", 64, "5551234"},
        {longResult, "5551234", static_cast<int>(longResult.size()) + 2, "5551234"},
        {std::string(71, 'x'), "5551234", 73, "5551234"},
        {std::string(72, 'x'), "5551234", 74, "5551234"},  // to the last column
        {std::string(73, 'x'), "5551234", 0, ""},          // pushed right, no room for all of it
        {std::string(78, 'x'), "5551234", 0, ""},
        {std::string(62, 'x'), twentyDigits, 64, twentyDigits.substr(0, 17)},  // in its own columns, cut
        {std::string(79, 'x'), "5551234", 0, ""},                              // no room left in the row
        {std::string(95, 'x'), "5551234", 0, ""},                              // the entry takes two rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entryText + " / " + c.mark);
        SimPlatform rigSim;
        Program rig{rigSim.platform};
        appendStatus(rig.s, c.entryText);
        markCurrentEntry(rig.s, c.mark);
        appendStatus(rig.s, "\r    2");
        paintStatus(rig);
        std::string expected = c.entryText.substr(0, 80);
        expected.resize(80, ' ');
        if (c.column > 0) expected.replace(static_cast<std::size_t>(c.column - 1), c.shown.size(), c.shown);
        EXPECT_EQ(rig.screen.text(8), expected);
        const int nextRow = c.entryText.size() > 80 ? 10 : 9;
        EXPECT_EQ(rig.screen.text(nextRow, 1, 6), "    2 ") << "the next entry on its own row";
    }
}

}  // namespace
}  // namespace telomira
