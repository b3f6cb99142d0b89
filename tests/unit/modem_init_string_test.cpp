/*
 * Checks the text that buildModemInitLines makes from a State, character for character. Each row
 * of one table pairs a change to a fresh State with the lines expected back: the first holds the
 * settings, the second, when there is one, the custom text and S8. What a row leaves alone keeps
 * its default, so a changed default in State shows up in many rows at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "modem/init_string.h"

namespace telomira {
namespace {

TEST(ModemInitString, IsBuiltByteForByteFromTheSettings) {
    struct Case {
        const char* what;
        std::function<void(State&)> change;
        std::string line;
        std::string settingsLine = {};  // the custom text and S8, on a line of their own
    };
    const Case cases[] = {
        {"defaults", [](State&) {}, "ATV0E0X2M1L1S7=15S11=70"},
        {"speaker off", [](State& s) { s.speakerLevel = 5; }, "ATV0E0X2M0S7=15S11=70"},
        {"speaker medium", [](State& s) { s.speakerLevel = 7; }, "ATV0E0X2M1L2S7=15S11=70"},
        {"speaker high, pause of 5",
         [](State& s) {
             s.speakerLevel = 8;
             // S8 goes out here because sendPause is 2: pauseSeconds 5 gives "ATS8=5", while the
             // later row that sets only pauseSeconds gets no second line.
             s.sendPause = 2;
             s.pauseSeconds = 5;
         },
         "ATV0E0X2M1L3S7=15S11=70", "ATS8=5"},
        {"unknown speaker level adds nothing", [](State& s) { s.speakerLevel = 9; }, "ATV0E0X2S7=15S11=70"},
        {"speaker level 0 adds nothing", [](State& s) { s.speakerLevel = 0; }, "ATV0E0X2S7=15S11=70"},
        {"pause switched off keeps S8 out", [](State& s) { s.pauseSeconds = 7; }, "ATV0E0X2M1L1S7=15S11=70"},
        {"custom text before S8, an extended command ended by \";\"",
         [](State& s) {
             s.customModemInit = "S0=0+VCID=1";
             s.sendPause = 2;
         },
         "ATV0E0X2M1L1S7=15S11=70", "ATS0=0+VCID=1;S8=3"},
        {"a custom text ending in \";\" joined to S8 by that one",
         [](State& s) {
             // The ";" is found although a blank follows it, so no second one is added, and the
             // blank stays between it and "S8=3".
             s.customModemInit = "+VCID=1; ";
             s.sendPause = 2;
         },
         "ATV0E0X2M1L1S7=15S11=70", "AT+VCID=1; S8=3"},
        {"custom text alone, leading blanks kept", [](State& s) { s.customModemInit = " &C1&D2"; },
         "ATV0E0X2M1L1S7=15S11=70", "AT &C1&D2"},
        {"custom text of blanks alone adds nothing", [](State& s) { s.customModemInit = "   "; },
         "ATV0E0X2M1L1S7=15S11=70"},
        {"other progress code, S7 and speed as typed",
         [](State& s) {
             s.callProgressCode = "X4";
             s.hangUpSeconds = "45";
             s.dialSpeed = "255";
         },
         "ATV0E0X4M1L1S7=45S11=255"},
        {"no length check with 31 custom characters", [](State& s) { s.customModemInit = std::string(31, 'Q'); },
         "ATV0E0X2M1L1S7=15S11=70", "AT" + std::string(31, 'Q')},
    };
    for (const Case& c : cases) {
        State s;
        c.change(s);
        std::vector<std::string> lines{c.line};
        // With settingsLine empty exactly one line is expected, so a bare "AT" coming back as a
        // second line would fail the row.
        if (!c.settingsLine.empty()) lines.push_back(c.settingsLine);
        EXPECT_EQ(buildModemInitLines(s), lines) << c.what;
    }
}

}  // namespace
}  // namespace telomira
