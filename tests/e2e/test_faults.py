"""Faults a user met in hard use: quoted commands, dates across locales, settings files in
folders the user may not write, files saved as Unicode."""

import datetime
import os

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
