/*
 * Edits mark columns and text fields directly on the screen, one key at a time. An editor reads a
 * key into keyText with readZoneKey, then passes it to the mark or text handler, whose ZoneExit
 * says whether to stay or change zone. Values go out through fitted and markFor, and marks come
 * back through markShown.
 */
#include "ui/zone_editing.h"

#include "core/program.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "ui/form_engine.h"
#include "ui/frames.h"

namespace telomira {

void readZoneKey(Program& p, int row, int col) {
    for (;;) {
        p.screen.moveCursor(row, col);
        p.screen.showCursor(true);
        readFormKey(p);
        // An empty text or a leading NUL is skipped, and the cursor is placed again before the
        // next read.
        if (!p.s.keyText.empty() && p.s.keyText[0] != '\0') return;
    }
}

bool typedTextAccepted(Program& p) {
    const std::string& key = p.s.keyText;
    // Key names such as "Up" have two characters and are refused here without a beep.
    if (key.size() != 1) return false;
    if (key[0] == '"' || isControlCharacter(key[0])) {
        p.screen.beep();
        return false;
    }
    return true;
}

std::string fitted(std::string_view value, std::size_t width) {
    std::string text(value.substr(0, width));
    // With width 5, "555" gains two blanks, which wipe the tail of a longer old value.
    text.resize(width, ' ');
    return text;
}

std::string markFor(long flag) { return isOn(flag) ? "X" : " "; }

int markShown(Program& p, int row, int col) { return switchValue(p.screen.charAt(row, col) == 'X'); }

ZoneExit markZoneKey(Program& p, int row, int col) {
    const std::string& key = p.s.keyText;
    if (key == "x" || key == "X") {
        writeAt(p, row, col, "X", Colour::white);
    } else if (key == " ") {
        writeAt(p, row, col, p.screen.charAt(row, col) == 'X' ? " " : "X", Colour::white);
    } else if (key == keys::tab || key == keys::right) {
        return ZoneExit::next;
    } else if (key == keys::backspace || key == keys::left) {
        return ZoneExit::previous;
    }
    return ZoneExit::stay;
}

ZoneExit textZoneKey(Program& p, int row, int& col, int first, int stop) {
    const std::string& key = p.s.keyText;
    // Leaving is tested before moving, so a col that starts within first to stop stays there.
    if (key == keys::tab || (key == keys::right && col >= stop)) return ZoneExit::next;
    if ((key == keys::backspace || key == keys::left) && col <= first) return ZoneExit::previous;
    if (key == keys::left) {
        --col;
    } else if (key == keys::right) {
        ++col;
    } else if (key == keys::backspace) {
        // Stepping back first puts the blank on the character before the cursor.
        --col;
        writeAt(p, row, col, " ", Colour::white);
    } else if (col < stop && typedTextAccepted(p)) {
        writeAt(p, row, col, key, Colour::white);
        ++col;
    }
    return ZoneExit::stay;
}

}  // namespace telomira
