// The " Message Set Up " form (the digital message).
#pragma once

namespace telomira {

class Program;

void editDigitalMessage(Program& p);

}  // namespace telomira
