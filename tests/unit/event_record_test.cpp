// The forms an event takes outside the program: the line of the events file
// (JSON with only the fields that apply, escaped, in UTF-8), the variables
// of the event command, the caller as reported and the time stamp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/caller_id.h"
#include "core/event_record.h"
#include "core/events.h"

namespace telomira {
namespace {

// Pins the texts made from an Event, a CallerId and a LocalTime by comparing them whole with
// literal strings, so order, punctuation and bytes count as much as the values. Two helpers build
// the events, and every event they return carries the same fixed time. The tests share no state:
// each fills a table or a few events of its own, passes them to the function under test and
// compares, so they can run in any order.
Event event(EventName name, std::optional<long> call, std::optional<long> rings, std::string caller,
            std::string callerName, std::string dialled, std::string result) {
    // Fields not set below keep what plainEvent gives them; a test that needs a decision, a rule
    // line or a waiting count sets it on the returned event.
    Event e = plainEvent(name, std::move(result));
    e.callNumber = call;
    e.rings = rings;
    e.caller = std::move(caller);
    e.callerName = std::move(callerName);
    e.dialled = std::move(dialled);
    // Overwrites whatever time plainEvent set, since the expected strings spell this one out.
    e.time = "2026-12-20T14:05:07+01:00";
    return e;
}

// Takes no rings and no caller, as none of the expected lines for pages-waiting has them. The
// count is set even when it is 0, which must still be written as "waiting":0.
Event waitingEvent(long waiting, std::optional<long> call, std::string dialled, std::string result) {
    Event e = event(EventName::pagesWaiting, call, {}, "", "", std::move(dialled), std::move(result));
    e.waiting = waiting;
    return e;
}

TEST(EventRecord, JsonLinesCarryOnlyTheFieldsThatApply) {
    struct Case {
        const char* what;
        Event event;
        const char* json;
    };
    const Case cases[] = {
        {"start", event(EventName::started, {}, {}, "", "", "", ""),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"started"})"},
        {"a call with caller ID", event(EventName::call, 3, 4, "5551234", "SMITH, JOHN", "", ""),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"call","call":3,"rings":4,"caller":"5551234","name":"SMITH, JOHN"})"},
        {"a page", event(EventName::pageSent, 3, 6, "Private", "", "555-0100", "Call Sent Successfully"),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"page-sent","call":3,"rings":6,"caller":"Private","dialled":"555-0100","result":"Call Sent Successfully"})"},
        {"a failed reminder page", event(EventName::pageFailed, {}, {}, "", "", "111", "Phone is Busy: Will Retry"),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"page-failed","dialled":"111","result":"Phone is Busy: Will Retry"})"},
        {"call 0 and no rings still count", event(EventName::pickUp, 0, 0, "", "", "", "Pick Up Call Detected"),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"pick-up","call":0,"rings":0,"result":"Pick Up Call Detected"})"},
        {"quotes, backslashes and control bytes escaped",
         event(EventName::modemOffline, {}, {}, "", "A \"B\" C\\D", "", std::string("x\ty\x01\x7F")),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"modem-offline","name":"A \"B\" C\\D","result":"x\u0009y\u0001\u007f"})"},
        {"the caller's name as Latin-1, the program's texts as code page 437",
         event(EventName::pageSent, 1, 2, "", "M\xFCLLER Jos\xE9", "", "\x84\x82"),
         "{\"time\":\"2026-12-20T14:05:07+01:00\",\"event\":\"page-sent\",\"call\":1,\"rings\":2,\"name\":\"M\xC3\xBC"
         "LLER Jos\xC3\xA9\",\"result\":\"\xC3\xA4\xC3\xA9\"}"},
        {"a page waits", waitingEvent(1, 3, "111 222", "waiting to dial, due 2026-12-20T14:06:52+01:00"),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"pages-waiting","call":3,"dialled":"111 222","result":"waiting to dial, due 2026-12-20T14:06:52+01:00","waiting":1})"},
        {"nothing waits any more", waitingEvent(0, {}, "", ""),
         R"({"time":"2026-12-20T14:05:07+01:00","event":"pages-waiting","waiting":0})"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, because the loop goes on after a mismatch.
        SCOPED_TRACE(c.what);
        // The table leaves out the line feed; the function itself must end the line with exactly
        // one.
        EXPECT_EQ(eventJsonLine(c.event), std::string(c.json) + "\n");
    }
}

TEST(EventRecord, EveryEventNameHasItsText) {
    // The loop below visits only what is listed here, so a new event name needs its own row to be
    // checked.
    const std::pair<EventName, const char*> names[] = {
        {EventName::started, "started"},
        {EventName::ended, "ended"},
        {EventName::call, "call"},
        {EventName::pickUp, "pick-up"},
        {EventName::pageSent, "page-sent"},
        {EventName::pageFailed, "page-failed"},
        {EventName::reminder, "reminder"},
        {EventName::powerFailure, "power-failure"},
        {EventName::modemOffline, "modem-offline"},
        {EventName::modemBack, "modem-back"},
        {EventName::pagesWaiting, "pages-waiting"},
        {EventName::callersFile, "callers-file"},
    };
    for (const auto& [name, text] : names) EXPECT_EQ(eventNameText(name), text);
}

