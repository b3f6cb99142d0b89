// What the set-up forms share around the form engine: the form area below
// the menu bar, the 60-wide frame drawn from column 10, fixed texts, marks
// written by field number, option pairs that flip, and the refusal of a
// double quote in a text that goes into a data file (the item format has
// no escaping, so a quote would cut the text short when it is read back).
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

namespace telomira {

class Program;

// Rows 4-25 cleared in yellow on black.
void clearFormArea(Program& p);
// The frame of frameWidth 60 from column 10 in yellow on blue: the top at row 4
// (cursor made visible), side lines down to bottomRow - 1 except the
// divider rows, the bottom at bottomRow, thin rules at ruleRows.
void drawFormFrame(Program& p, int bottomRow, std::initializer_list<int> dividerRows,
                   std::initializer_list<int> ruleRows);

// Writes field f's mark ("X" for a check box, "*" for an option) or a blank.
void setFieldMark(Program& p, int f, bool on);
bool fieldMarked(Program& p, int f);
// One option of a group and the specified value of the setting it stands
// for (core/setting_values.h): the forms' field-to-value tables.
struct OptionValue {
    int field;
    long value;
};
using OptionGroup = std::span<const OptionValue>;
// Marks the option that stands for the value; none when no option does.
void markOptionOf(Program& p, OptionGroup group, long value);
// The first option of the group that the screen shows marked, or null.
const OptionValue* markedOption(Program& p, OptionGroup group);
// The value of the marked option, or `unmarked` when none is marked.
template <class Value>
Value markedOptionValue(Program& p, OptionGroup group, Value unmarked) {
    const OptionValue* option = markedOption(p, group);
    return option ? static_cast<Value>(option->value) : unmarked;
}
// True when the field is one of the group's options.
bool inGroup(OptionGroup group, int field);
// The select key on an option of the group: blanks at all its options, "*"
// at currentField.
void selectOptionOf(Program& p, OptionGroup group);
// The other option of a pair, for flipOptionPair.
int partnerOf(OptionGroup pair, int field);

// The keys that select an option: a blank, "*" or "8".
bool isSelectKey(std::string_view key);
// The option currentField flips between marked and blank and its partner
// takes the opposite mark, so the pair always shows exactly one mark.
void flipOptionPair(Program& p, int partner);

inline constexpr std::string_view doubleQuoteMessage = "Double quotes (\") cannot be stored....Press Any Key";
inline constexpr std::string_view controlCharacterMessage = "Control characters cannot be stored....Press Any Key";
// True (after the error line) when keyText is a double quote or a control
// character other than Backspace, which is editing and goes on to the
// field's text editing.
bool refuseUnstorableKey(Program& p);

}  // namespace telomira
