"""A box that boots without a real-time clock: the real program runs with
its wall clock in 1970 (libfaketime; the machine's monotonic and boot
clocks are left alone), a call rings and the program is killed in the
begin-dial delay; it starts again with the clock set right, months on.
The page is neither dropped as older than a day nor held until the wall
clock reaches its old due time: the machine ran on meanwhile, so the boot
clock tells how long ago the call was, and the page goes out at the end
of its own delay as " *Again*", with the time of call the clock said."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
DELAY_SECONDS = 20
SETTINGS = fs.settings_lines({2: f'"{DELAY_SECONDS}","0","1","2"', 10: "6,2,1,4"})
PENDING = fs.PENDING


class WallClockIn1970:
    """The pane's command with the wall clock starting at 1970-01-01 00:00
    while `on`; the sanitizers are told that the library comes first."""

    def __init__(self):
        self.on = True

    def __call__(self, default):
        if not self.on:
            return default
        asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
        fake = [f"LD_PRELOAD={FAKETIME}", "'FAKETIME=@1970-01-01 00:00:00'", "FAKETIME_DONT_FAKE_MONOTONIC=1",
                f"ASAN_OPTIONS={asan}"]
        return default.replace("exec env", "exec env " + " ".join(fake), 1)


@unittest.skipUnless(os.path.exists(FAKETIME), "libfaketime is not installed")
class ClockStep(unittest.TestCase):
    def test_a_page_rung_in_1970_is_sent_after_the_clock_was_set_right(self):
        clock = WallClockIn1970()
        with fs.FaultSession(files=fs.data_files(SETTINGS), command=clock) as s:
            counted = fs.ring_until_page_waits(s)
            t = self
            t.assertIn("\nwritten 1970-01-01T", s.file_text(PENDING))

            s.kill_program(signal.SIGKILL)
            s.wait_for_exit(timeout=10)
            clock.on = False
            mark = s.mark()
            s.relaunch()
            s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=DELAY_SECONDS + 30)
            elapsed = time.monotonic() - counted
            # At the end of its own delay, not at once and not held.
            t.assertGreaterEqual(elapsed, DELAY_SECONDS - 1)
            t.assertLess(elapsed, DELAY_SECONDS + 15)
            # The call's own message, with the time of call the clock said.
            message = s.wait_for_line_since(mark, "*2#", timeout=30)
            t.assertRegex(message, r"^ATDT1\*00:0\d\*2#$")
            screen = s.wait_for_text("Call Sent Successfully", timeout=40)
            t.assertIn("*Again*", screen)
            t.assertNotIn("Over 24 Hours", screen)
            t.assertNotIn("its age cannot be told", s.flat_screen())
            log = s.file_lines("TL_LOG.DAT")
            t.assertEqual(len(log), 2, log)
            t.assertRegex(log[0], r"^01-01-1970\t 1 \t00:0\d\t 2 \t$")
            t.assertRegex(log[1], r"^\d\d-\d\d-20\d\d\t 1 \t\d\d:\d\d\t \*Again\*\tCall Sent Successfully   $")


if __name__ == "__main__":
    harness.main()
