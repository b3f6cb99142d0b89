/*
 * Runs the conversation with those who ask for a test page. service() takes requests in and puts
 * the accepted ones in waiting_, which makes wanted() true; begin() moves them to askers_ and
 * clears the last result; take() gathers the outcome from the events and reports progress;
 * finish() sends the closing line. A stopped watch or the end of the program closes the
 * conversation early from within take().
 */
#include "core/test_page_desk.h"

#include <algorithm>
#include <exception>

#include "core/status_file.h"
#include "core/program.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {
namespace {

// What goes to the asker: one printable UTF-8 line.
std::string answerText(const std::string& cp437) { return controlsAsBlanks(cp437TextToUtf8(cp437)); }

}  // namespace

void TestPageDesk::service(Program& p) {
    Requests& requests = p.platform.requests;
    if (!opened_) {
        // Set before the attempt, so an open that failed is not tried again on each step.
        opened_ = true;
        try {
            requests.open();
        } catch (const std::exception&) {
            // A directory that cannot hold the socket takes no requests;
            // the asker is told there is none to ask.
            return;
        }
    }
    for (const Request& request : requests.take()) {
        const RunStatus& status = runStatusOf(p);
        if (request.text != testPageRequest)
            requests.answer(request.id, "failed: unknown request \"" + printableText(request.text) + "\"", true);
        else if (status.watch != LineWatch::watched)
            requests.answer(request.id, "failed: the line is not watched: " + answerText(status.state), true);
        else {
            // The last argument of answer() is false here because more lines follow; the refusals
            // above pass true, as those askers are not kept.
            waiting_.push_back(request.id);
            requests.answer(request.id, "accepted", false);
        }
    }
}

void TestPageDesk::begin() {
    // Appended rather than assigned, so askers still without a closing line are not lost.
    askers_.insert(askers_.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
    subject_.clear();
    notPaged_.clear();
    attempts_.clear();
}

void TestPageDesk::noteAttempt(const Event& event, bool sent) {
    // One entry per number, in the order first dialled. A redial overwrites its result, so a
    // number that failed and then got its page counts as sent.
    auto attempt =
        std::find_if(attempts_.begin(), attempts_.end(), [&](const Attempt& a) { return a.dialled == event.dialled; });
    if (attempt == attempts_.end()) attempt = attempts_.insert(attempts_.end(), Attempt{event.dialled, "", false});
    attempt->result = event.result;
    attempt->sent = sent;
}

// On a stop, begin() first moves the waiting requests to askers_, so that answerAll() below
// reaches them as well.
void TestPageDesk::take(Program& p, const Event& event) {
    // Those still waiting for their call are told too: it will not come.
    if (event.name == EventName::watchStopped || event.name == EventName::ended) begin();
    // With nobody asking, the events of ordinary calls leave no trace in the result.
    if (askers_.empty()) return;
    switch (event.name) {
    case EventName::call:
        if (event.callNumber) subject_ = "call " + std::to_string(*event.callNumber);
        break;
    case EventName::pickUp: notPaged_ = event.result; break;
    case EventName::pageSent:
    case EventName::pageFailed:
        noteAttempt(event, event.name == EventName::pageSent);
        for (long id : askers_) p.platform.requests.answer(id, answerText(event.dialled + ": " + event.result), false);
        break;
    case EventName::watchStopped: answerAll(p, "failed: cut short: " + answerText(event.result)); break;
    case EventName::ended: answerAll(p, "failed: the program ended: " + answerText(event.result)); break;
    default: break;
    }
}

std::string TestPageDesk::summary() const {
    std::string text = subject_.empty() ? "the test call" : subject_;
    // A call that is not paged has its reason told in place of attempts; otherwise the text reads
    // like "call 3: 5550100 Call Sent Successfully", further numbers following after commas.
    if (!notPaged_.empty()) return text + " not paged: " + answerText(notPaged_);
    for (std::size_t i = 0; i < attempts_.size(); ++i)
        text += (i == 0 ? ": " : ", ") + answerText(attempts_[i].dialled.empty()
                                                        ? attempts_[i].result
                                                        : attempts_[i].dialled + " " + attempts_[i].result);
    return text;
}

void TestPageDesk::finish(Program& p) {
    // Empty when nobody asked, or when a stop during the cycle has already given the closing
    // answer.
    if (askers_.empty()) return;
    // The check for no attempts is needed because all_of is true on an empty list, which would
    // report a cycle without any page as sent.
    const bool sent = notPaged_.empty() && !attempts_.empty() &&
                      std::all_of(attempts_.begin(), attempts_.end(), [](const Attempt& a) { return a.sent; });
    answerAll(p, (sent ? "sent: " : "failed: ") + summary());
}

void TestPageDesk::answerAll(Program& p, const std::string& line) {
    for (long id : askers_) p.platform.requests.answer(id, line, true);
    askers_.clear();
}

}  // namespace telomira
