// The three function-key menus of the main screen: each turn draws the two
// rows, waits for a key the menu knows and runs the set-up screen or switch
// behind it. F1 to F5 are ordinary keys in here.
#include <string>
#include <string_view>

#include "core/name_tables.h"
#include "core/program.h"
#include "core/setting_values.h"
#include "store/call_log.h"
#include "store/item_file.h"
#include "ui/dial_timing_editor.h"
#include "ui/digital_message_editor.h"
#include "ui/form_definitions.h"
#include "ui/frames.h"
#include "ui/log_path_dialog.h"
#include "ui/menus.h"
#include "ui/modem_settings_editor.h"
#include "ui/phone_numbers_editor.h"
#include "ui/pickup_modes_editor.h"
#include "ui/status_panel.h"
#include "ui/reminder_editor.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

constexpr Colour menuText = Colour::yellow;
constexpr Colour switchText = Colour::lightCyan;
constexpr Colour menuBackground = Colour::magenta;

const std::string escapeKey = "\x1b";

std::string functionKey(int n) { return std::string{'\0', static_cast<char>(58 + n)}; }

// The reminder switches go to on from any value but on (power fail starts
// at 0); the log switch counts 1, 2, 1, so anything but 1 turns it off.
Long toggledReminderSwitch(Long value) { return switchValue(!isOn(value)); }
Long toggledLogSwitch(Long value) { return switchValue(value == Switch::off); }

// The common part of every menu screen: rows 1 and 2 in magenta over a
// screen cleared in yellow on blue (also after an editor that left other
// colours in force), the cursor hidden.
void drawMenuRows(Program& p) {
    Screen& screen = p.screen;
    statusPanelCovered(p);
    functionKeyTrapsOff(p);
    screen.setColours(menuText, Colour::blue);
    screen.setTextWindow(1);
    screen.clearWindow();
    screen.setColours(menuText, menuBackground);
    screen.moveCursor(1, 1);
    screen.writeText(std::string(80, ' '));
    screen.writeText(std::string(80, ' '));
    screen.showCursor(false);
    screen.moveCursor(1, 2);
}

// Waits for one of the keys the menu knows; others are ignored without a
// redraw (arrow keys never get here: their traps take them).
std::string waitForMenuKey(Program& p, std::initializer_list<std::string> known) {
    p.s.keyText.clear();
    for (;;) {
        p.s.keyText = p.waitForKey();
        for (const std::string& key : known)
            if (p.s.keyText == key) return key;
    }
}

void drawSettingsMenu(Program& p) {
    const auto& m = p.s.menuTexts[2];
    drawMenuRows(p);
    writeAt(p, 1, 2, m[1], menuText, menuBackground);
    writeAt(p, 1, 14, m[2], menuText, menuBackground);
    writeAt(p, 1, 33, m[3], menuText, menuBackground);
    writeAt(p, 1, 56, m[4], menuText, menuBackground);
    writeAt(p, 2, 14, m[5], menuText, menuBackground);
    writeAt(p, 2, 33, m[6], menuText, menuBackground);
    writeAt(p, 2, 55, " ESC-Main Menu", menuText, menuBackground);
}

void drawLogFileMenu(Program& p) {
    State& s = p.s;
    const auto& m = s.menuTexts[3];
    s.logModeName = logModeNameFor(s.logFileMode);
    drawMenuRows(p);
    writeAt(p, 1, 2, m[1], menuText, menuBackground);
    writeAt(p, 1, 14, m[2], menuText, menuBackground);
    writeAt(p, 1, 28, m[3], menuText, menuBackground);
    writeAt(p, 1, 47, s.logModeName, switchText, menuBackground);
    writeAt(p, 1, 60, m[4], menuText, menuBackground);
    writeAt(p, 1, 75, s.logEnabled == Switch::off ? "OFF" : "ON", switchText, menuBackground);
    writeAt(p, 2, 14, "ESC=Main Menu", menuText, menuBackground);
}

bool remindersShownOn(const State& s) { return isOn(s.reminderEnabled) && !isOn(s.rotationMode); }

