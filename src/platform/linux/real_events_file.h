// The events file on Linux: a path as the user gave it, opened for each
// line and closed again, so that the file may be moved or rotated while the
// program runs and others read every line as soon as it is written.
#pragma once

#include "platform/platform.h"

namespace telomira {

class RealEventsFile : public EventsFile {
public:
    void appendLine(const std::string& path, std::string_view line) override;
};

}  // namespace telomira
