// The form engine on the virtual screen: the definitions as loaded, the
// drawing of the four field types, the marks, the key loop with its moves,
// wraps and hooks, text editing at the field edges and the error line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/control.h"
#include "sim/sim_platform.h"
#include "store/item_file.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// Loads form definitions into the program's form tables, draws them on a simulated screen and
// checks the cells, marks and currentField that result. The first tests compare the five real
// forms with a table of expected records; the later ones mostly use a small seven-field form.
// Drawing, marks and moves are tested by direct calls that share the program state, so
// currentField and keyText must be set before a call that uses them. Key loop tests first queue
// keys and probes at virtual times, then start the loop, which works through them until ENTER, ESC
// or F10 ends it.
struct Record {
    const char* form;
    // Fields are numbered from 1. The column is that of the first cell inside the bracket, so the
    // bracket itself stands one column to the left. For a button (type 3) the last number is no
    // width: 1 marks the default button and 0 the other one.
    int f, type, row, column, width;
    const char* label;
};

// The expected values are written out a second time here, apart from the definitions the program
// loads. A deliberate change to a form therefore needs the same change in this table, and a new
// field also needs a new count in the definitions below.
const Record tabulatedRecords[] = {
    {"digital message", 1, 1, 9, 15, 1, "Private Code"},
    {"digital message", 2, 0, 9, 33, 16, ""},
    {"digital message", 3, 1, 11, 15, 1, "Call Number"},
    {"digital message", 4, 2, 11, 36, 1, "Digital"},
    {"digital message", 5, 2, 11, 49, 1, "Tones - Code:"},
    {"digital message", 6, 0, 11, 66, 1, ""},
    {"digital message", 7, 1, 13, 15, 1, "Time of Call - (Digital Only)"},
    {"digital message", 8, 1, 14, 15, 1, "Pause in Seconds:"},
    {"digital message", 9, 0, 14, 36, 1, ""},
    {"digital message", 10, 1, 16, 15, 1, "Number of Rings"},
    {"digital message", 11, 2, 16, 36, 1, "Digital"},
    {"digital message", 12, 2, 16, 49, 1, "Tones - Code:"},
    {"digital message", 13, 0, 16, 66, 1, ""},
    {"digital message", 14, 1, 18, 15, 1, "Terminate with `#' (for Pager Service)"},
    {"digital message", 15, 1, 19, 15, 1, "Pager Service supports `*' as Dash"},
    {"digital message", 16, 3, 21, 40, 0, "ESC=CANCEL"},
    {"digital message", 17, 3, 21, 57, 1, "ENTER=OK"},
    {"dial timing", 1, 0, 7, 30, 3, "Mins."},
    {"dial timing", 2, 0, 7, 42, 2, "Secs."},
    {"dial timing", 3, 2, 8, 19, 1, "After Each Call"},
    {"dial timing", 4, 2, 8, 41, 1, "After 1st Call (Queing)"},
    {"dial timing", 5, 2, 11, 19, 1, "After 5 Seconds of Silence"},
    {"dial timing", 6, 2, 12, 19, 1, ""},
    {"dial timing", 7, 0, 12, 23, 2, "Seconds After Dialing"},
    {"dial timing", 8, 2, 13, 19, 1, "Send Mark-Time Tones while Waiting"},
    {"dial timing", 9, 0, 15, 37, 2, "retries"},
    {"dial timing", 10, 0, 15, 50, 3, "seconds apart"},
    {"dial timing", 11, 0, 17, 38, 2, "Seconds After Dialing (S7)"},
    {"dial timing", 12, 3, 19, 40, 0, "ESC=CANCEL"},
    {"dial timing", 13, 3, 19, 57, 1, "ENTER=OK"},
    {"modem", 1, 2, 7, 25, 1, "Off"},
    {"modem", 2, 2, 7, 34, 1, "Low"},
    {"modem", 3, 2, 7, 43, 1, "Medium"},
    {"modem", 4, 2, 7, 55, 1, "High"},
    {"modem", 5, 2, 9, 25, 1, "COM 1"},
    {"modem", 6, 2, 9, 36, 1, "COM 2"},
    {"modem", 7, 0, 11, 23, 5, ""},
    {"modem", 8, 0, 11, 38, 1, ""},
    {"modem", 9, 0, 11, 52, 1, ""},
    {"modem", 10, 0, 11, 66, 1, ""},
    {"modem", 11, 0, 15, 52, 2, ""},
    {"modem", 12, 0, 17, 50, 3, ""},
    {"modem", 13, 0, 19, 22, 31, ""},
    {"modem", 14, 3, 21, 40, 0, "ESC=CANCEL"},
    {"modem", 15, 3, 21, 57, 1, "ENTER=OK"},
    {"pick-up", 1, 2, 9, 17, 1, "Dial out for Every Call (Confirm Pick Up Call)"},
    {"pick-up", 2, 2, 11, 17, 1, "Assume"},
    {"pick-up", 3, 0, 11, 28, 1, ""},
    {"pick-up", 4, 2, 13, 17, 1, "Use Pick Up Code - (1 ring, Hang Up, Call Back)"},
    {"pick-up", 5, 2, 15, 17, 1, "Toll Saver Mode - Ignore Calls Less Than 4 Rings"},
    {"pick-up", 6, 2, 19, 17, 1, "Dial Selected Numbers in Rotation"},
    {"pick-up", 7, 2, 21, 17, 1, "Dial All Selected Numbers after Each Call"},
    {"pick-up", 8, 3, 23, 40, 0, "ESC=CANCEL"},
    {"pick-up", 9, 3, 23, 57, 1, "ENTER=OK"},
    {"log file path", 1, 1, 8, 19, 32, ""},
    {"log file path", 2, 3, 11, 40, 0, "ESC=CANCEL"},
    {"log file path", 3, 3, 11, 57, 1, "ENTER=OK"},
};

