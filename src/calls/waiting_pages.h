// The pages that wait to be sent, kept in the pending file (store/
// pending_file.h) so that a power cut, a kill or a crash does not lose
// them: the page of the call cycle under way, once it has one to send,
// followed by the pages the file held at start-up that have not gone out
// yet. The cycle's loop records its page before each step, from the state
// alone; the file is rewritten only when its text changes, and a failed
// write is a notice on the status panel (once until a write gets through),
// never a reason to stop paging, and the write is tried again once a
// second until it gets through. A change of what waits is also an event
// (pages-waiting).
#pragma once

#include <cstdint>

#include "calls/call_steps.h"
#include "core/state.h"
#include "core/step_waits.h"
#include "store/data_file.h"

namespace telomira {

class Line;

// A page found at start-up older than this (from its call, or from when its
// reminder fell due) is logged as not sent instead: a machine switched off
// for a week does not page about last week. A page whose age cannot be
// known is sent.
inline constexpr std::int64_t lastRunPageLimitMs = 24 * 3600 * 1000LL;

// Start-up: takes the pages the file holds into pagesFromLastRun, with a
// notice for each, their moments on this run's clock. How long ago the file
// was written is told by the machine's boot clock when the machine has not
// started again since, else by the wall clock where both readings of it can
// be true; where it cannot be told, or a page's times make no sense against
// the clock (a due time beyond what its wait can last, a call after the
// writing), the page is due at once, and its age is unknown where it cannot
// be known. A file that cannot be read or is damaged is left as it is, and
// not written in this run; its problem comes back to be shown.
[[nodiscard]] FileOutcome loadPagesFromLastRun(Line& line);

// Before `step` of a cycle that has a page to send: records that page as
// the state holds it (the numbers still to dial, when it is to be dialled),
// in the file and in cyclePage.
void recordCyclePage(Line& line, CallStep step);
// The cycle's page (a reminder waiting for its retry, when a call rings)
// waits first among the pages from the last run, sent when it is due; the
// cycle has no page until its next is recorded.
void setCyclePageAside(Line& line);
// The cycle's page is done (sent or given up): only the pages from the last
// run still wait.
void recordNoCyclePage(Line& line);

// Writes what waits to the file as soon as it can be written again after a
// write failed (a full disk): tried once a second at the steps of every
// wait, whatever the program waits for.
class PendingFileRetry final : public StepInput {
public:
    explicit PendingFileRetry(Line& line) : line_(line) {}
    bool takeIn(std::int64_t nowMs) override;
    std::int64_t nextTakeInMs() const override;

private:
    static constexpr std::int64_t retryEveryMs = 1000;
    Line& line_;
    std::int64_t nextTryMs_ = 0;
};

// When the first page from the last run is due, on the monotonic clock;
// noDeadline while none waits or a power-failure page still has to be
// looked for first.
std::int64_t lastRunPageDueMs(const Line& line);
// Takes that page off the pages from the last run (there must be one).
WaitingPage takeLastRunPageDue(Line& line);

}  // namespace telomira
