#!/usr/bin/python3
"""Reads what Orca said in one run (the transcript, one utterance per line)
and the scenario's steps, and reports per expectation PASS or FAIL with the
line that decided it.

Usage: check.py --language en --source SRC --transcript orca-speech-en.txt --steps orca-steps-en.txt
Exit status 0 when every expectation holds and the scenario ran through,
1 otherwise.

The expectations are the table in `expectations()`. Words of the window are
taken from the language's translation file, so one table serves every
language; Orca's own words (role names) are English in both runs.
"""

import argparse
import pathlib
import re
import sys

from words import lookups

# Orca's names for the roles of buttons.
BUTTON_ROLE = re.compile(r"\b(?:push button|toggle button|menu button|button)\b")


def number(n):
    """A whole number on its own, in Western or Arabic-Indic digits."""
    arabic = str(n).translate(str.maketrans("0123456789", "٠١٢٣٤٥٦٧٨٩"))
    return re.compile(rf"(?<![\d٠-٩.,])(?:{n}|{arabic})(?![\d٠-٩])")


def words(text):
    return re.findall(r"\w+", text)


# ---- the expectations ---------------------------------------------------------
#
# Each one: an id, what it means, the steps whose speech it reads (None: the
# whole transcript), and how it decides:
#   "some":  some utterance there satisfies `match`
#   "every": at least one utterance there is `about` the thing, and every such
#            utterance satisfies `match`
#   "none":  no utterance there satisfies `bad` (which returns why, or None)
#   "app":   the scenario's observation named `about` says the window runs

def expectations(tr, title, target_language):
    headers = [tr(h) for h in ("Email", "Name", "Domain", "Note")]
    segments = [title(t) for t in ("Clean list", "Removed", "Typos corrected")] + ["Clean list", "Removed", "Typos corrected"]
    return [
        dict(id="sample-spoken", kind="some", steps=["press-sample"],
             says='after "Sample" is pressed, the loaded file is spoken: "sample-list.csv" and its 14 rows',
             match=lambda u: "sample-list.csv" in u and number(14).search(u)),
        dict(id="outcome-spoken", kind="some", steps=["run"],
             says="after Ctrl+Enter the outcome is spoken: 8 rows kept and 6 removed, in one utterance",
             match=lambda u: number(8).search(u) and number(6).search(u)),
        dict(id="cell-with-header", kind="some", steps=["table-key"],
             says=f'moving in the table, a cell is spoken with its column header ({", ".join(headers)})',
             match=lambda u: cell_with_header(u, headers)),
        dict(id="dropdown-down", kind="some", steps=["dropdown-down"],
             says=f'Down in the open drop-down speaks the entry moved to, "{tr("Remove them")}"',
             match=lambda u: tr("Remove them") in u and tr("Domain typos") not in u),
        dict(id="dropdown-up", kind="some", steps=["dropdown-up"],
             says=f'Up in the open drop-down speaks the entry moved back to, "{tr("Fix them")}"',
             match=lambda u: tr("Fix them") in u and tr("Domain typos") not in u),
        dict(id="switch-is-tab", kind="every", steps=["find-switch", "switch-next"],
             says='the table switch is spoken as tabs ("page tab"/"tab"), not as check boxes',
             # A segment names its table and the row count ("Removed (6)").
             about=lambda u: any(s in u for s in segments) and re.search(r"\d", u) and "table" not in u.split(),
             match=lambda u: re.search(r"\btab\b", u) and "check box" not in u),
        dict(id="language-announced", kind="some", steps=["language-choose"],
             says=f'choosing {target_language} in the language menu is announced (its name, not as the menu entry)',
             match=lambda u: target_language in u and not just_the_entry(u, target_language)),
        dict(id="alive-after-switch", kind="app", about="after the language switch",
             says="the window is still running after the language switch"),
        dict(id="tabs-only-the-switch", kind="none", steps=None,
             says="nothing but the table switch is spoken as a tab (the page is no tab)",
             bad=lambda u: tab_not_of_switch(u, segments)),
        dict(id="button-label-once", kind="none", steps=None,
             says="no button's label is spoken twice in a row in one utterance",
             bad=repeated_button_label),
    ]


def tab_not_of_switch(utterance, segments):
    """Why this utterance calls something other than a table a tab, or None."""
    for role in re.finditer(r"\bpage tab\b", utterance):
        name = re.split(r"\.\s+", utterance[:role.start()].rstrip(" .,"))[-1]
        if not any(s in name for s in segments):
            return f'"{name}" is spoken as a page tab'
    return None


def cell_with_header(utterance, headers):
    """A column header named, and more than the header: the cell's text."""
    for header in headers:
        found = re.search(rf"(?<!\w){re.escape(header)}(?!\w)", utterance)
        if found:
            rest = utterance[:found.start()] + utterance[found.end():]
            rest = re.sub(r"\b(?:column header|row header|cell|table)\b", " ", rest)
            if re.search(r"\w", rest):
                return True
    return False


def just_the_entry(utterance, name):
    """The menu entry read again as the menu closes, not news of a change."""
    rest = re.sub(r"\b(?:not checked|checked|check menu item|radio menu item|menu item)\b", " ", utterance)
    return rest.strip(" .,") == name


