#include "ui/form_screen.h"

#include <algorithm>

#include "core/program.h"
#include "ui/form_engine.h"
#include "ui/frames.h"

namespace telomira {

namespace {

constexpr int frameColumn = 10;
constexpr int frameTopRow = 4;

void writeLine(Screen& screen, int row, const std::string& line) {
    screen.moveCursor(row, frameColumn);
    screen.writeText(line);
}

}  // namespace

void clearFormArea(Program& p) {
    p.screen.setTextWindow(4);
    p.screen.setColours(14, 0);
    p.screen.clearWindow();
}

void drawFormFrame(Program& p, int bottomRow, std::initializer_list<int> dividerRows,
                   std::initializer_list<int> ruleRows) {
    State& s = p.s;
    s.frameWidth = 60;
    buildFrameLines(s);
    p.screen.setColours(14, 1);
    writeLine(p.screen, frameTopRow, s.frameTop);
    p.screen.showCursor(true);
    for (int row = frameTopRow + 1; row < bottomRow; ++row) {
        bool divider = std::find(dividerRows.begin(), dividerRows.end(), row) != dividerRows.end();
        writeLine(p.screen, row, divider ? s.frameDivider : s.frameSide);
    }
    writeLine(p.screen, bottomRow, s.frameBottom);
    for (int row : ruleRows) writeLine(p.screen, row, s.frameRule);
}

void writeFormText(Program& p, int row, int column, int colour, std::string_view text) {
    p.screen.setColours(colour, 1);
    p.screen.moveCursor(row, column);
    p.screen.writeText(text);
}

void setFieldMark(Program& p, int f, bool on) {
    const char mark = fieldType(p.s, f) == FieldType::checkBox ? 'X' : '*';
    writeFieldValue(p, f, on ? std::string(1, mark) : std::string(" "));
}

bool fieldMarked(Program& p, int f) { return readFieldMark(p, f) == 2; }

bool isSelectKey(std::string_view key) { return key == " " || key == "*" || key == "8"; }

void flipOptionPair(Program& p, int partner) {
    const bool nowOn = !fieldMarked(p, p.s.currentField);
    setFieldMark(p, p.s.currentField, nowOn);
    setFieldMark(p, partner, !nowOn);
}

bool refuseDoubleQuote(Program& p) {
    if (p.s.keyText != "\"") return false;
    showFormError(p, doubleQuoteMessage);
    return true;
}

}  // namespace telomira
