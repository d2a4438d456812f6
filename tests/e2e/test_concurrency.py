"""Many runs of one settings file at once: one asks, the others end at once without a word
in a box, and nothing is asked or started twice; a run killed while asking leaves nothing
that blocks the next one. Where writers of one file can still meet (runs through hard links
in folders of their own, two users' runs, each with a guard of its own, and processes
writing beneath the run guard), every write must land and the file must stay well formed."""

import datetime
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from harness import EXE, MorvalenTestCase, Session, today, wait_for_file

RUNS = 20
PROFILE_WRITER = os.environ.get("MORVALEN_PROFILE_WRITER", "")


def settings(dates):
    return "".join(f"[T{n:02}]\nDateType=day\nDateRemind={dates[n]}\n\n" for n in range(RUNS))


def decline_own_tasks(sessions, own):
    """Drives runs that ask at once: run i answers No for its own task own[i], after waiting
    there until every run is at its own (so that the writes meet), Cancel for the others' and
    OK for a notice. Returns each run's next date of its task and the failures seen."""
    dates, failures = [None] * len(sessions), []
    all_at_their_task = threading.Barrier(len(sessions), timeout=60)

    def drive(n, session):
        try:
            while (box := session.next_box()) is not None:
                if box.buttons == "[Yes/No/Cancel]":
                    mine = box.title.endswith(": " + own[n])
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
    return dates, failures


def busy_line(ini):
    return f"morvalen: another run of {ini} is still asking; this one ends.\n"


class OneRunAtATimeTest(MorvalenTestCase):
    def command_task(self, log, then=""):
        # The command notes each start; "then" keeps it running past its run.
        return (f"[Backup]\nDateType=day\nDateRemind=2020-01-02\n"
                f"TaskCommand=sh -c 'echo $$ >> {log}{then}'\n")

    def test_thirty_runs_at_once_one_asks_and_the_command_starts_once(self):
        # The run that asks keeps its first box open until every other run has ended, so that
        # all of them start while it asks; or it answers at once, so that others scan before
        # its write and take the lock after it: they must see the new date, not ask again.
        for waits in (True, False):
            with self.subTest(asker_waits=waits):
                self.thirty_runs(waits)

    def test_thirty_runs_at_once_with_the_asking_run_killed_then_the_next_run_asks(self):
        self.thirty_runs(True, kill_asker=True)
        nxt = self.start()
        self.assertEqual(nxt.next_box().title, "Task 1/1: Backup")
        nxt.answer("c")
        self.assertIsNone(nxt.next_box())
        self.assertEqual((nxt.exit_code, nxt.output.count("Task 1/1: Backup")), (0, 1))

    def thirty_runs(self, asker_waits, kill_asker=False):
        log = os.path.join(self.cwd, "started")
        if os.path.exists(log):
            os.remove(log)
        self.write_ini(self.command_task(log))
        sessions = [self.start() for _ in range(30)]
        ended = threading.Event()
        others_done = threading.Semaphore(0)
        boxes = [[] for _ in sessions]
        failures = []

        def drive(n, session):
            # Yes to every question, OK to every notice.
            try:
                first = True
                while (box := session.next_box()) is not None:
                    boxes[n].append(box)
                    if first and asker_waits:
                        if not ended.wait(60):
                            raise AssertionError("the other runs did not end")
                        if kill_asker:
                            session.kill()
                            os.waitpid(session.pid, 0)
                            os.close(session.fd)
                            return
                    first = False
                    session.answer("" if box.buttons == "[OK]" else "y")
                if not boxes[n]:
                    others_done.release()
            except AssertionError as e:
                failures.append((n, repr(e)))
                others_done.release()

        threads = [threading.Thread(target=drive, args=(n, s)) for n, s in enumerate(sessions)]
        for t in threads:
            t.start()
        for _ in range(len(sessions) - 1):
            self.assertTrue(others_done.acquire(timeout=90), "a run neither asked nor ended")
        ended.set()
        for t in threads:
            t.join()
        self.assertEqual(failures, [])
        asked = [n for n, b in enumerate(boxes) if b]
        self.assertEqual(len(asked), 1, [s.output for s in sessions])
        titles = [b.title for b in boxes[asked[0]]]
        self.assertEqual(titles.count("Task 1/1: Backup"), 1)
        self.assertEqual(titles[0], "Task 1/1: Backup")
        quiet = ("", busy_line(self.ini)) if not asker_waits else (busy_line(self.ini),)
        for n, session in enumerate(sessions):
            if n != asked[0]:
                self.assertEqual(session.exit_code, 0, session.output)
                self.assertIn(session.output, quiet)
        if kill_asker:
            self.assertEqual(self.read_ini().decode(), self.command_task(log))
            self.assertFalse(os.path.exists(log))
            return
        self.assertEqual(sessions[asked[0]].exit_code, 0)
        self.assertEqual(len(wait_for_file(log)), 1)
        next_day = (today() + datetime.timedelta(days=1)).isoformat()
        self.assertEqual(self.read_ini().decode(), self.command_task(log).replace("2020-01-02", next_day))

    def test_a_killed_run_blocks_nothing_and_its_command_holds_nothing(self):
        log = os.path.join(self.cwd, "started")
        # The command runs on after its run is killed: it must not carry the run's lock.
        self.write_ini(self.command_task(log, "; exec sleep 60"))
        first = self.start()
        try:
            self.assertEqual(first.next_box().title, "Task 1/1: Backup")
            second = self.start()
            self.assertEqual(second.drain(), busy_line(self.ini))
            first.answer("y")
            self.assertEqual(first.next_box().buttons, "[Yes/No]")  # could it be done?
            pids = wait_for_file(log)
            self.assertEqual(len(pids), 1)
            first.kill()
            os.waitpid(first.pid, 0)  # (the command still holds the terminal open)
            os.kill(int(pids[0]), 0)  # the command still runs
            third = self.start()
            self.assertEqual(third.next_box().title, "Task 1/1: Backup")
            third.answer("c")
            self.assertIsNone(third.next_box())
        finally:
            for pid in wait_for_file(log):
                try:
                    os.kill(int(pid), 9)
                except ProcessLookupError:
                    pass

    def test_settings_files_of_different_folders_do_not_block_each_other(self):
        text = "[Backup]\nDateType=day\n"
        self.write_ini(text)
        other_dir = tempfile.mkdtemp(prefix="morvalen-e2e-other-")
        self.addCleanup(shutil.rmtree, other_dir, True)
        shutil.copy2(EXE, os.path.join(other_dir, "morvalen"))
        with open(os.path.join(other_dir, "morvalen.ini"), "w") as f:
            f.write(text)
        first = self.start()
        self.assertEqual(first.next_box().title, "Task 1/1: Backup")
        other = Session(os.path.join(other_dir, "morvalen"), cwd=self.cwd)
        self.assertEqual(other.next_box().title, "Task 1/1: Backup")
        for session in (first, other):
            session.answer("c")
            self.assertIsNone(session.next_box())
            self.assertEqual(session.exit_code, 0)


