#!/usr/bin/env python3
"""Benchmarks of the real telomira binary on pseudo-terminals of our own.

Each program runs on a pty that this script reads itself (80x25,
TERM=xterm-256color, a UTF-8 locale), so every byte the program writes to
its terminal arrives here with a timestamp. The modem is telomira-modemsim
(driven through its control socket, its log giving the time each RING was
written), or for the start-up figure a modem in this script that answers
every command line with "0" at once.

Figures: start-up time with FAST, idle CPU over a minute of waiting (and
the same wait in telomira-bench-polling, a build whose waiter polls),
bytes written for a minute change and for a full redraw, keypress-to-screen
latency (F2 to the settings menu, ESC back) and RING-to-screen latency
("Checking" on the terminal). Only the Python standard library is used.
"""

import argparse
import datetime
import fcntl
import json
import os
import pty
import re
import select
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

F2 = b"\x1bOQ"  # xterm's F2
ESC = b"\x1b"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def data_files(pick_up_mode=2, begin_dial=("45", "1"), selected=True, mark_time_seconds=None):
    """The settings (a clean last exit, the power-failure page off) and the numbers.
    With mark_time_seconds the message goes that many seconds after dialling,
    with mark-time tones ("ATDT1;" again and again) until then."""
    message_delay, mark_time, message_mode = ("5", 1, 3) if mark_time_seconds is None else (mark_time_seconds, 2, 4)
    settings = ['"1200","N","8","1"', f'"{begin_dial[0]}","{begin_dial[1]}","{message_delay}","15"', "1,2,2,1",
                '"3",3,"7","4815093/517/384"', '2,1,"TL_LOG.DAT",1,2', f"0,0,1,{pick_up_mode},1",
                '2,"COM2:","X2","70",""', f"{mark_time},40,25,6,2", "3,30,2,11", f"6,2,1,{message_mode}"]
    first = ["2" if selected else "1", '"5551234"', '"' + "Pat".ljust(18) + '"']
    numbers = first + ["1", '""', '""'] * 4 + ["1" if selected else "0"]
    return {"TL_STNGS.dat": crlf(settings), "TL_NMBRS.DAT": crlf(numbers)}


def summary(values, unit=""):
    """Median with minimum, maximum and the interquartile range."""
    if not values:
        return {"n": 0}
    ordered = sorted(values)
    quartiles = statistics.quantiles(ordered, n=4, method="inclusive") if len(ordered) >= 2 else [ordered[0]] * 3
    return {"n": len(ordered), "median": statistics.median(ordered), "min": ordered[0], "max": ordered[-1],
            "p25": quartiles[0], "p75": quartiles[2], "unit": unit}


def shown(s):
    if s.get("n", 0) == 0:
        return "no samples"
    u = s["unit"]
    d = 3 if u.strip() == "s" else 2
    return (f"median {s['median']:.{d}f}{u} (min {s['min']:.{d}f}, p25 {s['p25']:.{d}f}, p75 {s['p75']:.{d}f}, "
            f"max {s['max']:.{d}f}; n={s['n']})")


class Reactor:
    """One select() loop over every pty and socket the benchmark reads."""

    def __init__(self):
        self.sources = []

    def run(self, seconds, until=None):
        """Services the sources for up to `seconds`; returns True once until() holds."""
        end = time.monotonic() + seconds
        while True:
            if until is not None and until():
                return True
            left = end - time.monotonic()
            if left <= 0:
                return False
            fds = [s for s in self.sources if s.fileno() is not None]
            ready, _, _ = select.select(fds, [], [], min(left, 0.05))
            for source in ready:
                source.readable()


