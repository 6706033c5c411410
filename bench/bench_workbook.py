#!/usr/bin/python3
"""XLSX reading speed: tarnwick-cli inspect against openpyxl's read-only mode.

Writes a 150,000-row x 5-column contact list with openpyxl (write-only mode),
then times `tarnwick-cli inspect FILE` (best of five, peak RSS from
/usr/bin/time -v) and openpyxl's read-only mode reading every cell of the same
file. Targets: at least 10 times openpyxl's speed and 1,000,000 cells/s.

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


def read_with_openpyxl(path):
    start = time.perf_counter()
    book = openpyxl.load_workbook(path, read_only=True)
    cells = 0
    for row in book.worksheets[0].iter_rows(values_only=True):
        for value in row:
            cells += 1
    book.close()
    return cells, time.perf_counter() - start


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

        runs = []
        for i in range(5):
            result, wall, rss = run_cli(path)
            if result.returncode != 0:
                sys.exit(f"tarnwick-cli failed: {result.stderr}")
            runs.append((wall, rss))
            print(f"tarnwick-cli run {i + 1}: {wall:.3f} s, peak RSS {rss // 1024} MB")
        rows = re.search(r"Rows:\s+(\d+)", result.stdout).group(1)
        best = min(wall for wall, _ in runs)
        peak = max(rss for _, rss in runs)
        cells = ROWS * COLUMNS

        counted, theirs = read_with_openpyxl(path)
        print(f"openpyxl read-only: {counted} cells in {theirs:.3f} s ({counted / theirs:,.0f} cells/s)")
        print(f"tarnwick-cli inspect: {rows} data rows, {cells} cells in {best:.3f} s "
              f"({cells / best:,.0f} cells/s), peak RSS {peak // 1024} MB")
        ratio = theirs / best
        print(f"speed-up over openpyxl: {ratio:.1f}x (target >= 10x: {'met' if ratio >= 10 else 'NOT met'}); "
              f"cells/s target >= 1,000,000: {'met' if cells / best >= 1_000_000 else 'NOT met'}")


if __name__ == "__main__":
    main()
