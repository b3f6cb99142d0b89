#include "core/status_file.h"

#include <exception>

#include "core/program.h"

namespace telomira {
namespace {

std::int64_t nextWriteMs(const StatusFile& file) {
    return file.everWritten ? file.lastWriteMs + statusWriteIntervalMs : INT64_MIN;
}

void writeStatusFile(Program& p) {
    StatusFile& file = p.statusFile;
    file.changeUnwritten = false;
    file.everWritten = true;
    file.lastWriteMs = p.nowMs();
    try {
        p.platform.files.replaceFile(statusFileName, statusFileText(file.status, isoTime(p.localTime())));
    } catch (const std::exception&) {
        // Dropped: see the header.
    }
}

}  // namespace

void takeStatusEvent(Program& p, const Event& event) {
    StatusFile& file = p.statusFile;
    try {
        if (event.name == EventName::started) file.status.processId = p.platform.processId;
        if (takeIntoStatus(file.status, event)) file.changeUnwritten = true;
        // The end cannot wait for its second: nothing comes after it.
        if (file.changeUnwritten && (event.name == EventName::ended || p.nowMs() >= nextWriteMs(file)))
            writeStatusFile(p);
    } catch (const std::exception&) {
        // Only memory could fail here; the call goes on without the status.
    }
}

void serviceStatusFile(Program& p) {
    if (p.statusFile.changeUnwritten && p.nowMs() >= nextWriteMs(p.statusFile)) writeStatusFile(p);
}

std::int64_t statusFileDeadlineMs(const Program& p) {
    return p.statusFile.changeUnwritten ? nextWriteMs(p.statusFile) : noDeadline;
}

}  // namespace telomira
