"""What the fault tests of unattended operation share: data files built from
the default settings with a few changes, a session that can start the
program again in the same directory (after a kill) and measure the running
process (CPU time, resident memory), the modem dialogue counted from a mark,
and scenarios run side by side so that their long waits overlap.

Only the Python standard library is used.
"""

import os
import re
import subprocess
import threading
import time
import unittest

import harness

DEFAULT_SETTINGS = ['"1200","N","8","1"', '"45","1","5","15"', "1,2,2,1", '"3",3,"7","4815093/517/384"',
                    '2,1,"TL_LOG.DAT",1,2', "0,0,1,2,0", '2,"COM2:","X2","70",""', "1,40,25,6,2",
                    "3,30,2,11", "6,2,1,3"]

NUMBER = "5551234"
PENDING = ".telomira.pending"
# Settings changes for cycles that take seconds instead of the wait for a
# quiet line: the message a second after dialing, S7 of 2 seconds.
QUICK_DIAL = {2: '"5","0","1","2"', 10: "6,2,1,4"}


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def settings_lines(changes=None):
    """The ten default lines with a 5-second begin-dial delay and a clean
    last exit; changes maps a line number (from 1) to its new text."""
    lines = list(DEFAULT_SETTINGS)
    lines[1] = '"5","0","5","15"'
    lines[5] = "0,0,1,2,1"
    for number, text in (changes or {}).items():
        lines[number - 1] = text
    return lines


def numbers_lines():
    """Entry 1 selected with NUMBER, the other four empty."""
    return ["2", f'"{NUMBER}"', '"' + "Pat".ljust(18) + '"'] + ["1", '""', '""'] * 4 + ["1"]


def reminders_lines(power_fail_message=None):
    """No reminders; the power-failure message on with these digits, if given."""
    lines = ["1", '""', '""'] * 6 + ["2"]
    if power_fail_message is not None:
        lines[15] = "2"
        lines[17] = f'"{power_fail_message.ljust(13)}"'
    return lines


def data_files(settings=None, numbers=None, reminders=None):
    files = {"TL_STNGS.dat": crlf(settings or settings_lines()),
             "TL_NMBRS.DAT": crlf(numbers or numbers_lines())}
    if reminders is not None:
        files["TL_RMNDR.DAT"] = crlf(reminders)
    return files


def run_quietly(*command):
    """Runs a tool of the machine (chattr, mount); True when it worked."""
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).returncode == 0


def clean_exit_flag(session):
    """The clean-exit mark: the last item of line 6 of the settings file."""
    return session.file_lines("TL_STNGS.dat")[5].rsplit(",", 1)[1]


