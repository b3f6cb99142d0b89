"""The real program's events on the emulated line: a call with caller ID
shows the caller beside its entry, pages the caller's number with
--page-caller-id, writes its JSON lines with --events and runs the command
of --on-event with the event in its environment; and a command that sleeps
for minutes holds up nothing: the next calls are paged while it runs, and
the program ends it after a minute, also a child its shell left running in
the background, which the end of the program ends too; the commands'
output file is kept to 1 MiB. Every event command a test starts is ended
with its process group before the test returns."""

import json
import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from call_test import data_files  # noqa: E402

ISO_TIME = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d"
# The command records its process group (its shell) and the child it waits for.
HANGING_COMMAND = ('[ "$TELOMIRA_EVENT" = ended ] && exit 0; '
                   'sleep 600 & echo "$$ $!" >> hooks.pids; wait')

# The shell ends at once and leaves its child running; the command of the
# call floods its output.
BACKGROUND_COMMAND = ('[ "$TELOMIRA_EVENT" = ended ] && exit 0; '
                      '[ "$TELOMIRA_EVENT" = call ] && head -c 3000000 /dev/zero | tr "\\0" x; '
                      'sleep 600 & echo "$$ $!" >> hooks.pids; echo started')
MIB = 1 << 20


def all_events_of(s):
    return [json.loads(line) for line in s.file_text("events.jsonl").splitlines()]


def events_of(s):
    """The events but for pages-waiting, which runs no command."""
    return [event for event in all_events_of(s) if event["event"] != "pages-waiting"]


def dial_lines(s):
    return [line for line in s.file_text("modem.log").splitlines() if "<- ATDT" in line]


