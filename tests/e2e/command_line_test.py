"""The command line of the real binary: --help and --version answer and
touch neither the terminal nor any file, a line it does not understand or a
--dir it cannot use is refused on standard error with nothing touched, and
--dir keeps the data files and the call log in the directory given."""

import fcntl
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

USAGE = "Usage: telomira [OPTION]... [FAST]\n"


def snapshot(directory):
    """Every name under the directory with its size and modification time."""
    seen = {}
    for root, dirs, files in os.walk(directory):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            seen[os.path.relpath(path, directory)] = (info.st_size, info.st_mtime_ns)
    return seen


def run_with_pipes(arguments, directory):
    """Runs telomira with standard input from /dev/null and its output in
    pipes; returns (status, stdout, stderr)."""
    done = subprocess.run([harness.Session.telomira_path, *arguments], cwd=directory,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(os.environ, TERM="xterm-256color"), timeout=20)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def run_on_terminal(arguments, directory):
    """Runs telomira with a new pseudo-terminal as its controlling terminal
    and standard input, output and error; returns (status, every byte it
    wrote to the terminal, the terminal's modes before, after)."""
    master, slave = pty.openpty()
    try:
        before = termios.tcgetattr(slave)

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        child = subprocess.Popen([harness.Session.telomira_path, *arguments], cwd=directory,
                                 stdin=slave, stdout=slave, stderr=slave, preexec_fn=take_terminal,
                                 env=dict(os.environ, TERM="xterm-256color"))
        try:
            status = child.wait(20)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        after = termios.tcgetattr(slave)
        os.close(slave)
        slave = None
        output = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the terminal has no other side any more
                break
            if not chunk:
                break
            output += chunk
        return status, output, before, after
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)


def check_terminal_left_alone(test, arguments, directory):
    """On a terminal the program writes what it writes to pipes (one of
    standard output and error), its line ends turned into CR LF by the
    terminal, and nothing else: no screen set-up, no colour, no cursor
    movement. The terminal's modes and the directory stay as they were."""
    files = snapshot(directory)
    status, out, err = run_with_pipes(arguments, directory)
    shown, output, before, after = run_on_terminal(arguments, directory)
    test.assertEqual(shown, status)
    test.assertEqual(output.decode(), (out + err).replace("\n", "\r\n"))
    test.assertEqual(after, before)
    test.assertEqual(snapshot(directory), files)


