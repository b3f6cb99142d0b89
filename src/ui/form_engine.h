// The form engine: forms defined by data (see form_definitions.h), loaded
// into formFields and formTexts, drawn, navigated with the keys and read
// back from the screen, which is the working copy while the user types.
//
// Fields 1 to N-2 are visited; N-1 is "ESC=CANCEL", N is "ENTER=OK".
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"

namespace telomira {

class Program;

// The loaded form's table by name: formFields(0, 0) holds the count N, and
// formFields(f, 0 to 3) the type, row, column and width of field f (for a
// button the width is its default-button flag).
enum class FieldType { textEntry = 0, checkBox = 1, option = 2, button = 3 };
inline int fieldCount(const State& s) { return s.formFields[0][0]; }
inline FieldType fieldType(const State& s, int f) { return static_cast<FieldType>(s.formFields[f][0]); }
inline int fieldRow(const State& s, int f) { return s.formFields[f][1]; }
inline int fieldColumn(const State& s, int f) { return s.formFields[f][2]; }
inline int fieldWidth(const State& s, int f) { return s.formFields[f][3]; }
inline bool validField(const State& s, int f) { return f >= 1 && f <= fieldCount(s); }

// Loads a definition into formFields/formTexts; returns its trailing numbers.
std::vector<int> loadForm(Program& p, std::string_view definition);
// Draws field f as its type prescribes (the cursor is left after it).
void drawField(Program& p, int f);
// Draws fields 1 to N.
void drawFormFields(Program& p);
// "X" (check box) or "*" (option) at the position of currentField.
void drawMark(Program& p);
// 1 when the character at field n's row and column is a blank, else 2.
int readFieldMark(Program& p, int n);
void toggleOptionMark(Program& p);
void toggleCheckMark(Program& p);
// keyText = the next keystroke or, when none, the arrow value.
void readFormKey(Program& p);
void moveToPreviousRow(Program& p);
void moveToNextRow(Program& p);
// Beep, the message on row 25, a key, row 25 blanked, cursor to the field.
void showFormError(Program& p, std::string_view message);

// The w characters shown for field f, blanks included.
std::string fieldText(Program& p, int f);
// What text entry f holds: the w characters shown, or the stored value
// when it is wider than the field and the field still shows its cut
// beginning (see keptOrShown).
std::string fieldValue(Program& p, int f, std::string_view stored);
// Writes a value at field f's row and column in white, cut to the field's
// width so that a long value never runs over the brackets and the frame.
void writeFieldValue(Program& p, int f, std::string_view value);
// Selects the option currentField within its group: blanks at every
// option of the group, "*" at this one.
void selectOption(Program& p, std::initializer_list<int> group);

// How a text entry was left by a key (Backspace/Lt at its left edge, Tab/Rt
// at its right edge), or stay when the key was handled inside it.
enum class FieldExit { stay, previous, next };
// Text editing for the text entry currentField with keyText: no insert
// mode, typing never passes the last column of the field.
FieldExit editTextEntry(Program& p);

// The common key loop with the places where a form differs. Every hook may
// be left empty for the engine's own rule. The loop ends with currentField
// N (ENTER, confirmed) or N-1 (ESC, cancelled).
struct FormRules {
    // Keeps currentField within the visited fields; default: above N-2 to
    // 1, below 1 to N-2.
    std::function<void(Program&)> wrap;
    // Validates the field with the cursor before ENTER, TAB, Up, Down and
    // leaving a text entry; false keeps the cursor in the field.
    std::function<bool(Program&)> validate;
    // Up; default moveToPreviousRow.
    std::function<void(Program&)> up;
    // After a step by Tab, Rt, Backspace or Lt (+1 or -1 in direction).
    std::function<void(Program&, int direction)> afterStep;
    // Keys that reach a field that is not a text entry (check boxes,
    // options); text entries get editTextEntry unless fieldKey handles them
    // and returns true.
    std::function<bool(Program&)> fieldKey;
};
void runFormKeyLoop(Program& p, const FormRules& rules);

}  // namespace telomira
