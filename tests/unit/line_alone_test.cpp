// The call handling on a Line of its own: a serial device with the Hayes
// modem behind it, a state, memory files, a list for the events and a plain
// clock; no Program, no screen, no keys. A call's rings are counted, its
// page dialled and logged, and its events told, all through what the Line
// was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/call_cycle.h"
#include "calls/line.h"
#include "clock_waits.h"
#include "core/events.h"
#include "core/options.h"
#include "core/state.h"
#include "core/status.h"
#include "modem/init_string.h"
#include "modem/modem_commands.h"
#include "sim/hayes_modem.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

using testing::ClockWaits;

struct EventList : EventSink {
    void emit(Event event) override { events.push_back(std::move(event)); }
    std::vector<Event> events;
};

// One watched line with everything it needs and nothing more.
struct LineBench {
    LineBench() {
        clock.setLocalTime(2026, 3, 5, 13, 0, 0);
        hayes.attachTo(device);
        waits.input = &line.modem;
        s.pickUpMode = 0;  // every call is paged
        s.beginDialDelay = 10;
        s.phoneNumbers[1] = {"111", "Pager 1"};
        s.numberSelected = {1, 2, 1, 1, 1, 1, 0};
        buildComOpenString(s);
        line.modem.openModemChannel();
        line.modem.initialiseModem(line);
    }
    SimClock clock;
    SimSerial device{clock};
    HayesModem hayes;
    State s;
    MemoryFiles files;
    EventList events;
    Options options;
    ClockWaits waits{clock, device};
    Line line{device, s, waits, clock, files, events, options};
};

TEST(LineAlone, ACallIsCountedPagedLoggedAndToldWithoutAProgram) {
    LineBench bench;
    State& s = bench.s;
    s.clockText = formattedClock(bench.clock);
    appendWaitingEntry(s, 1);
    bench.hayes.ring(2, bench.clock.monotonicMs() + 1000, "NMBR=5551234");
    while (!bench.line.modem.modemInputWaiting()) bench.waits.waitStep(bench.clock.monotonicMs() + 60'000);

    startCall(bench.line);

    EXPECT_EQ(s.callCount, 1);
    EXPECT_EQ(s.ringCount, 2);
    EXPECT_EQ(s.callerId.number, "5551234");
    bool dialled = false;
    for (const ReceivedLine& received : bench.hayes.receivedLines()) dialled |= received.text.starts_with("ATDT111");
    EXPECT_TRUE(dialled) << "the page went out on the line's own modem";
    const std::string log = bench.files.content("TL_LOG.DAT").value_or("");
    EXPECT_EQ(log, "03-05-2026\t 1 \t13:00\t 2 \tCall Sent Successfully   \r\n");
    EXPECT_NE(s.statusLine.find("Call Sent Successfully"), std::string::npos);
    std::vector<EventName> told;
    for (const Event& event : bench.events.events) told.push_back(event.name);
    EXPECT_EQ(told, (std::vector<EventName>{EventName::call, EventName::pagesWaiting, EventName::dialling,
                                            EventName::pageSent, EventName::pagesWaiting}));
    EXPECT_EQ(bench.events.events.front().caller, "5551234");
}

TEST(LineAlone, AModemThatGoesOffLineIsReportedOnTheLinesPanelLogAndEvents) {
    LineBench bench;
    State& s = bench.s;
    s.callCount = 3;
    s.callTime = "13:00";
    s.ringCount = 1;
    bench.line.offLine("Modem failure: serial device lost");
    EXPECT_NE(s.statusLine.find("    Modem off line??? - Reinitializing\r    Modem failure: serial device lost\r"),
              std::string::npos);
    EXPECT_EQ(bench.files.content("TL_LOG.DAT"),
              "03-05-2026\t 3 \t13:00\t 1 \tModem off Line ??? - Reinitializing\r\n");
    ASSERT_EQ(bench.events.events.size(), 1u);
    EXPECT_EQ(bench.events.events[0].name, EventName::modemOffline);
    EXPECT_EQ(bench.events.events[0].result, "Modem failure: serial device lost");
}

}  // namespace
}  // namespace telomira
