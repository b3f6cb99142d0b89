"""The systemd user units' own commands, run the way systemd runs them but
without systemd. ExecStartPre and ExecStart bring the program up in a
detached tmux session at 80x25 on the unit's own tmux socket under
XDG_RUNTIME_DIR, with its files in ~/NAME and the options of its options
file and --syslog-ident NAME; ExecStart lasts as long as the program and ends with its
exit status, what the program said on stderr on its own stderr. systemd's
NOTIFY_SOCKET reaches the program through the script and tmux: READY=1
once it watches the line (Type=notify). ExecStop presses F10 and
returns only once ExecStart has ended, a normal exit with the clean-exit
mark; while the system shuts down it leaves the program running for the
SIGTERM that follows. A tmux server already running cannot hand the program
another port. After a run that ended by itself ExecStop has nothing to
stop and succeeds quietly; ExecReload has the program read its callers
file again.

The units and their script are the ones cmake --install writes
(contrib_files), naming the binary under test; XDG_RUNTIME_DIR,
TMUX_TMPDIR and HOME are the test's own, so a real service is never
touched.
"""

import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contrib_files  # noqa: E402
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

SESSION = "telomira"


def read_unit(path, instance, home):
    """The [Service] settings of an installed unit, for instance INSTANCE of
    a template: the command lines split into words as systemd splits them
    (%i the instance, %h the home directory, %E its .config, $$ a dollar
    sign; $MAINPID is left to the caller), the Environment= assignments and
    the path of the EnvironmentFile."""
    commands, environment, files = {}, {}, []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(("#", "[")):
                continue
            key, value = line.split("=", 1)
            value = (value.replace("%i", instance or "").replace("%h", home)
                     .replace("%E", os.path.join(home, ".config")))
            if key.startswith("Exec"):
                commands[key] = [word.replace("$$", "$") for word in shlex.split(value)]
            elif key == "Environment":
                variable, text = value.split("=", 1)
                environment[variable] = text
            elif key == "EnvironmentFile":
                files.append(value.removeprefix("-"))
    return commands, environment, files


def read_environment_file(path):
    """KEY=VALUE lines, as systemd reads a value without backslashes."""
    settings = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith(("#", ";")):
                key, value = line.split("=", 1)
                settings[key.strip()] = value.strip()
    return settings


