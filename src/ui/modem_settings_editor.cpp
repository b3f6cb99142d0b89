/*
 * Edits the modem settings on a form whose working copy is the screen itself. runEditor gets a
 * draw step that puts the values of State into the fields, rules that handle keys and check what
 * was typed, and an apply step that reads the fields back. This code assigns the settings in State
 * only in that apply step. Fields 1 to 6 are options chosen by a mark and 7 to 13 hold typed text;
 * the key, check and store code all depend on that numbering.
 */
#include "ui/modem_settings_editor.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "modem/modem_commands.h"
#include "ui/editor.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "ui/form_screen.h"
#include "ui/frames.h"

namespace telomira {

namespace {

constexpr int baudField = 7, parityField = 8, dataBitsField = 9, stopBitsField = 10;
constexpr int protocolField = 11, speedField = 12, customField = 13;

// The speaker options 1 to 4 and the port options 5 and 6.
constexpr OptionValue speakerOptions[] = {
    {1, SpeakerLevel::off}, {2, SpeakerLevel::low}, {3, SpeakerLevel::medium}, {4, SpeakerLevel::high}};
// The first number is the form field, the second the stored port number: a mark in field 6 stores
// 2, which storeModemSettings turns into "COM2:".
constexpr OptionValue portOptions[] = {{5, 1}, {6, 2}};

// The vector must hold at least one value, since at(0) throws on an empty one.
void drawModemForm(Program& p, const std::vector<int>& trailing) {
    State& s = p.s;
    clearBelowMenu(p, 4);
    drawFormFrame(p, 22, {5, 6, 20}, {trailing.at(0)});
    writeAt(p, 5, 34, " Modem Set Up ", Colour::white);
    writeAt(p, 7, 14, "Speaker:", Colour::yellow);
    writeAt(p, 9, 17, "Port:", Colour::yellow);
    writeAt(p, 11, 12, "Baud Rate:        Parity:    Data Bits:    Stop Bits:", Colour::yellow);
    writeAt(p, 13, 12, "Modem Initialization:", Colour::yellow);
    writeAt(p, 15, 14, "Call Progress Protocol (X1,X2,X3,X4):", Colour::yellow);
    writeAt(p, 17, 14, "Dialing Speed (50-255 Miliseconds):", Colour::yellow);
    writeAt(p, 19, 14, "Custom:", Colour::yellow);
    drawFormFields(p);
    p.screen.setColours(Colour::white, Colour::blue);
    markOptionOf(p, speakerOptions, s.speakerLevel);
    markOptionOf(p, portOptions, s.comPortNumber);
    writeFieldValue(p, baudField, s.baudRate);
    writeFieldValue(p, parityField, s.parity);
    writeFieldValue(p, dataBitsField, s.dataBits);
    writeFieldValue(p, stopBitsField, s.stopBits);
    writeFieldValue(p, protocolField, s.callProgressCode);
    writeFieldValue(p, speedField, s.dialSpeed);
    writeFieldValue(p, customField, s.customModemInit);
}

// The offset counts columns to the right of the field's first one; the protocol check uses 1 to
// reach the digit after the X.
std::uint8_t charAtField(Program& p, int f, int offset = 0) {
    return p.screen.charAt(fieldRow(p.s, f), fieldColumn(p.s, f) + offset);
}

// A lower-case letter that the field accepts in capitals is corrected on
// the screen, so that the value read back on saving is the capital.
std::uint8_t capitaliseAtField(Program& p, int f, std::string_view lowerCase) {
    std::uint8_t c = charAtField(p, f);
    if (lowerCase.find(static_cast<char>(c)) != std::string_view::npos) {
        // Only a letter found in lowerCase gets here, so the shift stays within the alphabet: 'n'
        // (110) becomes 'N' (78).
        c = static_cast<std::uint8_t>(c - 'a' + 'A');
        writeFieldValue(p, f, std::string(1, static_cast<char>(c)));
    }
    return c;
}

bool oneOf(std::uint8_t c, std::string_view accepted) {
    return accepted.find(static_cast<char>(c)) != std::string_view::npos;
}

// The field check of the field with the cursor: "OK", or the offending
// character (after its message on the error line).
std::string checkModemField(Program& p) {
    const int f = p.s.currentField;
    std::uint8_t c = charAtField(p, f);
    bool accepted = true;
    std::string_view message;
    if (f == parityField) {
        c = capitaliseAtField(p, f, "noe");
        accepted = oneOf(c, "NOE");
        message = "Invalid Parity - Must be E,O or N....Press Any Key";
    } else if (f == dataBitsField) {
        accepted = oneOf(c, "78");
        message = "Invalid Number of Data Bits - Must be 7 or 8....Press Any Key";
    } else if (f == stopBitsField) {
        accepted = oneOf(c, "12");
        message = "Invalid Number of Stop Bits - Must be 1 or 2....Press Any Key";
    } else if (f == protocolField) {
        c = capitaliseAtField(p, f, "x");
        // The digit is judged apart from the X. A blank or a letter counts as 0, so "X4" passes
        // while "X", "X0" and "X5" are refused.
        const double level = numericValue(std::string(1, static_cast<char>(charAtField(p, f, 1))));
        accepted = c == 'X' && level > 0 && level < 5;
        message = "Invalid Protocol - Must be X1,X2,X3 or X4....Press Any Key";
    } else if (f == speedField) {
        const double speed = numericValue(fieldText(p, f));
        // Both bounds are exclusive, so 50 and 255 are still accepted and 256 is not.
        accepted = speed > 49 && speed < 256;
        message = "Invalid Dialing Speed - Must be 50 - 255....Press Any Key";
    }
    // A field without a branch above, such as the custom string, is accepted as it stands. A
    // refusal returns a single character, which can never equal "OK", so comparing with "OK" is
    // enough for the caller.
    if (accepted) return "OK";
    showFormError(p, message);
    return std::string(1, static_cast<char>(c));
}

bool modemFieldKey(Program& p) {
    const int f = p.s.currentField;
    // Typed fields start at baudField, so a select key pressed there is not taken as choosing an
    // option.
    if (f >= baudField) return refuseUnstorableKey(p);
    // Naming OptionGroup on one side makes the whole choice an OptionGroup; two bare arrays of 4
    // and 2 entries would decay to pointers and lose their sizes.
    if (isSelectKey(p.s.keyText))
        selectOptionOf(p, inGroup(speakerOptions, f) ? OptionGroup(speakerOptions) : portOptions);
    return true;
}

// The settings file is to be saved and the port reopened with them (the
// modem-error handling, which restarts the program anyway, leaves the port
// alone).
FollowUp storeModemSettings(Program& p) {
    State& s = p.s;
    s.speakerLevel = markedOptionValue(p, speakerOptions, s.speakerLevel);
    s.comPortNumber = markedOptionValue(p, portOptions, s.comPortNumber);
    // Derived from the number stored just above, so the two cannot disagree after saving.
    s.comPort = "COM" + std::to_string(s.comPortNumber) + ":";
    // Blanks at the front of the custom string are kept, whereas the baud rate loses them at both
    // ends.
    s.customModemInit = trimRight(fieldValue(p, customField, s.customModemInit));
    s.baudRate = trim(fieldValue(p, baudField, s.baudRate));
    s.dialSpeed = fieldValue(p, speedField, s.dialSpeed);
    s.callProgressCode = fieldValue(p, protocolField, s.callProgressCode);
    s.parity = fieldValue(p, parityField, s.parity);
    s.dataBits = fieldValue(p, dataBitsField, s.dataBits);
    s.stopBits = fieldValue(p, stopBitsField, s.stopBits);
    // The function receives only State, so it has to run after the new values are stored there.
    buildComOpenString(p.s);
    return {.saveSettings = true, .reopenModemPort = true};
}

}  // namespace

FollowUp editModemSettings(Program& p) {
    FormRules rules;
    // The options and the baud rate pass without a check; checkModemField sees fields 8 to 13
    // only.
    rules.validate = [](Program& q) { return q.s.currentField <= baudField || checkModemField(q) == "OK"; };
    rules.fieldKey = modemFieldKey;
    // The form is read back before its area is cleared.
    return runEditor(p, {.definition = modemFormDefinition,
                         .draw = drawModemForm,
                         .rules = rules,
                         .apply = storeModemSettings,
                         .close = clearFormArea});
}

}  // namespace telomira
