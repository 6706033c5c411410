"""Seeds for the CSV fuzzer: small files that reach every state of the reader."""
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
seeds = {
    "plain": b"name,email\nAna,ana@example.com\n",
    "semicolon": b"name;email\n\"Lima; Ana\";ana@example.com\r\n",
    "tab": b"name\temail\nAna\tana@example.com",
    "quotes": b'a,b\n"x ""y"" z","multi\nline"\nab"cd"ef,1\n',
    "bom_utf8": b"\xef\xbb\xbfname,email\nJos\xc3\xa9,j@x.io\n",
    "utf16": "name,email\nAna,a@b.io\n".encode("utf-16-le").join([b"\xff\xfe", b""]),
    "latin1": b"name,email\nJos\xe9,j@x.io\n",
    "blank_rows": b"h1,h2\n,\n  ,\t\nx,y\n",
    "lone_cr": b"a,b\rc,d\r",
    "dup_headers": b"Email,E-mail,email,,constructor\n1,2,3,4,5\n",
}
for name, data in seeds.items():
    (out / name).write_bytes(data)
