"""The real program on a terminal that stops reading (a stalled remote
session, a console held by flow control): the program runs on a
pseudo-terminal of the test's own, whose output the test stops reading.
Keys keep coming and the screen keeps changing far beyond what the
terminal can hold, and a call on the line is still paged; once the terminal
reads again it gets the newest picture. A stop request while the terminal
takes nothing still ends the program."""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

F2, ESCAPE = b"\x1bOQ", b"\x1b"  # as xterm sends them
# A key a little later than the escape delay, so that each menu is painted.
KEY_GAP = 0.05


class TerminalModel:
    """What an 80x25 xterm shows for the bytes it was sent: text at the
    cursor, cursor moves and clearing; colours and modes are passed over."""

    SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78]")

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row = self.column = 0
        self.pending = b""

    def feed(self, data):
        data = self.pending + data
        at = 0
        while at < len(data):
            if data[at] == 0x1b:
                match = self.SEQUENCE.match(data, at)
                if match is None:
                    if len(data) - at < 32:  # the rest of it has not come yet
                        break
                    at += 1
                    continue
                self.control(match.group())
                at = match.end()
                continue
            end = at + 1
            while end < len(data) and data[end] & 0xC0 == 0x80:
                end += 1
            if end == len(data) and data[at] >= 0xC0 and len(data) - at < 4:
                break  # a character cut in the middle
            self.text(data[at:end].decode("utf-8", errors="replace"))
            at = end
        self.pending = data[at:]

    def control(self, sequence):
        if sequence.endswith(b"H") and sequence.startswith(b"\x1b["):
            parts = (sequence[2:-1].split(b";") + [b"", b""])[:2]
            self.row = min(int(parts[0] or 1), 25) - 1
            self.column = min(int(parts[1] or 1), 80) - 1
        elif sequence in (b"\x1b[2J", b"\x1b[J"):
            self.rows = [[" "] * 80 for _ in range(25)]

    def text(self, character):
        if character == "\r":
            self.column = 0
        elif character == "\n":
            self.row = min(self.row + 1, 24)
        elif character >= " ":
            if self.column >= 80:
                self.row, self.column = min(self.row + 1, 24), 0
            self.rows[self.row][self.column] = character
            self.column += 1

    def screen(self):
        return "\n".join("".join(row) for row in self.rows)


class PtySession(fs.FaultSession):
    """A session whose program runs on a pseudo-terminal that the test reads
    only when it says so, instead of in tmux."""

    def start_telomira(self):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   TELOMIRA_COM2=self.link)
        self.process = subprocess.Popen([self.telomira_path, *self.args], cwd=self.dir, env=env,
                                        stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        self.program_pid = self.process.pid
        self.terminal = TerminalModel()

    def close(self):
        if getattr(self, "process", None) is not None:
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGTERM)
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.program_pid = None
            self.process = None
            os.close(self.master)
        super().close()

    def report_failure(self):
        print("---- terminal ----", self.terminal.screen(), "---- modem log ----",
              self.file_text("modem.log")[-3000:], sep="\n", file=sys.stderr)

    def read_output(self):
        """Takes what the program wrote so far."""
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the program has ended
                return
            if not chunk:
                return
            self.terminal.feed(chunk)

    def wait_for_output(self, text, timeout=15):
        """Reads the terminal until it shows the text."""
        def shown():
            self.read_output()
            return text in self.terminal.screen()
        self.wait_until(shown, timeout, f"{text!r} on the terminal")

    def written(self):
        """Bytes the program has written so far (to the terminal, idle as
        the modem and the files are meanwhile)."""
        with open(f"/proc/{self.program_pid}/io") as io:
            return int(next(line for line in io if line.startswith("wchar:")).split()[1])

    def stall(self):
        """Stops reading and opens and closes the settings menu until the
        terminal takes no more: a round of menus leaves the bytes written
        where they were."""
        def full():
            before = self.written()
            for _ in range(5):
                os.write(self.master, F2)
                time.sleep(KEY_GAP)  # paces the typing; nothing waits on it
                os.write(self.master, ESCAPE)
                time.sleep(KEY_GAP)
            return self.written() == before
        self.wait_until(full, 60, "the terminal to take no more")


def on_the_main_screen(session):
    session.wait_for_modem_line("ATV0E0")
    session.wait_for_output("Waiting")


class StalledTerminal(unittest.TestCase):
    def test_a_call_is_paged_while_the_terminal_reads_nothing(self):
        with PtySession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
            on_the_main_screen(s)
            s.stall()
            # From here on the test reads nothing until the page is logged.
            mark = s.mark()
            s.modem_command("ring 2")
            s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=40)
            s.wait_until(lambda: "Call Sent Successfully" in s.file_text("TL_LOG.DAT"), 30, "the page to be logged")
            # Reading again, the terminal is brought up to the newest picture.
            s.wait_for_output("Call Sent Successfully", timeout=30)
            s.wait_for_output("F1-About")

    def test_sigterm_ends_the_program_while_the_terminal_reads_nothing(self):
        with PtySession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
            on_the_main_screen(s)
            s.stall()
            s.kill_program(signal.SIGTERM)
            s.process.wait(15)
            self.assertEqual(s.process.returncode, 128 + signal.SIGTERM)


if __name__ == "__main__":
    harness.main()
