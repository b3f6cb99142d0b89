"""A page waiting in the begin-dial delay survives a SIGKILL of the real
program (as it survives a power cut): the next start finds it in
.telomira.pending, sends it once more as " *Again*" with its own call
number once the rest of its delay has passed, and empties the file."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

DELAY_SECONDS = 20
# A begin-dial delay long enough to kill the program in it; the message a
# second after dialing ("ATDTnumber;" then the digits) and S7 of 2 seconds,
# as in the other fault tests.
SETTINGS = fs.settings_lines({2: f'"{DELAY_SECONDS}","0","1","2"', 10: "6,2,1,4"})
PENDING = fs.PENDING


class PendingPage(unittest.TestCase):
    def test_a_page_killed_in_its_delay_is_sent_after_the_restart(self):
        with fs.FaultSession(files=fs.data_files(SETTINGS)) as s:
            counted = fs.ring_until_page_waits(s)
            t = self
            t.assertIn("\ncall 1\n", s.file_text(PENDING))
            t.assertIn(f"\ndial 1 {fs.NUMBER}\n", s.file_text(PENDING))

            s.kill_program(signal.SIGKILL)
            s.wait_for_exit(timeout=10)
            t.assertEqual([line for line in s.received_lines() if line.startswith("ATDT")], [],
                          "killed before its dial")
            mark = s.mark()
            s.relaunch()
            dial = s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=DELAY_SECONDS + 30)
            # Not before the rest of the delay, counted from the call (the
            # file's moments are whole seconds).
            t.assertGreaterEqual(time.monotonic() - counted, DELAY_SECONDS - 1)
            # The call's own message: its number 1 and its 2 rings.
            message = s.wait_for_line_since(mark, "*2#", timeout=30)
            t.assertRegex(message, r"^ATDT1\*\d\d:\d\d\*2#$")
            screen = s.wait_for_text("Call Sent Successfully", timeout=40)
            t.assertIn("*Again*", screen)
            t.assertIn("Waiting since the last run: call 1", screen)
            log = s.file_lines("TL_LOG.DAT")
            t.assertEqual(len(log), 2, log)
            t.assertRegex(log[0], r"^\d\d-\d\d-\d{4}\t 1 \t\d\d:\d\d\t 2 \t$")
            t.assertRegex(log[1], r"^\d\d-\d\d-\d{4}\t 1 \t\d\d:\d\d\t \*Again\*\tCall Sent Successfully   $")
            s.wait_until(lambda: s.file_text(PENDING) == "", 10, "the pending file emptied")
            t.assertEqual([line for line in s.received_since(mark) if line.startswith("ATDT" + fs.NUMBER)], [dial],
                          "sent once")


if __name__ == "__main__":
    harness.main()
