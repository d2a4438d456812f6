"""Twenty runs at once on one settings file, each declining a task of its own: every write
must land, and the file must stay well formed."""

import re
import threading

from harness import MorvalenTestCase

RUNS = 20


def settings(dates):
    return "".join(f"[T{n:02}]\nDateType=day\nDateRemind={dates[n]}\n\n" for n in range(RUNS))


class ConcurrencyTest(MorvalenTestCase):
    def test_twenty_runs_each_declining_its_own_task(self):
        self.write_ini(settings(["01/02/2020"] * RUNS))
        sessions = [self.start() for _ in range(RUNS)]
        failures = []
        dates = [None] * RUNS

        def drive(n, session):
            # Cancel for the others' tasks, No for its own, OK for the notice.
            try:
                while (box := session.next_box()) is not None:
                    if box.buttons == "[Yes/No/Cancel]":
                        mine = box.title.endswith(f": T{n:02}")
                        if mine:
                            dates[n] = re.search(r"\nNext date:\t([^\n]*)", box.prompt).group(1)
                        session.answer("n" if mine else "c")
                    else:
                        session.answer("")
                if session.exit_code != 0:
                    failures.append((n, session.exit_code, session.output))
            except AssertionError as e:
                failures.append((n, str(e)))

        threads = [threading.Thread(target=drive, args=(n, s)) for n, s in enumerate(sessions)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])
        for n, session in enumerate(sessions):
            notices = [b.prompt for b in session.boxes if b.buttons == "[OK]"]
            self.assertEqual(notices, [f"T{n:02} has not been executed, next date is {dates[n]}."])
        self.assertEqual(self.read_ini(), settings(dates).encode())
