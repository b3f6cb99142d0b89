#!/usr/bin/env python3
"""Wake-up latency of the real telomira binary: from a command's reply
reaching the device to the program's next command, over many
command/reply pairs with a modem that answers at once.

The modem is a responder in this script on a pty of its own: it answers
every command line with "0" CR the moment the line's carriage return
arrives and stamps the monotonic clock just before it writes the reply.
The program runs on another pty (80x25) read by the same select() loop.
Both are pinned to one CPU (the program through taskset -c CPU, this
script through its own affinity), where a reply written while the program
is still on its way into the wait is the case that matters.

The pairs come from simulated calls (F5) in the message mode that sends
the pager message a set time after dialling with mark-time tones: the
program dials "ATDT<number>;" and then sends "ATDT1;" again as soon as the
previous one is answered, until the message time has come. Every reply to
an ATDT line is followed at once by the next command, so each such pair is
one sample: reply written to the arrival of the next line's carriage
return. A cycle that ends before enough samples were taken ("Simulation
Completed") is followed by the next F5 once the "Waiting" entry shows.
Only the Python standard library is used.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_bench import InstantModem, Reactor, Terminal, data_files, summary, shown  # noqa: E402

F5 = b"\x1b[15~"  # xterm's F5


class Responder(InstantModem):
    """The modem that answers every line with "0" at once, timing what the
    program does next after each reply to a dial line."""

    def __init__(self, reactor, link):
        super().__init__(reactor, link)
        self.samples_ms = []  # reply to a dial line -> next line
        self.awaiting = None  # monotonic time of the last reply to a dial line

    def answer(self):
        arrived, line = self.lines[-1]
        if self.awaiting is not None:
            self.samples_ms.append(1000 * (arrived - self.awaiting))
            self.awaiting = None
        written = time.monotonic()
        super().answer()
        if line.startswith("ATDT"):
            self.awaiting = written

    def received(self, start):
        return any(line.startswith(start) for _, line in self.lines)


def run(args):
    os.sched_setaffinity(0, {args.cpu})
    reactor = Reactor()
    root = tempfile.mkdtemp(prefix="telomira-wake-")
    try:
        for name, text in data_files(mark_time_seconds=str(args.mark_time_seconds)).items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(text.encode("latin-1"))
        link = os.path.join(root, "modem")
        modem = Responder(reactor, link)
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "TELOMIRA_COM2": link, "HOME": root}
        argv = [shutil.which("taskset"), "-c", str(args.cpu), args.telomira, "FAST"]
        term = Terminal(reactor, argv, root, env)
        calls = 0
        started = time.monotonic()
        try:
            term.wait_for(rb"Waiting", 0, 30)
            reactor.run(10, lambda: modem.received("ATV0E0"))
            while len(modem.samples_ms) < args.commands and time.monotonic() - started < args.time_limit:
                offset = len(term.data)
                term.send(F5)
                calls += 1
                left = args.time_limit - (time.monotonic() - started)
                ended = reactor.run(left, lambda: len(modem.samples_ms) >= args.commands or
                                    b"Completed" in term.data[offset:])
                if ended and len(modem.samples_ms) < args.commands:
                    done = term.data.index(b"Completed", offset)
                    term.wait_for(rb"Waiting", done, 30)
        finally:
            term.stop()
            modem.close()
        samples = modem.samples_ms[:args.commands]
        return {"samples_ms": samples, "calls": calls, "seconds": time.monotonic() - started}
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--telomira", required=True)
    parser.add_argument("--commands", type=int, default=1000, help="command/reply pairs to time")
    parser.add_argument("--cpu", type=int, default=0, help="the one CPU for the program and the modem")
    parser.add_argument("--mark-time-seconds", type=int, default=20, help="message delay of each simulated call")
    parser.add_argument("--time-limit", type=float, default=600, help="stop after this many seconds anyway")
    parser.add_argument("--label", default="telomira")
    args = parser.parse_args()
    args.telomira = os.path.abspath(args.telomira)
    result = run(args)
    samples = result["samples_ms"]
    over = sum(1 for s in samples if s >= 50)
    print(f"{args.label}: reply to next command, {len(samples)} pairs in {result['calls']} simulated call(s), "
          f"{result['seconds']:.1f} s, program and modem on CPU {args.cpu}")
    print(f"  {shown(summary(samples, ' ms'))}")
    if len(samples) >= 2:
        print(f"  p99 {statistics.quantiles(samples, n=100)[98]:.3f} ms; {over} pair(s) at 50 ms or more "
              f"(target: maximum under 50 ms)")
    slowest = ", ".join(f"{s:.2f}" for s in sorted(samples, reverse=True)[:5])
    print(f"  slowest: {slowest} ms")
    if len(samples) < args.commands:
        print(f"  only {len(samples)} of {args.commands} pairs within the time limit of {args.time_limit:.0f} s")


if __name__ == "__main__":
    sys.exit(main())
