/*
 * Builds the table of escape sequences the program paints with, from the terminfo entry of the
 * current terminal. terminalCodes() works out the sequence for each of the 256 attribute bytes and
 * the text for each of the 256 characters in advance, so that only cursor moves are computed when
 * they are needed. A missing capability becomes an empty string on the way. Curses must have been
 * started before, since the lookups ask about the terminal it has set up.
 */
#include "platform/linux/real_terminal_codes.h"

#include "platform/cp437.h"
#include "platform/linux/real_curses.h"

namespace telomira {
namespace {

// One parameter or two through a capability; "" when it is missing.
std::string withParameters(const std::string& capability, int first, int second = 0) {
    if (capability.empty()) return "";
    // A capability with one parameter ignores the second. The result lies in a buffer that belongs
    // to curses, so it is copied into a string at once.
    const char* text = tiparm(capability.c_str(), first, second);
    return text == nullptr ? "" : text;
}

std::string attributeCode(std::uint8_t attribute, ColourDepth depth, const std::string& reset, const std::string& bold,
                          const std::string& foreground, const std::string& background) {
    const TerminalColour colour = terminalColourOf(attribute, depth);
    int fg = 0, bg = 0;
    pairColours(colour.pair, depth, fg, bg);
    // The reset comes first because it would undo bold and colours set before it. Each sequence is
    // thus complete in itself and does not depend on the attribute shown before.
    return reset + (colour.bold ? bold : "") + withParameters(foreground, fg) + withParameters(background, bg);
}

// Where the locale is not UTF-8: a box character from the terminal's
// line-drawing set (switched on and off around it), otherwise ASCII.
std::string lineDrawingGlyph(std::uint8_t byte, const std::string& on, const std::string& off) {
    const char letter = cp437AcsLetter(byte);
    if (letter != 0) {
        const chtype glyph = NCURSES_ACS(letter);
        const char shown = static_cast<char>(glyph & A_CHARTEXT);
        // Only a glyph marked A_ALTCHARSET needs the switch; without the mark the character is
        // shown as it is, and with no character at all the ASCII substitute below is used.
        if ((glyph & A_ALTCHARSET) != 0 && shown != 0) return on + shown + off;
        if (shown != 0) return std::string(1, shown);
    }
    return std::string(1, cp437Ascii(byte));
}

// Inserting a glyph the way curses paints the last cell: insert mode where
// the terminal has it, otherwise insert-character (one, or one of many)
// before the glyph.
void insertCodes(TerminalCodes& codes) {
    const std::string on = capabilityText("smir"), off = capabilityText("rmir");
    std::string one = capabilityText("ich1");
    if (one.empty()) one = withoutPadding(withParameters(capabilityText("ich"), 1));
    // Insert mode is used only when it can also be left; otherwise all later text would push the
    // rest of its row along.
    if (!on.empty() && !off.empty()) {
        codes.insertBefore = on;
        codes.insertAfter = off;
    } else {
        codes.insertBefore = one;
    }
}

}  // namespace

// Drops delays such as "$<5/>", which tputs() would act on but which would show as text when
// written directly: "a$<5>b" becomes "ab". A "$<" that is never closed, or holds other characters,
// stays.
std::string withoutPadding(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "$<") {
            const std::size_t end = text.find('>', i);
            if (end != std::string_view::npos &&
                text.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") == std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string capabilityText(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr() gives -1 for a name that is no string capability and null for one the terminal
    // lacks.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
    return withoutPadding(value);
}

TerminalCodes terminalCodes(bool utf8, ColourDepth depth) {
    TerminalCodes codes;
    const std::string cursorAddress = capabilityText("cup");
    // Captured by value, as the function outlives this call. Rows and columns count from 0.
    codes.moveTo = [cursorAddress](int row, int column) {
        return withoutPadding(withParameters(cursorAddress, row, column));
    };
    const std::string reset = capabilityText("sgr0"), bold = capabilityText("bold");
    const std::string foreground = capabilityText("setaf"), background = capabilityText("setab");
    // The counter is an int because a std::uint8_t would wrap to 0 after 255 and never end the
    // loop.
    for (int attribute = 0; attribute < 256; ++attribute)
        codes.attributes[attribute] = withoutPadding(
            attributeCode(static_cast<std::uint8_t>(attribute), depth, reset, bold, foreground, background));
    const std::string lineDrawingOn = capabilityText("smacs"), lineDrawingOff = capabilityText("rmacs");
    for (int byte = 0; byte < 256; ++byte)
        codes.glyphs[byte] = utf8 ? cp437ToUtf8(static_cast<std::uint8_t>(byte))
                                  : lineDrawingGlyph(static_cast<std::uint8_t>(byte), lineDrawingOn, lineDrawingOff);
    codes.reset = reset;
    codes.clear = capabilityText("clear");
    codes.hideCursor = capabilityText("civis");
    codes.showCursor = capabilityText("cnorm");
    codes.bell = capabilityText("bel");
    if (codes.bell.empty()) codes.bell = "\a";
    insertCodes(codes);
    return codes;
}

}  // namespace telomira
