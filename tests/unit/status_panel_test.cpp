// The status panel is painted in one place: a change of its text shows at
// the next step of the wait, before the picture is presented, while the
// main screen is up; a menu, form or window over it keeps it unpainted until
// the main screen is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.h"
#include "core/status.h"
#include "sim/sim_platform.h"
#include "ui/frames.h"
#include "ui/main_screen.h"
#include "ui/status_panel.h"

namespace telomira {
namespace {

struct StatusPanel : ::testing::Test {
    StatusPanel() { sim.waiter.endMs = sim.clock.monotonicMs() + 3'600'000; }

    // What the screen shows at the wait's present (read by a probe inside
    // the wait, as the user would see it).
    std::vector<std::string> shownAtNextWait() {
        std::vector<std::string> rows;
        const std::int64_t at = p.nowMs() + 100;
        sim.waiter.at(at, [&] {
            for (int r = 1; r <= 25; ++r) rows.push_back(p.screen.text(r));
        });
        p.waitUntil(at + 1);
        return rows;
    }

    SimPlatform sim;
    Program p{sim.platform};
};

TEST_F(StatusPanel, AChangeShowsAtTheNextWaitOnlyWhileTheMainScreenIsUp) {
    drawMainScreen(p);
    appendStatus(p.s, "    1      12:00    Waiting");
    EXPECT_EQ(p.screen.text(8, 1, 27), std::string(27, ' ')) << "nothing is painted before the wait";
    EXPECT_EQ(shownAtNextWait()[7].substr(0, 27), "    1      12:00    Waiting");

    cutStatus(p.s, 7);
    markCurrentEntry(p.s, "5551234");
    const std::vector<std::string> painted = shownAtNextWait();
    EXPECT_EQ(painted[7].substr(0, 20), "    1      12:00    ");
    EXPECT_EQ(painted[7].substr(63, 7), "5551234");

    // A window over the main screen: changes wait until it is gone.
    p.s.frameWidth = 20;
    p.s.windowHeight = 1;
    drawCentredWindow(p);
    const std::vector<std::string> covered = shownAtNextWait();
    appendStatus(p.s, "Checking");
    addStatusNotice(p.s, "    Cannot write TL_LOG.DAT");
    EXPECT_EQ(shownAtNextWait(), covered);

    returnToMainScreen(p);
    EXPECT_EQ(p.screen.text(8, 1, 27), "    Cannot write TL_LOG.DAT");
    EXPECT_EQ(p.screen.text(9, 1, 28), "    1      12:00    Checking");
    EXPECT_FALSE(p.s.statusChanged);
}

}  // namespace
}  // namespace telomira
