"""Drives the real Korvane program over the accessibility bus: controls are
found by accessible name and role, never by screen position."""

import os
import subprocess
import time

import pyatspi

ROLE = pyatspi


class Timeout(AssertionError):
    pass


def wait_for(what, probe, timeout=15.0, step=0.1):
    """Polls probe() until it gives something true; fails naming `what`."""
    end = time.monotonic() + timeout
    while True:
        try:
            got = probe()
        except Exception:  # the tree changes while it is read
            got = None
        if got:
            return got
        if time.monotonic() > end:
            raise Timeout("timed out waiting for " + what)
        time.sleep(step)


def walk(acc, depth=0, limit=40):
    if acc is None or depth > limit:
        return
    yield acc
    try:
        children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return
    for c in children:
        yield from walk(c, depth + 1, limit)


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


class Program:
    def __init__(self, exe, env=None, args=()):
        self.proc = subprocess.Popen([exe, *args], env=env or os.environ.copy())
        self.app = wait_for("the program on the accessibility bus", self._find_app, timeout=30)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            try:
                if a is not None and a.get_process_id() == self.proc.pid:
                    return a
            except Exception:
                pass
        return None

    def windows(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def window(self, name, timeout=15.0):
        return wait_for("window " + name, lambda: next(
            (w for w in self.windows() if w is not None and w.name == name and showing(w)), None),
            timeout)

    DIALOG_ROLES = (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FILE_CHOOSER)

    def _dialogs(self, name):
        return [w for w in self.windows() if w is not None and w.name == name and showing(w)
                and w.getRole() in self.DIALOG_ROLES]

    def dialog(self, name, timeout=15.0):
        """A prompt, message box or file dialog of this title."""
        return wait_for("dialog " + name, lambda: next(iter(self._dialogs(name)), None), timeout)

    def dialog_gone(self, name, timeout=15.0):
        wait_for("dialog " + name + " to close", lambda: not self._dialogs(name), timeout)

    def gone(self, name, timeout=15.0):
        wait_for("window " + name + " to close", lambda: not any(
            w is not None and w.name == name and showing(w) for w in self.windows()), timeout)
        return True

    def find(self, root, name, role=None, timeout=15.0, visible=True):
        def probe():
            for a in walk(root):
                if a.name == name and (role is None or a.getRole() == role) and \
                        (not visible or showing(a)):
                    return a
            return None
        return wait_for("%s %r" % (pyatspi.Role(role) if role is not None else "control", name),
                        probe, timeout)

    def press(self, root, name, role=pyatspi.ROLE_PUSH_BUTTON):
        acc = self.find(root, name, role)
        wait_for(name + " enabled", lambda: states(acc).contains(pyatspi.STATE_ENABLED))
        acc.queryAction().doAction(0)
        return acc

    def set_text(self, root, name, text, role=pyatspi.ROLE_TEXT):
        acc = self.find(root, name, role)
        acc.queryEditableText().setTextContents(text)
        return acc

    def text(self, acc):
        t = acc.queryText()
        return t.getText(0, t.characterCount)

    def keys(self, combo):
        """Presses keys as the user does (XTest): 'Return', 'Escape', 'F1', 'ctrl+plus'."""
        subprocess.run(["xdotool", "key", "--clearmodifiers", combo], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def focused(self, root):
        for a in walk(root):
            if states(a).contains(pyatspi.STATE_FOCUSED):
                return a
        return None

    def xid(self, title, timeout=15.0):
        """The X window of the program's top-level window with this title."""
        def probe():
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(self.proc.pid), ""], capture_output=True,
                                 text=True).stdout.split()
            for i in ids:
                name = self.xprop(i, "_NET_WM_NAME").partition("= ")[2].strip()
                if name == '"%s"' % title:
                    return i
            return None
        return wait_for("X window " + title, probe, timeout)

    def xprop(self, xid, *props):
        return subprocess.run(["xprop", "-id", xid, *props], capture_output=True,
                              text=True).stdout

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def screenshot(path):
    """The whole screen as the user sees it, saved as PNG."""
    from PIL import ImageGrab
    ImageGrab.grab(xdisplay=os.environ.get("DISPLAY")).save(path)
