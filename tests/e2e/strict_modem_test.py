"""The real program against a modem that refuses dial lines: the emulator in
its strict mode answers the full dial line with ERROR, and the program sends
the same message once more in the strict form and keeps that form for the
rest of the run; a strict line refused too, and a number never dialled in
message mode 4, end the attempt as failures for the retry rules; the pause
length in the initialisation line reaches a strict modem.

The emulator answers at once (--instant), so the dialogue takes seconds."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

STRICT = ["--strict", "--instant"]
LENIENT = ["--instant"]
FULL_DIAL = re.compile(rf"^ATDT{fs.NUMBER}@[0-9*]*\*\d\d:\d\d\*[0-9]*#;H0$")
STRICT_DIAL = re.compile(rf"^ATDT{fs.NUMBER}@[0-9*]*#;$")
# One retry, 5 seconds after the failure.
ONE_QUICK_RETRY = {9: "1,5,2,11"}


def answers(session, pattern):
    """For every line the emulator took that matches: the line and the first
    thing the emulator sent after it."""
    entries = session.modem_log()
    found = []
    for i, (tag, text) in enumerate(entries):
        if tag == "<-" and pattern.match(text):
            reply = next((sent for kind, sent in entries[i + 1:] if kind == "->"), None)
            found.append((text, reply))
    return found


def dial_lines(session, since=0):
    return [line for line in session.received_since(since) if line.startswith("ATDT")]


class StrictModem(unittest.TestCase):
    def test_a_refused_dial_line_is_resent_in_the_strict_form_and_kept(self):
        with fs.FaultSession(files=fs.data_files(), modem_options=STRICT) as s:
            s.wait_until_initialised(0)
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            full, strict = dial_lines(s)
            self.assertRegex(full, FULL_DIAL)
            self.assertRegex(strict, STRICT_DIAL)
            # The same message without ':' and without the command after ';'.
            self.assertEqual(strict, full.replace(":", "").replace(";H0", ";"))
            self.assertEqual(answers(s, FULL_DIAL), [(full, r"4\r")])
            self.assertEqual(answers(s, STRICT_DIAL), [(strict, r"0\r")])
            s.wait_for_line_since(s.received_lines().index(strict), "ATH")
            self.assertTrue(s.file_lines("TL_LOG.DAT")[0].endswith("\tSimulation Completed     "))

            # From now on the strict form goes out at once.
            s.wait_until(lambda: s.last_entry().endswith("Waiting"), 10, "a new Waiting entry")
            mark = s.mark()
            s.keys("F5")
            s.wait_until(lambda: s.file_text("TL_LOG.DAT").count("Simulation Completed     \r\n") == 2, 40,
                         "the second test call to be logged")
            self.assertEqual(len(dial_lines(s, mark)), 1, dial_lines(s, mark))
            self.assertRegex(dial_lines(s, mark)[0], STRICT_DIAL)
            self.assertTrue(s.file_lines("TL_LOG.DAT")[1].endswith("\tSimulation Completed     "))

    def test_a_strict_line_refused_too_is_a_failure_that_is_retried(self):
        files = fs.data_files(fs.settings_lines(ONE_QUICK_RETRY))
        with fs.FaultSession(files=files, modem_options=LENIENT) as s:
            s.wait_until_initialised(0)
            self.assertTrue(s.modem_command("result 4 4").startswith("ok"))
            s.keys("F5")
            s.wait_for_text("Modem Refused Dial Line", timeout=40)
            s.wait_for_text("Waiting to Re-Dial")
            s.wait_for_text("Simulation Completed", timeout=40)
            full, strict, retried = dial_lines(s)
            self.assertRegex(full, FULL_DIAL)
            self.assertRegex(strict, STRICT_DIAL)
            self.assertEqual(retried, strict, "the retry keeps the strict form")
            log = s.file_lines("TL_LOG.DAT")
            self.assertEqual(len(log), 2, log)
            self.assertTrue(log[0].endswith("\tModem Refused Dial Line  "), log)
            self.assertRegex(log[1], r"\t \*Retry\*\tSimulation Completed     $")

    def test_message_mode_four_with_a_number_never_dialled_is_no_success(self):
        settings = fs.settings_lines({**fs.QUICK_DIAL, **ONE_QUICK_RETRY})
        with fs.FaultSession(files=fs.data_files(settings), modem_options=LENIENT) as s:
            s.wait_until_initialised(0)
            s.modem_command("result 3")  # NO CARRIER to the number
            s.keys("F5")
            s.wait_for_text("Message Not Sent", timeout=40)
            s.wait_for_text("Simulation Completed", timeout=40)
            dials = dial_lines(s)
            self.assertEqual(dials[:2], [f"ATDT{fs.NUMBER};"] * 2, dials)
            self.assertEqual(len(dials), 3, "the digits only after the number was dialled")
            log = s.file_lines("TL_LOG.DAT")
            self.assertTrue(log[0].endswith("\tMessage Not Sent         "), log)

    def test_the_set_up_settings_reach_a_strict_modem_and_one_that_stops_at_s11(self):
        # Pause on, 4 seconds; caller ID switched on in the custom text.
        settings = fs.settings_lines({3: "1,2,2,2", 4: '"3",4,"7","4815093/517/384"', 7: '2,"COM2:","X2","70","+VCID=1"'})
        for options in (STRICT, ["--stop-at-s11", "--instant"]):
            with self.subTest(options), fs.FaultSession(files=fs.data_files(settings), modem_options=options) as s:
                s.wait_until_initialised(0)
                s.wait_until(lambda: len(s.received_lines()) >= 3, 10, "the second set-up line")
                self.assertEqual(s.received_lines()[1:], ["ATV0E0X2M1L1S7=15S11=70", "AT+VCID=1;S8=4"])
                s.wait_for_text("Waiting")
                self.assertEqual(s.modem_command("register 8"), "ok S8=4")
                self.assertIn(", +VCID=1", s.modem_command("status"))
                self.assertNotIn("rejected", s.flat_screen())

    def test_a_rejected_set_up_line_is_named_and_the_main_screen_comes(self):
        settings = fs.settings_lines({7: '2,"COM2:","X2","70","+VCID=7"'})
        with fs.FaultSession(files=fs.data_files(settings), modem_options=LENIENT) as s:
            s.wait_until_initialised(0)
            screen = s.wait_for_flat_text('Modem rejected the set-up line: it answered "4" to AT+VCID=7, not "0"')
            self.assertIn("Waiting", screen)

    def test_message_mode_four_calls_a_strict_modem_once(self):
        settings = fs.settings_lines(fs.QUICK_DIAL)
        with fs.FaultSession(files=fs.data_files(settings), modem_options=STRICT) as s:
            s.wait_until_initialised(0)
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            dials = dial_lines(s)
            # The digits refused for their ':' go out strictly in the same call.
            self.assertEqual(dials[0], f"ATDT{fs.NUMBER};")
            self.assertEqual(len(dials), 3, dials)
            self.assertIn(":", dials[1])
            self.assertEqual(dials[2], dials[1].replace(":", ""))
            s.wait_for_line_since(s.received_lines().index(dials[2]), "ATH")


if __name__ == "__main__":
    harness.main()
