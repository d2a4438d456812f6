"""Runs without a terminal (the scan's reports are in scenarios.py)."""

import os
import subprocess

from harness import MorvalenTestCase


class NoTerminalTest(MorvalenTestCase):
    def test_without_a_terminal_one_line_tells_what_is_due_and_nothing_changes(self):
        self.write_ini("[Once]\nDateType=once\n[Off]\nDateType=none\n[Hourly]\nDateType=hour\n")
        before = self.read_ini()
        run = subprocess.run([self.exe], stdin=subprocess.DEVNULL, capture_output=True,
                             cwd=self.cwd, timeout=30, env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(run.stderr.decode(), f"morvalen: 2 tasks due in {self.ini} (Once, Hourly), "
                         "but no display and no terminal to ask in: left as they are.\n")
        self.assertEqual(self.read_ini(), before)
        self.assertEqual(sorted(os.listdir(self.dir)), ["morvalen", "morvalen.ini"])
