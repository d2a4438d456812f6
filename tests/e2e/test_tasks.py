"""Answering the task prompts: declining, starting, confirming, and what lands in the file."""

import datetime
import os
import time

from harness import MorvalenTestCase, short_date, today, wait_for_content, wait_for_file

NEXT_LABEL = "Next date:"


def tomorrow(fmt="%Y-%m-%d"):
    return short_date(today() + datetime.timedelta(days=1), fmt)


class DeclineTest(MorvalenTestCase):
    def test_no_on_a_day_task_moves_its_date_and_says_so(self):
        self.write_ini("[Backup]\nDateType=day\nDateRemind=01/02/2020\n")
        boxes = self.run_program(["n", ""])
        self.assertEqual(len(boxes), 2)
        self.assertTrue(boxes[0].prompt.startswith("starting task:\tBackup\n\nTo do since:\t"))
        self.assertIn(f"\nNext date:\t{tomorrow()}\n", boxes[0].prompt)
        self.assertEqual((boxes[1].title, boxes[1].icon, boxes[1].beeped), ("morvalen", None, False))
        self.assertEqual(boxes[1].prompt, f"Backup has not been executed, next date is {tomorrow()}.")
        self.assertEqual(self.read_ini(), f"[Backup]\nDateType=day\nDateRemind={tomorrow()}\n".encode())
        # The next run finds nothing to do.
        self.assertEqual(self.run_program([]), [])

    def test_no_on_a_once_task_retires_it(self):
        self.write_ini("[Welcome]\nDateType=once\nDateRemind=\n")
        boxes = self.run_program(["no", ""])
        self.assertIn("\nNext date:\t-\n", boxes[0].prompt)
        self.assertEqual(boxes[1].prompt, "Welcome has not been executed, next date is -.")
        self.assertEqual(self.read_ini(), b"[Welcome]\nDateType=none\nDateRemind=\n")

    def test_escape_and_cancel_leave_tasks_untouched(self):
        self.write_ini("[A]\nDateType=day\n[B]\nDateType=week\n")
        before = self.read_ini()
        boxes = self.run_program(["\x1b", " C "])
        self.assertEqual([b.title for b in boxes], ["Task 1/2: A", "Task 2/2: B"])
        self.assertEqual(self.read_ini(), before)

    def test_end_of_input_answers_no_question_with_yes(self):
        self.write_ini("[A]\nDateType=day\nTaskCommand=true\n[B]\nDateType=once\n")
        before = self.read_ini()
        session = self.start()
        session.next_box()
        session.close_input()
        # Every later box is dismissed at once: the input stays at its end.
        rest = session.drain()
        self.assertIn("Task 2/2: B\n", rest)
        self.assertNotIn("Fehler", rest)
        self.assertEqual(session.exit_code, 0)
        self.assertEqual(self.read_ini(), before)

    def test_escape_on_the_confirmation_is_no_confirmation(self):
        self.write_ini("[A]\nDateType=day\nTaskCommand=true\n")
        before = self.read_ini()
        boxes = self.run_program(["y", "\x1b", "\x1b"])
        self.assertEqual([b.buttons for b in boxes], ["[Yes/No/Cancel]", "[Yes/No]", "[Yes/No]"])
        self.assertEqual(boxes[2].prompt, "Do you want to start the task again ?")
        self.assertEqual(self.read_ini(), before)

    def test_unknown_answer_asks_again(self):
        self.write_ini("[A]\nDateType=day\n")
        session = self.start()
        box = session.next_box()
        session.answer("perhaps")
        self.assertEqual(session.next_box().buttons, "[Yes/No/Cancel]")  # the answer line again
        session.answer("c")
        self.assertIsNone(session.next_box())
        self.assertEqual(box.title, "Task 1/1: A")

    def test_only_the_written_value_changes_in_a_messy_file(self):
        text = ("; my chores\r\n\r\n[COMMON]\n  NowText = jetzt  \r"
                "[Backup]\r\n  ; weekly\r\n  dateTYPE =  day\t\r\n DateRemind = 01/02/2020 \r\n"
                "TaskText=\"quoted\"\n\n\n[Other]\nDateType=none")
        with open(self.ini, "wb") as f:
            f.write(text.encode())
        self.run_program(["n", ""])
        expected = text.replace("DateRemind = 01/02/2020 ", f"DateRemind = {tomorrow()} ")
        self.assertEqual(self.read_ini(), expected.encode())

    def test_missing_date_remind_is_added_to_its_section(self):
        self.write_ini("[Backup]\r\nDateType=day\r\n\r\n[Other]\r\nDateType=none\r\n")
        self.run_program(["n", ""])
        self.assertEqual(self.read_ini(),
                         f"[Backup]\r\nDateType=day\r\nDateRemind={tomorrow()}\r\n\r\n"
                         "[Other]\r\nDateType=none\r\n".encode())

    def test_dates_are_iso_in_any_locale(self):
        self.write_ini("[Backup]\nDateType=day\n")
        boxes = self.run_program(["n", ""], env={"LC_ALL": "de_DE.UTF-8"})
        self.assertEqual(boxes[1].prompt, f"Backup has not been executed, next date is {tomorrow()}.")
        self.assertEqual(self.read_ini(), f"[Backup]\nDateType=day\nDateRemind={tomorrow()}\n".encode())
        # Read back in the same locale: not due.
        self.assertEqual(self.run_program([], env={"LC_ALL": "de_DE.UTF-8"}), [])

    def test_hour_task_keeps_the_time(self):
        self.write_ini("[Stretch]\nDateType=hour\nDateTypeValue=3\n")
        before = datetime.datetime.now()
        self.run_program(["n", ""])
        after = datetime.datetime.now()
        written = self.read_ini().decode().splitlines()[-1]
        allowed = {"DateRemind=" + (t + datetime.timedelta(hours=3)).strftime("%Y-%m-%d %H:%M")
                   for t in (before, after)}
        self.assertIn(written, allowed)


