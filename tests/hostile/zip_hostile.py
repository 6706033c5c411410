#!/usr/bin/env python3
"""Writes hostile and broken ZIP archives into the folder given as the argument,
with manifest.tsv naming, for each file, what to do with it and the sentence
it must end in.

manifest.tsv columns: file, action, message, through_intake
  action: "open" (open the archive only), an entry name to read, or "*" to read
          every entry the directory names
  through_intake: 1 when reading the file as a .xlsx through intake must fail
          with the same sentence (the failure comes before any XML is parsed)

Python 3 standard library only.
"""

import os
import struct
import sys
import zlib

NOT_ZIP = "This XLSX file is not a valid ZIP-based workbook."
TOO_MANY = "This XLSX workbook contains too many archive entries."
TRUNCATED = "The XLSX archive is truncated."
DIR_DAMAGED = "The XLSX archive directory is damaged."
ENTRY_TOO_LARGE = "An XLSX archive entry expands beyond the safe limit."
WORKBOOK_TOO_LARGE = "This XLSX workbook expands beyond the safe limit."
DIR_TRUNCATED = "The XLSX archive directory is truncated."
ENCRYPTED = "Password-protected XLSX files are not supported."
DAMAGED_ENTRY = "The XLSX archive contains a damaged file entry."
ENTRY_TRUNCATED = "The XLSX archive entry is truncated."
METHOD = "This XLSX file uses an unsupported ZIP compression method."
DAMAGED_PART = "The XLSX file contains a damaged part."
TOO_LARGE_TO_OPEN = "This XLSX file is too large to open safely."

MIB = 1 << 20


def raw_deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def raw_deflate_zeros(size, level=9):
    """Raw deflate of `size` zero bytes without holding them all at once."""
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    chunk = bytes(MIB)
    out = []
    left = size
    while left > 0:
        n = min(left, MIB)
        out.append(c.compress(chunk[:n]))
        left -= n
    out.append(c.flush())
    return b"".join(out)


class Entry:
    def __init__(self, name, data, true_method, crc, size, **over):
        self.name = name.encode("utf-8")
        self.data = data          # bytes as stored in the archive
        self.method = true_method
        self.crc = crc
        self.size = size          # true uncompressed size
        self.over = over          # flags, method, csize, usize, offset, share
        self.offset = 0


class Zip:
    """A ZIP writer whose every field can lie."""

    def __init__(self):
        self.entries = []
        self.comment = b""
        self.count = None
        self.cd_offset_override = None

    def add(self, name, content, deflate=True, data=None, **over):
        stored = data if data is not None else (raw_deflate(content) if deflate else content)
        e = Entry(name, stored, 8 if deflate else 0, zlib.crc32(content), len(content), **over)
        self.entries.append(e)
        return len(self.entries) - 1

    def build(self):
        out = bytearray()
        for e in self.entries:
            if "share" in e.over:
                e.offset = self.entries[e.over["share"]].offset
                continue
            e.offset = len(out)
            out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.over.get("flags", 0),
                               e.over.get("method", e.method), 0, 0x21, e.crc,
                               len(e.data), e.size, len(e.name), 0)
            out += e.name + e.data
        self.cd_offset = len(out)
        for e in self.entries:
            src = self.entries[e.over["share"]] if "share" in e.over else e
            out += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, e.over.get("flags", 0),
                               e.over.get("method", src.method), 0, 0x21, src.crc,
                               e.over.get("csize", len(src.data)), e.over.get("usize", src.size),
                               len(e.name), 0, 0, 0, 0, 0, e.over.get("offset", e.offset))
            out += e.name
        cd_size = len(out) - self.cd_offset
        self.end_offset = len(out)
        count = len(self.entries) if self.count is None else self.count
        cd_offset = self.cd_offset if self.cd_offset_override is None else self.cd_offset_override
        out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, cd_size, cd_offset, len(self.comment))
        out += self.comment
        return bytes(out)


def end_record(count, cd_offset, comment=b""):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, 0, cd_offset, len(comment)) + comment


WORKBOOK = (b'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/'
            b'spreadsheetml/2006/main"><sheets><sheet name="Contacts" sheetId="1" r:id="rId1"/></sheets></workbook>')


