// The " Dial Timing Set Up " form.
#pragma once

namespace telomira {

class Program;

void editDialTiming(Program& p);

}  // namespace telomira