def process_cpu_seconds(pid):
    """User plus system CPU time of the process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command name: state is field 3, utime 14 and stime 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise harness.HarnessError(f"no VmRSS for process {pid}")


def temporary_files(directory):
    """What a save leaves behind when it is cut short: the hidden temporaries."""
    return sorted(name for name in os.listdir(directory) if re.match(r"\.TL_.*\.[A-Za-z0-9]{6}$", name))


def call_is_paged(session, mark):
    """Two rings after the mark lead to a dial line (the begin-dial delay is
    5 seconds), answered in full."""
    session.modem_command("ring 2")
    session.wait_for_line_since(mark, "ATDT" + NUMBER, timeout=45)
    session.wait_for_text("Call Sent Successfully", timeout=40)


def ring_until_page_waits(session):
    """After the start, two rings, until the page waits in the pending file
    for its begin-dial delay; returns when that was seen (time.monotonic)."""
    session.wait_until_initialised(0)
    session.modem_command("ring 2")
    session.wait_until(lambda: "attempt waiting to dial" in session.file_text(PENDING), 30,
                       "the page in the pending file")
    return time.monotonic()


class FaultSession(harness.Session):
    """A session whose program can be killed and started again in the same
    directory, on the same emulated modem."""

    def __init__(self, *args, command=None, **kwargs):
        """command: builds the pane's shell command from the default one."""
        super().__init__(*args, **kwargs)
        self.command = command

    def program_command(self):
        default = super().program_command()
        return self.command(default) if self.command else default

    def relaunch(self, replace_pane=False):
        """Starts the program again in the pane after it has ended; with
        replace_pane, in place of what still runs there (the shell that
        started the program)."""
        if not replace_pane:
            self.wait_for_exit(timeout=10)
        kill = ["-k"] if replace_pane else []
        self.tmux("respawn-pane", *kill, "-t", "e2e", "-c", self.dir, self.program_command())
        self.program_pid = int(self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip())

    def kill_program(self, signal_number):
        os.kill(self.program_pid, signal_number)

    # ---- the modem dialogue ---------------------------------------------

    def received_lines(self):
        """What the modem has received so far, one entry per line."""
        return [line.split(" <- ", 1)[1] for line in self.file_text("modem.log").splitlines() if " <- " in line]

    def modem_log(self):
        """(tag, text) of the emulator's log in order: "<-" a line it took,
        "<~" a line it passed on to the far end in a data connection, "->"
        what it sent."""
        entries = []
        for line in self.file_text("modem.log").splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] in ("<-", "<~", "->"):
                entries.append((parts[1], parts[2]))
        return entries

    def mark(self):
        return len(self.received_lines())

    def received_since(self, mark):
        return self.received_lines()[mark:]

    def wait_for_line_since(self, mark, text, timeout=15):
        """Waits until a line holding text arrives after the mark; returns it."""
        found = []

        def arrived():
            found[:] = [line for line in self.received_since(mark) if text in line]
            return bool(found)
        self.wait_until(arrived, timeout, f"the modem to receive {text!r}")
        return found[0]

    def wait_until_initialised(self, mark, timeout=30):
        """The initialisation line after the mark, then the "Waiting" entry."""
        self.wait_for_line_since(mark, "ATV0E0", timeout)
        self.wait_until(lambda: self.last_entry().endswith("Waiting"), timeout, "a new Waiting entry")

    def wait_until_mark_cleared(self, timeout=10):
        """The power-failure test has acted on a clean last exit: the mark is 0."""
        self.wait_until(lambda: clean_exit_flag(self) == "0", timeout, "the clean-exit mark to be cleared")

    def flat_screen(self):
        """The screen as one text of 25 rows of 80 columns, so that a text
        the program wrapped at the right edge is found whole."""
        return "".join(row.ljust(80) for row in self.screen().split("\n")[:25])

    def wait_for_flat_text(self, text, timeout=15):
        """Waits until the screen, read as one text, holds text; returns it."""
        seen = [""]

        def shown():
            seen[0] = self.flat_screen()
            return text in seen[0]
        try:
            self.wait_until(shown, timeout, f"{text!r} on the screen")
        except harness.HarnessError as problem:
            raise harness.HarnessError(f"{problem}\n---- screen ----\n{self.screen()}") from None
        return seen[0]

    def last_entry(self):
        """The lowest non-blank line of the status entries (rows 8 to 24)."""
        rows = self.screen().split("\n")[7:24]
        filled = [row.rstrip() for row in rows if row.strip()]
        return filled[-1] if filled else ""

    # ---- the process ------------------------------------------------------

    def cpu_share(self, seconds):
        """CPU time of the program over the next seconds, as a share of them."""
        start_cpu, start = process_cpu_seconds(self.program_pid), time.monotonic()
        time.sleep(seconds)
        return (process_cpu_seconds(self.program_pid) - start_cpu) / (time.monotonic() - start)


class SideBySide:
    """Scenarios that spend most of their time waiting for the program's
    time limits run at the same time, each with a session of its own, so
    that the file takes as long as its longest scenario. A test method asks
    for the outcome of its scenario and sees its failure. All scenarios of a
    file start together, also when only one of its tests is asked for."""

    def __init__(self, scenarios):
        """scenarios: name -> function taking a TestCase for its checks."""
        self.failures = {}
        self.threads = {name: threading.Thread(target=self.run, args=(name, scenario))
                        for name, scenario in scenarios.items()}
        for thread in self.threads.values():
            thread.start()

    def run(self, name, scenario):
        try:
            scenario(unittest.TestCase())
        except BaseException as problem:  # handed to the test method by outcome()
            self.failures[name] = problem

    def outcome(self, name):
        """Waits for the scenario and raises its failure, if it had one."""
        self.threads[name].join()
        if name in self.failures:
            raise self.failures[name]
