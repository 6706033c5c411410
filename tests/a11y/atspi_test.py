#!/usr/bin/python3
"""The whole job in the real tarnwick window, driven only through AT-SPI, the
way a screen reader such as Orca reads and works a Linux application: find
things by role and name, read names, states, tables and announcements, and
press through accessible actions. No input goes through the X server.

Usage: atspi_test.py BUILD/tarnwick SOURCE_DIR
Run it inside its own X server and D-Bus session (tests/a11y/run.sh does);
it starts the accessibility bus and the window itself.
"""

import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

TARNWICK = pathlib.Path(sys.argv[1]).resolve()
SOURCE = pathlib.Path(sys.argv[2]).resolve()

# Roles a user operates or types into: each one showing needs a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TABLE,
}
# More than the whole page holds; a walk that gets here is going round in circles.
MAX_NODES = 5000
WAIT = 15.0
# The sample's summary as a translation key: every translation file has it.
SAMPLE_SUMMARY = next(key for key in json.loads((SOURCE / "assets" / "l10n" / "de.json").read_text())
                      if key.startswith("{n} of 14 rows are clean"))

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)
    return condition


class Fatal(Exception):
    """A step the rest of a run depends on did not happen."""


def require(condition, message):
    if not condition:
        raise Fatal(message)


# ---- reading the tree --------------------------------------------------

def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def states(node):
    return node.getState()


def is_showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def walk(root):
    """Every node under root once, with a guard against cycles and runaway trees."""
    seen = set()
    order = []
    stack = [root]
    while stack:
        node = stack.pop()
        key = node.path
        if key in seen:
            raise Fatal(f"the tree comes back to {node.getRoleName()} {node.name!r}: it loops")
        seen.add(key)
        order.append(node)
        if len(order) > MAX_NODES:
            raise Fatal(f"more than {MAX_NODES} nodes: the tree does not end")
        # A table's cells are read through its table interface.
        if node.getRole() == pyatspi.ROLE_TABLE:
            continue
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        stack.extend(reversed([c for c in children if c is not None]))
    return order


def find_all(root, role=None, name=None, showing=None):
    found = []
    for node in walk(root):
        if role is not None and node.getRole() != role:
            continue
        if name is not None and not (name(node.name) if callable(name) else node.name == name):
            continue
        if showing is not None and is_showing(node) != showing:
            continue
        found.append(node)
    return found


def wait_for(what, probe, timeout=WAIT):
    end = time.time() + timeout
    while True:
        pump()
        try:
            result = probe()
        except Fatal:
            raise
        except Exception:  # a node vanished while being read
            result = None
        if result:
            return result
        if time.time() > end:
            raise Fatal(f"timed out waiting for {what}")
        time.sleep(0.1)


def action_names(node):
    try:
        actions = node.queryAction()
    except NotImplementedError:
        return []
    return [actions.getName(i) for i in range(actions.nActions)]


def press(node, action="Press"):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            require(actions.doAction(i), f"{action} on {node.name!r} was refused")
            return
    raise Fatal(f"{node.getRoleName()} {node.name!r} has no {action} action: {action_names(node)}")


# ---- one application ---------------------------------------------------

