// A fixture for the set-up form tests: a program on the simulated platform
// with the run's key traps, a modem that answers every command line with
// "0", keys at known virtual times, probes that look at the program while
// it waits for the next key, and the lines of the settings file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/program.h"
#include "sim/sim_platform.h"
#include "store/settings_file.h"
#include "ui/follow_up.h"
#include "ui/trap_handlers.h"

namespace telomira::testing {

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

class FormTest : public ::testing::Test {
protected:
    static constexpr std::int64_t keyGapMs = 100;

    FormTest() {
        sim.serial.attach(&modem);
        installKeyTraps(program);
        nextKeyMs = sim.clock.monotonicMs();
    }

    // The modem channel as the running program has it.
    void openChannel() { program.serial.openSerial(program.s.comPort + "1200,N,8,1"); }

    void key(const KeyEvent& k) { sim.keys.at(nextKeyMs += keyGapMs, k); }
    void type(const std::string& text) {
        for (char c : text) key(KeyEvent{std::string(1, c)});
    }
    void keys(std::initializer_list<KeyEvent> ks) {
        for (const auto& k : ks) key(k);
    }
    void repeat(const KeyEvent& k, int times) {
        for (int i = 0; i < times; ++i) key(k);
    }
    // Runs the check while the program waits for the key after the last one
    // queued so far.
    void probe(std::function<void()> check) { sim.waiter.at(nextKeyMs + keyGapMs / 2, std::move(check)); }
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
        carryOut(program, editor(program));
    }

    std::string text(int row, int column, int width) const { return program.screen.text(row, column, width); }
    std::uint8_t attr(int row, int column) const { return program.screen.attributeAt(row, column); }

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
    Program program{sim.platform};
    std::int64_t nextKeyMs = 0;
};

inline const KeyEvent tab = ScriptedKeys::tab();
inline const KeyEvent enter = ScriptedKeys::enter();
inline const KeyEvent escape = ScriptedKeys::escape();
inline const KeyEvent backspace = ScriptedKeys::backspace();
inline const KeyEvent up = ScriptedKeys::up();
inline const KeyEvent down = ScriptedKeys::down();
inline const KeyEvent left = ScriptedKeys::left();
inline const KeyEvent right = ScriptedKeys::right();

}  // namespace telomira::testing
