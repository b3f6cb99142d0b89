"""The systemd user unit's own commands, run the way systemd runs them but
without systemd: ExecStartPre and ExecStart bring the program up in a
detached tmux session at 80x25 with its files in ~/telomira; ExecStop
presses F10 and returns only once the program and its tmux server have
ended, a normal exit with the clean-exit mark; while the system shuts down
ExecStop leaves the program running for the SIGTERM that follows.

The unit is read from contrib/telomira.service.in with the binary under
test; its tmux server lives in a private TMUX_TMPDIR, so a real service of
the same name is never touched.
"""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib", "telomira.service.in")
# The unit's tmux server: its socket name and session.
SERVER = ("-L", "telomira")
SESSION = "telomira"


def read_unit(binary, home):
    """The [Service] settings of the unit: the command lines split into
    words as systemd splits them (%h the home directory, $$ a dollar sign)
    and the Environment= assignments."""
    commands, environment = {}, {}
    with open(TEMPLATE) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(("#", "[")):
                continue
            key, value = line.split("=", 1)
            value = value.replace("@TELOMIRA_BINARY@", binary).replace("%h", home)
            if key.startswith("Exec"):
                commands[key] = [word.replace("$$", "$") for word in shlex.split(value)]
            elif key == "Environment":
                name, text = value.split("=", 1)
                environment[name] = text
    return commands, environment


class ServiceUnit(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="telomira-unit-")
        self.addCleanup(shutil.rmtree, self.top, True)
        self.home = os.path.join(self.top, "home")
        self.data = os.path.join(self.home, "telomira")
        self.commands, unit_environment = read_unit(harness.Session.telomira_path, self.home)
        tmux_dir = os.path.join(self.top, "tmux")
        os.makedirs(tmux_dir, mode=0o700)
        self.modem = fs.FaultSession()  # only its emulator: started below without a program
        self.modem.dir = self.top
        self.modem.link = os.path.join(self.top, "modem")
        self.modem.socket = os.path.join(self.top, "modem.sock")
        self.modem.log = os.path.join(self.top, "modem.log")
        self.environment = dict(os.environ, **unit_environment, HOME=self.home, TMUX_TMPDIR=tmux_dir)
        # The modem as a user's "systemctl --user edit" would set it.
        self.environment["TELOMIRA_COM2"] = self.modem.link
        self.environment.pop("TMUX", None)
        self.program_pid = None
        self.addCleanup(self.stop_everything)
        self.modem.start_modem()

    def stop_everything(self):
        subprocess.run(["tmux", *SERVER, "kill-server"], env=self.environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.program_pid:
            harness.Session.stop_process(self.program_pid)
        self.modem.dir = None  # the test's own directory goes with its cleanup
        self.modem.close()

    def run_unit_command(self, key, environment=None, timeout=30):
        done = subprocess.run(self.commands[key], env=environment or self.environment,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        self.assertEqual(done.returncode, 0, f"{key}: {done.stdout.decode(errors='replace')}")

    def tmux(self, *args):
        done = subprocess.run(["tmux", *SERVER, *args], env=self.environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return done.stdout.decode(errors="replace").strip()

    def settings_line_6(self):
        with open(os.path.join(self.data, "TL_STNGS.dat"), "rb") as f:
            return f.read().decode("latin-1").split("\r\n")[5]

    def start_service(self):
        """The data files in ~/telomira (the power-failure message on, so the
        start clears the clean-exit mark), then the unit's start commands."""
        os.makedirs(self.home)
        files = fs.data_files(reminders=fs.reminders_lines(power_fail_message="911"))
        self.run_unit_command("ExecStartPre")
        for name, text in files.items():
            with open(os.path.join(self.data, name), "wb") as f:
                f.write(text.encode("latin-1"))
        self.run_unit_command("ExecStart")
        self.program_pid = int(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_pid}"))
        harness.wait_until(lambda: "Waiting" in self.tmux("capture-pane", "-p", "-t", SESSION), 20,
                        "the main screen")
        harness.wait_until(lambda: self.settings_line_6().endswith(",0"), 20, "the clean-exit mark cleared")
        self.assertEqual(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_width}x#{pane_height}"),
                         "80x25")
        self.assertEqual(os.readlink(f"/proc/{self.program_pid}/cwd"), self.data)
        return int(self.tmux("display-message", "-p", "#{pid}"))

    def test_stop_is_a_normal_exit(self):
        server = self.start_service()
        self.run_unit_command("ExecStop", dict(self.environment, MAINPID=str(server)))
        # ExecStop returned only after the program and its server had ended.
        for pid in (self.program_pid, server):
            with self.assertRaises(ProcessLookupError):
                os.kill(pid, 0)
        self.program_pid = None
        self.assertTrue(self.settings_line_6().endswith(",1"), self.settings_line_6())

    def test_stop_during_a_shutdown_leaves_the_program_to_sigterm(self):
        server = self.start_service()
        fake = os.path.join(self.top, "bin")
        os.mkdir(fake)
        with open(os.path.join(fake, "systemctl"), "w") as f:
            f.write("#!/bin/sh\necho stopping\n")
        os.chmod(os.path.join(fake, "systemctl"), 0o755)
        shutting_down = dict(self.environment, MAINPID=str(server), PATH=fake + os.pathsep + os.environ["PATH"])
        self.run_unit_command("ExecStop", shutting_down)
        # No F10 was pressed: the program still watches the line.
        self.assertEqual(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_dead}"), "0")
        self.assertIn("Waiting", self.tmux("capture-pane", "-p", "-t", SESSION))
        self.assertTrue(self.settings_line_6().endswith(",0"), self.settings_line_6())
        # What systemd sends next ends the run as a power cut: no clean-exit mark.
        os.kill(self.program_pid, signal.SIGTERM)
        harness.wait_until(lambda: not os.path.exists(f"/proc/{self.program_pid}"), 20, "the program to end")
        self.program_pid = None
        self.assertTrue(self.settings_line_6().endswith(",0"), self.settings_line_6())


if __name__ == "__main__":
    harness.main()
