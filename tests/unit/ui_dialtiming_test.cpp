// The " Dial Timing Set Up " form on the virtual screen with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control.h"
#include "ui/dial_timing_editor.h"
#include "ui/form_screen.h"
#include "unit/ui_fixture.h"

namespace telomira {
namespace {

using namespace telomira::testing;

// Drives the dial timing editor through a script and checks the screen, the stored state, the
// settings file and the modem lines. Each test first queues keys and probes, and they take effect
// only when run opens the form, so a probe sees the screen as the keys queued before it left it.
// State a test presets has to be set before run, since the form is drawn from it. Enter stores the
// fields, while Escape and F10 leave state, file and modem as they were.
class DialTimingForm : public UiTest {
protected:
    // Counts TABs from field 1, so it is right only while the cursor is still there: toField(9)
    // presses eight. Typing one character into the minutes does not leave field 1.
    void toField(int f) { press(tab, f - 1); }
    // The marks of fields 5, 6 and 8.
    std::string messageMarks() const { return text(11, 19, 1) + text(12, 19, 1) + text(13, 19, 1); }
};

// Box edges are compared as code page 437 bytes, such as 0xC9 for the upper left corner, not as
// UTF-8.
TEST_F(DialTimingForm, DrawsTheFormWithTheCurrentSettings) {
    probe([&] {
        EXPECT_EQ(text(4, 10, 62), "\xC9" + std::string(60, '\xCD') + "\xBB");
        EXPECT_EQ(text(5, 30, 20), " Dial Timing Set Up ");
        EXPECT_EQ(attr(5, 30), 0x1F);
        EXPECT_EQ(text(6, 10, 62), "\xCC" + std::string(60, '\xCD') + "\xB9");
        EXPECT_EQ(text(7, 14, 37), "Begin Dialing: [1  ] Mins. [45] Secs.");
        EXPECT_EQ(text(8, 18, 49), "(*) After Each Call   ( ) After 1st Call (Queing)");
        for (int row : {9, 14, 16}) EXPECT_EQ(text(row, 10, 62), "\xBA" + std::string(60, '\xC4') + "\xBA");
        EXPECT_EQ(text(10, 14, 23), "Send the Message Codes:");
        EXPECT_EQ(text(11, 18, 30), "(*) After 5 Seconds of Silence");
        EXPECT_EQ(text(12, 18, 30), "( ) [5 ] Seconds After Dialing");
        EXPECT_EQ(text(13, 18, 38), "( ) Send Mark-Time Tones while Waiting");
        EXPECT_EQ(text(15, 14, 54), "Give Up dialing after:[3 ] retries [30 ] seconds apart");
        EXPECT_EQ(text(17, 14, 54), "Force Modem to Hang Up:[15] Seconds After Dialing (S7)");
        EXPECT_EQ(text(18, 10, 62), "\xCC" + std::string(60, '\xCD') + "\xB9");
        EXPECT_EQ(text(19, 39, 27), "<ESC=CANCEL>     <ENTER=OK>");
        EXPECT_EQ(text(20, 10, 62), "\xC8" + std::string(60, '\xCD') + "\xBC");
        EXPECT_EQ(attr(7, 30), 0x1F);
        // Column 30 is the first digit of the minutes and column 35 the M of "Mins.", so the two
        // checks tell the colour of an input field from that of a label.
        EXPECT_EQ(attr(7, 35), 0x1E);
    });
    // Queued after the probe so that the form closes once the screen has been checked.
    press(escape);
    run(editDialTiming);
}

TEST_F(DialTimingForm, EnterStoresTheTextsAsTypedAndTheNumbersByValue) {
    openChannel();
    type("35");  // only the first column of the minutes is read
    press(tab);
    type("5 ");
    // Seven steps on from field 2 is field 9.
    press(tab, 7);  // to the retries
    // Letters in a number field are stored as 0, and the retries left become 0 with it.
    type("ab");
    press(tab);
    type("120");
    press(tab);
    type("30");
    press(enter);
    run(editDialTiming);

    const State& s = program.s;
    EXPECT_EQ(s.beginDialMinutes, "3");
    EXPECT_EQ(s.beginDialSeconds, "5 ");
    EXPECT_EQ(s.messageDelaySeconds, "5 ");
    EXPECT_EQ(s.retryCount, 0);
    EXPECT_EQ(s.retriesLeft, 0);
    EXPECT_EQ(s.retryIntervalSeconds, 120);
    EXPECT_EQ(s.hangUpSeconds, "30");
    EXPECT_EQ(s.beginDialDelay, 3 * 60 + 5);  // in effect at once
    ASSERT_EQ(modem.lines.size(), 1u);
    // S7 carries the new hang-up seconds.
    EXPECT_EQ(modem.lines[0], "ATV0E0X2M1L1S7=30S11=70");
    EXPECT_EQ(settingsLine(2), "\"5 \",\"3\",\"5 \",\"30\"");
    EXPECT_EQ(settingsLine(9), "0,120,2,11");

    // A second opening draws from the stored state: "3" is padded to the three columns of the
    // field, and the 5 typed after it is gone.
    probe([&] { EXPECT_EQ(text(7, 29, 5), "[3  ]"); });
    press(escape);
    run(editDialTiming);
}

TEST_F(DialTimingForm, RetriesLeftFollowsTheNewRetryCount) {
    openChannel();
    // One differs from both the old count of 3 and the new one, so 7 at the end shows that the
    // count was copied, not that the difference of 4 was added.
    program.s.retriesLeft = 1;
    toField(9);
    // Typed over the 3 in the first column, which leaves "7 " and reads as 7.
    type("7");
    press(enter);
    run(editDialTiming);
    EXPECT_EQ(program.s.retryCount, 7);
    EXPECT_EQ(program.s.retriesLeft, 7);
    EXPECT_EQ(settingsLine(9), "7,30,2,11");
}

// Mode 3 is Silence and 4 is Seconds After Dialing; tones are 1 for off and 2 for on. In marks
// each column is one field, so " **" means field 6 and field 8 are marked and field 5 is not.
struct MessageCase {
    int messageStartMode, markTimeTones;  // stored when the form opens
    int field;
    std::string keys;
    std::string marks;  // fields 5, 6 and 8 afterwards
    int storedMode, storedTones;
};

class DialTimingMessageStart : public DialTimingForm, public ::testing::WithParamInterface<MessageCase> {};

// Screen and stored values are checked apart because they can differ: mode 3 opened with tones 2
// shows "* *", yet Enter stores 3 and 1.
TEST_P(DialTimingMessageStart, MarkTimeTonesOnlyGoWithSecondsAfterDialing) {
    const MessageCase& c = GetParam();
    openChannel();
    program.s.messageStartMode = static_cast<Int>(c.messageStartMode);
    program.s.markTimeTones = static_cast<Int>(c.markTimeTones);
    toField(c.field);
    type(c.keys);
    probe([&] { EXPECT_EQ(messageMarks(), c.marks); });
    press(enter);
    run(editDialTiming);
    EXPECT_EQ(program.s.messageStartMode, c.storedMode);
    EXPECT_EQ(program.s.markTimeTones, c.storedTones);
    EXPECT_EQ(settingsLine(8).substr(0, 2), std::to_string(c.storedTones) + ",");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, DialTimingMessageStart,
    ::testing::Values(MessageCase{4, 2, 5, " ", "*  ", 3, 1},  // Silence clears the tones
                      MessageCase{4, 2, 6, " ", "*  ", 3, 1},  // so does leaving Seconds After Dialing
                      MessageCase{3, 1, 6, "8", " * ", 4, 1},
                      MessageCase{3, 1, 8, " ", "*  ", 3, 1},  // no effect without field 6
                      MessageCase{4, 1, 8, "q", " **", 4, 2},  // any key sets the mark
                      MessageCase{4, 2, 8, " ", " * ", 4, 1},  // a blank toggles it
                      MessageCase{4, 2, 8, "  ", " **", 4, 2},
                      MessageCase{3, 2, 1, "", "* *", 3, 1}));  // shown, but not with Silence
// clang-format on

TEST_F(DialTimingForm, DialStartOptionsFlip) {
    openChannel();
    toField(3);
    // The blank on the marked field 3 passes the mark to field 4. After the TAB, "*" on the marked
    // field 4 passes it back in the same way.
    type(" ");
    probe([&] { EXPECT_EQ(text(8, 19, 1) + text(8, 41, 1), " *"); });
    press(tab);
    type("*");
    probe([&] { EXPECT_EQ(text(8, 19, 1) + text(8, 41, 1), "* "); });
    type("8");  // on the unmarked option: it takes the mark back
    press(enter);
    run(editDialTiming);
    EXPECT_EQ(program.s.dialStartMode, 2);
    EXPECT_EQ(settingsLine(10), "6,2,2,3");
}

struct RefusedKey {
    std::string key;
    std::string_view message;
};

class DialTimingRefusedKey : public DialTimingForm, public ::testing::WithParamInterface<RefusedKey> {};

// The refused key brings up a message on the error line, and the z that follows is swallowed by
// it: the field still holds "15" after Enter, where a typed z would have replaced the 1.
TEST_P(DialTimingRefusedKey, IsNotTypedIntoItsTexts) {
    openChannel();
    toField(11);
    type(GetParam().key);
    // Filled in while run is playing the script, so it has to live until run returns.
    std::string errorLine;
    captureErrorLine(errorLine);
    type("z");
    press(enter);
    run(editDialTiming);
    const std::string message(GetParam().message);
    // The error line is compared over its 75 columns. A message longer than that would make the
    // unsigned subtraction wrap.
    EXPECT_EQ(errorLine, message + std::string(75 - message.size(), ' '));
    EXPECT_EQ(program.s.hangUpSeconds, "15");
}

INSTANTIATE_TEST_SUITE_P(QuoteAndControl, DialTimingRefusedKey,
                         ::testing::Values(RefusedKey{"\"", doubleQuoteMessage},
                                           RefusedKey{"\x01", controlCharacterMessage}));

TEST_F(DialTimingForm, EscapeChangesNothing) {
    openChannel();
    type("9");
    toField(3);
    // Flips the dial start option on the form, so that a text and a mark are both pending when
    // Escape discards them.
    type(" ");
    press(escape);
    run(editDialTiming);
    EXPECT_EQ(program.s.beginDialMinutes, "1");
    EXPECT_EQ(program.s.dialStartMode, 1);
    EXPECT_FALSE(settingsFile().has_value());
    EXPECT_TRUE(modem.lines.empty());
}

TEST_F(DialTimingForm, F10EndsTheProgramWithoutSavingTheForm) {
    openChannel();
    type("9");
    press(ScriptedKeys::functionKey(10));
    // F10 leaves the editor by an exception, so the checks below can run only because it is caught
    // here.
    EXPECT_THROW(run(editDialTiming), ExitProgram);
    EXPECT_EQ(program.s.beginDialMinutes, "1");
    EXPECT_FALSE(settingsFile().has_value());
    EXPECT_TRUE(modem.lines.empty());
}

}  // namespace
}  // namespace telomira
