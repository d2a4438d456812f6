"""A settings write cut short: the executable is ended at each step of writing the file, with
and without losing what had not reached the disk, and the disk runs full.

The preloaded library named by MORVALEN_CRASHPOINT (tests/crash/crashpoint.cpp) watches the
program's file calls and ends it with SIGKILL at the chosen step. After each end the settings
file must hold exactly its old or its new bytes, and the next run must work normally, find no
lock in its way, and leave nothing in the program folder but the program and its settings.

Both ways of writing are covered: replacing the file (a new file beside it, renamed over it)
and writing it in place, which the program does when the file has other hard links.
"""

import os
import re
import shutil
import subprocess
import unittest

from harness import EXE, MorvalenTestCase

CRASHPOINT = os.environ.get("MORVALEN_CRASHPOINT", "")

OLD = "; two chores\n[A]\nDateType=day\nDateRemind=01/02/2020\n\n[B]\nDateType=week\nDateRemind=01/02/2020\n"

# The steps of replacing the file: a new file beside it, written, flushed, renamed over the
# old one, and the folder flushed.
REPLACE_STEPS = ["create", "before-write", "mid-write", "after-write", "before-fsync",
                 "after-fsync", "before-rename", "after-rename", "before-dirsync", "after-dirsync"]

# The steps of writing in place: the new bytes over the old, the rest cut off, flushed.
IN_PLACE_STEPS = ["before-write", "after-write", "before-truncate", "after-truncate",
                  "before-fsync", "after-fsync"]
# Reminder dates shorter than any the program writes, so that a write in place only grows.
OLD_SHORT = OLD.replace("DateRemind=01/02/2020", "DateRemind=2020-1-2")
# One longer than any the program writes: a write in place shrinks the file.
OLD_LONG = OLD.replace("DateRemind=01/02/2020\n\n", "DateRemind=01/02/2020 10:00\n\n")


def next_date(box):
    """The next date a task prompt shows."""
    found = re.search(r"\nNext date:\t([^\n]*)", box.prompt)
    assert found, box
    return found.group(1)


def with_date(text, section, date):
    """text with the DateRemind of section set to date."""
    head, _, tail = text.partition(f"[{section}]\n")
    body, sep, rest = tail.partition("\n\n")
    lines = [f"DateRemind={date}" if line.startswith("DateRemind=") else line
             for line in body.split("\n")]
    return head + f"[{section}]\n" + "\n".join(lines) + sep + rest


class CrashPointTestCase(MorvalenTestCase):
    def setUp(self):
        super().setUp()
        if not CRASHPOINT or not os.path.exists(CRASHPOINT):
            self.fail("MORVALEN_CRASHPOINT must name the built crash-point library")
        self.log = os.path.join(self.cwd, "crash.log")
        self.link = None

    def reset_folder(self, old=OLD, hard_link=False):
        """Only the program stays, with a fresh settings file (and a second link to it)."""
        for name in os.listdir(self.dir):
            if name != "morvalen":
                os.remove(os.path.join(self.dir, name))
        for path in (self.log, os.path.join(self.cwd, "link.ini")):
            if os.path.exists(path):
                os.remove(path)
        self.write_ini(old)
        self.link = None
        if hard_link:
            self.link = os.path.join(self.cwd, "link.ini")
            os.link(self.ini, self.link)

    def shim(self, **settings):
        env = {"LD_PRELOAD": CRASHPOINT, "MORVALEN_CRASH_LOG": self.log,
               "MORVALEN_CRASH_FOLDER": os.path.realpath(self.dir)}
        env.update(settings)
        return env

    def log_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def answer_all(self, session, task_answer="n"):
        """Answers every task prompt with task_answer and every notice with OK; the boxes."""
        while True:
            box = session.next_box()
            if box is None:
                return session.boxes
            session.answer(task_answer if box.buttons == "[Yes/No/Cancel]" else "")

    def decline_a(self, **settings):
        """Starts the program with the shim and answers No to A: the session, A's next date
        and the box that follows (None when the program ended)."""
        session = self.start(env=self.shim(**settings))
        box = session.next_box()
        self.assertEqual(box.title, "Task 1/2: A")
        session.answer("n")
        return session, next_date(box), session.next_box()

    def assert_folder_clean(self, when):
        self.assertEqual(sorted(os.listdir(self.dir)), ["morvalen", "morvalen.ini"], when)

    def assert_next_run_recovers(self, old, a_date, when):
        """The next run, without the shim, declines what is due and ends well: both dates
        written, no error, nothing left over, the hard link still the same file."""
        session = self.start()
        boxes = self.answer_all(session)
        self.assertEqual(session.exit_code, 0, f"{when}: {session.output}")
        self.assertFalse([b for b in boxes if b.icon == "error"], f"{when}: {boxes}")
        b_prompts = [b for b in boxes if b.title.endswith(": B")]
        self.assertEqual(len(b_prompts), 1, f"{when}: {boxes}")
        expected = with_date(with_date(old, "A", a_date), "B", next_date(b_prompts[0]))
        self.assertEqual(self.read_ini(), expected.encode(), when)
        self.assert_folder_clean(f"{when}, after the next run")
        if self.link:
            self.assertTrue(os.path.samefile(self.ini, self.link), when)


