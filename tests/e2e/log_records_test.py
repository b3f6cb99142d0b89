"""The call log of the real program holds one record of five fields on each
line. A run that ends while a call waits for its result (here SIGTERM during
the begin-dial delay) leaves that call's line open; the first write of the
next run ends it, with the result empty, before its own record. A line left
open because the log was switched off is ended before the next call's
record, which carries that call's own fields.

The two cases run side by side."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

MESSAGE = "911"
# A begin-dial delay of 30 seconds, time to act while a call waits; the
# message a second after dialing and S7 of 2 seconds, so a page is quick.
SLOW_START = {2: '"30","0","1","2"', 10: "6,2,1,4"}
OFF_LINE = "Modem off line??? - Reinitializing"
DATE, TIME = r"\d\d-\d\d-\d{4}", r"\d\d:\d\d"


def call_waits_to_dial(session):
    """Two rings; returns once the call's open line is in the log."""
    session.modem_command("ring 2")
    session.wait_for_text("Waiting to Dial", timeout=30)
    session.wait_until(lambda: session.file_text("TL_LOG.DAT").endswith("\t"), 10, "the open line of the call")


def switch_log(session, to):
    """F3, F3 in the log file menu, then ESC back to the main screen."""
    session.keys("F3")
    session.wait_for_text("Main Menu")
    session.keys("F3")
    session.wait_until(lambda: session.screen().split("\n")[0].rstrip().endswith(to), 10, f"the log switched {to}")
    session.keys("Escape")
    session.wait_until(lambda: "Main Menu" not in session.screen(), 10, "the main screen")


def records(t, session, count):
    """Waits for the log to hold count whole lines; returns them."""
    session.wait_until(lambda: session.file_text("TL_LOG.DAT").endswith("\r\n")
                       and len(session.file_lines("TL_LOG.DAT")) == count, 20, f"{count} lines in the log")
    lines = session.file_lines("TL_LOG.DAT")
    for line in lines:
        t.assertEqual(len(line.split("\t")), 5, repr(line))
    return lines


def ended_while_waiting_to_dial(t):
    files = fs.data_files(fs.settings_lines(SLOW_START), reminders=fs.reminders_lines(MESSAGE))
    with fs.FaultSession(files=files) as s:
        s.wait_until_initialised(0)
        s.wait_until_mark_cleared()
        call_waits_to_dial(s)
        s.kill_program(signal.SIGTERM)
        mark = s.mark()
        s.relaunch()
        # The power-failure page is the next run's first record.
        s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=30)
        s.wait_for_text("Call Sent Successfully", timeout=40)
        lines = records(t, s, 2)
        t.assertRegex(lines[0], rf"^{DATE}\t 1 \t{TIME}\t 2 \t$")
        t.assertRegex(lines[1], rf"^{DATE}\tN/A\t{TIME}\tPwr Fail\tCall Sent Successfully   $")


def switched_off_while_waiting(t):
    with fs.FaultSession(files=fs.data_files(fs.settings_lines(SLOW_START))) as s:
        s.wait_until_initialised(0)
        call_waits_to_dial(s)
        switch_log(s, "OFF")
        # Call 1 is paged while the log is off: its result is not written.
        s.wait_for_text("Call Sent Successfully", timeout=60)
        switch_log(s, "ON")
        # Call 2 meets a modem gone away while its rings are counted.
        s.modem_command("ring 4")
        s.wait_for_text("Checking")
        s.modem_command("lose")
        s.wait_for_flat_text(OFF_LINE, timeout=20)
        lines = records(t, s, 2)
        t.assertRegex(lines[0], rf"^{DATE}\t 1 \t{TIME}\t 2 \t$")
        t.assertRegex(lines[1], rf"^{DATE}\t 2 \t{TIME}\t -?\d+ \tModem off Line \?\?\? - Reinitializing$")
        s.modem_command("back")


class LogRecords(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({"ended": ended_while_waiting_to_dial, "off": switched_off_while_waiting})

    def test_a_run_ended_while_a_call_waits_leaves_a_line_the_next_run_ends(self):
        self.runs.outcome("ended")

    def test_a_line_left_open_by_the_switched_off_log_is_ended_before_the_next_record(self):
        self.runs.outcome("off")


if __name__ == "__main__":
    harness.main()
