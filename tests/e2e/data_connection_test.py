"""The real program against a modem that answers a dial with CONNECT (code 1
or one with a speed, such as 17) and so leaves the line in a data
connection, in which every line it is sent goes to the far end. The attempt
ends with the line on hook, by the escape with a second of silence on
either side and ATH, before anything else is sent; the modem answers that
ATH twice (NO CARRIER, then OK), and every later command still gets its own
reply. "Message After Quiet Answer" takes the page as sent; "Seconds After
Dialing" never sent the digits: "Message Not Sent", and the retry dials
anew in command mode. No off-line recovery follows.

The carrier wait S7 is 1 second, so the reply time limit is about a minute."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

OFF_LINE = "Modem off line??? - Reinitializing"
SIMULATED = "Simulation Completed     "


class DataConnection(unittest.TestCase):
    def test_a_dial_answered_with_connect_ends_on_hook_before_the_next_step(self):
        cases = {
            "message after quiet answer, CONNECT": ({2: '"5","0","5","1"'}, "connect", [SIMULATED]),
            "seconds after dialing, CONNECT 17": ({2: '"5","0","1","1"', 9: "1,5,2,11", 10: "6,2,1,4"},
                                                  "connect17", ["Message Not Sent         ", SIMULATED]),
        }
        for name, (changes, outcome, results) in cases.items():
            settings = fs.settings_lines(changes)
            with self.subTest(name), fs.FaultSession(files=fs.data_files(settings),
                                                     modem_options=["--instant", "--ath-twice"]) as s:
                s.wait_until_initialised(0)
                self.assertTrue(s.modem_command(f"result {outcome}").startswith("ok"))
                s.keys("F5")
                s.wait_for_line_since(0, "ATDT", timeout=20)
                s.wait_until(lambda: s.file_text("TL_LOG.DAT").count("Simulation Completed") == 1, 60,
                             "the test call to be logged")
                log = s.file_lines("TL_LOG.DAT")
                self.assertEqual([line.rsplit("\t", 1)[1] for line in log], results, log)
                lines = [(tag, text) for tag, text in s.modem_log() if tag != "->"]
                self.assertNotIn("<~", [tag for tag, _ in lines], "nothing went to the far end as data")
                dial = next(i for i, (_, text) in enumerate(lines) if text.startswith("ATDT"))
                self.assertEqual(lines[dial + 1], ("<-", "ATH"), "the escape's ATH at once")
                status = s.modem_command("status")
                self.assertIn(": on-hook,", status)
                self.assertNotIn("data connection", status)
                self.assertNotIn(OFF_LINE, s.flat_screen())


if __name__ == "__main__":
    harness.main()
