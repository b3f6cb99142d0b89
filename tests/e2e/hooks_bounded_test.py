"""The real program's event commands stay within their limits whatever they
do: a daemon one detaches with setsid is ended with it after its minute,
and one still running when the program ends is ended then. A storm of
SIGUSR1 has an unchanged callers file read no more, a changed one read
once, and each change told once, so it runs no flood of commands; and what
a callers file holds reaches a command's environment as printable text.
Every process a test's commands started is ended by the test before it
returns."""

import json
import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402
from events_test import alive  # noqa: E402

# The commands of "started" and "call" detach a daemon in a session of its own.
DAEMON_COMMAND = ('case "$TELOMIRA_EVENT" in started|call) '
                  'setsid sleep 600 & echo $! >> daemons.pids;; esac')


def recorded(s, name):
    return [int(line) for line in s.file_text(name).split() if line.strip()]


def end_recorded(s, name):
    for pid in recorded(s, name):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class DetachedDaemons(unittest.TestCase):
    def test_a_daemon_a_command_detaches_ends_at_its_limit_and_at_the_end_of_the_run(self):
        args = ("FAST", "--on-event", DAEMON_COMMAND)
        with fs.FaultSession(args=args, files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
            try:
                s.wait_until_initialised(0)
                s.wait_until(lambda: len(recorded(s, "daemons.pids")) == 1, 15, "the daemon of started")
                first = recorded(s, "daemons.pids")[0]
                self.assertTrue(alive(first))
                s.wait_until(lambda: not alive(first), 90, "the daemon of started to be ended")
                s.wait_for_text("Event command ended after running for 60 seconds", timeout=15)

                s.keys("F5")
                s.wait_until(lambda: len(recorded(s, "daemons.pids")) == 2, 30, "the daemon of the call")
                second = recorded(s, "daemons.pids")[1]
                self.assertTrue(alive(second))
                s.keys("F10")
                s.wait_for_exit(timeout=30)
                self.assertFalse(alive(second), "a detached daemon outlived the program")
            finally:
                end_recorded(s, "daemons.pids")


def callers_text(rules):
    """A bad line whose word holds an escape sequence, then the rules."""
    return "blok\x1b]0;owned\x07 800*\n" + "".join(f"ignore 9{n:09d}\n" for n in range(rules))


class ReadingStorm(unittest.TestCase):
    def test_sigusr1_two_hundred_times_a_second_reads_only_what_changed_and_tells_it_once(self):
        rules = (4 * 1024 * 1024 - 100) // 18  # nearly the 4 MiB that are read
        files = fs.data_files()
        files["callers.txt"] = callers_text(rules)
        command = ('echo "$TELOMIRA_EVENT" >> hooks.txt; '
                   '[ "$TELOMIRA_EVENT" = callers-file ] && printf "%s\\n" "$TELOMIRA_RESULT" >> results.txt; true')
        args = ("FAST", "--callers", "callers.txt", "--events", "events.jsonl", "--on-event", command)
        with fs.FaultSession(args=args, files=files) as s:
            def told():
                return [e["result"] for e in map(json.loads, s.file_text("events.jsonl").splitlines())
                        if e["event"] == "callers-file"]
            s.wait_until_initialised(0)
            s.wait_until(lambda: len(told()) == 2, 30, "the first reading told")
            self.storm(s, 3)
            with open(s.path("callers.new"), "w") as f:
                f.write(callers_text(rules + 1))
            os.rename(s.path("callers.new"), s.path("callers.txt"))
            self.storm(s, 3)
            s.wait_until(lambda: len(told()) == 4, 30, "the changed file told")
            s.keys("F10")
            s.wait_for_exit(timeout=30)
            problem = told()[0]
            self.assertTrue(problem.startswith("Callers file line 1: "), problem)
            refused = "; 1 line refused, the first: " + problem.removeprefix("Callers file ")
            self.assertEqual(told(), [problem, f"{rules} rules in force{refused}", problem,
                                      f"{rules + 1} rules in force{refused}"])
            self.assertEqual(s.file_text("hooks.txt").split().count("callers-file"), 4)
            results = s.file_text("results.txt")
            self.assertIn('Callers file line 1: "blok ]0;owned " is not ignore, pickup, page, always or hangup\n', results)
            self.assertIsNone(re.search(r"[\x00-\x09\x0b-\x1f\x7f-\x9f]", results), repr(results))

    @staticmethod
    def storm(s, seconds):
        """SIGUSR1 two hundred times a second."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            os.kill(s.program_pid, signal.SIGUSR1)
            time.sleep(0.005)


if __name__ == "__main__":
    harness.main()
