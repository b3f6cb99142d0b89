// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "core/monitor.h"

namespace telomira {
// Each of these functions throws as soon as it is called, with its own name in the message to tell
// which one was reached.
void runMonitoring(Program&) { throw std::logic_error("unbuilt: runMonitoring"); }
void enterMonitoring(Program&) { throw std::logic_error("unbuilt: enterMonitoring"); }
void drawLogPanel(Program&) { throw std::logic_error("unbuilt: drawLogPanel"); }
void monitorLoop(Program&) { throw std::logic_error("unbuilt: monitorLoop"); }
void showStatus(Program&) { throw std::logic_error("unbuilt: showStatus"); }
// This function, the three below it and formattedClock have the same signatures as the definitions
// in core/status.cpp, so a program can link only one of the two files.
void cutStatus(Program&, std::size_t) { throw std::logic_error("unbuilt: cutStatus"); }
void appendStatus(Program&, std::string_view) { throw std::logic_error("unbuilt: appendStatus"); }
void appendWaitingEntry(Program&, long) { throw std::logic_error("unbuilt: appendWaitingEntry"); }
void addStatusNotice(Program&, std::string_view) { throw std::logic_error("unbuilt: addStatusNotice"); }
std::string formattedClock(Program&) { throw std::logic_error("unbuilt: formattedClock"); }
}  // namespace telomira
