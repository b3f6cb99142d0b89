"""The real program's life in the system log (--syslog), seen through a
syslog datagram socket that the test makes and names in
TELOMIRA_SYSLOG_SOCKET: started with its directory and device, the modem off
line with its reason and back, ended with the exit status, and a start
refused before the run; each one datagram as syslog(3) writes it, facility
daemon, ident telomira."""

import os
import re
import shlex
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from call_test import data_files  # noqa: E402


class SyslogSession(harness.Session):
    """A session whose program writes its system log to the test's socket."""

    def start_telomira(self):
        self.syslog_path = os.path.join(self.dir, "syslog")
        self.syslog = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.syslog.bind(self.syslog_path)
        self.syslog.setblocking(False)
        self.lines = []
        super().start_telomira()

    def program_command(self):
        return super().program_command().replace(
            "exec env ", f"exec env TELOMIRA_SYSLOG_SOCKET={shlex.quote(self.syslog_path)} ", 1)

    def close(self):
        super().close()
        if getattr(self, "syslog", None):
            self.syslog.close()

    def take_lines(self):
        while True:
            try:
                self.lines.append(self.syslog.recv(4096).decode())
            except BlockingIOError:
                return self.lines

    def wait_for_line(self, pattern, timeout=20):
        """The first datagram whose message matches the pattern."""
        def found():
            return next((line for line in self.take_lines()
                         if re.search(r"telomira\[\d+\]: " + pattern, line)), None)
        self.wait_until(lambda: found() is not None, timeout, f"a system log line {pattern!r}")
        return found()


class SystemLog(unittest.TestCase):
    def test_started_off_line_back_and_ended_reach_the_log(self):
        with SyslogSession(args=("FAST", "--syslog"), files=data_files()) as s:
            s.wait_for_text("Waiting")
            directory = re.escape(os.path.realpath(s.dir))
            started = s.wait_for_line(rf"started in {directory}, modem on ")
            self.assertRegex(started, r"^<30>[A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d telomira\[\d+\]: ")
            self.assertTrue(started.endswith((s.link, s.slave_path)), started)

            s.modem_command("lose")
            off_line = s.wait_for_line("modem off line: Modem failure: ")
            self.assertTrue(off_line.startswith("<28>"), off_line)
            self.assertTrue(s.wait_for_line("not watching the line: off line: ").startswith("<28>"), "a warning")
            s.modem_command("back")
            s.wait_for_line("modem back on line$", timeout=60)

            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            s.wait_for_line("ended: exit status 0$")
            messages = [line.split("]: ", 1)[1] for line in s.take_lines()]
            # The outage is also the line not watched, and watched again.
            self.assertEqual(len(messages), 6, messages)
            self.assertTrue(messages[2].startswith("not watching the line: off line: Modem failure: "), messages)
            self.assertEqual(messages[3], "modem back on line")
            self.assertRegex(messages[4], r"^watching the line again, after \d+ seconds?$")
            self.assertEqual(messages[5], "ended: exit status 0")

    def test_a_start_refused_before_the_run_says_why(self):
        with SyslogSession(args=("FAST", "--syslog", "--dir", "no-such-directory"), files=data_files()) as s:
            self.assertEqual(s.wait_for_exit_status(), 1)
            refused = s.wait_for_line("not started: .*no-such-directory")
            self.assertTrue(refused.startswith("<27>"), refused)


if __name__ == "__main__":
    harness.main()
