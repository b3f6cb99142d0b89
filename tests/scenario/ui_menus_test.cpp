// The main screen's menu bar and the function-key menus, driven through
// the key traps as the user meets them: texts, columns and colours, the
// switches, which keys the menus take, and where F1 to F5 and F10 go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/main_screen.h"
#include "ui/menus.h"
#include "unit/ui_fixture.h"

namespace telomira::testing {
namespace {

// One text expected on the screen, at a row and column counted from 1. The background is left out
// because expectPlaced checks each item against the same one, 5.
struct Placed {
    int row, column;
    std::string text;
    int foreground;
};

// Fixture that leaves the program on the main screen's bar with its keys bound. A test then queues
// keys and probes, and these take effect only once runKeys lets the program wait, so a value read
// between two press calls is still the one from before the first key.
class Menus : public UiTest {
protected:
    Menus() {
        program.screen.setColours(Colour::yellow, Colour::magenta);
        bindMenuBarKeys(station);
        drawMenuBar(program);
    }

    // Lets the queued keys reach their traps, as any wait of the program does.
    void runKeys() { program.waitUntil(nextKeyMs + keyGapMs); }

    // Background 5 is the magenta the constructor sets, so this helper suits the bar and the menu
    // rows but not text below them.
    void expectPlaced(const std::vector<Placed>& items) {
        for (const Placed& item : items) expectText(item.row, item.column, item.text, item.foreground, 5);
    }
    // What the set-up menus share while open: two full magenta rows, a hidden cursor and the traps
    // of F1 to F5 off, so that these keys reach the menu and not the main screen's traps. The
    // ASSERT returns from this helper alone, and the probe that called it goes on with its other
    // checks.
    void expectMenuRows() {
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 80; ++c) ASSERT_EQ(backgroundAt(r, c), 5) << "row " << r << ", column " << c;
        EXPECT_FALSE(program.screen.cursorVisible());
        for (int trap = 1; trap <= 5; ++trap) EXPECT_FALSE(program.keyTraps.isOn(trap)) << "F" << trap;
    }
    // True only when all five traps are on. One that stayed off after a menu closed would leave
    // its key dead on the main screen.
    bool menuTrapsOn() const {
        for (int trap = 1; trap <= 5; ++trap)
            if (!program.keyTraps.isOn(trap)) return false;
        return true;
    }
    // The screen as text and colours, to tell a redraw or a change apart.
    std::vector<Cell> snapshot() const {
        // Holds 25 x 80 = 2000 cells, row by row. The cursor's place is not part of it, so a moved
        // cursor does not count as a change.
        std::vector<Cell> cells;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) cells.push_back(program.screen.cell(r, c));
        return cells;
    }
    // A missing file reads as empty text, so the comparison with settingsFileText reports it
    // instead of an exception ending the test.
    std::string settingsFile() { return sim.files.content(settingsFileName).value_or(""); }
};

TEST_F(Menus, MenuBarFillsRowOneToTheLastColumn) {
    expectPlaced({{1, 2, "F1-About", 14},
                  {1, 13, "F2-Set Up", 14},
                  {1, 25, "F3-Call Log", 14},
                  {1, 39, "F4-Reminder", 14},
                  {1, 53, "F5-Simulate Call", 14},
                  {1, 73, "F10-Quit", 14}});
    // Comparing the whole row checks the gaps as well. F10-Quit starts at column 73 and is 8
    // characters long, so it ends exactly at column 80.
    EXPECT_EQ(text(1), " F1-About   F2-Set Up   F3-Call Log   F4-Reminder   F5-Simulate Call    F10-Quit");
    EXPECT_TRUE(menuTrapsOn());
}

TEST_F(Menus, SettingsMenuScreen) {
    press(ScriptedKeys::functionKey(2));
    probe([this] {
        expectMenuRows();
        expectPlaced({{1, 2, "Settings:", 14},
                      {1, 14, "F1-Phone Numbers", 14},
                      {1, 33, "F2-Call Pick Up Mode", 14},
                      {1, 56, "F3-Digital Message", 14},
                      {2, 14, "F4-Dial Timing", 14},
                      {2, 33, "F5-Modem Settings", 14},
                      {2, 55, " ESC-Main Menu", 14}});
    });
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_EQ(text(1, 2, 8), "F1-About") << "ESC goes back to the main screen";
    EXPECT_EQ(text(3, 28, 14), " TELOMIRA LOG ");
    EXPECT_TRUE(menuTrapsOn());
}

