#include "core/status_file.h"

#include <exception>

#include "core/program.h"

namespace telomira {

std::int64_t StatusFileOutlet::nextWriteMs() const {
    return everWritten_ ? lastWriteMs_ + statusWriteIntervalMs : INT64_MIN;
}

void StatusFileOutlet::write(Program& p) {
    changeUnwritten_ = false;
    everWritten_ = true;
    lastWriteMs_ = p.nowMs();
    try {
        p.platform.files.replaceOwnFile(statusFileName, statusFileText(status_, isoTime(p.localTime())));
    } catch (const std::exception&) {
        // Dropped: see the header.
    }
}

void StatusFileOutlet::take(Program& p, const Event& event) {
    if (event.name == EventName::started) status_.processId = p.platform.processId;
    if (takeIntoStatus(status_, event)) changeUnwritten_ = true;
    // The end cannot wait for its second: nothing comes after it.
    if (changeUnwritten_ && (event.name == EventName::ended || p.nowMs() >= nextWriteMs())) write(p);
}

void StatusFileOutlet::service(Program& p) {
    if (changeUnwritten_ && p.nowMs() >= nextWriteMs()) write(p);
}

std::int64_t StatusFileOutlet::deadlineMs() const { return changeUnwritten_ ? nextWriteMs() : noDeadline; }

}  // namespace telomira