class WriteOrderTest(CrashPointTestCase):
    def test_replacing_flushes_the_data_before_the_rename_and_the_folder_after_it(self):
        self.reset_folder()
        session, date, notice = self.decline_a()
        self.assertEqual(notice.prompt, f"A has not been executed, next date is {date}.")
        session.answer("")
        self.assertEqual(session.next_box().title, "Task 2/2: B")
        session.answer("c")
        self.assertIsNone(session.next_box())
        steps = [line for line in self.log_lines() if line.startswith("after-") or line == "create"]
        self.assertEqual(steps, ["create", "after-write", "after-fsync", "after-rename",
                                 "after-dirsync"])


class KilledWriteTest(CrashPointTestCase):
    def check_kill(self, step, power, old=OLD, hard_link=False):
        when = f"killed at {step}" + (" with a power cut" if power else "") + \
            (" writing in place" if hard_link else "")
        self.reset_folder(old, hard_link)
        settings = {"MORVALEN_CRASH_AT": step}
        if power:
            settings["MORVALEN_CRASH_POWER"] = "1"
        session, date, rest = self.decline_a(**settings)
        self.assertIsNone(rest, f"{when}: the program went on: {rest!r}")
        self.assertEqual(session.exit_code, -9, f"{when}: {session.output}")
        self.assertEqual(self.log_lines()[-1], f"crash {step}", when)
        self.assertIn(self.read_ini(), (old.encode(), with_date(old, "A", date).encode()), when)
        self.assert_next_run_recovers(old, date, when)

    def test_kill_at_each_step_of_replacing_the_file(self):
        for step in REPLACE_STEPS:
            for power in (False, True):
                with self.subTest(step=step, power=power):
                    self.check_kill(step, power)

    def test_kill_at_each_step_of_writing_in_place(self):
        for step in IN_PLACE_STEPS:
            for power in (False, True):
                with self.subTest(step=step, power=power):
                    self.check_kill(step, power, old=OLD_SHORT, hard_link=True)
        # A power cut loses an unflushed write in place as a whole (in this model).
        for step in ("mid-write", "after-write", "before-truncate"):
            with self.subTest(step=step, power=True, shrinking=True):
                self.check_kill(step, True, old=OLD_LONG, hard_link=True)

    @unittest.expectedFailure
    def test_kill_between_writing_in_place_and_cutting_the_rest_off(self):
        """Known weakness: a write in place that shrinks the file leaves the new bytes
        followed by the old file's tail when it ends between the write and the truncate."""
        self.check_kill("after-write", False, old=OLD_LONG, hard_link=True)

    @unittest.expectedFailure
    def test_torn_write_in_place(self):
        """Known weakness: a write in place torn in the middle (which a power cut can do)
        leaves half new, half old bytes."""
        self.check_kill("mid-write", False, old=OLD_SHORT, hard_link=True)


