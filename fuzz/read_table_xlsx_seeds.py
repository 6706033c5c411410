"""Seeds for the XLSX fuzzer: small workbooks, mostly with stored entries so
that mutations reach the XML inside (standard library only)."""
import io
import pathlib
import sys
import zipfile

out = pathlib.Path(sys.argv[1])
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def book(parts, method=zipfile.ZIP_STORED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, text in parts.items():
            z.writestr(name, text)
    return buffer.getvalue()


workbook = f'<workbook {MAIN} {REL}><workbookPr date1904="0"/><sheets><sheet name="Contacts" sheetId="1" r:id="rId1"/></sheets></workbook>'
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
shared = f'<sst {MAIN}><si><t>Email</t></si><si><r><t>Na</t></r><r><t>me</t></r></si><si><t>ana@example.com</t></si></sst>'
styles = (f'<styleSheet {MAIN}><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>'
          '<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>')
sheet = (f'<worksheet {MAIN}><sheetData>'
         '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Since</t></is></c></row>'
         '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="b"><v>1</v></c><c r="C2" s="1"><v>45413</v></c></row>'
         '<row r="3"><c r="A3" t="inlineStr"><is><t><![CDATA[b@x.io]]></t></is></c><c r="D3" t="e"><v>#N/A</v></c></row>'
         '</sheetData></worksheet>')
full = {"xl/workbook.xml": workbook, "xl/_rels/workbook.xml.rels": rels, "xl/sharedStrings.xml": shared,
        "xl/styles.xml": styles, "xl/worksheets/sheet1.xml": sheet}
seeds = {
    "full_stored": book(full),
    "full_deflated": book(full, zipfile.ZIP_DEFLATED),
    "minimal": book({"xl/workbook.xml": f'<workbook {MAIN}><sheets><sheet name="S"/></sheets></workbook>',
                     "xl/worksheets/sheet1.xml": sheet.replace(' t="s"', ' t="str"')}),
    "prefixed": book({"xl/workbook.xml": '<x:workbook xmlns:x="u"><x:sheets><x:sheet/></x:sheets></x:workbook>',
                      "xl/worksheets/sheet1.xml": '<x:worksheet xmlns:x="u"><x:sheetData><x:row><x:c><x:v>a</x:v></x:c></x:row>'
                                                  '<x:row><x:c><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>'}),
    "no_sheet": book({"xl/workbook.xml": f'<workbook {MAIN}/>'}),
}
for name, data in seeds.items():
    (out / name).write_bytes(data)
