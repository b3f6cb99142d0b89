// The call-log writes that could not be made (a full disk, a directory gone
// or read-only), kept in memory in their order, each with the file it was
// meant for, until the log can be written again (store/call_log.h). They
// outlive restarts, like the options: a record waits until it is written.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace telomira {

// At most this many records (lines, begun or whole) wait; a write that
// would go beyond is lost, with a notice (the log keeps whole lines all the
// same).
inline constexpr std::size_t mostWaitingLogRecords = 1000;

struct WaitingLogWrite {
    std::string file;
    std::string bytes;
};

struct LogBacklog {
    std::deque<WaitingLogWrite> writes;
    std::size_t lines = 0;       // line ends among the waiting bytes
    bool overflowNoted = false;  // the loss beyond the bound is noted once until they are written
    // The count of waiting records the last failure notice gave: a write
    // that fails again for the same records (a call's result after its
    // prefix) says nothing new.
    std::size_t notedRecords = 0;
};

}  // namespace telomira