class Terminal:
    """A program on a pseudo-terminal of its own; the output is kept with the
    monotonic and wall-clock time of each read."""

    def __init__(self, reactor, argv, cwd, env, rows=25, columns=80):
        self.reactor = reactor
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                # The size is set before the program starts, so its first look sees it.
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.data = bytearray()
        self.chunks = []  # (offset of the chunk's end, monotonic time, wall-clock time)
        self.status = None
        reactor.sources.append(self)

    def fileno(self):
        return self.fd

    def readable(self):
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            self.close_pty()
            return
        now, wall = time.monotonic(), time.time()
        self.data += chunk
        self.chunks.append((len(self.data), now, wall))

    def close_pty(self):
        if self.fd is not None:
            self.reactor.sources.remove(self)
            os.close(self.fd)
            self.fd = None

    def resize(self, rows, columns):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def send(self, data):
        os.write(self.fd, data)

    def time_of(self, offset):
        """(monotonic, wall) time of the read that brought the byte at offset."""
        for end, now, wall in self.chunks:
            if end > offset:
                return now, wall
        raise ValueError("offset beyond the output")

    def wait_for(self, pattern, start, timeout):
        """The first match of the regular expression (bytes) at or after offset
        start; returns (match, monotonic time, wall time) of the read that
        completed it."""
        regex = re.compile(pattern)
        found = []

        def seen():
            m = regex.search(self.data, start)
            if m:
                found.append(m)
            return bool(m) or self.fd is None
        if not self.reactor.run(timeout, seen):
            tail = bytes(self.data[start:])[-400:]
            raise RuntimeError(f"timed out after {timeout} s waiting for {pattern!r}; last output {tail!r}")
        if not found:
            tail = bytes(self.data[start:])[-400:]
            raise RuntimeError(f"the program ended while waiting for {pattern!r}; last output {tail!r}")
        m = found[0]
        return (m,) + self.time_of(m.end() - 1)

    def quiet(self, seconds, timeout=10):
        """Waits until nothing has arrived for `seconds`."""
        def still():
            last = self.chunks[-1][1] if self.chunks else self.started
            return time.monotonic() - last >= seconds
        self.reactor.run(timeout, still)

    def cpu(self):
        """(utime+stime seconds, on-CPU seconds from schedstat, context switches)."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        with open(f"/proc/{self.pid}/schedstat") as f:
            on_cpu_ns = int(f.read().split()[0])
        switches = 0
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if "ctxt_switches" in line:  # voluntary and involuntary
                    switches += int(line.split()[1])
        return ticks / CLOCK_TICK, on_cpu_ns / 1e9, switches

    def stop(self, timeout=5):
        """SIGTERM (the program restores the terminal and ends), then SIGKILL."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            end = time.monotonic() + timeout
            while self.status is None and time.monotonic() < end:
                self.reactor.run(0.05)
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid:
                    self.status = status
            if self.status is None:
                os.kill(self.pid, signal.SIGKILL)
                self.status = os.waitpid(self.pid, 0)[1]
        self.close_pty()


class InstantModem:
    """A modem on a pty of our own that answers every command line with "0"
    the moment its carriage return arrives."""

    def __init__(self, reactor, link):
        self.reactor = reactor
        self.master, self.slave = pty.openpty()  # the slave stays open: no EIO while nobody has it
        os.symlink(os.ttyname(self.slave), link)
        self.pending = b""
        self.lines = []  # (monotonic time, line)
        reactor.sources.append(self)

    def fileno(self):
        return self.master

    def readable(self):
        try:
            data = os.read(self.master, 4096)
        except OSError:
            return
        arrived = time.monotonic()
        self.pending += data
        while b"\r" in self.pending:
            line, self.pending = self.pending.split(b"\r", 1)
            self.lines.append((arrived, line.decode("latin-1")))
            self.answer()

    def answer(self):
        """Answers the last line of self.lines."""
        os.write(self.master, b"0\r")

    def close(self):
        self.reactor.sources.remove(self)
        os.close(self.master)
        os.close(self.slave)


