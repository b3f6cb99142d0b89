// ".telomira.pending": the pages that wait to be sent, or are being sent,
// kept beside the data files so that a power cut, a kill or a crash does
// not lose them. It is the program's own file, not one of the data files:
// hidden, line-based text (described in the manual page), replaced
// atomically like them, and empty (no bytes) when nothing waits.
//
// The store reads and writes it and reports what went wrong; what to keep
// in it and when is the call handling's (calls/waiting_pages.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "core/wall_time.h"
#include "store/data_file.h"

namespace telomira {

inline constexpr const char* pendingFileName = ".telomira.pending";

// What a page's cycle was doing, the words of its "attempt" line.
namespace attempt {
inline constexpr std::string_view waitingToDial = "waiting to dial";
inline constexpr std::string_view dialling = "dialling";
inline constexpr std::string_view waitingToRedial = "waiting to redial";
inline constexpr std::string_view waitingForNextNumber = "waiting for the next number";
}  // namespace attempt
inline constexpr std::array<std::string_view, 4> pageAttempts{attempt::waitingToDial, attempt::dialling,
                                                              attempt::waitingToRedial, attempt::waitingForNextNumber};

// The lines of the pages, their moments as wall-clock moments of the
// reading (in its offset from UTC): what changes when what waits changes.
std::string pendingPagesText(const std::vector<WaitingPage>& pages, const ClockReading& now);
// The file's text with those lines: the first line and when it was written,
// by the wall clock and by the machine's boot clock; "" for no pages.
std::string pendingFileText(std::string_view pagesText, const ClockReading& now);

// A page as the file holds it: its moments are the wall clock's seconds
// when the file was written (those of `page` are left unset).
struct StoredPage {
    WaitingPage page;
    std::optional<std::int64_t> callAtSeconds;  // nothing: written as unknown
    std::int64_t dueSeconds = 0;
};

// What a read of the file found: the pages (none for a missing or empty
// file) and when the file was written (nothing where it does not say, as a
// file of an earlier version), or the problem to tell for a file that could
// not be read or does not hold what this program writes there, every value
// checked against the characters and the length the program writes
// (nothing is taken from it then).
struct PendingRead {
    std::vector<StoredPage> pages;
    std::optional<std::int64_t> writtenSeconds;
    std::optional<BootClock> writtenBoot;
    FileOutcome problem;
};
[[nodiscard]] PendingRead readPendingFile(Files& files);

// Replaces the file with the text; a failure comes back as the problem.
[[nodiscard]] FileOutcome replacePendingFile(Files& files, std::string_view text);

}  // namespace telomira