TEST_F(Menus, LogFileMenuScreen) {
    // Mode 3 is the one the menu shows as Monthly; it is set before the key so that the first
    // drawing already has it.
    program.s.logFileMode = 3;
    press(ScriptedKeys::functionKey(3));
    probe([this] {
        expectMenuRows();
        expectPlaced({{1, 2, "Log File:", 14},
                      {1, 14, "F1-Set Path", 14},
                      {1, 28, "F2-Create New File:", 14},
                      {1, 47, "Monthly", 11},
                      {1, 60, "F3 Log File is:", 14},
                      {1, 75, "ON", 11},
                      {2, 14, "ESC=Main Menu", 14}});
        EXPECT_EQ(backgroundAt(3, 1), 1) << "the log file menu clears in yellow on blue";
    });
    press(ScriptedKeys::escape());
    runKeys();
}

TEST_F(Menus, ReminderMenuScreen) {
    press(ScriptedKeys::functionKey(4));
    probe([this] {
        expectMenuRows();
        expectPlaced({{1, 2, "Reminder:", 14},
                      {1, 15, "F1-Set Times", 14},
                      {1, 31, "F2-Power Fail is:", 14},
                      {1, 48, "OFF", 11},
                      {1, 55, "F3-Reminder is:", 14},
                      {1, 70, " ON", 11},
                      {2, 14, " ESC-Main Menu", 14}});
    });
    press(ScriptedKeys::escape());
    runKeys();
}

TEST_F(Menus, SwitchTexts) {
    // Each case checks one three-column field, and the values for the other fields are only
    // filler. For the switches 1 shows OFF and 2 shows ON. The log file menu pads on the right
    // ("ON ") and the reminder menu on the left (" ON").
    struct Case {
        int menu;
        Long logEnabled, powerFail, reminderEnabled, rotationMode;
        int column;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {3, 1, 0, 2, 0, 75, "OFF"}, {3, 2, 0, 2, 0, 75, "ON "},  {4, 2, 2, 2, 0, 48, " ON"},
        {4, 2, 1, 2, 0, 48, "OFF"}, {4, 2, 0, 1, 1, 70, "OFF"},  {4, 2, 0, 2, 1, 70, " ON"},
        {4, 2, 0, 2, 2, 70, "OFF"},  // rotation: reminders shown off whatever the switch says
    };
    // clang-format on
    for (const Case& c : cases) {
        State& s = program.s;
        s.logEnabled = c.logEnabled;
        s.powerFailEnabled() = c.powerFail;
        s.reminderEnabled = c.reminderEnabled;
        s.rotationMode = c.rotationMode;
        press(ScriptedKeys::functionKey(c.menu));
        probe([this, c] { EXPECT_EQ(text(1, c.column, 3), c.shown) << "menu F" << c.menu << " column " << c.column; });
        press(ScriptedKeys::escape());
        // Runs inside the loop because the cases write to State directly. If all rounds were
        // queued first, every menu would be drawn with the last case's values.
        runKeys();
    }
}

TEST_F(Menus, LogFileMenuCyclesModesAndSwitchesAndSavesOnEscape) {
    State& s = program.s;
    // The daily and monthly file names are made from the date, so the clock is fixed: 5 March
    // gives TLLOG-05.MAR and TLLOG.MAR.
    sim.clock.setLocalTime(2026, 3, 5, 9, 30);
    const Long wasEnabled = s.logEnabled;
    press(ScriptedKeys::functionKey(3));
    // The modes go round 1, 2, 3 and back to 1. Three presses of F2 from mode 1 show Daily,
    // Monthly and Append and end at mode 1 again, which is checked after ESC. The append file's
    // name has no date in it.
    const char* expected[][2] = {{"Daily", "TLLOG-05.MAR"}, {"Monthly", "TLLOG.MAR"}, {"Append", "TL_LOG.DAT"}};
    for (const auto& e : expected) {
        press(ScriptedKeys::functionKey(2));
        probe([this, e] {
            EXPECT_EQ(text(1, 47, static_cast<int>(std::string(e[0]).size())), e[0]);
            EXPECT_EQ(program.s.logFileName, e[1]);
        });
    }
    press(ScriptedKeys::functionKey(3));
    probe([this] {
        EXPECT_EQ(program.s.logEnabled, 1);
        EXPECT_EQ(text(1, 75, 3), "OFF");
    });
    // The second F3 undoes the first, so the switch goes from 2 to 1 and back to 2, the value kept
    // in wasEnabled.
    press(ScriptedKeys::functionKey(3));
    // No queued key has run yet, so this count comes from before the menu opened. One more save at
    // the end therefore means that none of the F2 and F3 presses wrote the file, only ESC.
    const int savesBefore = sim.files.replaceCount;
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_EQ(s.logFileMode, 1);
    EXPECT_EQ(s.logEnabled, wasEnabled);
    EXPECT_EQ(sim.files.replaceCount, savesBefore + 1) << "ESC writes the settings even when nothing changed";
    EXPECT_EQ(settingsFile(), settingsFileText(s));
}

