// Calls that ring while a menu or form is open, and screens left open: the
// rings are counted by when they came, so a call rung behind a menu is one
// call with all its rings and the time it came; a screen left without a key
// for 5 minutes closes as with ESC, saves nothing it was not told to, and
// the calls waiting behind it are paged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario/calls_fixture.h"
#include "ui/trap_handlers.h"

namespace telomira::callstest {
namespace {

const std::string idleNotice = "    Menu left 5 minutes without a key: closed as with ESC";

struct Keyed {
    int hour, minute, second;
    KeyEvent key;
};

// A menu opened by a function key and closed with ESC, rings at times.
struct RungBehindAMenu {
    const char* name;
    std::vector<Keyed> keys;
    std::vector<std::pair<int, int>> rings;  // count, seconds from 13:01
    std::vector<std::string> dialogue;
    std::vector<std::string> log;
};

TEST(CallsBehindAMenu, AreCountedByWhenTheirRingsCame) {
    using K = ScriptedKeys;
    const std::vector<RungBehindAMenu> cases{
        // The menu opens after the first ring and stays ten seconds, over
        // the second and the third: still one call of four rings.
        {"a menu opened while the rings are counted",
         {{13, 1, 3, K::functionKey(2)}, {13, 1, 13, K::escape()}},
         {{4, 0}},
         {"ATDT111@1*13:01*4#;H0", "ATH"},
         {CallRig::callLine(1, "13:01", 4, sentOk)}},
        // A call rung wholly behind a menu open for two and a half minutes
        // came at 13:01, not when the menu closed.
        {"a call rung wholly behind a menu",
         {{13, 0, 30, K::functionKey(3)}, {13, 3, 0, K::escape()}},
         {{4, 0}},
         {"ATDT111@1*13:01*4#;H0", "ATH"},
         {CallRig::callLine(1, "13:01", 4, sentOk)}},
        // Two calls behind the same menu, 8 seconds of silence apart, stay
        // two calls, each with its own rings, gathered into one page.
        {"two calls behind one menu",
         {{13, 0, 30, K::functionKey(4)}, {13, 3, 0, K::escape()}},
         {{2, 0}, {3, 20}},
         {"ATDT111@2*13:01*5#;H0", "ATH"},
         {CallRig::callPrefix(" 1 ", "13:01", " 2 ") + "Processing Another Call\r\n",
          CallRig::callLine(2, "13:01", 3, sentOk)}},
        // A menu opened during the begin-dial delay holds it past its end
        // (13:02:59); the call rung behind it joins the cycle instead of
        // being read out by the dial.
        {"a call rung behind a menu that held the delay past its end",
         {{13, 2, 0, K::functionKey(2)}, {13, 4, 0, K::escape()}},
         {{2, 0}, {3, 90}},
         {"ATDT111@2*13:02*5#;H0", "ATH"},
         {CallRig::callPrefix(" 1 ", "13:01", " 2 ") + "Processing Another Call\r\n",
          CallRig::callLine(2, "13:02", 3, sentOk)}},
    };
    for (const RungBehindAMenu& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.writeFiles({1});
        for (const Keyed& k : c.keys) rig.sim.keys.at(rig.at(k.hour, k.minute, k.second), k.key);
        for (const auto& [count, second] : c.rings) rig.ringAt(count, 13, 1, second);
        rig.runUntil(13, 10);
        EXPECT_EQ(rig.dialogue(), c.dialogue);
        std::string log;
        for (const std::string& line : c.log) log += line;
        EXPECT_EQ(rig.log(), log);
    }
}

// A screen left open from 13:00:10 with the keys given; a call rings at
// 13:02 behind it.
struct LeftOpen {
    const char* name;
    std::vector<KeyEvent> keys;  // from 13:00:10, 200 ms apart
    int lastKeyAtSecond = 0;     // of 13:00..13:09, when not the opening keys
};

TEST(ScreensLeftOpen, CloseAfterFiveMinutesWithoutAKeyAndTheWatchGoesOn) {
    using K = ScriptedKeys;
    const std::vector<LeftOpen> cases{
        {"the settings menu", {K::functionKey(2)}},
        {"the About box", {K::functionKey(1)}},
        {"the dial timing form", {K::functionKey(2), K::functionKey(4)}},
        // Begin Dialing typed as 0 minutes 10 seconds, never confirmed.
        {"the dial timing form with edits",
         {K::functionKey(2), K::functionKey(4), KeyEvent{"0"}, K::tab(), KeyEvent{"1"}, KeyEvent{"0"}}},
        // A key at 13:04 starts the 5 minutes again.
        {"a form whose last key came later", {K::functionKey(2), K::functionKey(4)}, 4 * 60},
    };
    for (const LeftOpen& c : cases) {
        SCOPED_TRACE(c.name);
        CallRig rig;
        rig.writeFiles({1});
        std::int64_t lastKeyMs = rig.at(13, 0, 10);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            lastKeyMs = rig.at(13, 0, 10) + static_cast<std::int64_t>(i) * 200;
            rig.sim.keys.at(lastKeyMs, c.keys[i]);
        }
        if (c.lastKeyAtSecond > 0) {
            lastKeyMs = rig.at(13, 0, c.lastKeyAtSecond);
            rig.sim.keys.at(lastKeyMs, K::right());
        }
        rig.ringAt(3, 13, 2, 0);
        const std::int64_t closesMs = lastKeyMs + Program::idleCloseMs;
        std::string settingsBefore;
        bool openBefore = false, openAfter = true;
        std::vector<std::string> entriesAfter;
        rig.sim.waiter.at(rig.at(13, 0, 30),
                          [&] { settingsBefore = rig.sim.files.content(settingsFileName).value_or(""); });
        rig.sim.waiter.at(closesMs - 1000, [&] { openBefore = !rig.program.keyTraps.isOn(keyTrap::settingsMenu); });
        rig.sim.waiter.at(closesMs + 1000, [&] {
            openAfter = !rig.program.keyTraps.isOn(keyTrap::settingsMenu);
            entriesAfter = rig.entries();
        });
        rig.runUntil(13, 15);

        EXPECT_TRUE(openBefore) << "closed before its time";
        EXPECT_FALSE(openAfter) << "still open";
        ASSERT_GE(entriesAfter.size(), 2u);
        EXPECT_EQ(entriesAfter[entriesAfter.size() - 2], idleNotice);
        EXPECT_EQ(rig.sim.files.content(settingsFileName).value_or(""), settingsBefore) << "a setting was saved";
        EXPECT_EQ(rig.program.s.beginDialDelay, rig.config.beginDialDelay);
        // The call that rang behind the screen is paged with its own time.
        EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@1*13:02*3#;H0", "ATH"}));
        EXPECT_EQ(rig.log(), CallRig::callLine(1, "13:02", 3, sentOk));
    }
}

}  // namespace
}  // namespace telomira::callstest
