"""Starting the program through a symbolic link (the rest of the start is in scenarios.py)."""

import os

from harness import MorvalenTestCase, Session


class SymlinkTest(MorvalenTestCase):
    def test_symlinked_executable_uses_the_real_program_directory(self):
        link = os.path.join(self.cwd, "morvalen-link")
        os.symlink(self.exe, link)
        boxes = Session(link, ["?"], cwd=self.cwd).run([""])
        self.assertIn(f"For more info see instructions in {self.ini}.", boxes[0].prompt)