TEST_F(Menus, ReminderMenuSwitchesAndSavesBothFiles) {
    State& s = program.s;
    press(ScriptedKeys::functionKey(4));
    press(ScriptedKeys::functionKey(2));
    probe([this] {
        EXPECT_EQ(program.s.powerFailEnabled(), 2) << "power fail starts at 0 and goes on";
        EXPECT_EQ(text(1, 48, 3), " ON");
    });
    // Power fail has gone from 0 to 2 with the first F2 and now goes to 1. The value 0 is only a
    // starting state and does not come back.
    press(ScriptedKeys::functionKey(2));
    press(ScriptedKeys::functionKey(3));
    probe([this] { EXPECT_EQ(text(1, 70, 3), "OFF"); });
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_EQ(s.powerFailEnabled(), 1);
    EXPECT_EQ(s.reminderEnabled, 1);
    // Read after runKeys, when s holds the switched values, so a file written before the last
    // change would not match.
    EXPECT_EQ(sim.files.content(remindersFileName), remindersFileText(s));
    EXPECT_EQ(settingsFile(), settingsFileText(s));
}

TEST_F(Menus, ReminderSwitchIsRefusedInRotationMode) {
    State& s = program.s;
    s.rotationMode = 2;
    const unsigned beeps = program.screen.beepCount();
    press(ScriptedKeys::functionKey(4));
    press(ScriptedKeys::functionKey(3));
    probe([this, beeps] {
        EXPECT_EQ(program.screen.beepCount(), beeps + 1);
        // The notice is three pieces that meet without a gap: the first takes columns 1 to 38,
        // Rotation 39 to 46, and the rest starts at 47.
        expectText(25, 1, " This function Not Available in Group ", 14, 1);
        expectText(25, 39, "Rotation", 11, 1);
        expectText(25, 47, " Mode....Press Any Key", 14, 1);
    });
    press(letter('x'));  // dismisses the notice; the menu is drawn again
    probe([this] {
        EXPECT_EQ(text(25, 1, 10), std::string(10, ' '));
        EXPECT_EQ(text(1, 2, 9), "Reminder:");
    });
    // The menu is still open here, as the x was used up by the notice. ESC closes it, and the
    // switch must still be at its old value, 2.
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_EQ(s.reminderEnabled, 2);
}

TEST_F(Menus, KeysAMenuDoesNotKnowLeaveItWaitingUnchanged) {
    press(ScriptedKeys::functionKey(3));
    std::vector<Cell> drawn;
    probe([&] {
        // The marker is written behind the menu's back. Any redraw would wipe it, even one that
        // gave the same menu again, so it shows up redraws that a comparison of the menu alone
        // would miss.
        program.screen.moveCursor(10, 10);
        program.screen.writeText("marker");
        drawn = snapshot();
    });
    // F5 is in the list because on the main screen it raises simulateRequest. Inside this menu it
    // must do nothing, while the up arrow still reaches its own trap and sets arrowKeyText.
    keys({letter('q'), ScriptedKeys::up(), ScriptedKeys::functionKey(5), ScriptedKeys::enter()});
    probe([&] {
        EXPECT_EQ(snapshot(), drawn) << "no redraw, no change";
        EXPECT_EQ(program.s.arrowKeyText, "Up");
        EXPECT_EQ(program.s.simulateRequest, 0);
    });
    press(ScriptedKeys::functionKey(3));
    probe([&] { EXPECT_EQ(text(10, 10, 6), "      ") << "a key the menu knows draws it again"; });
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_FALSE(program.keyTraps.keyWaiting()) << "the arrow key never reached the buffer";
}

