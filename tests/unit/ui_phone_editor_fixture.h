// A program on the simulated platform with the key traps that start-up
// installs (arrows, F10 to the exit sequence), for driving the own-layout
// editors (phone numbers, reminders) and the log path dialog directly with
// scripted keys. Keys are queued 50 ms apart; a probe looks at the screen
// while the editor waits for the key after the ones queued so far.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/control.h"
#include "core/program.h"
#include "sim/sim_platform.h"
#include "ui/follow_up.h"
#include "ui/trap_handlers.h"

namespace telomira::testing {

struct CursorProbe {
    bool seen = false;
    int row = 0;
    int col = 0;
    std::string row25;
    int row25Colour = 0;
    unsigned beeps = 0;
};

class EditorTest : public ::testing::Test {
public:
    static constexpr std::int64_t keyGapMs = 50;

    EditorTest() {
        installKeyTraps(program);
        lastKeyMs_ = sim.clock.monotonicMs();
    }

    void press(const KeyEvent& key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            lastKeyMs_ += keyGapMs;
            sim.keys.at(lastKeyMs_, key);
        }
    }
    void type(const std::string& text) {
        for (char c : text) press(KeyEvent{std::string(1, c)});
    }
    void up(int n = 1) { press(ScriptedKeys::up(), n); }
    void down(int n = 1) { press(ScriptedKeys::down(), n); }
    void left(int n = 1) { press(ScriptedKeys::left(), n); }
    void right(int n = 1) { press(ScriptedKeys::right(), n); }
    void tab(int n = 1) { press(ScriptedKeys::tab(), n); }
    void backspace(int n = 1) { press(ScriptedKeys::backspace(), n); }
    void enter() { press(ScriptedKeys::enter()); }
    void escape() { press(ScriptedKeys::escape()); }

    // What the screen shows while the editor waits for the next key.
    std::shared_ptr<CursorProbe> probe() {
        auto seen = std::make_shared<CursorProbe>();
        sim.waiter.at(lastKeyMs_ + keyGapMs / 2, [this, seen] {
            seen->seen = true;
            seen->row = program.screen.cursorRow();
            seen->col = program.screen.cursorColumn();
            seen->row25 = program.screen.text(25, 1, 80);
            seen->row25Colour = program.screen.attributeAt(25, 1);
            seen->beeps = program.screen.beepCount();
        });
        return seen;
    }

    // Runs the editor over the keys queued and carries out what it leaves to
    // do, as the menu does.
    void edit(FollowUp (*editor)(Program&)) { carryOut(program, editor(program)); }

    std::string text(int row, int col, int width) const { return program.screen.text(row, col, width); }
    int colourAt(int row, int col) const { return program.screen.attributeAt(row, col); }

    SimPlatform sim;
    Program program{sim.platform};

private:
    std::int64_t lastKeyMs_ = 0;
};

// Colour attributes: foreground on blue.
inline constexpr int yellowOnBlue = 0x1E;
inline constexpr int whiteOnBlue = 0x1F;
inline constexpr int yellowOnBlack = 0x0E;

}  // namespace telomira::testing
