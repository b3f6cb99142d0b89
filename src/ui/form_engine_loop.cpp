// The key loop that every form runs, and text editing inside a text entry.
// A form's own rules come in through the FormRules hooks; everything else
// is the same for all forms.
#include <string>

#include "core/program.h"
#include "ui/form_engine.h"

namespace telomira {
namespace {

constexpr Colour valueColour = Colour::white;

const std::string backspaceKey = "\b";
const std::string tabKey = "\t";
const std::string enterKey = "\r";
const std::string escapeKey = "\x1b";

bool onTextEntry(const State& s) {
    return validField(s, s.currentField) && fieldType(s, s.currentField) == FieldType::textEntry;
}

void positionAtField(Program& p) {
    const State& s = p.s;
    if (validField(s, s.currentField)) p.screen.moveCursor(fieldRow(s, s.currentField), fieldColumn(s, s.currentField));
}

// Buttons N-1 and N are skipped in both directions. With N = 7 the last visited field is 5, so a
// step from 5 to 6 lands on 1 and a step from 1 to 0 lands on 5.
void defaultWrap(Program& p) {
    State& s = p.s;
    const int lastVisited = fieldCount(s) - 2;
    if (s.currentField > lastVisited) s.currentField = 1;
    if (s.currentField < 1) s.currentField = static_cast<Int>(lastVisited);
}

bool passes(Program& p, const FormRules& rules) { return !rules.validate || rules.validate(p); }

// May leave currentField at 0 or N-1 for a moment. The callers return After::restart, so the loop
// wraps it before the next key, but afterStep still sees the unwrapped number.
void step(Program& p, const FormRules& rules, int direction) {
    p.s.currentField = static_cast<Int>(p.s.currentField + direction);
    if (rules.afterStep) rules.afterStep(p, direction);
}

// What the loop does after a key: read the next key with the cursor where
// it is, go back to the top (wrap and cursor to the field), or end.
enum class After { readAgain, restart, done };

After handleFieldKey(Program& p, const FormRules& rules) {
    if (!onTextEntry(p.s)) return rules.fieldKey && rules.fieldKey(p) ? After::restart : After::readAgain;
    // The form's hook comes before the editing, so it can take or refuse a character before it
    // reaches the screen.
    if (rules.fieldKey && rules.fieldKey(p)) return After::restart;
    const FieldExit exit = editTextEntry(p);
    if (exit == FieldExit::stay) return After::readAgain;
    // A failed validation still restarts, which puts the cursor back at the start of the same
    // field.
    if (passes(p, rules)) step(p, rules, exit == FieldExit::next ? +1 : -1);
    return After::restart;
}

After handleKey(Program& p, const FormRules& rules) {
    State& s = p.s;
    const std::string& key = s.keyText;
    const bool onText = onTextEntry(s);
    // An extended key that no trap took (a function key, Home, Delete).
    if (key.empty() || key[0] == '\0') return After::readAgain;
    if (key == enterKey) {
        if (!passes(p, rules)) return After::restart;
        s.currentField = static_cast<Int>(fieldCount(s));
        return After::done;
    }
    // ESC ends the loop without validation, so a form can be cancelled while a field holds an
    // unacceptable value.
    if (key == escapeKey) {
        s.currentField = static_cast<Int>(fieldCount(s) - 1);
        return After::done;
    }
    // Tab is taken here, before the field sees it, so in this loop it leaves a text entry from any
    // column, not just the right edge.
    if (key == tabKey) {
        if (passes(p, rules)) step(p, rules, +1);
        return After::restart;
    }
    // Inside a text entry Rt, Lt and Backspace fall through to handleFieldKey, where the cursor
    // column decides between moving within the field and leaving it.
    if (!onText && key == "Rt") {
        step(p, rules, +1);
        return After::restart;
    }
    if (!onText && (key == backspaceKey || key == "Lt")) {
        step(p, rules, -1);
        return After::restart;
    }
    if (key == "Up" || key == "Dn") {
        if (!passes(p, rules)) return After::restart;
        if (key == "Dn")
            moveToNextRow(p);
        else if (rules.up)
            rules.up(p);
        else
            moveToPreviousRow(p);
        return After::restart;
    }
    return handleFieldKey(p, rules);
}

}  // namespace

// Keeps no buffer: the cursor column is the edit position and the characters on the screen are the
// text. For a field at column 20 with width 5, end is 25: typing works at 20 to 24, and at 25 a
// character is dropped while Backspace blanks column 24.
FieldExit editTextEntry(Program& p) {
    State& s = p.s;
    Screen& screen = p.screen;
    if (!onTextEntry(s)) return FieldExit::stay;
    const int row = fieldRow(s, s.currentField);
    const int column = fieldColumn(s, s.currentField);
    const int end = column + fieldWidth(s, s.currentField);  // first column after the field
    const int at = screen.cursorColumn();
    const std::string& key = s.keyText;
    if (key == backspaceKey || key == "Lt") {
        if (at <= column) return FieldExit::previous;
        screen.moveCursor(row, at - 1);
        if (key == backspaceKey) {
            screen.setColours(valueColour, screen.background());
            screen.writeText(" ");
            // Writing the blank moved the cursor on, so it is set back to the erased position.
            screen.moveCursor(row, at - 1);
        }
        return FieldExit::stay;
    }
    if (key == tabKey || key == "Rt") {
        if (at >= end) return FieldExit::next;
        screen.moveCursor(row, at + 1);
        return FieldExit::stay;
    }
    if (at < end) {
        screen.setColours(valueColour, screen.background());
        screen.writeText(std::string_view(key).substr(0, static_cast<std::size_t>(end - at)));
    }
    return FieldExit::stay;
}

void runFormKeyLoop(Program& p, const FormRules& rules) {
    for (;;) {
        if (rules.wrap)
            rules.wrap(p);
        else
            defaultWrap(p);
        positionAtField(p);
        After after;
        // The inner loop leaves the cursor where editing put it. Going through positionAtField
        // after each character would send it back to the first column of the field.
        do {
            readFormKey(p);
            after = handleKey(p, rules);
        } while (after == After::readAgain);
        if (after == After::done) return;
    }
}

}  // namespace telomira
