// The modem set-up lines built from the settings; the Modem sends them
// (Modem::initialiseModem).
#pragma once

#include <string>
#include <vector>

namespace telomira {

struct State;

// The set-up lines. The first is the initialisation line up to the S11
// value: "ATV0E0" + call progress + speaker + S7 + S11. The custom text and
// the S8 part follow as a line of their own ("AT" + custom text, ";" when
// both are there and the custom text does not end in one, "S8=" + pause), because some modems take nothing after the
// S11 value on a line, and an extended command such as "+VCID=1" runs to the
// next ";" or the end of the line. No second line when neither is set.
std::vector<std::string> buildModemInitLines(const State& s);

}  // namespace telomira
