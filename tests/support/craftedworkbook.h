#pragma once

// Hostile workbooks made from a good one: a part replaced, inflating far
// beyond its size, or with sizes its zip directory does not hold.

#include "support/openpyxl.h"

#include <QString>
#include <QStringList>

namespace strevant::test {

// Writes `to` as `from` with the part `part` changed as `kind` says:
//   "sheet"   the part is a worksheet whose sheetData holds `arg` (XML)
//   "rows"    a worksheet of `arg` rows, row i holding the number i in A
//   "blanks"  a worksheet of one row (1 in A1) and `arg` MB of blanks
//   "dense"   a worksheet of `arg` MB of empty cells, each row full
//   "cols"    a worksheet (7 in A1) whose `arg` column ranges each cover every column
//   "attributes" a worksheet (7 in A1) whose row 1 has `arg` attributes, each
//             once ("N") or the first again at the end ("N twice")
//   "strings" a shared-string table of `arg` strings, "first" and empty ones
// A shared-string table is made the one of A1 in Sheet1, and added (with its
// relationship and content type) when missing.
//   "claim"   the part as it was, its directory claiming 4 GB
//   "bomb"    2 GB of blanks deflated to about 2 MB, sizes as they are
//   "lying"   the same 2 GB, the directory claiming 1 KB
//   "overrun" the part as it was, its directory claiming 1 MB of stored data,
//             more than the file holds
inline void craftWorkbook(const QString& from, const QString& to, const QString& part, const QString& kind,
                          const QString& arg = {})
{
    static const QString script = QStringLiteral(R"PY(
import sys, zlib, struct, zipfile
src, dst, part, kind, arg = sys.argv[1:6]
with zipfile.ZipFile(src) as z:
    entries = [(i.filename, z.read(i.filename)) for i in z.infolist() if not i.filename.endswith("/")]
head = b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
ns = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
def sheet(inner):
    return head + b'<worksheet ' + ns + b'><sheetData>' + inner + b'</sheetData></worksheet>'
def deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()
def bomb():
    chunk = b" " * (1 << 20)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)  # independent of what came before
    crc = 0
    for _ in range(2048):
        crc = zlib.crc32(chunk, crc)
    return block * 2048 + c.flush(), crc, 2048 << 20
if part == "xl/sharedStrings.xml":
    # A shared-string table in use: made when missing, A1 of Sheet1 its first string.
    if part not in dict(entries):
        entries.append((part, b""))
    rels = "xl/_rels/workbook.xml.rels"
    entries = [(n, d.replace(b"</Relationships>", b'<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>') if n == rels and b"/sharedStrings" not in d else d) for n, d in entries]
    types = "[Content_Types].xml"
    entries = [(n, d.replace(b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>') if n == types and b"/xl/sharedStrings.xml" not in d else d) for n, d in entries]
    entries = [(n, sheet(b'<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1"><v>1</v></c></row>') if n == "xl/worksheets/sheet1.xml" else d) for n, d in entries]
out, cd = bytearray(), bytearray()
for name, data in entries:
    claim = None
    if name == part:
        if kind == "sheet":
            data = sheet(arg.encode())
        elif kind == "rows":
            data = sheet(b"".join(b'<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, int(arg) + 1)))
        elif kind == "blanks":
            data = sheet(b'<row r="1"><c r="A1"><v>1</v></c></row>' + b" " * (int(arg) << 20))
        elif kind == "dense":
            full = b"<row>" + b"<c/>" * 16384 + b"</row>"
            data = sheet(full * ((int(arg) << 20) // len(full)))
        elif kind == "cols":
            data = sheet(b'<row r="1"><c r="A1"><v>7</v></c></row>').replace(
                b"<sheetData>", b"<cols>" + b'<col min="1" max="16384" width="9" customWidth="1"/>' * int(arg) + b"</cols><sheetData>")
        elif kind == "attributes":
            count = int(arg.split()[0])
            names = b"".join(b' a%d=""' % i for i in range(count)) + (b' a0=""' if arg.endswith("twice") else b"")
            data = sheet(b'<row r="1"' + names + b'><c r="A1"><v>7</v></c></row>')
        elif kind == "strings":
            data = head + b'<sst ' + ns + b'><si><t>first</t></si>' + b'<si><t/></si>' * (int(arg) - 1) + b'</sst>'
        elif kind == "claim":
            claim = 0xFFFFFFF0
    if name == part and kind in ("bomb", "lying"):
        comp, crc, size = bomb()
        claim = size if kind == "bomb" else 1024
    else:
        comp, crc, size = deflate(data), zlib.crc32(data), len(data)
    claim = size if claim is None else claim
    stored = 1 << 20 if name == part and kind == "overrun" else len(comp)
    nb = name.encode()
    cd += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 8, 0, 0, crc, stored, claim, len(nb), 0, 0, 0, 0, 0, len(out)) + nb
    out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 8, 0, 0, crc, len(comp), claim, len(nb), 0) + nb + comp
n = len(entries)
eocd = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, n, n, len(cd), len(out), 0)
open(dst, "wb").write(bytes(out + cd + eocd))
)PY");
    runPython(script, {from, to, part, kind, arg});
}

} // namespace strevant::test
