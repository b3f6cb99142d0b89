"""The real program and its terminal: SIGTERM, SIGHUP and SIGINT end it with
the terminal given back sane, the exit status 128 plus the signal and no
clean-exit mark, so that the next start sends the power-failure page; a
terminal that goes away ends it the same way; a pane made smaller than
80x25 shows a notice while the monitoring goes on and gets the whole screen
back when it is large enough again; a second instance on the same port is
refused the modem, and one in the same directory is refused at once, in
a read-only directory too; a
terminal without colours gets the colour-monitor message on a cleared
screen; frames show as box characters where the locale is not UTF-8
(the terminal is asked whether it shows UTF-8), and a terminal that does
not say gets its line-drawing set and a note on stderr at the end; TERM
unset is named as the cause."""

import fcntl
import os
import pty
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

NOT_RESPONDING = "The Modem is not responding!"
SMALL_NOTICE = "Telomira needs a terminal of at least 80x25"


def from_a_shell(command):
    """Runs the program from a shell in the pane, which afterwards notes the
    exit status and the terminal settings of that same pane, and stays (the
    state of a dead pane tells nothing)."""
    inner = command.removeprefix("exec ") + "; echo $? > exit-status; stty -a > stty-after; exec sleep 600"
    return "sh -c " + shlex.quote(inner)


def child_of(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        children = f.read().split()
    if len(children) != 1:
        raise harness.HarnessError(f"process {pid} has children {children}")
    return int(children[0])


def stty_flags(text):
    return set(text.replace(";", " ").split())


MESSAGE = "911"


def power_fail_files():
    """A clean last exit and the power-failure message on."""
    return fs.data_files(reminders=fs.reminders_lines(MESSAGE))


def stopped_by(signal_number):
    """The signal ends the program, the shell that started it finds its
    terminal sane again, the clean-exit mark stays cleared, and the next
    start sends the power-failure page."""
    def scenario(t):
        with fs.FaultSession(files=power_fail_files(), command=from_a_shell) as s:
            s.wait_until_initialised(0)
            # The power-failure test has acted on the clean last exit.
            s.wait_until_mark_cleared()
            tty = s.tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").strip()
            # While it runs the terminal is raw: the check below can tell.
            running = stty_flags(subprocess.run(["stty", "-a", "-F", tty], stdout=subprocess.PIPE,
                                                text=True, check=True).stdout)
            t.assertTrue({"-icanon", "-echo"} <= running, running)

            os.kill(child_of(s.program_pid), signal_number)
            s.wait_until(lambda: s.file_text("stty-after").strip(), 15, "the shell's stty -a")
            after = stty_flags(s.file_text("stty-after"))
            t.assertTrue({"icanon", "echo", "isig", "icrnl", "opost"} <= after, after)
            t.assertEqual(s.file_text("exit-status").strip(), str(128 + signal_number))
            t.assertEqual(fs.clean_exit_flag(s), "0")
            t.assertNotIn("Thank You for using Telomira!", s.screen())
            state = s.tmux("display-message", "-p", "-t", "e2e", "#{alternate_on} #{cursor_flag}").split()
            t.assertEqual(state, ["0", "1"], "alternate screen left on, or the cursor hidden")

            mark = s.mark()
            s.relaunch(replace_pane=True)
            dial = s.wait_for_line_since(mark, "ATDT", timeout=30)
            t.assertRegex(dial, rf"^ATDT{fs.NUMBER}@{MESSAGE} *#;H0$")
            s.wait_for_text("Pwr Fail")
    return scenario


def terminal_goes_away(t):
    with fs.FaultSession(files=power_fail_files()) as s:
        s.wait_until_initialised(0)
        s.wait_until_mark_cleared()
        pid = s.program_pid
        s.tmux("kill-server")

        def gone():
            try:
                os.kill(pid, 0)
                return False
            except ProcessLookupError:
                return True
        s.wait_until(gone, 10, "the program to end with its terminal")
        # A closed terminal is no quit of the user's.
        t.assertEqual(fs.clean_exit_flag(s), "0")


def small_terminal(t):
    """Monitoring goes on below 80x25 and the screen comes back whole."""
    with fs.FaultSession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
        s.wait_until_initialised(0)
        whole = s.screen()
        s.tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
        s.wait_for_flat_text(SMALL_NOTICE)
        mark = s.mark()
        s.modem_command("ring 2")
        s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=40)
        s.wait_until(lambda: "Call Sent Successfully" in s.file_text("TL_LOG.DAT"), 30, "the page to be logged")
        t.assertNotIn("TELOMIRA LOG", s.screen())

        s.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        screen = s.wait_for_text("Call Sent Successfully")
        rows = screen.split("\n")
        # Menu bar and panel as before, the entries below, nothing of the notice.
        t.assertEqual(rows[:7], whole.split("\n")[:7])
        t.assertNotIn(SMALL_NOTICE.split()[0], screen)
        t.assertTrue(s.last_entry().endswith("Waiting"), s.last_entry())
        t.assertTrue(all(len(row) <= 80 for row in rows))


