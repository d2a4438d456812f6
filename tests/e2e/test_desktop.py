"""The Linux desktop dialogs, played through the desktop face: the real program and its GTK
module on a private X server, answered with key presses and clicks, each box read back
from its window. Also: which face a run picks when the desktop is not there, and that the
program itself carries no GTK."""

import datetime
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from face_desktop import DesktopFace, probe_python
from harness import Session
from scenarios import help_box

CLOCK = datetime.datetime(2026, 3, 10, 9, 0, 0)
TOMORROW = DesktopFace.format_date(CLOCK.date() + datetime.timedelta(days=1))
TASK_TAIL = (f"\nNext date:\t{TOMORROW}\n\nYes\tstart task and reset date\n"
             "No\tdon't start task, but reset date\nCancel\tabort without any action")
GTK_LIBRARY = ("libgtk-3", "libgdk-3")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# A big window the user is typing into, as a browser would be; it writes what its entry
# holds to the file it is given, and a line end for Enter.
OTHER_WINDOW = """
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
def save(entry, end=""):
    with open(sys.argv[1], "w") as f:
        f.write(entry.get_text() + end)
window = Gtk.Window(title="Browser")
window.set_default_size(1200, 750)
entry = Gtk.Entry()
entry.connect("changed", save)
entry.connect("activate", save, "\\n")
window.add(entry)
window.connect("destroy", Gtk.main_quit)
window.show_all()
save(entry)
Gtk.main()
"""


face = DesktopFace()


def help_text(version, ini):
    return help_box(version).text.replace("{ini}", ini)


def setUpModule():
    ok, why = face.available()
    if not ok:
        if os.environ.get("CI") == "true":
            raise RuntimeError(f"the desktop face must run in CI: {why}")
        raise unittest.SkipTest(why)
    face.start_round()


def tearDownModule():
    face.end_round()


class DesktopTestCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="morvalen-desktop-e2e-")
        os.chmod(self.dir, 0o755)
        face.install(self.dir)
        self.ini = os.path.join(self.dir, "morvalen.ini")
        self.cwd = tempfile.mkdtemp(prefix="morvalen-cwd-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self.cwd, ignore_errors=True)

    def write_ini(self, text):
        with open(self.ini, "w") as f:
            f.write(text)

    def read_ini(self):
        with open(self.ini) as f:
            return f.read()

    def play(self, answers, **kw):
        kw.setdefault("cwd", self.cwd)
        result = face.run(self.dir, answers, **kw)
        self.assertEqual(result.exit_code, 0, result.output)
        return result.boxes


class DialogTest(DesktopTestCase):
    def test_help_box(self):
        self.write_ini("[Backup]\nDateType=day\n")  # due, and still only the help is shown
        result = face.run(self.dir, ["ok"], args=["?"], cwd=self.cwd)
        boxes = result.boxes
        self.assertEqual([(b.title, b.icon, b.buttons, b.beeped) for b in boxes],
                         [("ShowHelp", "information", ("OK",), True)])
        self.assertEqual(boxes[0].text, help_text("morvalen V 1.0", self.ini))
        # The beep was the display's bell: no BEL byte, nothing at all on the program's output.
        self.assertEqual((result.exit_code, result.output), (0, ""))

    def test_no_moves_the_date_and_says_so(self):
        self.write_ini("[Backup]\nDateType=day\nDateRemind=03/08/2026\n")
        boxes = self.play(["no", "enter"], clock=CLOCK)
        prompt, notice = boxes
        self.assertEqual((prompt.title, prompt.icon, prompt.buttons, prompt.beeped),
                         ("Task 1/1: Backup", None, ("Yes", "No", "Cancel"), False))
        self.assertTrue(prompt.text.startswith("starting task:\tBackup\n\nTo do since:\t"), prompt.text)
        self.assertTrue(prompt.text.endswith(TASK_TAIL), prompt.text)
        # Not kept above: a reminder must not cover everything else for good.
        self.assertEqual({k: prompt.window[k] for k in ("modal", "above", "fixed_size", "centred")},
                         {"modal": True, "above": False, "fixed_size": True, "centred": True})
        self.assertEqual((notice.title, notice.icon, notice.buttons, notice.beeped),
                         ("morvalen", None, ("OK",), False))
        self.assertEqual(notice.text, f"Backup has not been executed, next date is {TOMORROW}.")
        self.assertEqual(self.read_ini(), f"[Backup]\nDateType=day\nDateRemind={TOMORROW}\n")
        self.assertEqual(self.play([], clock=CLOCK), [])  # the next run finds nothing to do

    def test_yes_then_confirmation_moves_the_date(self):
        trace = os.path.join(self.dir, "trace.txt")
        self.write_ini(f"[Backup]\nDateType=day\nTaskCommand=sh -c 'echo ran >> \"{trace}\"'\n")
        boxes = self.play(["yes", "key:alt+y"], clock=CLOCK)
        confirm = boxes[1]
        self.assertEqual((confirm.title, confirm.icon, confirm.buttons, confirm.beeped),
                         (f"Backup (Next date: {TOMORROW})", "question", ("Yes", "No"), False))
        self.assertEqual(confirm.text, "Backup has been started.\n\nCould the specified job successfully be done ?")
        self.assertIn(f"DateRemind={TOMORROW}\n", self.read_ini())
        with open(trace) as f:
            self.assertEqual(f.read(), "ran\n")

    def test_error_report(self):
        self.write_ini("[Backup]\nDateType=day\nTaskCommand=/no/such/backup-tool --all\n")
        before = self.read_ini()
        report = self.play(["yes", "enter"])[1]
        self.assertEqual((report.title, report.icon, report.buttons, report.beeped),
                         ("Fehler in Do_the_Duty_Sections_Yes_Execute_Command", "error", ("OK",), True))
        self.assertTrue(report.text.startswith("Fehler: 53\n\n"), report.text)
        self.assertEqual(self.read_ini(), before)

    def test_escape_and_close_button_answer_as_dismissed(self):
        cases = [
            # answers, the boxes' titles; nothing is written in any of them
            (["escape", "close"], ["Task 1/2: A", "Task 2/2: B"]),
            (["yes", "escape", "close", "cancel"], ["Task 1/2: A", f"A (Next date: {TOMORROW})", "A", "Task 2/2: B"]),
        ]
        for answers, titles in cases:
            with self.subTest(answers=answers):
                self.write_ini("[A]\nDateType=day\nTaskCommand=true\n[B]\nDateType=week\n")
                before = self.read_ini()
                boxes = self.play(answers, clock=CLOCK)
                self.assertEqual([b.title for b in boxes], titles)
                self.assertEqual(self.read_ini(), before)
        for answer in ("escape", "close"):
            with self.subTest("an OK box", answer=answer):
                self.assertEqual(len(self.play([answer], args=["?"])), 1)

    def test_text_beyond_ascii(self):
        with open(self.ini, "w", encoding="utf-8") as f:
            f.write("[Blumen]\nDateType=day\nTaskText=Pflanzen gießen ✓\n")
        prompt = self.play(["cancel"])[0]
        self.assertEqual(prompt.title, "Task 1/1: Blumen")
        self.assertTrue(prompt.text.startswith("starting task:\tPflanzen gießen ✓\n"), prompt.text)

    def test_keyboard_answers(self):
        cases = [
            # answers, expected DateRemind afterwards (None: untouched)
            (["key:alt+n", "enter"], TOMORROW),
            (["key:alt+n", "key:alt+o"], TOMORROW),
            (["key:alt+c"], None),
            # Plain letters answer nothing: a Yes would move the date, a No show a notice.
            (["key:y n o c alt+c"], None),
            (["key:shift+Tab shift+Tab space"], None),  # from Yes at the right end to Cancel
            (["enter"], TOMORROW),  # Yes is the default; no confirmation is asked
        ]
        for answers, date in cases:
            with self.subTest(answers=answers):
                self.write_ini("[Backup]\nDateType=day\nDontAskLater=true\nDateRemind=01/02/2026\n")
                self.play(answers, clock=CLOCK)
                self.assertIn(f"DateRemind={date or '01/02/2026'}\n", self.read_ini())

    def test_copy_holds_title_text_and_buttons(self):
        self.write_ini("[Backup]\nDateType=day\n")
        boxes = self.play(["no", "ok"], clock=CLOCK)
        self.assertEqual(boxes[1].copy,
                         "---------------------------\nmorvalen\n---------------------------\n"
                         f"Backup has not been executed, next date is {TOMORROW}.\n"
                         "---------------------------\nOK\n---------------------------\n")
        # The buttons as they stand, from left to right.
        self.assertIn("\n---------------------------\nCancel   No   Yes\n", boxes[0].copy)
        self.assertEqual((boxes[0].shown, boxes[0].buttons), (("Cancel", "No", "Yes"), ("Yes", "No", "Cancel")))

    def test_box_comes_up_in_front_of_the_window_in_use(self):
        # A program that tells the window manager when its user last typed, as GTK's do: the
        # box comes up in front of it, but its keyboard stays with it (the face checks both
        # and that no key typed answered), until the user clicks the box.
        self.write_ini("[Backup]\nDateType=day\n")
        boxes = self.play(["key:alt+c"], typing="typed on in the browser: y n c and Enter",
                          typing_window=(probe_python(), "-c", OTHER_WINDOW))
        self.assertEqual([b.title for b in boxes], ["Task 1/1: Backup"])
        self.assertEqual(self.read_ini(), "[Backup]\nDateType=day\n")

    def test_window_icon_from_the_icon_theme(self):
        # Where the per-user install puts the icon: the icon theme of the user's data folder.
        data = tempfile.mkdtemp(prefix="morvalen-data-")
        self.addCleanup(shutil.rmtree, data, True)
        apps = os.path.join(data, "icons", "hicolor", "scalable", "apps")
        os.makedirs(apps)
        shutil.copy(os.path.join(SOURCE, "dist", "icons", "morvalen.svg"), apps)
        self.write_ini("[Backup]\nDateType=day\n")
        prompt = self.play(["cancel"], env={"XDG_DATA_HOME": data})[0]
        # The teal of the icon's upper half (dist/icons/morvalen.svg).
        self.assertEqual(prompt.window["icon"], "#357f8f")
        # Without it the desktop's own default, whatever that is.
        empty = tempfile.mkdtemp(prefix="morvalen-data-")
        self.addCleanup(shutil.rmtree, empty, True)
        prompt = self.play(["cancel"], env={"XDG_DATA_HOME": empty})[0]
        self.assertNotEqual(prompt.window["icon"], "#357f8f")

    def test_accessible_text_is_one_text_in_reading_order(self):
        self.write_ini("[Backup]\nDateType=day\n")
        prompt = self.play(["cancel"], clock=CLOCK)[0]
        self.assertEqual(prompt.texts, [prompt.text])
        self.assertTrue(prompt.text.startswith("starting task:\tBackup\n"), prompt.text)

    def test_german_desktop_labels_and_order(self):
        self.write_ini("[Backup]\nDateType=day\nTaskCommand=true\n")
        boxes = self.play(["yes", "key:alt+n", "key:alt+n"], clock=CLOCK, env={"LC_ALL": "de_DE.UTF-8"})
        # GTK's own translations, the affirmative at the right end; Alt+N is "Nein".
        self.assertEqual([b.shown for b in boxes],
                         [("Abbrechen", "Nein", "Ja"), ("Nein", "Ja"), ("Nein", "Ja")])
        self.assertIn("\n---------------------------\nAbbrechen   Nein   Ja\n", boxes[0].copy)
        self.assertEqual(self.read_ini(), "[Backup]\nDateType=day\nTaskCommand=true\n")

    def test_refused_write_as_an_ordinary_user(self):
        self.write_ini("[Daily]\nDateType=day\n")
        os.chmod(self.ini, 0o444)
        os.chmod(self.cwd, 0o755)
        boxes = self.play(["no", "ok"], user=65534, clock=CLOCK)
        # No notice of a next date that was not written.
        self.assertEqual([(b.title, b.icon, b.text) for b in boxes[1:]], [
            ("Do_the_Duty_Sections_Write_Values", "error", f"Error while writing to ini-file: sDate='{TOMORROW}' !")])
        self.assertEqual(self.read_ini(), "[Daily]\nDateType=day\n")

    def test_module_of_a_system_install(self):
        # A package puts the program in bin/ and its dialogs in lib/morvalen/.
        bin_dir = os.path.join(self.dir, "bin")
        lib_dir = os.path.join(self.dir, "lib", "morvalen")
        os.makedirs(lib_dir)
        shutil.move(os.path.join(self.dir, "morvalen-gtk.so"), lib_dir)
        os.makedirs(bin_dir)
        shutil.move(os.path.join(self.dir, "morvalen"), bin_dir)
        os.chmod(self.dir, 0o755)
        result = face.run(bin_dir, ["ok"], args=["?"], cwd=self.cwd)
        self.assertEqual([b.title for b in result.boxes], ["ShowHelp"])


class WaylandTest(DesktopTestCase):
    """A Wayland desktop (weston without a screen) and no X server named: GTK speaks Wayland.
    Wayland lets no client type into another's window, so the buttons are pressed through
    the accessibility interface."""

    def setUp(self):
        super().setUp()
        if not shutil.which("weston"):
            if os.environ.get("CI") == "true":
                self.fail("weston must be installed in CI")
            self.skipTest("no weston")
        self.runtime = tempfile.mkdtemp(prefix="morvalen-wayland-")  # private, as Wayland wants
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.cwd, "XDG_RUNTIME_DIR": self.runtime}
        self.weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=morvalen",
                                        "--idle-time=0"], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        face._wait(lambda: os.path.exists(os.path.join(self.runtime, "morvalen")), "weston did not start")

    def tearDown(self):
        os.killpg(self.weston.pid, signal.SIGTERM)
        self.weston.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)
        super().tearDown()

    def test_box_on_a_wayland_desktop(self):
        self.write_ini("[Backup]\nDateType=day\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.cwd, "LC_ALL": "C.UTF-8",
               "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": "morvalen",
               "DBUS_SESSION_BUS_ADDRESS": face.desktop_env()["DBUS_SESSION_BUS_ADDRESS"]}
        proc = subprocess.Popen([os.path.join(self.dir, "morvalen")], env=env, cwd=self.cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            seen = []
            # The title bar is the window's own here, its close button among its buttons.
            for title, button in (("Task 1/1: Backup", "No"), ("morvalen", "Close")):
                # Its buttons answer once the box has had the keyboard for a moment.
                face._wait(lambda: face.probe(op="box", pid=proc.pid).get("title") == title and
                           face.probe(op="box", pid=proc.pid).get("alive"), f"no box {title!r} that answers")
                seen.append(face.probe(op="box", pid=proc.pid))
                self.assertEqual(face.probe(op="press", pid=proc.pid, button=button), {"pressed": button})
            self.assertEqual(proc.wait(timeout=20), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual([(b["title"], b["icon"], [name for name, _, _ in b["buttons"]]) for b in seen],
                         [("Task 1/1: Backup", None, ["Close", "Cancel", "No", "Yes"]),
                          ("morvalen", None, ["Close", "OK"])])
        tomorrow = face.format_date(datetime.date.today() + datetime.timedelta(days=1))
        self.assertEqual(self.read_ini(), f"[Backup]\nDateType=day\nDateRemind={tomorrow}\n")


class LoadingTest(DesktopTestCase):
    def maps_of_run(self, ini, answers):
        maps = os.path.join(self.cwd, "maps.txt")
        self.write_ini(ini)
        self.play(answers, env={"LD_PRELOAD": os.environ["MORVALEN_MAPS_PRELOAD"], "MORVALEN_MAPS_OUT": maps})
        with open(maps) as f:
            return f.read()

    def test_gtk_is_mapped_only_when_a_box_is_shown(self):
        silent = self.maps_of_run("[Later]\nDateType=day\nDateRemind=2099-01-01\n", [])
        self.assertIn("/morvalen\n", silent)  # the maps are those of the program
        self.assertFalse([lib for lib in GTK_LIBRARY + ("morvalen-gtk",) if lib in silent], silent)
        shown = self.maps_of_run("[Now]\nDateType=day\n", ["cancel"])
        self.assertEqual([lib for lib in GTK_LIBRARY + ("morvalen-gtk",) if lib in shown],
                         list(GTK_LIBRARY + ("morvalen-gtk",)))

    def test_the_module_offers_one_plain_c_entry(self):
        module = os.environ["MORVALEN_GTK_MODULE"]
        symbols = subprocess.run(["nm", "-D", "--defined-only", module], capture_output=True, text=True,
                                 check=True).stdout.split()
        functions = [name for kind, name in zip(symbols[1::3], symbols[2::3]) if kind == "T"]
        self.assertEqual(functions, ["morvalen_gtk_entry_v1"])
        linked = subprocess.run(["ldd", module], capture_output=True, text=True, check=True).stdout
        self.assertIn("libgtk-3", linked)
        self.assertNotIn("libstdc++", linked)  # it shares no C++ runtime with the executable

    def test_the_executable_links_no_gtk(self):
        linked = subprocess.run(["ldd", os.environ["MORVALEN_EXE"]], capture_output=True, text=True,
                                check=True).stdout
        self.assertFalse([lib for lib in ("gtk", "gdk", "glib", "gobject") if lib in linked], linked)
        self.assertIn("libc.so", linked)


class FallbackTest(DesktopTestCase):
    """Without a usable desktop the box goes, silently, to the terminal or to standard error."""

    def run_without_terminal(self, env):
        full = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.cwd, "LC_ALL": "C.UTF-8", **env}
        return subprocess.run([os.path.join(self.dir, "morvalen"), "?"], env=full, cwd=self.cwd,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=20)

    def test_no_desktop_answers_on_standard_error(self):
        logged = f"ShowHelp [information]\n{help_text('morvalen V 1.0', self.ini)}\n\n"
        module = os.path.join(self.dir, "morvalen-gtk.so")
        cases = [
            ("no display named", {}, None),
            ("a display that cannot be opened", {"DISPLAY": ":9999"}, None),
            ("a Wayland display that is not there", {"WAYLAND_DISPLAY": "no-such-wayland"}, None),
            ("no module", {"DISPLAY": face.display}, "remove"),
            ("a module that does not load", {"DISPLAY": face.display}, "break"),
        ]
        for name, env, module_change in cases:
            with self.subTest(name):
                face.install(self.dir)
                if module_change == "remove":
                    os.remove(module)
                elif module_change == "break":
                    with open(module, "w") as f:
                        f.write("not a shared object")
                result = self.run_without_terminal(env)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", logged))

    def test_terminal_when_the_desktop_is_not_wanted(self):
        # DISPLAY and WAYLAND_DISPLAY unset, in a terminal: the terminal boxes, module or not.
        session = Session(os.path.join(self.dir, "morvalen"), ["?"], cwd=self.cwd)
        boxes = session.run([""])
        self.assertEqual([(b.title, b.icon, b.buttons) for b in boxes], [("ShowHelp", "information", "[OK]")])
        self.assertEqual(session.exit_code, 0)


if __name__ == "__main__":
    unittest.main()
