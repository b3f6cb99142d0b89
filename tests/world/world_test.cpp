// Seeded worlds of a simulated month each (sim/world/), judged by the
// oracle: the worlds hold the kinds of fault the program comes through
// today, and the oracle finds nothing but the groups of violations still
// open, which the worlds show even without a fault. A group mended comes off
// the list (the test then fails when it comes back), and a kind of fault
// the program comes through joins the worlds. The oracle itself is shown
// to see a page that did not reach the pager, and one that reached it twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/world/world.h"
#include "sim/world/world_oracle.h"
#include "sim/world/world_runner.h"

namespace telomira::world {
namespace {

constexpr int days = 30;
const std::uint64_t seeds[] = {1, 2, 3, 4};
// The kinds of fault the program comes through; the others still lose
// pages or count calls wrong now and then (bench/world_years.cpp lists them).
const char* const faultsComeThrough =
    "double-replies,disk-full,clock-step,busy-pager,late-no-carrier,stall,menu-left-open,quit,power-cut,silence";

// What the worlds show without any fault, still to be mended.
const char* const stillOpen[] = {
    // A call split by the pick-up window, its page naming the later part.
    "a page that does not name its call",
    // Pick-ups per call set from the count of numbers by the phone numbers
    // form opened while a call waits.
    "taken for a pick-up call its rings do not fit",
};

bool open(const Violation& v) {
    return std::find(std::begin(stillOpen), std::end(stillOpen), v.kind) != std::end(stillOpen);
}

FaultKinds comeThrough() { return *FaultKinds::parse(faultsComeThrough); }

TEST(World, AMonthOfFaultsTheProgramComesThroughLosesNothingNew) {
    for (std::uint64_t seed : seeds) {
        const WorldPlan plan = generateWorld(seed, days, comeThrough());
        const WorldRecord record = runWorld(plan);
        std::vector<Violation> found = judgeWorld(plan, record);
        std::erase_if(found, open);
        EXPECT_TRUE(found.empty()) << worldReport(plan, record, found, false);
        EXPECT_GT(record.dials.size(), 300u) << "seed " << seed << ": a month of pages";
    }
}

TEST(World, TheSameSeedReplaysTheSameRun) {
    const WorldPlan plan = generateWorld(7, 3, FaultKinds::all());
    const WorldRecord first = runWorld(plan), again = runWorld(generateWorld(7, 3, FaultKinds::all()));
    EXPECT_EQ(again.log, first.log);
    ASSERT_EQ(again.events.size(), first.events.size());
    for (std::size_t i = 0; i < first.events.size(); ++i) {
        EXPECT_EQ(again.events[i].ms, first.events[i].ms);
        EXPECT_EQ(again.events[i].text, first.events[i].text);
    }
    ASSERT_EQ(again.dials.size(), first.dials.size());
    for (std::size_t i = 0; i < first.dials.size(); ++i) {
        EXPECT_EQ(again.dials[i].line, first.dials[i].line);
        EXPECT_EQ(again.dials[i].deliveredMs, first.dials[i].deliveredMs);
    }
    EXPECT_GT(first.runs.size(), 1u) << "the world killed and started the program again";
}

// The oracle on a run whose pages it is told otherwise: a page that never
// reached its pager is a call lost, and one that reached it twice (no run
// ended in between) is a page sent twice.
TEST(World, TheOracleSeesAPageLostAndAPageSentTwice) {
    const WorldPlan plan = generateWorld(3, 2, FaultKinds{});
    const WorldRecord record = runWorld(plan);
    const std::vector<Violation> asRun = judgeWorld(plan, record);
    ASSERT_TRUE(std::all_of(asRun.begin(), asRun.end(), open)) << worldReport(plan, record, asRun, false);
    const auto paged = std::find_if(record.dials.begin(), record.dials.end(), [](const DialRecord& d) {
        return d.delivered && d.line.find('*') != std::string::npos;
    });
    ASSERT_NE(paged, record.dials.end());
    const auto kinds = [&](const WorldRecord& told) {
        std::vector<std::string> found;
        for (const Violation& v : judgeWorld(plan, told)) found.push_back(v.kind);
        return found;
    };
    const auto has = [](const std::vector<std::string>& found, const std::string& kind) {
        return std::find(found.begin(), found.end(), kind) != found.end();
    };

    WorldRecord lost = record;
    lost.dials[static_cast<std::size_t>(paged - record.dials.begin())].delivered = false;
    const std::vector<std::string> whenLost = kinds(lost);
    EXPECT_TRUE(has(whenLost, "a call lost: its page reported sent never reached the pager"));
    EXPECT_TRUE(has(whenLost, "a page reported sent that never reached the pager"));

    WorldRecord twice = record;
    DialRecord again = *paged;
    again.ms += 60'000;
    again.deliveredMs += 60'000;
    twice.dials.insert(twice.dials.begin() + (paged - record.dials.begin()) + 1, again);
    EXPECT_TRUE(has(kinds(twice), "a page sent twice"));
}

std::vector<std::string> kindsFound(const WorldPlan& plan, const WorldRecord& record) {
    std::vector<std::string> found;
    for (const Violation& v : judgeWorld(plan, record)) found.push_back(v.kind);
    return found;
}

bool found(const std::vector<std::string>& kinds, const std::string& kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Calls rung while the program was stopped are counted as one when it runs
// again: they count as paged by that call's page, and as lost when its page
// did not reach the pager.
TEST(World, CallsRungWhileTheProgramWasStoppedArePagedWithTheCallCountedAfter) {
    const WorldPlan plan = generateWorld(1, days, *FaultKinds::parse("stall"));
    const WorldRecord record = runWorld(plan);
    const std::vector<std::string> asRun = kindsFound(plan, record);
    EXPECT_FALSE(found(asRun, "a call rung while the program stood still never taken in"));
    EXPECT_FALSE(found(asRun, "a call rung while the program stood still lost with the call counted with it"));

    // The first page after each stop never reached the pager.
    WorldRecord lost = record;
    for (const WorldEvent& stall : plan.events) {
        const auto next = std::find_if(lost.dials.begin(), lost.dials.end(), [&](const DialRecord& d) {
            return d.delivered && d.ms > stall.atMs + stall.lengthMs && d.line.find('*') != std::string::npos;
        });
        if (next != lost.dials.end()) next->delivered = false;
    }
    EXPECT_TRUE(
        found(kindsFound(plan, lost), "a call rung while the program stood still lost with the call counted with it"));
}

// A page whose dial reached the pager while the device was lost is sent
// again once the modem is back: the spare page is for the call paged before,
// but only where the modem fault cut the attempt.
TEST(World, APageSentAgainAfterAModemFaultCutItsDialIsForTheCallPagedBefore) {
    const WorldPlan plan = generateWorld(1, days, FaultKinds::all());
    const WorldRecord record = runWorld(plan);
    EXPECT_FALSE(found(kindsFound(plan, record), "a page for no call"));

    WorldRecord untold = record;
    std::erase_if(untold.events,
                  [](const TimedLine& e) { return e.text.find("\"event\":\"modem-offline\"") != std::string::npos; });
    EXPECT_TRUE(found(kindsFound(plan, untold), "a page for no call"));
}

}  // namespace
}  // namespace telomira::world
