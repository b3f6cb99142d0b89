// The log path dialog: the directory prefix of the log file.
#pragma once

namespace telomira {

class Program;

void editLogPath(Program& p);

}  // namespace telomira
