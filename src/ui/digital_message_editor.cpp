#include "ui/digital_message_editor.h"

#include <string>

#include "core/program.h"
#include "core/text_values.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "ui/form_screen.h"
#include "ui/frames.h"

namespace telomira {

namespace {

constexpr int privateCodeBox = 1, privateCodeField = 2, callNumberBox = 3, callNumberDigital = 4;
constexpr int callNumberToneField = 6, timeOfCallBox = 7, pauseBox = 8, pauseField = 9;
constexpr int ringCountBox = 10, ringCountDigital = 11, ringCountToneField = 13;
constexpr int hashBox = 14, starBox = 15, okButton = 17;

void drawDigitalMessageForm(Program& p) {
    const State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 22, {5, 8, 20}, {10, 12, 15, 17});
    writeAt(p, 5, 32, " Message Set Up ", Colour::white);
    writeAt(p, 6, 17, "After Dialing, Telomira will send the", Colour::lightCyan);
    writeAt(p, 7, 14, "selected information, in order - from top to bottom", Colour::lightCyan);
    drawFormFields(p);
    if (s.sendPrivateCode == 2) {
        setFieldMark(p, privateCodeBox, true);
        writeFieldValue(p, privateCodeField, s.privateCode);
    }
    if (s.sendCallNumber == 2) setFieldMark(p, callNumberBox, true);
    if (s.callNumberMode == 6 || s.callNumberMode == 7) setFieldMark(p, s.callNumberMode - 2, true);
    writeFieldValue(p, callNumberToneField, s.callNumberToneCode);
    if (s.sendTimeOfCall == 2) setFieldMark(p, timeOfCallBox, true);
    if (s.sendPause == 2) setFieldMark(p, pauseBox, true);
    writeFieldValue(p, pauseField, std::string(1, std::to_string(s.pauseSeconds).back()));
    if (s.sendRingCount == 2) setFieldMark(p, ringCountBox, true);
    if (s.ringCountMode == 11 || s.ringCountMode == 12) setFieldMark(p, s.ringCountMode, true);
    writeFieldValue(p, ringCountToneField, s.ringCountToneCode);
    if (s.terminateWithHash == 2) setFieldMark(p, hashBox, true);
    if (s.starAsDash == 2) setFieldMark(p, starBox, true);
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
    if (key == " " || key == "x" || key == "X") toggleCheckMark(p);
    if (f == privateCodeBox) showPrivateCode(p);
    // Time of Call and Pause exclude each other.
    if (f == timeOfCallBox && fieldMarked(p, pauseBox)) setFieldMark(p, pauseBox, false);
    if (f == pauseBox && fieldMarked(p, timeOfCallBox)) setFieldMark(p, timeOfCallBox, false);
}

// The tone codes and the pause are one digit each.
void digitFieldKey(Program& p) {
    const std::string& key = p.s.keyText;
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
        case privateCodeField:
            return refuseUnstorableKey(p);
        case callNumberToneField:
        case pauseField:
        case ringCountToneField:
            digitFieldKey(p);
            break;
        case callNumberDigital:
        case callNumberDigital + 1:
        case ringCountDigital:
        case ringCountDigital + 1:
            if (isSelectKey(p.s.keyText))
                flipOptionPair(p, f == callNumberDigital || f == ringCountDigital ? f + 1 : f - 1);
            break;
        default:
            checkBoxKey(p);
    }
    return true;
}

// The private code field is passed over by steps while Private Code is off.
void skipPrivateCode(Program& p, int direction) {
    if (p.s.currentField == privateCodeField && !fieldMarked(p, privateCodeBox))
        p.s.currentField = static_cast<Int>(p.s.currentField + direction);
}

// The pause is the modem's S8 register, so a message with a pause needs the
// initialisation line sent again.
FollowUp applyDigitalMessage(Program& p) {
    State& s = p.s;
    s.sendPrivateCode = static_cast<Int>(readFieldMark(p, privateCodeBox));
    s.sendCallNumber = static_cast<Int>(readFieldMark(p, callNumberBox));
    s.sendTimeOfCall = static_cast<Int>(readFieldMark(p, timeOfCallBox));
    s.sendPause = static_cast<Int>(readFieldMark(p, pauseBox));
    s.sendRingCount = static_cast<Int>(readFieldMark(p, ringCountBox));
    s.terminateWithHash = static_cast<Int>(readFieldMark(p, hashBox));
    s.starAsDash = static_cast<Int>(readFieldMark(p, starBox));
    for (int k = 0; k <= 1; ++k) {
        if (fieldMarked(p, callNumberDigital + k)) s.callNumberMode = static_cast<Int>(6 + k);
        if (fieldMarked(p, ringCountDigital + k)) s.ringCountMode = static_cast<Int>(11 + k);
    }
    if (s.sendPrivateCode == 2) s.privateCode = trimRight(fieldValue(p, privateCodeField, s.privateCode));
    if (s.sendCallNumber == 2 && s.callNumberMode == 7)
        s.callNumberToneCode = fieldValue(p, callNumberToneField, s.callNumberToneCode);
    if (s.sendPause == 2) s.pauseSeconds = static_cast<Int>(numericValue(fieldText(p, pauseField)));
    if (s.sendRingCount == 2 && s.ringCountMode == 12)
        s.ringCountToneCode = fieldValue(p, ringCountToneField, s.ringCountToneCode);
    return {.reinitialiseModem = s.sendPause == 2, .saveSettings = true};
}

}  // namespace

FollowUp editDigitalMessage(Program& p) {
    loadForm(p, digitalMessageFormDefinition);
    drawDigitalMessageForm(p);
    p.s.currentField = 1;
    FormRules rules;
    rules.afterStep = skipPrivateCode;
    rules.fieldKey = digitalMessageFieldKey;
    runFormKeyLoop(p, rules);
    if (p.s.currentField != okButton) return {};
    return applyDigitalMessage(p);
}

}  // namespace telomira
