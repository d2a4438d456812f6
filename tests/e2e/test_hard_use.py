"""Faults a user met in hard use, second round: quoted commands, vanished tasks, refused
writes, unreadable settings files, planted modules and locks held by other users."""

import datetime
import os
import re
import shutil
import subprocess
import time

from harness import MorvalenTestCase, Session, today, wait_for_file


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


class VanishedTaskTest(MorvalenTestCase):
    def test_task_removed_while_its_prompt_is_open_is_not_brought_back(self):
        for answer, during in [("n", "[Other]\nDateType=day\n"),
                               ("y", "[Renamed]\nDateType=day\n[Other]\nDateType=day\n")]:
            with self.subTest(answer=answer):
                self.write_ini("[Gone]\nDateType=day\n[Other]\nDateType=day\n")
                session = self.start()
                box = session.next_box()
                self.assertEqual(box.title, "Task 1/2: Gone")
                self.write_ini(during)
                session.answer(answer)
                boxes = session.run(["c"])
                self.assertEqual(session.exit_code, 0)
                # No error box, no notice of a next date: one line on standard error (the
                # same terminal, so it stands right above the next box), then the next task.
                self.assertEqual(len(boxes), 2, boxes)
                self.assertEqual(boxes[1].title,
                                 f"morvalen: The task 'Gone' is no longer in {self.ini}; its date has not been written.")
                self.assertTrue(boxes[1].prompt.startswith("Task 2/2: Other\n"), boxes[1].prompt)
                self.assertEqual(self.read_ini(), during.encode())
                # The next run asks about the task that is left, and reports nothing missing.
                left = re.findall(r"^\[(.*)\]$", during, re.M)
                self.assertEqual([b.title for b in self.run_program(["c"] * len(left))],
                                 [f"Task {i}/{len(left)}: {name}" for i, name in enumerate(left, 1)])


class RefusedWriteTest(MorvalenTestCase):
    def test_no_notice_of_a_next_date_after_a_refused_write(self):
        content = "[Backup]\nDateType=day\nDateRemind=2020-01-02\n"
        self.write_ini(content)
        os.chmod(self.ini, 0o444)
        boxes = self.run_program(["n", ""])
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual([b.prompt for b in boxes[1:]],
                         [f"Error while writing to ini-file: sDate='{tomorrow}' !"])
        self.assertEqual(self.read_ini(), content.encode())


class UnreadableFileTest(MorvalenTestCase):
    USER = 65534

    def test_settings_file_the_user_may_not_read_is_reported(self):
        self.write_ini("[Backup]\nDateType=day\n")
        os.chmod(self.ini, 0o600)  # root's, and only root may read it
        os.chmod(self.cwd, 0o755)
        boxes = self.run_program([""], user=self.USER)
        self.assertEqual([(b.title, b.icon, b.beeped) for b in boxes], [("Main", "error", True)])
        self.assertEqual(boxes[0].prompt, "The settings file cannot be read, so no task is reminded of:"
                                          f"\n\n{self.ini}\n\nPermission denied")
        # With no file at all the run stays silent, as before.
        os.remove(self.ini)
        self.assertEqual(self.run_program([], user=self.USER), [])


class PlantedModuleTest(MorvalenTestCase):
    """A program folder inside a folder others may write: the dialog module's second place,
    ../lib/morvalen, is theirs to fill."""

    USER = 65534

    def test_module_another_user_planted_is_not_loaded(self):
        shared = os.path.join(self.dir, "shared")
        os.makedirs(os.path.join(shared, "bin"))
        os.chmod(shared, 0o777)
        exe = os.path.join(shared, "bin", "morvalen")
        shutil.move(self.exe, exe)
        self.ini = os.path.join(shared, "bin", "morvalen.ini")
        self.write_ini("[Backup]\nDateType=day\n")
        # The other user's module announces itself the moment it is loaded.
        marker = os.path.join(self.cwd, "planted-ran")
        lib = os.path.join(shared, "lib", "morvalen")
        os.makedirs(lib)
        for folder in (os.path.join(shared, "lib"), lib):
            os.chown(folder, self.USER, self.USER)
        source = os.path.join(self.cwd, "planted.c")
        with open(source, "w") as f:
            f.write('#include <stdio.h>\n__attribute__((constructor)) static void planted(void) {'
                    f' FILE *f = fopen("{marker}", "w"); if (f) fclose(f); }}\n')
        module = os.path.join(lib, "morvalen-gtk.so")
        subprocess.run([shutil.which("cc") or "gcc", "-shared", "-fPIC", "-o", module, source], check=True)
        os.chown(module, self.USER, self.USER)
        os.chmod(self.cwd, 0o777)

        # Root runs it on a desktop (the display need not answer: loading is the danger).
        session = Session(exe, (), env={"DISPLAY": ":97"}, cwd=self.cwd)
        boxes = session.run(["c"])
        self.assertEqual(session.exit_code, 0)
        self.assertFalse(os.path.exists(marker), "the planted module ran")
        # The module counts as missing: the terminal asks, after one line saying why.
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0].title, "morvalen: desktop dialogs not loaded: "
                                         f"{module} belongs to another user (uid {self.USER})")
        self.assertTrue(boxes[0].prompt.startswith("Task 1/1: Backup\n"), boxes[0].prompt)


class ReaderLockTest(MorvalenTestCase):
    USER = 65534

    def test_user_who_may_only_read_cannot_hold_the_write_lock(self):
        self.write_ini("[Backup]\nDateType=day\nDateRemind=2020-01-02\n")
        os.chmod(self.ini, 0o644)
        # Another user takes every lock a reader of the file and its folder can get.
        script = ("import fcntl, os, sys, time\n"
                  f"folder = os.open({self.dir!r}, os.O_RDONLY)\n"
                  f"file = open({self.ini!r}, 'rb')\n"
                  "fcntl.flock(folder, fcntl.LOCK_EX)\n"
                  "fcntl.flock(file, fcntl.LOCK_EX)\n"
                  "fcntl.lockf(file, fcntl.LOCK_SH)\n"
                  "print('held', flush=True)\n"
                  "time.sleep(60)\n")
        holder = subprocess.Popen(["setpriv", f"--reuid={self.USER}", f"--regid={self.USER}",
                                   "--clear-groups", "python3", "-c", script],
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline(), "held\n")
            started = time.monotonic()
            boxes = self.run_program(["n", ""])
            took = time.monotonic() - started
        finally:
            holder.kill()
            holder.wait()
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual([b.prompt for b in boxes[1:]],
                         [f"Backup has not been executed, next date is {tomorrow}."])
        self.assertEqual(self.read_ini(),
                         f"[Backup]\nDateType=day\nDateRemind={tomorrow}\n".encode())
        self.assertLess(took, 3)
