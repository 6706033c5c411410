"""Seeds for the ZIP fuzzer: small workbook-like archives, stored and deflated,
with data descriptors, comments and extra fields, plus the small hostile
archives of the tests (the bombs stay out: they make every run slow)."""
import io
import pathlib
import subprocess
import sys
import tempfile
import zipfile

out = pathlib.Path(sys.argv[1])
root = pathlib.Path(__file__).resolve().parent.parent


def archive(entries, compression, comment=b""):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as z:
        for name, data in entries:
            z.writestr(name, data)
        z.comment = comment
    return buffer.getvalue()


workbook = [
    ("[Content_Types].xml", b"<Types/>"),
    ("xl/workbook.xml", b'<workbook><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels", b'<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
                                   b"</Relationships>"),
    ("xl/worksheets/sheet1.xml", b'<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>email</t>'
                                 b"</is></c></row></sheetData></worksheet>" * 3),
]
(out / "stored.zip").write_bytes(archive(workbook, zipfile.ZIP_STORED))
(out / "deflated.zip").write_bytes(archive(workbook, zipfile.ZIP_DEFLATED, b"a comment"))
(out / "names.zip").write_bytes(archive([("/xl/./a.xml", b"1"), ("xl/a.xml", b"2"), ("x/../b\\c.xml", b"3")],
                                        zipfile.ZIP_DEFLATED))
# A streamed archive: sizes in data descriptors after the data.
unseekable = io.BytesIO()


class Stream(io.RawIOBase):
    def __init__(self, sink):
        self.sink = sink

    def writable(self):
        return True

    def write(self, b):
        self.sink.write(b)
        return len(b)


with zipfile.ZipFile(Stream(unseekable), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/workbook.xml", b"<workbook/>" * 50)
(out / "descriptor.zip").write_bytes(unseekable.getvalue())

with tempfile.TemporaryDirectory() as folder:
    subprocess.run([sys.executable, str(root / "tests" / "hostile" / "zip_hostile.py"), folder], check=True)
    for path in pathlib.Path(folder).glob("*.zip"):
        if "bomb" not in path.name and "limit" not in path.name and path.stat().st_size < 64 * 1024:
            (out / ("hostile_" + path.name)).write_bytes(path.read_bytes())
