"""Faults a user met in hard use: quoted commands, dates across locales, settings files in
folders the user may not write, files saved as Unicode."""

import os

from harness import MorvalenTestCase, wait_for_file


class QuotedCommandTest(MorvalenTestCase):
    def test_command_that_begins_and_ends_with_a_quote_starts_as_written(self):
        self.write_ini("[Greet]\nDateType=day\nDontAskLater=true\n"
                       "TaskCommand='/bin/sh' '-c' 'echo started > out.txt'\n")
        boxes = self.run_program(["y"])
        self.assertEqual([b.title for b in boxes], ["Task 1/1: Greet"])
        self.assertEqual(wait_for_file(os.path.join(self.cwd, "out.txt")), ["started"])
        self.assertIn(b"\nDateRemind=", self.read_ini())
