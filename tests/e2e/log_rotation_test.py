"""The log rotation as installed, on a running program whose data directory
is ~/telomira: the user unit telomira-logrotate.service (which its timer
starts) run as systemd runs it, and the crontab line of the installed
configuration run as cron runs it (its search path, no ~/.local/state
yet). The call log, TL_HOOK.LOG and the events file are moved away and
compressed, and the records that follow go into new files of the same
names, with no signal to the program. Skipped without logrotate."""

import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contrib_files  # noqa: E402
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

ROTATED = ("TL_LOG.DAT", "TL_HOOK.LOG", "events.jsonl")
# Where systemd finds a command named without its directory, and the
# search paths it and cron give the command.
SYSTEMD_COMMAND_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
USER_MANAGER_PATH = "/usr/local/bin:/usr/bin:/bin"
CRON_PATH = "/usr/bin:/bin"


def unit_settings(path):
    with open(path) as f:
        return dict(line.strip().split("=", 1) for line in f if re.match(r"^[A-Za-z]+=", line))


def crontab_line(configuration):
    """The crontab line the configuration's comment gives, without its time."""
    with open(configuration) as f:
        lines = [line.strip().removeprefix("#").strip() for line in f if "@daily" in line]
    return lines[0].removeprefix("@daily").strip()


def age(state_file):
    """Every file in logrotate's state as last rotated long ago: due."""
    with open(state_file) as f:
        text = f.read()
    with open(state_file, "w") as f:
        f.write(re.sub(r'^(".*") \S+$', r"\1 2000-1-1-0:0:0", text, flags=re.M))


class Rotation(unittest.TestCase):
    def test_the_shipped_rotation_runs_as_printed_on_a_running_program(self):
        if shutil.which("logrotate", path=SYSTEMD_COMMAND_PATH) is None:
            self.skipTest("logrotate is not installed")
        args = ("FAST", "--dir", "telomira", "--events", "events.jsonl", "--on-event", 'echo "hook $TELOMIRA_EVENT"')
        files = {f"telomira/{name}": text for name, text in fs.data_files(fs.settings_lines(fs.QUICK_DIAL)).items()}
        with fs.FaultSession(args=args, files=files) as s:
            home = s.dir
            installed = contrib_files.Installed(s.path("prefix"))
            data = os.path.join("telomira", "")
            s.wait_for_text("Waiting")
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            s.wait_until(lambda: all(os.path.exists(s.path(data + name)) for name in ROTATED)
                         and "Simulation Completed" in s.file_text(data + "TL_LOG.DAT")
                         and "hook started" in s.file_text(data + "TL_HOOK.LOG"), 20, "the three logs")
            first = {name: s.file_text(data + name) for name in ROTATED}

            # The timer's service: its StateDirectory made as systemd makes
            # it, its state of an earlier run, a month old.
            service = unit_settings(installed.user_unit("telomira-logrotate.service"))
            self.assertEqual(service["StateDirectory"], "telomira")
            state = os.path.join(home, "systemd-state")
            os.makedirs(os.path.join(state, "telomira"))
            command = shlex.split(service["ExecStart"].replace("%S", state))
            command[0] = shutil.which(command[0], path=SYSTEMD_COMMAND_PATH)
            environment = {"HOME": home, "PATH": USER_MANAGER_PATH, "LANG": "C.UTF-8"}
            for attempt in ("first look", "due"):
                done = subprocess.run(command, env=environment, cwd="/", stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, timeout=30)
                self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
                if attempt == "first look":
                    age(os.path.join(state, "telomira", "logrotate.state"))
            for name in ROTATED:
                self.assertFalse(os.path.exists(s.path(data + name)), name)
                with gzip.open(s.path(data + name + ".1.gz"), "rb") as f:
                    self.assertTrue(f.read().decode("latin-1").startswith(first[name]), name)

            # The next records make the files again.
            s.keys("F5")
            s.wait_until(lambda: os.path.exists(s.path(data + "TL_LOG.DAT"))
                         and "Simulation Completed" in s.file_text(data + "TL_LOG.DAT"), 40, "a new call log")
            second = s.file_text(data + "TL_LOG.DAT")

            # The crontab line as cron runs it, from the home directory.
            self.assertFalse(os.path.exists(os.path.join(home, ".local")))
            line = crontab_line(installed.logrotate_conf)
            cron = {"HOME": home, "LOGNAME": "pager", "SHELL": "/bin/sh", "PATH": CRON_PATH}
            for attempt in ("first look", "due"):
                done = subprocess.run(["/bin/sh", "-c", line], env=cron, cwd=home, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, timeout=30)
                self.assertEqual(done.returncode, 0, f"{line}: {done.stdout.decode(errors='replace')}")
                if attempt == "first look":
                    age(os.path.join(home, ".local", "state", "telomira", "logrotate.state"))
            self.assertFalse(os.path.exists(s.path(data + "TL_LOG.DAT")))
            with gzip.open(s.path(data + "TL_LOG.DAT.1.gz"), "rb") as f:
                self.assertEqual(f.read().decode("latin-1"), second)
            self.assertTrue(os.path.exists(s.path(data + "TL_LOG.DAT.2.gz")))

            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            s.wait_until(lambda: os.path.exists(s.path(data + "TL_HOOK.LOG"))
                         and "hook ended" in s.file_text(data + "TL_HOOK.LOG"), 20, "a new TL_HOOK.LOG")
            self.assertNotIn("hook started", s.file_text(data + "TL_HOOK.LOG"))
            self.assertIn('"event":"ended"', s.file_text(data + "events.jsonl").replace(" ", ""))
            self.assertNotIn('"started"', s.file_text(data + "events.jsonl"))


if __name__ == "__main__":
    harness.main()
