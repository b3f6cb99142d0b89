"""The real program against a real AT interpreter: the software modem of the
Debian package iaxmodem (its interpreter is spandsp's, a strict one), on the
pseudo-terminal it creates for a configuration the test writes. The test
puts a pty of its own between the program and that device and logs both
directions in the emulator's log format, so the dialogue can be read back.

Without an IAX peer nothing is really dialled: iaxmodem gives up on a dial
with NO ANSWER after about 45 seconds. What can be checked is checked: ATV0
answered "0", the initialisation line answered "0", the custom text (caller
ID switched on) and the pause length on a line of their own answered "0"
and kept by the modem (read back with ATS8? and AT+VCID?), the full dial
line refused with ERROR and the same message in the strict form taken. On
iaxmodem's own pseudo-terminal, with nothing between: the program killed
with SIGKILL leaves nothing on the port that locks the next open out.

Skipped (status 77) where iaxmodem is not installed or does not start."""

import fcntl
import grp
import os
import pwd
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import tty
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

# iaxmodem reads its configuration from this directory, by a name relative to it.
CONFIG_DIRECTORY = "/etc/iaxmodem"
INIT = "ATV0E0X2M1L1S7=15S11=70"
# This interpreter takes nothing after an S11 value on a line: the custom
# text and the pause length follow on a line of their own.
SETTINGS_LINE = "AT+VCID=1;S8=3"
# The message holds a comma pause before the ring count.
FULL_DIAL = re.compile(rf"^ATDT{fs.NUMBER}@[0-9*]*\*\d\d:\d\d\*,[0-9]*#;H0$")
STRICT_DIAL = re.compile(rf"^ATDT{fs.NUMBER}@[0-9*]*,[0-9]*#;$")
# Reads whether a terminal is in exclusive mode (Linux; the termios module
# lacks it): _IOR('T', 0x40, int).
TIOCGEXCL = 0x80045440
# Pause on (3 seconds, so S8=3 in the set-up); caller ID on in the custom
# text; no retries.
SETTINGS = {3: "1,2,2,2", 7: '2,"COM2:","X2","70","+VCID=1"', 9: "0,30,2,11"}


def shown(data):
    """Bytes as the emulator logs them: CR and LF escaped."""
    return data.decode("latin-1").replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ModemTap:
    """A pseudo-terminal for the program whose traffic is relayed to the
    software modem's device, with both directions logged ("<-" a line the
    program sent, "->" what the modem sent)."""

    def __init__(self, modem_device, link, log_path):
        self.master, self.slave = os.openpty()
        # The slave stays open here, so the master never sees a hang-up
        # while the program has it closed.
        tty.setraw(self.slave)
        os.symlink(os.ttyname(self.slave), link)
        self.modem = os.open(modem_device, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.modem)
        self.log = open(log_path, "a")
        self.partial = b""
        self.holding = False  # the modem's answer to a query of the test's own is kept from the program
        self.held = b""
        self.stopping = False
        self.thread = threading.Thread(target=self.relay, daemon=True)
        self.thread.start()

    def entry(self, tag, text):
        now = time.time()
        stamp = time.strftime("%H:%M:%S", time.localtime(now)) + f".{int(now * 1000) % 1000:03d}"
        self.log.write(f"{stamp} {tag} {text}\n")
        self.log.flush()

    def from_program(self, data):
        self.partial += data
        while b"\r" in self.partial:
            line, self.partial = self.partial.split(b"\r", 1)
            self.entry("<-", shown(line))

    def relay(self):
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        poller.register(self.modem, select.POLLIN)
        while not self.stopping:
            for fd, _ in poller.poll(100):
                data = os.read(fd, 4096)
                if fd == self.master:
                    os.write(self.modem, data)
                    self.from_program(data)
                elif self.holding:
                    self.held += data
                else:
                    os.write(self.master, data)
                    self.entry("->", shown(data))

    def query(self, line, timeout=5):
        """A command line of the test's own, while the program sends nothing;
        returns the items of the answer up to "0", which the program never sees."""
        self.held = b""
        self.holding = True
        os.write(self.modem, line.encode() + b"\r")
        end = time.monotonic() + timeout
        while not re.search(rb"(^|[\r\n])0\r", self.held) and time.monotonic() < end:
            time.sleep(0.05)
        self.holding = False
        self.entry("**", f"test query {line}: {shown(self.held)}")
        return [item for item in re.split(r"[\r\n]", self.held.decode("latin-1")) if item]

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        for fd in (self.master, self.slave, self.modem):
            os.close(fd)
        self.log.close()