def plain_workbook():
    """A small valid-looking workbook archive with stored parts."""
    z = Zip()
    z.add("[Content_Types].xml", b"<Types/>", deflate=False)
    z.add("xl/workbook.xml", WORKBOOK, deflate=False)
    z.add("xl/_rels/workbook.xml.rels", b"<Relationships/>", deflate=False)
    z.add("xl/worksheets/sheet1.xml", b"<worksheet><sheetData/></worksheet>", deflate=False)
    return z


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    manifest = []

    def write(name, data, action, message, through_intake=True):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        manifest.append((name, action, message, "1" if through_intake else "0"))

    # Overlapping entries: every directory record points at one local header
    # whose stream expands to 30 MiB. The declared sizes are small lies, so
    # the archive opens; the running extraction total stops the third read.
    bomb = raw_deflate_zeros(30 * MIB)
    z = Zip()
    first = z.add("xl/worksheets/sheet0.xml", b"", data=bomb, usize=1000)
    for i in range(1, 1500):
        z.add("xl/worksheets/sheet%d.xml" % i, b"", share=first, usize=1000)
    write("overlap_bomb.zip", z.build(), "*", TOO_LARGE_TO_OPEN, through_intake=False)

    # The same with honest declared sizes: refused before anything expands.
    z = Zip()
    first = z.add("xl/workbook.xml", b"", data=bomb, usize=30 * MIB)
    for i in range(1, 1500):
        z.add("xl/worksheets/sheet%d.xml" % i, b"", share=first, usize=30 * MIB)
    write("overlap_bomb_declared.zip", z.build(), "open", WORKBOOK_TOO_LARGE)

    # One stream that expands to 256 MiB while declaring 1,000 bytes.
    z = Zip()
    z.add("xl/workbook.xml", b"", data=raw_deflate_zeros(256 * MIB), usize=1000)
    write("deflate_bomb.zip", z.build(), "xl/workbook.xml", ENTRY_TOO_LARGE)

    # Exactly one byte past the limit.
    z = Zip()
    z.add("xl/workbook.xml", b"", data=raw_deflate_zeros(32 * MIB + 1), usize=1000)
    write("deflate_limit_plus_one.zip", z.build(), "xl/workbook.xml", ENTRY_TOO_LARGE)

    z = Zip()
    for i in range(4097):
        z.add("e%d" % i, b"", deflate=False)
    write("entries_4097.zip", z.build(), "open", TOO_MANY)

    z = plain_workbook()
    z.add("xl/media/big.bin", b"x", deflate=False, usize=32 * MIB + 1)
    write("declared_33554433.zip", z.build(), "open", ENTRY_TOO_LARGE)

    z = plain_workbook()
    for i in range(3):
        z.add("xl/media/part%d.bin" % i, b"x", deflate=False, usize=30 * MIB)
    write("three_30mib.zip", z.build(), "open", WORKBOOK_TOO_LARGE)

    z = Zip()
    z.add("xl/workbook.xml", WORKBOOK, flags=1)
    write("encrypted.zip", z.build(), "xl/workbook.xml", ENCRYPTED)

    z = Zip()
    z.add("xl/workbook.xml", WORKBOOK, deflate=False, method=12)
    write("method_12.zip", z.build(), "xl/workbook.xml", METHOD)

    # A dynamic block whose code-length code has four 1-bit codes.
    z = Zip()
    z.add("xl/workbook.xml", b"", data=bytes([0x05, 0x00, 0x92, 0x04]) + bytes(8), usize=100)
    write("damaged_part.zip", z.build(), "xl/workbook.xml", DAMAGED_PART)

    # Truncation of a whole archive at every header start and inside every
    # header: the end record is gone, so nothing is a ZIP any more.
    z = plain_workbook()
    whole = z.build()
    cuts = set()
    for e in z.entries:
        cuts.update({e.offset, e.offset + 4, e.offset + 20, e.offset + 29})
    p = z.cd_offset
    while p < z.end_offset:
        cuts.update({p, p + 4, p + 30, p + 45})
        name_length = struct.unpack_from("<H", whole, p + 28)[0]
        p += 46 + name_length
    cuts.update({z.end_offset, z.end_offset + 4, z.end_offset + 10, z.end_offset + 21})
    for cut in sorted(c for c in cuts if c > 0):  # an empty file is intake's own case
        write("cut_at_%d.zip" % cut, whole[:cut], "open", NOT_ZIP)

    # Headers that run past the end of the file while the end record survives.
    prefix = whole[:z.end_offset]
    # A directory record starting two bytes before the end.
    data = prefix + end_record(1, len(prefix) + 22 - 2)
    write("directory_signature_past_end.zip", data, "open", TRUNCATED)
    # A record whose fixed 46 bytes run past the end.
    data = b"PK\x01\x02" + bytes(10) + end_record(1, 0)
    write("directory_fixed_past_end.zip", data, "open", TRUNCATED)
    # A record whose name runs past the end.
    z = Zip()
    z.add("xl/worksheets/_rels/sheet1.xml.rels", b"<Relationships/>", deflate=False)
    data = z.build()
    data = data[:z.cd_offset + 48] + end_record(1, z.cd_offset)
    write("directory_name_past_end.zip", data, "open", DIR_TRUNCATED)
    # A directory offset that lands inside a local header.
    z = plain_workbook()
    z.cd_offset_override = 4
    write("directory_damaged.zip", z.build(), "open", DIR_DAMAGED)

    def with_local_offset(comment, offset_from_end):
        """One entry whose local header offset points near the end of the file,
        inside the archive comment."""
        z = Zip()
        z.add("xl/workbook.xml", WORKBOOK, deflate=False)
        z.comment = comment
        size = len(z.build())
        z = Zip()
        z.add("xl/workbook.xml", WORKBOOK, deflate=False, offset=size - offset_from_end)
        z.comment = comment
        return z.build()

    # A local header signature that would end past the last byte.
    write("local_signature_past_end.zip", with_local_offset(b"PK", 2), "xl/workbook.xml", TRUNCATED)
    # A local signature whose name and extra lengths lie past the end.
    comment = b"PK\x03\x04" + bytes(20)
    write("local_lengths_past_end.zip", with_local_offset(comment, len(comment)), "xl/workbook.xml", TRUNCATED)
    # A local header offset at a place without a local header.
    z = Zip()
    z.add("xl/workbook.xml", WORKBOOK, deflate=False, offset=7)
    write("local_header_damaged.zip", z.build(), "xl/workbook.xml", DAMAGED_ENTRY)
    # Entry data longer than the file.
    z = Zip()
    z.add("xl/workbook.xml", WORKBOOK, csize=10 * MIB)
    write("entry_data_past_end.zip", z.build(), "xl/workbook.xml", ENTRY_TRUNCATED)

    with open(os.path.join(folder, "manifest.tsv"), "w", encoding="utf-8") as f:
        for row in manifest:
            f.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
