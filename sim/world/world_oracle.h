// The judge of a world's run, written from the user's side and from the
// world's truth, not from the program's code: what rang (the rings the
// modem handed to the program's side of the line), what reached a pager
// (the dial lines the modem dialled through, with a success), and what the
// program told (the events file, the call log). Every call rung ends as
// exactly one of: paged, taken as the pick-up call when its rings fit the
// mode in force, ignored by a rule of the callers file, or not paged with
// the reason in the call log and an event; every reminder goes once on its
// day; no page goes out twice but where that is promised; the program's
// memory stays bounded.
//
// Where the truth cannot be told from the user's side, the oracle's rules:
// - A page counts as sent when the modem dialled its whole dial line with
//   a successful outcome; a dial cut off (a kill, a power cut, the device
//   lost) did not reach the pager.
// - A call is owed a page once the program could have decided on it: its
//   rings came while the program ran and were handed over on the line, and
//   the run did not end within a second of its decision (the moment it is
//   taken and kept: the end of its ring window, or of its pick-up window for
//   a one-ring call in pick-up code mode), nor while the program stood still
//   (stopped, or a menu open) before it had counted them. A call is told by
//   the caller's number the page carries (the world gives each caller its
//   own); a page carries the rings of the calls of its cycle, so a page
//   without a number is for the latest calls whose rings it adds up to.
// - A ring or caller ID that reached the program's side of the line is the
//   program's to take in, also while it waits for a modem's reply.
// - Rings that came while the program was stopped cannot be told apart once
//   it runs again: a call rung then is paged when the first call counted
//   after (within 2 minutes, in the same run) holds its rings and is paged;
//   taken as the pick-up call or kept from paging by a rule, it is lost.
// - A page sent again after a restart is the promised " *Again*" re-send,
//   not a duplicate, when the run ended after its first dial line went out;
//   so is one sent again after a modem fault that came before the program
//   had the first dial's result (it could not tell the page had gone), be
//   the page named by its caller or only by its rings.
//   The power-failure page may go out twice.
// - A call that rang while the disk was full and whose run ended before the
//   disk had room again (within 2 s of it) may be lost: the pending file
//   could not keep it, as documented.
// - A reminder is owed when the wall clock passed its minute while the
//   program ran (not in the first seconds of a run), or a forward step of
//   less than an hour skipped it; a minute skipped by a larger step may or
//   may not be sent. Each (reminder, day of the wall clock) once; a day the
//   clock shows again a day later (set back a day) may have it again.
// - A page goes out within its begin-dial delay and its retries, with 30
//   minutes to spare for the modem's recoveries; time the program was not
//   running does not count. Older than 24 hours means by the world's time.
// Violations are grouped by what the world shows of their cause (a modem
// fault in between, a step of the clock, the program standing still ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/world/world.h"
#include "sim/world/world_runner.h"

namespace telomira::world {

struct Violation {
    std::int64_t ms = 0;  // from the world's start
    std::string kind;     // what went wrong, as a group ("call lost", "page sent twice" ...)
    std::string text;     // this one, with the calls and pages concerned
};

std::vector<Violation> judgeWorld(const WorldPlan& plan, const WorldRecord& record);

// A world told: its seed, its settings, the violations, and its timeline
// (the world's calls and faults, the runs, the dial lines, the events and
// the call log's writes) around each violation, or all of it.
std::string worldReport(const WorldPlan& plan, const WorldRecord& record, const std::vector<Violation>& violations,
                        bool wholeTimeline);

}  // namespace telomira::world
