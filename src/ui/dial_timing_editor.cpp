#include "ui/dial_timing_editor.h"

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

// Field numbers are the positions of the records in dialTimingFormDefinition, counted from 1, so a
// record added or moved there must be matched here. Fields 12 and 13 are the ESC and ENTER
// buttons.
constexpr int minutesField = 1, secondsField = 2, eachCallOption = 3, firstCallOption = 4, silenceOption = 5;
constexpr int afterDialingOption = 6, messageDelayField = 7, markTimeOption = 8;
constexpr int retriesField = 9, intervalField = 10, hangUpField = 11;

// Two pairs of options, each pair one setting.
constexpr OptionValue dialStartOptions[] = {{eachCallOption, DialStartMode::afterEachCall},
                                            {firstCallOption, DialStartMode::afterFirstCall}};
constexpr OptionValue messageStartOptions[] = {{silenceOption, MessageStartMode::afterSilence},
                                               {afterDialingOption, MessageStartMode::afterDelay}};

void drawDialTimingForm(Program& p, const std::vector<int>&) {
    const State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 20, {5, 6, 18}, {9, 14, 16});
    writeAt(p, 5, 30, " Dial Timing Set Up ", Colour::white);
    writeAt(p, 7, 14, "Begin Dialing:", Colour::yellow);
    writeAt(p, 10, 14, "Send the Message Codes:", Colour::yellow);
    writeAt(p, 15, 14, "Give Up dialing after:", Colour::yellow);
    writeAt(p, 17, 14, "Force Modem to Hang Up:", Colour::yellow);
    // This fills the fields with blanks, so the values and marks have to be written after it.
    drawFormFields(p);
    writeFieldValue(p, minutesField, s.beginDialMinutes);
    writeFieldValue(p, secondsField, s.beginDialSeconds);
    markOptionOf(p, dialStartOptions, s.dialStartMode);
    markOptionOf(p, messageStartOptions, s.messageStartMode);
    writeFieldValue(p, messageDelayField, s.messageDelaySeconds);
    if (isOn(s.markTimeTones)) setFieldMark(p, markTimeOption, true);
    writeFieldValue(p, retriesField, std::to_string(s.retryCount));
    writeFieldValue(p, intervalField, std::to_string(s.retryIntervalSeconds));
    writeFieldValue(p, hangUpField, s.hangUpSeconds);
}

// Mark-time tones only go with a message sent some seconds after dialing.
bool dialTimingOptionKey(Program& p) {
    const int f = p.s.currentField;
    if (f == markTimeOption) {
        // The mark belongs to no pair and toggles by itself, but the key has no effect while the
        // silence option is the marked one.
        if (fieldMarked(p, afterDialingOption)) toggleOptionMark(p);
    } else if (isSelectKey(p.s.keyText)) {
        const bool messageStart = inGroup(messageStartOptions, f);
        // The group is chosen by the current field: on field 5 the partner is 6 from the message
        // pair, on field 4 it is 3 from the dialing pair.
        flipOptionPair(p, partnerOf(messageStart ? messageStartOptions : dialStartOptions, f));
        // Tested after the flip, so it sees the new choice. Changing to silence takes the
        // mark-time mark away with it.
        if (messageStart && !fieldMarked(p, afterDialingOption)) setFieldMark(p, markTimeOption, false);
    }
    return true;
}

bool dialTimingFieldKey(Program& p) {
    if (fieldType(p.s, p.s.currentField) == FieldType::textEntry) return refuseUnstorableKey(p);
    return dialTimingOptionKey(p);
}

Int numericField(Program& p, int f, Int stored) {
    // fieldValue works on text, so the stored number goes in as text and the result is turned back
    // into a number.
    return static_cast<Int>(numericValue(fieldValue(p, f, std::to_string(stored))));
}

// A new Begin Dialing time takes effect at once: the next wait to dial uses
// it. The hang-up time is the modem's S7 register, sent with the
// initialisation line. A pair shows one mark; with none, the second option
// holds.
FollowUp applyDialTiming(Program& p) {
    State& s = p.s;
    s.dialStartMode = markedOptionValue(p, dialStartOptions, DialStartMode::afterFirstCall);
    s.messageStartMode = markedOptionValue(p, messageStartOptions, MessageStartMode::afterDelay);
    // Uses the mode stored just above, so the order matters. With the silence mode the tones are
    // switched off whatever the screen shows.
    s.markTimeTones = s.messageStartMode == MessageStartMode::afterDelay
                          ? static_cast<Int>(readFieldMark(p, markTimeOption))
                          : Switch::off;
    // The field is three columns wide but only its first character is stored: "5  " becomes "5".
    s.beginDialMinutes = fieldText(p, minutesField).substr(0, 1);
    s.beginDialSeconds = fieldValue(p, secondsField, s.beginDialSeconds);
    // Computed from the state, so the new minutes and seconds must both be in place first.
    s.beginDialDelay = beginDialDelayOf(s);
    s.messageDelaySeconds = fieldValue(p, messageDelayField, s.messageDelaySeconds);
    s.retryCount = numericField(p, retriesField, s.retryCount);
    // The running count restarts from the new limit, so retries already used up no longer count.
    s.retriesLeft = s.retryCount;
    s.retryIntervalSeconds = numericField(p, intervalField, s.retryIntervalSeconds);
    s.hangUpSeconds = fieldValue(p, hangUpField, s.hangUpSeconds);
    return {.reinitialiseModem = true, .saveSettings = true};
}

}  // namespace

FollowUp editDialTiming(Program& p) {
    FormRules rules;
    rules.fieldKey = dialTimingFieldKey;
    return runEditor(
        p,
        {.definition = dialTimingFormDefinition, .draw = drawDialTimingForm, .rules = rules, .apply = applyDialTiming});
}

}  // namespace telomira
