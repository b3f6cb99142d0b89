"""The real program's forms at their edges, typed in tmux: Alt+letter, which
the terminal sends as ESC and the letter, neither closes a form nor loses
what was typed; Ctrl+letter control characters are refused in the texts
that are stored and dialled; a baud rate wider than its field (115200) is
drawn inside its brackets and kept whole when the form is confirmed."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import ui_support as ui  # noqa: E402
from ui_support import press, send  # noqa: E402


def tmux_key(session, name):
    """A key by its tmux name (M-x for Alt+x, C-u for Ctrl+u)."""
    session.tmux("send-keys", "-t", "e2e", name)


def start_second_number(session, digits):
    """Opens the phone numbers form, selects entry 2 and types into its number."""
    press(session, "F2", "Settings:")
    press(session, "F1", "Phone Number Set Up")
    send(session, "Down", "x", "Tab", digits)
    ui.wait_for_cells(session, 10, 22, digits)


def confirm_numbers(session, number):
    session.keys("Enter")
    ui.wait_for_layout(session, ui.SETTINGS_MENU, what="the settings menu after ENTER")
    ui.wait_for_line(session, "TL_NMBRS.DAT", 5, f'"{number}"')


def wait_for_cursor(session, row, column):
    """Waits until the cursor stands at (row, column), both from 1."""
    def there():
        shown = session.tmux("display-message", "-p", "-t", "e2e", "#{cursor_y} #{cursor_x}").split()
        return shown == [str(row - 1), str(column - 1)]
    session.wait_until(there, 10, f"the cursor at row {row}, column {column}")


class AltChords(unittest.TestCase):
    def test_alt_x_in_the_phone_numbers_form_keeps_the_form_and_the_number(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            start_second_number(s, "5550000")
            tmux_key(s, "M-x")
            # Keys are taken in order: the 1 shows once Alt+x was passed over.
            s.type("1")
            ui.wait_for_cells(s, 10, 22, "55500001")
            confirm_numbers(s, "55500001")

    def test_alt_x_in_the_modem_form_keeps_the_change(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            press(s, "F2", "Settings:")
            press(s, "F5", " Modem Set Up ")
            s.type(" ")  # speaker Off
            ui.wait_for_cells(s, 7, 25, "*")
            tmux_key(s, "M-x")
            s.keys("Tab")
            wait_for_cursor(s, 7, 34)  # on "Low": the form is still open
            s.keys("Enter")
            ui.wait_for_line(s, "TL_STNGS.dat", 8, "1,40,25,5,2")
            ui.wait_for_layout(s, ui.SETTINGS_MENU, what="the settings menu after ENTER")


class ControlCharacters(unittest.TestCase):
    def test_ctrl_u_and_ctrl_k_are_not_stored_in_a_number(self):
        with harness.Session(files=ui.prepared_files()) as s:
            ui.start_on_main_screen(s)
            start_second_number(s, "55")
            tmux_key(s, "C-u")
            tmux_key(s, "C-k")
            s.type("5")
            ui.wait_for_cells(s, 10, 22, "555 ")
            confirm_numbers(s, "555")


class WideValues(unittest.TestCase):
    def test_115200_baud_is_drawn_in_its_brackets_and_kept_whole(self):
        files = ui.prepared_files(settings={1: '"115200","N","8","1"'})
        with harness.Session(files=files) as s:
            ui.start_on_main_screen(s)
            press(s, "F2", "Settings:")
            press(s, "F5", " Modem Set Up ")
            ui.wait_for_cells(s, 11, 22, "[11520] Parity:[N]")
            s.type(" ")  # speaker Off, the baud rate untouched
            ui.wait_for_cells(s, 7, 25, "*")
            s.keys("Enter")
            ui.wait_for_line(s, "TL_STNGS.dat", 8, "1,40,25,5,2")
            self.assertEqual(s.file_lines("TL_STNGS.dat")[0], '"115200","N","8","1"')
            # The port opens again at 115200 and the modem is initialised.
            s.wait_until(lambda: len(ui.modem_lines(s, "ATV0E0")) == 2, 15, "the modem initialised again")


if __name__ == "__main__":
    harness.main()
