#!/usr/bin/env python3
"""The layer check on small made-up trees: what it must refuse, with the
file and line, and what it must let pass."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().with_name("check_layers.py")


class LayerCheck(unittest.TestCase):
    def run_check(self, files):
        """Runs the check on a tree of {path below src: text}; (status, lines)."""
        with tempfile.TemporaryDirectory() as root:
            src = pathlib.Path(root) / "src"
            for relative, text in files.items():
                path = src / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            done = subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True, text=True)
            lines = [line.replace(str(src) + "/", "") for line in done.stdout.splitlines()]
            return done.returncode, lines

    def test_includes_of_the_same_layer_and_below_pass(self):
        status, lines = self.run_check({
            "platform/screen.h": "#pragma once\n",
            "platform/linux/terminal.cpp": '#include <unistd.h>\n#include "platform/screen.h"\n',
            "core/program.h": '#include <string>\n#include "platform/screen.h"\n',
            "ui/menus.cpp": '#include "ui/menus.h"\n#include "calls/cycle.h"\n#include "core/program.h"\n',
            "app/main.cpp": '#include "platform/linux/terminal.h"\n#include "ui/menus.h"\n',
        })
        self.assertEqual((status, lines), (0, []))

    def test_each_include_up_the_layers_is_reported_with_its_line(self):
        status, lines = self.run_check({
            "core/program.cpp": '#include "core/program.h"\n\n#include "ui/screens.h"\n',
            "store/numbers.cpp": '#include "store/numbers.h"\n#include "app/startup.h"\n#include "modem/commands.h"\n',
            "calls/dialer.cpp": '#include "calls/dialer.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            'core/program.cpp:3: core includes "ui/screens.h" from ui, which it may not',
            'store/numbers.cpp:2: store includes "app/startup.h" from app, which it may not',
            'store/numbers.cpp:3: store includes "modem/commands.h" from modem, which it may not',
        ])

    def test_only_app_reaches_the_linux_platform_and_only_that_calls_the_system(self):
        status, lines = self.run_check({
            "ui/title.cpp": '#include "platform/linux/terminal.h"\n',
            "platform/serial.cpp": "#include <termios.h>\n#include <string>\n",
            "platform/linux/keys.cpp": '#include "core/program.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            'platform/linux/keys.cpp:1: platform/linux includes "core/program.h" from core, which it may not',
            "platform/serial.cpp:1: <termios.h> is operating-system code; it belongs in src/platform/linux/",
            'ui/title.cpp:1: ui includes "platform/linux/terminal.h" from platform/linux, which it may not',
        ])

    def test_files_and_includes_outside_the_layers_are_refused(self):
        status, lines = self.run_check({
            "main.cpp": '#include "app/run.h"\n',
            "core/state.cpp": '#include "state.h"\n#include "sim/sim_platform.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            'core/state.cpp:1: "state.h" names no layer (platform, core, store, modem, calls, ui, app)',
            'core/state.cpp:2: "sim/sim_platform.h" names no layer (platform, core, store, modem, calls, ui, app)',
            "main.cpp:1: the file lies in no layer of src/",
        ])

    def test_curses_output_only_at_the_start_and_the_end_of_curses(self):
        curses = '#include "platform/linux/real_curses.h"\n'
        status, lines = self.run_check({
            "platform/linux/real_curses.h": "#include <curses.h>\n",
            # The start and the end may paint; reading keys and capabilities
            # may happen anywhere, and so may the standard library's clear().
            "platform/linux/curses_session.cpp": curses + "void a() { wclear(stdscr); wrefresh(stdscr); endwin(); }\n",
            "platform/linux/keys.cpp": curses + "int k() { return wget_wch(stdscr, &v) + tigetflag(\"am\"); }\n",
            "platform/linux/sender.cpp": curses + "void s() { bytes_.clear(); std::move(x); // endwin()\n}\n",
            # Painting between them, under any name, is refused.
            "platform/linux/terminal.cpp": curses + "void p() {\n    mvaddstr(1, 1, \"x\");\n"
                                           "    ::wrefresh(stdscr);\n    endwin();\n}\n",
            "platform/linux/painter.cpp": "#include <ncursesw/curses.h>\n",
        })
        self.assertEqual(status, 1)
        outside = "outside the start-up and the end of curses (platform/linux/curses_session.cpp)"
        self.assertEqual(lines, [
            "platform/linux/painter.cpp:1: <ncursesw/curses.h> is included only by platform/linux/real_curses.h",
            f"platform/linux/terminal.cpp:3: curses output mvaddstr() {outside}",
            f"platform/linux/terminal.cpp:4: curses output wrefresh() {outside}",
            f"platform/linux/terminal.cpp:5: curses output endwin() {outside}",
        ])

    def test_code_including_a_header_that_leads_back_to_its_own_is_refused(self):
        knot = {
            "core/program.h": '#include "core/outlets.h"\n',
            "core/outlets.h": '#include "core/outlet.h"\n',
            "core/outlet.h": "struct Outlet;\n",
            "core/outlet.cpp": '#include "core/outlet.h"\n#include "core/program.h"\n',
            "core/program.cpp": '#include "core/program.h"\n#include "core/outlets.h"\n',
        }
        status, lines = self.run_check(knot)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ['core/outlet.cpp:2: "core/program.h" leads back to "core/outlet.h" through its includes'])
        # The program that only names its outlets, its code taking them in.
        untied = {**knot, "core/program.h": "struct Outlets;\n"}
        self.assertEqual(self.run_check(untied), (0, []))


class UiCarriesOutNothing(unittest.TestCase):
    """ui decides and app carries out: a save or a modem command called in ui is refused."""

    HEADERS = {
        "store/settings_file.h": "#pragma once\nFileOutcome saveSettings(Files& files, const State& s);\n"
                                 "FileOutcome loadSettings(Files& files, State& s);\n",
        "store/call_log.h": "void appendToLog(CallLog& log, const std::string& text);\nvoid deriveLogFileName(State& s);\n",
        "modem/modem_commands.h": "void sendModemCommand(Modem& m, const std::string& command);\n"
                                  "void buildComOpenString(State& s);\n",
        "modem/init_string.h": "std::string buildModemInitString(const State& s);\n"
                               "[[noreturn]] void initialiseModem(Modem& m);\n",
    }

    check_tree = LayerCheck.run_check

    def run_check(self, files):
        """The check on the files and the made-up store and modem headers."""
        return self.check_tree({**self.HEADERS, **files})

    def test_saves_and_modem_commands_in_ui_are_reported_with_their_line(self):
        status, lines = self.run_check({
            "ui/editor.cpp": '#include "store/settings_file.h"\n'
                             "void f(Program& p) {\n"
                             "    if (saveSettings(p)) showProblem(p);\n"
                             "    sendModemCommand (p, \"ATH\"); initialiseModem(p);\n"
                             "}\n",
            "ui/menus.h": "inline void g(Program& p) { appendToLog(p, \"x\"); }\n",
        })
        self.assertEqual(status, 1)
        tail = "; app carries out what ui asks for"
        self.assertEqual(lines, [
            "ui/editor.cpp:3: ui calls saveSettings, which writes a file" + tail,
            "ui/editor.cpp:4: ui calls sendModemCommand, which is a modem command" + tail,
            "ui/editor.cpp:4: ui calls initialiseModem, which is a modem command" + tail,
            "ui/menus.h:1: ui calls appendToLog, which writes a file" + tail,
        ])

    def test_app_may_carry_out_and_ui_may_read_build_and_mention(self):
        status, lines = self.run_check({
            "app/carry_out.cpp": '#include "store/settings_file.h"\n'
                                 "void carryOut(Program& p) { saveSettings(p); initialiseModem(p); }\n",
            "ui/editor.cpp": "// the menu's caller runs saveSettings(p) afterwards\n"
                             "void f(Program& p) { loadSettings(p); buildComOpenString(p); deriveLogFileName(p); }\n"
                             "void mySaveSettings(Program& p);\n",
        })
        self.assertEqual((status, lines), (0, []))

    def test_only_ui_and_app_draw_on_the_screen(self):
        status, lines = self.run_check({
            "core/status.cpp": "void f(Screen& screen, State& s) {\n"
                               "    s.statusLine += \"x\";  // ui's screen.writeText(...) paints it\n"
                               "    screen.writeText(s.statusLine, true);\n"
                               "}\n",
            "calls/pickup.cpp": "void g(Screen& screen) { screen.setColours(a, b); screen.beep(); }\n",
            "modem/modem.cpp": "void h(Screen* screen) { screen->moveCursor (8, 1); }\n",
            "ui/status_panel.cpp": "void paintStatus(Program& p) { p.screen.clearWindow(); }\n",
            "app/main.cpp": "void k(Program& p) { p.screen.showCursor(false); }\n",
        })
        self.assertEqual(status, 1)
        tail = "; ui paints what it reports"
        self.assertEqual(lines, [
            "core/status.cpp:3: core draws on the screen (writeText)" + tail,
            "modem/modem.cpp:1: modem draws on the screen (moveCursor)" + tail,
            "calls/pickup.cpp:1: calls draws on the screen (setColours)" + tail,
        ])


class ModemMembersInUi(unittest.TestCase):
    """The Modem's public operations are modem commands too; its accessors and private parts are not."""

    def test_a_command_of_the_modem_called_in_ui_is_reported(self):
        status, lines = LayerCheck.run_check(self, {
            "modem/modem.h": "class Modem : public StepInput {\n"
                             "public:\n"
                             "    std::string sendModemCommand(const std::string& command);\n"
                             "    [[nodiscard]] bool hangUpModem();\n"
                             "    bool isOpen() const { return serial_.isOpen(); }\n"
                             "private:\n"
                             "    void listen(std::int64_t deadlineMs);\n"
                             "};\n",
            "ui/dialog.cpp": "void f(Line& line) {\n"
                             "    if (line.modem.isOpen()) line.modem.sendModemCommand(\"ATH\");\n"
                             "    listen(1);\n"
                             "    line.modem.hangUpModem();\n"
                             "}\n",
        })
        self.assertEqual(status, 1)
        tail = ", which is a modem command; app carries out what ui asks for"
        self.assertEqual(lines, ["ui/dialog.cpp:2: ui calls sendModemCommand" + tail,
                                 "ui/dialog.cpp:4: ui calls hangUpModem" + tail])