// Pairs the text that loadForm reads with what it should yield. The form name must be spelled as
// in the records, because the test picks a form's records by comparing the two names.
struct Definition {
    const char* form;
    std::string_view data;
    int fields;
    // Numbers that follow the last field record in the definition. loadForm does not store them as
    // fields but returns them in their order; an empty list means that nothing follows.
    std::vector<int> trailing;
};

// The field count includes the two buttons, so the last field a user can visit is two less: 15 of
// 17 for the digital message form.
const Definition definitions[] = {
    {"digital message", digitalMessageFormDefinition, 17, {}},
    {"dial timing", dialTimingFormDefinition, 13, {9, 14}},
    {"modem", modemFormDefinition, 15, {12}},
    {"pick-up", pickUpFormDefinition, 9, {16}},
    {"log file path", logPathFormDefinition, 3, {10, 12, 15, 17}},
};

// Adds nothing to the shared fixture but gives these tests their own suite name. Each test gets a
// new object, so no form, mark or queued key is carried over from one test to the next.
class FormEngine : public UiTest {};

TEST_F(FormEngine, LoadedDefinitionsEqualTheTabulatedRecords) {
    for (const Definition& d : definitions) {
        SCOPED_TRACE(d.form);
        // The forms are loaded one after another into the same tables, so each pass also
        // overwrites what the form before it left there.
        EXPECT_EQ(loadForm(program, d.data), d.trailing);
        const State& s = program.s;
        // Entry 0 of the table is no field: its first number holds the field count, which is why
        // the fields start at 1.
        EXPECT_EQ(s.formFields[0][0], d.fields);
        int seen = 0;
        for (const Record& r : tabulatedRecords) {
            // Both names are C strings; turning one into a std::string makes this compare the
            // characters and not the pointers.
            if (std::string(r.form) != d.form) continue;
            ++seen;
            SCOPED_TRACE("field " + std::to_string(r.f));
            EXPECT_EQ(s.formFields[r.f][0], r.type);
            EXPECT_EQ(s.formFields[r.f][1], r.row);
            EXPECT_EQ(s.formFields[r.f][2], r.column);
            EXPECT_EQ(s.formFields[r.f][3], r.width);
            EXPECT_EQ(s.formTexts[r.f], r.label);
        }
        // Without this count a record left out of the table would go unnoticed, since the loop
        // above checks just the records it finds.
        EXPECT_EQ(seen, d.fields);
        // Every form ends with the two buttons, ENTER=OK the default one.
        EXPECT_EQ(s.formTexts[d.fields - 1], "ESC=CANCEL");
        EXPECT_EQ(s.formTexts[d.fields], "ENTER=OK");
        // For the last button the fourth number is the default flag, which drawing uses to show
        // its label in white.
        EXPECT_EQ(s.formFields[d.fields][3], 1);
    }
}