TEST(EventRecord, TheCommandGetsEveryVariableEmptyWhereItDoesNotApply) {
    using Variables = std::vector<std::pair<std::string, std::string>>;
    Event page = event(EventName::pageSent, 12, 5, "5551234", "M\xFCLLER", "555-0100", "Make Up Call Sent");
    page.decision = "page";
    page.ruleLine = 4;
    EXPECT_EQ(eventEnvironment(page), (Variables{
                                          {"TELOMIRA_EVENT", "page-sent"},
                                          {"TELOMIRA_TIME", "2026-12-20T14:05:07+01:00"},
                                          {"TELOMIRA_CALL", "12"},
                                          {"TELOMIRA_RINGS", "5"},
                                          {"TELOMIRA_CALLER", "5551234"},
                                          {"TELOMIRA_NAME", "M\xC3\xBCLLER"},
                                          {"TELOMIRA_DIALLED", "555-0100"},
                                          {"TELOMIRA_RESULT", "Make Up Call Sent"},
                                          {"TELOMIRA_DECISION", "page"},
                                          {"TELOMIRA_RULE", "4"},
                                      }));
    // Call, rings, decision and rule are unset here, yet their variables must be present with
    // empty values, unlike the JSON line, which drops such keys.
    Event start = event(EventName::started, {}, {}, "", "", "", "");
    // No NUL can reach an environment, nor a control character a command
    // could show to a terminal: a callers file's bytes in a result, a C1
    // control of Latin-1 in a name.
    start.callerName = std::string("A\0B\x9B", 4);
    // The literal is split after \x07 because the "b" of "blok" is a hexadecimal digit and would
    // otherwise become part of the escape.
    start.result =
        "Callers file line 1: \"\x1b]0;x\x07"
        "blok\" is not ignore";
    // Each control byte becomes one space, so the four-byte name A, NUL, B, 9B turns into "A B "
    // with its length kept. Of the escape sequence only ESC and BEL are replaced; the printable
    // "]0;x" between them stays.
    EXPECT_EQ(eventEnvironment(start), (Variables{
                                           {"TELOMIRA_EVENT", "started"},
                                           {"TELOMIRA_TIME", "2026-12-20T14:05:07+01:00"},
                                           {"TELOMIRA_CALL", ""},
                                           {"TELOMIRA_RINGS", ""},
                                           {"TELOMIRA_CALLER", ""},
                                           {"TELOMIRA_NAME", "A B "},
                                           {"TELOMIRA_DIALLED", ""},
                                           {"TELOMIRA_RESULT", "Callers file line 1: \" ]0;x blok\" is not ignore"},
                                           {"TELOMIRA_DECISION", ""},
                                           {"TELOMIRA_RULE", ""},
                                       }));
}

TEST(EventRecord, TheCallerIsTheNumberOrWhyItWasWithheldNeverTheName) {
    using Unavailable = CallerId::Unavailable;
    auto id = [](std::string number, std::string name, Unavailable why) {
        CallerId c;
        // With a date set, even the row without number, name or reason differs from the default
        // CallerId{} of the last row; both must give empty texts.
        c.date = "1220";
        c.number = std::move(number);
        c.name = std::move(name);
        c.numberUnavailable = why;
        return c;
    };
    struct Case {
        CallerId id;
        const char* reported;
        const char* shown;
    };
    // The two functions differ only in the row with a name alone: callerText stays empty there,
    // while shownCallerText falls back to the name. Where a number exists it wins over the name in
    // both.
    const Case cases[] = {
        {id("5551234", "SMITH, JOHN", Unavailable::no), "5551234", "5551234"},
        {id("", "", Unavailable::privateCaller), "Private", "Private"},
        {id("", "", Unavailable::outOfArea), "Out of Area", "Out of Area"},
        {id("", "SMITH, JOHN", Unavailable::no), "", "SMITH, JOHN"},  // only a name was sent
        {id("", "", Unavailable::no), "", ""},                        // a block with a date only
        {CallerId{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callerText(c.id), c.reported);
        EXPECT_EQ(shownCallerText(c.id), c.shown);
    }
}

TEST(EventRecord, TimeStampsAreLocalTimeWithTheirOffset) {
    struct Case {
        int offsetSeconds;
        const char* text;
    };
    // The sign applies to the whole offset, and hours and minutes come from its magnitude: -12600
    // seconds is -03:30, where rounding the hours down would give -04:30. Zero is written +00:00,
    // not Z.
    const Case cases[] = {
        {3600, "2026-03-05T09:07:03+01:00"},
        {0, "2026-03-05T09:07:03+00:00"},
        {-5 * 3600, "2026-03-05T09:07:03-05:00"},
        {5 * 3600 + 1800, "2026-03-05T09:07:03+05:30"},
        {-(3 * 3600 + 1800), "2026-03-05T09:07:03-03:30"},
    };
    for (const Case& c : cases) {
        // The clock fields are the same in each row and must appear unchanged, so the offset is
        // only appended, never added to them. Single digits check the padding with zeros, and the
        // 999 must not push the seconds from 03 to 04.
        LocalTime t{2026, 3, 5, 9, 7, 3, 999, c.offsetSeconds};
        EXPECT_EQ(isoTime(t), c.text);
    }
}

}  // namespace
}  // namespace telomira