class ProgramWhereItIsTheJob(unittest.TestCase):
    """Below ui only the Program and the outlets its wait looks after name the Program."""

    OUTLETS = {
        "core/program.h": "class Program : public StepWaits, public EventSink {};\n",
        "core/program.cpp": '#include "core/program.h"\nvoid Program::waitStep(std::int64_t) { serviceOutlets(*this); }\n',
        "core/event_outlets.h": '#include "core/event_outlet.h"\n#include "core/status_file.h"\n#include "platform/platform.h"\n'
                                "void serviceOutlets(Program& p);\n",
        "core/event_outlets.cpp": "void serviceOutlets(Program& p) {}\n",
        "core/event_outlet.h": "class EventOutlet { virtual void take(Program& p, const Event& e) = 0; };\n",
        "core/status_file.h": "class StatusFileOutlet : public EventOutlet { void take(Program& p, const Event& e); };\n",
        "core/status_file.cpp": "void StatusFileOutlet::take(Program& p, const Event& e) {}\n",
    }

    def test_the_program_and_its_outlets_may_and_comments_and_texts_say_nothing(self):
        status, lines = LayerCheck.run_check(self, {
            **self.OUTLETS,
            "calls/line.h": "// The call handling needs no Program.\nclass Line final : public ModemReports {};\n",
            "store/call_log.cpp": 'void f(CallLog& log) { appendToLog(log, "no Program here"); throw RestartProgram{}; }\n',
            "ui/menus.cpp": "void openMenu(Program& p) {}\n",
            "app/station.h": "class Station { Program program; Line line; };\n",
        })
        self.assertEqual((status, lines), (0, []))

    def test_the_program_taken_below_ui_elsewhere_is_reported_with_its_line(self):
        status, lines = LayerCheck.run_check(self, {
            **self.OUTLETS,
            "calls/pickup.cpp": '#include "calls/line.h"\n\nvoid countCallRings(Program& p) {}\n',
            "modem/modem_offline.cpp": "void handleModemOffline(Modem& m, Program& p) {}\n",
            "core/status.h": "class Program;\nvoid cutStatus(State& s, std::size_t n);\n",
        })
        self.assertEqual(status, 1)
        tail = "; below ui only the Program and the outlets of the events do (core/event_outlets.h): take what is used instead"
        self.assertEqual(lines, [
            "core/status.h:1: core names the Program" + tail,
            "modem/modem_offline.cpp:1: modem names the Program" + tail,
            "calls/pickup.cpp:3: calls names the Program" + tail,
        ])

    def test_only_the_modem_and_app_reach_the_serial_port(self):
        status, lines = LayerCheck.run_check(self, {
            "core/system_log_outlet.cpp": "void f(Platform& platform) {\n"
                                          "    // asks the Modem, not platform.serial\n"
                                          "    if (platform.serial.isOpen()) write(platform . serial.path());\n"
                                          "}\n",
            "calls/line.cpp": "Line::Line(SerialDevice& device) : modem(device) {}\n",
            "modem/modem.cpp": "bool f(Platform* platform) { return platform->serial.isOpen(); }\n",
            "app/main.cpp": "void g(Platform& platform) { platform.serial.close(); }\n",
        })
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "core/system_log_outlet.cpp:3: core reaches the serial port; it is the Modem's (modem/modem.h)"])