TEST_F(FormEngine, LabelsWithoutClosingQuoteEndWithTheirLine) {
    // The first label has no closing quote and contains commas. It must stop at its CR LF without
    // cutting at a comma, and the next record must still start on its own line, which the row 7 of
    // field 2 shows.
    const std::vector<int> trailing = loadForm(program,
                                               "3\r\n"
                                               "1,5,10,1,\"Open, with commas, to the end\r\n"
                                               "3,7,10,0,\"ESC=CANCEL\"\r\n"
                                               "3,7,30,1,\"ENTER=OK\"\r\n"
                                               "4\r\n");
    EXPECT_EQ(program.s.formTexts[1], "Open, with commas, to the end");
    EXPECT_EQ(program.s.formFields[2][1], 7);
    EXPECT_EQ(program.s.formTexts[3], "ENTER=OK");
    // The 4 after the three records must come back as a trailing number, which proves that the
    // open quote did not shift the reading of later items.
    EXPECT_EQ(trailing, std::vector<int>{4});
}

// Loads 17 fields and then 3, and looks at places beyond the third. Field 4 had type 2 and field 7
// had a label in the first form; leftovers of either would remain if loading filled just the new
// form's own entries.
TEST_F(FormEngine, LoadingReplacesTheWholePreviousForm) {
    loadForm(program, digitalMessageFormDefinition);
    loadForm(program, logPathFormDefinition);
    EXPECT_EQ(program.s.formFields[0][0], 3);
    EXPECT_EQ(program.s.formFields[4][0], 0);
    EXPECT_EQ(program.s.formTexts[7], "");
}

TEST_F(FormEngine, DefinitionWithMoreFieldsThanTheTablesIsRefused) {
    EXPECT_THROW(loadForm(program, "33\r\n"), ItemReadError);
}

// A small form: two rows of two fields, a one-column entry on a third row,
// and the two buttons.
constexpr std::string_view fixtureForm =
    "7\r\n"
    "0,5,10,3,\"Unit\"\r\n"
    "1,5,20,1,\"Check\"\r\n"
    "2,7,10,1,\"A\"\r\n"
    "2,7,20,1,\"\"\r\n"
    "0,9,10,1,\"\"\r\n"
    "3,11,10,0,\"ESC=CANCEL\"\r\n"
    "3,11,30,1,\"ENTER=OK\"\r\n";

// A field starts one column before its stored column: the three-column entry at column 10 has its
// brackets at 9 and 13, then a blank, then its label from column 15.
TEST_F(FormEngine, FieldsAreDrawnByType) {
    loadForm(program, fixtureForm);
    program.screen.setTextWindow(1);
    // Black is set as the background first, so that cells the drawing did not touch can be told
    // from the blue ones it did.
    program.screen.setColours(Colour::yellow, Colour::black);
    program.screen.clearWindow();
    drawFormFields(program);
    expectText(5, 9, "[   ] Unit", 14, 1);
    expectText(5, 19, "[ ] Check", 14, 1);
    expectText(7, 9, "( ) A", 14, 1);
    expectText(7, 19, "( ) ", 14, 1);  // an option's blank and label follow even when it is empty
    expectText(9, 9, "[ ]", 14, 1);
    EXPECT_EQ(text(9, 12, 1), " ") << "an entry without a label ends at its bracket";
    // The entry covers columns 9 to 11. Column 12 is still black, so not even a blank was drawn
    // after the bracket.
    EXPECT_EQ(backgroundAt(9, 12), 0);
    expectText(11, 9, "<ESC=CANCEL>", 14, 1);
    // The default button is checked in three pieces because its label is white while its angle
    // brackets stay yellow; the other button is yellow throughout.
    expectText(11, 29, "<", 14, 1);
    expectText(11, 30, "ENTER=OK", 15, 1);
    expectText(11, 38, ">", 14, 1);
}