class Answers(unittest.TestCase):
    """--help, -h and --version print, exit 0 and leave everything as it was."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="telomira-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_help_and_version_print_and_touch_no_file(self):
        for arguments, shown in ((["--help"], "--dir DIR"), (["-h", "FAST"], "--version"),
                                 (["--version"], "telomira 1.09s\n"), (["FAST", "--version"], "telomira ")):
            with self.subTest(arguments=arguments):
                status, out, err = run_with_pipes(arguments, self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertIn(shown, out)
                self.assertEqual(snapshot(self.dir), {})
        status, out, _ = run_with_pipes(["--help"], self.dir)
        self.assertTrue(out.startswith(USAGE), out)
        for word in ("FAST", "--dir DIR", "-h, --help", "--version", "Exit status"):
            self.assertIn(word, out)

    def test_an_answer_that_cannot_be_written_is_an_error(self):
        for arguments in (["--help"], ["--version"]):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                done = subprocess.run([harness.Session.telomira_path, *arguments], cwd=self.dir,
                                      stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE, timeout=20)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr.decode(), "telomira: cannot write the output: No space left on device\n")

    def test_help_and_version_leave_the_terminal_alone(self):
        for arguments in (["--help"], ["--version"]):
            with self.subTest(arguments=arguments):
                check_terminal_left_alone(self, arguments, self.dir)


class Refusals(unittest.TestCase):
    """A line that cannot be used ends at once with a message on standard
    error, before the terminal or any file is touched."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="telomira-cli-")
        with open(os.path.join(self.dir, "plain-file"), "w") as f:
            f.write("not a directory\n")
        self.before = snapshot(self.dir)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_unknown_options_exit_2_with_the_usage(self):
        cases = ((["--bogus"], "unknown option '--bogus'"), (["FAST", "-x"], "unknown option '-x'"),
                 (["--dir"], "option '--dir' needs a value (DIR)"),
                 (["--help=yes"], "option '--help' takes no value"),
                 (["FAST", "now"], "unexpected word 'now' (only FAST is taken)"),
                 (["--", "--help"], "unexpected word '--help' (only FAST is taken)"))
        for arguments, problem in cases:
            with self.subTest(arguments=arguments):
                status, out, err = run_with_pipes(arguments, self.dir)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, f"telomira: {problem}\n{USAGE}"
                                      "Try 'telomira --help' for more information.\n")
                self.assertEqual(snapshot(self.dir), self.before)

    def test_a_directory_that_cannot_be_used(self):
        missing = os.path.join(self.dir, "missing")
        plain = os.path.join(self.dir, "plain-file")
        for directory, reason in ((missing, "No such file or directory"), (plain, "Not a directory")):
            with self.subTest(directory=directory):
                status, out, err = run_with_pipes(["--dir", directory, "FAST"], self.dir)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err, f"telomira: cannot use '{directory}' as the data directory: {reason}\n")
                self.assertEqual(snapshot(self.dir), self.before)

    def test_without_a_terminal_the_colour_message_and_one_line_on_stderr(self):
        status, out, err = run_with_pipes(["FAST"], self.dir)
        self.assertEqual(status, 1)
        self.assertIn("This program requires a Color Monitor, CGA or higher\n", out)
        self.assertEqual(err, "telomira: This program requires a Color Monitor, CGA or higher "
                              "(80x25 colour text needs a terminal on standard input and output)\n")

    def test_refusals_leave_the_terminal_alone(self):
        for arguments in (["--bogus"], ["--dir", os.path.join(self.dir, "missing")]):
            with self.subTest(arguments=arguments):
                check_terminal_left_alone(self, arguments, self.dir)


class DataDirectory(unittest.TestCase):
    def test_data_files_and_log_are_kept_in_the_directory_given(self):
        files = {f"data/{name}": text for name, text in fs.data_files(fs.settings_lines(fs.QUICK_DIAL)).items()}
        with fs.FaultSession(args=["--dir", "data", "FAST"], files=files) as s:
            s.wait_for_text("Waiting")
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            s.wait_until(lambda: "Simulation Completed" in s.file_text("data/TL_LOG.DAT"), 20,
                         "the call log in the data directory")
            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            # The clean-exit mark went into the settings file in the data directory.
            self.assertEqual(s.file_lines("data/TL_STNGS.dat")[5], "0,0,1,2,1")
            # The reminders file was created there with its defaults.
            self.assertEqual(sorted(name for name in os.listdir(s.path("data")) if not name.startswith(".")),
                             ["TL_LOG.DAT", "TL_NMBRS.DAT", "TL_RMNDR.DAT", "TL_STNGS.dat"])
            # The directory the program started in holds only the emulator's
            # files; the lock of the data directory is the directory's own.
            self.assertEqual([name for name in os.listdir(s.dir) if name.upper().startswith("TL")], [])
            self.assertFalse(os.path.exists(s.path(".telomira.lock")))
            self.assertTrue(os.path.exists(s.path("data/.telomira.lock")))

    def test_first_start_creates_the_files_in_the_directory_given(self):
        with harness.Session(args=["FAST", "--dir", "fresh"], files={"fresh/.keep": ""}) as s:
            s.wait_for_text("Phone Number Set Up")
            self.assertEqual(s.file_lines("fresh/TL_STNGS.dat")[5], "0,0,1,2,0")
            self.assertEqual([name for name in os.listdir(s.dir) if name.upper().startswith("TL")], [])


if __name__ == "__main__":
    harness.main()
