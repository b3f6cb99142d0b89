// The screens around a run: the colour check, the centred window they all
// use, the title screen with its waits, the About box and the exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exit_sequence.h"
#include "core/control.h"
#include "store/settings_file.h"
#include "ui/frames.h"
#include "ui/screens.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// Adds nothing to UiTest; it gives these tests a suite name of their own.
class Screens : public UiTest {};

TEST_F(Screens, ColourCheckEndsTheRunOnADisplayWithoutColourText) {
    // Starts from other colours, so that black on black afterwards can only come from colourCheck.
    program.screen.setColours(Colour::lightGrey, Colour::blue);
    colourCheck(program);
    EXPECT_EQ(program.screen.foreground(), Colour::black);
    EXPECT_EQ(program.screen.background(), Colour::black);
    EXPECT_TRUE(sim.display.plainMessage.empty());

    sim.display.canShowColour = false;
    try {
        colourCheck(program);
        ADD_FAILURE() << "the run went on";
    } catch (const ExitProgram& exit) {
        EXPECT_EQ(exit.status, 1);
        // The reason is the second line of the plain message joined by a space to its last line,
        // so a change to either text has to be made in both places.
        EXPECT_EQ(exit.reason,
                  "This program requires a Color Monitor, CGA or higher (the display cannot show 80x25 colour text)");
    }
    const std::vector<std::string>& lines = sim.display.plainMessage;
    // An ASSERT, because the checks below index up to lines[6] and would read past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "") << "one empty line first";
    EXPECT_EQ(lines[1], "This program requires a Color Monitor, CGA or higher");
    EXPECT_EQ(lines[2], "If you do not have a Color Monitor, you may contact:");
    EXPECT_EQ(lines[4], "to inquire about availability of a Monochrome Version.");
    EXPECT_EQ(lines[6], "(the display cannot show 80x25 colour text)") << "what the terminal lacked";
}

TEST_F(Screens, CentredWindowGeometry) {
    // Width and height count the inside of the window only. The left border is at 40 - width / 2,
    // so 50 gives 15, and the bottom border is height + 1 rows below the top. The tops fit 13 less
    // half the height with halves rounded to even: 15 / 2 = 7.5 becomes 8 and gives row 5, while 1
    // / 2 = 0.5 becomes 0 and gives row 13.
    struct Case {
        int width, height;
        int topBorder, bottomBorder, left;
    };
    const Case cases[] = {
        {40, 15, 5, 21, 20},  // the About box
        {50, 10, 8, 19, 15},  // the title screen
        {40, 1, 13, 15, 20},  // the exit window
        {20, 1, 13, 15, 30},  // the start-up windows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The size is handed over in State. windowHeight has to be set again for each window,
        // because drawing lowers it by one.
        program.s.frameWidth = static_cast<Int>(c.width);
        program.s.windowHeight = static_cast<Int>(c.height);
        drawCentredWindow(program);
        // One column past the inside: 20 + 40 + 1 = 61 for the About box.
        const int right = c.left + c.width + 1;
        EXPECT_EQ(program.screen.charAt(c.topBorder, c.left), 201);
        EXPECT_EQ(program.screen.charAt(c.topBorder, right), 187);
        EXPECT_EQ(program.screen.charAt(c.bottomBorder, c.left), 200);
        EXPECT_EQ(program.screen.charAt(c.bottomBorder, right), 188);
        for (int r = c.topBorder + 1; r < c.bottomBorder; ++r) {
            EXPECT_EQ(program.screen.charAt(r, c.left), 186) << "row " << r;
            EXPECT_EQ(text(r, c.left + 1, c.width), std::string(static_cast<std::size_t>(c.width), ' '));
            EXPECT_EQ(backgroundAt(r, c.left + 1), 1);
        }
        EXPECT_EQ(program.screen.charAt(c.topBorder - 1, c.left), ' ') << "nothing above the frame";
        // This also proves that drawing clears what was there. In the third case row 12, column 20
        // lay inside the second window and was blue, and it must now be 0.
        EXPECT_EQ(backgroundAt(c.topBorder - 1, c.left), 0);
        EXPECT_EQ(backgroundAt(c.bottomBorder + 1, c.left), 0);
        EXPECT_EQ(program.s.windowHeight, c.height - 1) << "lowered for the caller";
    }
}