TEST_F(FormEngine, MarksAreWrittenAndReadBackAtTheFieldColumn) {
    loadForm(program, fixtureForm);
    drawFormFields(program);
    State& s = program.s;
    for (int f : {2, 3}) {
        // drawMark takes no field number: it marks the field in currentField and picks X or * by
        // that field's type.
        s.currentField = static_cast<Int>(f);
        drawMark(program);
    }
    expectText(5, 20, "X", 15, 1);
    expectText(7, 10, "*", 15, 1);
    // The mark is read back from the screen as 1 for blank and 2 for marked. The screen cell is
    // what counts here, so overwriting it changes the answer.
    EXPECT_EQ(readFieldMark(program, 2), 2);
    EXPECT_EQ(readFieldMark(program, 3), 2);
    EXPECT_EQ(readFieldMark(program, 4), 1);
    s.currentField = 1;
    drawMark(program);  // a text entry has no mark
    EXPECT_EQ(readFieldMark(program, 1), 1);
    writeFieldValue(program, 1, "a");
    EXPECT_EQ(readFieldMark(program, 1), 2) << "any character but a blank reads as marked";
}

TEST_F(FormEngine, TogglesFlipOnABlankAndSetOnAnyOtherKey) {
    loadForm(program, fixtureForm);
    drawFormFields(program);
    State& s = program.s;
    struct Case {
        int field;
        const char* shownBefore;
        const char* key;
        const char* shownAfter;
    };
    // A blank key clears a field just when it shows its own mark. A check box showing * or an
    // option showing X therefore gets its proper mark on a blank, as an empty field would, and any
    // other key sets the mark however often it is pressed.
    const Case cases[] = {
        {2, " ", " ", "X"}, {2, "X", " ", " "}, {2, " ", "x", "X"}, {2, "X", "X", "X"}, {2, "*", " ", "X"},
        {3, " ", " ", "*"}, {3, "*", " ", " "}, {3, " ", "8", "*"}, {3, "*", "q", "*"}, {3, "X", " ", "*"},
    };
    for (const Case& c : cases) {
        writeFieldValue(program, c.field, c.shownBefore);
        s.currentField = static_cast<Int>(c.field);
        // The toggles read the key from keyText and the field from currentField, so both must be
        // set before the call.
        s.keyText = c.key;
        if (c.field == 2)
            toggleCheckMark(program);
        else
            toggleOptionMark(program);
        EXPECT_EQ(fieldText(program, c.field), c.shownAfter)
            << "field " << c.field << " showing '" << c.shownBefore << "', key '" << c.key << "'";
    }
}

TEST_F(FormEngine, SelectingAnOptionClearsTheRestOfItsGroupOnly) {
    loadForm(program, fixtureForm);
    drawFormFields(program);
    writeFieldValue(program, 3, "*");
    writeFieldValue(program, 2, "X");
    // The option to select is the current field; the list names the whole group, including that
    // field. Field 3 loses its mark, field 4 gains one, and check box 2 is left alone because it
    // is not listed.
    program.s.currentField = 4;
    selectOption(program, {3, 4});
    EXPECT_EQ(readFieldMark(program, 3), 1);
    EXPECT_EQ(readFieldMark(program, 4), 2);
    EXPECT_EQ(readFieldMark(program, 2), 2) << "outside the group";
}

TEST_F(FormEngine, FieldTextIsTheWholeWidthWithItsBlanks) {
    loadForm(program, fixtureForm);
    drawFormFields(program);
    writeFieldValue(program, 1, "7");
    EXPECT_EQ(fieldText(program, 1), "7  ");
    writeFieldValue(program, 1, "12345");  // cut to the width: the bracket after it stays
    EXPECT_EQ(text(5, 9, 5), "[123]");
    EXPECT_EQ(fieldText(program, 1), "123");
    EXPECT_EQ(foregroundAt(5, 10), 15);
}

