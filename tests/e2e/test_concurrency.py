"""Twenty runs at once on one settings file, each declining a task of its own: every write
must land, and the file must stay well formed, whether it is replaced or written in place."""

import os
import re
import threading

from harness import MorvalenTestCase

RUNS = 20


def settings(dates):
    return "".join(f"[T{n:02}]\nDateType=day\nDateRemind={dates[n]}\n\n" for n in range(RUNS))


class ConcurrencyTest(MorvalenTestCase):
    def test_twenty_runs_each_declining_its_own_task(self):
        self.run_twenty()

    def test_twenty_runs_writing_in_place(self):
        # A second hard link makes every run write the file in place.
        link = os.path.join(self.cwd, "link.ini")
        self.run_twenty(link)
        self.assertTrue(os.path.samefile(self.ini, link))

    def run_twenty(self, link=None):
        self.write_ini(settings(["01/02/2020"] * RUNS))
        if link:
            os.link(self.ini, link)
        sessions = [self.start() for _ in range(RUNS)]
        failures = []
        dates = [None] * RUNS
        # Every run waits at its own task until all are there, so that the writes meet.
        all_at_their_task = threading.Barrier(RUNS, timeout=60)

        def drive(n, session):
            # Cancel for the others' tasks, No for its own, OK for the notice.
            try:
                while (box := session.next_box()) is not None:
                    if box.buttons == "[Yes/No/Cancel]":
                        mine = box.title.endswith(f": T{n:02}")
                        if mine:
                            dates[n] = re.search(r"\nNext date:\t([^\n]*)", box.prompt).group(1)
                            all_at_their_task.wait()
                        session.answer("n" if mine else "c")
                    else:
                        session.answer("")
                if session.exit_code != 0:
                    failures.append((n, session.exit_code, session.output))
            except (AssertionError, threading.BrokenBarrierError) as e:
                all_at_their_task.abort()
                failures.append((n, repr(e)))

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
