"""Runs without a terminal (the scan's reports are in scenarios.py)."""

import subprocess

from harness import MorvalenTestCase


class NoTerminalTest(MorvalenTestCase):
    def test_without_a_terminal_boxes_go_to_stderr_and_nothing_changes(self):
        self.write_ini("[Once]\nDateType=once\n")
        before = self.read_ini()
        run = subprocess.run([self.exe], stdin=subprocess.DEVNULL, capture_output=True,
                             cwd=self.cwd, timeout=30, env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, b"")
        self.assertIn(b"Task 1/1: Once", run.stderr)
        self.assertEqual(self.read_ini(), before)
