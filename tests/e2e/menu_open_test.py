"""The real program with a form open while the emulator rings: the rings
are counted by when they came, so the call is one call with all its rings,
paged once the form is closed."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from call_test import data_files  # noqa: E402


def rings_sent(session):
    return sum(1 for line in session.file_text("modem.log").splitlines() if re.search(r" -> 2\b", line))


class FormOpenWhileRinging(unittest.TestCase):
    def test_a_call_rung_behind_a_form_is_one_call_with_all_its_rings(self):
        with harness.Session(files=data_files()) as s:
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")
            s.modem_command("ring 4")
            # The form opens while the rings are being counted and stays
            # open until the last ring has come.
            s.wait_for_text("Checking")
            s.keys("F2")
            s.wait_for_text("Settings:")
            s.keys("F4")
            s.wait_for_text(" Dial Timing Set Up ")
            s.wait_until(lambda: rings_sent(s) == 4, 40, "the fourth ring")
            s.keys("Escape")
            s.wait_for_text("Settings:")
            s.keys("Escape")
            screen = s.wait_for_text("Call Sent Successfully", timeout=60)
            self.assertNotIn("Processing Another Call", screen)
            self.assertRegex(screen, r"\n +1 +\d?\d:\d\d [AP]M +4 +Call Sent Successfully")
            dial = [line for line in s.file_text("modem.log").splitlines() if "<- ATDT" in line]
            self.assertEqual(len(dial), 1, dial)
            self.assertRegex(dial[0], r"<- ATDT5551234@1\*\d\d:\d\d\*4#;H0$")
            log = s.file_text("TL_LOG.DAT").splitlines()
            self.assertEqual(len(log), 1, log)
            self.assertRegex(log[0], r"\t 1 \t\d\d:\d\d\t 4 \tCall Sent Successfully")


if __name__ == "__main__":
    harness.main()