def second_instance(t):
    """A second program on the same port is refused the modem."""
    with fs.FaultSession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
        s.wait_until_initialised(0)
        # The second one has a directory of its own, so only the port is shared.
        other = s.path("second")
        os.mkdir(other)
        for name, text in fs.data_files().items():
            with open(os.path.join(other, name), "wb") as f:
                f.write(text.encode("latin-1"))
        s.tmux("new-window", "-d", "-t", "e2e:9", "-c", other, s.program_command())

        def second_screen():
            return s.tmux("capture-pane", "-p", "-t", "e2e:9")
        s.wait_until(lambda: NOT_RESPONDING in second_screen(), 20, "the second program's dialog")
        # Refused before it could send anything to the modem.
        t.assertEqual(s.received_lines().count("ATV0"), 1, s.received_lines())
        s.tmux("send-keys", "-t", "e2e:9", "Escape")
        s.wait_until(lambda: "Thank You for using Telomira!" in second_screen(), 20, "the second program's exit")

        mark = s.mark()
        s.modem_command("ring 2")
        s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=40)
        s.wait_for_text("Call Sent Successfully", timeout=30)


def colour_message_on_a_terminal_without_colours(t):
    """A terminal without colours and without a second screen (vt100) gets
    the colour-monitor message on a cleared screen, after one empty line,
    not below what the shell showed before."""
    def after_shell_output(command):
        # The shell stays: tmux's notice on a dead pane would scroll it.
        inner = ("printf 'earlier 1\\nearlier 2\\nearlier 3\\n'; "
                 + command.replace("exec env", "env TERM=vt100", 1) + "; exec sleep 600")
        return "sh -c " + shlex.quote(inner)
    with fs.FaultSession(files=fs.data_files(), command=after_shell_output) as s:
        s.wait_for_text("to inquire about availability of a Monochrome Version.")
        rows = s.screen().split("\n")
        t.assertEqual(rows[0], "")
        t.assertEqual(rows[1], "This program requires a Color Monitor, CGA or higher")
        t.assertNotIn("earlier", "\n".join(rows))


def shell_noting_stderr(setup):
    """Runs the program in a subshell after the shell commands SETUP from a
    shell that keeps its stderr and exit status in files and stays."""
    def command(default):
        inner = f"({setup} {default}) 2>stderr; echo $? > exit-status; exec sleep 600"
        return "sh -c " + shlex.quote(inner)
    return command


def frames_without_a_utf8_locale(t):
    """LANG=C, and no locale at all (a login through su -): the terminal
    (tmux) says it shows UTF-8, so the frames are drawn with its box
    characters, not as the letters of the line-drawing set, and nothing is
    said on stderr."""
    for locale in ("export LANG=C;", ""):
        setup = "unset LC_ALL LC_CTYPE LANG; " + locale
        with fs.FaultSession(files=fs.data_files(), command=shell_noting_stderr(setup)) as s:
            s.wait_until_initialised(0)
            screen = s.screen()
            t.assertIn("═", screen, locale)
            t.assertFalse({"lqq", "qqk", "tqq", "qqu"} & {screen[i:i + 3] for i in range(len(screen))}, screen)
            s.keys("F10")
            s.wait_until(lambda: s.file_text("exit-status").strip(), 15, "the exit status")
            t.assertEqual(s.file_text("exit-status").strip(), "0", locale)
            t.assertEqual(s.file_text("stderr"), "", locale)


