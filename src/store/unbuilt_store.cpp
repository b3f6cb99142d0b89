// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "store/item_file.h"
#include "store/settings_file.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/call_log.h"

namespace telomira {
// Throwing stops loadForm at its very first read, where a made-up 0 would pass for a form without
// fields. The parameters have no names because the body uses neither.
std::int64_t ItemReader::readNumber(std::int64_t, std::int64_t) { throw std::logic_error("unbuilt: ItemReader::readNumber"); }
std::string ItemReader::readText() { throw std::logic_error("unbuilt: ItemReader::readText"); }
bool ItemReader::atEnd() const { throw std::logic_error("unbuilt: ItemReader::atEnd"); }
// The writer calls throw too, since a call that quietly did nothing would leave its caller with a
// file text that lacks values.
void ItemWriter::number(std::int64_t) { throw std::logic_error("unbuilt: ItemWriter::number"); }
void ItemWriter::text(std::string_view) { throw std::logic_error("unbuilt: ItemWriter::text"); }
void ItemWriter::endLine() { throw std::logic_error("unbuilt: ItemWriter::endLine"); }
std::string settingsFileText(const State&) { throw std::logic_error("unbuilt: settingsFileText"); }
void loadSettings(Program&) { throw std::logic_error("unbuilt: loadSettings"); }
void saveSettings(Program&) { throw std::logic_error("unbuilt: saveSettings"); }
// An empty string returned here could be taken for real file content, so the caller gets an
// exception and no text at all.
std::string numbersFileText(const State&) { throw std::logic_error("unbuilt: numbersFileText"); }
void loadPhoneNumbers(Program&) { throw std::logic_error("unbuilt: loadPhoneNumbers"); }
void writePhoneNumbersFile(Program&) { throw std::logic_error("unbuilt: writePhoneNumbersFile"); }
std::string remindersFileText(const State&) { throw std::logic_error("unbuilt: remindersFileText"); }
void loadReminders(Program&) { throw std::logic_error("unbuilt: loadReminders"); }
void saveReminders(Program&) { throw std::logic_error("unbuilt: saveReminders"); }
// The exception text names the function that was reached, so a handler that shows what() tells
// which one the program needed.
void appendToLog(Program&, std::string_view, bool) { throw std::logic_error("unbuilt: appendToLog"); }
void deriveLogFileName(Program&) { throw std::logic_error("unbuilt: deriveLogFileName"); }
std::string logModeNameFor(long) { throw std::logic_error("unbuilt: logModeNameFor"); }
}  // namespace telomira
