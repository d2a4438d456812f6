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

    def test_the_locales_own_yes_and_no(self):
        # answers typed, locale, whether the date moved (Yes moves it, No moves it and says so)
        cases = [
            ("j", "de_DE.UTF-8", 1, True), ("Ja", "de_DE.UTF-8", 1, True), ("y", "de_DE.UTF-8", 1, True),
            ("nein", "de_DE.UTF-8", 2, True), ("c", "de_DE.UTF-8", 1, False),
        ]
        for line, locale, boxes, written in cases:
            with self.subTest(line=line, locale=locale):
                self.write_ini("[A]\nDateType=day\n")
                before = self.read_ini()
                shown = self.run_program([line, ""], env={"LC_ALL": locale})
                self.assertEqual(len(shown), boxes)
                self.assertEqual(self.read_ini() != before, written)
                self.assertEqual(shown[0].accepts, "(j/y, n, c)")

    def test_unknown_answer_says_what_is_taken(self):
        # answer typed, locale, the letters offered and the hint after the wrong answer
        cases = [
            ("perhaps", "C.UTF-8", "(y, n, c)", "Please answer y, n or c."),
            ("ja", "C.UTF-8", "(y, n, c)", "Please answer y, n or c."),
            ("vielleicht", "de_DE.UTF-8", "(j/y, n, c)", "Please answer j/y, n or c."),
        ]
        for line, locale, offer, hint in cases:
            with self.subTest(line=line, locale=locale):
                self.write_ini("[A]\nDateType=day\n")
                session = self.start(env={"LC_ALL": locale})
                box = session.next_box()
                self.assertEqual((box.title, box.buttons, box.accepts), ("Task 1/1: A", "[Yes/No/Cancel]", offer))
                session.answer(line)
                again = session.next_box()  # the hint, then the answer line again
                self.assertEqual((again.title, again.buttons, again.accepts), (hint, "[Yes/No/Cancel]", offer))
                session.answer("c")
                self.assertIsNone(session.next_box())
                self.assertEqual(session.exit_code, 0)
