"""How the terminal reads an answer (the task dialogs themselves are in scenarios.py)."""

from harness import MorvalenTestCase


class AnswerTest(MorvalenTestCase):
    def test_answers_by_word_or_letter_in_any_case(self):
        # A task without a command: Yes only moves its date, No moves it and says so.
        for line, boxes, written in (("yes", 1, True), (" Y ", 1, True), ("no", 2, True),
                                     ("N", 2, True), ("cancel", 1, False), (" C ", 1, False),
                                     ("\x1b", 1, False)):
            with self.subTest(line=line):
                self.write_ini("[A]\nDateType=day\n")
                before = self.read_ini()
                shown = self.run_program([line, ""])
                self.assertEqual(len(shown), boxes)
                self.assertEqual(self.read_ini() != before, written)

    def test_unknown_answer_asks_again(self):
        self.write_ini("[A]\nDateType=day\n")
        session = self.start()
        box = session.next_box()
        session.answer("perhaps")
        self.assertEqual(session.next_box().buttons, "[Yes/No/Cancel]")  # the answer line again
        session.answer("c")
        self.assertIsNone(session.next_box())
        self.assertEqual(box.title, "Task 1/1: A")
