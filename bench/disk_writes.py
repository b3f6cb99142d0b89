#!/usr/bin/env python3
"""What a call costs the disk: the real telomira on a pseudo-terminal of
this script's own, against telomira-modemsim, paging N simulated calls
(F5, each through the whole path to "Simulation Completed"). Two runs of
the same binary: one under strace -f -c for the count of fsync, fdatasync
and rename calls (and write and pwrite64), one without it for the CPU time
(/proc/PID/stat) and the bytes written (/proc/PID/io: wchar, what the
program handed to write calls, and write_bytes, what it caused to be sent
to the storage layer). Figures are per call, from the first F5 to the
last call's log line. Needs strace; only the Python standard library.

usage: disk_writes.py --telomira BIN --modemsim BIN [--calls N]
"""

import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

F5 = b"\x1b[15~"
F10 = b"\x1b[21~"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")
TRACED = "fsync,fdatasync,rename,renameat,renameat2,write,pwrite64"


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def data_files():
    """Every call paged (pick-up mode 0), the message a second after dialling,
    S7 of 2 seconds, a clean last exit; one number selected."""
    settings = ['"1200","N","8","1"', '"5","0","1","2"', "1,2,2,1", '"3",3,"7","4815093/517/384"',
                '2,1,"TL_LOG.DAT",1,2', "0,0,1,0,1", '2,"COM2:","X2","70",""', "1,40,25,6,2", "3,30,2,11",
                "6,2,1,4"]
    numbers = ["2", '"5551234"', '"Pat"'] + ["1", '""', '""'] * 4 + ["1"]
    return {"TL_STNGS.dat": crlf(settings), "TL_NMBRS.DAT": crlf(numbers)}


class Run:
    def __init__(self, telomira, modemsim, traced):
        self.dir = tempfile.mkdtemp(prefix="telomira-disk-")
        for name, text in data_files().items():
            with open(os.path.join(self.dir, name), "w", newline="") as f:
                f.write(text)
        link = os.path.join(self.dir, "modem")
        self.modem = subprocess.Popen([modemsim, "--link", link, "--log", os.path.join(self.dir, "modem.log"),
                                       "--instant"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
        self.modem.stdout.readline()
        self.strace_out = os.path.join(self.dir, "strace.txt")
        self.traced = traced
        command = [telomira, "FAST"]
        if traced:
            command = ["strace", "-f", "-c", "-o", self.strace_out, "-e", f"trace={TRACED}", *command]
        environment = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", TELOMIRA_COM2=link)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(self.dir)
            os.execvpe(command[0], command, environment)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.set_blocking(self.fd, False)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if ready:
                try:
                    os.read(self.fd, 65536)
                except OSError:
                    return

    def wait_for(self, condition, timeout, what):
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end:
                raise RuntimeError(f"timed out waiting for {what}")
            self.pump(0.05)

    def text(self, name):
        try:
            with open(os.path.join(self.dir, name), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def program_pid(self):
        """The program itself: the pty's child, or strace's child."""
        if not self.traced:
            return self.pid
        with open(f"/proc/{self.pid}/task/{self.pid}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else self.pid

    def close(self):
        os.write(self.fd, F10)
        try:
            self.wait_for(lambda: os.waitpid(self.pid, os.WNOHANG)[0] != 0, 20, "the end")
        except RuntimeError:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.modem.terminate()
        self.modem.wait()

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def process_figures(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    with open(f"/proc/{pid}/io") as f:
        io = dict(line.split(": ") for line in f.read().splitlines())
    return {"cpu_s": (int(fields[11]) + int(fields[12])) / CLOCK_TICK, "wchar": int(io["wchar"]),
            "write_bytes": int(io["write_bytes"])}


def page_calls(run, calls):
    """Pages the calls one after the other; the figures taken before the first
    and after the last (the program's own, without strace's)."""
    run.wait_for(lambda: "ATV0E0" in run.text("modem.log"), 30, "the modem set up")
    run.pump(2)
    pid = run.program_pid()
    before = process_figures(pid)
    for done in range(1, calls + 1):
        os.write(run.fd, F5)
        run.wait_for(lambda: run.text("TL_LOG.DAT").count("Simulation Completed") >= done, 60, f"call {done}")
    after = process_figures(pid)
    return {key: after[key] - before[key] for key in before}


def strace_counts(path):
    counts = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            # "% time  seconds  usecs/call  calls  [errors]  syscall"
            if len(fields) >= 5 and fields[3].isdigit() and re.fullmatch(r"[a-z0-9_]+", fields[-1]):
                counts[fields[-1]] = int(fields[3])
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--telomira", required=True)
    parser.add_argument("--modemsim", required=True)
    parser.add_argument("--calls", type=int, default=20)
    args = parser.parse_args()
    if shutil.which("strace") is None:
        sys.exit("disk_writes.py needs strace")

    plain = Run(args.telomira, args.modemsim, traced=False)
    try:
        figures = page_calls(plain, args.calls)
    finally:
        plain.close()
        plain.cleanup()
    traced = Run(args.telomira, args.modemsim, traced=True)
    try:
        # Counted over the whole run (start and end included), then taken
        # per call.
        page_calls(traced, args.calls)
    finally:
        traced.close()
    counts = strace_counts(traced.strace_out)
    traced.cleanup()

    print(f"calls: {args.calls}")
    for name in ("fsync", "fdatasync", "rename", "renameat", "renameat2", "write", "pwrite64"):
        if name in counts:
            print(f"{name} per call: {counts[name] / args.calls:.2f}")
    print(f"bytes handed to write per call: {figures['wchar'] / args.calls:.0f}")
    print(f"bytes sent to storage per call: {figures['write_bytes'] / args.calls:.0f}")
    print(f"CPU per call: {figures['cpu_s'] * 1000 / args.calls:.2f} ms")


if __name__ == "__main__":
    main()