class IaxSession(fs.FaultSession):
    """The program on a ModemTap in front of iaxmodem, or (direct) on
    iaxmodem's own device, with no log of the dialogue."""

    def __init__(self, *args, direct=False, **kwargs):
        super().__init__(*args, **kwargs)
        self.direct = direct
        self.device = None
        self.iaxmodem = None
        self.tap = None
        self.port = free_udp_port()  # where iaxmodem takes IAX2 calls
        # Where its dials go: the loopback address, where an IAX2 peer of a
        # test may listen ("127.0.0.1:PORT").
        self.iax_server = "127.0.0.1"

    def start_modem(self):
        device = self.device = self.path("ttyIAX")
        config = self.path("iaxmodem.cfg")
        user, group = pwd.getpwuid(os.getuid()).pw_name, grp.getgrgid(os.getgid()).gr_name
        with open(config, "w") as f:
            # No registration (refresh 0); a dial goes to the loopback address only.
            f.write(f"device {device}\nowner {user}:{group}\nmode 600\nport {self.port}\n"
                    f"refresh 0\nserver {self.iax_server}\npeername telomira\nsecret test\n"
                    "cidname Telomira\ncidnumber 5550000\ncodec slinear\n")
        output = open(self.path("iaxmodem.out"), "wb")
        self.iaxmodem = subprocess.Popen(["iaxmodem", os.path.relpath(config, CONFIG_DIRECTORY)],
                                         stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        output.close()
        end = time.monotonic() + 10
        while not os.path.islink(device):
            if self.iaxmodem.poll() is not None or time.monotonic() > end:
                raise unittest.SkipTest(f"iaxmodem did not start: {self.file_text('iaxmodem.out').strip()!r}")
            time.sleep(0.1)
        if self.direct:
            os.symlink(device, self.link)
        else:
            self.tap = ModemTap(device, self.link, self.log)

    def close(self):
        if self.tap:
            self.tap.stop()
            self.tap = None
        if self.iaxmodem:
            self.iaxmodem.terminate()
            try:
                self.iaxmodem.wait(10)
            except subprocess.TimeoutExpired:
                self.iaxmodem.kill()
                self.iaxmodem.wait()
            self.iaxmodem = None
        super().close()

    def reply_to(self, pattern):
        """What the modem sent after the first line the program sent that
        matches, up to the program's next line; None before that line."""
        entries = self.modem_log()
        for i, (tag, text) in enumerate(entries):
            if tag == "<-" and pattern.match(text):
                reply = ""
                for kind, sent in entries[i + 1:]:
                    if kind == "<-":
                        break
                    reply += sent
                return reply
        return None


def items(reply):
    """The items of a logged reply: what stands between its line ends."""
    return [item for item in re.split(r"\\r|\\n", reply or "") if item]


class IaxModem(unittest.TestCase):
    def setUp(self):
        if shutil.which("iaxmodem") is None:
            self.skipTest("iaxmodem is not installed (scripts/install-deps.sh installs it)")
        if not os.path.isdir(CONFIG_DIRECTORY):
            self.skipTest(f"iaxmodem looks for its configuration under {CONFIG_DIRECTORY}, which is missing")

    def test_start_up_init_line_and_a_refused_dial_line_resent_strictly(self):
        with IaxSession(files=fs.data_files(fs.settings_lines(SETTINGS))) as s:
            s.wait_until_initialised(0)
            self.assertIn("0", items(s.reply_to(re.compile("^ATV0$"))))
            s.wait_until(lambda: len(s.received_lines()) >= 3, 10, "the second set-up line")
            self.assertEqual(s.received_lines()[1:3], [INIT, SETTINGS_LINE])
            # The echo of the line (E0 takes effect after it), then OK.
            self.assertEqual(items(s.reply_to(re.compile(f"^{INIT}$"))), [INIT, "0"])
            self.assertEqual(items(s.reply_to(re.compile(f"^{re.escape(SETTINGS_LINE)}$"))), ["0"])
            s.wait_for_text("Waiting")
            self.assertNotIn("rejected", s.flat_screen())
            # Both settings reached the modem.
            self.assertEqual(s.tap.query("ATS8?"), ["003", "0"])
            self.assertEqual(s.tap.query("AT+VCID?"), ["1", "0"])
            # On one line after S11 neither would have: this interpreter passes
            # silently over the rest of such a line.
            self.assertEqual(s.tap.query("ATS11=70+VCID=0S8=5"), ["0"])
            self.assertEqual(s.tap.query("ATS8?"), ["003", "0"])
            self.assertEqual(s.tap.query("AT+VCID?"), ["1", "0"])
            # The pause length is read only without the blank.
            for line, value in (("ATS8= 3", "000"), ("ATS8=3", "003")):
                self.assertEqual(s.tap.query(line), ["0"], line)
                self.assertEqual(s.tap.query("ATS8?"), [value, "0"], line)

            s.keys("F5")
            s.wait_for_line_since(0, "ATDT", timeout=30)
            s.wait_until(lambda: any(STRICT_DIAL.match(line) for line in s.received_lines()), 20,
                         "the dial line in the strict form")
            full = next(line for line in s.received_lines() if line.startswith("ATDT"))
            self.assertRegex(full, FULL_DIAL)
            self.assertEqual(items(s.reply_to(FULL_DIAL)), ["4"])
            # Without a peer the dial ends with NO ANSWER; any result but ERROR
            # means the modem took the line.
            s.wait_until(lambda: items(s.reply_to(STRICT_DIAL)), 90, "the modem's answer to the strict line")
            answer = items(s.reply_to(STRICT_DIAL))
            self.assertEqual(len(answer), 1, answer)
            self.assertRegex(answer[0], r"^[0-9]$")
            self.assertNotEqual(answer[0], "4")
            s.wait_for_text("Giving Up after 0 retries", timeout=30)
            s.wait_for_line_since(s.received_lines().index(full), "ATH")

    def test_the_port_is_free_at_once_after_the_program_is_killed(self):
        import status_test  # noqa: E402 (asks the program's status from outside)

        def watching(s):
            status, lines = status_test.ask_status(s.dir)
            return status == 0 and lines.get("pid") == str(s.program_pid) and lines.get("state") == "watching"

        with IaxSession(direct=True, files=fs.data_files()) as s:
            s.wait_until(lambda: watching(s), 30, "the program watching the line")
            s.kill_program(signal.SIGKILL)
            s.wait_for_exit(timeout=10)
            # Nothing the program set on the terminal outlives it: exclusive
            # mode would lock out every later open but root's.
            fd = os.open(s.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                exclusive = struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, struct.pack("i", -1)))[0]
            finally:
                os.close(fd)
            self.assertEqual(exclusive, 0, "the pseudo-terminal stayed in exclusive mode")
            s.relaunch()
            s.wait_until(lambda: watching(s), 30, "the program started again watching the line")
            self.assertNotIn("not responding", s.screen())


if __name__ == "__main__":
    harness.main()
