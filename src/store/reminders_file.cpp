#include "store/reminders_file.h"

#include "core/state.h"
#include "platform/platform.h"
#include "core/setting_values.h"
#include "store/data_file.h"

namespace telomira {
namespace {

void readReminderItems(State& s, ItemReader& reader) {
    for (int k = 1; k <= 6; ++k) {
        readItem(reader, s.reminderSelected[k]);
        readItem(reader, s.reminderTimes[k]);
        readItem(reader, s.reminderMessages[k]);
    }
    readItem(reader, s.reminderHashMode);
}

}  // namespace

std::string remindersFileText(const State& s) {
    ItemWriter writer;
    for (int k = 1; k <= 6; ++k) {
        writeItemLine(writer, s.reminderSelected[k]);
        writeItemLine(writer, s.reminderTimes[k]);
        writeItemLine(writer, s.reminderMessages[k]);
    }
    writeItemLine(writer, s.reminderHashMode);
    return writer.content();
}

FileOutcome loadReminders(Files& files, State& s) {
    // A rewritten file has every switch off where it was never set (the
    // power-failure switch starts at 0).
    auto switchUnsetOff = [&] {
        for (int k = 1; k <= 6; ++k) {
            if (s.reminderSelected[k] == Switch::unavailable) s.reminderSelected[k] = Switch::off;
        }
    };
    return loadOrRewrite(
               files, s, remindersFileName, [&](ItemReader& reader) { readReminderItems(s, reader); }, switchUnsetOff,
               [&] { return remindersFileText(s); })
        .problem;
}

FileRead readRemindersFile(Files& files, State& s) {
    return readDataFile(files, s, remindersFileName, [&](ItemReader& reader) { readReminderItems(s, reader); });
}

FileOutcome saveReminders(Files& files, const State& s) {
    return replaceDataFile(files, s, remindersFileName, remindersFileText(s));
}

}  // namespace telomira
