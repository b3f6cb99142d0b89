/*
 * Reads the settings, numbers and reminders files into the Line's State and builds from it a text
 * of what a start would work with, plus a list of problems. The three reads come first because the
 * report functions print what the reads left in that State, and each adds to one shared
 * CheckReport. A failed read or an unusable device string is recorded rather than ending the
 * check, so one run shows as many problems as it can. The modem device is looked at only through
 * the caller's lookAtDevice, and the sample dial line is composed but not sent.
 */
#include "app/settings_check.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "calls/cycle_texts.h"
#include "calls/dial_command.h"
#include "calls/line.h"
#include "core/clock_texts.h"
#include "core/setting_values.h"
#include "core/text_values.h"
#include "modem/init_string.h"
#include "modem/modem_commands.h"
#include "platform/cp437.h"
#include "platform/device_string.h"
#include "platform/platform_error.h"
#include "store/callers_file.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira {
namespace {

// The sample call the dial line is shown for.
constexpr Long sampleRings = 4;

// Gathers both outputs: line() extends the text and problem() the list. A finding that belongs in
// both needs both calls, as neither feeds the other.
class CheckReport {
public:
    // Blank-padded fields (an empty name, empty digits) leave no blanks at
    // the end of a line.
    void line(const std::string& key, const std::string& cp437Value) {
        // Trimming comes before the newline is added, otherwise it would no longer see the blanks
        // at the end of the value. The key is not converted, so it should be plain text.
        result.text += key + ": " + trimRight(printableText(cp437TextToUtf8(cp437Value))) + "\n";
    }
    void problem(const std::string& what) { result.problems.push_back(printableText(cp437TextToUtf8(what))); }
    SettingsCheck result;
};

std::string onOff(long value) { return isOn(value) ? "on" : "off"; }

// A setting's value by its name, the number where it has none.
std::string named(long value, std::initializer_list<std::pair<long, const char*>> names) {
    // The first match wins. A log file mode outside the three listed, say 7, falls through and is
    // shown as "7", so an odd value in a file stays visible.
    for (const auto& [number, name] : names)
        if (number == value) return name;
    return std::to_string(value);
}

// A data file read into the state; a damaged or unreadable one is a
// problem (the start would rewrite it, or run on the defaults), and so is
// a missing numbers file (the start would wait for a person).
void readFile(CheckReport& report, const std::string& name, const FileRead& read, bool missingIsProblem) {
    switch (read.found) {
    case FileFound::complete: return report.line(name, "read");
    case FileFound::missing:
        // Missing settings or reminders leave the problem list alone, so they do not by themselves
        // make the check fail.
        if (!missingIsProblem) return report.line(name, "missing (the start writes the defaults)");
        report.line(name, "missing");
        return report.problem(name + " is missing: the start would wait for the numbers to be typed");
    case FileFound::damaged:
        report.line(name, "damaged");
        return report.problem(name + " is damaged: the values after the damage are the defaults");
    case FileFound::unreadable:
        report.line(name, "cannot be read");
        return report.problem(read.problem ? read.problem->message : name + " cannot be read");
    }
}

void reportModem(CheckReport& report, State& s, const std::function<DeviceLook(int)>& lookAtDevice) {
    // Builds comOpenString from the settings just read; the report line and the parsing below both
    // use it.
    buildComOpenString(s);
    report.line("modem settings", s.comOpenString);
    try {
        // A PlatformError from the parsing or from the look ends only this part; the set-up lines
        // after the catch are still reported.
        const DeviceLook device = lookAtDevice(parseDeviceString(s.comOpenString).port);
        report.line("device", device.path + (device.problem.empty() ? "" : " (" + device.problem + ")"));
        if (!device.problem.empty()) report.problem("modem device " + device.path + ": " + device.problem);
    } catch (const PlatformError& error) {
        report.line("device", "none");
        report.problem("modem settings " + s.comOpenString + ": " + error.what());
    }
    for (const std::string& line : buildModemInitLines(s)) report.line("set-up line", line);
}

void reportNumbers(CheckReport& report, const State& s) {
    Long selected = 0;
    for (std::size_t i = 1; i <= 5; ++i) {
        // A slot is skipped only when it is both empty and unselected. A selected slot without a
        // number is still listed and counted.
        if (s.phoneNumbers[i][0].empty() && !isOn(s.numberSelected[i])) continue;
        selected += isOn(s.numberSelected[i]) ? 1 : 0;
        const std::string name = trimRight(s.phoneNumbers[i][1]);
        report.line("number " + std::to_string(i),
                    std::string(isOn(s.numberSelected[i]) ? "selected " : "not selected ") + s.phoneNumbers[i][0] +
                        (name.empty() ? "" : ", " + name));
    }
    report.line("numbers selected", std::to_string(selected));
    if (selected == 0) report.problem("no phone number is selected: a call would not be paged");
}

// What the first selected number would be dialled with for a call now.
void reportSampleDial(CheckReport& report, Line& line) {
    State& s = line.s;
    const Long entry = nextSelectedNumber(s, 0);
    // With nothing selected there is no line to show, and reportNumbers has already recorded the
    // problem.
    if (entry == 0) return;
    // These values overwrite the call fields of the State, so this function suits only a State
    // that no real call is using.
    s.callCount = 1;
    s.callNumberText = "1";
    s.ringCount = s.totalRings = sampleRings;
    s.totalRingsText = std::to_string(sampleRings);
    s.callTime = systemTime5(line.clock);
    // Must run before the lines below, which read privateCodePart and messageDigits.
    composeMessage(line);
    const std::string& number = s.phoneNumbers[static_cast<std::size_t>(entry)][0];
    const std::string key = "dial line (call 1 at " + s.callTime + ", " + std::to_string(sampleRings) + " rings)";
    // As the dial cycle sends it: with "@" after the number, or the number
    // first and the digits after the message delay.
    if (s.messageStartMode == MessageStartMode::afterDelay) {
        // The ";" keeps the modem in command mode after dialling, so a second ATDT can send the
        // digits. With number 5551234, no private code and digits 14, the lines are "ATDT5551234;"
        // and "ATDT14"; the other branch gives "ATDT5551234@14;H0".
        report.line(key, "ATDT" + number + ";");
        report.line(key, "ATDT" + s.privateCodePart + s.messageDigits);
    } else {
        report.line(key, "ATDT" + number + "@" + s.privateCodePart + s.messageDigits + ";H0");
    }
}

void reportTiming(CheckReport& report, const State& s) {
    report.line("begin dialing", s.beginDialMinutes + " min " + s.beginDialSeconds + " s after the call");
    report.line("retries", std::to_string(s.retryCount) + ", every " + std::to_string(s.retryIntervalSeconds) + " s");
    report.line("pick-up mode", named(s.pickUpMode, {{PickUpMode::confirm, "none (every call is paged)"},
                                                     {PickUpMode::assume, "assume pick up call"},
                                                     {PickUpMode::pickUpCode, "use pick up code"},
                                                     {PickUpMode::tollSaver, "toll saver"}}));
    report.line("call log", s.logFileName + " (" + onOff(s.logEnabled) + ", " +
                                named(s.logFileMode, {{LogFileMode::append, "append"},
                                                      {LogFileMode::daily, "daily"},
                                                      {LogFileMode::monthly, "monthly"}}) +
                                ")");
}

void reportReminders(CheckReport& report, const State& s) {
    report.line("reminders", onOff(s.reminderEnabled));
    for (std::size_t k = 1; k <= 5; ++k) {
        // Unlike the phone numbers, an unselected reminder is left out even when it has a time and
        // digits.
        if (!isOn(s.reminderSelected[k])) continue;
        report.line("reminder " + std::to_string(k), s.reminderTimes[k] + ", digits " + s.reminderMessages[k]);
    }
    // Slot 6 of reminderMessages holds the power-failure digits, which is why the loop above stops
    // at 5.
    report.line("power-failure message", onOff(s.powerFailEnabled()) + ", digits " + s.reminderMessages[6]);
}

void reportCallers(CheckReport& report, Line& line) {
    const std::string& name = line.options.callersFile;
    // An empty name means no callers file was given, which is neither reported nor a problem.
    if (name.empty()) return;
    const CallerRulesReading reading = readCallersFile(line.files, name);
    report.line("callers", name + ": " + std::to_string(reading.rules.size()) + " rules");
    for (const std::string& problem : reading.problems) report.problem(problem);
}

}  // namespace

SettingsCheck checkSettings(Line& line, const std::function<DeviceLook(int port)>& lookAtDevice) {
    CheckReport report;
    State& s = line.s;
    readFile(report, settingsFileName, readSettingsFile(line.files, s), false);
    readFile(report, numbersFileName, readPhoneNumbers(line.files, s), true);
    readFile(report, remindersFileName, readRemindersFile(line.files, s), false);
    reportModem(report, s, lookAtDevice);
    reportNumbers(report, s);
    reportSampleDial(report, line);
    reportTiming(report, s);
    reportReminders(report, s);
    reportCallers(report, line);
    return report.result;
}

}  // namespace telomira
