"""The real program's main screen and its function-key menus: the main screen
compared cell by cell with its layout, every F-key from the main screen and
back with ESC, the log file and reminder switches and what they store, the
About box, F5 and F10 from inside a menu."""

import os
import shlex
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402
import ui_support as ui  # noqa: E402
from ui_support import press  # noqa: E402


def settings_line(session, number):
    return session.file_lines("TL_STNGS.dat")[number - 1]


class MainScreen(unittest.TestCase):
    def test_main_screen_matches_its_layout_cell_by_cell(self):
        with harness.Session(files=ui.prepared_files()) as s:
            s.wait_for_text("Waiting")
            ui.wait_for_main_screen(s)

    def test_settings_menu_and_back(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            s.keys("F2")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
            # Inside the menu F5 is a keystroke of the menu: the modem set-up.
            press(s, "F5", " Modem Set Up ")
            s.keys("Escape")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu drawn again")
            s.keys("Escape")
            ui.wait_for_main_screen(s)


class LogFileMenu(unittest.TestCase):
    def test_modes_cycle_and_each_esc_stores_mode_and_name(self):
        stale = "TLLOG-01.JAN" if ui.daily_log_name(time.localtime()) != "TLLOG-01.JAN" else "TLLOG-02.FEB"
        files = ui.prepared_files(settings={5: f'2,1,"{stale}",2,2'})
        with harness.Session(files=files) as s:
            ui.start_on_main_screen(s)
            # Daily, Monthly, Append, and Daily again with a name for today.
            for shown, chosen, mode, name_of in (("Daily", "Monthly", 3, ui.monthly_log_name),
                                                 ("Monthly", "Append", 1, lambda _: "TL_LOG.DAT"),
                                                 ("Append", "Daily", 2, ui.daily_log_name)):
                with self.subTest(chosen=chosen):
                    s.keys("F3")
                    ui.wait_for_layout(s, ui.log_file_menu(shown, True), what=f"the log file menu in {shown}")
                    before = time.localtime()
                    s.keys("F2")
                    ui.wait_for_layout(s, ui.log_file_menu(chosen, True), what=f"the log file menu in {chosen}")
                    s.keys("Escape")
                    ui.wait_for_main_screen(s)
                    names = {name_of(before), name_of(time.localtime())}
                    ui.wait_for_line(s, "TL_STNGS.dat", 5, {f'2,1,"{name}",{mode},2' for name in names})
            lines = s.file_lines("TL_STNGS.dat")
            self.assertEqual(lines[:4] + lines[5:], ui.DEFAULT_SETTINGS[:4] + ui.DEFAULT_SETTINGS[5:])

    def test_f3_switches_the_log_off_and_on(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            s.keys("F3")
            ui.wait_for_layout(s, ui.log_file_menu("Append", True))
            for enabled in (False, True, False):
                s.keys("F3")
                ui.wait_for_layout(s, ui.log_file_menu("Append", enabled), what=f"the log switched {enabled}")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            ui.wait_for_line(s, "TL_STNGS.dat", 5, '1,1,"TL_LOG.DAT",1,2')
            s.keys("F3")
            ui.wait_for_layout(s, ui.log_file_menu("Append", False), what="the log still OFF when opened again")

    def test_esc_writes_the_settings_file_even_without_a_change(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            before = ui.file_bytes(s, "TL_STNGS.dat")
            stamp = os.stat(s.path("TL_STNGS.dat"))
            press(s, "F3", "Log File:")
            s.keys("Escape")
            ui.wait_for_main_screen(s)

            def rewritten():
                now = os.stat(s.path("TL_STNGS.dat"))
                return (now.st_ino, now.st_mtime_ns) != (stamp.st_ino, stamp.st_mtime_ns)
            s.wait_until(rewritten, 10, "the settings file to be written")
            self.assertEqual(ui.file_bytes(s, "TL_STNGS.dat"), before)


class ReminderMenu(unittest.TestCase):
    def test_f2_and_f3_switch_power_fail_and_reminders_and_esc_stores_them(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            s.keys("F4")
            ui.wait_for_layout(s, ui.reminder_menu(False, True), what="the reminder menu")
            s.keys("F2")
            ui.wait_for_layout(s, ui.reminder_menu(True, True), what="power fail switched on")
            s.keys("F3")
            ui.wait_for_layout(s, ui.reminder_menu(True, False), what="reminders switched off")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            ui.wait_for_line(s, "TL_STNGS.dat", 5, '2,1,"TL_LOG.DAT",1,1')
            ui.wait_for_line(s, "TL_RMNDR.DAT", 16, "2")
            reminders = s.file_lines("TL_RMNDR.DAT")
            self.assertEqual(len(reminders), 19, reminders)
            s.keys("F4")
            ui.wait_for_layout(s, ui.reminder_menu(True, False), what="the switches kept when opened again")

    def test_reminder_switch_is_not_available_in_rotation_mode(self):
        two = [(True, ui.FIRST_NUMBER, ui.FIRST_NAME.ljust(18)), (True, "5559876", "Kim".ljust(18))]
        files = ui.prepared_files(settings={6: "2,1,1,2,1"}, numbers=two)
        with harness.Session(files=files) as s:
            ui.start_on_main_screen(s)
            s.keys("F4")
            # Reminders are on in the file, but rotation makes them show OFF.
            menu = ui.reminder_menu(False, False)
            ui.wait_for_layout(s, menu, what="the reminder menu with the reminders OFF")
            s.keys("F3")
            notice = ui.reminder_menu(False, False)
            notice.put(25, 1, " This function Not Available in Group Rotation Mode....Press Any Key")
            ui.wait_for_layout(s, notice, what="the rotation notice")
            s.type("x")
            ui.wait_for_layout(s, menu, what="the reminder menu drawn again")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            ui.wait_for_line(s, "TL_STNGS.dat", 5, '2,1,"TL_LOG.DAT",1,2')


class AboutAndSimulate(unittest.TestCase):
    def test_about_box_is_closed_by_any_key(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            s.keys("F1")
            ui.wait_for_layout(s, ui.about_box(), what="the About box")
            s.type("x")
            ui.wait_for_main_screen(s)

    def test_f5_on_the_main_screen_starts_a_simulated_call(self):
        with harness.Session(files=ui.prepared_files()) as s:
            clock = ui.start_on_main_screen(s)
            s.keys("F5")
            # The entry keeps the clock it showed when F5 was pressed.
            clocks = {clock, ui.clock_text(time.localtime())}

            def entry_screens(tail):
                return [ui.main_screen([ui.status_entry(1, c, tail)]) for c in clocks]
            ui.wait_for_layout(s, entry_screens("    Testing "), what="the entry Testing")
            # Then the ring count of a simulated call (call number + 1) and the wait to dial.
            ui.wait_for_layout(s, entry_screens("  " + "     2" + " " * 8 + "Waiting to Dial"),
                               what="the simulated call waiting to dial")


class QuitFromMenus(unittest.TestCase):
    def test_f10_inside_each_menu_ends_the_program_with_the_exit_window(self):
        for key, title in (("F2", "Settings:"), ("F3", "Log File:"), ("F4", "Reminder:")):
            with self.subTest(menu=key), harness.Session(files=ui.prepared_files(settings={6: "0,0,1,2,0"})) as s:
                ui.start_on_main_screen(s)
                press(s, key, title)
                s.keys("F10")
                s.wait_for_exit()
                # The picture left behind is complete at the top of the pane's history.
                ui.wait_for_layout(s, ui.exit_screen(), history=True, what="the exit window")
                self.assertEqual(s.wait_for_exit_status(), 0)
                # The exit marks the clean end in the settings file.
                self.assertEqual(settings_line(s, 6), "0,0,1,2,1")

    def test_the_exit_window_stays_where_it_was_drawn_with_the_cursor_below_it(self):
        # From a shell that writes a mark where the cursor was left (a dead
        # pane would have tmux's own notice scroll it).
        def from_a_shell(command):
            inner = command.removeprefix("exec ") + "; printf AFTER; exec sleep 600"
            return "sh -c " + shlex.quote(inner)
        with fs.FaultSession(files=ui.prepared_files(), command=from_a_shell) as s:
            ui.start_on_main_screen(s)
            s.keys("F10")
            expected = ui.exit_screen().put(16, 1, "AFTER")
            ui.wait_for_layout(s, expected, what="the exit window in place and the mark below it")


if __name__ == "__main__":
    harness.main()
