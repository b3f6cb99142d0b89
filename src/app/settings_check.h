// `telomira --check`: the settings, the numbers, the reminders, the modem's
// device and what the program would send (the set-up lines, the dial line
// of a sample call: call 1 now, with 4 rings), as "key: value" lines,
// without starting the watch and without writing anything (a program may
// be running in the directory). Each problem that would keep the line from
// being watched or paged is named: a device that is missing or cannot be
// used, no number selected, a data file that is missing, damaged or cannot
// be read, a callers file (--callers) with lines that are no rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_error.h"

namespace telomira {

// The files of a check: read as the program reads them, never written.
class ReadOnlyFiles : public Files {
public:
    explicit ReadOnlyFiles(Files& files) : files_(files) {}
    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override {
        return files_.readFile(name, maxBytes);
    }
    std::string readFileEnd(const std::string& name, std::size_t maxBytes) override {
        return files_.readFileEnd(name, maxBytes);
    }
    std::optional<FileStamp> modifiedStamp(const std::string& name) override { return files_.modifiedStamp(name); }
    void replaceFile(const std::string& name, std::string_view) override { refuse(name); }
    void appendFile(const std::string& name, std::string_view) override { refuse(name); }
    void lockDirectory() override {}

private:
    [[noreturn]] static void refuse(const std::string& name) {
        throw PlatformError("a check writes nothing: not " + name, 0, "a check writes nothing");
    }
    Files& files_;
};

class Line;

struct SettingsCheck {
    std::string text;
    std::vector<std::string> problems;
};

// The device a port number (1 = COM1) is, and why it cannot be used as the
// modem ("" when it can).
struct DeviceLook {
    std::string path;
    std::string problem;
};

// Reads through the line's files, which the caller makes read-only.
SettingsCheck checkSettings(Line& line, const std::function<DeviceLook(int port)>& lookAtDevice);

}  // namespace telomira
