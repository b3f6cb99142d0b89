// Frame lines from code page 437 box characters and the centred window that
// the start-up screens, the About box and the exit screen draw.
#pragma once

namespace telomira {

class Program;
struct State;

// Sets frameTop, frameSide, frameBottom, frameDivider, frameRule for frameWidth.
void buildFrameLines(State& s);
// Clears rows 2-25, draws a frame of frameWidth x windowHeight centred on
// the screen, leaves rows 3-25 as the text window; lowers windowHeight by 1.
void drawCentredWindow(Program& p);

}  // namespace telomira
