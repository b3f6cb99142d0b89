"""A page waiting in the begin-dial delay survives a SIGKILL of the real
program (as it survives a power cut): the next start finds it in
.telomira.pending, sends it once more as " *Again*" with its own call
number once the rest of its delay has passed, and empties the file.
`telomira --status` shows the page waiting from the start of the new run,
and the last run's call until this run has one."""

import os
import signal
import subprocess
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
            # Before its dial: the page and the call of the last run.
            def status():
                done = subprocess.run([harness.Session.telomira_path, "--status", "--dir", s.dir], timeout=20,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
                return dict(line.split(": ", 1) for line in done.stdout.decode().splitlines())
            # Never "none": "not read yet" until the file is read, then the page.
            seen = []
            def told():
                seen.append(status())
                return seen[-1].get("pid") == str(s.program_pid) and seen[-1]["pages waiting"].startswith("1:")
            s.wait_until(told, 20, "the new run's status")
            t.assertNotIn("none", [lines.get("pages waiting") for lines in seen if lines.get("pid") == str(s.program_pid)])
            lines = seen[-1]
            t.assertEqual([line for line in s.received_since(mark) if line.startswith("ATDT")], [], "not dialled yet")
            t.assertRegex(lines["pages waiting"], rf"^1: call 1, to dial {fs.NUMBER}, \S.*, due \S+$")
            t.assertRegex(lines["last call"], r"^\S+ call 1, 2 rings \(last run\)$")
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