def repeated_button_label(utterance):
    """Why this utterance says a button's label twice in a row, or None.

    Orca speaks a button as its context, its name, the role, then more (a
    description, a state). The name is the last part before the role (context
    parts end with a full stop). Twice in a row is the name's opening words
    said twice straight away ("Sample Sample push button") or said again right
    after the role ("Clean list push button. Clean list (Ctrl+Enter)").
    """
    for role in BUTTON_ROLE.finditer(utterance):
        before = utterance[:role.start()].rstrip(" .,")
        name = re.split(r"\.\s+", before)[-1]
        after = utterance[role.end():].lstrip(" .,")
        name_words, after_words = words(name), words(after)
        if not name_words:
            continue
        for k in range(1, len(name_words) // 2 + 1):
            if name_words[:k] == name_words[k:2 * k]:
                return f'"{" ".join(name_words[:k])}" twice before the role'
        common = 0
        while common < min(len(name_words), len(after_words)) and name_words[common] == after_words[common]:
            common += 1
        if common and (common == len(name_words) or common >= 2):
            return f'"{" ".join(name_words[:common])}" again after "{role.group(0)}"'
    return None


# ---- reading a run -------------------------------------------------------------

class Run:
    def __init__(self, transcript, steps):
        self.lines = transcript.read_text(encoding="utf-8").splitlines() if transcript.exists() else []
        self.records = []
        for raw in steps.read_text(encoding="utf-8").splitlines():
            line, step, keys, note = (raw.split("\t") + ["", "", ""])[:4]
            self.records.append(dict(line=int(line), step=step, keys=keys, note=note))
        # A step's speech runs from its key to the next key.
        keyed = [r for r in self.records if r["keys"] != "-"]
        self.windows = {}
        for i, r in enumerate(keyed):
            end = keyed[i + 1]["line"] if i + 1 < len(keyed) else len(self.lines)
            self.windows.setdefault(r["step"], []).append((r["line"], end))

    def said(self, steps):
        """(line number from 1, step, utterance) for the steps, in order."""
        if steps is None:
            return [(i + 1, "", u) for i, u in enumerate(self.lines)]
        found = []
        for step in steps:
            for start, end in self.windows.get(step, []):
                found += [(i + 1, step, self.lines[i]) for i in range(start, min(end, len(self.lines)))]
        return sorted(found)

    def notes(self):
        return [r for r in self.records if r["keys"] == "-" and r["note"] and not r["step"].startswith("@app")]


def show(entries, most=6):
    if not entries:
        return ["     (nothing was said there)"]
    shown = [f"     line {n} [{step}]: {u!r}" if step else f"     line {n}: {u!r}" for n, step, u in entries[:most]]
    if len(entries) > most:
        shown.append(f"     … and {len(entries) - most} more")
    return shown


def judge(run, e):
    """(passed, lines to print under the verdict)."""
    if e["kind"] == "app":
        seen = [r for r in run.records if r["step"] == "@app" and r["note"].startswith(e["about"] + ":")]
        if not seen:
            return False, [f"     the scenario never got this far (no observation '{e['about']}')"]
        note = seen[-1]["note"]
        return note.endswith(": running"), [f"     {note}"]
    missing = [s for s in (e["steps"] or []) if s not in run.windows]
    if e["steps"] and len(missing) == len(e["steps"]):
        return False, [f"     the scenario never pressed the keys of {', '.join(missing)}"]
    entries = run.said(e["steps"])
    if e["kind"] == "some":
        for n, step, u in entries:
            if e["match"](u):
                return True, [f"     line {n} [{step}]: {u!r}"]
        return False, ["     nothing that matched; said there:"] + show(entries)
    if e["kind"] == "every":
        about = [(n, step, u) for n, step, u in entries if e["about"](u)]
        if not about:
            return False, ["     nothing was said about it; said there:"] + show(entries)
        wrong = [(n, step, u) for n, step, u in about if not e["match"](u)]
        if wrong:
            return False, [f"     {len(wrong)} of {len(about)} utterances about it do not:"] + show(wrong)
        return True, [f"     all {len(about)}, e.g."] + show(about, 1)
    if e["kind"] == "none":
        bad = [(n, step, u, e["bad"](u)) for n, step, u in entries]
        bad = [b for b in bad if b[3]]
        if bad:
            return False, [f"     line {n}: {u!r} — {why}" for n, step, u, why in bad[:8]] + (
                [f"     … and {len(bad) - 8} more"] if len(bad) > 8 else [])
        return True, [f"     none in {len(entries)} utterances"]
    raise ValueError(e["kind"])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--language", required=True)
    p.add_argument("--source", required=True, type=pathlib.Path)
    p.add_argument("--transcript", required=True, type=pathlib.Path)
    p.add_argument("--steps", required=True, type=pathlib.Path)
    args = p.parse_args()

    tr, table_title = lookups(args.source, args.language)
    # The English run switches to Arabic, every other run to English.
    target = "العربية" if args.language == "en" else "English"

    run = Run(args.transcript, args.steps)
    failed = 0
    print(f"== Orca in the {args.language} window: {len(run.lines)} utterances")
    for note in run.notes():
        failed += 1
        print(f"FAIL scenario: {note['step']}: {note['note']}")
    for e in expectations(tr, table_title, target):
        passed, detail = judge(run, e)
        failed += not passed
        print(f"{'PASS' if passed else 'FAIL'} {e['id']}: {e['says']}")
        print("\n".join(detail))
    print(f"== {args.language}: {'all expectations met' if not failed else f'{failed} failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
