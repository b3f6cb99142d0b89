// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "ui/modem_settings_editor.h"
#include "ui/pickup_modes_editor.h"
#include "ui/digital_message_editor.h"
#include "ui/dial_timing_editor.h"

namespace telomira {
void editModemSettings(Program&) { throw std::logic_error("unbuilt: editModemSettings"); }
void editPickUpModes(Program&) { throw std::logic_error("unbuilt: editPickUpModes"); }
void editDigitalMessage(Program&) { throw std::logic_error("unbuilt: editDigitalMessage"); }
void editDialTiming(Program&) { throw std::logic_error("unbuilt: editDialTiming"); }
}  // namespace telomira
