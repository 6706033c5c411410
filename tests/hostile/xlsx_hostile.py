#!/usr/bin/env python3
"""Writes hostile XLSX workbooks into the folder given as the argument (standard
library only). xlsx_hostile_test reads each one and checks how it ends.

    billion_laughs.xlsx       nested entity declarations in the shared strings
    doctype_in_comment.xlsx   a lower-case document type declaration inside a comment
    deep_nesting.xlsx         a cell whose text sits a million elements deep
    deep_rows.xlsx            200,000 rows, each nested inside the one before
    xfd1048576_only.xlsx      one cell, at XFD1048576
    xfd1048576_data.xlsx      a header cell and one data cell at XFD1048576
    shared_index_2_31.xlsx    a shared-string index of 2^31
    day_2958467.xlsx          date-styled day numbers 2,958,466 and 2,958,467
"""
import pathlib
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
WORKBOOK = f'<workbook xmlns="{MAIN}"><sheets><sheet name="Hostile" sheetId="1"/></sheets></workbook>'


def worksheet(rows):
    return f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>'


def text_cell(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def write(folder, name, parts):
    with zipfile.ZipFile(folder / name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", parts.pop("workbook", WORKBOOK))
        for entry, content in parts.items():
            z.writestr(entry, content)


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    header = "<row>" + text_cell("A1", "email") + "</row>"

    laughs = ['<!ENTITY lol "lol">']
    for i in range(1, 10):
        laughs.append(f'<!ENTITY lol{i} "' + f"&lol{i - 1 if i > 1 else ''};" * 10 + '">')
    write(folder, "billion_laughs.xlsx", {
        "xl/sharedStrings.xml": '<?xml version="1.0"?>\n<!DOCTYPE sst [\n' + "\n".join(laughs) +
                                f'\n]>\n<sst xmlns="{MAIN}"><si><t>&lol9;</t></si></sst>',
        "xl/worksheets/sheet1.xml": worksheet(header + '<row><c r="A2" t="s"><v>0</v></c></row>'),
    })

    write(folder, "doctype_in_comment.xlsx", {
        "workbook": WORKBOOK.replace("<sheets>", "<!-- <!doctype workbook> --><sheets>"),
        "xl/worksheets/sheet1.xml": worksheet(header + "<row>" + text_cell("A2", "a@b.io") + "</row>"),
    })

    depth = 1_000_000
    write(folder, "deep_nesting.xlsx", {
        "xl/worksheets/sheet1.xml": worksheet(
            header + '<row><c r="A2" t="inlineStr"><is>' + "<r>" * depth + "<t>deep@example.com</t>" +
            "</r>" * depth + "</is></c></row>"),
    })

    rows = 200_000
    write(folder, "deep_rows.xlsx", {
        "xl/worksheets/sheet1.xml": worksheet(header + "<row><c><v>1</v></c>" * rows + "</row>" * rows),
    })

    write(folder, "xfd1048576_only.xlsx", {
        "xl/worksheets/sheet1.xml": worksheet('<row r="1048576">' + text_cell("XFD1048576", "far") + "</row>"),
    })
    write(folder, "xfd1048576_data.xlsx", {
        "xl/worksheets/sheet1.xml": worksheet(
            header + '<row r="1048576">' + text_cell("XFD1048576", "far") + "</row>"),
    })

    write(folder, "shared_index_2_31.xlsx", {
        "xl/sharedStrings.xml": f'<sst xmlns="{MAIN}"><si><t>only</t></si></sst>',
        "xl/worksheets/sheet1.xml": worksheet(
            "<row>" + text_cell("A1", "email") + text_cell("B1", "name") + "</row>"
            '<row><c r="A2" t="s"><v>2147483648</v></c>' + text_cell("B2", "x") + "</row>"),
    })

    write(folder, "day_2958467.xlsx", {
        "xl/styles.xml": f'<styleSheet xmlns="{MAIN}"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>',
        "xl/worksheets/sheet1.xml": worksheet(
            "<row>" + text_cell("A1", "last") + text_cell("B1", "beyond") + "</row>"
            '<row><c r="A2" s="1"><v>2958466</v></c><c r="B2" s="1"><v>2958467</v></c></row>'),
    })


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]))
