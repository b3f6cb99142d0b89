"""The real program against a modem left in a data connection: the dial is
answered with CONNECT, so the hang-up goes to the far end as data and meets
the reply time limit. The off-line recovery sends the escape with a second
of silence on either side and hangs up before the initialisation line, which
the modem then takes as a command; the test call that the fault cut short
is paged once more, and the next one is paged as usual.

The carrier wait S7 is 1 second, so the reply time limit is about a minute."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

OFF_LINE = "Modem off line??? - Reinitializing"
INIT = "ATV0E0X2M1L1S7=1S11=70"


class DataConnection(unittest.TestCase):
    def test_the_recovery_hangs_up_before_the_init_line(self):
        settings = fs.settings_lines({2: '"5","0","5","1"'})
        with fs.FaultSession(files=fs.data_files(settings), modem_options=["--instant"]) as s:
            s.wait_until_initialised(0)
            s.modem_command("result connect")
            s.keys("F5")
            s.wait_for_line_since(0, "ATDT", timeout=20)
            screen = s.wait_for_flat_text(OFF_LINE, timeout=90)
            self.assertIn("Modem failure: the modem did not answer", screen)
            s.wait_until(lambda: s.received_lines().count(INIT) == 2, 20, "the init line taken as a command")

            lines = [(tag, text) for tag, text in s.modem_log() if tag != "->"]
            dial = next(i for i, (tag, text) in enumerate(lines) if text.startswith("ATDT"))
            self.assertEqual(lines[dial + 1:dial + 4], [("<~", "ATH"), ("<-", "ATH"), ("<-", INIT)])
            self.assertNotIn(("<~", INIT), lines, "no init line went to the far end")
            s.wait_for_flat_text("*Again*     Simulation Completed", timeout=40)
            self.assertIn(": on-hook,", s.modem_command("status"))
            self.assertNotIn("data connection", s.modem_command("status"))

            s.wait_until(lambda: s.last_entry().endswith("Waiting"), 20, "a new Waiting entry")
            mark = s.mark()
            s.keys("F5")
            s.wait_for_line_since(mark, "ATDT", timeout=20)
            s.wait_until(lambda: s.flat_screen().count("Simulation Completed") == 2, 40, "the second test call")
            log = s.file_lines("TL_LOG.DAT")
            self.assertEqual(len(log), 3, log)
            self.assertTrue(log[0].endswith("\tModem off Line ??? - Reinitializing"), log)
            self.assertTrue(log[1].endswith("\t *Again*\tSimulation Completed     "), log)
            self.assertTrue(log[2].endswith("\tSimulation Completed     "), log)


if __name__ == "__main__":
    harness.main()