class NamedSettings(unittest.TestCase):
    """A setting whose values core/setting_values.h names is compared with the names only."""

    STATE = ("struct State {\n"
             "    Long pickUpMode = 2;\n"
             "    Int sendPause = 1;\n"
             "    std::array<Int, 7> numberSelected{0, 1, 1, 1, 1, 1, 0};\n"
             "    std::array<Long, 7> reminderSelected{0, 1, 1, 1, 1, 1, 0};\n"
             "    Long ringCount = 0;\n"
             "    Long powerFailEnabled() const { return reminderSelected[6]; }\n"
             "};\n")
    VALUES = ("namespace telomira {\n"
              "// The switches: sendPause, the elements of numberSelected and\n"
              "// powerFailEnabled().\n"
              "namespace Switch {\n"
              "inline constexpr Int off = 1, on = 2;\n"
              "}\n"
              "// pickUpMode: which calls are pick-up calls.\n"
              "namespace PickUpMode {\n"
              "inline constexpr Long tollSaver = 3;  // fewer than 4 rings\n"
              "}\n"
              "}  // namespace telomira\n")

    check_tree = LayerCheck.run_check

    def run_check(self, files, values=VALUES):
        return self.check_tree({"core/state.h": self.STATE, "core/setting_values.h": values, **files})

    def test_a_named_setting_compared_with_a_plain_number_is_refused(self):
        status, lines = self.run_check({
            "calls/pickup.cpp": "bool f(const State& s) {\n"
                                "    if (s.ringCount < 4 && s.pickUpMode == 3) return true;\n"
                                "    if (p.s.numberSelected[static_cast<std::size_t>(entry)] != 2) return false;\n"
                                "    return 2 == s.sendPause || s.powerFailEnabled()\n"
                                "        >= 2;\n"
                                "}\n",
            "store/call_log.cpp": "bool g(Long pickUpMode) { return pickUpMode==1; }\n",
        })
        self.assertEqual(status, 1)
        tail = "; core/setting_values.h names its values"
        self.assertEqual(lines, [
            "calls/pickup.cpp:2: pickUpMode is compared with 3" + tail,
            "calls/pickup.cpp:3: numberSelected is compared with 2" + tail,
            "calls/pickup.cpp:4: sendPause is compared with 2" + tail,
            "calls/pickup.cpp:4: powerFailEnabled is compared with 2" + tail,
            "store/call_log.cpp:1: pickUpMode is compared with 1" + tail,
        ])

    def test_names_counts_other_fields_comments_and_texts_pass(self):
        status, lines = self.run_check({
            "calls/pickup.cpp": "bool f(const State& s) {\n"
                                "    // once pickUpMode == 3 held ...\n"
                                "    log(\"pickUpMode == 3\");\n"
                                "    if (s.numberSelected[0] < 2 || s.ringCount == 1) return false;\n"
                                "    out << s.pickUpMode << 3;\n"
                                "    return s.pickUpMode == PickUpMode::tollSaver && isOn(s.sendPause);\n"
                                "}\n",
        })
        self.assertEqual((status, lines), (0, []))

    def test_a_list_naming_no_field_of_state_is_refused(self):
        values = self.VALUES.replace("sendPause,", "sendPauze,").replace("// pickUpMode: which", "// Which")
        status, lines = self.run_check({"calls/pickup.cpp": "bool f(const State& s) { return s.sendPause == 2; }\n"},
                                       values)
        self.assertEqual(status, 1)
        self.assertEqual(lines, [
            "core/setting_values.h:2: sendPauze is no field of State",
            "core/setting_values.h:8: the comment above namespace PickUpMode names no field of State that holds"
            " its values",
        ])


if __name__ == "__main__":
    unittest.main()
