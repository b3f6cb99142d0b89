#include "ui/file_notice.h"

#include <string>
#include <string_view>

#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"

namespace telomira {

void showFileProblem(Program& p, const FileOutcome& outcome) {
    if (!outcome) return;
    Screen& screen = p.screen;
    const int row = screen.cursorRow(), column = screen.cursorColumn();
    const Colour foreground = screen.foreground(), background = screen.background();
    const std::string message = " " + outcome->message + " ";
    // Column 80 is left alone: a write there would scroll the text window.
    const std::string_view shown = std::string_view(message).substr(0, Screen::columns - 1);
    screen.beep();
    screen.setColours(Colour::white, Colour::blue);
    screen.moveCursor(Screen::rows, 1);
    screen.writeText(shown);
    screen.setColours(foreground, background);
    screen.moveCursor(row, column);
    // Row 25 is wiped when a menu or the main screen is drawn again, which
    // follows most saves at once; the log panel keeps the notice, broken
    // into its rows at words.
    for (const std::string& row : breakIntoRows(trim(message), Screen::columns)) addStatusNotice(p.s, row);
}

}  // namespace telomira
