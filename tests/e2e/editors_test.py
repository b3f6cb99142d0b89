"""The real program's set-up editors, each opened from its menu: a value
changed and confirmed with ENTER reaches its data file (and the modem where
the setting lives there); ESC leaves the files and the settings in memory as
they were; F10 inside a form ends the program without saving the form."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import ui_support as ui  # noqa: E402
from ui_support import press, send  # noqa: E402

DATA_FILES = ("TL_STNGS.dat", "TL_NMBRS.DAT", "TL_RMNDR.DAT")
PICK_UP_TITLE = " Message Pick Up and Group Dialing Modes "
SECOND_NUMBER = "5559876"


def snapshot(session):
    return {name: ui.file_bytes(session, name) for name in DATA_FILES}


def open_editor(session, menu_key, menu_title, editor_key, editor_title):
    press(session, menu_key, menu_title)
    press(session, editor_key, editor_title)


# One edit per editor: how to open it, the keys of the edit, and a cell that
# shows the edit was made on the screen.
EDITS = {
    "phone numbers": (("F2", "Settings:", "F1", "Phone Number Set Up"),
                      ("Down", "x", "Tab", "5550000"), (10, 22, "5550000")),
    "pick-up modes": (("F2", "Settings:", "F2", PICK_UP_TITLE),
                      ("Down", "Down", "Down", " "), (15, 17, "*")),
    "digital message": (("F2", "Settings:", "F3", " Message Set Up "),
                        ("x", "Tab", "99"), (9, 33, "9915093/517/384")),
    "dial timing": (("F2", "Settings:", "F4", " Dial Timing Set Up "),
                    ("Down", "Down", "Down", "Down", "Down", "5"), (15, 37, "5 ")),
    "modem settings": (("F2", "Settings:", "F5", " Modem Set Up "),
                       ("Tab", "Tab", "Tab", " "), (7, 55, "*")),
    "reminders": (("F4", "Reminder:", "F1", " Reminder Set Up "),
                  ("x", "Tab", "14:00"), (9, 29, "14:00")),
}


def make_edit(session, name):
    opening, keys, (row, column, shown) = EDITS[name]
    open_editor(session, *opening)
    send(session, *keys)
    ui.wait_for_cells(session, row, column, shown)


def expect_daily_name_after(s, prefix):
    """Back in the log file menu: F2 chooses Daily and ESC saves; line 5 of
    the settings then names today's daily file under the prefix."""
    ui.wait_for_layout(s, ui.log_file_menu("Append", True), what="the log file menu")
    before = time.localtime()
    s.keys("F2")
    ui.wait_for_layout(s, ui.log_file_menu("Daily", True), what="the log file menu in Daily")
    s.keys("Escape")
    names = {ui.daily_log_name(before), ui.daily_log_name(time.localtime())}
    ui.wait_for_line(s, "TL_STNGS.dat", 5, {f'2,1,"{prefix}{name}",2,2' for name in names})

