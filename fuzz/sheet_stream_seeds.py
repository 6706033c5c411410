"""Seeds for the differential sheet fuzzer: worksheet and shared-string parts, each behind the
byte that says how it is cut into pieces (standard library only)."""
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
sheets = {
    "cells": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<worksheet {MAIN}><sheetData>'
             '<row r="1" spans="1:3"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>x</t></is></c></row>'
             '<row><c s="1"><v>400</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c r="XFD2"><v>1E-3</v></c>'
             '<c t="str"><f>A1&amp;B1</f><v>a &lt;b&gt;</v></c></row></sheetData></worksheet>',
    "prefixed": '<x:worksheet xmlns:x="u"><x:sheetData><x:row><x:c t="inlineStr"><x:is><x:r><x:t>a</x:t></x:r>'
                '<x:rPh sb="0" eb="1"><x:t>p</x:t></x:rPh></x:is></x:c></x:row></x:sheetData></x:worksheet>',
    "text": '\ufeff<w><row><c t="inlineStr"><is><t>a\r\nb<![CDATA[c\r]]>&#x41;&#65;&nbsp;&amp</t></is></c>'
            '<c r="&#66;1" t="&#115;"><v> 1 </v></c></row><!-- note --><?pi x?></w>',
    "nested": '<w><row><c><v>1</v><c><v>2</v></c></c><row><c><x><v>3<b>4</b></v></x></c></row></row><c/></w>',
    "declaration": '<?xml a="1"><row><c><v>h</v></c></row></xml><w><row><c><v>?></v></c></row></w> <',
    "broken": '<w><row><c><v>1</v></c></row></w><w/>',
    "utf8": '<w><row><c t="inlineStr"><is><t>caf\u00e9 東京</t></is></c></row></w>'.encode() + b'\xe2\x82\xff',
    "doctype": '<w><row><c><v>1</v></c></row><!-- <!doctype w> --></w>',
    "shared": f'<sst {MAIN} count="3" uniqueCount="3"><si><t>plain</t></si><si><r><t>Rich</t></r><r><t xml:space="preserve"> '
              'Text</t></r><rPh sb="0" eb="1"><t>ri</t></rPh></si><si/><si><t>a<si><t>b</t></si></t></si></sst>',
}
for name, text in sheets.items():
    body = text if isinstance(text, bytes) else text.encode()
    for cut in (0, 4, 230):
        (out / f"{name}_{cut}").write_bytes(bytes([cut]) + body)