class FullDiskTest(CrashPointTestCase):
    # Where the disk is found full: no room at all, room for a part of the new file, or only
    # when the data is flushed.
    def test_full_disk_keeps_the_file_and_tells_the_user(self):
        for where in ("write", "write:20", "fsync"):
            with self.subTest(where=where):
                self.check_full_disk(where)

    def test_full_disk_writing_in_place_keeps_the_file_and_tells_the_user(self):
        # The file grows, so the new bytes do not fit where the old ones were.
        for where in ("write", "write:1", "fsync"):
            with self.subTest(where=where):
                self.check_full_disk(where, old=OLD_SHORT, hard_link=True)

    def check_full_disk(self, where, old=OLD, hard_link=False):
        self.reset_folder(old, hard_link)
        session = self.start(env=self.shim(MORVALEN_CRASH_ENOSPC=where))
        boxes = self.answer_all(session, task_answer="n")
        self.assertEqual(session.exit_code, 0, session.output)
        self.assertTrue([line for line in self.log_lines() if line.startswith("enospc")])
        dates = [next_date(b) for b in boxes if b.buttons == "[Yes/No/Cancel]"]
        errors = [(b.title, b.prompt) for b in boxes if b.icon == "error"]
        self.assertEqual(errors, [("Do_the_Duty_Sections_Write_Values",
                                   f"Error while writing to ini-file: sDate='{d}' !") for d in dates])
        self.assertEqual(len(errors), 2)
        self.assertEqual(self.read_ini(), old.encode())
        self.assert_folder_clean("after the full disk")
        self.assert_next_run_recovers(old, dates[0], "after the full disk")


class RealFullDiskTest(CrashPointTestCase):
    """The program folder on a small tmpfs filled up to the last page (where mounting is
    allowed): the kernel's own full disk, no shim."""

    def setUp(self):
        super().setUp()
        size = os.path.getsize(self.exe) + 64 * 1024
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=755", "tmpfs",
                                  self.dir], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs here: {mounted.stderr.decode().strip()}")
        self.mounted = True
        shutil.copy2(EXE, self.exe)

    def tearDown(self):
        # The tmpfs goes first, so that the folder under it can be removed.
        if getattr(self, "mounted", False):
            subprocess.run(["umount", self.dir], check=True)
        super().tearDown()

    def fill(self):
        fd = os.open(os.path.join(self.dir, "fill"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)

    def test_replacing_on_a_full_tmpfs_keeps_the_file_and_tells_the_user(self):
        self.write_ini(OLD)
        self.fill()
        session = self.start()
        boxes = self.answer_all(session)
        self.assertEqual(session.exit_code, 0, session.output)
        errors = [b.prompt for b in boxes if b.icon == "error"]
        self.assertEqual(len(errors), 2, boxes)
        self.assertTrue(all(e.startswith("Error while writing to ini-file: sDate='") for e in errors))
        self.assertEqual(self.read_ini(), OLD.encode())
        self.assertEqual(sorted(os.listdir(self.dir)), ["fill", "morvalen", "morvalen.ini"])
        os.remove(os.path.join(self.dir, "fill"))
        a_date = next_date(boxes[0])
        self.assert_next_run_recovers(OLD, a_date, "after the tmpfs was full")

    def test_writing_in_place_on_a_full_tmpfs_needs_no_new_room(self):
        # The new bytes fit the page the old ones had: the write in place succeeds.
        self.write_ini(OLD_SHORT)
        self.link = os.path.join(self.dir, "link.ini")
        os.link(self.ini, self.link)
        self.fill()
        session = self.start()
        boxes = self.answer_all(session)
        self.assertEqual(session.exit_code, 0, session.output)
        self.assertFalse([b for b in boxes if b.icon == "error"], boxes)
        dates = [next_date(b) for b in boxes if b.buttons == "[Yes/No/Cancel]"]
        self.assertEqual(self.read_ini(),
                         with_date(with_date(OLD_SHORT, "A", dates[0]), "B", dates[1]).encode())
        self.assertTrue(os.path.samefile(self.ini, self.link))
