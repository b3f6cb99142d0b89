// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "ui/phone_numbers_editor.h"
#include "ui/reminder_editor.h"
#include "ui/log_path_dialog.h"

namespace telomira {
void editPhoneNumbers(Program&) { throw std::logic_error("unbuilt: editPhoneNumbers"); }
void afterPhoneNumbersFromMenu(Program&) { throw std::logic_error("unbuilt: afterPhoneNumbersFromMenu"); }
void editReminders(Program&) { throw std::logic_error("unbuilt: editReminders"); }
void editLogPath(Program&) { throw std::logic_error("unbuilt: editLogPath"); }
}  // namespace telomira
