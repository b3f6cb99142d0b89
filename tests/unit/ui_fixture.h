// The one fixture of the screen, menu, form and editor tests: a program on
// the simulated platform with the run's key traps (arrows, F10 to the exit
// sequence) and menu texts, a modem that answers every command line with
// "0", keys queued at known virtual times, probes that look at the program
// while it waits for the key after the last one queued, and the lines of
// the settings file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/carry_out.h"
#include "app/key_handlers.h"
#include "app/station.h"
#include "core/control.h"
#include "core/program.h"
#include "modem/modem.h"
#include "sim/sim_platform.h"
#include "store/settings_file.h"
#include "ui/follow_up.h"
#include "ui/menus.h"

namespace telomira::testing {

inline KeyEvent letter(char c) { return KeyEvent{std::string(1, c)}; }
inline std::string fKey(int n) { return std::string{'\0', static_cast<char>(58 + n)}; }

inline const KeyEvent tab = ScriptedKeys::tab();
inline const KeyEvent enter = ScriptedKeys::enter();
inline const KeyEvent escape = ScriptedKeys::escape();
inline const KeyEvent backspace = ScriptedKeys::backspace();
inline const KeyEvent up = ScriptedKeys::up();
inline const KeyEvent down = ScriptedKeys::down();
inline const KeyEvent left = ScriptedKeys::left();
inline const KeyEvent right = ScriptedKeys::right();

// Colour attributes: foreground on blue or black.
inline constexpr int yellowOnBlue = 0x1E;
inline constexpr int whiteOnBlue = 0x1F;
inline constexpr int yellowOnBlack = 0x0E;

// Answers each command line with the numeric "0" (OK) and keeps the lines.
class OkModem : public SerialPeer {
public:
    void connected(std::int64_t) override {}
    void fromProgram(std::string_view bytes, std::int64_t nowMs) override {
        for (char c : bytes) {
            if (c != '\r') {
                partial_ += c;
                continue;
            }
            lines.push_back(std::exchange(partial_, {}));
            output_ += "0\r";
            dueMs_ = nowMs + 20;
        }
    }
    std::string toProgram(std::int64_t nowMs) override {
        return output_.empty() || nowMs < dueMs_ ? std::string() : std::exchange(output_, {});
    }
    std::int64_t nextOutputMs() const override { return output_.empty() ? noDeadline : dueMs_; }

    std::vector<std::string> lines;

private:
    std::string partial_, output_;
    std::int64_t dueMs_ = 0;
};

// Where the cursor stood and what row 25 showed while the program waited.
struct CursorProbe {
    bool seen = false;
    int row = 0;
    int col = 0;
    std::string row25;
    int row25Colour = 0;
    unsigned beeps = 0;
};

class UiTest : public ::testing::Test {
public:
    static constexpr std::int64_t keyGapMs = 100;

    UiTest() {
        sim.serial.attach(&modem);
        resetToDefaults(program.s);
        fillMenuTexts(program.s);
        installTrapHandlers(station);
        nextKeyMs = sim.clock.monotonicMs();
    }

    // The modem's port open, as the running program has it.
    void openChannel() { sim.serial.open(program.s.comPort + "1200,N,8,1"); }

    void press(const KeyEvent& k, int times = 1) {
        for (int i = 0; i < times; ++i) sim.keys.at(nextKeyMs += keyGapMs, k);
    }
    void keys(std::initializer_list<KeyEvent> ks) {
        for (const auto& k : ks) press(k);
    }
    void type(const std::string& text) {
        for (char c : text) press(letter(c));
    }

    // Runs the check after the last key queued so far was handled, while
    // the program waits for the next one.
    void probe(std::function<void()> check) { sim.waiter.at(nextKeyMs + keyGapMs / 2, std::move(check)); }
    // What the cursor and row 25 show at that moment.
    std::shared_ptr<CursorProbe> probe() {
        auto seen = std::make_shared<CursorProbe>();
        probe([this, seen] {
            seen->seen = true;
            seen->row = program.screen.cursorRow();
            seen->col = program.screen.cursorColumn();
            seen->row25 = program.screen.text(25, 1, 80);
            seen->row25Colour = program.screen.attributeAt(25, 1);
            seen->beeps = program.screen.beepCount();
        });
        return seen;
    }
    // currentField while the program waits for the next key.
    void expectFieldNow(int expected, const std::string& what) {
        probe([this, expected, what] { EXPECT_EQ(program.s.currentField, expected) << what; });
    }
    // Row 25 while the error line waits for its key.
    void captureErrorLine(std::string& into) {
        probe([this, &into] { into = program.screen.text(25, 1, 75); });
    }

    // Runs an editor over the keys queued and carries out what it leaves
    // to do, as the menu does; a form still open when the keys have run out
    // ends the simulation and fails the test.
    void run(FollowUp (*editor)(Program&)) {
        sim.waiter.endMs = nextKeyMs + 60'000;
        carryOut(station, editor(program));
    }

    std::string text(int row, int column = 1, int width = 80) const { return program.screen.text(row, column, width); }
    int attr(int row, int column) const { return program.screen.attributeAt(row, column); }
    int foregroundAt(int r, int c) const { return attr(r, c) & 0x0F; }
    int backgroundAt(int r, int c) const { return (attr(r, c) >> 4) & 0x07; }
    // The text at (r, c) and the colours of all its cells, as one check.
    void expectText(int r, int c, const std::string& shown, int fg, int bg) const {
        EXPECT_EQ(text(r, c, static_cast<int>(shown.size())), shown) << "row " << r << ", column " << c;
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            EXPECT_EQ(foregroundAt(r, c + i), fg) << "'" << shown << "' column " << c + i;
            EXPECT_EQ(backgroundAt(r, c + i), bg) << "'" << shown << "' column " << c + i;
        }
    }

    std::optional<std::string> settingsFile() const { return sim.files.content(settingsFileName); }
    // Line n (from 1) of the settings file, without its CR LF.
    std::string settingsLine(int n) const {
        std::string content = settingsFile().value_or("");
        std::size_t start = 0;
        for (int i = 1; i < n; ++i) {
            start = content.find("\r\n", start);
            if (start == std::string::npos) return "<missing>";
            start += 2;
        }
        return content.substr(start, content.find("\r\n", start) - start);
    }

    SimPlatform sim;
    OkModem modem;
    Station station{sim.platform};
    Program& program = station.program;
    Modem& lineModem = station.line.modem;
    std::int64_t nextKeyMs = 0;
};

}  // namespace telomira::testing
