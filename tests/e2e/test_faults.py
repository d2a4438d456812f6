"""Faults a user met in hard use: quoted commands, dates across locales, settings files in
folders the user may not write, files saved as Unicode."""

import datetime
import os
import time

from harness import MorvalenTestCase, today, wait_for_file


class QuotedCommandTest(MorvalenTestCase):
    def test_command_that_begins_and_ends_with_a_quote_starts_as_written(self):
        self.write_ini("[Greet]\nDateType=day\nDontAskLater=true\n"
                       "TaskCommand='/bin/sh' '-c' 'echo started > out.txt'\n")
        boxes = self.run_program(["y"])
        self.assertEqual([b.title for b in boxes], ["Task 1/1: Greet"])
        self.assertEqual(wait_for_file(os.path.join(self.cwd, "out.txt")), ["started"])
        self.assertIn(b"\nDateRemind=", self.read_ini())


class LocaleTest(MorvalenTestCase):
    """Autostart, a terminal, cron and an SSH session may each run with another locale."""

    def test_date_written_in_one_locale_is_read_alike_in_every_other(self):
        for writer, reader in [("de_DE.UTF-8", "C.UTF-8"), ("C.UTF-8", "en_GB.UTF-8"),
                               ("en_GB.UTF-8", "en_US.UTF-8"), ("ja_JP.UTF-8", "de_DE.UTF-8")]:
            with self.subTest(writer=writer, reader=reader):
                # A task due in 12 days: the 12th of next month or later, the days on
                # which one locale's short form reads as another date in the next.
                self.write_ini("[Backup]\nDateType=day\nDateTypeValue=12\n")
                boxes = self.run_program(["n", ""], env={"LC_ALL": writer})
                stored = (today() + datetime.timedelta(days=12)).isoformat()
                self.assertEqual(boxes[1].prompt, f"Backup has not been executed, next date is {stored}.")
                self.assertEqual(self.read_ini(),
                                 f"[Backup]\nDateType=day\nDateTypeValue=12\nDateRemind={stored}\n".encode())
                # Read in the other locale: not due, no report.
                self.assertEqual(self.run_program([], env={"LC_ALL": reader}), [])

    def test_hour_task_is_stored_with_its_time_in_iso_form(self):
        self.write_ini("[Stretch]\nDateType=hour\nDateTypeValue=2\n")
        before = datetime.datetime.now()
        boxes = self.run_program(["n", ""], env={"LC_ALL": "de_DE.UTF-8"})
        after = datetime.datetime.now()
        allowed = {(t + datetime.timedelta(hours=2)).strftime("%Y-%m-%d %H:%M") for t in (before, after)}
        written = self.read_ini().decode().splitlines()[-1]
        self.assertIn(written.removeprefix("DateRemind="), allowed)
        self.assertIn(f"\nNext date:\t{written.removeprefix('DateRemind=')}\n", boxes[0].prompt)
        self.assertEqual(self.run_program([], env={"LC_ALL": "en_GB.UTF-8"}), [])

    def test_locale_dates_of_older_files_still_read(self):
        # 27.12.2099 in German, 12/27/2099 in the C locale: both far ahead, so not due.
        self.write_ini("[A]\nDateType=day\nDateRemind=27.12.2099\n")
        self.assertEqual(self.run_program([], env={"LC_ALL": "de_DE.UTF-8"}), [])
        self.write_ini("[A]\nDateType=day\nDateRemind=12/27/2099\n")
        self.assertEqual(self.run_program([], env={"LC_ALL": "C.UTF-8"}), [])

    def test_locale_date_and_text_beyond_ascii_read_before_anything_else_needs_the_locale(self):
        # The program sets the user's locale only when something first needs it. Here the
        # first such thing is the German date (an ASCII file) or the section name beyond
        # ASCII; the next date, counted from the reminder date, shows that it was read.
        for ini, title, task in [
                ("[Backup]\nDateType=day\nDateRemind=27.12.2020\nNextFromSince=true\n",
                 "Task 1/1: Backup", "Backup"),
                ("[M\u00fcll]\nDateType=day\nDateRemind=27.12.2020\nNextFromSince=true\n"
                 "TaskText=M\u00fclleimer leeren\n", "Task 1/1: M\u00fcll", "M\u00fclleimer leeren")]:
            with self.subTest(title=title):
                self.write_ini(ini)
                boxes = self.run_program(["c"], env={"LC_ALL": "de_DE.UTF-8"})
                self.assertEqual([b.title for b in boxes], [title])
                self.assertTrue(boxes[0].prompt.startswith(f"starting task:\t{task}\n"), boxes[0].prompt)
                self.assertIn("\nNext date:\t2020-12-28\n", boxes[0].prompt)
                self.assertEqual(self.read_ini(), ini.encode())


