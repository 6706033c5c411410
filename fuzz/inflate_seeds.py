"""Seeds for the inflate fuzzer: raw deflate streams of every block kind."""
import pathlib
import random
import sys
import zlib

out = pathlib.Path(sys.argv[1])
rng = random.Random(7)
texts = {
    "xml": b"".join(b'<row r="%d"><c r="A%d" t="s"><v>%d</v></c></row>' % (i, i, i * 7 % 1000) for i in range(300)),
    "text": b"name,email\nAna,ana@example.com\nBo,bo@example.org\n" * 40,
    "random": bytes(rng.randrange(256) for _ in range(600)),
    "runs": b"a" * 3000 + b"b" * 7 + b"ab" * 500,
    "empty": b"",
}
strategies = {"default": zlib.Z_DEFAULT_STRATEGY, "fixed": zlib.Z_FIXED, "huffman": zlib.Z_HUFFMAN_ONLY,
              "rle": zlib.Z_RLE, "filtered": zlib.Z_FILTERED}
for tname, data in texts.items():
    for sname, strategy in strategies.items():
        for level in (0, 1, 6, 9):
            c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
            stream = c.compress(data[: len(data) // 2]) + c.flush(zlib.Z_SYNC_FLUSH)
            stream += c.compress(data[len(data) // 2:]) + c.flush()
            (out / f"{tname}_{sname}_{level}").write_bytes(stream)
# A stored block of LEN 0 and a block of type 3.
(out / "stored_empty").write_bytes(bytes([0x01, 0x00, 0x00, 0xFF, 0xFF]))
(out / "type3").write_bytes(bytes([0x07, 0x00]))
