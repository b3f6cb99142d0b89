"""telomira-modemsim started with '&' from an interactive shell: it shares
the shell's terminal as a background job. Typing into the terminal must not
stop it, nor its own output (the terminal set to stop background writers),
and a line typed while it is in the background is still its command once it
is brought to the foreground.

The shell is played by a small session leader that holds the terminal,
starts the emulator in a process group of its own and, when asked, gives it
the terminal (as the shell's fg does). No tmux needed.
"""

import os
import select
import signal
import subprocess
import sys
import shutil
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# The shell: its stdin takes "fg"; it prints the emulator's pid, then "fg
# done" after handing over the terminal, and ends when the emulator has.
SHELL = r"""
import os, subprocess, sys
terminal = int(sys.argv[1])
job = subprocess.Popen(sys.argv[2:], stdin=terminal, stdout=terminal, stderr=terminal,
                       process_group=0)
print(job.pid, flush=True)
for line in sys.stdin:
    if line.strip() == "fg":
        os.tcsetpgrp(terminal, job.pid)
        print("fg done", flush=True)
job.wait()
"""


def take_terminal(fd):
    def prepare():
        os.setsid()
        import fcntl
        fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
    return prepare


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class BackgroundJob(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="telomira-modemsim-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.master, self.slave = os.openpty()
        self.addCleanup(os.close, self.master)
        self.addCleanup(os.close, self.slave)
        modes = termios.tcgetattr(self.slave)
        modes[3] = (modes[3] | termios.TOSTOP) & ~termios.ECHO
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        self.socket = os.path.join(self.dir, "modem.sock")
        self.link = os.path.join(self.dir, "modem")
        self.output = b""
        self.shell = subprocess.Popen(
            [sys.executable, "-c", SHELL, str(self.slave), harness.Session.modemsim_path,
             "--link", self.link, "--control", self.socket, "--log", os.path.join(self.dir, "modem.log")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, pass_fds=(self.slave,),
            preexec_fn=take_terminal(self.slave))
        self.addCleanup(self.stop)
        self.job = int(self.shell.stdout.readline())

    def stop(self):
        try:
            os.kill(self.job, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.shell.stdin.close()
        try:
            self.shell.wait(10)
        except subprocess.TimeoutExpired:
            for pid in (self.job, self.shell.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.shell.wait()
        self.shell.stdout.close()

    def wait_until(self, condition, timeout, what):
        try:
            harness.wait_until(condition, timeout, what)
        except harness.HarnessError as problem:
            raise harness.HarnessError(f"{problem}; terminal output {self.output!r}") from None

    def terminal_shows(self, text):
        """Collects what reached the terminal so far; True once it holds text."""
        while select.select([self.master], [], [], 0)[0]:
            self.output += os.read(self.master, 4096)
        return text in self.output.decode(errors="replace")

    def control(self, command):
        done = subprocess.run([harness.Session.modemsim_path, "--send", self.socket, command],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        return done.stdout.decode().strip()

    def test_typing_in_the_shell_does_not_stop_it(self):
        self.wait_until(lambda: os.path.exists(self.socket) and os.path.islink(self.link), 10,
                        "the emulator's socket and link")
        # Its first line reached the terminal although it is a background job.
        self.wait_until(lambda: self.terminal_shows(os.readlink(self.link) + "\r\n"), 10,
                        "the pty path on the terminal")
        self.assertNotEqual(os.tcgetpgrp(self.master), os.getpgid(self.job))

        os.write(self.master, b"ring 2\n")  # typed into the shell's terminal
        for _ in range(2):
            self.assertTrue(self.control("status").startswith("ok /dev/"))
            self.assertNotEqual(process_state(self.job), "T")

        # Brought to the foreground it takes the line typed meanwhile.
        self.shell.stdin.write(b"fg\n")
        self.shell.stdin.flush()
        self.assertEqual(self.shell.stdout.readline(), b"fg done\n")
        self.wait_until(lambda: self.terminal_shows("ok ringing 2\r\n"), 10, "the reply to the typed command")


def main():
    paths, argv = harness.binaries_from_command_line()
    harness.Session.modemsim_path = os.path.abspath(paths.modemsim)
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