def alive(pid):
    """True while the process runs (not ended, not a zombie)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def recorded_commands(s):
    """(group, child) of every event command that has written its line."""
    return [tuple(map(int, line.split())) for line in s.file_text("hooks.pids").splitlines() if line.strip()]


def end_event_commands(s):
    """Quits the program, then ends the group of every command that ran."""
    try:
        if not s.program_ended():
            s.keys("F10")
            s.wait_for_exit()
        # Every event but the last ("ended") started a command that records itself.
        wanted = len(events_of(s)) - 1
        s.wait_until(lambda: len(recorded_commands(s)) >= wanted, 10, "every event command to record itself")
    except harness.HarnessError as problem:
        # The commands recorded so far are ended all the same; the test's
        # own failure, if any, is the one to report.
        print(f"(ending the event commands: {problem})", file=sys.stderr)
    finally:
        for group, _ in recorded_commands(s):
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass


def wait_for_waiting_entry(s, number):
    s.wait_until(lambda: re.search(rf"\n +{number} +\d?\d:\d\d [AP]M +Waiting", s.screen()), 90,
                 f"the waiting entry of call {number}")


class Events(unittest.TestCase):
    def test_call_with_caller_id_on_screen_in_the_page_the_events_file_and_the_command(self):
        command = ('env | grep ^TELOMIRA_ > ".env-$$"; pwd >> ".env-$$"; '
                   'mv ".env-$$" "env-$TELOMIRA_EVENT.txt"; echo "ran for $TELOMIRA_EVENT"')
        args = ("FAST", "--page-caller-id", "--events", "events.jsonl", "--on-event", command)
        with harness.Session(args=args, files=data_files()) as s:
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")
            # A name that a shell would run, were it ever put into a command line.
            s.modem_command("ring 4 cid 5551234 O'BRIEN, $(touch pwned)")
            screen = s.wait_for_text("Call Sent Successfully", timeout=90)
            row = next(line for line in screen.splitlines() if "Call Sent Successfully" in line)
            self.assertRegex(row, r"^ +1 +\d?\d:\d\d [AP]M +4 +Call Sent Successfully")
            self.assertEqual(row[63:].rstrip(), "5551234", "the caller from column 64")

            dial = dial_lines(s)
            self.assertEqual(len(dial), 1, dial)
            self.assertRegex(dial[0], r"<- ATDT5551234@1\*5551234\*\d\d:\d\d\*4#;H0$")

            s.wait_until(lambda: len(events_of(s)) >= 3, 15, "three events")
            started, call, page = events_of(s)[:3]
            self.assertEqual(started["event"], "started")
            self.assertRegex(started["time"], ISO_TIME)
            self.assertEqual({k: v for k, v in call.items() if k != "time"},
                             {"event": "call", "call": 1, "rings": 4, "caller": "5551234",
                              "name": "O'BRIEN, $(touch pwned)"})
            self.assertEqual({k: v for k, v in page.items() if k != "time"},
                             {"event": "page-sent", "call": 1, "rings": 4, "caller": "5551234",
                              "name": "O'BRIEN, $(touch pwned)", "dialled": "5551234",
                              "result": "Call Sent Successfully"})

            # Nothing from the last run at the start, what waited, and that
            # nothing does any more.
            waiting = [e for e in all_events_of(s) if e["event"] == "pages-waiting"]
            self.assertEqual([(e["waiting"], e.get("dialled")) for e in waiting],
                             [(0, None), (1, "5551234"), (0, None)])
            self.assertFalse(os.path.exists(s.path("env-pages-waiting.txt")), "no command for pages-waiting")

            s.wait_for_file("env-page-sent.txt")
            env = dict(line.split("=", 1) for line in s.file_text("env-call.txt").splitlines()
                       if re.match(r"TELOMIRA_(EVENT|TIME|CALL|RINGS|CALLER|NAME|DIALLED|RESULT)=", line))
            self.assertEqual(env, {"TELOMIRA_EVENT": "call", "TELOMIRA_TIME": call["time"],
                                   "TELOMIRA_CALL": "1", "TELOMIRA_RINGS": "4", "TELOMIRA_CALLER": "5551234",
                                   "TELOMIRA_NAME": "O'BRIEN, $(touch pwned)", "TELOMIRA_DIALLED": "",
                                   "TELOMIRA_RESULT": ""})
            self.assertEqual(s.file_text("env-call.txt").splitlines()[-1], os.path.realpath(s.dir))
            self.assertIn("TELOMIRA_RESULT=Call Sent Successfully", s.file_text("env-page-sent.txt"))
            self.assertFalse(os.path.exists(s.path("pwned")), "a caller-ID value was run as a command")
            s.wait_until(lambda: "ran for page-sent" in s.file_text("TL_HOOK.LOG"), 15, "the command's output")
            self.assertIn("ran for started\n", s.file_text("TL_HOOK.LOG"))

            # The call log keeps its five fields.
            log = s.file_text("TL_LOG.DAT").splitlines()
            self.assertEqual(len(log), 1, log)
            self.assertRegex(log[0], r"^\d\d-\d\d-\d{4}\t 1 \t\d\d:\d\d\t 4 \tCall Sent Successfully   $")

            s.keys("F10")
            s.wait_for_exit()
            s.wait_for_file("env-ended.txt")
            self.assertEqual(events_of(s)[-1]["event"], "ended")

    def test_commands_that_sleep_for_minutes_hold_up_no_page(self):
        args = ("FAST", "--events", "events.jsonl", "--on-event", HANGING_COMMAND)
        # The modem answers at once, so that a call takes well under the
        # minute an event command may run.
        with harness.Session(args=args, files=data_files(), modem_options=("--instant",)) as s:
            try:
                s.wait_for_text("Waiting")
                s.wait_for_modem_line("ATV0E0")
                previous_call = []
                for number in (1, 2, 3):
                    known = len(recorded_commands(s))
                    s.modem_command("ring 2")
                    s.wait_until(lambda: len(dial_lines(s)) == number, 60, f"the page of call {number}")
                    wait_for_waiting_entry(s, number + 1)
                    # The commands of the previous call (its "call" and its
                    # "page-sent") still sleep: this page did not wait for them.
                    for group, child in previous_call:
                        self.assertTrue(alive(group) and alive(child),
                                        f"command {group} ended early: {s.file_text('events.jsonl')}")
                    s.wait_until(lambda: len(recorded_commands(s)) >= known + 2, 10, "the commands of this call")
                    previous_call = recorded_commands(s)[known:]
                log = s.file_text("TL_LOG.DAT").splitlines()
                self.assertEqual(len(log), 3, log)
                self.assertTrue(all(line.endswith("Call Sent Successfully   ") for line in log), log)

                # The command of "started" is ended after its minute, with its child.
                group, child = recorded_commands(s)[0]
                s.wait_until(lambda: not alive(group) and not alive(child), 90, "the first command to be ended")
                s.wait_for_text("Event command ended after running for 60 seconds", timeout=15)
            finally:
                end_event_commands(s)

    def test_a_child_left_in_the_background_is_ended_with_its_command(self):
        args = ("FAST", "--events", "events.jsonl", "--on-event", BACKGROUND_COMMAND)
        with harness.Session(args=args, files=data_files(), modem_options=("--instant",)) as s:
            try:
                s.wait_for_text("Waiting")
                s.wait_until(lambda: recorded_commands(s), 10, "the command of started")
                group, child = recorded_commands(s)[0]
                s.wait_until(lambda: not alive(group), 10, "its shell to end")
                self.assertTrue(alive(child))
                s.modem_command("ring 2")
                s.wait_until(lambda: len(dial_lines(s)) == 1, 60, "the page")
                s.wait_until(lambda: len(recorded_commands(s)) >= 3, 30, "the commands of the call")
                # The shell of "started" ended at once; its child still ends at the minute.
                s.wait_until(lambda: not alive(child), 90, "the child of the first command to be ended")
                s.wait_for_text("Event command ended after running for 60 seconds", timeout=15)
                s.keys("F10")
                s.wait_for_exit(timeout=20)
                self.assertEqual([c for _, c in recorded_commands(s) if alive(c)], [],
                                 "children of event commands outlived the program")
                # The 3 MB of the call's command: 1 MiB at most in each file.
                sizes = [os.path.getsize(s.path(name)) for name in ("TL_HOOK.LOG", "TL_HOOK.OLD")]
                self.assertTrue(all(MIB // 2 < size <= MIB for size in sizes), sizes)
                self.assertIn("started\n", s.file_text("TL_HOOK.LOG"))
            finally:
                end_event_commands(s)


if __name__ == "__main__":
    harness.main()
