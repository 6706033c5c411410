"""Seeds for the XML fuzzer: worksheet, shared-string, style and workbook parts."""
import pathlib
import sys

out = pathlib.Path(sys.argv[1])
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
seeds = {
    "sheet": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {MAIN}><sheetData>'
             '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>x</t></is></c></row>'
             '<row><c s="1"><v>400</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c r="XFD2"><v>1E-3</v></c></row>'
             '</sheetData></worksheet>',
    "prefixed": '<x:worksheet xmlns:x="u"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>',
    "shared": f'<sst {MAIN}><si><t>a</t></si><si><r><t xml:space="preserve"> b </t></r><r><t>c</t></r></si>'
              '<si><t><![CDATA[R&D]]></t><rPh><t>p</t></rPh></si></sst>',
    "styles": f'<styleSheet {MAIN}><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>'
              '<numFmt numFmtId="165" formatCode="0.00&quot;d&quot;[Red]\\h"/></numFmts>'
              '<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>',
    "workbook": f'<workbook {MAIN} xmlns:r="r"><workbookPr date1904="true"/><sheets>'
                '<sheet name="A &amp; B" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "references": '<a b="&lt;&#65;&#x42;&unknown;&amp">&amp;&#0;&#xD800;&#x10FFFF;&#99999999999;&quot;&apos;</a>',
    "utf8": '\ufeff<a>caf\u00e9</a>'.encode() + b'<!-- \xff\xc3 -->',
    "declaration": '<!-- <!doctype x> --><a/>',
    "nested": "<row>" * 50 + "<c><v>1</v></c>" + "</row>" * 50,
}
for name, text in seeds.items():
    (out / name).write_bytes(text if isinstance(text, bytes) else text.encode())
