"""telomira --status beside a running program: exit status 0 with the
program's pid, its state and the last call and page while it runs; 3 once
it has ended, saying how (its own end, or none when it was killed); nothing
in the data directory changed by asking; a start right after the questions
is not refused."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

DATA = "data"


def ask_status(directory):
    """(exit status, {key: value}) of telomira --status --dir DIRECTORY,
    run from elsewhere."""
    done = subprocess.run([harness.Session.telomira_path, "--status", "--dir", directory], cwd="/",
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    assert done.stderr == b"", done.stderr
    lines = dict(line.split(": ", 1) for line in done.stdout.decode().splitlines())
    return done.returncode, lines


def snapshot(directory):
    return {name: (os.lstat(os.path.join(directory, name)).st_size, os.lstat(os.path.join(directory, name)).st_mtime_ns)
            for name in os.listdir(directory)}


class StatusFromOutside(unittest.TestCase):
    def wait_for_status(self, s, condition, what):
        seen = [None]

        def holds():
            seen[0] = ask_status(s.path(DATA))
            return condition(*seen[0])
        try:
            s.wait_until(holds, 15, what)
        except harness.HarnessError as problem:
            raise harness.HarnessError(f"{problem}; last answer {seen[0]}") from None
        return seen[0][1]

    def test_while_it_runs_after_a_call_and_after_it_ended(self):
        files = {f"{DATA}/{name}": text for name, text in fs.data_files().items()}
        with fs.FaultSession(args=["FAST", "--dir", DATA], files=files) as s:
            s.wait_until_initialised(0)
            lines = self.wait_for_status(s, lambda status, lines: lines.get("state") == "watching",
                                         "the state watching")
            self.assertEqual(lines["running"], "yes")
            self.assertEqual(lines["directory"], os.path.realpath(s.path(DATA)))
            self.assertEqual(lines["pid"], str(s.program_pid))
            self.assertRegex(lines["since"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
            self.assertEqual((lines["last call"], lines["last page"]), ("none", "none"))
            before = snapshot(s.path(DATA))
            self.assertEqual(ask_status(s.path(DATA))[0], 0)
            self.assertEqual(snapshot(s.path(DATA)), before, "asking changed nothing")

            mark = s.mark()
            s.keys("F5")
            s.wait_for_line_since(mark, "ATDT" + fs.NUMBER + "@", timeout=20)
            s.wait_for_text("Simulation Completed", timeout=40)
            lines = self.wait_for_status(s, lambda status, lines: lines.get("last page", "none") != "none",
                                         "the page in the status")
            self.assertRegex(lines["last call"], r"^\S+ call 1, \d+ rings?$")
            self.assertRegex(lines["last page"], rf"^\S+ call 1, {fs.NUMBER}: Simulation Completed$")
            self.assertEqual(lines["state"], "watching")

            s.keys("F10")
            self.assertEqual(s.wait_for_exit_status(), 0)
            status, lines = ask_status(s.path(DATA))
            self.assertEqual(status, 3)
            self.assertEqual(lines["running"], "no")
            self.assertRegex(lines["state"], r"^ended \S+: exit status 0$")
            self.assertRegex(lines["last page"], "Simulation Completed$")

            # The questions left nothing in the way of the next start; a
            # program killed says nothing, and the lock tells.
            s.relaunch()
            s.wait_until_initialised(mark)
            self.wait_for_status(s, lambda status, lines: status == 0 and lines.get("pid") == str(s.program_pid),
                                 "the new run in the status")
            s.kill_program(signal.SIGKILL)
            s.wait_for_exit()
            status, lines = ask_status(s.path(DATA))
            self.assertEqual(status, 3)
            self.assertTrue(lines["state"].startswith("stopped without ending (killed, or the machine stopped); "
                                                      "it was watching at "), lines["state"])

    def test_a_directory_where_none_ever_ran_and_one_that_cannot_be_used(self):
        with harness.Session(args=["FAST"]) as s:
            os.mkdir(s.path("empty"))
            status, lines = ask_status(s.path("empty"))
            self.assertEqual((status, lines), (3, {"running": "no", "directory": os.path.realpath(s.path("empty"))}))
            self.assertEqual(os.listdir(s.path("empty")), [])
            done = subprocess.run([harness.Session.telomira_path, "--status", "--dir", s.path("missing")],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
            self.assertEqual(done.returncode, 4)
            self.assertIn(b"cannot use", done.stderr)


if __name__ == "__main__":
    harness.main()
