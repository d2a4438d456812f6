"""Finding the due tasks: configuration reports, and which tasks are asked."""

import subprocess

from harness import MorvalenTestCase, short_date, today
import datetime


class ScanTest(MorvalenTestCase):
    def test_configuration_reports_and_no_prompt_after_a_missing_date_type(self):
        yesterday = short_date(today() - datetime.timedelta(days=1))
        ini = ("; settings with every kind of mistake\n"
               "[COMMON]\n"
               "[Broken]\nTaskText=no rhythm\n"
               "[Odd]\nDateType=Day\nDateRemind=2099-01-01\n"
               "[Virus]\nDateType=day\nTaskType=antivirus\n"
               f"[Due]\nDateType=day\nDateRemind={yesterday}\n"
               "[NotDue]\nDateType=week\nDateRemind=2099-01-01\n")
        self.write_ini(ini)
        before = self.read_ini()
        boxes = self.run_program(["", "", "", "", ""])
        seen = [(b.title, b.icon, b.buttons, b.prompt, b.beeped) for b in boxes]
        self.assertEqual(seen, [
            ("Check_all_Sections_Duties", "error", "[OK]",
             "Missing entries for section 'Broken':\n\n- DateType\n", True),
            ("Check_all_Sections_Duties", "error", "[OK]",
             "Illegal DateType-value 'Day' in section 'Odd' !", True),
            ("morvalen", None, "[OK]", "Virus: TaskCommand must be given !", True),
            ("morvalen", None, "[OK]", "Virus: ReferenceFile must be given !", True),
        ][: len(seen)])
        self.assertEqual(len(seen), 4)
        self.assertEqual(self.read_ini(), before)

    def test_antivirus_reference_not_found_lists_both_places(self):
        self.write_ini("[Sig]\nDateType=day\nTaskType=antivirus\nTaskCommand=true\nReferenceFile=daily.cvd\n")
        boxes = self.run_program([""])
        self.assertEqual(len(boxes), 1)
        self.assertEqual(boxes[0].title, "Get_ReferenceFile")
        self.assertEqual(boxes[0].prompt,
                         "Sig: the ReferenceFile daily.cvd could not be found !\n\n"
                         "Searched paths beneath the public ones:\n"
                         f"- {self.cwd}\n- {self.dir}")

    def test_due_tasks_are_asked_in_file_order(self):
        self.write_ini("[First]\nDateType=day\n[Skip]\nDateType=none\n[Second]\nDateType=month\n")
        before = self.read_ini()
        boxes = self.run_program(["c", "cancel"])
        self.assertEqual([b.title for b in boxes], ["Task 1/2: First", "Task 2/2: Second"])
        self.assertEqual(self.read_ini(), before)

    def test_without_a_terminal_boxes_go_to_stderr_and_nothing_changes(self):
        self.write_ini("[Once]\nDateType=once\n")
        before = self.read_ini()
        run = subprocess.run([self.exe], stdin=subprocess.DEVNULL, capture_output=True,
                             cwd=self.cwd, timeout=30, env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stdout, b"")
        self.assertIn(b"Task 1/1: Once", run.stderr)
        self.assertEqual(self.read_ini(), before)
