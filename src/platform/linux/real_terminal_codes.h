// The escape sequences of the terminal in use, read from its terminfo entry
// once curses has loaded it: cursor motion, the colours of every cell
// attribute, the code page 437 glyphs (Unicode, or the line-drawing set and
// ASCII where the locale is not UTF-8), clearing, the cursor and the bell.
// Padding delays ("$<5>") are dropped: no terminal of today needs them, and
// the program writes the sequences itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/linux/real_colours.h"
#include "platform/linux/real_painter.h"

namespace telomira {

TerminalCodes terminalCodes(bool utf8, ColourDepth depth);
// A capability's string without its padding; "" when the terminal lacks it.
std::string capabilityText(const char* name);
std::string withoutPadding(std::string_view text);

}  // namespace telomira
