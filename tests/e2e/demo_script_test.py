"""scripts/run-demo.sh in an 80x25 tmux pane, with the binaries under test
(--no-build): the second run of the demo finds the numbers of the first and
goes straight to the main screen, scripts/ring.sh rings the line of the
demo directory it is given, --fresh starts anew, and a directory the script
did not make is left alone. Without --no-build it installs and builds only
the program (apt-get and cmake stood in for, as the test installs nothing)."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402
from first_start_test import NUMBER, enter_first_number  # noqa: E402

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


class DemoSession(fs.FaultSession):
    """A pane that runs the demo script; the script starts the emulator."""

    def __init__(self, environment, arguments):
        super().__init__(args=arguments)
        self.environment = environment

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="telomira-demo-pane-")
        self.start_telomira()

    def program_command(self):
        settings = [f"{name}={shlex.quote(value)}" for name, value in self.environment.items()]
        return " ".join(["exec env", *settings, "bash", shlex.quote(os.path.join(SCRIPTS, "run-demo.sh")),
                         "--no-build", *map(shlex.quote, self.args)])

    def start_demo(self):
        self.wait_for_text("Press ENTER to start Telomira")
        self.keys("Enter")


class DemoScript(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="telomira-demo-")
        build = os.path.join(self.top, "build")
        os.mkdir(build)
        os.symlink(harness.Session.telomira_path, os.path.join(build, "telomira"))
        os.symlink(harness.Session.modemsim_path, os.path.join(build, "telomira-modemsim"))
        self.demo = os.path.join(self.top, "demo")
        self.environment = {"TELOMIRA_BUILD_DIR": build, "TELOMIRA_DEMO_DIR": self.demo}
        self.addCleanup(shutil.rmtree, self.top, True)
        self.addCleanup(self.stop_left_emulators)

    def stop_left_emulators(self):
        """Ends an emulator of this test's demo that its script left behind."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    words = f.read().split(b"\0")
            except OSError:
                continue
            if os.path.join(self.demo, "modem.sock").encode() in words:
                os.kill(int(pid), signal.SIGTERM)
                harness.Session.stop_process(int(pid))

    def run_demo(self, *arguments):
        return DemoSession(self.environment, ["FAST", *arguments])

    def demo_file(self, name):
        with open(os.path.join(self.demo, name), "rb") as f:
            return f.read().decode("latin-1")

    def quit(self, session):
        session.keys("F10")
        self.assertEqual(session.wait_for_exit_status(), 0)

    def test_the_demo_keeps_what_was_done_until_fresh(self):
        with self.run_demo() as s:
            s.start_demo()
            enter_first_number(s)
            s.wait_for_text("Waiting")
            self.quit(s)
        numbers = self.demo_file("TL_NMBRS.DAT")
        self.assertIn(f'"{NUMBER}"', numbers)

        with self.run_demo() as s:
            s.wait_for_text("Using the settings, numbers and log of the last demo")
            s.start_demo()
            # No phone numbers form in the way: the numbers of the last run are there.
            s.wait_for_text("Waiting")
            ring = subprocess.run(["bash", os.path.join(SCRIPTS, "ring.sh"), "2"],
                                  env=dict(os.environ, **self.environment),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20)
            self.assertEqual(ring.returncode, 0, ring.stdout)
            s.wait_for_text("Checking")
            self.quit(s)
        self.assertEqual(self.demo_file("TL_NMBRS.DAT"), numbers)
        self.assertIn("<- ATV0E0", self.demo_file("modem.log"))

        with self.run_demo("--fresh") as s:
            s.start_demo()
            s.wait_for_text("Phone Number Set Up")
            self.assertFalse(os.path.exists(os.path.join(self.demo, "TL_NMBRS.DAT")))
            # The emulator's log of the earlier runs went with the rest.
            self.assertNotIn("ring 2", self.demo_file("modem.log"))
            self.quit(s)

    def test_a_directory_it_did_not_make_is_left_alone(self):
        os.mkdir(self.demo)
        with open(os.path.join(self.demo, "notes.txt"), "w") as f:
            f.write("mine\n")
        for arguments in ((), ("--fresh",)):
            with self.subTest(arguments=arguments), self.run_demo(*arguments) as s:
                self.assertEqual(s.wait_for_exit_status(), 1)
                # The whole output with its history, wrapped lines joined.
                output = s.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "e2e")
                self.assertIn(f"run-demo.sh: {self.demo} exists and is not a demo directory; not touching it",
                              output)
            self.assertEqual(os.listdir(self.demo), ["notes.txt"])

    def test_it_installs_and_builds_only_what_the_program_needs(self):
        fake = os.path.join(self.top, "bin")
        os.mkdir(fake)
        said = os.path.join(self.top, "commands")
        stand_ins = {"dpkg": "exit 1",  # nothing is installed yet
                     "sudo": 'exec "$@"',
                     "apt-get": f'echo "apt-get $*" >> {shlex.quote(said)}',
                     "cmake": f'echo "cmake $*" >> {shlex.quote(said)}'}
        for name, body in stand_ins.items():
            with open(os.path.join(fake, name), "w") as f:
                f.write(f"#!/bin/sh\n{body}\n")
            os.chmod(os.path.join(fake, name), 0o755)
        environment = dict(os.environ, **self.environment)
        environment.update(TELOMIRA_BUILD_DIR=os.path.join(self.top, "new-build"),
                           PATH=fake + os.pathsep + os.environ["PATH"])
        done = subprocess.run(["bash", os.path.join(SCRIPTS, "run-demo.sh")], env=environment,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        # Not in a terminal, it ends once it has built.
        self.assertEqual(done.returncode, 1, done.stdout)
        with open(said) as f:
            commands = f.read().splitlines()
        install = [line.split()[4:] for line in commands if line.startswith("apt-get install")]
        self.assertEqual(install, [["cmake", "ninja-build", "g++", "libncurses-dev"]], commands)
        configure, build = [line for line in commands if line.startswith("cmake")]
        self.assertIn("-DTELOMIRA_TESTS=OFF", configure.split())
        self.assertTrue(build.endswith("--target telomira telomira-modemsim"), build)


if __name__ == "__main__":
    harness.main()