class Window:
    """One tarnwick process and its accessible application."""

    def __init__(self, scratch, language, size):
        self.scratch = scratch
        self.language = language
        texts = json.loads((SOURCE / "assets" / "l10n" / f"{language}.json").read_text()) if language != "en" else {}
        self.texts = texts
        env = dict(os.environ)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LOGGING_RULES": "qt.qpa.*=false",
            "TARNWICK_LANGUAGE": language,
            "TARNWICK_WINDOW_SIZE": size,
            "TARNWICK_THEME": "light",
            # The update button and its dialog, without the network.
            "TARNWICK_UPDATE_ANSWER": "99.0.0",
            "TARNWICK_URL_OPENER": str(scratch / "opener"),
            "XDG_CONFIG_HOME": str(scratch / "config"),
            "XDG_RUNTIME_DIR": str(scratch / "runtime"),
        })
        self.log = open(scratch / f"tarnwick-{language}-{size}.log", "w")
        self.process = subprocess.Popen([str(TARNWICK)], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("the application on the accessibility bus", self._application, timeout=30)
        self.announced = []

    def _application(self):
        require(self.process.poll() is None, f"tarnwick ended with {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                return app
        return None

    def tr(self, english):
        return self.texts.get(english, english)

    def table_title(self, english):
        """A result table's title: its own entry where the language words it apart."""
        return self.texts.get("table|" + english, self.tr(english))

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()

    # What a screen reader would find by looking.
    def nodes(self, **match):
        return find_all(self.app, **match)

    def one(self, what, role, name, showing=True, timeout=WAIT, within=None):
        def probe():
            found = find_all(within or self.app, role=role, name=name, showing=showing)
            return found[0] if len(found) == 1 else None
        try:
            return wait_for(what, probe, timeout)
        except Fatal as missing:
            # What goes by that name instead, to tell a wrong role from a wrong name.
            near = [f"{n.getRoleName()} {n.name!r}" for n in find_all(within or self.app, name=name)]
            raise Fatal(f"{missing} (by that name: {', '.join(near) or 'nothing'})") from None

    def gone(self, what, role, name):
        wait_for(what + " to go", lambda: not find_all(self.app, role=role, name=name, showing=True))


class Announcements:
    """Notifications and alerts as they appear, which Orca speaks."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRole() in (pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_ALERT):
                self.heard.append(event.source.name)
        except Exception:
            pass

    def wait_for(self, what, predicate):
        return wait_for(what, lambda: any(predicate(text) for text in self.heard))

    def clear(self):
        pump()
        self.heard.clear()


# ---- checks shared by every run ------------------------------------------

def check_tree_and_names(w, where):
    nodes = walk(w.app)  # raises on a loop
    frames = [n for n in nodes if n.getRole() == pyatspi.ROLE_FRAME]
    check(len(frames) >= 1 and frames[0].name == "Tarnwick", f"{where}: no frame named Tarnwick")
    # English keys that this language translates: a name made of one of them is untranslated.
    untranslated = {k for k, v in w.texts.items() if v != k}
    for node in nodes:
        if not is_showing(node):
            continue
        role = node.getRole()
        if role in CONTROL_ROLES:
            check(node.name.strip() != "", f"{where}: a showing {node.getRoleName()} has no name")
        parts = [part.strip() for part in node.name.split(": ")]
        bad = [part for part in parts if part in untranslated]
        check(not bad, f"{where}: {node.getRoleName()} {node.name!r} is not in the current language")
        check(role not in (pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON),
              f"{where}: a decorative {node.getRoleName()} {node.name!r} is showing")
    return nodes


def read_table(w, title, within=None):
    # Scrolled below the window it does not show, but it is there to read.
    table = w.one(f"the table {title!r}", pyatspi.ROLE_TABLE, title, showing=None, within=within)
    cells = table.queryTable()
    headers = [cells.getColumnHeader(c).name for c in range(cells.nColumns)]
    check(headers == [cells.getColumnDescription(c) for c in range(cells.nColumns)],
          f"column headers and descriptions differ: {headers}")
    rows = [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)] for r in range(cells.nRows)]
    first = cells.getAccessibleAt(0, 0)
    check(first.getRole() == pyatspi.ROLE_TABLE_CELL and first.parent.name == title,
          f"a cell of {title!r} is a {first.getRoleName()} under {first.parent.name!r}")
    return headers, rows


def load_sample_and_clean(w, announcements, open_sample):
    """Loads the sample as the page offers it, checks the form and cleans;
    the loaded file and the outcome are announced."""
    announcements.clear()
    open_sample()
    line = w.one("the file line", pyatspi.ROLE_LABEL, "sample-list.csv \u00b7 14 rows")
    loaded = w.tr("{file}, {count} rows").replace("{file}", "sample-list.csv").replace("{count}", "14")
    announcements.wait_for("the loaded file announced", lambda text: text == loaded)
    check(is_showing(line), "the file line is not showing")
    run = w.one("the run button", pyatspi.ROLE_PUSH_BUTTON, w.tr("Clean list"), showing=None)
    check(states(run).contains(pyatspi.STATE_ENABLED), "Clean list is not enabled after the sample")
    announcements.clear()
    press(run)
    summary = w.one("the summary", pyatspi.ROLE_LABEL, w.tr(SAMPLE_SUMMARY).replace("{n}", "8", 1))
    announcements.wait_for("the busy notice", lambda text: text == w.tr("Busy"))
    # The summary's counts, without the notes after them.
    counts = w.tr(SAMPLE_SUMMARY).replace("{n}", "8", 1)
    announcements.wait_for("the outcome announced",
                           lambda text: text and counts.startswith(text) and len(text) < len(counts) and "14" in text)
    return summary


# ---- the runs ------------------------------------------------------------

def wide_run(scratch, language, announcements):
    where = f"{language}, wide"
    w = Window(scratch, language, "1280x800")
    try:
        check_tree_and_names(w, where + ", at start")
        sample = w.one("the Sample button", pyatspi.ROLE_PUSH_BUTTON, w.tr("Sample"))
        check(w.one("the empty state", pyatspi.ROLE_LABEL, w.tr("Your results will appear here")), "no empty state")
        # The narrow layout's menu is not there in a wide window.
        check(not w.nodes(role=pyatspi.ROLE_MENU_ITEM, showing=True), f"{where}: menu entries show in a closed menu")

        summary = load_sample_and_clean(w, announcements, lambda: press(sample))
        check(is_showing(summary), f"{where}: the summary is not showing")
        nodes = check_tree_and_names(w, where + ", with results")

        # Metrics as label and value together; findings with severity, title and detail.
        names = [n.name for n in nodes]
        check(f"{w.tr('Rows')}: 14" in names, f"{where}: no metric reads {w.tr('Rows')}: 14")
        check(f"{w.tr('Removed')}: 6" in names, f"{where}: no metric reads {w.tr('Removed')}: 6")
        finding = f"{w.tr('High')}: {w.tr('Invalid addresses')}. " + w.tr("{n} addresses are malformed and would bounce.").replace("{n}", "1")
        check(finding in names, f"{where}: no finding reads {finding!r}")

        # The clean list can also be exported with every column of the list.
        whole = w.one("the all-columns export", pyatspi.ROLE_PUSH_BUTTON, w.tr("Export CSV with all columns"), showing=None)
        check("Press" in action_names(whole), f"{where}: the all-columns export cannot be pressed")

        # The table switch names the table on show; the clean list as a table.
        check(w.one("the table switch", pyatspi.ROLE_PAGE_TAB_LIST, w.table_title("Clean list"), showing=None),
              "no switch")
        headers, rows = read_table(w, w.table_title("Clean list"))
        check(headers == [w.tr(h) for h in ("Email", "Name", "Domain", "Note")], f"{where}: headers {headers}")
        check(len(rows) == 8 and rows[0][:3] == ["ana.lima@gmail.com", "Ana Lima", "gmail.com"],
              f"{where}: clean list rows {rows[:2]}")

        # A severity chip filters the findings; the other table through its segment.
        # Chips are buttons that stay pressed and say what they do (Qt's bridge
        # has no toggle-button role: a checkable button); segments are page tabs.
        chip_name = w.tr("Filter findings: {severity}, {count}").replace("{severity}", w.tr("High")).replace("{count}", "2")
        high = w.one("the High chip", pyatspi.ROLE_PUSH_BUTTON, chip_name, showing=None)
        press(high)
        wait_for("the chip checked", lambda: states(high).contains(pyatspi.STATE_CHECKED))
        wait_for("only high findings", lambda: not w.nodes(role=pyatspi.ROLE_LABEL, name=lambda n: n.startswith("Low: ")))
        press(high)
        tab_name = w.tr("Show: {table}, {count} rows").replace("{table}", w.tr("Removed")).replace("{count}", "6")
        removed_tab = w.one("the Removed segment", pyatspi.ROLE_PAGE_TAB, tab_name, showing=None)
        press(removed_tab)
        wait_for("the Removed tab selected", lambda: states(removed_tab).contains(pyatspi.STATE_SELECTED))
        w.one("the switch on Removed", pyatspi.ROLE_PAGE_TAB_LIST, w.tr("Removed"), showing=None)
        headers, rows = read_table(w, w.tr("Removed"))
        check(headers[0] == w.tr("Row") and len(rows) == 6, f"{where}: removed rows {headers} {len(rows)}")

        # A drop-down through its actions: open, read the entries, choose one.
        typos = w.one("the typos list", pyatspi.ROLE_COMBO_BOX, f"{w.tr('Domain typos')}: {w.tr('Fix them')}", showing=None)
        press(typos)
        remove = w.one("the entry Remove them", pyatspi.ROLE_LIST_ITEM, w.tr("Remove them"))
        fix = w.one("the entry Fix them", pyatspi.ROLE_LIST_ITEM, w.tr("Fix them"))
        check(states(fix).contains(pyatspi.STATE_SELECTED) and not states(remove).contains(pyatspi.STATE_SELECTED),
              f"{where}: the shown entry is not the selected one")
        press(remove)
        w.one("the typos list on Remove them", pyatspi.ROLE_COMBO_BOX,
              f"{w.tr('Domain typos')}: {w.tr('Remove them')}", showing=None)
        w.gone("the entries", pyatspi.ROLE_LIST_ITEM, w.tr("Fix them"))
        # The option change took the results away; a second run reflects it.
        w.one("the empty state again", pyatspi.ROLE_LABEL, w.tr("Your results will appear here"))
        press(w.one("the run button", pyatspi.ROLE_PUSH_BUTTON, w.tr("Clean list"), showing=None))
        w.one("the second run's figures", pyatspi.ROLE_LABEL, f"{w.tr('Removed')}: 8", showing=None)
        check(w.one("the switch", pyatspi.ROLE_PAGE_TAB_LIST, w.table_title("Clean list"), showing=None), "no switch")
        # The segments are the only page tabs: the page itself is none.
        segments = [n.name for n in w.nodes(role=pyatspi.ROLE_PAGE_TAB)]
        expected = [w.tr("Show: {table}, {count} rows").replace("{table}", w.table_title(title)).replace("{count}", count)
                    for title, count in (("Clean list", "6"), ("Removed", "8"))]
        check(segments == expected, f"{where}: tables after removing typos: {segments}")
        return w
    except Exception:
        w.close()
        raise


def job_in_english(w, announcements, scratch):
    """The rest of the job, once, in English: export, a file that fails, the update dialog."""
    # Export CSV through Qt's own save dialog, worked through AT-SPI too.
    announcements.clear()
    press(w.one("Export CSV", pyatspi.ROLE_PUSH_BUTTON, "Export CSV", showing=None))
    dialog = w.one("the save dialog", pyatspi.ROLE_DIALOG, "Save File")
    target = scratch / "clean.csv"
    name_field = wait_for("the file name field", lambda: [
        n for n in find_all(dialog, showing=True)
        if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and states(n).contains(pyatspi.STATE_EDITABLE)])[0]
    name_field.queryEditableText().setTextContents(str(target))
    press(w.one("the Save button", pyatspi.ROLE_PUSH_BUTTON, "Save"))
    announcements.wait_for("the saved message", lambda text: text == "Clean list saved.")
    written = wait_for("the file", lambda: target.exists() and target.read_text(encoding="utf-8"))
    check(written.splitlines()[0].startswith("Email") and "ana.lima@gmail.com" in written, f"export: {written[:80]!r}")

    # A file the reader refuses, chosen through the file card and the open dialog.
    broken = scratch / "broken.xlsx"
    broken.write_bytes(b"PK\x03\x04 not really a workbook")
    announcements.clear()
    press(w.one("the file card's button", pyatspi.ROLE_PUSH_BUTTON, lambda n: n.startswith("Replace file"), showing=None))
    dialog = w.one("the open dialog", pyatspi.ROLE_DIALOG, "Select File")
    name_field = wait_for("the file name field", lambda: [
        n for n in find_all(dialog, showing=True)
        if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and states(n).contains(pyatspi.STATE_EDITABLE)])[0]
    name_field.queryEditableText().setTextContents(str(broken))
    press(w.one("the Open button", pyatspi.ROLE_PUSH_BUTTON, "Open"))
    error = w.one("the error", pyatspi.ROLE_NOTIFICATION, lambda n: "XLSX" in n or "workbook" in n.lower(), showing=None)
    announcements.wait_for("the error announced", lambda text: text == error.name)

    # The update button and its dialog.
    press(w.one("the Update button", pyatspi.ROLE_PUSH_BUTTON, "Update"))
    w.one("the update dialog", pyatspi.ROLE_DIALOG, "Update available")
    press(w.one("Later", pyatspi.ROLE_PUSH_BUTTON, "Later"))
    w.gone("the update dialog", pyatspi.ROLE_DIALOG, "Update available")
    press(w.one("the Update button", pyatspi.ROLE_PUSH_BUTTON, "Update"))
    press(w.one("Download update", pyatspi.ROLE_PUSH_BUTTON, "Download update"))
    opened = wait_for("the download page opened", lambda: (scratch / "opened").exists() and (scratch / "opened").read_text())
    check(opened.startswith("https://") and "tarnwick" in opened, f"the update opened {opened!r}")


def narrow_run(scratch, language, announcements):
    where = f"{language}, narrow"
    w = Window(scratch, language, "720x760")
    try:
        check_tree_and_names(w, where + ", at start")
        # The page's actions live in the closed menu: none of them shows.
        for name in (w.tr("Sample"), "Load sample", w.tr("Start over")):
            check(not w.nodes(name=name, showing=True), f"{where}: {name!r} shows while the menu is closed")
        press(w.one("the More button", pyatspi.ROLE_PUSH_BUTTON, w.tr("More")))
        entry = w.one("the menu entry", pyatspi.ROLE_MENU_ITEM, "Load sample")
        check(w.one("the other entry", pyatspi.ROLE_MENU_ITEM, w.tr("Start over")), "no Start over entry")
        check_tree_and_names(w, where + ", menu open")
        load_sample_and_clean(w, announcements, lambda: press(entry))
        # The results open on a page of their own, with a way back.
        page = w.one("the results page", pyatspi.ROLE_FILLER, "Results")
        headers, rows = read_table(w, w.table_title("Clean list"), within=page)
        check(headers == [w.tr(h) for h in ("Email", "Name", "Domain", "Note")], f"{where}: headers {headers}")
        check(len(rows) == 8, f"{where}: {len(rows)} clean rows")
        check_tree_and_names(w, where + ", results page")
        press(w.one("the back button", pyatspi.ROLE_PUSH_BUTTON, w.tr("Back")))
        w.one("the form again", pyatspi.ROLE_LABEL, "sample-list.csv \u00b7 14 rows")
    finally:
        w.close()


def main():
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="tarnwick-atspi-"))
    opener = scratch / "opener"
    opener.write_text('#!/bin/sh\nprintf %s "$1" > "$(dirname "$0")/opened"\n')
    opener.chmod(0o755)
    (scratch / "config").mkdir()
    (scratch / "runtime").mkdir(mode=0o700)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        announcements = Announcements()
        for language, size in (("en", None), ("ar", None)):
            print(f"== {language}, wide", flush=True)
            try:
                w = wide_run(scratch, language, announcements)
                try:
                    if language == "en":
                        job_in_english(w, announcements, scratch)
                finally:
                    w.close()
            except Fatal as stop:
                check(False, f"{language}, wide: {stop}")
        print("== ar, narrow", flush=True)
        try:
            narrow_run(scratch, "ar", announcements)
        except Fatal as stop:
            check(False, f"ar, narrow: {stop}")
    finally:
        bus.terminate()
        bus.wait()
    if failures:
        print(f"{len(failures)} failure(s); the window's output is in {scratch}")
        sys.exit(1)
    shutil.rmtree(scratch, ignore_errors=True)
    print("all AT-SPI checks passed")


if __name__ == "__main__":
    main()