class WriteProtectedTest(MorvalenTestCase):
    def test_refused_writes_are_told_and_the_run_goes_on(self):
        self.write_ini("[Once]\nDateType=once\n[Daily]\nDateType=day\n")
        os.chmod(self.ini, 0o444)
        os.chmod(self.cwd, 0o755)
        before = self.read_ini()
        # As an ordinary user: root may write whatever the file's mode says.
        boxes = self.run_program(["n", "", "", "", "n", "", ""], user=65534)
        prompts = [b.prompt for b in boxes]
        self.assertEqual(prompts[1:4], ["Error while writing to ini-file: DateType='none' !",
                                        "Error while writing to ini-file: sDate='' !",
                                        "Once has not been executed, next date is -."])
        self.assertEqual(prompts[5:], [f"Error while writing to ini-file: sDate='{tomorrow()}' !",
                                       f"Daily has not been executed, next date is {tomorrow()}."])
        for b in (boxes[1], boxes[2], boxes[5]):
            self.assertEqual((b.title, b.icon, b.beeped), ("Do_the_Duty_Sections_Write_Values", "error", False))
        self.assertEqual(self.read_ini(), before)


class StartTest(MorvalenTestCase):
    def setUp(self):
        super().setUp()
        self.trace = os.path.join(self.dir, "trace.txt")

    def task(self, extra=""):
        self.write_ini(f"[Backup]\nDateType=day\nTaskCommand=sh -c 'echo ran >> \"{self.trace}\"'\n{extra}")

    def confirm_after_trace(self, session, lines, answer):
        box = session.next_box()
        wait_for_file(self.trace, lines)
        session.answer(answer)
        return box

    def test_yes_starts_the_command_and_confirmation_moves_the_date(self):
        self.task()
        session = self.start()
        session.next_box()
        session.answer("y")
        confirm = self.confirm_after_trace(session, 1, "yes")
        self.assertIsNone(session.next_box())
        self.assertEqual(confirm.title, f"Backup ({NEXT_LABEL} {tomorrow()})")
        self.assertEqual((confirm.icon, confirm.buttons), ("question", "[Yes/No]"))
        self.assertEqual(confirm.prompt, "Backup has been started.\n\nCould the specified job successfully be done ?")
        self.assertEqual(wait_for_file(self.trace), ["ran"])
        self.assertIn(f"DateRemind={tomorrow()}".encode(), self.read_ini())

    def test_dont_ask_later_reschedules_at_once(self):
        self.task("DontAskLater=true\n")
        boxes = self.run_program(["y"])
        self.assertEqual(len(boxes), 1)
        self.assertEqual(wait_for_file(self.trace), ["ran"])
        self.assertIn(f"DateRemind={tomorrow()}".encode(), self.read_ini())

    def test_unconfirmed_start_can_be_repeated(self):
        self.task()
        session = self.start()
        session.next_box()
        session.answer("y")
        self.confirm_after_trace(session, 1, "n")
        again = session.next_box()
        self.assertEqual((again.title, again.prompt), ("Backup", "Do you want to start the task again ?"))
        session.answer("y")
        self.confirm_after_trace(session, 2, "y")
        self.assertIsNone(session.next_box())
        self.assertEqual(wait_for_file(self.trace, 2), ["ran", "ran"])
        self.assertIn(f"DateRemind={tomorrow()}".encode(), self.read_ini())

    def test_declined_repeat_writes_nothing(self):
        self.task()
        before = self.read_ini()
        session = self.start()
        session.next_box()
        session.answer("y")
        self.confirm_after_trace(session, 1, "n")
        session.next_box()
        session.answer("n")
        self.assertIsNone(session.next_box())
        self.assertEqual(self.read_ini(), before)

    def test_missing_program_is_reported_and_nothing_written(self):
        self.write_ini("[Backup]\nDateType=day\nTaskCommand=/no/such/backup-tool --all\n")
        before = self.read_ini()
        boxes = self.run_program(["y", ""])
        self.assertEqual(boxes[1].title, "Fehler in Do_the_Duty_Sections_Yes_Execute_Command")
        self.assertTrue(boxes[1].prompt.startswith("Fehler: 53\n\n"))
        self.assertEqual(self.read_ini(), before)

    def test_command_is_not_run_through_a_shell(self):
        marker = os.path.join(self.dir, "injected")
        self.write_ini(f"[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand=echo $(touch {marker}); touch {marker}\n")
        self.run_program(["y"])
        time.sleep(0.5)
        self.assertFalse(os.path.exists(marker))

    def test_started_command_does_not_read_the_answers(self):
        # A command that reads standard input must not swallow the user's next answer.
        self.write_ini(f"[A]\nDateType=day\nDontAskLater=true\nTaskCommand=sh -c 'read x; echo \"$x\" > \"{self.trace}\"'\n"
                       "[B]\nDateType=day\n")
        session = self.start()
        session.next_box()
        session.answer("y")
        second = session.next_box()
        session.answer("c")
        self.assertIsNone(session.next_box())
        self.assertEqual(second.title, "Task 2/2: B")
        self.assertEqual(wait_for_file(self.trace), [""])


