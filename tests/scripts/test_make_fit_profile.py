"""The FIT profile generator: a broken table stops it with a message and writes nothing."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "fit", "make_fit_profile.py")
DATA = os.path.join(ROOT, "tools", "fit", "profile-21.78")
NAMES = ["messages.tsv", "fields.tsv", "components.tsv", "subfields.tsv"]


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class MakeFitProfile(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(self.tree))
        self.data = os.path.join(self.tree, "data")
        os.makedirs(self.data)
        for name in NAMES:
            shutil.copy(os.path.join(DATA, name), self.data)
        self.out = os.path.join(self.tree, "Tables.cpp")

    def edit(self, name, old, new):
        path = os.path.join(self.data, name)
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertEqual(text.count(old), 1, f"{old!r} not once in {name}")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text.replace(old, new))

    def test_same_tables_give_the_committed_file(self):
        result = run("--data", self.data, "--out", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.out, "rb") as made, open(
                os.path.join(ROOT, "src", "fit", "profile", "FitProfileTables.cpp"), "rb") as committed:
            self.assertEqual(made.read(), committed.read())
        self.assertEqual(run("--data", self.data, "--out", self.out, "--check").returncode, 0)

    def test_check_fails_on_a_changed_value(self):
        self.assertEqual(run("--data", self.data, "--out", self.out).returncode, 0)
        # record altitude: offset 500 becomes 50.
        self.edit("fields.tsv", "32\t3\t2\taltitude\tuint16\t0x84\tfalse\t5\t500\t",
                  "32\t3\t2\taltitude\tuint16\t0x84\tfalse\t5\t50\t")
        result = run("--data", self.data, "--out", self.out, "--check")
        self.assertEqual(result.returncode, 1)
        self.assertIn("differs", result.stderr)
        self.assertEqual(run("--data", self.data, "--out", os.path.join(self.tree, "none.cpp"),
                             "--check").returncode, 1)

    def test_inconsistent_tables_are_refused(self):
        faults = [
            # a message whose count does not match its rows
            ("messages.tsv", "32\t20\trecord\t74\n", "32\t20\trecord\t75\n", "field rows"),
            # two messages with one number
            ("messages.tsv", "88\t105\tpad\t0\n", "88\t78\tpad\t0\n", "twice"),
            # a base type whose code does not fit its name
            ("fields.tsv", "0\t0\t0\ttype\tenum\t0x00\t", "0\t0\t0\ttype\tenum\t0x02\t", "code"),
            # a scale that is not a plain decimal
            ("fields.tsv", "32\t3\t2\taltitude\tuint16\t0x84\tfalse\t5\t",
             "32\t3\t2\taltitude\tuint16\t0x84\tfalse\t5e0\t", "decimal"),
            # a component that targets a field the message lacks
            ("components.tsv", "\t0\t78\tenhanced_altitude\t", "\t0\t77\tenhanced_altitude\t",
             "component"),
            # a subfield selected by a field the message lacks
            ("subfields.tsv", "\n0\t2\t1\tgarmin_product\tuint16\t0x84\t1\t0\t\tgarmin_product\t4\t1:1,",
             "\n0\t2\t1\tgarmin_product\tuint16\t0x84\t1\t0\t\tgarmin_product\t4\t9:1,", "subfield"),
            # a subfield whose map count is wrong
            ("subfields.tsv", "\n4\t1\t1\tgarmin_product\tuint16\t0x84\t1\t0\t\tgarmin_product\t4\t",
             "\n4\t1\t1\tgarmin_product\tuint16\t0x84\t1\t0\t\tgarmin_product\t3\t", "maps"),
        ]
        for name, old, new, word in faults:
            with self.subTest(fault=new):
                for copy in NAMES:
                    shutil.copy(os.path.join(DATA, copy), self.data)
                self.edit(name, old, new)
                result = run("--data", self.data, "--out", self.out)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(word, result.stderr)
                self.assertFalse(os.path.exists(self.out))

    def test_a_short_row_is_refused(self):
        self.edit("messages.tsv", "88\t105\tpad\t0\n", "88\t105\tpad\n")
        result = run("--data", self.data, "--out", self.out)
        self.assertEqual(result.returncode, 2)
        self.assertIn("cells", result.stderr)
        self.assertFalse(os.path.exists(self.out))


if __name__ == "__main__":
    unittest.main()