TEST_F(Screens, TitleScreenShowsNameVersionAndRights) {
    std::string nameRowAfterFirstStep;
    // One millisecond after the start falls in the first wait of the slide, when a single step has
    // been drawn.
    sim.waiter.at(sim.clock.monotonicMs() + 1, [&] { nameRowAfterFirstStep = text(12, 16, 50); });
    press(letter('k'));  // waits in the buffer until the final wait, which it ends at once
    showTitleScreen(program);
    // The text read covers columns 16 to 65, the full inside of the 50-wide window. After 48
    // blanks the T stands at 16 + 48 = 64.
    EXPECT_EQ(nameRowAfterFirstStep, std::string(48, ' ') + "T ") << "the first letter comes in at column 64";
    expectText(12, 33, "Telomira", 15, 1);
    // Columns 41 to 65 are the rest of the inside, to the right of the name, where the letters
    // passed on their way in.
    EXPECT_EQ(text(12, 41, 25), std::string(25, ' ')) << "the slide leaves nothing behind";
    expectText(13, 35, "Version:1.09s", 14, 1);
    EXPECT_NE(text(17, 17, 48), std::string(48, ' '));
    EXPECT_NE(text(18, 17, 48), std::string(48, ' '));
    EXPECT_EQ(program.screen.charAt(8, 15), 201);
    EXPECT_EQ(program.screen.charAt(19, 66), 188);
}

TEST_F(Screens, TitleScreenFinalWaitEndsOnAKeyAndF10OnlyEndsIt) {
    const std::int64_t start = sim.clock.monotonicMs();
    const std::int64_t f10At = start + 4000;  // after the three one-second waits
    // With its trap off, F10 is an ordinary key during the title screen, and so it can end the
    // wait without ending the program.
    sim.waiter.at(f10At - 100, [this] { EXPECT_FALSE(program.keyTraps.isOn(10)); });
    sim.keys.at(f10At, ScriptedKeys::functionKey(10));
    showTitleScreen(program);
    // The clock stands at the very time of the key, so the wait ended with it and did not run out
    // its six seconds.
    EXPECT_EQ(sim.clock.monotonicMs(), f10At);
    EXPECT_TRUE(program.keyTraps.isOn(10));
    EXPECT_FALSE(program.keyTraps.keyWaiting()) << "the key is discarded";
    // The exit sequence sets this flag to 1, so 0 shows that F10 did not start it.
    EXPECT_EQ(program.s.cleanExitFlag, 0);
}

TEST_F(Screens, TitleScreenFinalWaitLastsSixSecondsWithoutAKey) {
    const std::int64_t start = sim.clock.monotonicMs();
    showTitleScreen(program);
    const std::int64_t took = sim.clock.monotonicMs() - start;
    // The floor is three waits of one second plus the final six. The upper limit leaves the slide
    // less than one second.
    EXPECT_GE(took, 9000);
    EXPECT_LT(took, 10000);
}

TEST_F(Screens, AboutBoxRows) {
    showAboutBox(program);
    EXPECT_EQ(program.screen.charAt(5, 20), 201);
    EXPECT_EQ(program.screen.charAt(21, 61), 188);
    EXPECT_EQ(text(6, 21, 40), std::string(40, ' '));
    expectText(7, 22, "T", 11, 1);
    expectText(7, 23, "elomira", 10, 1);
    expectText(7, 30, "(tm)   ", 12, 1);
    // The eleven blanks are part of the text and its colour, so Vers starts at column 37 + 11 =
    // 48.
    expectText(7, 37, std::string(11, ' ') + "Vers:1.09s", 14, 1);
    // Rows 8 and 19 are dividers joined to the frame, with their own characters at both ends. The
    // thin lines on rows 12 and 17 leave the frame's side character, \xBA or 186, as it is.
    for (int r : {8, 19}) {
        EXPECT_EQ(program.screen.charAt(r, 20), 204) << "row " << r;
        EXPECT_EQ(program.screen.charAt(r, 61), 185) << "row " << r;
    }
    expectText(8, 37, " FROM ", 15, 1);
    for (int r : {12, 17}) {
        EXPECT_EQ(text(r, 20, 42), "\xBA" + std::string(40, '\xC4') + "\xBA") << "row " << r;
    }
    for (int r : {9, 10, 11, 13, 14, 15, 16}) EXPECT_NE(text(r, 21, 40), std::string(40, ' ')) << "row " << r;
    expectText(18, 36, "<", 14, 1);
    expectText(18, 37, "Enter=OK", 15, 1);
    expectText(18, 45, ">", 14, 1);
    EXPECT_NE(text(20, 24, 37), std::string(37, ' '));
    EXPECT_EQ(foregroundAt(20, 24), 15);
}

