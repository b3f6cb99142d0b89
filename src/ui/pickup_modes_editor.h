// The " Message Pick Up and Group Dialing Modes " form.
#pragma once

namespace telomira {

class Program;

void editPickUpModes(Program& p);

}  // namespace telomira
