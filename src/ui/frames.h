// Frame lines from code page 437 box characters, the centred window that
// the start-up screens, the About box and the exit screen draw, and the
// placing of a coloured text that the screens are made of.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace telomira {

class Program;
struct State;

// Sets frameTop, frameSide, frameBottom, frameDivider, frameRule for frameWidth.
void buildFrameLines(State& s);
// Clears rows 2-25, draws a frame of frameWidth x windowHeight centred on
// the screen, leaves rows 3-25 as the text window; lowers windowHeight by 1.
void drawCentredWindow(Program& p);
// Rows 3-25 cleared in yellow on black (the area below a menu), printing
// then confined to rows firstRow-25.
void clearBelowMenu(Program& p, int firstRow);
// The one writer of placed text: the text at the row and column in the
// colours, on the blue of the forms and dialogs unless another background
// is given. The colours stay set for what follows.
void writeAt(Program& p, int row, int column, std::string_view text, Colour foreground,
             Colour background = Colour::blue);

}  // namespace telomira
