#include "ui/log_path_dialog.h"

#include <string>
#include <vector>

#include "core/program.h"
#include "ui/editor.h"
#include "ui/form_definitions.h"
#include "ui/form_engine.h"
#include "ui/frames.h"
#include "ui/zone_editing.h"

namespace telomira {
namespace {

constexpr int pathRow = 8;
constexpr int pathColumn = 19;
constexpr int pathWidth = 32;
constexpr int cancelField = 2;
constexpr int confirmField = 3;

void drawDialog(Program& p, const std::vector<int>&) {
    State& s = p.s;
    clearBelowMenu(p, 5);
    s.frameWidth = 50;
    buildFrameLines(s);
    writeAt(p, 5, 15, s.frameTop, Colour::yellow);
    for (int row = 6; row <= 11; ++row) writeAt(p, row, 15, s.frameSide, Colour::yellow);
    writeAt(p, 10, 15, s.frameDivider, Colour::yellow);
    writeAt(p, 12, 15, s.frameBottom, Colour::yellow);
    drawFormFields(p);
    writeAt(p, 6, 18, "Enter New Path for LogFile:", Colour::white);
    p.screen.showCursor(true);
    writeAt(p, pathRow, pathColumn, s.logPath.substr(0, pathWidth), Colour::white);
}

// One key inside the field. Tab moves right like Right; leaving the field
// at either end does nothing, as it is the dialog's only field.
void editKey(Program& p, int& col) {
    std::string& key = p.s.keyText;
    if (key == keys::up || key == keys::down) return;
    if (key == keys::tab) key = keys::right;
    const bool moves = key == keys::backspace || key == keys::left || key == keys::right;
    if (moves || typedTextAccepted(p)) textZoneKey(p, pathRow, col, pathColumn, pathColumn + pathWidth);
}

// The keys until ENTER (true) or ESC; currentField tells which, as in the
// forms of the engine.
bool editPath(Program& p) {
    State& s = p.s;
    int col = p.screen.cursorColumn();
    s.currentField = 1;
    while (s.currentField == 1) {
        readZoneKey(p, pathRow, col);
        if (s.keyText == keys::enter)
            s.currentField = confirmField;
        else if (s.keyText == keys::escape)
            s.currentField = cancelField;
        else
            editKey(p, col);
    }
    return s.currentField == confirmField;
}

// The path without its blanks. Nothing to follow here: the log file menu
// saves the settings when it closes.
FollowUp storePath(Program& p) {
    std::string path;
    for (char c : p.screen.text(pathRow, pathColumn, pathWidth))
        if (c != ' ') path += c;
    p.s.logPath = path;
    return {};
}

}  // namespace

FollowUp editLogPath(Program& p) {
    return runEditor(p,
                     {.definition = logPathFormDefinition, .draw = drawDialog, .edit = editPath, .apply = storePath});
}

}  // namespace telomira
