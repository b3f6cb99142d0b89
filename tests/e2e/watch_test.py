"""Whether the line is watched, from outside the real program: the service
manager's notify socket (a socket of the test's own as NOTIFY_SOCKET, with
a watchdog of 2 seconds) hears READY=1 only once the line is watched,
STATUS= with each state and WATCHDOG=1 from the wait, none while the
program is stopped; `telomira --status` exits 0 only while the line is
watched, in a table of states (the first start's form, the
modem-not-responding dialog, watching, stopped with SIGSTOP, ended); a
test page asked for with --test-page against the emulator; --check on a
good and on a broken directory."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

WATCHDOG_USEC = 2_000_000


def telomira(*args, directory, environment=None):
    """(exit status, stdout, stderr) of a telomira command about DIRECTORY."""
    done = subprocess.run([harness.Session.telomira_path, *args, "--dir", directory], cwd="/", env=environment,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def status_of(directory):
    code, out, _ = telomira("--status", directory=directory)
    return code, dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class NotifySocket:
    """The datagrams the program sends to its NOTIFY_SOCKET."""

    def __init__(self, path):
        self.path = path
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(path)
        self.socket.setblocking(False)
        self.messages = []

    def take(self):
        while True:
            try:
                self.messages.append(self.socket.recv(4096).decode())
            except BlockingIOError:
                return self.messages

    def lines(self, start):
        return [line for message in self.take() for line in message.splitlines() if line.startswith(start)]

    def close(self):
        self.socket.close()


def notifying(notify_path):
    return lambda default: default.replace(
        "exec env", f"exec env NOTIFY_SOCKET={notify_path} WATCHDOG_USEC={WATCHDOG_USEC}", 1)


class LineWatched(unittest.TestCase):
    def wait_for_status(self, s, directory, condition, what, timeout=20):
        seen = [None]

        def holds():
            seen[0] = status_of(directory)
            return condition(*seen[0])
        try:
            s.wait_until(holds, timeout, what)
        except harness.HarnessError as problem:
            raise harness.HarnessError(f"{problem}; last answer {seen[0]}") from None
        return seen[0]

    def test_the_service_manager_and_the_status_tell_whether_the_line_is_watched(self):
        table = []
        # The first start's form waits for a person: nothing watches.
        with fs.FaultSession(files={"TL_STNGS.dat": fs.crlf(fs.settings_lines())}) as s:
            s.wait_for_text("Phone Number Set Up")
            code, lines = self.wait_for_status(s, s.dir, lambda c, l: "phone numbers" in l.get("state", ""),
                                               "the form in the status")
            table.append(("the first start's form", code, lines["watched"].split(" since ")[0]))

        notify_path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"telomira-notify-{os.getpid()}")
        if os.path.exists(notify_path):
            os.unlink(notify_path)
        notify = NotifySocket(notify_path)
        self.addCleanup(os.unlink, notify_path)
        self.addCleanup(notify.close)
        with fs.FaultSession(files=fs.data_files(), modem_at_start=False, command=notifying(notify_path)) as s:
            s.wait_for_text("The Modem is not responding!")
            code, lines = self.wait_for_status(s, s.dir, lambda c, l: l.get("state", "").startswith("modem not"),
                                               "the dialog in the status")
            table.append(("the modem-not-responding dialog", code, lines["watched"].split(" since ")[0]))
            s.wait_until(lambda: notify.lines("STATUS=modem not responding"), 10, "the dialog's STATUS=")
            self.assertEqual(notify.lines("READY=1"), [], "not ready while nothing watches")
            self.assertTrue(notify.lines("WATCHDOG=1"), "the watchdog hears from the dialog's wait too")

            s.start_modem()
            s.keys("Enter")  # check again
            s.wait_until_initialised(0)
            s.wait_until(lambda: notify.lines("READY=1"), 10, "READY=1")
            code, lines = self.wait_for_status(s, s.dir, lambda c, l: l.get("state") == "watching", "watching")
            table.append(("watching", code, lines["watched"]))
            self.assertIn("STATUS=watching", notify.lines("STATUS="))
            self.assertRegex(lines["heartbeat"], r"^\d+ s ago \(renewed every 1 s\)$")

            # Stopped: no sign of life, and the watchdog hears nothing. The
            # tmux server would continue a stopped child at once: it is
            # stopped first, and continued last.
            program = s.program_pid
            server = int(s.tmux("display-message", "-p", "#{pid}").strip())
            os.kill(server, signal.SIGSTOP)
            os.kill(program, signal.SIGSTOP)
            try:
                s.wait_until(lambda: process_state(program) == "T", 5, "the program stopped")
                notify.take()
                heard = len(notify.messages)
                code, lines = self.wait_for_status(s, s.dir, lambda c, l: c != 0, "a stopped program seen")
                table.append(("stopped with SIGSTOP", code, lines["watched"]))
                self.assertIn("stopped or frozen", lines["heartbeat"])
                self.assertEqual(notify.take()[heard:], [], "no WATCHDOG=1 while stopped")
            finally:
                os.kill(program, signal.SIGCONT)
                os.kill(server, signal.SIGCONT)
            s.wait_until(lambda: len(notify.take()) > heard, 10, "the watchdog after SIGCONT")
            self.wait_for_status(s, s.dir, lambda c, l: c == 0, "watching again")

            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            code, lines = status_of(s.dir)
            table.append(("ended", code, lines.get("watched", "(none)")))

        self.assertEqual(table, [
            ("the first start's form", 1, "no"),
            ("the modem-not-responding dialog", 1, "no"),
            ("watching", 0, "yes"),
            ("stopped with SIGSTOP", 1, "no (no sign of life)"),
            ("ended", 3, "(none)"),
        ])

    def test_a_test_page_from_the_command_line_and_the_settings_check(self):
        files = fs.data_files(fs.settings_lines(fs.QUICK_DIAL))
        with fs.FaultSession(files=files) as s:
            s.wait_until_initialised(0)
            mark = s.mark()
            code, out, err = telomira("--test-page", directory=s.dir)
            self.assertEqual((code, err), (0, ""), out)
            self.assertEqual(out, f"test page sent: call 1: {fs.NUMBER} Simulation Completed\n")
            self.assertTrue(s.wait_for_line_since(mark, "ATDT" + fs.NUMBER).startswith("ATDT" + fs.NUMBER))
            s.wait_for_text("Simulation Completed")

            # The check while it runs: read only, the files as they were.
            before = {name: os.stat(s.path(name)).st_mtime_ns for name in ("TL_STNGS.dat", "TL_NMBRS.DAT")}
            code, out, err = telomira("--check", directory=s.dir, environment=dict(os.environ, TELOMIRA_COM2=s.link))
            self.assertEqual((code, err), (0, ""), out)
            lines = out.splitlines()
            self.assertIn("running: yes", lines)
            self.assertIn(f"device: {s.link}", lines)
            self.assertIn("set-up line: " + s.wait_for_line_since(0, "ATV0E0"), lines, "what the modem got")
            self.assertIn(f"number 1: selected {fs.NUMBER}, Pat", lines, "no blanks at the end of a line")
            self.assertTrue(any(line.startswith("dial line (call 1 at ") and line.endswith(f": ATDT{fs.NUMBER};")
                                for line in lines), out)
            self.assertEqual(before, {name: os.stat(s.path(name)).st_mtime_ns for name in before})

            # A broken directory: no number selected, a damaged settings
            # file, a device that is not there.
            broken = os.path.join(s.dir, "broken")
            os.mkdir(broken)
            with open(os.path.join(broken, "TL_STNGS.dat"), "w") as f:
                f.write('"1200","N"\r\n')
            with open(os.path.join(broken, "TL_NMBRS.DAT"), "w") as f:
                f.write(fs.crlf(["1", f'"{fs.NUMBER}"', '"Pat"'] + ["1", '""', '""'] * 4 + ["0"]))
            code, out, err = telomira("--check", directory=broken,
                                      environment=dict(os.environ, TELOMIRA_COM2=os.path.join(broken, "no-modem")))
            problems = err.splitlines()
            self.assertEqual(code, 1, out)
            self.assertEqual(problems, [
                "telomira: TL_STNGS.dat is damaged: the values after the damage are the defaults",
                f"telomira: modem device {broken}/no-modem: No such file or directory",
                "telomira: no phone number is selected: a call would not be paged",
            ])
            self.assertEqual(sorted(os.listdir(broken)), ["TL_NMBRS.DAT", "TL_STNGS.dat"], "nothing written")

            s.keys("F10")
            s.wait_for_exit()
            code, out, err = telomira("--test-page", directory=s.dir)
            self.assertEqual((code, out), (3, ""))
            self.assertIn("no Telomira runs in", err)
            shutil.rmtree(broken)


if __name__ == "__main__":
    harness.main()
