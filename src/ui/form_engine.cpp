// The form engine's table, drawing, mark and read-back operations: what a
// form's fields look like on the screen and how their values are read back.
#include "ui/form_engine.h"

#include <string>

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "platform/platform.h"
#include "store/item_file.h"

namespace telomira {
namespace {

constexpr Colour formColour = Colour::yellow;
constexpr Colour valueColour = Colour::white;
constexpr Colour formBackground = Colour::blue;
// Row 0 of the form tables holds the count, so they need one row more than this.
constexpr int maxFields = 32;
constexpr int maxTrailingNumbers = 4;

// Values, marks and typed text are drawn in bright white on the colour
// behind them.
void useValueColour(Program& p) { p.screen.setColours(valueColour, p.screen.background()); }

void writeAtField(Program& p, int f, std::string_view text) {
    // The field is not checked here; callers do that first. The value colour stays set afterwards
    // and the cursor is left behind the text.
    p.screen.moveCursor(fieldRow(p.s, f), fieldColumn(p.s, f));
    useValueColour(p);
    p.screen.writeText(text);
}

// The shared toggle of toggleOptionMark and toggleCheckMark.
void toggleMark(Program& p, char mark) {
    State& s = p.s;
    const int f = s.currentField;
    if (!validField(s, f)) return;
    // The screen is the record of what is marked, so the present state is read from the field's
    // first column.
    const bool shown = p.screen.charAt(fieldRow(s, f), fieldColumn(s, f)) == static_cast<unsigned char>(mark);
    const bool blankKey = s.keyText == " ";
    // Only a space on a mark already shown erases it. A space on an empty field, or another key,
    // draws the mark.
    writeAtField(p, f, std::string(1, blankKey && shown ? ' ' : mark));
}

// Steps currentField by +1 or -1 within the visited fields until its row
// changes; after one full cycle (every visited field on one row) it stops
// where it started.
void moveToOtherRow(State& s, int direction) {
    // The last two fields are the buttons, which row movement leaves out: a count of 13 gives
    // fields 1 to 11.
    const int visited = fieldCount(s) - 2;
    if (visited < 1 || s.currentField < 1 || s.currentField > visited) return;
    const int row = fieldRow(s, s.currentField);
    for (int step = 0; step < visited; ++step) {
        int f = s.currentField + direction;
        if (f < 1) f = visited;
        if (f > visited) f = 1;
        s.currentField = static_cast<Int>(f);
        // In the dial timing form, going up from field 2 passes field 1, also on row 7, wraps to
        // field 11 and stops there on row 17.
        if (fieldRow(s, f) != row) return;
    }
}

}  // namespace

std::vector<int> loadForm(Program& p, std::string_view definition) {
    State& s = p.s;
    ItemReader reader(definition);
    const int n = static_cast<int>(reader.readNumber(0, maxFields));
    // Both tables are emptied first, so a shorter form keeps nothing of the one before it.
    s.formFields = {};
    s.formTexts = {};
    s.formFields[0][0] = static_cast<Int>(n);
    for (int f = 1; f <= n; ++f) {
        // Each read moves the reader on, so these statements must keep the order of the record.
        s.formFields[f][0] = static_cast<Int>(
            reader.readNumber(static_cast<int>(FieldType::textEntry), static_cast<int>(FieldType::button)));
        s.formFields[f][1] = static_cast<Int>(reader.readNumber(1, Screen::rows));
        s.formFields[f][2] = static_cast<Int>(reader.readNumber(1, Screen::columns));
        // A width of 0 is allowed because buttons use this number as a colour flag, not as a size.
        s.formFields[f][3] = static_cast<Int>(reader.readNumber(0, Screen::columns));
        s.formTexts[f] = reader.readText();
    }
    std::vector<int> trailing;
    // Whatever is left after the last record counts as trailing numbers, up to four; a form
    // without them returns an empty list.
    while (!reader.atEnd() && trailing.size() < maxTrailingNumbers)
        trailing.push_back(static_cast<int>(reader.readNumber(0, Screen::rows)));
    return trailing;
}

void drawField(Program& p, int f) {
    State& s = p.s;
    Screen& screen = p.screen;
    if (!validField(s, f)) return;
    const std::string& label = s.formTexts[f];
    const std::string blanks(static_cast<std::size_t>(fieldWidth(s, f)), ' ');
    screen.moveCursor(fieldRow(s, f), fieldColumn(s, f) - 1);
    screen.setColours(formColour, formBackground);
    switch (fieldType(s, f)) {
    case FieldType::textEntry: screen.writeText("[" + blanks + "]" + (label.empty() ? "" : " " + label)); break;
    case FieldType::checkBox: screen.writeText("[" + blanks + "] " + label); break;
    case FieldType::option: screen.writeText("(" + blanks + ") " + label); break;
    default:
        screen.writeText("<");
        if (fieldWidth(s, f) == 1) screen.setColours(valueColour, formBackground);
        screen.writeText(label);
        screen.setColours(formColour, formBackground);
        screen.writeText(">");
        break;
    }
}

void drawFormFields(Program& p) {
    for (int f = 1; f <= fieldCount(p.s); ++f) drawField(p, f);
}

void drawMark(Program& p) {
    const State& s = p.s;
    const int f = s.currentField;
    if (!validField(s, f)) return;
    if (fieldType(s, f) == FieldType::checkBox) writeAtField(p, f, "X");
    if (fieldType(s, f) == FieldType::option) writeAtField(p, f, "*");
}

int readFieldMark(Program& p, int n) {
    if (!validField(p.s, n)) return Switch::off;
    // Whatever is not a blank counts as a mark, so this serves both "X" and "*".
    return switchValue(p.screen.charAt(fieldRow(p.s, n), fieldColumn(p.s, n)) != ' ');
}

void toggleOptionMark(Program& p) { toggleMark(p, '*'); }
void toggleCheckMark(Program& p) { toggleMark(p, 'X'); }

void readFormKey(Program& p) {
    State& s = p.s;
    s.keyText.clear();
    s.arrowKeyText.clear();
    for (;;) {
        // Checked on every pass, so a close request ends the wait and looks to the form like ESC,
        // which discards the edits.
        if (p.idleClosing()) {
            s.keyText = "\x1b";
            return;
        }
        s.keyText = p.keyTraps.pollKey();
        // A key can arrive in either text, so both are tested after the poll; the wait below runs
        // only when both are empty.
        if (!s.keyText.empty() || !s.arrowKeyText.empty()) break;
        p.waitStep(p.keyWaitDeadline(noDeadline));
    }
    // Callers then need to look at keyText alone, for arrow keys too.
    if (s.keyText.empty()) s.keyText = s.arrowKeyText;
}

void moveToPreviousRow(Program& p) { moveToOtherRow(p.s, -1); }
void moveToNextRow(Program& p) { moveToOtherRow(p.s, +1); }

void showFormError(Program& p, std::string_view message) {
    Screen& screen = p.screen;
    screen.beep();
    screen.moveCursor(Screen::rows, 1);
    screen.writeText(message);
    p.waitForKey();
    screen.moveCursor(Screen::rows, 1);
    // Wipes 75 columns, so a message should be no longer than that. Stopping short of column 80
    // also avoids scrolling the window.
    screen.writeText(std::string(75, ' '));
    const State& s = p.s;
    if (validField(s, s.currentField)) screen.moveCursor(fieldRow(s, s.currentField), fieldColumn(s, s.currentField));
}

std::string fieldText(Program& p, int f) {
    if (!validField(p.s, f)) return "";
    // Returns the full width with its padding, so "12" in a field of 3 comes back as "12 ".
    // Callers trim it where that matters.
    return p.screen.text(fieldRow(p.s, f), fieldColumn(p.s, f), fieldWidth(p.s, f));
}

std::string fieldValue(Program& p, int f, std::string_view stored) { return keptOrShown(fieldText(p, f), stored); }

void writeFieldValue(Program& p, int f, std::string_view value) {
    // A long value is cut to the field, but a short one is not padded: "7" written over "12"
    // leaves "72". Blank the field first when old text may be longer.
    if (validField(p.s, f)) writeAtField(p, f, value.substr(0, static_cast<std::size_t>(fieldWidth(p.s, f))));
}

void selectOption(Program& p, std::initializer_list<int> group) {
    // The whole group is cleared before the current field is marked, which leaves one mark as long
    // as that field belongs to the group.
    for (int f : group) writeFieldValue(p, f, " ");
    writeFieldValue(p, p.s.currentField, "*");
}

}  // namespace telomira