// A stored value wider than its field is kept whole while the field shows
// its cut beginning; anything else on the screen is what the user typed.
TEST_F(FormEngine, AWideValueIsKeptWholeUntilItsFieldIsChanged) {
    loadForm(program, fixtureForm);
    drawFormFields(program);
    // Each case draws a value, types over its beginning and asks for the result with the stored
    // value at hand. With a width of 3, 115200 shows as 115; typing two blanks leaves the 5 in the
    // third column, so the field no longer matches and the screen text wins.
    const struct {
        std::string drawn, typed, stored, expected;
    } cases[] = {
        {"115200", "", "115200", "115200"},  // untouched
        {"115200", "96 ", "115200", "96 "},
        {"115200", "  ", "115200", "  5"},  // blanked in part
        {"12", "", "12", "12 "},            // fits: read back as shown
        {"", "", "", "   "},
    };
    for (const auto& c : cases) {
        // Writing a short value leaves the columns after it as they were. Without this blanking,
        // the 12 of the fourth case would follow the "  5" of the third and read as 125.
        writeFieldValue(program, 1, std::string(3, ' '));
        writeFieldValue(program, 1, c.drawn);
        writeFieldValue(program, 1, c.typed);
        EXPECT_EQ(fieldValue(program, 1, c.stored), c.expected) << c.drawn << " / " << c.typed;
    }
}

// The rows hold fields 1 and 2, then 3 and 4, then 5. Moving up lands on the last field of a row
// and moving down on the first, and the buttons on row 11 are never a target.
TEST_F(FormEngine, RowMovesFindTheNeighbouringRows) {
    loadForm(program, fixtureForm);
    State& s = program.s;
    struct Case {
        int from;
        bool up;
        int to;
    };
    // clang-format off
    const Case cases[] = {
        {3, true, 2},   // the last field of the row above
        {4, true, 2},
        {1, true, 5},   // up from the first row: the last visited field
        {2, true, 5},
        {5, true, 4},
        {1, false, 3},  // the first field of the row below
        {2, false, 3},
        {4, false, 5},
        {5, false, 1},  // down from the last row: field 1
    };
    // clang-format on
    for (const Case& c : cases) {
        // The move functions take their start from currentField and write the result back there,
        // so each case sets it afresh.
        s.currentField = static_cast<Int>(c.from);
        if (c.up)
            moveToPreviousRow(program);
        else
            moveToNextRow(program);
        EXPECT_EQ(s.currentField, c.to) << (c.up ? "up" : "down") << " from " << c.from;
    }
}

// With one row there is no other row to find, so a search that ran until the row changed would
// never end. After one round through fields 1 to 3 it must stop where it began.
TEST_F(FormEngine, RowMovesStopAfterOneCycleWhenAllFieldsShareARow) {
    loadForm(program,
             "5\r\n0,6,10,2,\"\"\r\n1,6,20,1,\"\"\r\n2,6,30,1,\"\"\r\n"
             "3,8,10,0,\"ESC=CANCEL\"\r\n3,8,30,1,\"ENTER=OK\"\r\n");
    for (int from = 1; from <= 3; ++from) {
        program.s.currentField = static_cast<Int>(from);
        moveToNextRow(program);
        EXPECT_EQ(program.s.currentField, from);
        moveToPreviousRow(program);
        EXPECT_EQ(program.s.currentField, from);
    }
}

TEST_F(FormEngine, ErrorLineBeepsWaitsForAKeyAndIsBlankedAgain) {
    loadForm(program, fixtureForm);
    // Field 3 begins at row 7, column 10, which is where the cursor must be again once the message
    // is gone.
    program.s.currentField = 3;
    program.screen.setColours(Colour::white, Colour::blue);
    const unsigned beeps = program.screen.beepCount();
    // This check is due 50 ms after the start and the key 100 ms after it, so it runs while
    // showFormError is still waiting and the message is still on the screen.
    sim.waiter.at(nextKeyMs + keyGapMs / 2, [&] {
        EXPECT_EQ(program.screen.beepCount(), beeps + 1);
        expectText(25, 1, "Bad value....Press Any Key", 15, 1);
    });
    press(letter('k'));
    showFormError(program, "Bad value....Press Any Key");
    EXPECT_EQ(text(25, 1, 75), std::string(75, ' '));
    EXPECT_EQ(program.screen.cursorRow(), 7);
    EXPECT_EQ(program.screen.cursorColumn(), 10);
    // The scripted key has been delivered, so the call did wait for it and did not return early.
    EXPECT_TRUE(sim.keys.empty());
    EXPECT_FALSE(program.keyTraps.keyWaiting()) << "the key is taken away";
}

