#include "ui/form_screen.h"

#include <algorithm>

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "ui/form_engine.h"
#include "ui/frames.h"
#include "ui/status_panel.h"
#include "ui/zone_editing.h"

namespace telomira {

namespace {

constexpr int frameColumn = 10;
constexpr int frameTopRow = 4;

void writeFrameLine(Program& p, int row, const std::string& line) {
    writeAt(p, row, frameColumn, line, Colour::yellow);
}

}  // namespace

void clearFormArea(Program& p) {
    statusPanelCovered(p);
    p.screen.setTextWindow(4);
    p.screen.setColours(Colour::yellow, Colour::black);
    p.screen.clearWindow();
}

void drawFormFrame(Program& p, int bottomRow, std::initializer_list<int> dividerRows,
                   std::initializer_list<int> ruleRows) {
    State& s = p.s;
    s.frameWidth = 60;
    buildFrameLines(s);
    writeFrameLine(p, frameTopRow, s.frameTop);
    p.screen.showCursor(true);
    for (int row = frameTopRow + 1; row < bottomRow; ++row) {
        bool divider = std::find(dividerRows.begin(), dividerRows.end(), row) != dividerRows.end();
        writeFrameLine(p, row, divider ? s.frameDivider : s.frameSide);
    }
    writeFrameLine(p, bottomRow, s.frameBottom);
    // Rules go last because they replace side lines that the loop has already written on the same
    // rows.
    for (int row : ruleRows) writeFrameLine(p, row, s.frameRule);
}

void setFieldMark(Program& p, int f, bool on) {
    const char mark = fieldType(p.s, f) == FieldType::checkBox ? 'X' : '*';
    writeFieldValue(p, f, on ? std::string(1, mark) : std::string(" "));
}

bool fieldMarked(Program& p, int f) { return isOn(readFieldMark(p, f)); }

// Only adds a mark and blanks nothing, so the group's options should still be unmarked when this
// is called.
void markOptionOf(Program& p, OptionGroup group, long value) {
    for (const OptionValue& option : group)
        if (option.value == value) setFieldMark(p, option.field, true);
}

const OptionValue* markedOption(Program& p, OptionGroup group) {
    for (const OptionValue& option : group)
        if (fieldMarked(p, option.field)) return &option;
    return nullptr;
}

bool inGroup(OptionGroup group, int field) {
    return std::any_of(group.begin(), group.end(), [field](const OptionValue& o) { return o.field == field; });
}

void selectOptionOf(Program& p, OptionGroup group) {
    // currentField is normally in the group too, so its mark must be written after the blanks or
    // it would be wiped.
    for (const OptionValue& option : group) setFieldMark(p, option.field, false);
    setFieldMark(p, p.s.currentField, true);
}

// Needs a group of at least two entries. A field that is not pair[0] yields pair[0], even when it
// is in neither place.
int partnerOf(OptionGroup pair, int field) { return pair[0].field == field ? pair[1].field : pair[0].field; }

bool isSelectKey(std::string_view key) { return key == " " || key == "*" || key == "8"; }

void flipOptionPair(Program& p, int partner) {
    // The state is read once before either write. Both marks follow from it, so a pair that starts
    // with both blank ends with just the current one marked.
    const bool nowOn = !fieldMarked(p, p.s.currentField);
    setFieldMark(p, p.s.currentField, nowOn);
    setFieldMark(p, partner, !nowOn);
}

bool refuseUnstorableKey(Program& p) {
    const std::string& key = p.s.keyText;
    if (key == "\"")
        showFormError(p, doubleQuoteMessage);
    else if (key.size() == 1 && isControlCharacter(key[0]) && key != keys::backspace)
        showFormError(p, controlCharacterMessage);
    else
        return false;
    return true;
}

}  // namespace telomira
