"""The end-to-end scenarios as data, played by every face (terminal, desktop, Windows).

A scenario is a settings file, a clock, the arguments and the answers given, the boxes
expected in order (title, exact text, icon kind, buttons, beep) and the settings file
expected afterwards. Texts hold placeholders that each face fills in its own way:

  {day+1}, {day-3}, {month+1}   a date relative to the scenario's clock, in the face's form
  {hour+3}                      a date and time relative to the clock
  {dir}, {cwd}, {ini}           the program directory, the working directory, the settings
                                path, as the program shows paths ({dir:sig.dat}: a file there)
  {command:NAME}                a task command from COMMANDS for the face's platform

Where a face rightly behaves otherwise, `differs` holds a Differ per face name: the fields it
replaces and the reason. Setup that is more than data is a declared fixture (FIXTURES).

An answer token may carry a step to take before it is given (Token.before, for instance
waiting for a started command to write its file); faces call it right before answering.
"""

import dataclasses
import datetime
import os
import time

from face import Box

CLOCK = datetime.datetime(2026, 5, 13, 10, 0, 0)
GERMAN = "de_DE.UTF-8"

PROMPT_ANSWERS = ("Yes\tstart task and reset date\nNo\tdon't start task, but reset date\n"
                  "Cancel\tabort without any action")
YES_NO_CANCEL = ("Yes", "No", "Cancel")
YES_NO = ("Yes", "No")
OK = ("OK",)
# The window faces cannot type the end of input: the window's close button answers one box.
NO_END_OF_INPUT = ("a window has no end of input; its close button dismisses one box at a time, "
                   "so each box gets its own close")
# Wine's WritePrivateProfileString writes the whole file back in its own layout.
WINE_REWRITES = ("Wine's WritePrivateProfileString writes the whole file back in its own layout: "
                 "CR LF line ends, no blank lines, no blanks around '='")


@dataclasses.dataclass(frozen=True)
class Differ:
    """How one face rightly differs from the scenario: the replaced fields, and why."""
    reason: str
    fields: dict


def differ(reason, **fields):
    return Differ(reason, fields)


class Wait:
    """A step between two answers: wait until a file in the program directory starts with text
    (a started command has written it)."""

    def __init__(self, name, text):
        self.name, self.text = name, text


class SecondRun:
    """A step between two answers: the same program started once more while this run asks;
    it must end at once without a box (one run of a settings file asks at a time)."""


@dataclasses.dataclass(frozen=True)
class Scenario:
    name: str
    ini: object  # text of morvalen.ini, or None for no settings file
    answers: tuple = ()
    boxes: tuple = ()
    after: object = "unchanged"  # text expected afterwards, "unchanged", or None (no file)
    args: tuple = ()
    clock: object = CLOCK
    locale: object = None  # e.g. GERMAN: the program's LC_ALL
    encoding: str = "utf-8"  # of the settings file, before and after: see encoded()
    user: object = None  # uid to run as
    exe_name: object = None  # the executable's base name when it is not morvalen
    fixtures: tuple = ()  # names from FIXTURES
    trace: object = None  # lines expected in {dir}/trace.txt afterwards
    absent: tuple = ()  # file names in {dir} that must not exist afterwards
    rerun: object = None  # boxes expected from a second run without answers
    prints: object = None  # how the output of a run without boxes begins (None: no output)
    # A sentence the user types into a terminal window that has the keyboard while the
    # first box comes up (the window faces; see the face's run)
    typing: object = None
    keyboard_stays: bool = True  # the typed letters all reach the window typed in
    differs: dict = dataclasses.field(default_factory=dict)

    def for_face(self, face_name):
        d = self.differs.get(face_name)
        return dataclasses.replace(self, **d.fields) if d else self