// readFormKey leaves its result in keyText. Trapped arrows arrive there as names such as Lt, while
// an untrapped extended key keeps its two characters, a zero and a code: 58 + 2 = 60 for F2.
TEST_F(FormEngine, ReadFormKeyGivesKeysAndTrappedArrows) {
    keys({letter('a'), ScriptedKeys::left(), ScriptedKeys::functionKey(2), ScriptedKeys::down()});
    std::vector<std::string> read;
    for (int i = 0; i < 4; ++i) {
        readFormKey(program);
        read.push_back(program.s.keyText);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"a", "Lt", fKey(2), "Dn"}));
    EXPECT_FALSE(program.keyTraps.keyWaiting()) << "the arrows never reach the keyboard buffer";
}

TEST_F(FormEngine, ReadFormKeyTakesArrowsInTheNumLockShiftState) {
    // The same arrow is sent with a shift state of 160 in place of the default. It must still be
    // caught by its trap and come back as Rt, not as the raw two characters.
    press(KeyEvent{std::string{'\0', static_cast<char>(77)}, 160});
    readFormKey(program);
    EXPECT_EQ(program.s.keyText, "Rt");
}

// Runs the key loop of the fixture form from `start` over the keys, then
// ENTER; returns currentField after each key.
class FormKeyLoop : public UiTest {
protected:
    // The base constructor has already installed the traps and set the defaults, so the form is
    // loaded and drawn over a program that is ready to read keys.
    FormKeyLoop() {
        loadForm(program, fixtureForm);
        drawFormFields(program);
    }

    // Each key is followed by a probe 50 ms later and the next key 100 ms later, so entry i is the
    // field after key i was handled. Keys a test has queued before the call are handled first in
    // the same run, but add no entry to the result.
    std::vector<int> trace(int start, std::initializer_list<KeyEvent> ks, const FormRules& rules = {}) {
        std::vector<int> fields;
        for (const KeyEvent& k : ks) {
            press(k);
            probe([this, &fields] { fields.push_back(program.s.currentField); });
        }
        press(ScriptedKeys::enter());
        // Nothing is read while the keys are being queued, so the start field takes effect when
        // the loop begins.
        program.s.currentField = static_cast<Int>(start);
        // The loop returns on the ENTER queued last, after all probes have run; they write into a
        // local vector by reference, so none may be left pending when this function returns.
        runFormKeyLoop(program, rules);
        EXPECT_EQ(program.s.currentField, 7) << "ENTER confirms with field N";
        return fields;
    }
    void expectCursor(int r, int c) {
        // The position is captured by value because the check runs later, inside the key loop,
        // when this call has long returned.
        probe([this, r, c] {
            EXPECT_EQ(program.screen.cursorRow(), r);
            EXPECT_EQ(program.screen.cursorColumn(), c);
        });
    }
};

using Keys = std::vector<int>;

TEST_F(FormKeyLoop, MovesBetweenFieldsAndWraps) {
    const KeyEvent tab = ScriptedKeys::tab(), bs = ScriptedKeys::backspace();
    const KeyEvent lt = ScriptedKeys::left(), rt = ScriptedKeys::right();
    const KeyEvent up = ScriptedKeys::up(), dn = ScriptedKeys::down();
    EXPECT_EQ(trace(1, {tab, tab, tab, tab, tab}), (Keys{2, 3, 4, 5, 1})) << "TAB past N-2 wraps to 1";
    EXPECT_EQ(trace(2, {rt, rt, lt, bs, bs}), (Keys{3, 4, 3, 2, 1})) << "Rt, Lt and Backspace off text entries";
    // From row 5, Up wraps to field 5 and Down returns to field 1; then Down visits the first
    // field of each row (3, 5), and Up takes the last field of the row above (4).
    EXPECT_EQ(trace(2, {up, dn, dn, dn, up}), (Keys{5, 1, 3, 5, 4}));
    EXPECT_EQ(trace(1, {bs}), (Keys{5})) << "Backspace at the left edge of field 1 wraps to N-2";
    // Entering field 1 from the right puts the cursor at its left edge, so the third Lt leaves it
    // at once and wraps to 5.
    EXPECT_EQ(trace(3, {lt, lt, lt}), (Keys{2, 1, 5}));
}

