#!/usr/bin/python3
"""XLSX reading speed: tarnwick-cli inspect against openpyxl's read-only mode.

Writes a 150,000-row x 5-column contact list with openpyxl (write-only mode),
then times `tarnwick-cli inspect FILE` (best of five, peak RSS from
/usr/bin/time -v) and openpyxl's read-only mode reading every cell of the same
file, also as a whole process with its peak RSS. Medians of five runs, with
the spread. Targets: at least 25 times openpyxl's speed, 5,000,000 cells/s and
a peak RSS of at most 64 MiB, below openpyxl's.

openpyxl writes every text as an inline string, which makes this sheet's XML
about 45 MB: more than the 32 MiB a part may expand to, so the reader refuses
it. The file is therefore stored the way spreadsheet programs save it, with
texts in a shared-string table; the first run below shows the refusal of the
file as openpyxl wrote it.

Usage: bench/bench_workbook.py   (BUILD=build-dir, default build)
Needs python3-openpyxl (Debian) under /usr/bin/python3.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import zipfile

import openpyxl

ROWS, COLUMNS = 150_000, 5
root = pathlib.Path(__file__).resolve().parent.parent
build = root / os.environ.get("BUILD", "build")
cli = build / "tarnwick-cli"


def write_with_openpyxl(path):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Contacts")
    sheet.append(["Email", "First name", "Last name", "Company", "Customer no"])
    for i in range(ROWS - 1):
        sheet.append([f"user{i}@example.com", f"First{i % 977}", f"Last{i % 1231}", f"Company {i % 313}", 100_000 + i])
    book.save(path)


INLINE = re.compile(r'<c r="([A-Z]+[0-9]+)"((?: s="[0-9]+")?) t="inlineStr"><is><t>([^<]*)</t></is></c>')


def with_shared_strings(source, target):
    """Moves inline strings into a shared-string table, as Excel saves them."""
    strings, index = [], {}

    def shared(match):
        text = match.group(3)
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return f'<c r="{match.group(1)}"{match.group(2)} t="s"><v>{index[text]}</v></c>'

    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = INLINE.sub(shared, data.decode()).encode()
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>",
                                    b'<Relationship Id="rIdShared" Type="http://schemas.openxmlformats.org/officeDocument/'
                                    b'2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
            elif item.filename == "[Content_Types].xml":
                data = data.replace(b"</Types>",
                                    b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                    b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
            zout.writestr(item, data)
        table = "".join(f"<si><t>{s}</t></si>" for s in strings)  # already escaped as openpyxl wrote them
        zout.writestr("xl/sharedStrings.xml",
                      '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                      f'count="{len(strings)}" uniqueCount="{len(strings)}">{table}</sst>')


def run_cli(path):
    with tempfile.NamedTemporaryFile("r") as timing:
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-v", "-o", timing.name, str(cli), "inspect", str(path)],
                                capture_output=True, text=True)
        wall = time.perf_counter() - start
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing.read()).group(1))
    return result, wall, rss


OPENPYXL_READ = """
import sys, time, openpyxl
start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for row in book.worksheets[0].iter_rows(values_only=True):
    cells += len(row)
book.close()
print(cells, time.perf_counter() - start)
"""


def read_with_openpyxl(path):
    with tempfile.NamedTemporaryFile("r") as timing:
        result = subprocess.run(["/usr/bin/time", "-v", "-o", timing.name, sys.executable, "-c", OPENPYXL_READ,
                                 str(path)], capture_output=True, text=True, check=True)
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing.read()).group(1))
    cells, seconds = result.stdout.split()
    return int(cells), float(seconds), rss


def spread(values, unit="s", scale=1.0, digits=3):
    values = sorted(v * scale for v in values)
    median = values[len(values) // 2]
    return median, f"median {median:.{digits}f} {unit} (min {values[0]:.{digits}f}, max {values[-1]:.{digits}f})"


def main():
    subprocess.run(["ninja", "-C", str(build), "-j2", "tarnwick-cli"], check=True, stdout=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory() as work:
        raw = pathlib.Path(work) / "contacts-openpyxl.xlsx"
        path = pathlib.Path(work) / "contacts.xlsx"
        start = time.perf_counter()
        write_with_openpyxl(raw)
        with_shared_strings(raw, path)
        print(f"workbook: {ROWS} rows x {COLUMNS} columns, {path.stat().st_size} bytes "
              f"(written in {time.perf_counter() - start:.1f} s)")
        with zipfile.ZipFile(raw) as z:
            size = z.getinfo("xl/worksheets/sheet1.xml").file_size
        result, _, _ = run_cli(raw)
        print(f"as openpyxl wrote it (sheet XML {size} bytes): {result.stderr.strip() or 'read'}")

        # Ours and theirs in turn, so that a drift of the machine's speed
        # touches both alike.
        ours, theirs, ratios = [], [], []
        for i in range(5):
            result, wall, rss = run_cli(path)
            if result.returncode != 0:
                sys.exit(f"tarnwick-cli failed: {result.stderr}")
            counted, seconds, their_rss = read_with_openpyxl(path)
            ours.append((wall, rss))
            theirs.append((seconds, their_rss))
            ratios.append(seconds / wall)
            print(f"run {i + 1}: tarnwick-cli {wall:.3f} s, {rss // 1024} MiB; "
                  f"openpyxl {seconds:.3f} s, {their_rss // 1024} MiB")
        rows = re.search(r"Rows:\s+(\d+)", result.stdout).group(1)
        cells = ROWS * COLUMNS
        wall, wall_text = spread([w for w, _ in ours])
        peak, peak_text = spread([r for _, r in ours], "MiB", 1 / 1024, 0)
        _, their_text = spread([s for s, _ in theirs])
        _, their_peak_text = spread([r for _, r in theirs], "MiB", 1 / 1024, 0)
        ratio, ratio_text = spread(ratios, "x", 1.0, 1)
        print(f"openpyxl read-only ({counted} cells): {their_text}, peak RSS {their_peak_text}")
        print(f"tarnwick-cli inspect ({rows} data rows, {cells} cells): {wall_text}, "
              f"{cells / wall:,.0f} cells/s, peak RSS {peak_text}")
        print(f"speed-up over openpyxl, run by run: {ratio_text}")
        print(f"targets: >= 25x {'met' if ratio >= 25 else 'NOT met'}; "
              f">= 5,000,000 cells/s {'met' if cells / wall >= 5_000_000 else 'NOT met'}; "
              f"peak RSS <= 64 MiB {'met' if peak <= 64 else 'NOT met'}")


if __name__ == "__main__":
    main()
