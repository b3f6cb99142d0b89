// The modem initialisation line built from the settings, and sending it.
#pragma once

#include <string>

namespace telomira {

class Program;
struct State;

// "ATV0E0" + call progress + speaker + S7 + S11 + custom text + S8 part.
std::string buildModemInitString(const State& s);
// Builds modemInitString, sends it and reads replies until "0".
void initialiseModem(Program& p);

}  // namespace telomira