class ReadOnlyFolderTest(MorvalenTestCase):
    """A settings file the user may write, in a folder the user may not (an install folder)."""

    USER = 65534

    def test_answer_is_stored_although_the_folder_takes_no_new_file(self):
        self.write_ini("; installed by root\n[Backup]\nDateType=day\nDateRemind=2020-01-02\n")
        os.chown(self.ini, self.USER, self.USER)
        os.chmod(self.ini, 0o644)
        os.chmod(self.dir, 0o755)  # owned by root: the user may not create files here
        os.chmod(self.cwd, 0o755)
        inode = os.stat(self.ini).st_ino
        boxes = self.run_program(["n", ""], user=self.USER)
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual([b.prompt for b in boxes[1:]], [f"Backup has not been executed, next date is {tomorrow}."])
        self.assertEqual(self.read_ini(),
                         f"; installed by root\n[Backup]\nDateType=day\nDateRemind={tomorrow}\n".encode())
        st = os.stat(self.ini)
        self.assertEqual((st.st_ino, st.st_uid, st.st_mode & 0o7777), (inode, self.USER, 0o644))
        self.assertEqual(sorted(os.listdir(self.dir)), ["morvalen", "morvalen.ini"])
        # The next start finds nothing due.
        self.assertEqual(self.run_program([], user=self.USER), [])


class UnicodeFileTest(MorvalenTestCase):
    """A settings file an editor saved as "Unicode": UTF-16 LE with its byte-order mark."""

    def test_utf16_file_answered_no_stays_utf16_and_keeps_the_rest(self):
        def text(date):
            return ("; Pflanzen \u2014 \u03a9 \U0001F331\r\n[COMMON]\r\nNowText=jetzt\r\n\r\n"
                    f"[Gie\u00dfen]\r\nDateType=day\r\nTaskText=Blumen gie\u00dfen\r\nDateRemind={date}\r\n")
        with open(self.ini, "wb") as f:
            f.write(text("2020-01-02").encode("utf-16"))  # little-endian, mark first
        self.assertEqual(self.read_ini()[:2], b"\xff\xfe")
        boxes = self.run_program(["n", ""])
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual(boxes[0].title, "Task 1/1: Gie\u00dfen")
        self.assertTrue(boxes[0].prompt.startswith("starting task:\tBlumen gie\u00dfen\n"), boxes[0].prompt)
        self.assertEqual(boxes[1].prompt, f"Gie\u00dfen has not been executed, next date is {tomorrow}.")
        self.assertEqual(self.read_ini(), b"\xff\xfe" + text(tomorrow).encode("utf-16-le"))
        self.assertEqual(self.run_program([]), [])

    def test_utf16_file_in_the_c_locale_three_times_then_in_c_utf8(self):
        # A run from cron or env -i has the C locale, whose character set holds no letter
        # beyond ASCII: the task is still found by its name, asked, and stored in its own
        # section, and the next runs, in either locale, find nothing due.
        def text(date):
            return ("; \u00dcbungen\r\n[COMMON]\r\nNowText=jetzt\r\n[\u00dcbung]\r\nDateType=day\r\n"
                    f"TaskText=Tonleitern \u00fcben \u266b\r\nDateRemind={date}\r\n[Other]\r\nDateType=none\r\n")
        with open(self.ini, "wb") as f:
            f.write(b"\xff\xfe" + text("2020-01-02").encode("utf-16-le"))
        tomorrow = (today() + datetime.timedelta(days=1)).isoformat()
        boxes = self.run_program(["n", ""], env={"LC_ALL": "C"})
        self.assertEqual(boxes[0].title, "Task 1/1: \u00dcbung")
        self.assertTrue(boxes[0].prompt.startswith("starting task:\tTonleitern \u00fcben \u266b\n"), boxes[0].prompt)
        self.assertEqual(boxes[1].prompt, f"\u00dcbung has not been executed, next date is {tomorrow}.")
        self.assertEqual(self.read_ini(), b"\xff\xfe" + text(tomorrow).encode("utf-16-le"))
        for _ in range(2):
            self.assertEqual(self.run_program([], env={"LC_ALL": "C"}), [])
        self.assertEqual(self.run_program([], env={"LC_ALL": "C.UTF-8"}), [])
        self.assertEqual(self.read_ini(), b"\xff\xfe" + text(tomorrow).encode("utf-16-le"))

    def test_command_and_reference_file_in_the_c_locale_keep_their_letters(self):
        # The command's file name and the reference file reach the system as the bytes of
        # their letters in UTF-8, as a file manager shows them, never as question marks.
        reference = os.path.join(self.dir, "Pr\u00fcfsumme.dat")
        with open(reference, "w") as f:
            f.write("old")
        self.write_ini("[Pr\u00fcfung]\nDateType=day\nTaskType=antivirus\nReferenceFile=Pr\u00fcfsumme.dat\n"
                       "TaskCommand=touch Gr\u00fc\u00dfe-\u6c34.txt\n", newline="\r\n")
        boxes = self.run_program(["y", "", "n", "n"], env={"LC_ALL": "C"})
        self.assertEqual([b.title for b in boxes][:2], ["Task 1/1: Pr\u00fcfung", "Pr\u00fcfung"])
        made = os.path.join(self.cwd, "Gr\u00fc\u00dfe-\u6c34.txt")
        deadline = time.monotonic() + 10
        while not os.path.exists(made) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(sorted(os.listdir(self.cwd)), ["Gr\u00fc\u00dfe-\u6c34.txt"])