TEST_F(Menus, F5OnTheMainScreenOnlyRaisesTheRequest) {
    const std::vector<Cell> before = snapshot();
    press(ScriptedKeys::functionKey(5));
    runKeys();
    EXPECT_EQ(program.s.simulateRequest, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(menuTrapsOn());
}

TEST_F(Menus, F5InsideTheSettingsMenuOpensTheModemSetUp) {
    keys({ScriptedKeys::functionKey(2), ScriptedKeys::functionKey(5)});
    probe([this] { EXPECT_EQ(text(5, 34, 14), " Modem Set Up "); });
    press(ScriptedKeys::escape());  // cancels the form, back in the menu
    probe([this] { EXPECT_EQ(text(1, 2, 9), "Settings:"); });
    press(ScriptedKeys::escape());
    runKeys();
    EXPECT_EQ(program.s.simulateRequest, 0);
    EXPECT_TRUE(menuTrapsOn());
}

TEST_F(Menus, F10InsideAMenuEndsTheProgram) {
    // Without this the exit would not write the settings, and the file comparison at the end would
    // fail.
    program.s.startupDone = 1;
    keys({ScriptedKeys::functionKey(4), ScriptedKeys::functionKey(10)});
    // The exit travels as an exception from the menu out through the wait in runKeys, so it has to
    // be caught here.
    try {
        runKeys();
        ADD_FAILURE() << "the program went on after F10";
    } catch (const ExitProgram& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(text(14, 22, 29), "Thank You for using Telomira!");
    EXPECT_EQ(settingsFile(), settingsFileText(program.s));
}

// A key that came with F1, in the same burst, is not the box's key.
TEST_F(Menus, AboutBoxWaitsForAKeyOfItsOwnThenAnyKeyClosesIt) {
    press(ScriptedKeys::functionKey(1));
    // Put on the key queue directly rather than through press, to arrive in F1's burst. The probe
    // then finds the box still open, so the a did not close it.
    sim.keys.at(nextKeyMs, letter('a'));
    probe([this] {
        EXPECT_EQ(text(7, 22, 8), "Telomira");
        for (int trap = 1; trap <= 5; ++trap) EXPECT_FALSE(program.keyTraps.isOn(trap));
    });
    press(letter('z'));
    runKeys();
    EXPECT_EQ(text(1, 2, 8), "F1-About");
    EXPECT_EQ(backgroundAt(1, 2), 5);
    EXPECT_EQ(text(3, 28, 14), " TELOMIRA LOG ");
    EXPECT_TRUE(menuTrapsOn());
    // Neither the a nor the z may be left over for whatever reads keys next.
    EXPECT_FALSE(program.keyTraps.keyWaiting());
}

// The main screen reads no keys: an ESC typed there waits in the buffer.
// Each menu opened afterwards discards it and stays open.
TEST_F(Menus, KeysTypedOnTheMainScreenDoNotCloseTheNextMenu) {
    const std::pair<int, std::string> menus[] = {{2, "Settings:"}, {3, "Log File:"}, {4, "Reminder:"}};
    for (const auto& [fKeyNumber, title] : menus) {
        keys({ScriptedKeys::escape(), letter('q'), ScriptedKeys::functionKey(fKeyNumber)});
        nextKeyMs += keyGapMs;  // the F-key waits out its patience behind the two unread keys
        // The copy title = title is needed because a lambda could not capture a structured binding
        // by its plain name before C++20.
        probe([this, title = title] {
            EXPECT_EQ(text(1, 2, static_cast<int>(title.size())), title);
            EXPECT_FALSE(program.keyTraps.keyWaiting());
        });
        // Closes this menu. The next round's own ESC and q are then typed on the main screen,
        // which is the case under test, and the single runKeys after the loop plays all three
        // rounds.
        press(ScriptedKeys::escape());
    }
    runKeys();
    EXPECT_EQ(text(1, 2, 8), "F1-About");
}

// Every editor leaves the settings menu to be drawn again over a screen
// cleared in yellow on blue; the modem editor's own clearing is black.
TEST_F(Menus, TheSettingsMenuIsBlueAgainAfterEveryEditor) {
    program.s.pickUpFormFollows = false;  // the phone numbers form is not followed by the pick-up form
    for (int editorKey = 1; editorKey <= 5; ++editorKey) {
        // F2 opens the settings menu, the next key opens one of its five editors, and ESC cancels
        // that editor. The menu is then on the screen again, and the ESC after the probe closes
        // it.
        keys({ScriptedKeys::functionKey(2), ScriptedKeys::functionKey(editorKey), ScriptedKeys::escape()});
        probe([this, editorKey] {
            EXPECT_EQ(text(1, 2, 9), "Settings:") << "after editor F" << editorKey;
            // Starts at row 3 because rows 1 and 2 belong to the menu and are magenta.
            for (int r = 3; r <= 25; ++r)
                for (int c = 1; c <= 80; ++c)
                    ASSERT_EQ(backgroundAt(r, c), 1)
                        << "after editor F" << editorKey << ": row " << r << ", column " << c;
        });
        press(ScriptedKeys::escape());
    }
    runKeys();
}

}  // namespace
}  // namespace telomira::testing
