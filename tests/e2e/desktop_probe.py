"""Reads the program's dialog windows from outside, for the desktop face (face_desktop.py).

Runs as its own process beside the X server and the session bus of a round, since the
accessibility library binds itself to one bus for the life of a process. It answers one
JSON request per line on standard input with one JSON line on standard output:

  {"op": "box", "pid": N}      the dialog the process shows now, through the accessibility
                               interface: {"title", "icon", "buttons": [[name, x, y], ...],
                               "texts": [...], "alive": bool} (x, y: the button's centre
                               on the screen; texts: every text a screen reader reads
                               outside the buttons, in reading order; alive: every button
                               answers), or {} while none
  {"op": "view", "pid": N}     the window of the view of the chores the process shows now:
                               {"title", "labels": [text, ...], "tables": {name: {"headers":
                               [...], "rows": [[cell, ...], ...]}}, "buttons": [[name, x, y,
                               sensitive], ...]}, or {} while none
  {"op": "bells"}              how many times the display's bell rang since the last ask
  {"op": "close", "window": W} what a window manager's close button does: the window
                               is asked to close with WM_DELETE_WINDOW
  {"op": "press", "pid": N, "button": B}
                               presses button B of the process's dialog through the
                               accessibility interface (where there is no X server to
                               send key presses and clicks to: on Wayland)

The bell and the close request use Xlib through ctypes, so nothing beyond the accessibility
bindings (python3-pyatspi) needs installing.
"""

import ctypes
import ctypes.util
import json
import os
import sys

import pyatspi

XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8
CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Display:
    """One connection to the X server: it hears the bell and sends the close request."""

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        x.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        self.x = x
        self.dpy = x.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.dpy:
            raise SystemExit("cannot open the display")
        opcode, self.xkb_event, error, major, minor = (ctypes.c_int(), ctypes.c_int(), ctypes.c_int(),
                                                       ctypes.c_int(1), ctypes.c_int(0))
        if not x.XkbQueryExtension(self.dpy, ctypes.byref(opcode), ctypes.byref(self.xkb_event),
                                   ctypes.byref(error), ctypes.byref(major), ctypes.byref(minor)):
            raise SystemExit("the display has no keyboard extension to hear the bell with")
        x.XkbSelectEvents(self.dpy, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
        x.XSync(self.dpy, 0)
        self.wm_protocols = x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.wm_delete = x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)

    def bells(self):
        # The round trip makes sure every bell rung before this moment has arrived.
        self.x.XSync(self.dpy, 0)
        count = 0
        event = XEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            xkb_type = ctypes.c_int.from_buffer(event, 40).value  # XkbAnyEvent.xkb_type
            if event.type == self.xkb_event.value and xkb_type == XKB_BELL_NOTIFY:
                count += 1
        return count

    def close(self, window):
        event = XClientMessageEvent(type=CLIENT_MESSAGE, window=window,
                                    message_type=self.wm_protocols, format=32)
        event.data[0] = self.wm_delete
        self.x.XSendEvent(self.dpy, window, 0, NO_EVENT_MASK, ctypes.byref(event))
        self.x.XFlush(self.dpy)


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # the window went away while we looked
        return False


def enabled(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SENSITIVE)
    except Exception:
        return False


def text_of(acc):
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return acc.name


def first_shown_window(pid):
    """The first window of the process pid that is shown, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for window in app:
            if window is not None and showing(window):
                return window
    return None


def box_of(pid):
    window = first_shown_window(pid)
    if window is None:
        return {}
    icon, buttons, texts, alive = None, [], [], True
    stack = [window]
    while stack:
        acc = stack.pop(0)
        role = acc.getRole()
        if role == pyatspi.ROLE_ICON and icon is None:
            icon = acc.name.lower() or None
        elif role == pyatspi.ROLE_PUSH_BUTTON and showing(acc):
            ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            buttons.append([acc.name, ext.x + ext.width // 2, ext.y + ext.height // 2])
            alive = alive and enabled(acc)
            continue  # a button's own label is its name
        elif role == pyatspi.ROLE_LABEL and showing(acc):
            texts.append(text_of(acc))
        stack.extend(child for child in acc if child is not None)
    return {"title": window.name, "icon": icon, "buttons": buttons, "texts": texts,
            "alive": alive and bool(buttons)}


def table_of(acc):
    table = acc.queryTable()
    headers = []
    for c in range(table.nColumns):
        header = table.getColumnHeader(c)
        headers.append(header.name if header is not None else table.getColumnDescription(c))
    rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
            for r in range(table.nRows)]
    return {"headers": headers, "rows": rows}


def view_of(pid):
    window = first_shown_window(pid)
    if window is None:
        return {}
    labels, tables, buttons = [], {}, []
    stack = [window]
    while stack:
        acc = stack.pop(0)
        role = acc.getRole()
        if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            if showing(acc):
                tables[acc.name] = table_of(acc)
            continue
        if role == pyatspi.ROLE_LABEL and showing(acc):
            labels.append(text_of(acc))
        elif role == pyatspi.ROLE_PUSH_BUTTON and showing(acc):
            ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            buttons.append([acc.name, ext.x + ext.width // 2, ext.y + ext.height // 2,
                            enabled(acc)])
            continue
        stack.extend(child for child in acc if child is not None)
    return {"title": window.name, "labels": labels, "tables": tables, "buttons": buttons}


def press(pid, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.get_process_id() != pid:
            continue
        stack = [window for window in app if window is not None and showing(window)]
        while stack:
            acc = stack.pop(0)
            if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name == name:
                acc.queryAction().doAction(0)
                return {"pressed": name}
            stack.extend(child for child in acc if child is not None)
    return {}


def main():
    display = Display()
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        request = json.loads(line)
        op = request["op"]
        if op == "box":
            reply = box_of(request["pid"])
        elif op == "view":
            reply = view_of(request["pid"])
        elif op == "bells":
            reply = {"bells": display.bells()}
        elif op == "press":
            reply = press(request["pid"], request["button"])
        elif op == "close":
            display.close(request["window"])
            reply = {}
        else:
            reply = {"error": f"unknown request {op}"}
        print(json.dumps(reply), flush=True)


if __name__ == "__main__":
    main()