# Task commands by platform. Paths are filled in as the program shows them.
COMMANDS = {
    "posix": {
        "true": "true",
        # {plain_exec}: the command runs without the test's fake clock (tests/e2e/plain_exec.c).
        "trace": "{plain_exec} sh -c 'echo ran >> \"{dir:trace.txt}\"'",
        "stdin_reader": "{plain_exec} sh -c 'read x; echo \"$x\" > \"{dir:trace.txt}\"'",
        "write_sig": "{plain_exec} sh -c 'sleep 0.2; echo new > \"{dir:sig.dat}\"'",
        "write_other": "{plain_exec} sh -c 'sleep 0.2; echo new > \"{dir:other.dat}\"'",
        "injection": "echo $(touch {dir:injected}); touch {dir:injected}",
    },
    "windows": {
        "true": "cmd /c rem",
        "trace": "cmd /c echo ran>>{dir:trace.txt}",
        "stdin_reader": "cmd /c echo ran>>{dir:trace.txt}",
        "write_sig": "cmd /c echo new>{dir:sig.dat}",
        "write_other": "cmd /c echo new>{dir:other.dat}",
        # Not given to cmd: the & and > are arguments of hostname, which writes nothing.
        "injection": "hostname & echo x > {dir:injected}",
    },
}


def _old_reference(program_dir):
    ref = os.path.join(program_dir, "sig.dat")
    with open(ref, "w") as f:
        f.write("old")
    old = time.time() - 3600
    os.utime(ref, (old, old))


def _read_only(program_dir):
    os.chmod(os.path.join(program_dir, "morvalen.ini"), 0o444)


# Setup beyond data, run after the settings file is written.
FIXTURES = {
    "old_reference": _old_reference,  # sig.dat, written an hour ago
    "read_only": _read_only,  # morvalen.ini write-protected
}


def prompt(task, since, next_date, start="starting task:"):
    return (f"{start}\t{task}\n\nTo do since:\t{since}\nNext date:\t{next_date}\n\n"
            f"{PROMPT_ANSWERS}")


def task_box(number, total, section, since, next_date, task=None, buttons=YES_NO_CANCEL):
    return Box(f"Task {number}/{total}: {section}", prompt(task or section, since, next_date),
               None, buttons)


def declined(section, next_date, buttons=OK):
    return Box("morvalen", f"{section} has not been executed, next date is {next_date}.", None,
               buttons)


def confirm(section, next_date, outcome=""):
    return Box(f"{section} (Next date: {next_date})",
               f"{section} has been started.\n{outcome}\nCould the specified job successfully be done ?",
               "question", YES_NO)


def again(section):
    return Box(section, "Do you want to start the task again ?", "question", YES_NO)


def write_error(value):
    return Box("Do_the_Duty_Sections_Write_Values", f"Error while writing to ini-file: {value} !",
               "error", OK)


def help_box(version):
    return Box("ShowHelp",
               f"{version}\n\nUtility for handling regularly tasks with given ini-settings.\n\n"
               "The application reads informations from the a file called morvalen.ini.\n"
               "This file is expected in the directory where the exe-file is.\n"
               "For more info see instructions in {ini}.\n\n"
               "\u00a9 2026 The Morvalen developers", "information", OK, True)


def encoded(text, encoding):
    """The bytes of a settings file in one of the encodings an editor saves: "ascii",
    "cp1252", "utf-8", "utf-8-sig" (with its mark) or "utf-16" (LE with its mark)."""
    if encoding == "utf-16":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return text.encode(encoding)


def crlf(text):
    return text.replace("\n", "\r\n")


def german_buttons(box):
    names = {"Yes": "Ja", "No": "Nein", "Cancel": "Abbrechen", "OK": "OK"}
    return dataclasses.replace(box, buttons=tuple(names[b] for b in box.buttons))


MESSY = ("; my chores\r\n\r\n[COMMON]\n  NowText = jetzt  \r"
         "[Backup]\r\n  ; weekly\r\n  dateTYPE =  day\t\r\n DateRemind = 01/02/2020 \r\n"
         "TaskText=\"quoted\"\n\n\n[Other]\nDateType=none")

