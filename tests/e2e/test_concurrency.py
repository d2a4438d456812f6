"""Twenty runs at once on one settings file, each declining a task of its own: every write
must land, and the file must stay well formed."""

import datetime
import threading

from harness import MorvalenTestCase, short_date, today

RUNS = 20


def settings(dates):
    return "".join(f"[T{n:02}]\nDateType=day\nDateRemind={dates[n]}\n\n" for n in range(RUNS))


class ConcurrencyTest(MorvalenTestCase):
    def test_twenty_runs_each_declining_its_own_task(self):
        self.write_ini(settings(["01/02/2020"] * RUNS))
        sessions = [self.start() for _ in range(RUNS)]
        failures = []

        def drive(n, session):
            # Cancel for the others' tasks, No for its own, OK for the notice.
            try:
                while (box := session.next_box()) is not None:
                    if box.buttons == "[Yes/No/Cancel]":
                        session.answer("n" if box.title.endswith(f": T{n:02}") else "c")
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
            self.assertEqual(notices, [f"T{n:02} has not been executed, next date is "
                                       f"{short_date(today() + datetime.timedelta(days=1))}."])
        tomorrow = short_date(today() + datetime.timedelta(days=1))
        self.assertEqual(self.read_ini(), settings([tomorrow] * RUNS).encode())
