"""End-to-end harness: the real telomira binary in a private tmux server.

A Session makes a fresh temporary directory, starts telomira-modemsim there
(with a link to its pseudo-terminal, a control socket and a log), starts
telomira in an 80x25 tmux pane with TELOMIRA_COM2 pointing at the link,
types keys, reads the screen and waits for texts. Everything it started is
stopped and removed on the way out, also when a test fails; set
TELOMIRA_E2E_KEEP=1 to keep the directory for a look afterwards.

Only the Python standard library is used.
"""

import argparse
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

SKIP_STATUS = 77  # ctest's SKIP_RETURN_CODE for a machine without tmux

# tmux names for the keys the program reads as extended keys.
KEYS = {f"F{n}": f"F{n}" for n in range(1, 11)}
KEYS.update({"Up": "Up", "Down": "Down", "Left": "Left", "Right": "Right",
             "Enter": "Enter", "Escape": "Escape", "Tab": "Tab",
             "Backspace": "BSpace", "Home": "Home", "End": "End",
             "Delete": "DC"})


class HarnessError(AssertionError):
    """A wait ran out or a helper process failed; carries what was seen."""


def binaries_from_command_line():
    """Parses --telomira and --modemsim; returns (paths, remaining argv)."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--telomira", required=True)
    parser.add_argument("--modemsim", required=True)
    known, rest = parser.parse_known_args()
    for path in (known.telomira, known.modemsim):
        if not os.access(path, os.X_OK):
            sys.exit(f"not an executable: {path}")
    return known, [sys.argv[0]] + rest


def main():
    """Runs the unittest cases of the calling module with the binaries given.
    A run whose every test was skipped (a tool the machine lacks) ends with
    the skip status."""
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed (scripts/install-deps.sh installs it)")
        sys.exit(SKIP_STATUS)
    paths, argv = binaries_from_command_line()
    Session.telomira_path = os.path.abspath(paths.telomira)
    Session.modemsim_path = os.path.abspath(paths.modemsim)
    result = unittest.main(module="__main__", argv=argv, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == 0:
        sys.exit(5)  # unittest's status for a run of no tests
    if len(result.skipped) == result.testsRun:
        for _, reason in result.skipped:
            print(f"SKIPPED: {reason}")
        sys.exit(SKIP_STATUS)
    sys.exit(0)


def wait_until(condition, timeout, what):
    """Polls the condition until it holds; a HarnessError after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        if condition():
            return
        if time.monotonic() >= end:
            raise HarnessError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.1)


