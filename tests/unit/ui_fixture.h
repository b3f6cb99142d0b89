// A fixture for the menu, screen and form-engine tests: a program on the
// simulated platform with the run's key traps and menu texts, keys queued
// at known virtual times, and probes that look at the program while it
// waits for the key after the last one queued.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "ui/menus.h"
#include "ui/trap_handlers.h"

namespace telomira::uitest {

inline KeyEvent letter(char c) { return KeyEvent{std::string(1, c)}; }
inline std::string fKey(int n) { return std::string{'\0', static_cast<char>(58 + n)}; }

class UiTest : public ::testing::Test {
protected:
    static constexpr std::int64_t keyGapMs = 100;

    UiTest() {
        resetToDefaults(program.s);
        fillMenuTexts(program.s);
        installKeyTraps(program);
        nextKeyMs = sim.clock.monotonicMs();
    }

    void key(const KeyEvent& k) { sim.keys.at(nextKeyMs += keyGapMs, k); }
    void keys(std::initializer_list<KeyEvent> ks) {
        for (const auto& k : ks) key(k);
    }
    void type(const std::string& text) {
        for (char c : text) key(letter(c));
    }
    // Runs the check after the last key queued so far was handled, while
    // the program waits for the next one.
    void probe(std::function<void()> check) { sim.waiter.at(nextKeyMs + keyGapMs / 2, std::move(check)); }

    std::string row(int r, int column = 1, int width = 80) const { return program.screen.text(r, column, width); }
    int foregroundAt(int r, int c) const { return program.screen.attributeAt(r, c) & 0x0F; }
    int backgroundAt(int r, int c) const { return (program.screen.attributeAt(r, c) >> 4) & 0x07; }
    // The text at (r, c) and the colours of all its cells, as one check.
    void expectText(int r, int c, const std::string& text, int fg, int bg) const {
        EXPECT_EQ(row(r, c, static_cast<int>(text.size())), text) << "row " << r << ", column " << c;
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            EXPECT_EQ(foregroundAt(r, c + i), fg) << "'" << text << "' column " << c + i;
            EXPECT_EQ(backgroundAt(r, c + i), bg) << "'" << text << "' column " << c + i;
        }
    }

    SimPlatform sim;
    Program program{sim.platform};
    std::int64_t nextKeyMs = 0;
};

}  // namespace telomira::uitest