MISSING_PROGRAM = "/no/such/backup-tool --all"

ANSWERED_IN_A_BOX = ("a desktop program of Windows answers --help and --version in a box; on "
                     "Linux they are printed on standard output")
TYPING_INI = ("[A]\nDateType=day\nDontAskLater=true\nTaskCommand={command:trace}\n"
              "[B]\nDateType=day\nDontAskLater=true\nTaskCommand={command:trace}\n"
              "[C]\nDateType=day\n"
              "[D]\nDateType=day\nDontAskLater=true\nTaskCommand={command:trace}\n")
TYPING_AFTER = (TYPING_INI.replace("[C]\nDateType=day\n", "[C]\nDateType=day\nDateRemind={day+1}\n")
                + "DateRemind={day+1}\n")
# Words that would answer a box that took the keys: y, n, c, o, Enter and Space among them.
TYPED = "yes no cancel ok, y n c o: every word typed here stays in the terminal"


def _help_scenarios():
    out = []
    for label, args in (("plain", ("?",)), ("slash", ("/?",)), ("dash", ("-?",)),
                        ("inside", ("x?y",)), ("second", ("one", "two?"))):
        out.append(Scenario(f"help_{label}", "[Backup]\nDateType=day\n", answers=("ok",),
                            args=args, boxes=(help_box("morvalen V 1.0"),)))
    # Another name is shown alone; the same name in other letters keeps the version.
    out.append(Scenario("help_renamed", "[Backup]\nDateType=day\n", answers=("ok",), args=("?",),
                        exe_name="reminder", boxes=(help_box("reminder"),)))
    out.append(Scenario("help_upper_case_name", "[Backup]\nDateType=day\n", answers=("ok",),
                        args=("?",), exe_name="MORVALEN", boxes=(help_box("MORVALEN V 1.0"),)))
    return out


av_ini = ("[Sig]\nDateType=day\nTaskType=antivirus\nReferenceFile=sig.dat\n"
          "TaskCommand={command:%s}\n")
av_end = Box("Sig", "Has the task Sig been finished ?", "question", OK)
trace_ini = "[Backup]\nDateType=day\nTaskCommand={command:trace}\n"


def _antivirus_scenario(name, command, written, notice):
    """The antivirus task whose command writes the file `written`: Yes, the end question
    answered once the file is there, then the confirmation with `notice`."""
    after = av_ini % command + "DateRemind={day+1}\n"
    return Scenario(name, av_ini % command, fixtures=("old_reference",),
                    answers=("yes", Wait(written, "new"), "ok", "yes"),
                    boxes=(task_box(1, 1, "Sig", "now", "{day+1}"), av_end,
                           confirm("Sig", "{day+1}", "\n" + notice + "\n")),
                    after=after,
                    differs={"windows": differ(WINE_REWRITES, after=crlf(after))})


# A task typed in each encoding an editor saves, in a locale of each kind, and answered No:
# the boxes show the names and texts as typed, and the file changes in its DateRemind line
# only, in its own encoding. The lines end in CR LF and hold no blank lines, the layout
# Wine's WritePrivateProfileString writes back.
TEXT_FILES = [  # encoding, section, task text: what each encoding can hold
    ("ascii", "Backup", "copy files"),
    ("cp1252", "\u00dcbung", "Blumen gie\u00dfen, Caf\u00e9 cr\u00e8me"),
    ("utf-8", "\u00dcbung", "Blumen gie\u00dfen, Caf\u00e9, \u6c34\u3084\u308a \U0001F331"),
    ("utf-8-sig", "\u6c34\u3084\u308a", "Gie\u00dfen \U0001F331 d\u00e9j\u00e0 vu"),
    ("utf-16", "Stra\u00dfe", "Fenster putzen, \u00e9t\u00e9, \u6c34 \U0001F5D1"),
]
TEXT_LOCALES = {"c": "C", "c_utf8": "C.UTF-8", "german": GERMAN}


