#pragma once

// Reads workbooks back the way a reader of the files would: through the
// system python's openpyxl, as JSON.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace strevant::test {

// Runs a python script with arguments; returns its standard output.
inline QByteArray runPython(const QString& script, const QStringList& arguments = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

// Every sheet of a workbook: cells (type and value, floats as repr text),
// their font size, bold, alignment and number format, column dimensions, row
// heights, merged areas, and the title and subject.
inline QJsonObject readWorkbook(const QString& path)
{
    static const QString script = QStringLiteral(R"PY(
import json, sys, openpyxl
from openpyxl.utils.escape import unescape
wb = openpyxl.load_workbook(sys.argv[1])
out = {"title": wb.properties.title, "subject": wb.properties.subject, "sheets": {}, "order": wb.sheetnames}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            v = c.value
            if isinstance(v, bool):
                v = ["b", v]
            elif isinstance(v, (int, float)):
                v = ["n", repr(float(v))]
            elif isinstance(v, str):
                v = ["f", v] if c.data_type == "f" else ["s", unescape(v)]
            elif v is None:
                v = ["empty", None]
            else:
                v = [type(v).__name__, str(v)]
            cells[c.coordinate] = {"v": v, "size": c.font.sz, "bold": bool(c.font.b),
                                   "h": c.alignment.horizontal, "vert": c.alignment.vertical,
                                   "fmt": c.number_format}
    cols = [{"min": d.min, "max": d.max, "width": d.width, "custom": d.customWidth}
            for k, d in sorted(ws.column_dimensions.items()) if d.min]
    rows = {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None}
    out["sheets"][ws.title] = {"cells": cells, "cols": cols, "rows": rows,
                               "merges": sorted(str(m) for m in ws.merged_cells.ranges)}
print(json.dumps(out))
)PY");
    return QJsonDocument::fromJson(runPython(script, {path})).object();
}

} // namespace strevant::test