class AntivirusTest(MorvalenTestCase):
    def run_antivirus(self, updates):
        ref = os.path.join(self.dir, "sig.dat")
        with open(ref, "w") as f:
            f.write("old")
        old = time.time() - 3600
        os.utime(ref, (old, old))
        target = ref if updates else os.path.join(self.dir, "other.dat")
        self.write_ini("[Sig]\nDateType=day\nTaskType=antivirus\nReferenceFile=sig.dat\n"
                       f"TaskCommand=sh -c 'sleep 0.2; echo new > \"{target}\"'\n")
        session = self.start()
        session.next_box()
        session.answer("y")
        end_box = session.next_box()
        wait_for_content(target, "new\n")
        session.answer("")
        confirm = session.next_box()
        session.answer("y")
        self.assertIsNone(session.next_box())
        self.assertEqual((end_box.title, end_box.icon, end_box.prompt),
                         ("Sig", "question", "Has the task Sig been finished ?"))
        return ref, confirm

    def test_updated_reference_file_is_a_success(self):
        ref, confirm = self.run_antivirus(True)
        self.assertEqual(confirm.prompt, f"Sig has been started.\n\nSuccessful update of the reference-file {ref}.\n\n"
                                         "Could the specified job successfully be done ?")
        self.assertIn(f"DateRemind={tomorrow()}".encode(), self.read_ini())

    def test_unchanged_reference_file_is_no_update(self):
        ref, confirm = self.run_antivirus(False)
        self.assertEqual(confirm.prompt, f"Sig has been started.\n\nThere was no update of the reference-file {ref}.\n\n"
                                         "Could the specified job successfully be done ?")
