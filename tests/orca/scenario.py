#!/usr/bin/python3
"""Works the window as a keyboard user with Orca does: keys go through the X
server (xdotool, XTEST), and where to go next is decided from what Orca says,
the way a listener finds a control by Tabbing until they hear it.

Each key press is a step. The steps file (orca-steps-LANG.txt) gives, per step,
the transcript line it started at (counted from 0), so the checker can tell what
was said after which key: line<TAB>step<TAB>keys<TAB>note. A record whose keys
are "-" pressed nothing: a note (a control not reached, a key not sent) or, for
a step starting with "@", an observation (whether the application still runs).

Usage (session.sh runs it inside the private desktop):
  scenario.py --language en --source SRC --out OUT --transcript FILE --app-pid PID --orca-pid PID
Exit status: 0 when the scenario ran to its end (whatever the window said),
2 when the harness could not work the window (no window, no focus, Orca silent).
"""

import argparse
import pathlib
import subprocess
import sys
import time

from words import lookups

# Settling: a key's speech is taken as complete once Orca has been quiet this
# long after its last line; a key that draws no speech is given FIRST_WORD to
# draw some. LIMIT bounds one step.
QUIET = 0.8
FIRST_WORD = 2.5
LIMIT = 12.0
WINDOW_WAIT = 30.0
RIGHT_TO_LEFT = {"ar", "ur"}


class HarnessError(Exception):
    """The scenario cannot work the window at all; nothing it says is about the app."""


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--language", required=True)
    p.add_argument("--source", required=True, type=pathlib.Path)
    p.add_argument("--out", required=True, type=pathlib.Path)
    p.add_argument("--transcript", required=True, type=pathlib.Path)
    p.add_argument("--app-pid", required=True, type=int)
    p.add_argument("--orca-pid", required=True, type=int)
    return p.parse_args()


