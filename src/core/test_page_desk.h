// Test pages asked for from the command line (`telomira --test-page`,
// through the platform's Requests): the simulated call of F5, run when the
// monitoring loop next waits for a call, and its result told to whoever
// asked. A request is answered at once with "accepted" (or refused while
// the line is not watched); during the cycle each attempt is told as it
// ends; the last line is "sent: ..." when every number dialled got its
// page, else "failed: ..." (a number given up, no number selected, a
// pick-up call that is not paged, the cycle cut short by a modem fault or
// the end of the program).
//
// The monitoring loop asks wanted() while it waits, and brackets the
// simulated call it starts with begin() and finish(); the events between
// them make the result.
#pragma once

#include <string>
#include <vector>

#include "core/event_outlet.h"

namespace telomira {

inline constexpr const char* testPageRequest = "test-page";

class TestPageDesk : public EventOutlet {
public:
    TestPageDesk() : EventOutlet("Test page requests: ") {}
    bool switchedOn(const Options&) const override { return true; }
    void take(Program& p, const Event& event) override;
    // Takes new requests.
    void service(Program& p) override;

    // True while a test page waits to be run.
    bool wanted() const { return !waiting_.empty(); }
    // The simulated call starts: the waiting requests get its result.
    void begin();
    // The cycle ended: its result goes to those who asked.
    void finish(Program& p);

private:
    struct Attempt {
        std::string dialled;
        std::string result;
        bool sent = false;
    };
    void answerAll(Program& p, const std::string& line);
    void noteAttempt(const Event& event, bool sent);
    std::string summary() const;

    bool opened_ = false;
    std::vector<long> waiting_;  // asked, the simulated call not yet begun
    std::vector<long> askers_;   // waiting for the result of the call under way
    std::string subject_;        // "call 3"
    std::string notPaged_;       // a pick-up call's result
    std::vector<Attempt> attempts_;
};

}  // namespace telomira
