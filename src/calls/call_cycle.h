// A call cycle from the first ring to the result: ring counting, the
// pick-up rules, the begin-dial delay with further calls queued, and the
// dial cycle with its retries. The chain of steps runs as one loop, so a day
// of retries and queued calls keeps the stack flat.
#pragma once

namespace telomira {

class Line;

// Entered from the monitoring wait when modem input is waiting or F5 was
// pressed; returns when the cycle is over (back to the loop start).
void startCall(Line& line);
// Entered from the monitoring wait with reminderToSend > 0; sends the
// reminder or power-failure message through the dial cycle and returns.
void sendReminder(Line& line);
// Entered from the loop start after an off-line recovery while
// pageAfterFault holds a page: sends it once more through the dial cycle,
// in an entry and a log line of its own (" *Again*"), and returns; a page
// older than the limit is logged as not sent instead.
void pageAgain(Line& line);
// Entered from the monitoring wait once the first page found waiting at
// start-up is due (calls/waiting_pages.h): sends it once more in the same
// way, or, when its call is older than the limit, logs it as not sent.
void pageFromLastRun(Line& line);

}  // namespace telomira
