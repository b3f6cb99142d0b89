"""The real program on two kinds of terminal: tmux's own description
(TERM=tmux-256color) and a plain ANSI one (TERM=ansi), which has no way to
hide the cursor. On both, Backspace erases the character before the cursor
in the dial timing, digital message and modem forms; the About box waits
for a key of its own when F1 comes in one write with another key; the
cursor is out of sight wherever the screen hides it (hidden, or in the
blank last cell where the terminal cannot hide it); and a long call-log
notice is broken between words and given once for the call."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import ui_support as ui  # noqa: E402
from ui_support import press, send  # noqa: E402

# A directory prefix of the log path field's full 32 characters that does
# not exist in the test's directory.
MISSING_LOG_PATH = "no/such/directory/for/these/log/"


def screen_and_cursor(session):
    """The pane's rows and its cursor (visible flag, row and column from 1),
    read in one go so that they belong to the same picture."""
    shown = session.tmux("capture-pane", "-p", "-N", "-t", "e2e", ";",
                         "display-message", "-p", "-t", "e2e", "#{cursor_flag} #{cursor_y} #{cursor_x}")
    *rows, cursor = shown.rstrip("\n").split("\n")
    flag, row, column = cursor.split()
    return [r.ljust(ui.COLUMNS) for r in rows], flag == "1", int(row) + 1, int(column) + 1


class OnTerminal:
    """The cases, run once for each kind of terminal (the classes below)."""
    term = None
    hides_cursor = True

    def session(self, **options):
        return harness.Session(term=self.term, **options)

    def wait_for_cursor_out_of_sight(self, session, text):
        """Waits until the screen shows the text with the cursor hidden, or,
        on a terminal that cannot hide it, in the last cell, which these
        screens leave blank: away from every text and field."""
        seen = [None]

        def out_of_sight():
            rows, visible, row, column = seen[0] = screen_and_cursor(session)
            if not any(text in r for r in rows):
                return False
            if self.hides_cursor:
                return not visible
            return visible and (row, column) == (ui.ROWS, ui.COLUMNS) and rows[row - 1][column - 1] == " "
        try:
            session.wait_until(out_of_sight, 10, f"the cursor out of sight with {text!r} shown")
        except harness.HarnessError as problem:
            rows, visible, row, column = seen[0]
            where = f"cursor {'shown' if visible else 'hidden'} at row {row}, column {column}"
            raise harness.HarnessError(f"{problem}; {where}\n" + "\n".join(rows)) from None

    def test_backspace_erases_in_a_field_of_each_form(self):
        # Each form: the key that opens it, its title, the keys to its field
        # (the private code is visited once its box is marked),
        # the field's place and what it shows after a typed 98, then after
        # Backspace.
        forms = (("F4", " Dial Timing Set Up ", [], (7, 30), "98 ", "9  "),
                 ("F3", " Message Set Up ", [" ", "Tab"], (9, 33), "9815093/517/384 ", "9 15093/517/384 "),
                 ("F5", " Modem Set Up ", ["Tab"] * 6, (11, 23), "9800 ", "9 00 "))
        with self.session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            press(s, "F2", "Settings:")
            for key, title, to_field, (row, column), typed, erased in forms:
                with self.subTest(form=title.strip()):
                    press(s, key, title)
                    send(s, *to_field, "98")
                    ui.wait_for_cells(s, row, column, typed)
                    s.keys("Backspace")
                    ui.wait_for_cells(s, row, column, erased)
                    self.assertNotIn("Control characters", s.screen())
                    s.keys("Escape")
                    ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu after ESC")

    def test_f1_and_a_letter_in_one_write_leave_the_about_box_open(self):
        with self.session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            s.tmux("send-keys", "-t", "e2e", "F1", "a")
            ui.wait_for_layout(s, ui.about_box(), what="the About box")
            s.type("b")
            ui.wait_for_main_screen(s)

    def test_the_cursor_is_out_of_sight_where_the_screen_hides_it(self):
        with self.session(files=ui.prepared_files(), modem_at_start=False) as s:
            self.wait_for_cursor_out_of_sight(s, "The Modem is not responding!")
            # A modem that does not answer keeps the check window up.
            s.start_modem()
            s.modem_command("silent on")
            s.keys("Enter")
            self.wait_for_cursor_out_of_sight(s, "Checking Modem")
            s.modem_command("silent off")
            self.wait_for_cursor_out_of_sight(s, "The Modem is not responding!")
            s.keys("Enter")
            ui.start_on_main_screen(s)
            self.wait_for_cursor_out_of_sight(s, "Waiting")
            press(s, "F2", "Settings:")
            self.wait_for_cursor_out_of_sight(s, "F5-Modem Settings")
            s.keys("Escape")
            ui.wait_for_main_screen(s)
            s.keys("F1")
            ui.wait_for_layout(s, ui.about_box(), what="the About box")
            self.wait_for_cursor_out_of_sight(s, "Enter=OK")

    def test_a_long_call_log_notice_breaks_between_words_once_for_the_call(self):
        files = ui.prepared_files(settings={5: f'2,1,"{MISSING_LOG_PATH}TL_LOG.DAT",1,2'})
        with self.session(files=files, modem_options=("--instant",)) as s:
            ui.start_on_main_screen(s)
            s.keys("F5")
            s.wait_for_text("Simulation Completed")
            # Both writes of the call, its prefix and its result, failed.
            rows = ui.pane_rows(s)
            notice = [row.rstrip() for row in rows if row.startswith("    ") and not row.startswith("     ")]
            self.assertEqual(notice, [
                f"    Cannot write {MISSING_LOG_PATH}TL_LOG.DAT: No such file or",
                "    directory (1 record waits)",
            ], "\n".join(rows))


class TmuxTerminal(OnTerminal, unittest.TestCase):
    term = "tmux-256color"


class AnsiTerminal(OnTerminal, unittest.TestCase):
    term = "ansi"
    hides_cursor = False


if __name__ == "__main__":
    harness.main()
