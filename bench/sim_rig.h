// What the in-process benchmarks share: the whole program on the simulated
// platform with the Hayes modem emulator at the far end, a file store that
// keeps the data files but only counts the call log (a month of log lines
// held in memory would be the simulator's memory, not the program's), and
// the process's resident memory as the kernel reports it.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/station.h"
#include "core/program.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"
#include "store/call_log.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira::bench {

// The resident set now and at its peak, in KiB.
inline long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The kernel updates the high-water mark behind ru_maxrss lazily (when the
// resident set shrinks), so the current value can be above it.
inline long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::max(usage.ru_maxrss, residentKiB());
}

// What the emulator keeps of the line's traffic for the tests to look at
// (it grows with the run; it is the simulator's memory, not the program's).
inline std::size_t transcriptBytes(const HayesModem& modem) {
    std::size_t bytes = modem.sentBytes().capacity() + modem.receivedBytes().capacity();
    bytes += modem.receivedLines().capacity() * sizeof(ReceivedLine);
    for (const ReceivedLine& line : modem.receivedLines())
        bytes += line.text.capacity() > 15 ? line.text.capacity() : 0;
    bytes += modem.dialLines().capacity() * sizeof(std::string);
    for (const std::string& line : modem.dialLines()) bytes += line.capacity() > 15 ? line.capacity() : 0;
    return bytes;
}

inline double mebibytes(long kib) { return static_cast<double>(kib) / 1024.0; }

// The data files in memory; appends to the call log are counted, by line
// and by result text, and then dropped.
class CountingFiles : public Files {
public:
    explicit CountingFiles(MemoryFiles& store) : store_(store) {}

    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override {
        return store_.readFile(name, maxBytes);
    }
    // The log is counted, not kept, so its end is never found open.
    std::string readFileEnd(const std::string& name, std::size_t maxBytes) override {
        return store_.readFileEnd(name, maxBytes);
    }
    std::optional<FileStamp> modifiedStamp(const std::string& name) override { return store_.modifiedStamp(name); }
    void replaceFile(const std::string& name, std::string_view content) override { store_.replaceFile(name, content); }
    void lockDirectory() override { store_.lockDirectory(); }
    void appendFile(const std::string&, std::string_view content) override {
        logBytes += content.size();
        for (std::size_t at = content.find("\r\n"); at != std::string_view::npos; at = content.find("\r\n", at + 2))
            ++logLines;
        for (auto& [text, count] : results)
            if (content.find(text) != std::string_view::npos) ++count;
    }

    std::uint64_t logBytes = 0;
    std::uint64_t logLines = 0;
    // Result texts to count (a write holds at most one of each).
    std::vector<std::pair<std::string, std::uint64_t>> results;

private:
    MemoryFiles& store_;
};

// The program, its modem and its files. The wall clock starts at the given
// local time; `config` is written to the three data files by writeFiles().
class SimRig {
public:
    SimRig(int year, int month, int day, int hour, int minute) {
        modem.attachTo(sim.serial);
        sim.clock.setLocalTime(year, month, day, hour, minute, 0);
        startMs = sim.clock.monotonicMs();
    }

    void writeFiles() {
        sim.files.put(settingsFileName, settingsFileText(config));
        sim.files.put(numbersFileName, numbersFileText(config));
        sim.files.put(remindersFileName, remindersFileText(config));
    }

    // Runs the action every periodMs of virtual time from firstMs on, as
    // long as it returns true.
    void every(std::int64_t firstMs, std::int64_t periodMs, std::function<bool(std::int64_t)> action) {
        sim.waiter.at(firstMs, [this, firstMs, periodMs, action] {
            if (action(firstMs)) every(firstMs + periodMs, periodMs, action);
        });
    }

    // Runs the program until the virtual time; false when it ended before.
    bool runUntil(std::int64_t endMs) { return !sim.run(station, endMs).has_value(); }

    SimPlatform sim;
    HayesModem modem;
    CountingFiles files{sim.files};
    Platform platform{.display = sim.display,
                      .keys = sim.keys,
                      .serial = sim.serial,
                      .clock = sim.clock,
                      .files = files,
                      .waiter = sim.waiter,
                      .processes = sim.processes,
                      .eventsFile = sim.eventsFile,
                      .systemLog = sim.systemLog,
                      .serviceManager = sim.serviceManager,
                      .heartbeat = sim.heartbeat,
                      .requests = sim.requests,
                      .commandLine = "FAST",
                      .directory = simDirectory};
    State config;
    Station station{platform};
    Program& program = station.program;
    std::int64_t startMs = 0;
};

// Selects the numbers 1-5 given, with numbers "1110001" ... and names.
inline void selectNumbers(State& config, std::initializer_list<int> selected) {
    for (int i = 1; i <= 5; ++i) {
        config.phoneNumbers[i][0] = std::to_string(i * 111) + "0001";
        config.phoneNumbers[i][1] = "Pager " + std::to_string(i);
        config.numberSelected[i] = 1;
    }
    for (int i : selected) config.numberSelected[i] = 2;
    config.numberSelected[0] = static_cast<Int>(selected.size());
}

}  // namespace telomira::bench
