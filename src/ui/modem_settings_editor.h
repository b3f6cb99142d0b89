// The "Modem Set Up" form.
#pragma once

namespace telomira {

class Program;

void editModemSettings(Program& p);

}  // namespace telomira