def running(pid):
    """Still running, and not a zombie waiting for its parent."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)
    if check and result.returncode != 0:
        raise HarnessError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout.strip()


class Run:
    def __init__(self, args):
        self.args = args
        self.lang = args.language
        self.tr, self.table_title = lookups(args.source, self.lang)
        self.steps_path = args.out / f"orca-steps-{self.lang}.txt"
        self.steps = open(self.steps_path, "w", encoding="utf-8", buffering=1)
        self.window = None
        self.started = time.monotonic()

    # ---- what Orca said ----------------------------------------------------

    def lines(self):
        text = self.args.transcript.read_text(encoding="utf-8", errors="replace")
        complete = text.split("\n")[:-1]  # a line still being written is not read yet
        return complete

    def settle(self, since, first_word=FIRST_WORD, quiet=QUIET, limit=LIMIT):
        """Waits until Orca has finished speaking about the last key."""
        start = time.monotonic()
        count = len(self.lines())
        changed = None if count == since else start
        while True:
            time.sleep(0.05)
            now = time.monotonic()
            n = len(self.lines())
            if n != count:
                count, changed = n, now
            if changed is None and now - start >= first_word:
                return
            if changed is not None and now - changed >= quiet:
                return
            if now - start >= limit:
                return

    # ---- the record of steps -------------------------------------------------

    def record(self, line, step, keys, note=""):
        fields = [str(line), step, keys, note]
        self.steps.write("\t".join(f.replace("\t", " ").replace("\n", " ") for f in fields) + "\n")
        print(f"[{time.monotonic() - self.started:6.1f}s] {step:18} {keys:12} {note}", flush=True)

    def observe_app(self, label):
        alive = running(self.args.app_pid)
        self.record(len(self.lines()), "@app", "-", f"{label}: {'running' if alive else 'not running'}")
        return alive

    # ---- keys ----------------------------------------------------------------

    def press(self, step, keys, **settle):
        if not running(self.args.app_pid):
            self.record(len(self.lines()), step, "-", f"{keys} not pressed: the application is not running")
            return []
        if not running(self.args.orca_pid):
            raise HarnessError("Orca is no longer running")
        active = xdotool("getactivewindow", check=False)
        if active not in self.window_ids():
            self.record(len(self.lines()), step, "-",
                        f"{keys} not pressed: the active window ({active or 'none'}) is not the application's")
            return []
        before = len(self.lines())
        self.record(before, step, keys)
        xdotool("key", "--delay", "60", keys)
        self.settle(before, **settle)
        return self.lines()[before:]

    def seek(self, step, keys, found, most):
        """Presses keys until Orca says something that `found` accepts."""
        for _ in range(most):
            said = self.press(step, keys)
            if any(found(line) for line in said):
                return True
            if not running(self.args.app_pid):
                return False
        self.record(len(self.lines()), step, "-", f"NOT REACHED after {most} presses of {keys}")
        return False

    # ---- the window ------------------------------------------------------------

    def window_ids(self):
        out = xdotool("search", "--onlyvisible", "--pid", str(self.args.app_pid), check=False)
        return set(out.split())

    def wait_for_window(self):
        end = time.monotonic() + WINDOW_WAIT
        while time.monotonic() < end:
            if not running(self.args.app_pid):
                raise HarnessError("the application ended before its window showed")
            ids = self.window_ids()
            if ids and xdotool("getactivewindow", check=False) in ids:
                return
            time.sleep(0.2)
        raise HarnessError("the application's window did not show with the keyboard focus "
                           f"within {WINDOW_WAIT:.0f}s")

    def screenshot(self, name):
        target = self.args.out / f"orca-screen-{self.lang}-{name}.png"
        subprocess.run(["import", "-window", "root", str(target)], capture_output=True, timeout=30)


def is_button(line, label):
    return label in line and "button" in line


def names_a_table_with_count(line, title):
    """A segment of the table switch, e.g. "Removed (6)": a table's name and
    its row count, and not the table itself."""
    tables = {title(t) for t in ("Clean list", "Removed", "Typos corrected")} | {"Clean list", "Removed", "Typos corrected"}
    return (any(t in line for t in tables) and any(c.isdigit() for c in line)
            and "table" not in line.split())


def scenario(r):
    tr = r.tr
    start = len(r.lines())
    r.wait_for_window()
    r.record(start, "window", "none", "window shown and active")
    r.settle(start, first_word=5.0)
    shown = len(r.lines())

    # The sample, through the header's text button.
    found = r.seek("find-sample", "Tab", lambda l: is_button(l, tr("Sample")), 12)
    if not r.lines()[shown:]:
        raise HarnessError("Orca said nothing about the window while it was Tabbed through: "
                           "either the keys do not reach it or Orca does not read it")
    if found:
        r.press("press-sample", "space")
        # The clean, through its shortcut; the run takes a moment.
        r.press("run", "ctrl+Return", first_word=5.0, quiet=1.5)
        r.screenshot("results")

    # The arrow keys that point forward and back as drawn: the window is
    # mirrored in right-to-left text.
    forward, back = ("Left", "Right") if r.lang in RIGHT_TO_LEFT else ("Right", "Left")

    # Through the results to the table, then down two rows, to the next
    # column and back to the first.
    is_table = lambda l: "table" in l.split()  # noqa: E731
    if r.seek("results-tab", "Tab", is_table, 30):
        for key in ("Down", "Down", forward, back):
            r.press("table-key", key)

    # Back to the table switch and on to the next table, as in a tab list;
    # then on to the table, to hear which one shows.
    if r.seek("find-switch", "shift+Tab", lambda l: names_a_table_with_count(l, r.table_title), 10):
        r.press("switch-next", forward, quiet=1.2)
        r.seek("switch-after", "Tab", is_table, 4)

    # A drop-down of the form: opened, moved through, closed unchanged.
    typos = tr("Domain typos")
    if r.seek("find-dropdown", "shift+Tab", lambda l: typos in l and "combo box" in l, 30):
        r.press("dropdown-open", "space")
        r.screenshot("dropdown")
        r.press("dropdown-down", "Down")
        r.press("dropdown-up", "Up")
        r.press("dropdown-close", "Escape")

    # The language menu, to the other language.
    target, direction = ("العربية", "Down") if r.lang == "en" else ("English", "Up")
    if r.seek("find-language", "shift+Tab", lambda l: is_button(l, tr("Language")), 30):
        r.press("language-open", "space")
        if r.seek("language-move", direction, lambda l: target in l, 20):
            r.press("language-choose", "Return", first_word=5.0, quiet=2.0)
            time.sleep(2)
            r.observe_app("after the language switch")
            r.screenshot("language")
            r.press("language-after", "Tab")
    r.observe_app("at the end")


def main():
    args = parse()
    r = Run(args)
    try:
        scenario(r)
    except HarnessError as e:
        r.record(len(r.lines()), "@harness", "-", f"HARNESS FAILED: {e}")
        print(f"scenario ({args.language}): harness failed: {e}", file=sys.stderr)
        return 2
    finally:
        r.steps.close()
    print(f"scenario ({args.language}): {time.monotonic() - r.started:.0f}s, "
          f"{len(r.lines())} lines of speech", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