class Session:
    telomira_path = None
    modemsim_path = None

    def __init__(self, args=("FAST",), modem_options=(), files=None, modem_at_start=True, term=None):
        """files: name -> text of data files to put in the directory first
        (a name may hold subdirectories, which are made); without
        modem_at_start the program starts with no device at its path, and
        the test starts the emulator (start_modem) when it likes; term: the
        TERM the program runs with instead of tmux's own."""
        self.args = list(args)
        self.term = term
        self.files = dict(files or {})
        self.modem_options = list(modem_options)
        self.modem_at_start = modem_at_start
        self.dir = None
        self.modem = None
        self.server = None
        self.program_pid = None
        self.slave_path = None

    # ---- life cycle ----------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.report_failure()
        self.close()
        return False

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="telomira-e2e-")
        self.link = os.path.join(self.dir, "modem")
        self.socket = os.path.join(self.dir, "modem.sock")
        self.log = os.path.join(self.dir, "modem.log")
        for name, text in self.files.items():
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            with open(self.path(name), "wb") as f:
                f.write(text.encode("latin-1"))
        if self.modem_at_start:
            self.start_modem()
        self.start_telomira()

    def start_modem(self):
        errors = open(os.path.join(self.dir, "modemsim.err"), "wb")
        self.modem = subprocess.Popen(
            [self.modemsim_path, "--link", self.link, "--control", self.socket,
             "--log", self.log, *self.modem_options],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        errors.close()
        ready, _, _ = select.select([self.modem.stdout], [], [], 10)
        first = self.modem.stdout.readline().decode(errors="replace").strip() if ready else ""
        if not first.startswith("/dev/"):
            raise HarnessError(f"telomira-modemsim did not start: {first!r} {self.file_text('modemsim.err')}")
        self.slave_path = first
        self.wait_until(lambda: os.path.exists(self.socket) and os.path.islink(self.link),
                        10, "the modem emulator's socket and link")

    def program_command(self):
        """The shell command that runs telomira on the emulated modem."""
        terminal = [f"TERM={shlex.quote(self.term)}"] if self.term else []
        return " ".join(["exec env", *terminal, f"TELOMIRA_COM2={shlex.quote(self.link)}",
                         shlex.quote(self.telomira_path), *map(shlex.quote, self.args)])

    def start_telomira(self):
        self.server = f"telomira-e2e-{os.getpid()}-{uuid.uuid4().hex[:8]}"
        command = self.program_command()
        # The status line is off before the session exists, so the pane is
        # 80x25 from the program's first look; a dead pane stays to be read.
        self.tmux("start-server", ";", "set", "-g", "status", "off", ";",
                  "set", "-g", "remain-on-exit", "on", ";",
                  "new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", self.dir, command)
        self.program_pid = int(self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip())

    def close(self):
        if self.server:
            try:
                if self.program_pid and self.program_ended():
                    self.program_pid = None  # gone already; its pid may be reused
            except HarnessError:
                pass
            subprocess.run(["tmux", "-L", self.server, "kill-server"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.server = None
        if self.program_pid:
            # The hang-up ends the program through its exit path, which still
            # writes its files: let it finish before the directory goes.
            self.stop_process(self.program_pid)
            self.program_pid = None
        if self.modem:
            if self.modem.poll() is None:
                self.modem.send_signal(signal.SIGTERM)
                try:
                    self.modem.wait(5)
                except subprocess.TimeoutExpired:
                    self.modem.kill()
                    self.modem.wait()
            self.modem.stdout.close()
            self.modem = None
        if self.dir:
            if os.environ.get("TELOMIRA_E2E_KEEP"):
                print(f"kept {self.dir}", file=sys.stderr)
            else:
                shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    @staticmethod
    def stop_process(pid, timeout=5):
        end = time.monotonic() + timeout
        try:
            while time.monotonic() < end:
                os.kill(pid, 0)
                time.sleep(0.05)
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def report_failure(self):
        try:
            print("---- screen ----", self.screen(), "---- modem log ----",
                  self.file_text("modem.log")[-3000:], sep="\n", file=sys.stderr)
        except Exception as problem:  # the report must not hide the failure
            print(f"(no report: {problem})", file=sys.stderr)

    # ---- tmux ----------------------------------------------------------

    def tmux(self, *args):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        done = subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null", *args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=20)
        if done.returncode != 0:
            raise HarnessError(f"tmux {' '.join(args)}: {done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def keys(self, *names):
        """Presses keys by name: F1..F10, Up, Down, Left, Right, Enter, Escape, Tab, Backspace ..."""
        for name in names:
            if name not in KEYS:
                raise ValueError(f"unknown key name {name!r}")
            self.tmux("send-keys", "-t", "e2e", KEYS[name])

    def type(self, text):
        """Types the characters literally."""
        if text:
            self.tmux("send-keys", "-t", "e2e", "-l", text)

    def screen(self):
        """The pane's 25 lines as text."""
        return self.tmux("capture-pane", "-p", "-t", "e2e")

    def program_ended(self):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{pane_dead}").strip() == "1"

    def exit_status(self):
        """The program's exit status (negative: the signal that ended it),
        or None while it runs. tmux does not always collect its child at
        once; until it does, the status is read from the zombie's /proc."""
        dead, status = self.tmux("display-message", "-p", "-t", "e2e",
                                 "#{pane_dead}:#{pane_dead_status}").strip().split(":", 1)
        if dead != "1":
            return None
        if status:
            return int(status)
        try:
            with open(f"/proc/{self.program_pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            return None
        if fields[0] != "Z":
            return None
        code = int(fields[-1])
        return code >> 8 if code & 0x7F == 0 else -(code & 0x7F)

    def wait_for_exit_status(self, timeout=15):
        """Waits for the program to end and returns its exit status."""
        self.wait_until(lambda: self.exit_status() is not None, timeout, "telomira's exit status")
        return self.exit_status()

    # ---- waiting ---------------------------------------------------------

    @staticmethod
    def wait_until(condition, timeout, what):
        wait_until(condition, timeout, what)

    def wait_for_text(self, text, timeout=15):
        """Waits until the screen shows the text; returns the screen."""
        seen = [""]

        def shown():
            seen[0] = self.screen()
            return text in seen[0]
        try:
            self.wait_until(shown, timeout, f"{text!r} on the screen")
        except HarnessError as problem:
            raise HarnessError(f"{problem}\n---- screen ----\n{seen[0]}") from None
        return seen[0]

    def wait_for_exit(self, timeout=15):
        self.wait_until(self.program_ended, timeout, "telomira to end")

    def wait_for_modem_line(self, text, timeout=15):
        """Waits until the emulator has received a line containing text."""
        def received():
            return any(" <- " in line and text in line for line in self.file_text("modem.log").splitlines())
        self.wait_until(received, timeout, f"the modem to receive {text!r}")

    # ---- the modem and the files -------------------------------------------

    def modem_command(self, command):
        """Sends a command to the emulator's control socket; returns its reply."""
        done = subprocess.run([self.modemsim_path, "--send", self.socket, command],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        reply = done.stdout.decode(errors="replace").strip()
        if done.returncode != 0:
            raise HarnessError(f"modem command {command!r}: {reply} {done.stderr.decode(errors='replace')}")
        return reply

    def path(self, name):
        return os.path.join(self.dir, name)

    def file_text(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def file_lines(self, name):
        """The lines of a data file (ended by CR LF), without their ends."""
        text = self.file_text(name)
        if text.endswith("\r\n"):
            text = text[:-2]
        return text.split("\r\n") if text else []

    def wait_for_file(self, name, timeout=15):
        self.wait_until(lambda: os.path.exists(self.path(name)), timeout, f"the file {name}")
