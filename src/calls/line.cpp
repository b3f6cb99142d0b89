#include "calls/line.h"

#include <algorithm>
#include <string>

#include "core/status.h"
#include "core/text_values.h"

namespace telomira {
namespace {

constexpr std::size_t rowWidth = 80;
// The state texts that end a call's entry ("Dialing...", "Waiting to Dial").
constexpr std::size_t stateTextWidth = 25;
constexpr std::string_view offlineText = "    Modem off line??? - Reinitializing";

// The entry keeps within its row: a state text that leaves no room for the
// off-line text gives way to it.
void makeRoomForOfflineText(State& s) {
    const std::size_t length = s.statusLine.size() - currentEntryStart(s);
    if (length + offlineText.size() <= rowWidth) return;
    cutStatus(s, std::min(length, std::max(stateTextWidth, length + offlineText.size() - rowWidth)));
}

}  // namespace

Line::Line(SerialDevice& device, State& state, StepWaits& waits, const Clock& clock, Files& files, EventSink& events,
           const Options& options)
    : s(state),
      waits(waits),
      clock(clock),
      files(files),
      events(events),
      options(options),
      modem(device, state, waits),
      log{.s = state, .files = files, .clock = clock, .backlog = {}} {}

void Line::notice(std::string_view text) { addIndentedNotice(s, text); }

void Line::offLine(std::string_view cause) {
    makeRoomForOfflineText(s);
    appendStatus(s, std::string(offlineText) + s.lineBreak);
    // The cause in as many rows as it takes: a long device path must not
    // push it off the row.
    if (!cause.empty()) addIndentedNotice(s, cause);
    appendLogRecord(log, callLogPrefix(log, s.callCount, s.callTime, printForm(s.ringCount)),
                    "Modem off Line ??? - Reinitializing");
    events.emit(plainEvent(EventName::modemOffline, std::string(cause)));
}

}  // namespace telomira
