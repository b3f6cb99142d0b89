#include "store/data_file.h"

#include <system_error>

#include "app/monitor.h"
#include "core/program.h"
#include "core/text_values.h"
#include "platform/platform_error.h"

namespace telomira {

bool readDataFile(Program& p, const std::string& name, const std::function<void(ItemReader&)>& readItems) {
    try {
        std::optional<std::string> content = p.platform.files.readFile(name, dataFileByteCap);
        if (!content) return false;
        ItemReader reader(*content);
        readItems(reader);
        return true;
    } catch (const ItemReadError&) {
        return false;
    } catch (const PlatformError&) {
        return false;
    }
}

bool replaceDataFile(Program& p, const std::string& name, std::string_view content) {
    try {
        p.platform.files.replaceFile(name, content);
        return true;
    } catch (const PlatformError& error) {
        reportFileProblem(p, " " + writeFailureText(name, error) + " ");
        return false;
    }
}

void loadOrRewrite(Program& p, const std::string& name, const std::function<void(ItemReader&)>& readItems,
                   const std::function<void()>& prepareRewrite, const std::function<std::string()>& fileText) {
    if (readDataFile(p, name, readItems)) return;
    prepareRewrite();
    if (!replaceDataFile(p, name, fileText())) return;
    // Once, not in a loop: a file that cannot be read back even after it was
    // written from memory (say it outgrew the byte cap) must not hang start-up.
    if (!readDataFile(p, name, readItems)) reportFileProblem(p, " Cannot read back " + name + " ");
}

std::string writeFailureText(const std::string& name, const PlatformError& error) {
    std::string reason = error.errorNumber() != 0 ? std::generic_category().message(error.errorNumber()) : error.what();
    return "Cannot write " + name + ": " + reason;
}

void reportFileProblem(Program& p, std::string_view message) {
    Screen& screen = p.screen;
    const int row = screen.cursorRow(), column = screen.cursorColumn();
    const int foreground = screen.foreground(), background = screen.background();
    // Column 80 is left alone: a write there would scroll the text window.
    std::string_view shown = message.substr(0, Screen::columns - 1);
    screen.beep();
    screen.setColours(15, 1);
    screen.moveCursor(Screen::rows, 1);
    screen.writeText(shown);
    screen.setColours(foreground, background);
    screen.moveCursor(row, column);
    // Row 25 is wiped when a menu or the main screen is drawn again, which
    // follows most saves at once; the log panel keeps the notice.
    addStatusNotice(p, trim(message));
}

}  // namespace telomira