class ManyWritersTest(MorvalenTestCase):
    def test_two_users_runs_meet_and_both_answers_land(self):
        # Each user's runs are guarded apart (no user can hold another's guard), so a run of
        # root and one of nobody ask at once about a file both may write, and both write it:
        # root by replacing it, nobody (who may not add files to the folder) in place.
        if os.geteuid() != 0:
            self.skipTest("needs root to run as a second user")
        self.write_ini(settings(["01/02/2020"] * RUNS))
        os.chmod(self.ini, 0o666)
        sessions = [self.start(), self.start(user=65534)]  # root, nobody
        dates, failures = decline_own_tasks(sessions, ["T00", "T01"])
        self.assertEqual(failures, [])
        expected = ["01/02/2020"] * RUNS
        expected[0], expected[1] = dates
        self.assertEqual(self.read_ini(), settings(expected).encode())

    def test_twenty_runs_through_hard_links_each_declining_its_own_task(self):
        # Programs in twenty folders of their own, each beside a hard link to one settings
        # file: twenty settings paths, so twenty guards, and twenty runs ask at once; each
        # writes the shared file in place, and the write lock on the file keeps every answer.
        self.write_ini(settings(["01/02/2020"] * RUNS))
        programs = []
        for n in range(RUNS):
            folder = tempfile.mkdtemp(prefix=f"morvalen-e2e-{n:02}-")
            self.addCleanup(shutil.rmtree, folder, True)
            shutil.copy2(EXE, os.path.join(folder, "morvalen"))
            os.link(self.ini, os.path.join(folder, "morvalen.ini"))
            programs.append(os.path.join(folder, "morvalen"))
        sessions = [Session(p, cwd=self.cwd) for p in programs]
        dates, failures = decline_own_tasks(sessions, [f"T{n:02}" for n in range(RUNS)])
        self.assertEqual(failures, [])
        for n, session in enumerate(sessions):
            notices = [b.prompt for b in session.boxes if b.buttons == "[OK]"]
            self.assertEqual(notices, [f"T{n:02} has not been executed, next date is {dates[n]}."])
        self.assertEqual(self.read_ini(), settings(dates).encode())

    def test_twenty_writers_at_once_replacing_or_in_place(self):
        if not PROFILE_WRITER or not os.path.exists(PROFILE_WRITER):
            self.fail("MORVALEN_PROFILE_WRITER must name the test's writer")
        writes = 15
        for mode in ("replacing", "in place"):
            with self.subTest(mode):
                self.write_ini("; keep me\n" + settings(["01/02/2020"] * RUNS))
                link = os.path.join(self.cwd, "link.ini")
                if mode == "in place":
                    os.link(self.ini, link)  # a second link makes every write one in place
                writers = [subprocess.Popen([PROFILE_WRITER, self.ini, f"T{n:02}", "DateRemind", str(writes)],
                                            stdin=subprocess.PIPE) for n in range(RUNS)]
                time.sleep(0.2)
                for w in writers:  # the start signal, to all of them at once
                    w.stdin.write(b"go\n")
                    w.stdin.flush()
                for w in writers:
                    w.stdin.close()
                self.assertEqual([w.wait(timeout=120) for w in writers], [0] * RUNS)
                final = [f"T{n:02}-{writes}" for n in range(RUNS)]
                self.assertEqual(self.read_ini().decode(), "; keep me\n" + settings(final))
                if mode == "in place":
                    self.assertTrue(os.path.samefile(self.ini, link))
                    os.remove(link)
