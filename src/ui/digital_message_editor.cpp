#include "ui/digital_message_editor.h"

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

// These numbers follow the record order of digitalMessageFormDefinition, counted from 1, and must
// change with it. The buttons are fields 16 and 17.
constexpr int privateCodeBox = 1, privateCodeField = 2, callNumberBox = 3, callNumberDigital = 4;
constexpr int callNumberTone = 5, callNumberToneField = 6, timeOfCallBox = 7, pauseBox = 8, pauseField = 9;
constexpr int ringCountBox = 10, ringCountDigital = 11, ringCountTone = 12, ringCountToneField = 13;
constexpr int hashBox = 14, starBox = 15;

// The check boxes and the switch each one shows.
struct SwitchBox {
    int field;
    // A pointer to member, so that one table serves both ways: drawing reads the switch through it
    // and applying writes it.
    Int State::*setting;
};
constexpr SwitchBox switchBoxes[] = {
    {privateCodeBox, &State::sendPrivateCode},
    {callNumberBox, &State::sendCallNumber},
    {timeOfCallBox, &State::sendTimeOfCall},
    {pauseBox, &State::sendPause},
    {ringCountBox, &State::sendRingCount},
    {hashBox, &State::terminateWithHash},
    {starBox, &State::starAsDash},
};
constexpr OptionValue callNumberOptions[] = {{callNumberDigital, CallNumberMode::digits},
                                             {callNumberTone, CallNumberMode::toneCode}};
constexpr OptionValue ringCountOptions[] = {{ringCountDigital, RingCountMode::digits},
                                            {ringCountTone, RingCountMode::toneCode}};

void drawDigitalMessageForm(Program& p, const std::vector<int>&) {
    const State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 22, {5, 8, 20}, {10, 12, 15, 17});
    writeAt(p, 5, 32, " Message Set Up ", Colour::white);
    writeAt(p, 6, 17, "After Dialing, Telomira will send the", Colour::lightCyan);
    writeAt(p, 7, 14, "selected information, in order - from top to bottom", Colour::lightCyan);
    drawFormFields(p);
    // Only switches that are on need drawing, since drawFormFields has just left the boxes blank.
    for (const SwitchBox& box : switchBoxes)
        if (isOn(s.*box.setting)) setFieldMark(p, box.field, true);
    // While the switch is off the field stays blank, the same picture showPrivateCode gives when
    // the box is cleared.
    if (isOn(s.sendPrivateCode)) writeFieldValue(p, privateCodeField, s.privateCode);
    markOptionOf(p, callNumberOptions, s.callNumberMode);
    writeFieldValue(p, callNumberToneField, s.callNumberToneCode);
    // The field holds one character, so just the last digit is shown: 12 would appear as 2.
    writeFieldValue(p, pauseField, std::string(1, std::to_string(s.pauseSeconds).back()));
    markOptionOf(p, ringCountOptions, s.ringCountMode);
    writeFieldValue(p, ringCountToneField, s.ringCountToneCode);
}

// The private code is shown only while its box is marked; marking it again
// shows the stored code, not what was typed before.
void showPrivateCode(Program& p) {
    if (fieldMarked(p, privateCodeBox))
        writeFieldValue(p, privateCodeField, p.s.privateCode);
    else
        writeFieldValue(p, privateCodeField, std::string(16, ' '));
}

void checkBoxKey(Program& p) {
    const int f = p.s.currentField;
    const std::string& key = p.s.keyText;
    // A space clears a mark that is shown, while x or X sets it and leaves a set one alone;
    // toggleCheckMark tells them apart by the key.
    if (key == " " || key == "x" || key == "X") toggleCheckMark(p);
    // Must follow the toggle, as it shows or blanks the code according to the new mark.
    if (f == privateCodeBox) showPrivateCode(p);
    // Time of Call and Pause exclude each other.
    if (f == timeOfCallBox && fieldMarked(p, pauseBox)) setFieldMark(p, pauseBox, false);
    if (f == pauseBox && fieldMarked(p, timeOfCallBox)) setFieldMark(p, timeOfCallBox, false);
}

// The tone codes and the pause are one digit each.
void digitFieldKey(Program& p) {
    const std::string& key = p.s.keyText;
    // Left and right change the field, not a position within it. No range check is needed, as this
    // runs for fields 6, 9 and 13, which have neighbours on both sides.
    if (key == "\b" || key == "Lt")
        --p.s.currentField;
    else if (key == "Rt")
        ++p.s.currentField;
    else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        writeFieldValue(p, p.s.currentField, key);
}

bool digitalMessageFieldKey(Program& p) {
    const int f = p.s.currentField;
    switch (f) {
    case privateCodeField: return refuseUnstorableKey(p);
    case callNumberToneField:
    case pauseField:
    case ringCountToneField: digitFieldKey(p); break;
    case callNumberDigital:
    case callNumberTone:
    case ringCountDigital:
    case ringCountTone:
        if (isSelectKey(p.s.keyText))
            flipOptionPair(p, partnerOf(inGroup(callNumberOptions, f) ? callNumberOptions : ringCountOptions, f));
        break;
    default: checkBoxKey(p);
    }
    return true;
}

// The private code field is passed over by steps while Private Code is off.
void skipPrivateCode(Program& p, int direction) {
    // The step goes on in the same direction: from field 1 forward over 2 to 3, from 3 back to 1.
    // The direction must be +1 or -1, or fields would be missed.
    if (p.s.currentField == privateCodeField && !fieldMarked(p, privateCodeBox))
        p.s.currentField = static_cast<Int>(p.s.currentField + direction);
}

// The pause is the modem's S8 register, so a message with a pause needs the
// initialisation line sent again.
FollowUp applyDigitalMessage(Program& p) {
    State& s = p.s;
    // Stored before anything else, because the conditions below test the new switches, not the old
    // ones.
    for (const SwitchBox& box : switchBoxes) s.*box.setting = static_cast<Int>(readFieldMark(p, box.field));
    // If neither option of the pair is marked, the stored mode is kept.
    s.callNumberMode = markedOptionValue(p, callNumberOptions, s.callNumberMode);
    s.ringCountMode = markedOptionValue(p, ringCountOptions, s.ringCountMode);
    // With the switch off the field is blank, so reading it would risk the stored code; it is left
    // untouched for the next time the box is marked. The field is read 16 columns wide, hence the
    // trim.
    if (isOn(s.sendPrivateCode)) s.privateCode = trimRight(fieldValue(p, privateCodeField, s.privateCode));
    if (isOn(s.sendCallNumber) && s.callNumberMode == CallNumberMode::toneCode)
        s.callNumberToneCode = fieldValue(p, callNumberToneField, s.callNumberToneCode);
    // One column is read, so the result has a single digit at most.
    if (isOn(s.sendPause)) s.pauseSeconds = static_cast<Int>(numericValue(fieldText(p, pauseField)));
    if (isOn(s.sendRingCount) && s.ringCountMode == RingCountMode::toneCode)
        s.ringCountToneCode = fieldValue(p, ringCountToneField, s.ringCountToneCode);
    return {.reinitialiseModem = isOn(s.sendPause), .saveSettings = true};
}

}  // namespace

FollowUp editDigitalMessage(Program& p) {
    FormRules rules;
    // This hook keeps the cursor out of field 2 when it moves through the form.
    rules.afterStep = skipPrivateCode;
    rules.fieldKey = digitalMessageFieldKey;
    return runEditor(p, {.definition = digitalMessageFormDefinition,
                         .draw = drawDigitalMessageForm,
                         .rules = rules,
                         .apply = applyDigitalMessage});
}

}  // namespace telomira
