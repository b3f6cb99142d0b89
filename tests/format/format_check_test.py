#!/usr/bin/env python3
"""scripts/format.sh on a small made-up checkout: the check names the tracked
sources that differ from .clang-format and only those, the script lays them
out, and without clang-format the check says so and counts as skipped."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "format.sh"
BASH = shutil.which("bash")

FORMATTED = "int twice(int x) { return 2 * x; }\n"
UNFORMATTED = "int  twice( int x ){\nreturn 2*x;}\n"
# A table kept as laid out by hand.
TABLE = "// clang-format off\nconst int table[] = {\n    1,  2,\n    30, 40,\n};\n// clang-format on\n"


CLANG_FORMAT_FOUND = shutil.which("clang-format") is not None


class FormatCheck(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = pathlib.Path(scratch.name)
        (self.root / "scripts").mkdir()
        shutil.copy(SCRIPT, self.root / "scripts" / "format.sh")
        shutil.copy(ROOT / ".clang-format", self.root / ".clang-format")
        self.write({
            "src/core/good.cpp": FORMATTED,
            "src/core/bad.cpp": UNFORMATTED,
            "tests/unit/bad_test.h": UNFORMATTED,
            "fuzz/table.cpp": TABLE,
            "contrib/elsewhere.cpp": UNFORMATTED,  # not a folder of the sources
            "src/core/notes.txt": UNFORMATTED,
        })
        self.git("init", "-q")
        self.git("add", ".")
        self.write({"sim/untracked.cpp": UNFORMATTED})

    def write(self, files):
        for relative, text in files.items():
            path = self.root / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)

    def git(self, *words):
        subprocess.run(["git", *words], cwd=self.root, check=True)

    def format(self, *words, env=None):
        done = subprocess.run([BASH, str(self.root / "scripts" / "format.sh"), *words], capture_output=True,
                              text=True, env=env)
        return done.returncode, done.stdout.splitlines()

    @unittest.skipUnless(CLANG_FORMAT_FOUND, "clang-format not found")
    def test_the_check_names_the_tracked_sources_that_differ_and_changes_nothing(self):
        status, lines = self.format("--check")
        self.assertEqual(status, 1)
        self.assertRegex(lines[0], r"^format: 2 file\(s\) differ from \.clang-format \(.*clang-format version")
        self.assertEqual(lines[1:], ["  src/core/bad.cpp", "  tests/unit/bad_test.h"])
        self.assertEqual((self.root / "src/core/bad.cpp").read_text(), UNFORMATTED)

    @unittest.skipUnless(CLANG_FORMAT_FOUND, "clang-format not found")
    def test_the_script_lays_out_what_the_check_names_and_nothing_else(self):
        self.assertEqual(self.format(), (0, []))
        self.assertEqual(self.format("--check"), (0, []))
        self.assertEqual((self.root / "src/core/bad.cpp").read_text(), FORMATTED)
        self.assertEqual((self.root / "tests/unit/bad_test.h").read_text(), FORMATTED)
        self.assertEqual((self.root / "fuzz/table.cpp").read_text(), TABLE)
        for untouched in ("contrib/elsewhere.cpp", "src/core/notes.txt", "sim/untracked.cpp"):
            self.assertEqual((self.root / untouched).read_text(), UNFORMATTED, untouched)

    @unittest.skipUnless(CLANG_FORMAT_FOUND, "clang-format not found")
    def test_a_tracked_file_deleted_before_its_commit_is_passed_over(self):
        (self.root / "src/core/bad.cpp").unlink()
        status, lines = self.format("--check")
        self.assertEqual((status, lines[1:]), (1, ["  tests/unit/bad_test.h"]))

    @unittest.skipUnless(CLANG_FORMAT_FOUND, "clang-format not found")
    def test_a_broken_style_file_fails_with_what_clang_format_says(self):
        (self.root / ".clang-format").write_text("NoSuchOption: 3\n")
        status, lines = self.format("--check")
        self.assertEqual(status, 1)
        self.assertTrue(any("NoSuchOption" in line for line in lines), lines)

    def test_without_clang_format_the_check_is_skipped_and_the_script_fails(self):
        tools = self.root / "tools"
        tools.mkdir()
        for tool in ("dirname", "git"):
            os.symlink(shutil.which(tool), tools / tool)
        env = dict(os.environ, PATH=str(tools))
        status, lines = self.format("--check", env=env)
        self.assertEqual(status, 77)
        self.assertIn("clang-format not found", lines[0])
        self.assertEqual(self.format(env=env)[0], 1)
        self.assertEqual((self.root / "src/core/bad.cpp").read_text(), UNFORMATTED)


if __name__ == "__main__":
    if not unittest.main(exit=False).result.wasSuccessful():
        sys.exit(1)
    # Most of it needs clang-format: without it ctest counts it as skipped.
    sys.exit(0 if CLANG_FORMAT_FOUND else 77)
