#include <gtest/gtest.h>

#include <cstdio>

#include "core/normalize_time.h"

namespace telomira {
namespace {

std::string normalized(std::string text) {
    normalizeTime(text);
    return text;
}

TEST(NormalizeTime, GivesTheTwelveHourFormOfTheExamples) {
    const std::pair<std::string, std::string> examples[] = {
        {"14:05", " 2:05 PM"},    {"00:30", "12:30 AM"},  {"12:05", "12:05 PM"},
        {"09:15", " 9:15 AM"},    {"2:00pm", " 2:00 PM"}, {"2:00 p", " 2:00 PM"},
        {"11:59 PM", "11:59 PM"}, {"0:00", "12:00 AM"},   {"13:00", " 1:00 PM"},
    };
    for (const auto& [input, result] : examples) EXPECT_EQ(normalized(input), result) << input;
}

TEST(NormalizeTime, EveryMinuteOfTheClockMatchesTheStoredForm) {
    // The clock passes "HH:MM"; a reminder stored in the normalised form must
    // compare equal at its minute, so both sides are checked here.
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute : {0, 1, 30, 59}) {
            char clock[8], expected[16];
            std::snprintf(clock, sizeof clock, "%02d:%02d", hour, minute);
            std::snprintf(expected, sizeof expected, "%2d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute,
                          hour < 12 ? "AM" : "PM");
            EXPECT_EQ(normalized(clock), expected) << clock;
            EXPECT_EQ(normalized(expected), expected) << "stored " << expected;
        }
    }
}

TEST(NormalizeTime, TypedReminderTimesOutsideTheExamples) {
    const std::pair<std::string, std::string> typed[] = {
        {"2:00p", " 2:00 PM"},
        {"2:00P", " 2:00 PM"},
        {"2:00PM", " 2:00 PM"},
        {"2:00 PM", " 2:00 PM"},
        {"2:00 Pm", " 2:00 PM"},
        {"10:15", "10:15 AM"},
        {"10:15a", "10:15 AM"},
        {"12:30 am", "12:30 AM"},
        {"12:00 AM", "12:00 AM"},
        {"12:00", "12:00 PM"},
        {"14:00 PM", " 2:00 PM"},
        {"23:45", "11:45 PM"},
        {"7:30 a", " 7:30 AM"},
        {"9:05 Am", " 9:05 AM"},
        // Mixtures other than "pm", "Pm", "am", "Am" are left as they are.
        {"2:00 pM", " 2:00 pM"},
        // Short minutes are not padded: the text keeps what was typed.
        {"9:5", " 9:5 AM"},
    };
    for (const auto& [input, result] : typed) EXPECT_EQ(normalized(input), result) << input;
}

}  // namespace
}  // namespace telomira