def term_not_set(t):
    """TERM unset: the colour-monitor message says so (not "unknown
    terminal type"), on the screen and on stderr, and the program ends with
    status 1. (The other causes: tests/unit/curses_start_failure_test.cpp;
    the sanitizers' own checks need descriptors, so a run short of them
    cannot be shown here.)"""
    cause = "TERM is not set: the terminal's type, such as TERM=xterm-256color"
    with fs.FaultSession(files=fs.data_files(), command=shell_noting_stderr("unset TERM;")) as s:
        s.wait_until(lambda: s.file_text("exit-status").strip(), 15, "the exit status")
        t.assertEqual(s.file_text("exit-status").strip(), "1")
        t.assertIn(f"({cause})", s.tmux("capture-pane", "-p", "-J", "-t", "e2e"))
        t.assertEqual(s.file_text("stderr"),
                      f"telomira: This program requires a Color Monitor, CGA or higher ({cause})\n")


def second_in_the_same_directory(t):
    """A second program in the directory of a running one ends before it
    reads or writes any file, says why on stderr and exits with 3."""
    with fs.FaultSession(files=power_fail_files()) as s:
        s.wait_until_initialised(0)
        s.wait_until_mark_cleared()
        before = {name: s.file_text(name) for name in ("TL_STNGS.dat", "TL_NMBRS.DAT", "TL_RMNDR.DAT")}
        # The second one waits for nothing: no terminal, no modem is needed
        # to be refused.
        done = subprocess.run([s.telomira_path, "FAST"], cwd=s.dir, env=dict(os.environ, TELOMIRA_COM2=s.link),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=20)
        t.assertEqual(done.returncode, 3)
        t.assertEqual(done.stderr.decode().strip(), f"telomira: another Telomira is running in {os.path.realpath(s.dir)}")
        t.assertEqual(done.stdout, b"", "the second one drew nothing")
        t.assertEqual({name: s.file_text(name) for name in before}, before)
        t.assertEqual(s.received_lines().count("ATV0"), 1, s.received_lines())
        # The first one goes on, and its F10 still marks its clean exit.
        mark = s.mark()
        s.modem_command("ring 2")
        s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=40)
        s.keys("F10")
        s.wait_for_exit()
        t.assertEqual(fs.clean_exit_flag(s), "1")


