"""Faults a user met in hard use, second round: quoted commands, vanished tasks, refused
writes, unreadable settings files, planted modules and locks held by other users."""

import datetime
import os

from harness import MorvalenTestCase, today, wait_for_file


class QuotedCommandTest(MorvalenTestCase):
    def test_quotes_around_the_whole_command_are_dropped(self):
        out = os.path.join(self.cwd, "out.txt")
        for command in [f'"touch {out}"', f"'touch {out}'"]:
            with self.subTest(command=command):
                if os.path.exists(out):
                    os.remove(out)
                self.write_ini(f"[Touch]\nDateType=day\nDontAskLater=true\nTaskCommand={command}\n")
                boxes = self.run_program(["y"])
                self.assertEqual([b.title for b in boxes], ["Task 1/1: Touch"])
                self.assertEqual(wait_for_file(out, lines=0), [])
                self.assertTrue(os.path.exists(out))
                self.assertIn(b"\nDateRemind=", self.read_ini())

    def test_empty_quotes_are_no_command(self):
        # A plain reminder: Yes only moves the date on.
        self.write_ini('[Water]\nDateType=day\nTaskCommand=""\n')
        boxes = self.run_program(["y"])
        self.assertEqual([b.title for b in boxes], ["Task 1/1: Water"])
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual(self.read_ini(),
                         f'[Water]\nDateType=day\nTaskCommand=""\nDateRemind={tomorrow}\n'.encode())
        # An antivirus task needs a command.
        self.write_ini('[Scan]\nDateType=day\nTaskType=antivirus\nTaskCommand=""\n'
                       f"ReferenceFile={self.ini}\n")
        boxes = self.run_program([""])
        self.assertEqual([b.prompt for b in boxes], ["Scan: TaskCommand must be given !"])
