// The status panel's painting: the entries of statusLine from row 8 inside
// the text window of rows 8-25, and the marks beside the entries in view.
// Core keeps the text and marks it changed; the panel is painted here, once
// per step of the wait just before the picture is presented, while the main
// screen is up and the text changed since the last painting.
#pragma once

namespace telomira {

class Program;

// Paints the panel now.
void paintStatus(Program& p);
// The main screen is up: the panel is in view and painted at the next step
// of the wait (the painting is put into the wait the first time).
void statusPanelInView(Program& p);
// A menu, form, dialog or window covers the main screen: a changed text
// waits until the panel is in view again.
void statusPanelCovered(Program& p);

}  // namespace telomira
