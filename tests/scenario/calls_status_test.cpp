// The status file through a whole run: the states the program passes
// through (the modem check failing and the dialog waiting, the line
// watched, a page being dialled), the last call and the last page, as an
// onlooker reading the file every half second sees them.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/run_status.h"

namespace telomira::callstest {
namespace {

std::string valueIn(const std::string& text, const std::string& key) {
    const std::size_t start = text.find(key + ": ");
    if (start == std::string::npos) return "";
    const std::size_t from = start + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

TEST(CallStatus, AnOnlookerSeesTheCheckFailTheLineWatchedAndThePageDialled) {
    CallRig rig;
    rig.sim.platform.processId = 4242;
    rig.writeFiles({1});
    // The modem is off at the start; the dialog checks again by itself.
    rig.modem.goSilent(true);
    rig.sim.waiter.at(rig.at(13, 0, 10), [&] { rig.modem.goSilent(false); });
    rig.ringAt(2, 13, 2, 10);
    std::vector<std::string> states;
    for (std::int64_t ms = rig.at(13, 0, 0); ms < rig.at(13, 6, 0); ms += 500) {
        rig.sim.waiter.at(ms, [&] {
            const std::string state = valueIn(rig.sim.files.content(statusFileName).value_or(""), "state");
            if (states.empty() || states.back() != state) states.push_back(state);
        });
    }
    rig.runUntil(13, 6);
    EXPECT_EQ(states, (std::vector<std::string>{
                          "starting",
                          "modem not responding: serial device /dev/ttyS1: no answer to ATV0; is another program "
                          "reading the port? (fuser -v /dev/ttyS1)",
                          "watching",
                          "dialling 111 for call 1",
                          "watching",
                      }));
    const std::string file = *rig.sim.files.content(statusFileName);
    EXPECT_EQ(valueIn(file, "pid"), "4242");
    EXPECT_EQ(valueIn(file, "since"), "2026-03-05T13:00:00+00:00");
    EXPECT_EQ(valueIn(file, "last call"), "2026-03-05T13:02:24+00:00 call 1, 2 rings");
    EXPECT_TRUE(valueIn(file, "last page").ends_with(" call 1, 111: Call Sent Successfully")) << file;
    EXPECT_EQ(rig.dialogue().size(), 2u) << "the status changes nothing of the paging";
}

}  // namespace
}  // namespace telomira::callstest