class ServiceUnit(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="telomira-unit-")
        self.addCleanup(shutil.rmtree, self.top, True)
        self.home = os.path.join(self.top, "home")
        os.makedirs(self.home)
        self.runtime = os.path.join(self.top, "run")
        os.makedirs(self.runtime, mode=0o700)
        tmux_dir = os.path.join(self.top, "tmux")
        os.makedirs(tmux_dir, mode=0o700)
        self.installed = contrib_files.Installed(os.path.join(self.top, "prefix"))
        # The system log of --syslog: a socket of the test's own.
        self.syslog = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(self.syslog.close)
        self.syslog.bind(os.path.join(self.top, "syslog"))
        self.syslog.setblocking(False)
        self.base_environment = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                                     TMUX_TMPDIR=tmux_dir, TELOMIRA_SYSLOG_SOCKET=os.path.join(self.top, "syslog"))
        self.base_environment.pop("TMUX", None)
        self.modem = fs.FaultSession()  # only its emulator: started below without a program
        self.modem.dir = self.top
        self.modem.link = os.path.join(self.top, "modem")
        self.modem.socket = os.path.join(self.top, "modem.sock")
        self.modem.log = os.path.join(self.top, "modem.log")
        self.sockets = []        # tmux servers to end: (-S path) or (-L name)
        self.processes = []      # ExecStart processes
        self.program_pids = []
        self.addCleanup(self.stop_everything)
        self.modem.start_modem()

    def stop_everything(self):
        for server in self.sockets:
            subprocess.run(["tmux", *server, "kill-server"], env=self.base_environment,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for pid in self.program_pids:
            harness.Session.stop_process(pid)
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.communicate()
        self.modem.dir = None  # the test's own directory goes with its cleanup
        self.modem.close()

    def load_unit(self, instance=None, options_file=None):
        """The unit's commands and the environment systemd gives them: the
        unit's own, then its options file (written first when given), then
        the modem as "systemctl --user edit" would set it when the options
        file does not."""
        name = "telomira" if instance is None else f"telomira-{instance}"
        unit = self.installed.user_unit("telomira.service" if instance is None else "telomira@.service")
        self.commands, environment, files = read_unit(unit, instance, self.home)
        self.assertEqual(files, [os.path.join(self.home, ".config", "telomira", f"{name}.env")])
        if options_file is not None:
            os.makedirs(os.path.dirname(files[0]), exist_ok=True)
            with open(files[0], "w") as f:
                f.write(options_file)
            environment.update(read_environment_file(files[0]))
        environment.setdefault("TELOMIRA_COM2", self.modem.link)
        if environment["TELOMIRA_COM2"] == "/dev/ttyS1":
            environment["TELOMIRA_COM2"] = self.modem.link
        self.environment = dict(self.base_environment, **environment)
        self.data = os.path.join(self.home, name)
        self.server = ("-S", os.path.join(self.runtime, name, "tmux.sock"))
        self.sockets.append(self.server)

    def unit_command(self, key, environment=None):
        """One of the unit's commands started; $MAINPID is a word systemd
        replaces, or leaves out when there is no main process."""
        environment = environment or self.environment
        command = [environment.get("MAINPID") if word == "$MAINPID" else word for word in self.commands[key]]
        command = [word for word in command if word is not None]
        process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def run_unit_command(self, key, environment=None, timeout=30):
        """A command that must succeed; returns what it said."""
        output, _ = self.unit_command(key, environment).communicate(timeout=timeout)
        self.assertEqual(self.processes[-1].returncode, 0, f"{key}: {output.decode(errors='replace')}")
        return output.decode(errors="replace")

    def start_main_process(self, command=None):
        process = subprocess.Popen(command or self.commands["ExecStart"], env=self.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def ended(self, process, timeout=30):
        """The exit status of a main process and what it wrote on stderr."""
        _, err = process.communicate(timeout=timeout)
        return process.returncode, (err or b"").decode(errors="replace")

    def system_log(self, with_ident=False):
        """The messages that reached the test's system log socket so far
        (with the ident before each, "telomira: started ...")."""
        messages = []
        while True:
            try:
                datagram = self.syslog.recv(4096).decode()
            except BlockingIOError:
                return messages
            head, message = datagram.split("]: ", 1)
            messages.append(f"{head.rsplit(' ', 1)[1].split('[')[0]}: {message}" if with_ident else message)

    def tmux(self, *args):
        done = subprocess.run(["tmux", *self.server, *args], env=self.environment,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return done.stdout.decode(errors="replace").strip()

    def settings_line_6(self):
        with open(os.path.join(self.data, "TL_STNGS.dat"), "rb") as f:
            return f.read().decode("latin-1").split("\r\n")[5]

    def start_service(self):
        """The data files placed in ~/NAME (the power-failure message on, so
        the start clears the clean-exit mark), then the unit's start
        commands; returns the main process once the program watches."""
        self.run_unit_command("ExecStartPre")
        files = fs.data_files(reminders=fs.reminders_lines(power_fail_message="911"))
        for name, text in files.items():
            with open(os.path.join(self.data, name), "wb") as f:
                f.write(text.encode("latin-1"))
        main = self.start_main_process()
        def session_there():
            return subprocess.run(["tmux", *self.server, "has-session", "-t", SESSION], env=self.environment,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        harness.wait_until(lambda: main.poll() is not None or session_there(), 20, "the unit's tmux session")
        # The program runs under the pane's shell, which reports its status.
        shell = int(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_pid}"))
        def child():
            with open(f"/proc/{shell}/task/{shell}/children") as f:
                return f.read().split()
        harness.wait_until(child, 20, "the program under the pane's shell")
        program = int(child()[0])
        self.program_pids.append(program)
        harness.wait_until(lambda: "Waiting" in self.tmux("capture-pane", "-p", "-t", SESSION), 20,
                           "the main screen")
        harness.wait_until(lambda: self.settings_line_6().endswith(",0"), 20, "the clean-exit mark cleared")
        self.assertEqual(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_width}x#{pane_height}"),
                         "80x25")
        self.assertEqual(os.readlink(f"/proc/{program}/cwd"), self.data)
        return main, program

    @staticmethod
    def running(pid):
        """Not ended (an ended daemon may wait a while to be reaped)."""
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except FileNotFoundError:
            return False

    def test_stop_is_a_normal_exit_and_the_options_file_is_read(self):
        self.load_unit("line2", options_file=(
            "# the second line's modem and options\n"
            f"TELOMIRA_COM2={self.modem.link}\n"
            "TELOMIRA_OPTIONS=--events 'the events.jsonl' --page-caller-id\n"))
        # The service manager's notify socket, as systemd hands it to the unit.
        notify_path = os.path.join(self.top, "notify")
        notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(notify.close)
        notify.bind(notify_path)
        notify.settimeout(20)
        self.environment.update(NOTIFY_SOCKET=notify_path, WATCHDOG_USEC="60000000")
        main, program = self.start_service()
        told = []
        while "READY=1" not in told:
            told += notify.recv(4096).decode().splitlines()
        self.assertIn("STATUS=watching", told)
        self.assertEqual(self.data, os.path.join(self.home, "telomira-line2"))
        with open(f"/proc/{program}/cmdline", "rb") as f:
            words = f.read().decode().split("\0")[1:-1]
        self.assertEqual(words[:3], ["FAST", "--dir", self.data])
        self.assertEqual(words[-3:], ["--events", "the events.jsonl", "--page-caller-id"])
        harness.wait_until(lambda: os.path.exists(os.path.join(self.data, "the events.jsonl")), 20,
                           "the events file of the options")
        server = int(self.tmux("display-message", "-p", "#{pid}"))
        # The main process is reaped here as systemd reaps it, while ExecStop
        # waits for it to end.
        stop = self.unit_command("ExecStop", dict(self.environment, MAINPID=str(main.pid)))
        self.assertEqual(self.ended(main), (0, ""))
        output, _ = stop.communicate(timeout=30)
        self.assertEqual(stop.returncode, 0, output)
        self.assertFalse(self.running(program))
        # The server was told to end; it ends by itself.
        harness.wait_until(lambda: not self.running(server), 10, "the tmux server to end")
        self.assertFalse(os.path.exists(self.server[1]), "the unit's tmux socket is left")
        self.assertTrue(self.settings_line_6().endswith(",1"), self.settings_line_6())
        # The unit's --syslog-ident: the program's own lines in the system
        # log, under the line's own name.
        log = self.system_log(with_ident=True)
        self.assertEqual(log[0], f"telomira-line2: started in {os.path.realpath(self.data)}, modem on {self.modem.link}")
        self.assertEqual(log[-1], "telomira-line2: ended: exit status 0")

    def test_stop_after_a_run_that_ended_by_itself_succeeds_quietly(self):
        self.load_unit()
        main, program = self.start_service()
        self.tmux("send-keys", "-t", SESSION, "F10")
        self.assertEqual(self.ended(main), (0, ""))
        # systemd runs the stop then with $MAINPID unset; run by hand, it
        # may get the pid of the start that has ended.
        for environment in (self.environment, dict(self.environment, MAINPID=str(main.pid))):
            with self.subTest(pid=environment.get("MAINPID")):
                self.assertEqual(self.run_unit_command("ExecStop", environment), "")

    def test_reload_has_the_program_read_its_callers_file_again(self):
        self.load_unit(options_file="TELOMIRA_OPTIONS=--callers callers.txt\n")
        self.run_unit_command("ExecStartPre")
        callers = os.path.join(self.data, "callers.txt")
        with open(callers, "w") as f:
            f.write("ignore private\n")
        main, program = self.start_service()
        self.wait_for_status_line("callers: 1 rule in force")
        # The same modification time: the once-a-minute look finds no change.
        written = os.stat(callers)
        with open(callers, "w") as f:
            f.write("ignore private\npickup 5551234\n")
        os.utime(callers, ns=(written.st_atime_ns, written.st_mtime_ns))
        self.assertEqual(self.run_unit_command("ExecReload"), "")
        self.wait_for_status_line("callers: 2 rules in force")
        self.assertIsNone(main.poll())
        self.assertTrue(self.running(program))

    def wait_for_status_line(self, line):
        def status():
            return subprocess.run([harness.Session.telomira_path, "--status", "--dir", self.data],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20).stdout.decode()
        harness.wait_until(lambda: line in status().splitlines(), 20, f"--status to say {line!r}")

    def test_stop_during_a_shutdown_leaves_the_program_to_sigterm(self):
        self.load_unit()
        main, program = self.start_service()
        fake = os.path.join(self.top, "bin")
        os.mkdir(fake)
        with open(os.path.join(fake, "systemctl"), "w") as f:
            f.write("#!/bin/sh\necho stopping\n")
        os.chmod(os.path.join(fake, "systemctl"), 0o755)
        shutting_down = dict(self.environment, MAINPID=str(main.pid), PATH=fake + os.pathsep + os.environ["PATH"])
        self.run_unit_command("ExecStop", shutting_down)
        # No F10 was pressed: the program still watches the line.
        self.assertEqual(self.tmux("display-message", "-p", "-t", SESSION, "#{pane_dead}"), "0")
        self.assertIn("Waiting", self.tmux("capture-pane", "-p", "-t", SESSION))
        self.assertIsNone(main.poll())
        # What systemd sends next ends the run as a power cut: no clean-exit
        # mark, and the program's status is the main process's.
        os.kill(program, signal.SIGTERM)
        self.assertEqual(self.ended(main), (143, ""))
        self.assertTrue(self.settings_line_6().endswith(",0"), self.settings_line_6())

    def test_a_start_that_cannot_run_ends_with_the_programs_status_and_words(self):
        cases = (("--bogus", 2, "telomira: unknown option '--bogus'\nUsage: telomira [OPTION]... [FAST]\n"),
                 ("now", 2, "telomira: unexpected word 'now' (only FAST is taken)\n"))
        for options, status, said in cases:
            with self.subTest(options=options):
                self.load_unit(options_file=f"TELOMIRA_OPTIONS={options}\n")
                self.run_unit_command("ExecStartPre")
                code, err = self.ended(self.start_main_process())
                self.assertEqual(code, status, err)
                self.assertTrue(err.startswith(said), err)
        self.load_unit()
        shutil.rmtree(self.data)
        code, err = self.ended(self.start_main_process())
        self.assertEqual((code, err), (1, f"telomira: cannot use '{self.data}' as the data directory: "
                                          "No such file or directory\n"))

    def test_a_tmux_server_already_running_cannot_give_the_program_another_port(self):
        self.load_unit()
        wrong = dict(self.environment, TELOMIRA_COM2=os.path.join(self.top, "no-modem-here"))
        # A server of the old socket name with a session "telomira", and one
        # on the unit's own socket: both started with another modem.
        for server in (("-L", "telomira"), self.server):
            if server[0] == "-S":
                os.makedirs(os.path.dirname(server[1]), mode=0o700)
            subprocess.run(["tmux", *server, "-f", "/dev/null", "new-session", "-d", "-s",
                            "telomira" if server[0] == "-L" else "other", "sleep 600"], env=wrong, check=True,
                           timeout=20)
            if server[0] == "-L":
                self.sockets.append(server)
        main, program = self.start_service()
        with open(f"/proc/{program}/environ", "rb") as f:
            variables = dict(item.split("=", 1) for item in f.read().decode().split("\0") if "=" in item)
        self.assertEqual(variables["TELOMIRA_COM2"], self.modem.link)
        self.assertIsNone(main.poll())
        # A second start in the same directory, on a socket of its own, is
        # refused by the program with status 3 and says why.
        second = list(self.commands["ExecStart"])
        self.assertEqual(second[1:3], ["start", "telomira"])
        second[2] = "telomira-second"
        self.sockets.append(("-S", os.path.join(self.runtime, "telomira-second", "tmux.sock")))
        code, err = self.ended(self.start_main_process(second))
        self.assertEqual((code, err), (3, f"telomira: another Telomira is running in {os.path.realpath(self.data)}\n"))
        self.assertIsNone(main.poll())


if __name__ == "__main__":
    harness.main()