def private_lock_of(directory):
    """Where the lock of a directory that cannot hold its own is kept."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    place = runtime + "/telomira-locks" if runtime.startswith("/") else f"/tmp/telomira-locks-{os.geteuid()}"
    info = os.stat(directory)
    return f"{place}/{info.st_dev}-{info.st_ino}.lock"


def second_in_a_read_only_directory(t):
    """In a data directory the program cannot write to, which cannot hold
    the lock file, the lock is kept in the user's private place: a second
    program is refused all the same, and nothing is left in the directory."""
    def immutable_data(command):
        return "sh -c " + shlex.quote("chattr +i data 2>/dev/null; " + command)
    files = {f"data/{name}": text for name, text in power_fail_files().items()}
    with fs.FaultSession(args=["--dir", "data", "FAST"], files=files, command=immutable_data) as s:
        try:
            s.wait_until_initialised(0)
            try:
                os.close(os.open(s.path("data/probe"), os.O_WRONLY | os.O_CREAT))
                os.remove(s.path("data/probe"))
                t.skipTest("chattr +i does not work here (no immutable directories)")
            except PermissionError:
                pass
            done = subprocess.run([s.telomira_path, "--dir", "data", "FAST"], cwd=s.dir,
                                  env=dict(os.environ, TELOMIRA_COM2=s.link), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
            t.assertEqual(done.returncode, 3)
            t.assertEqual(done.stderr.decode().strip(),
                          f"telomira: another Telomira is running in {os.path.realpath(s.path('data'))}")
            t.assertEqual(s.received_lines().count("ATV0"), 1, s.received_lines())
            t.assertTrue(os.path.exists(private_lock_of(s.path("data"))))
            s.keys("F10")
            s.wait_for_exit()
        finally:
            fs.run_quietly("chattr", "-i", s.path("data"))
            if os.path.exists(private_lock_of(s.path("data"))):
                os.remove(private_lock_of(s.path("data")))
        leftovers = [name for name in os.listdir(s.dir) + os.listdir(s.path("data")) if "lock" in name.lower()]
        t.assertEqual(leftovers, [])


class Terminal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({"SIGTERM": stopped_by(signal.SIGTERM), "SIGHUP": stopped_by(signal.SIGHUP),
                                  "SIGINT": stopped_by(signal.SIGINT),
                                  "terminal gone": terminal_goes_away, "small terminal": small_terminal,
                                  "second instance": second_instance,
                                  "same directory": second_in_the_same_directory,
                                  "read-only directory": second_in_a_read_only_directory,
                                  "no colours": colour_message_on_a_terminal_without_colours,
                                  "no UTF-8 locale": frames_without_a_utf8_locale,
                                  "TERM not set": term_not_set})

    def test_sigterm_ends_it_without_the_clean_exit_and_the_next_start_pages(self):
        self.runs.outcome("SIGTERM")

    def test_sighup_ends_it_without_the_clean_exit_and_the_next_start_pages(self):
        self.runs.outcome("SIGHUP")

    def test_sigint_ends_it_without_the_clean_exit_and_the_next_start_pages(self):
        self.runs.outcome("SIGINT")

    def test_a_terminal_that_goes_away_ends_the_program(self):
        self.runs.outcome("terminal gone")

    def test_monitoring_goes_on_below_80x25_and_the_screen_comes_back_whole(self):
        self.runs.outcome("small terminal")

    def test_a_second_program_on_the_same_port_is_refused_the_modem(self):
        self.runs.outcome("second instance")

    def test_a_second_program_in_the_same_directory_is_refused_at_once(self):
        self.runs.outcome("same directory")

    def test_a_second_program_in_a_read_only_directory_is_refused_too(self):
        self.runs.outcome("read-only directory")

    def test_a_terminal_without_colours_gets_the_message_on_a_cleared_screen(self):
        self.runs.outcome("no colours")

    def test_frames_show_as_box_characters_without_a_utf8_locale(self):
        self.runs.outcome("no UTF-8 locale")

    def test_term_not_set_is_said(self):
        self.runs.outcome("TERM not set")


class SilentTerminal(unittest.TestCase):
    """A terminal that never answers whether it shows UTF-8 (a pseudo-terminal
    the test holds, with no locale): the frames are drawn with its
    line-drawing set, and once the terminal is given back stderr says what
    to set should they have shown as letters."""

    def test_frames_in_the_line_drawing_set_and_a_note_at_the_end(self):
        directory = tempfile.mkdtemp(prefix="telomira-silent-")
        self.addCleanup(subprocess.run, ["rm", "-rf", directory])
        for name, text in fs.data_files().items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(text.encode("latin-1"))
        terminal, program_side = pty.openpty()
        self.addCleanup(os.close, terminal)
        fcntl.ioctl(program_side, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        environment = {"PATH": os.environ["PATH"], "TERM": "xterm-256color",
                       "TELOMIRA_COM2": os.path.join(directory, "no-modem")}
        program = subprocess.Popen([harness.Session.telomira_path, "FAST"], cwd=directory, env=environment,
                                   stdin=program_side, stdout=program_side, stderr=subprocess.PIPE)
        os.close(program_side)
        self.addCleanup(harness.Session.stop_process, program.pid)
        self.addCleanup(program.kill)
        shown = bytearray()

        def read_until(done, what, timeout=20):
            end = time.monotonic() + timeout
            while not done():
                left = end - time.monotonic()
                if left <= 0:
                    raise harness.HarnessError(f"timed out waiting for {what}: {bytes(shown[-400:])!r}")
                if select.select([terminal], [], [], left)[0]:
                    try:
                        shown.extend(os.read(terminal, 65536))
                    except OSError:  # the program has ended and closed its side
                        return

        read_until(lambda: b"The Modem is not responding!" in shown, "the not-responding dialog")
        self.assertIn(b"\r\xc3\xa9\x1b[6n", shown, "the terminal was not asked")
        # A horizontal line: each glyph in the line-drawing set, switched on
        # and off around it.
        self.assertIn(b"\x1b(0q\x1b(B\x1b(0q\x1b(B", shown)
        self.assertNotIn("═".encode(), shown)
        os.write(terminal, b"\x1b")
        read_until(lambda: program.poll() is not None, "the program to end")
        _, errors = program.communicate(timeout=10)
        self.assertEqual(program.returncode, 0)
        self.assertEqual(errors.decode(), "telomira: the locale's character set is ANSI_X3.4-1968, not UTF-8, and "
                         "the terminal did not say whether it shows UTF-8, so frames were drawn with its "
                         "line-drawing characters; if they showed as letters (lqqqk), start telomira with "
                         "LC_ALL=C.UTF-8\n")


if __name__ == "__main__":
    harness.main()
