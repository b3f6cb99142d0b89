#include "ui/pickup_modes_editor.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "ui/editor.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "ui/form_screen.h"
#include "ui/frames.h"

namespace telomira {

namespace {

constexpr int countField = 3, rotationField = 6, dialAllField = 7;

bool groupDialingAvailable(const State& s) { return s.numberSelected[0] >= 2; }

// The option of each pick-up mode (the count field 3 sits between "Assume"
// and "Use Pick Up Code").
constexpr OptionValue pickUpModeOptions[] = {
    {1, PickUpMode::confirm}, {2, PickUpMode::assume}, {4, PickUpMode::pickUpCode}, {5, PickUpMode::tollSaver}};
// The two group dialing modes exclude each other; each is stored as a switch.
constexpr OptionValue groupModeOptions[] = {{rotationField, Switch::on}, {dialAllField, Switch::on}};

void drawPickUpForm(Program& p, const std::vector<int>& trailing) {
    State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 24, {5, 6, 22}, {trailing.at(0)});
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
    markOptionOf(p, pickUpModeOptions, s.pickUpMode);
    writeFieldValue(p, countField, std::string(1, std::to_string(s.pickUpsPerCall).back()));
    if (isOn(s.rotationMode)) setFieldMark(p, rotationField, true);
    if (isOn(s.dialAllMode)) setFieldMark(p, dialAllField, true);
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
    if (isSelectKey(p.s.keyText))
        selectOptionOf(p, inGroup(pickUpModeOptions, f) ? OptionGroup(pickUpModeOptions) : groupModeOptions);
    return true;
}

// The settings are to be saved.
FollowUp storePickUpModes(Program& p) {
    State& s = p.s;
    s.pickUpMode = markedOptionValue(p, pickUpModeOptions, s.pickUpMode);
    if (!groupDialingAvailable(s)) {
        s.rotationMode = Switch::unavailable;
        s.dialAllMode = Switch::unavailable;
    } else {
        s.rotationMode = readFieldMark(p, rotationField);
        s.dialAllMode = readFieldMark(p, dialAllField);
    }
    // One column: a digit gives its value, anything else 0.
    s.pickUpsPerCall = static_cast<Long>(numericValue(fieldText(p, countField)));
    if (s.pickUpsPerCall < 1) s.pickUpsPerCall = 1;
    return {.saveSettings = true};
}

}  // namespace

FollowUp editPickUpModes(Program& p) {
    FormRules rules;
    rules.wrap = wrapPickUpField;
    rules.up = pickUpFieldUp;
    rules.fieldKey = pickUpFieldKey;
    return runEditor(
        p, {.definition = pickUpFormDefinition, .draw = drawPickUpForm, .rules = rules, .apply = storePickUpModes});
}

}  // namespace telomira
