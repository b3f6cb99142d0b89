#include "store/reminders_file.h"

#include "core/program.h"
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

FileOutcome loadReminders(Program& p) {
    State& s = p.s;
    // A rewritten file has every switch off where it was never set (the
    // power-failure switch starts at 0).
    auto switchUnsetOff = [&] {
        for (int k = 1; k <= 6; ++k) {
            if (s.reminderSelected[k] == Switch::unavailable) s.reminderSelected[k] = Switch::off;
        }
    };
    return loadOrRewrite(
               p, remindersFileName, [&](ItemReader& reader) { readReminderItems(s, reader); }, switchUnsetOff,
               [&] { return remindersFileText(s); })
        .problem;
}

FileRead readRemindersFile(Program& p) {
    return readDataFile(p, remindersFileName, [&](ItemReader& reader) { readReminderItems(p.s, reader); });
}

FileOutcome saveReminders(Program& p) { return replaceDataFile(p, remindersFileName, remindersFileText(p.s)); }

}  // namespace telomira