class ModemSim:
    """telomira-modemsim with a control socket and a log."""

    def __init__(self, path, directory):
        self.link = os.path.join(directory, "modem")
        self.socket_path = os.path.join(directory, "modem.sock")
        self.log = os.path.join(directory, "modem.log")
        self.process = subprocess.Popen([path, "--link", self.link, "--control", self.socket_path, "--log", self.log],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        if not ready or not self.process.stdout.readline().startswith(b"/dev/"):
            raise RuntimeError("telomira-modemsim did not start")
        end = time.monotonic() + 10
        while not (os.path.exists(self.socket_path) and os.path.islink(self.link)):
            if time.monotonic() > end:
                raise RuntimeError("telomira-modemsim made no socket")
            time.sleep(0.01)
        self.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.control.connect(self.socket_path)
        self.replies = self.control.makefile("rb")

    def command(self, text):
        self.control.sendall(text.encode() + b"\n")
        reply = self.replies.readline().decode(errors="replace").strip()
        if not reply.startswith("ok"):
            raise RuntimeError(f"modem command {text!r}: {reply}")
        return reply

    def log_lines(self):
        with open(self.log, encoding="latin-1") as f:
            return f.read().splitlines()

    def received(self, text):
        return any(" <- " in line and text in line for line in self.log_lines())

    def written_at(self, text, after_wall):
        """Wall-clock time of the first log line "-> text" at or after after_wall."""
        day = datetime.datetime.fromtimestamp(after_wall).date()
        for line in self.log_lines():
            stamp, _, rest = line.partition(" ")
            if not rest.startswith("-> ") or text not in rest:
                continue
            moment = datetime.datetime.combine(day, datetime.datetime.strptime(stamp, "%H:%M:%S.%f").time())
            wall = moment.timestamp()
            if wall < after_wall - 12 * 3600:
                wall += 86400  # the log line is from just after midnight
            if wall >= after_wall - 0.002:  # the log has whole milliseconds
                return wall
        return None

    def close(self):
        self.control.close()
        self.replies.close()
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class Bench:
    def __init__(self, args):
        self.args = args
        self.reactor = Reactor()
        self.root = tempfile.mkdtemp(prefix="telomira-bench-")
        self.count = 0
        self.results = {}

    def directory(self, files):
        self.count += 1
        path = os.path.join(self.root, f"run{self.count}")
        os.mkdir(path)
        for name, text in files.items():
            with open(os.path.join(path, name), "wb") as f:
                f.write(text.encode("latin-1"))
        return path

    def spawn(self, binary, directory, link):
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "TELOMIRA_COM2": link, "HOME": directory}
        return Terminal(self.reactor, [binary, "FAST"], directory, env)

    # ---- start-up ---------------------------------------------------------

    def startup(self):
        instant, emulated, atv0, check = [], [], [], []
        for i in range(self.args.startups):
            directory = self.directory(data_files())
            modem = InstantModem(self.reactor, os.path.join(directory, "modem"))
            term = self.spawn(self.args.telomira, directory, os.path.join(directory, "modem"))
            try:
                _, at, _ = term.wait_for(rb"Waiting", 0, 30)
                instant.append(at - term.started)
                if len(modem.lines) >= 2:  # "ATV0", then the initialisation line
                    atv0.append(modem.lines[0][0] - term.started)
                    check.append(modem.lines[1][0] - modem.lines[0][0])
                if i == 0:
                    self.results["main_screen_draw_bytes"] = self.main_screen_bytes(term)
            finally:
                term.stop()
                modem.close()
        for _ in range(self.args.emulated_startups):
            directory = self.directory(data_files())
            modem = ModemSim(self.args.modemsim, directory)
            term = self.spawn(self.args.telomira, directory, modem.link)
            try:
                _, at, _ = term.wait_for(rb"Waiting", 0, 30)
                emulated.append(at - term.started)
            finally:
                term.stop()
                modem.close()
        self.results["startup_instant_modem_s"] = summary(instant, " s")
        self.results["startup_first_command_s"] = summary(atv0, " s")
        self.results["startup_modem_check_s"] = summary(check, " s")
        self.results["startup_modemsim_s"] = summary(emulated, " s")

    def main_screen_bytes(self, term):
        """Bytes of the main screen's first drawing: from the menu bar on until
        the output stops."""
        m, _, _ = term.wait_for(rb"F1-About", 0, 10)
        term.quiet(0.3)
        start = max((end for end, _, _ in term.chunks if end <= m.start()), default=0)
        return len(term.data) - start

    # ---- the long session: idle CPU, bytes, keys, rings --------------------

    def session(self):
        files = data_files(pick_up_mode=3, begin_dial=("5", "0"), selected=False)
        directory = self.directory(files)
        modem = ModemSim(self.args.modemsim, directory)
        term = self.spawn(self.args.telomira, directory, modem.link)
        poll_dir = self.directory(files)
        poll_modem = ModemSim(self.args.modemsim, poll_dir)
        poll_term = self.spawn(self.args.polling, poll_dir, poll_modem.link)
        try:
            for t, m in ((term, modem), (poll_term, poll_modem)):
                t.wait_for(rb"Waiting", 0, 30)
                self.reactor.run(10, lambda m=m: m.received("ATV0E0"))
            self.reactor.run(2)  # let both settle into the wait
            self.idle(term, poll_term)
            poll_term.stop()
            self.full_redraw(term)
            self.keys(term)
            self.rings(term, modem)
        finally:
            poll_term.stop()
            term.stop()
            poll_modem.close()
            modem.close()

    def idle(self, term, poll_term):
        seconds = self.args.idle_seconds
        offset = len(term.data)
        before, poll_before = term.cpu(), poll_term.cpu()
        start = time.monotonic()
        self.reactor.run(seconds)
        elapsed = time.monotonic() - start
        after, poll_after = term.cpu(), poll_term.cpu()
        # The window holds one change of the minute when it is a minute long;
        # a shorter one may hold none, so wait for one (outside the CPU figure).
        # Nothing else is drawn while the program waits.
        if len(term.data) == offset:
            self.reactor.run(65, lambda: len(term.data) > offset)
        term.quiet(0.5)
        idle = {
            "window_s": elapsed,
            "telomira_stat_cpu_s": after[0] - before[0],
            "telomira_sched_cpu_s": after[1] - before[1],
            "telomira_context_switches": after[2] - before[2],
            "polling_stat_cpu_s": poll_after[0] - poll_before[0],
            "polling_sched_cpu_s": poll_after[1] - poll_before[1],
            "polling_context_switches": poll_after[2] - poll_before[2],
        }
        idle["telomira_percent_of_core"] = 100 * idle["telomira_stat_cpu_s"] / elapsed
        idle["telomira_sched_percent_of_core"] = 100 * idle["telomira_sched_cpu_s"] / elapsed
        idle["polling_percent_of_core"] = 100 * idle["polling_stat_cpu_s"] / elapsed
        idle["ratio_polling_to_telomira"] = (idle["polling_sched_cpu_s"] / idle["telomira_sched_cpu_s"]
                                             if idle["telomira_sched_cpu_s"] > 0 else float("inf"))
        self.results["idle"] = idle
        bursts = self.bursts(term, offset)
        self.results["minute_change_bursts_bytes"] = [len(b) for b in bursts]
        self.results["minute_change_sample"] = bursts[0].decode("utf-8", "replace") if bursts else ""

    @staticmethod
    def bursts(term, offset, gap=0.2):
        """The output after offset cut where nothing arrived for `gap` seconds."""
        groups, start, last = [], offset, None
        previous_end = offset
        for end, now, _ in term.chunks:
            if end <= offset:
                continue
            if last is not None and now - last > gap:
                groups.append(bytes(term.data[start:previous_end]))
                start = previous_end
            previous_end, last = end, now
        if previous_end > start:
            groups.append(bytes(term.data[start:previous_end]))
        return groups

    def full_redraw(self, term):
        """A change of the terminal's size redraws the whole screen; the figure
        is the drawing after the size is back at 80x25."""
        term.resize(25, 81)
        term.quiet(0.5)
        offset = len(term.data)
        term.resize(25, 80)
        term.wait_for(rb"F1-About", offset, 10)
        term.quiet(0.5)
        self.results["full_redraw_bytes"] = len(term.data) - offset

    def keys(self, term):
        opens, closes, menu_bytes, back_bytes = [], [], [], []
        for _ in range(self.args.keys):
            offset = len(term.data)
            sent = time.monotonic()
            term.send(F2)
            _, at, _ = term.wait_for(rb"ESC-Main Menu", offset, 10)
            opens.append(1000 * (at - sent))
            term.quiet(0.15)
            menu_bytes.append(len(term.data) - offset)
            offset = len(term.data)
            sent = time.monotonic()
            term.send(ESC)
            _, at, _ = term.wait_for(rb"F10-Quit", offset, 10)
            closes.append(1000 * (at - sent))
            term.quiet(0.15)
            back_bytes.append(len(term.data) - offset)
        self.results["key_f2_to_menu_ms"] = summary(opens, " ms")
        self.results["key_esc_to_main_screen_ms"] = summary(closes, " ms")
        self.results["settings_menu_bytes"] = int(statistics.median(menu_bytes)) if menu_bytes else None
        self.results["return_to_main_screen_bytes"] = int(statistics.median(back_bytes)) if back_bytes else None

    def rings(self, term, modem):
        from_ring, from_command = [], []
        for _ in range(self.args.rings):
            offset = len(term.data)
            wall_sent, sent = time.time(), time.monotonic()
            modem.command("ring 1")
            m, at, wall_at = term.wait_for(rb"Checking", offset, 10)
            from_command.append(1000 * (at - sent))
            written = modem.written_at("2\\r", wall_sent)
            if written is not None:
                from_ring.append(1000 * (wall_at - written))
            # The cycle ends ("Pick Up Call Pending", or for the first call
            # "No Numbers Selected") and a new waiting entry follows.
            closed, _, _ = term.wait_for(rb"Pending|Selected", m.end(), 30)
            term.wait_for(rb"Waiting", closed.end(), 10)
            term.quiet(0.3)
        self.results["ring_to_checking_ms"] = summary(from_ring, " ms")
        self.results["ring_command_to_checking_ms"] = summary(from_command, " ms")

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def report(results, machine):
    idle = results["idle"]
    print(f"machine: {machine}")
    print(f"start-up with FAST, modem answering at once: {shown(results['startup_instant_modem_s'])}")
    print(f"  of which to the first modem command:       {shown(results['startup_first_command_s'])}")
    print(f"  of which the modem check (ATV0 to the init line): {shown(results['startup_modem_check_s'])}")
    print(f"start-up with FAST, telomira-modemsim:       {shown(results['startup_modemsim_s'])}")
    print(f"idle CPU over {idle['window_s']:.1f} s on the main screen:")
    print(f"  telomira: {idle['telomira_stat_cpu_s'] * 1000:.0f} ms utime+stime = "
          f"{idle['telomira_percent_of_core']:.4f}% of one core (target < 0.1%); "
          f"schedstat {idle['telomira_sched_cpu_s'] * 1000:.2f} ms = {idle['telomira_sched_percent_of_core']:.5f}%; "
          f"{idle['telomira_context_switches']} context switches")
    print(f"  polling build: {idle['polling_stat_cpu_s']:.2f} s utime+stime = {idle['polling_percent_of_core']:.1f}%"
          f" of one core; {idle['polling_context_switches']} context switches")
    ratio = idle["ratio_polling_to_telomira"]
    print("  ratio polling / telomira (schedstat): " +
          (f"{ratio:.0f}x" if ratio != float("inf") else "telomira used no measurable CPU"))
    print(f"bytes for a minute change of the waiting entry: {results['minute_change_bursts_bytes']} "
          f"(target < 200): {results['minute_change_sample']!r}")
    print(f"bytes for a full redraw (size change back to 80x25): {results['full_redraw_bytes']}")
    print(f"bytes of the main screen's first drawing at start-up: {results['main_screen_draw_bytes']}")
    print(f"bytes for the settings menu (F2): {results['settings_menu_bytes']}, "
          f"for the main screen after ESC: {results['return_to_main_screen_bytes']}")
    print(f"keypress F2 to the settings menu: {shown(results['key_f2_to_menu_ms'])}")
    print(f"keypress ESC to the main screen (includes the escape delay): "
          f"{shown(results['key_esc_to_main_screen_ms'])}")
    print(f"RING written by the emulator to \"Checking\" on the terminal (target < 20 ms): "
          f"{shown(results['ring_to_checking_ms'])}")
    print(f"  from the \"ring 1\" command on the control socket: {shown(results['ring_command_to_checking_ms'])}")


def machine_facts():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} CPUs, {model}, Linux {os.uname().release}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--telomira", required=True)
    parser.add_argument("--modemsim", required=True)
    parser.add_argument("--polling", required=True, help="telomira-bench-polling")
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--startups", type=int, default=10)
    parser.add_argument("--emulated-startups", type=int, default=5)
    parser.add_argument("--keys", type=int, default=30)
    parser.add_argument("--rings", type=int, default=10)
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    for name in ("telomira", "modemsim", "polling"):
        setattr(args, name, os.path.abspath(getattr(args, name)))  # the programs start in other directories
    bench = Bench(args)
    try:
        bench.startup()
        bench.session()
    finally:
        bench.close()
    bench.results["machine"] = machine_facts()
    report(bench.results, bench.results["machine"])
    if args.json:
        with open(args.json, "w") as f:
            json.dump(bench.results, f, indent=2, default=str)


if __name__ == "__main__":
    sys.exit(main())