// The result is 6, the cancel button, although TAB had moved to field 2: the caller learns how the
// form ended from currentField alone.
TEST_F(FormKeyLoop, EscapeCancelsWithFieldNMinusOne) {
    press(ScriptedKeys::tab());
    press(ScriptedKeys::escape());
    program.s.currentField = 1;
    runFormKeyLoop(program, {});
    EXPECT_EQ(program.s.currentField, 6);
}

TEST_F(FormKeyLoop, UntrappedExtendedKeysAndUnusedKeysChangeNothing) {
    press(ScriptedKeys::functionKey(2));
    press(KeyEvent{std::string{'\0', static_cast<char>(71)}});  // Home
    expectCursor(5, 20);
    press(letter('q'));  // a check box with no field handling ignores it
    expectCursor(5, 20);
    // The keys above were only queued; this call runs them from field 2 and adds the ENTER that
    // ends the loop.
    EXPECT_EQ(trace(2, {}), (Keys{}));
    EXPECT_EQ(readFieldMark(program, 2), 1);
    EXPECT_EQ(fieldText(program, 1), "   ");
}

TEST_F(FormKeyLoop, TypingOverwritesAndStopsAtTheLastColumn) {
    type("abcd");
    // The entry covers columns 10 to 12. After three characters the cursor rests on column 13, the
    // bracket, and the fourth character is dropped.
    expectCursor(5, 13);
    probe([this] { EXPECT_EQ(fieldText(program, 1), "abc"); });
    keys({ScriptedKeys::left(), ScriptedKeys::left(), letter('X')});
    // Two Lt take the cursor from 13 to 11; X replaces the b there and moves it on to 12.
    expectCursor(5, 12);
    probe([this] { EXPECT_EQ(fieldText(program, 1), "aXc") << "no insert mode"; });
    press(ScriptedKeys::backspace());
    // Backspace steps back to 11 and blanks that cell; the c after it does not move up.
    expectCursor(5, 11);
    probe([this] { EXPECT_EQ(fieldText(program, 1), "a c"); });
    keys({ScriptedKeys::right(), ScriptedKeys::right()});
    probe([this] { EXPECT_EQ(program.s.currentField, 1); });
    press(ScriptedKeys::right());  // at the right edge: on to field 2
    probe([this] { EXPECT_EQ(program.s.currentField, 2); });
    EXPECT_EQ(trace(1, {}), (Keys{}));
    EXPECT_EQ(fieldText(program, 1), "a c");
    EXPECT_EQ(foregroundAt(5, 10), 15);
}

TEST_F(FormKeyLoop, TextEntryEdges) {
    const KeyEvent bs = ScriptedKeys::backspace(), lt = ScriptedKeys::left(), rt = ScriptedKeys::right();
    // Field 5 is one column wide: one character fits, a second is refused
    // until the cursor moves back; Backspace after it erases it.
    EXPECT_EQ(trace(5, {letter('7'), letter('8'), bs, letter('9'), rt}), (Keys{5, 5, 5, 5, 1}));
    EXPECT_EQ(fieldText(program, 5), "9");
    // The entry keeps its text between runs, but each run starts at the first column, so the 1
    // replaces the 9. The first Lt goes from just after the character back to it, and the second
    // goes to field 4.
    EXPECT_EQ(trace(5, {letter('1'), lt, lt}), (Keys{5, 5, 4})) << "Lt steps back inside, then leaves";
    EXPECT_EQ(fieldText(program, 5), "1");
    EXPECT_EQ(trace(5, {rt, bs, bs}), (Keys{5, 5, 4})) << "Backspace erases, then leaves";
    EXPECT_EQ(fieldText(program, 5), " ");
}

