"""The real program from its first start in an empty directory to a clean exit:
the phone numbers editor, the main screen with its first "Waiting" entry, a
call seen on the line, and F10 with the files it leaves behind."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

NUMBER = "5551234"


def enter_first_number(session):
    """Selects entry 1 with the number and confirms the form."""
    session.wait_for_text("Phone Number Set Up")
    session.type("X")
    session.keys("Tab")
    session.type(NUMBER)
    session.keys("Enter")


class FirstStart(unittest.TestCase):
    def test_empty_directory_opens_the_phone_numbers_editor(self):
        with harness.Session() as s:
            s.wait_for_text("Phone Number Set Up")
            # The settings are created with the defaults before the numbers are asked for.
            self.assertEqual(s.file_lines("TL_STNGS.dat")[5], "0,0,1,2,0")
            self.assertFalse(os.path.exists(s.path("TL_NMBRS.DAT")))

    def test_number_entered_leads_to_the_main_screen(self):
        with harness.Session() as s:
            enter_first_number(s)
            screen = s.wait_for_text(" TELOMIRA LOG ")
            screen = s.wait_for_text("Waiting")
            lines = s.file_lines("TL_NMBRS.DAT")
            self.assertEqual(len(lines), 16, lines)
            self.assertEqual(lines[0:2], ["2", f'"{NUMBER}"'])
            self.assertEqual(lines[15], "1")
            # The modem was checked and initialised on the way.
            s.wait_for_modem_line("ATV0E0X2M1L1S7=15S11=70")
            self.assertIn("Waiting", screen)

    def test_rings_are_checked(self):
        with harness.Session() as s:
            enter_first_number(s)
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")
            s.modem_command("ring 4")
            s.wait_for_text("Checking")

    def test_f10_ends_cleanly(self):
        with harness.Session() as s:
            enter_first_number(s)
            s.wait_for_text("Waiting")
            s.keys("F10")
            s.wait_for_text("Thank You for using Telomira!")
            s.wait_for_exit()
            settings = s.file_lines("TL_STNGS.dat")
            self.assertEqual(len(settings), 10, settings)
            self.assertTrue(settings[5].endswith(",1"), settings[5])


if __name__ == "__main__":
    harness.main()