def _text_scenarios():
    out = []
    for encoding, section, task in TEXT_FILES:
        for locale_name, locale in TEXT_LOCALES.items():
            ini = (f"; {section}\r\n[COMMON]\r\nNowText=jetzt\r\n[{section}]\r\nDateType=day\r\n"
                   f"TaskText={task}\r\nDateRemind={{day-3}}\r\n[Other]\r\nDateType=none\r\n")
            boxes = (task_box(1, 1, section, "3 d", "{day+1}", task=task), declined(section, "{day+1}"))
            if locale == GERMAN:
                german = tuple(german_buttons(b) for b in boxes)
                differs = {"windows": differ("Windows labels the buttons in the user's language",
                                             boxes=german),
                           "desktop": differ("the desktop dialogs label the buttons in the user's "
                                             "language, with GTK's own translations", boxes=german)}
            else:
                differs = {"windows": differ("Windows has no C locale: the run takes the prefix's "
                                             "en-US one", locale=None)}
            name = encoding.replace("-", "")
            out.append(Scenario(f"text_{name}_in_{locale_name}", ini, answers=("no", "ok"),
                                boxes=boxes, after=ini.replace("{day-3}", "{day+1}"), locale=locale,
                                encoding=encoding, differs=differs))
    return out


SCENARIOS = _help_scenarios() + _text_scenarios() + [
    Scenario("no_settings_file", None, after=None),
    Scenario("nothing_due", "[COMMON]\n[Off]\nDateType=none\n[Later]\nDateType=day\nDateRemind={day+30}\n"),
    Scenario("other_arguments_ignored", "[Backup]\nDateType=day\n", args=("/h", "--helpme", "-x"),
             answers=("cancel",), boxes=(task_box(1, 1, "Backup", "now", "{day+1}"),)),
    # --help and --version run no reminder: Linux prints them, Windows shows them in a box.
    Scenario("help_option", "[Backup]\nDateType=day\n", args=("--help",),
             prints="Usage: morvalen [--help | --version | '?']\n\n",
             differs={"windows": differ(ANSWERED_IN_A_BOX, answers=("ok",),
                                        boxes=(help_box("morvalen V 1.0"),))}),
    Scenario("version_option", "[Backup]\nDateType=day\n", args=("--version",),
             prints="morvalen V 1.0\n\u00a9 2026 The Morvalen developers\n",
             differs={"windows": differ(ANSWERED_IN_A_BOX, answers=("ok",), boxes=(
                 Box("ShowHelp", "morvalen V 1.0\n\u00a9 2026 The Morvalen developers", "information",
                     OK),))}),
    Scenario("configuration_reports",
             "; settings with every kind of mistake\n[COMMON]\n[Broken]\nTaskText=no rhythm\n"
             "[Odd]\nDateType=Day\nDateRemind={day+30}\n[Virus]\nDateType=day\nTaskType=antivirus\n"
             "[Due]\nDateType=day\nDateRemind={day-1}\n[NotDue]\nDateType=week\nDateRemind={day+30}\n",
             answers=("ok",) * 4,
             boxes=(Box("Check_all_Sections_Duties", "Missing entries for section 'Broken':\n\n- DateType\n",
                        "error", OK, True),
                    Box("Check_all_Sections_Duties", "Illegal DateType-value 'Day' in section 'Odd' !",
                        "error", OK, True),
                    Box("morvalen", "Virus: TaskCommand must be given !", None, OK, True),
                    Box("morvalen", "Virus: ReferenceFile must be given !", None, OK, True))),
    Scenario("reference_file_not_found",
             "[Sig]\nDateType=day\nTaskType=antivirus\nTaskCommand={command:true}\nReferenceFile=daily.cvd\n",
             answers=("ok",),
             boxes=(Box("Get_ReferenceFile",
                        "Sig: the ReferenceFile daily.cvd could not be found !\n\n"
                        "Searched paths beneath the public ones:\n- {cwd}\n- {dir}", "error", OK, True),)),
    Scenario("due_tasks_in_file_order",
             "[First]\nDateType=day\n[Skip]\nDateType=none\n[Second]\nDateType=month\n",
             answers=("cancel", "cancel"),
             boxes=(task_box(1, 2, "First", "now", "{day+1}"),
                    task_box(2, 2, "Second", "now", "{month+1}"))),
    Scenario("no_on_a_day_task", "[Backup]\nDateType=day\nDateRemind={day-3}\n", answers=("no", "ok"),
             boxes=(task_box(1, 1, "Backup", "3 d", "{day+1}"), declined("Backup", "{day+1}")),
             after="[Backup]\nDateType=day\nDateRemind={day+1}\n", rerun=(),
             differs={"windows": differ(WINE_REWRITES, after=crlf("[Backup]\nDateType=day\nDateRemind={day+1}\n"))}),
    Scenario("no_on_a_once_task", "[Welcome]\nDateType=once\nDateRemind=\n", answers=("no", "ok"),
             boxes=(task_box(1, 1, "Welcome", "now", "-"), declined("Welcome", "-")),
             after="[Welcome]\nDateType=none\nDateRemind=\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf("[Welcome]\nDateType=none\nDateRemind=\n"))}),
    Scenario("escape_and_cancel_leave_tasks", "[A]\nDateType=day\n[B]\nDateType=week\n",
             answers=("escape", "cancel"),
             boxes=(task_box(1, 2, "A", "now", "{day+1}"), task_box(2, 2, "B", "now", "{day+7}"))),
    Scenario("close_answers_cancel",
             "[A]\nDateType=day\nTaskCommand={command:true}\n[B]\nDateType=once\n",
             # On the terminal the end of input stays: every later box is dismissed at once.
             answers=("close",),
             boxes=(task_box(1, 2, "A", "now", "{day+1}"), task_box(2, 2, "B", "now", "-")),
             differs={"windows": differ(NO_END_OF_INPUT, answers=("close", "close")),
                      "desktop": differ(NO_END_OF_INPUT, answers=("close", "close"))}),
    Scenario("escape_on_the_confirmation", "[A]\nDateType=day\nTaskCommand={command:true}\n",
             answers=("yes", "escape", "escape"),
             boxes=(task_box(1, 1, "A", "now", "{day+1}"), confirm("A", "{day+1}"), again("A"))),
    Scenario("messy_file_keeps_its_layout", MESSY, answers=("no", "ok"),
             boxes=(task_box(1, 1, "Backup", "76 m", "{day+1}", task="quoted"),
                    declined("Backup", "{day+1}")),
             after=MESSY.replace("DateRemind = 01/02/2020 ", "DateRemind = {day+1} "),
             differs={"windows": differ(WINE_REWRITES, after=crlf(
                 "; my chores\n[COMMON]\nNowText=jetzt\n[Backup]\n; weekly\ndateTYPE=day\n"
                 "DateRemind={day+1}\nTaskText=\"quoted\"\n[Other]\nDateType=none\n"))}),
    Scenario("missing_date_remind_added_to_its_section",
             "[Backup]\r\nDateType=day\r\n\r\n[Other]\r\nDateType=none\r\n", answers=("no", "ok"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), declined("Backup", "{day+1}")),
             after="[Backup]\r\nDateType=day\r\nDateRemind={day+1}\r\n\r\n[Other]\r\nDateType=none\r\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(
                 "[Backup]\nDateType=day\nDateRemind={day+1}\n[Other]\nDateType=none\n"))}),
    # Linux writes ISO 8601 dates in every locale; Windows follows the user's short date.
    Scenario("dates_in_the_german_locale", "[Backup]\nDateType=day\n", answers=("no", "ok"), locale=GERMAN,
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), declined("Backup", "{day+1}")),
             after="[Backup]\nDateType=day\nDateRemind={day+1}\n", rerun=(),
             differs={"desktop": differ(
                 "the desktop dialogs label the buttons in the user's language, with GTK's own "
                 "translations",
                 boxes=(german_buttons(task_box(1, 1, "Backup", "now", "{day+1}")),
                        german_buttons(declined("Backup", "{day+1}")))),
                      "windows": differ(
                 "Windows writes the user's short date (Wine's German one is d.M.yyyy) and "
                 "labels the buttons in the user's language; " + WINE_REWRITES,
                 boxes=(german_buttons(task_box(1, 1, "Backup", "now", "{day+1}")),
                        german_buttons(declined("Backup", "{day+1}"))),
                 after=crlf("[Backup]\nDateType=day\nDateRemind={day+1}\n"))}),
    Scenario("hour_task_keeps_the_time", "[Stretch]\nDateType=hour\nDateTypeValue=3\n",
             answers=("no", "ok"),
             boxes=(task_box(1, 1, "Stretch", "now", "{hour+3}"), declined("Stretch", "{hour+3}")),
             after="[Stretch]\nDateType=hour\nDateTypeValue=3\nDateRemind={hour+3}\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(
                 "[Stretch]\nDateType=hour\nDateTypeValue=3\nDateRemind={hour+3}\n"))}),
    # As an ordinary user: root may write whatever the file's mode says. The error boxes say
    # what happened; no notice claims a next date that was not written.
    Scenario("write_protected_file", "[Once]\nDateType=once\n[Daily]\nDateType=day\n", user=65534,
             fixtures=("read_only",), answers=("no", "ok", "ok", "no", "ok"),
             boxes=(task_box(1, 2, "Once", "now", "-"), write_error("DateType='none'"),
                    write_error("sDate=''"),
                    task_box(2, 2, "Daily", "now", "{day+1}"), write_error("sDate='{day+1}'"))),
    Scenario("yes_starts_and_confirmation_moves_the_date", trace_ini, answers=("yes", "yes"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), confirm("Backup", "{day+1}")),
             trace=["ran"], after=trace_ini + "DateRemind={day+1}\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(trace_ini + "DateRemind={day+1}\n"))}),
    # A second start while the prompt is open, and again while the started command's
    # confirmation waits: it asks nothing, so the command starts once and the date moves once.
    Scenario("second_runs_while_one_asks_end_at_once", trace_ini,
             answers=(SecondRun(), "yes", Wait("trace.txt", "ran"), SecondRun(), "yes"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), confirm("Backup", "{day+1}")),
             trace=["ran"], after=trace_ini + "DateRemind={day+1}\n", rerun=(),
             differs={"windows": differ(WINE_REWRITES, after=crlf(trace_ini + "DateRemind={day+1}\n"))}),
    Scenario("dont_ask_later_reschedules_at_once", trace_ini + "DontAskLater=true\n", answers=("yes",),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"),), trace=["ran"],
             after=trace_ini + "DontAskLater=true\nDateRemind={day+1}\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(
                 trace_ini + "DontAskLater=true\nDateRemind={day+1}\n"))}),
    # Each start leaves its trace before the next answer: two commands never write at once.
    Scenario("unconfirmed_start_can_be_repeated", trace_ini,
             answers=("yes", Wait("trace.txt", "ran"), "no", "yes", "yes"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), confirm("Backup", "{day+1}"),
                    again("Backup"), confirm("Backup", "{day+1}")),
             trace=["ran", "ran"], after=trace_ini + "DateRemind={day+1}\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(trace_ini + "DateRemind={day+1}\n"))}),
    Scenario("declined_repeat_writes_nothing", trace_ini, answers=("yes", "no", "no"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"), confirm("Backup", "{day+1}"),
                    again("Backup")),
             trace=["ran"]),
    Scenario("missing_program_is_reported",
             f"[Backup]\nDateType=day\nTaskCommand={MISSING_PROGRAM}\n", answers=("yes", "ok"),
             boxes=(task_box(1, 1, "Backup", "now", "{day+1}"),
                    Box("Fehler in Do_the_Duty_Sections_Yes_Execute_Command",
                        "Fehler: 53\n\nFile not found", "error", OK, True)),
             differs={"windows": differ(
                 "the failure's description is the system's own wording",
                 boxes=(task_box(1, 1, "Backup", "now", "{day+1}"),
                        Box("Fehler in Do_the_Duty_Sections_Yes_Execute_Command",
                            "Fehler: 53\n\nFile not found.", "error", OK, None)))}),
    Scenario("command_is_not_run_through_a_shell",
             "[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand={command:injection}\n",
             answers=("yes",), boxes=(task_box(1, 1, "Backup", "now", "{day+1}"),),
             absent=("injected",),
             after="[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand={command:injection}\nDateRemind={day+1}\n",
             differs={"windows": differ(WINE_REWRITES, after=crlf(
                 "[Backup]\nDateType=day\nDontAskLater=true\nTaskCommand={command:injection}\n"
                 "DateRemind={day+1}\n"))}),
    # A command that reads standard input must not swallow the user's next answer.
    Scenario("started_command_does_not_read_the_answers",
             "[A]\nDateType=day\nDontAskLater=true\nTaskCommand={command:stdin_reader}\n[B]\nDateType=day\n",
             answers=("yes", "cancel"),
             boxes=(task_box(1, 2, "A", "now", "{day+1}"), task_box(2, 2, "B", "now", "{day+1}")),
             trace=[""],
             after="[A]\nDateType=day\nDontAskLater=true\nTaskCommand={command:stdin_reader}\n"
                   "DateRemind={day+1}\n[B]\nDateType=day\n",
             differs={"windows": differ(
                 "a command started from a window program shares no input with it, so the "
                 "command only leaves its trace; " + WINE_REWRITES,
                 trace=["ran"],
                 after=crlf("[A]\nDateType=day\nDontAskLater=true\nTaskCommand={command:stdin_reader}\n"
                            "DateRemind={day+1}\n[B]\nDateType=day\n"))}),
    # The user is typing a sentence in a terminal when the boxes come: the first one comes
    # up in front but leaves the keyboard there, and neither the keys typed nor a key or a
    # click right after a box got the keyboard answer anything; the boxes then answer to
    # clicks and to Alt with the underlined letter as always.
    Scenario("typing_in_another_window_answers_nothing", TYPING_INI, typing=TYPED,
             answers=("cancel", "key:alt+c", "key:alt+n", "key:alt+o", "key:alt+y"),
             boxes=(task_box(1, 4, "A", "now", "{day+1}"), task_box(2, 4, "B", "now", "{day+1}"),
                    task_box(3, 4, "C", "now", "{day+1}"), declined("C", "{day+1}"),
                    task_box(4, 4, "D", "now", "{day+1}")),
             trace=["ran"], after=TYPING_AFTER,
             differs={"terminal": differ(
                 "the terminal is itself the window the user types in, and its answers are "
                 "lines, not Alt keys", typing=None, answers=("cancel", "cancel", "no", "ok", "yes")),
                      "windows": differ(
                 "Wine gives every new window the keyboard (it has no foreground lock, which on "
                 "Windows keeps the keyboard in the window in use), so the sentence goes to the "
                 "box, which answers none of it; Cancel and OK have no underlined letter in a "
                 "Windows message box; " + WINE_REWRITES,
                 keyboard_stays=False, after=crlf(TYPING_AFTER),
                 # A Windows message box underlines no letter of Cancel and OK.
                 answers=("cancel", "escape", "key:alt+n", "enter", "key:alt+y"))}),
    _antivirus_scenario("antivirus_reference_updated", "write_sig", "sig.dat",
                        "Successful update of the reference-file {dir:sig.dat}."),
    _antivirus_scenario("antivirus_reference_not_updated", "write_other", "other.dat",
                        "There was no update of the reference-file {dir:sig.dat}."),
]