TEST_F(FormKeyLoop, ValidationHoldsTheCursorInTheField) {
    int checks = 0;
    FormRules rules;
    rules.validate = [&checks](Program& p) {
        // The counter shows when the engine asks for validation, and returning false keeps the
        // cursor in the field.
        ++checks;
        return fieldText(p, 1) != "bad";
    };
    press(ScriptedKeys::tab());
    probe([this] { EXPECT_EQ(program.s.currentField, 2); });
    press(ScriptedKeys::backspace());  // off a text entry: no validation
    type("bad");
    const KeyEvent tab = ScriptedKeys::tab(), up = ScriptedKeys::up(), dn = ScriptedKeys::down();
    const KeyEvent rt = ScriptedKeys::right(), enter = ScriptedKeys::enter();
    // The three Rt before the last one only move the cursor to the right edge.
    for (const KeyEvent& k : {tab, up, dn, rt, rt, rt, rt, enter}) {
        press(k);
        probe([this] { EXPECT_EQ(program.s.currentField, 1); });
    }
    // A refused move also puts the cursor back on the first column, which is why three Rt are
    // needed above before the fourth tries to leave.
    expectCursor(5, 10);
    press(ScriptedKeys::escape());
    program.s.currentField = 1;
    runFormKeyLoop(program, rules);
    EXPECT_EQ(program.s.currentField, 6) << "ESC is never held";
    // The six are the first TAB, which passes on a blank field, then TAB, Up, Down, the fourth Rt
    // and ENTER, all refused on "bad". Moves inside the field, Backspace off the check box and ESC
    // add none.
    EXPECT_EQ(checks, 6);
}

TEST_F(FormKeyLoop, HooksReplaceTheEngineRules) {
    FormRules rules;
    // Only fields 1 to 3 are visited; Up goes straight to field 1; a step
    // landing on field 2 takes one more step; any key on field 3 marks it.
    rules.wrap = [](Program& p) {
        // The engine's own range would be 1 to 5; this hook narrows it to 1 to 3, so TAB from 3
        // gives 1 and Lt from 1 gives 3.
        if (p.s.currentField > 3) p.s.currentField = 1;
        if (p.s.currentField < 1) p.s.currentField = 3;
    };
    rules.up = [](Program& p) { p.s.currentField = 1; };
    rules.afterStep = [](Program& p, int direction) {
        // The direction is 1 for a step forward and -1 for a step back, so field 2 becomes 3 or 1
        // and is skipped both ways.
        if (p.s.currentField == 2) p.s.currentField = static_cast<Int>(2 + direction);
    };
    rules.fieldKey = [](Program& p) {
        if (p.s.currentField != 3) return false;
        // A blank would flip the mark, so the key is replaced by one that always sets it.
        // Returning true then tells the engine that the key is used up.
        p.s.keyText = "x";
        toggleOptionMark(p);
        return true;
    };
    const KeyEvent tab = ScriptedKeys::tab(), lt = ScriptedKeys::left(), up = ScriptedKeys::up();
    // TAB goes 1, 2, 3 and then wraps to 1; Lt wraps to 3 and then goes over 2 to 1, where the two
    // letters are typed.
    EXPECT_EQ(trace(1, {tab, tab, lt, lt, letter('z'), letter('w')}, rules), (Keys{3, 1, 3, 1, 1, 1}));
    EXPECT_EQ(readFieldMark(program, 3), 1) << "no field key reached field 3";
    EXPECT_EQ(fieldText(program, 1), "zw ") << "text entries still edit when fieldKey declines";
    EXPECT_EQ(trace(3, {letter('q'), up}, rules), (Keys{3, 1}));
    EXPECT_EQ(readFieldMark(program, 3), 2);
}

TEST_F(FormKeyLoop, F10InsideAFormEndsTheProgram) {
    type("12");
    press(ScriptedKeys::functionKey(10));
    program.s.currentField = 1;
    // The F10 trap leaves the loop by an exception, not by a return value, so reaching the line
    // after the call is itself a failure.
    try {
        runFormKeyLoop(program, {});
        ADD_FAILURE() << "the form went on after F10";
    } catch (const ExitProgram& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    // Besides the status 0, the exit sequence must have set its flag and drawn its farewell before
    // the exception reached the test.
    EXPECT_EQ(program.s.cleanExitFlag, 1);
    EXPECT_EQ(text(14, 22, 29), "Thank You for using Telomira!");
}

}  // namespace
}  // namespace telomira::testing
