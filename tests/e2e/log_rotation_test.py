"""The logrotate example of contrib/ on a running program: the call log,
TL_HOOK.LOG and the events file are moved away and compressed, and the
records that follow go into new files of the same names, with no signal
to the program. Skipped without logrotate."""

import gzip
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contrib", "telomira.logrotate")
ROTATED = ("TL_LOG.DAT", "TL_HOOK.LOG", "events.jsonl")


class Rotation(unittest.TestCase):
    def test_the_example_rotates_the_logs_of_a_running_program(self):
        if shutil.which("logrotate") is None:
            self.skipTest("logrotate is not installed")
        args = ("FAST", "--events", "events.jsonl", "--on-event", 'echo "hook $TELOMIRA_EVENT"')
        with fs.FaultSession(args=args, files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
            s.wait_for_text("Waiting")
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            s.wait_until(lambda: all(os.path.exists(s.path(name)) for name in ROTATED)
                         and "Simulation Completed" in s.file_text("TL_LOG.DAT")
                         and "hook started" in s.file_text("TL_HOOK.LOG"), 20, "the three logs")
            before = {name: s.file_text(name) for name in ROTATED}

            # The example as a user installs it, its HOME/telomira this directory.
            with open(EXAMPLE) as f:
                configuration = f.read().replace("HOME/telomira/", s.dir + "/")
            with open(s.path("logrotate.conf"), "w") as f:
                f.write(configuration)
            done = subprocess.run(["logrotate", "-f", "-s", s.path("logrotate.state"), s.path("logrotate.conf")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
            self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
            for name in ROTATED:
                self.assertFalse(os.path.exists(s.path(name)), name)
                with gzip.open(s.path(name + ".1.gz"), "rb") as f:
                    self.assertTrue(f.read().decode("latin-1").startswith(before[name]), name)

            # The next records make the files again.
            s.keys("F5")
            s.wait_until(lambda: os.path.exists(s.path("TL_LOG.DAT"))
                         and "Simulation Completed" in s.file_text("TL_LOG.DAT"), 40, "a new call log")
            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            s.wait_until(lambda: os.path.exists(s.path("TL_HOOK.LOG")) and "hook ended" in s.file_text("TL_HOOK.LOG"),
                         20, "a new TL_HOOK.LOG")
            self.assertNotIn("hook started", s.file_text("TL_HOOK.LOG"))
            self.assertIn('"event":"ended"', s.file_text("events.jsonl").replace(" ", ""))
            self.assertNotIn('"started"', s.file_text("events.jsonl"))


if __name__ == "__main__":
    harness.main()