class ExitSequence : public UiTest {
protected:
    // Returns the exit status. The exit sequence leaves by throwing ExitProgram, so coming back at
    // all is a failure, and -1 then fails the caller's check as well.
    int runExit() {
        try {
            runExitSequence(station);
        } catch (const ExitProgram& exit) {
            return exit.status;
        }
        ADD_FAILURE() << "the exit returned";
        return -1;
    }
};

TEST_F(ExitSequence, AnExitThatCannotBeSavedSaysSoAndEndsWithStatus1) {
    // A save is only tried once start-up is done. Without this the write failure would never be
    // met and the status would be 0.
    program.s.startupDone = 1;
    sim.files.failWrites = true;
    EXPECT_EQ(runExit(), 1) << "the next start pages a power failure: not a clean exit";
    EXPECT_EQ(text(14, 22, 29), "Thank You for using Telomira!");
    EXPECT_EQ(text(11, 7, 68), exitNotRecordedText);
    EXPECT_EQ(foregroundAt(11, 7), 12);
    // A settings file unreadable at start-up is never written over; the next
    // start finds it so and pages nothing.
    program.s.unreadableDataFiles = {settingsFileName};
    // Writing works again, so only the unreadable mark now keeps the file from being written. That
    // is not a failure: the status is 0 and the red notice from the first exit is gone from row
    // 11.
    sim.files.failWrites = false;
    EXPECT_EQ(runExit(), 0);
    EXPECT_EQ(text(11, 1, 80), std::string(80, ' '));
}

TEST_F(ExitSequence, SavesTheCleanExitOnlyAfterStartUp) {
    for (Int startupDone : {0, 1}) {
        SCOPED_TRACE(startupDone);
        // Removed in each round, so that a file found afterwards was written by this round's exit.
        sim.files.remove(settingsFileName);
        program.s.cleanExitFlag = 0;
        program.s.startupDone = startupDone;
        EXPECT_EQ(runExit(), 0);
        // The flag is set in memory in both rounds; only the file depends on startupDone. The
        // round with 1 comes last, so the file is there for the comparison after the loop.
        EXPECT_EQ(program.s.cleanExitFlag, 1);
        EXPECT_EQ(sim.files.exists(settingsFileName), startupDone == 1);
    }
    EXPECT_EQ(sim.files.content(settingsFileName), settingsFileText(program.s));
}

TEST_F(ExitSequence, ClosesThePortAndLeavesTheFarewellWindow) {
    sim.serial.open("COM2:1200,N,8,1");
    // A text window is in force when the exit begins. Rows 1 and 25 must still come out blank in
    // 14 on 0, so the clearing may not stop at its edge.
    program.screen.setTextWindow(8);
    EXPECT_EQ(runExit(), 0);
    EXPECT_FALSE(lineModem.isOpen());
    EXPECT_EQ(program.screen.charAt(13, 20), 201);
    EXPECT_EQ(program.screen.charAt(15, 61), 188);
    expectText(14, 22, "Thank You for using Telomira!", 14, 1);
    expectText(1, 1, std::string(80, ' '), 14, 0);
    expectText(25, 1, std::string(80, ' '), 14, 0);
}

}  // namespace
}  // namespace telomira::testing
