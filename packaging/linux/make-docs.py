#!/usr/bin/env python3
"""Writes what the Debian package carries beside the program, gzipped as
Debian wants it: the changelog, and the manual pages of tarnwick-cli and
tarnwick, the command line's made from its own help, so that the page says
exactly what `tarnwick-cli COMMAND --help` says.

usage: make-docs.py TARNWICK_CLI VERSION CHANGELOG OUTDIR
"""
import gzip
import subprocess
import sys
from pathlib import Path


def roff(text: str) -> str:
    """Help text as preformatted roff: backslashes and leading dots escaped."""
    lines = []
    for line in text.rstrip("\n").split("\n"):
        line = line.replace("\\", "\\e")
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return ".nf\n" + "\n".join(lines) + "\n.fi\n"


def write(path: Path, text: str) -> None:
    # No name and no time in the gzip header, so the same input makes the same bytes.
    with open(path, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as out:
        out.write(text.encode("utf-8"))


def main() -> None:
    cli, version, changelog, outdir = sys.argv[1], sys.argv[2], Path(sys.argv[3]), Path(sys.argv[4])
    outdir.mkdir(parents=True, exist_ok=True)
    write(outdir / "changelog.gz", changelog.read_text(encoding="utf-8"))

    def helptext(*args: str) -> str:
        return subprocess.run([cli, *args], check=True, capture_output=True, text=True).stdout

    header = f'.TH TARNWICK-CLI 1 "" "Tarnwick {version}" "User Commands"\n'
    page = header + ".SH NAME\ntarnwick-cli \\- clean an e-mail contact list from the command line\n"
    page += ".SH SYNOPSIS\n" + roff(helptext("--help"))
    page += (".SH DESCRIPTION\nThe same engine as the Tarnwick window, without a display. "
             "Exit status: 0 success, 1 a file, run or write failure, 2 a usage error, "
             "130 or 143 when interrupted.\n")
    for command in ("clean", "inspect", "rules"):
        page += f".SH {command.upper()}\n" + roff(helptext(command, "--help"))
    page += ".SH SEE ALSO\n.BR tarnwick (1)\n"
    write(outdir / "tarnwick-cli.1.gz", page)

    window = f'.TH TARNWICK 1 "" "Tarnwick {version}" "User Commands"\n'
    window += ".SH NAME\ntarnwick \\- clean an e-mail contact list before a mailing\n"
    window += ".SH SYNOPSIS\n.B tarnwick\n"
    window += (".SH DESCRIPTION\nOpens the Tarnwick window: load a CSV or XLSX contact list (or the sample), "
               "choose the e-mail column and the options, and clean the list. Rows without an address, "
               "malformed and temporary-mail addresses and duplicates are removed, misspelt domains of the "
               "large providers fixed or removed, role inboxes removed or flagged. The results can be "
               "exported as CSV and as a printable report. Nothing is uploaded.\n")
    window += ".SH SEE ALSO\n.BR tarnwick-cli (1)\n"
    write(outdir / "tarnwick.1.gz", window)


if __name__ == "__main__":
    main()
