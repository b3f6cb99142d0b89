#include "ui/phone_numbers_editor.h"

#include <vector>

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "ui/editor.h"
#include "ui/frames.h"
#include "ui/pickup_modes_editor.h"
#include "ui/zone_editing.h"

namespace telomira {
namespace {

constexpr int entries = 5;
constexpr int frameColumn = 11;
// Columns of an entry's zones; a stop column holds the cursor but no text.
constexpr int markColumn = 15;
constexpr int numberColumn = 22;
constexpr int numberStop = 38;
constexpr int nameColumn = 52;
constexpr int nameStop = 70;
constexpr int numberWidth = numberStop - numberColumn;
constexpr int nameWidth = nameStop - nameColumn;

int rowOf(int entry) { return 8 + entry; }

void drawFrame(Program& p) {
    State& s = p.s;
    s.frameWidth = 60;
    buildFrameLines(s);
    auto line = [&](int row, const std::string& text) { writeAt(p, row, frameColumn, text, Colour::yellow); };
    line(5, s.frameTop);
    line(6, s.frameDivider);
    line(7, s.frameDivider);
    for (int row = 8; row <= 15; ++row) line(row, s.frameSide);
    line(14, s.frameDivider);
    line(16, s.frameBottom);
}

void drawForm(Program& p, const std::vector<int>&) {
    clearBelowMenu(p, 5);
    drawFrame(p);
    writeAt(p, 15, 41, "<ESC=Cancel>    <        >", Colour::yellow);
    writeAt(p, 8, 13, "SELECT            NUMBER                   ASSIGNED TO", Colour::yellow);
    writeAt(p, 6, 31, " Phone Number Set Up ", Colour::white);
    writeAt(p, 15, 58, "ENTER=OK", Colour::white);
    for (int i = 1; i <= entries; ++i) {
        writeAt(p, rowOf(i), 14, "[ ]    [                          ]  [                  ]", Colour::yellow);
        writeAt(p, rowOf(i), markColumn, markFor(p.s.numberSelected[i]), Colour::white);
        // Values are cut to their fields so that a long text read from the
        // file cannot overwrite the brackets or the frame.
        writeAt(p, rowOf(i), numberColumn, p.s.phoneNumbers[i][0].substr(0, numberWidth), Colour::white);
        writeAt(p, rowOf(i), nameColumn, p.s.phoneNumbers[i][1].substr(0, nameWidth), Colour::white);
    }
}

// The list as the screen shows it: flags from the marks, numbers without
// any blank, names as their 18 columns; the numbers file is to be saved.
FollowUp readBack(Program& p) {
    State& s = p.s;
    s.numberSelected[0] = 0;
    for (int i = 1; i <= entries; ++i) {
        s.numberSelected[i] = static_cast<Int>(markShown(p, rowOf(i), markColumn));
        if (isOn(s.numberSelected[i])) ++s.numberSelected[0];
        std::string number;
        for (char c : keptOrShown(p.screen.text(rowOf(i), numberColumn, numberWidth), s.phoneNumbers[i][0]))
            if (c != ' ') number += c;
        s.phoneNumbers[i][0] = number;
        s.phoneNumbers[i][1] = keptOrShown(p.screen.text(rowOf(i), nameColumn, nameWidth), s.phoneNumbers[i][1]);
    }
    return {.savePhoneNumbers = true};
}

struct Cursor {
    int entry = 1;
    int col = markColumn;
};

// One key outside ENTER and ESC, by the zone the cursor is in.
void handleKey(Program& p, Cursor& c) {
    const std::string& key = p.s.keyText;
    if (key == keys::down) {
        ++c.entry;
        return;
    }
    if (key == keys::up) {
        --c.entry;
        return;
    }
    const int row = rowOf(c.entry);
    if (c.col == markColumn) {
        ZoneExit exit = markZoneKey(p, row, c.col);
        if (exit == ZoneExit::next) c.col = numberColumn;
        if (exit == ZoneExit::previous) c = {c.entry - 1, nameColumn};
    } else if (c.col < nameColumn) {
        ZoneExit exit = textZoneKey(p, row, c.col, numberColumn, numberStop);
        if (exit == ZoneExit::next) c.col = nameColumn;
        if (exit == ZoneExit::previous) c.col = markColumn;
    } else {
        ZoneExit exit = textZoneKey(p, row, c.col, nameColumn, nameStop);
        if (exit == ZoneExit::next) c = {c.entry + 1, markColumn};
        if (exit == ZoneExit::previous) c.col = numberColumn;
    }
}

// The keys until ENTER (true) or ESC.
bool editList(Program& p) {
    Cursor c;
    for (;;) {
        if (c.entry < 1) c.entry = entries;
        if (c.entry > entries) c.entry = 1;
        readZoneKey(p, rowOf(c.entry), c.col);
        if (p.s.keyText == keys::escape) return false;
        if (p.s.keyText == keys::enter) return true;
        handleKey(p, c);
    }
}

}  // namespace

FollowUp editPhoneNumbers(Program& p) { return runEditor(p, {.draw = drawForm, .edit = editList, .apply = readBack}); }

FollowUp afterPhoneNumbersFromMenu(Program& p) {
    State& s = p.s;
    if (s.numberSelected[0] < 2) {
        // Group dialing needs at least two selected numbers.
        s.rotationMode = Switch::unavailable;
        s.dialAllMode = Switch::unavailable;
    } else {
        if (s.rotationMode == Switch::unavailable) s.rotationMode = Switch::off;
        if (s.dialAllMode == Switch::unavailable) s.dialAllMode = Switch::on;
    }
    if (!s.pickUpFormFollows) return {};
    s.pickUpsPerCall = s.numberSelected[0];
    const FollowUp followUp = editPickUpModes(p);
    s.pickUpFormFollows = false;
    return followUp;
}

}  // namespace telomira
