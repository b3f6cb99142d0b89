#include "ui/reminder_editor.h"

#include <vector>

#include "core/normalize_time.h"
#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "ui/editor.h"
#include "ui/form_engine.h"
#include "ui/frames.h"
#include "ui/zone_editing.h"

namespace telomira {
namespace {

// Lines 1 to 5 are the reminders, 7 the power-failure message, 9 the pager
// mode switch; lines 6 and 8 are separators the cursor never rests on.
constexpr int lastLine = 9;
constexpr int powerFailLine = 7;
constexpr int pagerModeLine = 9;
constexpr int frameColumn = 15;
constexpr int markColumn = 20;
constexpr int timeColumn = 29;
constexpr int timeStop = 37;
constexpr int messageColumn = 46;
constexpr int messageStop = 59;
constexpr std::size_t timeWidth = timeStop - timeColumn;
constexpr std::size_t messageWidth = messageStop - messageColumn;

constexpr std::string_view badFormatMessage =
    "Bad Format - Missing Colon (:) - Format = 2:00 PM or 14:00....Press Any Key";

int rowOf(int line) { return line + 8; }

void drawFrame(Program& p) {
    State& s = p.s;
    s.frameWidth = 50;
    buildFrameLines(s);
    auto line = [&](int row, const std::string& text) { writeAt(p, row, frameColumn, text, Colour::yellow); };
    line(5, s.frameTop);
    line(6, s.frameDivider);
    line(7, s.frameDivider);
    for (int row = 8; row <= 19; ++row) line(row, s.frameSide);
    line(14, s.frameRule);
    line(16, s.frameRule);
    line(18, s.frameDivider);
    line(20, s.frameBottom);
}

void drawForm(Program& p, const std::vector<int>&) {
    const State& s = p.s;
    clearBelowMenu(p, 5);
    drawFrame(p);
    writeAt(p, 17, 19, "[ ] Digital Pager Mode - Terminate with `#'", Colour::yellow);
    writeAt(p, 19, 35, "<ESC=Cancel>    <        >", Colour::yellow);
    writeAt(p, 8, 18, "SELECT     CALL AT:         SEND MESSAGE:", Colour::yellow);
    writeAt(p, rowOf(powerFailLine), 19, "[ ] On Power Failure Send:[             ]", Colour::yellow);
    writeAt(p, 6, 33, " Reminder Set Up ", Colour::white);
    writeAt(p, 19, 52, "ENTER=OK", Colour::white);
    for (int k = 1; k <= 5; ++k) {
        writeAt(p, rowOf(k), 19, "[ ]      [        ]       [             ]", Colour::yellow);
        writeAt(p, rowOf(k), markColumn, markFor(s.reminderSelected[k]), Colour::white);
        // Cut to the brackets: a long text read from the file must not
        // overwrite the frame.
        writeAt(p, rowOf(k), timeColumn, s.reminderTimes[k].substr(0, timeWidth), Colour::white);
        writeAt(p, rowOf(k), messageColumn, s.reminderMessages[k].substr(0, messageWidth), Colour::white);
    }
    writeAt(p, rowOf(powerFailLine), markColumn, markFor(s.reminderSelected[6]), Colour::white);
    writeAt(p, rowOf(powerFailLine), messageColumn, s.reminderMessages[6].substr(0, messageWidth), Colour::white);
    if (isOn(s.reminderHashMode)) writeAt(p, rowOf(pagerModeLine), markColumn, "X", Colour::white);
}

void showBadFormat(Program& p, int line, int col) {
    p.screen.beep();
    writeAt(p, 25, 1, badFormatMessage, Colour::white);
    readFormKey(p);
    writeAt(p, 25, 1, std::string(75, ' '), Colour::white);
    p.screen.moveCursor(rowOf(line), col);
}

// The time check of the reminder on `line`: a time with a colon is shown in
// its normalised form; one without is refused with the Bad Format message
// (false: the key that called the check does nothing more). Empty fields,
// letters and times whose value is 0 pass unchanged.
bool checkTime(Program& p, int line, int col) {
    std::string time = p.screen.text(rowOf(line), timeColumn, timeWidth);
    if (numericValue(time) == 0) return true;
    if (time.find(':') == std::string::npos) {
        showBadFormat(p, line, col);
        return false;
    }
    time = trimRight(time);
    normalizeTime(time);
    // The field is replaced as a whole and never spills over its bracket.
    writeAt(p, rowOf(line), timeColumn, fitted(time, timeWidth), Colour::white);
    return true;
}

struct Cursor {
    int line = 1;
    int col = markColumn;
};

// Down and Up skip the separator lines 6 and 8.
int lineBelow(int line) { return line == 5 || line == powerFailLine ? line + 2 : line + 1; }
int lineAbove(int line) { return line == powerFailLine || line == pagerModeLine ? line - 2 : line - 1; }

void markKey(Program& p, Cursor& c) {
    const std::string& key = p.s.keyText;
    if (key == keys::down) {
        c.line = lineBelow(c.line);
        return;
    }
    if (key == keys::up) {
        c.line = lineAbove(c.line);
        return;
    }
    ZoneExit exit = markZoneKey(p, rowOf(c.line), c.col);
    if (exit == ZoneExit::next) {
        if (c.line == pagerModeLine)
            ++c.line;
        else
            c.col = c.line == powerFailLine ? messageColumn : timeColumn;
    } else if (exit == ZoneExit::previous) {
        c = {lineAbove(c.line), messageColumn};
    }
}

void timeKey(Program& p, Cursor& c) {
    const std::string& key = p.s.keyText;
    if (key == keys::down || key == keys::up) {
        if (!checkTime(p, c.line, c.col)) return;
        if (key == keys::up)
            --c.line;
        else if (c.line == 5)
            c = {powerFailLine, markColumn};
        else
            c = {c.line + 1, timeColumn};
        return;
    }
    const int col = c.col;
    ZoneExit exit = textZoneKey(p, rowOf(c.line), c.col, timeColumn, timeStop);
    if (exit != ZoneExit::stay && checkTime(p, c.line, col))
        c.col = exit == ZoneExit::next ? messageColumn : markColumn;
}

void messageKey(Program& p, Cursor& c) {
    const std::string& key = p.s.keyText;
    if (key == keys::down) {
        // From the power-failure line the message of reminder 1 follows.
        c.line = c.line == powerFailLine ? 1 : lineBelow(c.line);
        return;
    }
    if (key == keys::up) {
        c.line = lineAbove(c.line);
        return;
    }
    ZoneExit exit = textZoneKey(p, rowOf(c.line), c.col, messageColumn, messageStop);
    if (exit == ZoneExit::next) c = {lineBelow(c.line), markColumn};
    if (exit == ZoneExit::previous) c.col = c.line == powerFailLine ? markColumn : timeColumn;
}

void handleKey(Program& p, Cursor& c) {
    if (c.col == markColumn)
        markKey(p, c);
    else if (c.col < messageColumn)
        timeKey(p, c);
    else
        messageKey(p, c);
}

// The reminders file is to be saved.
FollowUp readBack(Program& p) {
    State& s = p.s;
    for (int k = 1; k <= 5; ++k) {
        s.reminderSelected[k] = markShown(p, rowOf(k), markColumn);
        s.reminderTimes[k] = keptOrShown(p.screen.text(rowOf(k), timeColumn, timeWidth), s.reminderTimes[k]);
        s.reminderMessages[k] =
            keptOrShown(p.screen.text(rowOf(k), messageColumn, messageWidth), s.reminderMessages[k]);
    }
    s.reminderSelected[6] = markShown(p, rowOf(powerFailLine), markColumn);
    s.reminderMessages[6] =
        keptOrShown(p.screen.text(rowOf(powerFailLine), messageColumn, messageWidth), s.reminderMessages[6]);
    s.reminderHashMode = markShown(p, rowOf(pagerModeLine), markColumn);
    return {.saveReminders = true};
}

bool inTimeField(const Cursor& c) { return c.line <= 5 && c.col > markColumn && c.col < messageColumn; }

// The keys until ENTER (true) or ESC.
bool editReminderLines(Program& p) {
    Cursor c;
    for (;;) {
        if (c.line < 1) c = {lastLine, markColumn};
        if (c.line > lastLine) c = {1, markColumn};
        readZoneKey(p, rowOf(c.line), c.col);
        if (p.s.keyText == keys::escape) return false;
        if (p.s.keyText == keys::enter) {
            // A time left unchecked would be stored without its normal form
            // and never match the clock, so ENTER checks the field it leaves.
            if (!inTimeField(c) || checkTime(p, c.line, c.col)) return true;
            continue;
        }
        handleKey(p, c);
    }
}

}  // namespace

FollowUp editReminders(Program& p) {
    return runEditor(p, {.draw = drawForm, .edit = editReminderLines, .apply = readBack});
}

}  // namespace telomira
