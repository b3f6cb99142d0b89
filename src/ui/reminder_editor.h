// The reminder editor and its time entry (own layout, not the form engine).
#pragma once

namespace telomira {

class Program;

void editReminders(Program& p);

}  // namespace telomira