void drawReminderMenu(Program& p) {
    const State& s = p.s;
    const auto& m = s.menuTexts[4];
    drawMenuRows(p);
    writeAt(p, 1, 2, m[1], menuText, menuBackground);
    writeAt(p, 1, 15, m[2], menuText, menuBackground);
    writeAt(p, 1, 31, m[3], menuText, menuBackground);
    writeAt(p, 1, 48, isOn(s.powerFailEnabled()) ? " ON" : "OFF", switchText, menuBackground);
    writeAt(p, 1, 55, m[4], menuText, menuBackground);
    writeAt(p, 1, 70, remindersShownOn(s) ? " ON" : "OFF", switchText, menuBackground);
    writeAt(p, 2, 14, " ESC-Main Menu", menuText, menuBackground);
}

// In rotation mode the reminder switch shows OFF and cannot be changed;
// the notice says so and the switch keeps its value.
void showRotationNotice(Program& p) {
    Screen& screen = p.screen;
    screen.beep();
    screen.moveCursor(25, 1);
    screen.setColours(menuText, Colour::blue);
    screen.writeText(" This function Not Available in Group ");
    screen.setColours(switchText, Colour::blue);
    screen.writeText("Rotation");
    screen.setColours(menuText, Colour::blue);
    screen.writeText(" Mode....Press Any Key");
    p.waitForKey();
}

}  // namespace

void fillMenuTexts(State& s) {
    ItemReader reader(menuListDefinition);
    for (int k = 1; k <= 6; ++k) s.menuTexts[k][0] = reader.readText();
    const int subMenuLengths[] = {6, 4, 4};
    for (int k = 2; k <= 4; ++k)
        for (int j = 1; j <= subMenuLengths[k - 2]; ++j) s.menuTexts[k][j] = reader.readText();
}

void openMenu(Program& p) { p.keyTraps.discardWaiting(); }

MenuTurn settingsMenuTurn(Program& p) {
    drawSettingsMenu(p);
    const std::string key =
        waitForMenuKey(p, {functionKey(1), functionKey(2), functionKey(3), functionKey(4), functionKey(5), escapeKey});
    if (key == escapeKey) return {.closed = true};
    if (key == functionKey(1)) return {.followUp = editPhoneNumbers(p), .then = afterPhoneNumbersFromMenu};
    if (key == functionKey(2)) return {.followUp = editPickUpModes(p)};
    if (key == functionKey(3)) return {.followUp = editDigitalMessage(p)};
    if (key == functionKey(4)) return {.followUp = editDialTiming(p)};
    return {.followUp = editModemSettings(p)};
}

MenuTurn logFileMenuTurn(Program& p) {
    State& s = p.s;
    drawLogFileMenu(p);
    const std::string key = waitForMenuKey(p, {functionKey(1), functionKey(2), functionKey(3), escapeKey});
    if (key == escapeKey) return {.followUp = {.saveSettings = true}, .closed = true};
    if (key == functionKey(1)) return {.followUp = editLogPath(p)};
    if (key == functionKey(2)) {
        s.logFileMode = nextLogFileMode(s.logFileMode);
        deriveLogFileName(p.s, p.platform.clock);
    } else {
        s.logEnabled = toggledLogSwitch(s.logEnabled);
    }
    return {};
}

MenuTurn reminderMenuTurn(Program& p) {
    State& s = p.s;
    drawReminderMenu(p);
    const std::string key = waitForMenuKey(p, {functionKey(1), functionKey(2), functionKey(3), escapeKey});
    if (key == escapeKey) return {.followUp = {.saveReminders = true, .saveSettings = true}, .closed = true};
    if (key == functionKey(1)) return {.followUp = editReminders(p)};
    p.screen.setColours(menuText, Colour::blue);
    if (key == functionKey(2))
        s.powerFailEnabled() = toggledReminderSwitch(s.powerFailEnabled());
    else if (!isOn(s.rotationMode))
        s.reminderEnabled = toggledReminderSwitch(s.reminderEnabled);
    else
        showRotationNotice(p);
    return {};
}

}  // namespace telomira
