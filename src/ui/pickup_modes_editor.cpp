#include "ui/pickup_modes_editor.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "core/text_values.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "ui/form_screen.h"
#include "ui/frames.h"

namespace telomira {

namespace {

constexpr int countField = 3, rotationField = 6, dialAllField = 7;
constexpr int okButton = 9;

bool groupDialingAvailable(const State& s) { return s.numberSelected[0] >= 2; }

// The pick-up option field of each mode 0 to 3 (the count field 3 sits
// between "Assume" and "Use Pick Up Code").
constexpr int modeFields[] = {1, 2, 4, 5};

void drawPickUpForm(Program& p, int ruleRow) {
    State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 24, {5, 6, 22}, {ruleRow});
    writeAt(p, 5, 21, " Message Pick Up and Group Dialing Modes ", Colour::white);
    writeAt(p, 7, 12, "Message Pick Up Modes:", Colour::yellow);
    writeAt(p, 11, 31, s.pickUpsPerCall > 1 ? "Pick Ups per Call" : "Pick Up per Call", Colour::yellow);
    writeAt(p, 17, 12, "Group Dialing Modes:", Colour::yellow);
    if (!groupDialingAvailable(s)) {
        p.screen.setColours(Colour::lightCyan, Colour::blue);
        p.screen.writeText(" OFF");
        p.screen.setColours(Colour::yellow, Colour::blue);
        p.screen.writeText(" (Less than 2 Numbers in Group)");
    }
    drawFormFields(p);
    if (s.pickUpMode >= 0 && s.pickUpMode <= 3) setFieldMark(p, modeFields[s.pickUpMode], true);
    writeFieldValue(p, countField, std::string(1, std::to_string(s.pickUpsPerCall).back()));
    if (s.rotationMode == 2) setFieldMark(p, rotationField, true);
    if (s.dialAllMode == 2) setFieldMark(p, dialAllField, true);
}

// The group dialing options are passed over while fewer than two numbers
// are selected.
void wrapPickUpField(Program& p) {
    State& s = p.s;
    const bool group = groupDialingAvailable(s);
    if (s.currentField > 5 && !group) s.currentField = 1;
    if (s.currentField > dialAllField) s.currentField = 1;
    if (s.currentField < 1) s.currentField = group ? dialAllField : 5;
}

// Up passes over the count field, which shares row 11 with "Assume".
void pickUpFieldUp(Program& p) {
    const int f = p.s.currentField;
    p.s.currentField = static_cast<Int>(f == countField || f == 4 ? f - 2 : f - 1);
}

bool pickUpFieldKey(Program& p) {
    const int f = p.s.currentField;
    if (f == countField) return false;
    if (isSelectKey(p.s.keyText)) {
        if (f < rotationField)
            selectOption(p, {1, 2, 4, 5});
        else
            selectOption(p, {rotationField, dialAllField});
    }
    return true;
}

void storePickUpModes(Program& p) {
    State& s = p.s;
    for (int mode = 0; mode < 4; ++mode)
        if (readFieldMark(p, modeFields[mode]) == 2) s.pickUpMode = mode;
    if (!groupDialingAvailable(s)) {
        s.rotationMode = 0;
        s.dialAllMode = 0;
    } else {
        s.rotationMode = readFieldMark(p, rotationField);
        s.dialAllMode = readFieldMark(p, dialAllField);
    }
    // One column: a digit gives its value, anything else 0.
    s.pickUpsPerCall = static_cast<Long>(numericValue(fieldText(p, countField)));
    if (s.pickUpsPerCall < 1) s.pickUpsPerCall = 1;
}

}  // namespace

FollowUp editPickUpModes(Program& p) {
    std::vector<int> trailing = loadForm(p, pickUpFormDefinition);
    drawPickUpForm(p, trailing.at(0));
    p.s.currentField = 1;
    FormRules rules;
    rules.wrap = wrapPickUpField;
    rules.up = pickUpFieldUp;
    rules.fieldKey = pickUpFieldKey;
    runFormKeyLoop(p, rules);
    if (p.s.currentField != okButton) return {};
    storePickUpModes(p);
    return {.saveSettings = true};
}

}  // namespace telomira