class PhoneNumbers(unittest.TestCase):
    def select_second_number(self, session):
        open_editor(session, "F2", "Settings:", "F1", "Phone Number Set Up")
        send(session, "Down", "x", "Tab", SECOND_NUMBER, "Tab", "Kim")
        ui.wait_for_cells(session, 10, 15, "X")
        ui.wait_for_cells(session, 10, 52, "Kim")
        session.keys("Enter")

    def assert_two_numbers_stored(self, session):
        entries = [(True, ui.FIRST_NUMBER, ui.FIRST_NAME.ljust(18)), (True, SECOND_NUMBER, "Kim".ljust(18))]
        entries += [(False, "", " " * 18)] * 3
        expected = ui.numbers_lines(entries)
        session.wait_until(lambda: session.file_lines("TL_NMBRS.DAT") == expected, 10, "the numbers file")

    def test_second_number_selected_is_stored_and_reaches_the_settings_at_the_next_save(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            self.select_second_number(s)
            # Waiting for calls, no new call is pending: the menu comes back
            # without the pick-up form.
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu after ENTER")
            self.assert_two_numbers_stored(s)
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            # Two selected numbers make rotation off (1) and dial-all on (2);
            # the settings file gets them with the next save.
            press(s, "F3", "Log File:")
            s.keys("Escape")
            ui.wait_for_line(s, "TL_STNGS.dat", 6, "1,2,1,2,1")

    def test_during_a_new_call_the_pick_up_form_does_not_follow(self):
        # Every call is paged (mode 0), so a one-ring call goes straight to
        # the wait to dial. A call that joins the cycle while the editor is
        # open changes nothing of the pick-up settings: the pick-up form
        # follows only on the way to the first watch.
        with harness.Session(files=ui.prepared_files(settings={6: "0,0,1,0,1"})) as s:
            ui.start_on_main_screen(s)
            s.modem_command("ring 1")
            s.wait_for_text("Waiting to Dial", timeout=30)
            s.modem_command("ring 1")
            # The new call's rings are being counted: open the editor now.
            s.wait_for_text("Processing Another Call", timeout=15)
            self.select_second_number(s)
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu after ENTER")
            self.assertNotIn(PICK_UP_TITLE, s.screen())
            self.assert_two_numbers_stored(s)
            # Opened by itself, the pick-up form shows one pick-up per call,
            # as before.
            s.keys("F2")
            s.wait_for_text(PICK_UP_TITLE)
            ui.wait_for_cells(s, 11, 28, "1] Pick Up per Call ")
            s.keys("Escape")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu after the pick-up form")


class FormEditors(unittest.TestCase):
    def test_pick_up_mode_toll_saver_is_stored(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            make_edit(s, "pick-up modes")
            ui.wait_for_cells(s, 13, 17, " ")  # "Use Pick Up Code" lost its mark
            s.keys("Enter")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
            ui.wait_for_line(s, "TL_STNGS.dat", 6, "0,0,1,3,1")

    def test_digital_message_is_stored(self):
        init = ui.DEFAULT_INIT_LINE
        # (keys, cells shown, line 3, line 4, set-up lines received afterwards)
        cases = {
            "private code on": (("x", "Tab", "99"), [(9, 15, "X"), (9, 33, "9915093/517/384")],
                                "2,2,2,1", '"3",3,"7","9915093/517/384"', [init]),
            "pause of 5 s": (("Down", "Down", "Down", " ", "Tab", "5"), [(14, 15, "X"), (13, 15, " "), (14, 36, "5")],
                             "1,2,1,2", '"3",5,"7","4815093/517/384"', [init, init, "ATS8=5"]),
        }
        for name, (keys, shown, line3, line4, inits) in cases.items():
            with self.subTest(name), harness.Session(files=ui.prepared_files()) as s:
                ui.start_on_main_screen(s)
                open_editor(s, "F2", "Settings:", "F3", " Message Set Up ")
                send(s, *keys)
                for row, column, text in shown:
                    ui.wait_for_cells(s, row, column, text)
                s.keys("Enter")
                ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
                ui.wait_for_line(s, "TL_STNGS.dat", 3, line3)
                ui.wait_for_line(s, "TL_STNGS.dat", 4, line4)
                # New set-up lines are sent before the file is written, if at all.
                s.wait_until(lambda: [line for line in ui.modem_lines(s, "AT") if line != "ATV0"] == inits, 10,
                             f"the set-up lines {inits}")

    def test_dial_timing_is_stored_and_the_init_line_sent_again(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            make_edit(s, "dial timing")
            send(s, "Down", "20")
            ui.wait_for_cells(s, 17, 38, "20")
            s.keys("Enter")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
            ui.wait_for_line(s, "TL_STNGS.dat", 9, "5,30,2,11")
            # The message delay field is two columns wide and stored as shown.
            ui.wait_for_line(s, "TL_STNGS.dat", 2, '"45","1","5 ","20"')
            s.wait_until(lambda: ui.modem_lines(s, "ATV0E0") == [ui.DEFAULT_INIT_LINE, "ATV0E0X2M1L1S7=20S11=70"],
                         10, "the init line with the new hang-up time")

    def test_modem_speaker_high_is_stored_and_sent(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            make_edit(s, "modem settings")
            ui.wait_for_cells(s, 7, 34, " ")  # "Low" lost its mark
            s.keys("Enter")
            ui.wait_for_line(s, "TL_STNGS.dat", 8, "1,40,25,8,2")
            # The dialing speed is stored as its three columns show it, so
            # "70" gains a trailing blank, in the file and in the init line.
            ui.wait_for_line(s, "TL_STNGS.dat", 7, '2,"COM2:","X2","70 ",""')
            s.wait_for_modem_line("M1L3")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
            self.assertEqual(ui.modem_lines(s, "ATV0E0"), [ui.DEFAULT_INIT_LINE, "ATV0E0X2M1L3S7=15S11=70 "])

    def test_reminder_at_14_00_is_stored_in_12_hour_form(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            make_edit(s, "reminders")
            s.keys("Tab")  # leaving the time field checks and normalises it
            ui.wait_for_cells(s, 9, 29, " 2:00 PM")
            s.type("123")
            ui.wait_for_cells(s, 9, 46, "123")
            s.keys("Enter")
            ui.wait_for_layout(s, ui.reminder_menu(False, True), what="the reminder menu")
            expected = ["2", '" 2:00 PM"', '"123          "'] + ["1", '"        "', '"             "'] * 4
            expected += ["1", '""', '"             "', "2"]
            s.wait_until(lambda: s.file_lines("TL_RMNDR.DAT") == expected, 10, "the reminders file")

    def test_log_path_prefixes_the_next_derived_name(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            open_editor(s, "F3", "Log File:", "F1", "Enter New Path for LogFile:")
            s.type("my logs/")
            ui.wait_for_cells(s, 8, 19, "my logs/")
            s.keys("Enter")
            # Blanks typed in the path are dropped.
            expect_daily_name_after(s, "mylogs/")


class LeavingWithoutSaving(unittest.TestCase):
    def test_esc_leaves_files_and_settings_untouched(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            original = snapshot(s)
            for name, (opening, _, _) in EDITS.items():
                with self.subTest(name):
                    make_edit(s, name)
                    s.keys("Escape")
                    s.wait_until(lambda: opening[3] not in s.screen(), 10, f"the {name} editor to close")
                    press(s, "Escape", "Waiting")
                    ui.wait_for_main_screen(s)
                    self.assertEqual(snapshot(s), original)
            # Leaving the reminder and log file menus writes the settings and
            # the reminders from memory: still the same bytes.
            press(s, "F4", "Reminder:")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            press(s, "F3", "Log File:")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            self.assertEqual(snapshot(s), original)
            # The next opening shows the old list; no init line was sent again.
            open_editor(s, "F2", "Settings:", "F1", "Phone Number Set Up")
            ui.wait_for_cells(s, 10, 15, " ")
            ui.wait_for_cells(s, 10, 22, " " * 16)
            self.assertEqual(ui.modem_lines(s, "ATV0E0"), [ui.DEFAULT_INIT_LINE])

    def test_esc_in_the_log_path_dialog_keeps_the_path(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            open_editor(s, "F3", "Log File:", "F1", "Enter New Path for LogFile:")
            s.type("zz/")
            ui.wait_for_cells(s, 8, 19, "zz/")
            s.keys("Escape")
            expect_daily_name_after(s, "")

    def test_f10_inside_a_form_ends_the_program_without_saving_it(self):
        files = ui.prepared_files(settings={6: "0,0,1,2,0"})
        for name in EDITS:
            with self.subTest(name), harness.Session(files=files) as s:
                ui.start_on_main_screen(s)
                original = snapshot(s)
                make_edit(s, name)
                s.keys("F10")
                s.wait_for_exit()
                ui.wait_for_layout(s, ui.exit_screen(), history=True, what="the exit window")
                self.assert_only_the_clean_exit_written(s, original, "0,0,1,2,1")

    def test_f10_writes_settings_changed_in_memory_but_not_the_open_form(self):
        with harness.Session(files=ui.prepared_files(settings={6: "0,0,1,2,0"})) as s:
            ui.start_on_main_screen(s)
            original = snapshot(s)
            # A second selected number changes the group modes in memory only.
            open_editor(s, "F2", "Settings:", "F1", "Phone Number Set Up")
            send(s, "Down", "x", "Tab", SECOND_NUMBER)
            ui.wait_for_cells(s, 10, 22, SECOND_NUMBER)
            s.keys("Enter")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu")
            original["TL_NMBRS.DAT"] = ui.file_bytes(s, "TL_NMBRS.DAT")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            make_edit(s, "dial timing")
            s.keys("F10")
            s.wait_for_exit()
            self.assert_only_the_clean_exit_written(s, original, "1,2,1,2,1")

    def assert_only_the_clean_exit_written(self, session, original, line6):
        after = snapshot(session)
        self.assertEqual(after["TL_NMBRS.DAT"], original["TL_NMBRS.DAT"])
        self.assertEqual(after["TL_RMNDR.DAT"], original["TL_RMNDR.DAT"])
        expected = original["TL_STNGS.dat"].decode("latin-1").split("\r\n")
        expected[5] = line6
        self.assertEqual(after["TL_STNGS.dat"].decode("latin-1").split("\r\n"), expected)


if __name__ == "__main__":
    harness.main()
