// A fixture for the call handling scenarios: the whole program on the
// simulated platform with the Hayes modem emulator at the far end, its
// three data files written from a configured state, the wall clock set to
// a known day, and helpers to read back the modem dialogue, the status
// entries and the call log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/station.h"
#include "core/normalize_time.h"
#include "core/program.h"
#include "core/text_values.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira::callstest {

// The status entries, oldest first (the current one last, unfinished).
inline std::vector<std::string> entriesOf(const std::string& statusLine) {
    std::vector<std::string> entries;
    std::string entry;
    for (char c : statusLine) {
        if (c == '\r') {
            entries.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    entries.push_back(entry);
    return entries;
}

// A status entry from its columns: the indent, the call number, the clock
// (given as "HH:MM", shown in the 12-hour form) and the tail.
inline std::string entry(long callNumber, const std::string& hhmm, const std::string& tail, int indent = -1) {
    if (indent < 0) indent = callNumber > 9 ? 4 : 5;
    std::string clock = hhmm;
    normalizeTime(clock);
    return std::string(static_cast<std::size_t>(indent), ' ') + signedText(callNumber) + std::string(6, ' ') + clock +
           tail;
}

// Tails of the entries: the ring count column after "Checking" was cut,
// then the state text.
inline std::string rings(long count) {
    std::string padding(static_cast<std::size_t>(count / 10 < 4 ? 4 - count / 10 : 0), ' ');
    return "  " + padding + signedText(count);
}
inline std::string afterRings(long count, const std::string& text) { return rings(count) + std::string(8, ' ') + text; }
inline const std::string waitingTail = "    Waiting";
inline const std::string sentOk = "Call Sent Successfully   ";
// An entry with a label in the ring count column: its call number, clock,
// the label and the tail that replaced its first state text.
inline std::string labelledEntry(long callNumber, const std::string& hhmm, long ringCount, const std::string& label,
                                 const std::string& tail, int indent = -1) {
    std::string padding(static_cast<std::size_t>(ringCount / 10 < 3 ? 3 - ringCount / 10 : 0), ' ');
    return entry(callNumber, hhmm, padding + label + "     " + tail, indent);
}
// A retry entry (" *Retry*" where "Waiting to Re-Dial" was replaced).
inline std::string retryEntry(long callNumber, const std::string& hhmm, long ringCount, const std::string& tail,
                              int indent = -1) {
    return labelledEntry(callNumber, hhmm, ringCount, " *Retry*", tail, indent);
}
// The entry of a page sent once more after a modem fault.
inline std::string againEntry(long callNumber, const std::string& hhmm, long ringCount, const std::string& tail,
                              int indent = -1) {
    return labelledEntry(callNumber, hhmm, ringCount, " *Again*", tail, indent);
}

// The program, its modem and its files for one run. Tables of cases build
// one rig per case; single scenarios use the CallScenario fixture.
class CallRig {
public:
    static constexpr int startHour = 13;
    static constexpr const char* date = "03-05-2026";

    CallRig() {
        modem.attachTo(sim.serial);
        sim.clock.setLocalTime(2026, 3, 5, startHour, 0, 0);
        startMs = sim.clock.monotonicMs();
        config.pickUpMode = 0;  // every call is paged unless a test says otherwise
    }

    // Virtual time of a wall-clock time of the scenario's day.
    std::int64_t at(int hour, int minute, int second = 0) const {
        return startMs + ((hour - startHour) * 3600LL + minute * 60LL + second) * 1000LL;
    }
    // Writes the data files from `config`; numbers 1-5 are "111" ... "555"
    // and `selected` lists the selected entries.
    void writeFiles(std::initializer_list<int> selected = {1}) {
        const char* numbers[] = {"", "111", "222", "333", "444", "555"};
        for (int i = 1; i <= 5; ++i) {
            if (config.phoneNumbers[i][0].empty()) config.phoneNumbers[i][0] = numbers[i];
            config.phoneNumbers[i][1] = "Pager " + std::to_string(i);
            config.numberSelected[i] = 1;
        }
        for (int i : selected) config.numberSelected[i] = 2;
        config.numberSelected[0] = static_cast<Int>(selected.size());
        sim.files.put(settingsFileName, settingsFileText(config));
        sim.files.put(numbersFileName, numbersFileText(config));
        sim.files.put(remindersFileName, remindersFileText(config));
    }
    // "HH:MM" of the scenario's wall clock at a virtual time.
    std::string hhmm(std::int64_t ms) const {
        const std::int64_t seconds = startHour * 3600LL + (ms - startMs) / 1000;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60));
        return text;
    }
    // Rings `count` times from the wall-clock time on, 6 seconds apart.
    void ringAt(int count, int hour, int minute, int second = 0) { modem.ring(count, at(hour, minute, second)); }
    // Runs the program until the wall-clock time.
    void runUntil(int hour, int minute, int second = 0) {
        const auto status = sim.run(station, at(hour, minute, second));
        EXPECT_FALSE(status.has_value()) << "the program ended";
    }
    void probeAt(int hour, int minute, int second, std::function<void()> check) {
        sim.waiter.at(at(hour, minute, second), std::move(check));
    }

    std::string log() const { return sim.files.content("TL_LOG.DAT").value_or(""); }
    std::vector<std::string> entries() const { return entriesOf(program.s.statusLine); }
    // The ATDT lines and ATH, in order.
    std::vector<std::string> dialogue() const {
        std::vector<std::string> lines;
        for (const ReceivedLine& line : modem.receivedLines())
            if (line.text.starts_with("ATD") || line.text == "ATH") lines.push_back(line.text);
        return lines;
    }
    // Virtual time at which the modem received the n-th line that starts so.
    std::int64_t receivedAt(const std::string& start, int nth = 1) const {
        for (const ReceivedLine& line : modem.receivedLines())
            if (line.text.starts_with(start) && --nth == 0) return line.ms;
        return -1;
    }
    // A log line of a call, and its open prefix.
    static std::string callPrefix(const std::string& number, const std::string& time, const std::string& kind) {
        return std::string(date) + "\t" + number + "\t" + time + "\t" + kind + "\t";
    }
    static std::string callLine(long number, const std::string& time, long ringCount, const std::string& result) {
        return callPrefix(printForm(number), time, printForm(ringCount)) + result + "\r\n";
    }
    static std::string retryLine(long number, const std::string& time, const std::string& result) {
        return callPrefix(printForm(number), time, " *Retry*") + result + "\r\n";
    }
    static std::string againLine(long number, const std::string& time, const std::string& result) {
        return callPrefix(printForm(number), time, " *Again*") + result + "\r\n";
    }
    static std::string offLineLine(long number, const std::string& time, long ringCount) {
        return callLine(number, time, ringCount, "Modem off Line ??? - Reinitializing");
    }

    SimPlatform sim;
    HayesModem modem;
    State config;
    Station station{sim.platform};
    Program& program = station.program;
    std::int64_t startMs = 0;
};

class CallScenario : public ::testing::Test, public CallRig {};

}  // namespace telomira::callstest
