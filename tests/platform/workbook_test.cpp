/*
 * Exercises the xlsx workbook layer and the replacing save end to end. Python scripts run through
 * runPython build and alter templates. The templates are then opened with Workbook::open, edited
 * through Worksheet and saved with saveAs. Each saved file is read back twice: by this project's
 * own reader reopened from disk, and through readWorkbook's JSON of the file. Errors surface as
 * VbException, and errorNumberOf turns them into numbers, so each case states the number it
 * expects, with 0 for success. Cases that might crash, hang or exhaust memory run in child
 * processes (runInChild, runBounded), whose recorded keys or exit codes carry the outcome back,
 * while the anonymous-namespace helpers pull raw parts out of archives with libzip and read /proc
 * for descriptors and memory.
 */
#include "platform/atomicsave.h"
#include "platform/workbook.h"

#include "support/boundedchild.h"
#include "support/childrun.h"
#include "support/craftedworkbook.h"
#include "support/openpyxl.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace strevant::platform;
using namespace strevant::platform::xlsx;
using strevant::test::ChildResult;
using strevant::test::ChildRun;
using strevant::test::craftWorkbook;
using strevant::test::fillUntilFree;
using strevant::test::mountTmpfs;
using strevant::test::ownMountNamespace;
using strevant::test::readWorkbook;
using strevant::test::runBounded;
using strevant::test::runInChild;
using strevant::test::LocaleGuard;
using strevant::test::OneGigabyte;
using strevant::test::runPython;
using strevant::test::TempFolder;

namespace {

// A template as a spreadsheet program leaves it: shared strings, a formula
// with its chain, a styled cell, three sheets.
QString makeTemplate(const TempFolder& folder, const QString& name = QStringLiteral("template.xlsx"))
{
    const QString path = folder.file(name);
    // The script saves with openpyxl to a sibling .tmp file, which stays in the folder, and then
    // copies every entry into the final archive. On the way it adds a calcChain part naming B2,
    // together with its content-type Override. The chain gives later tests a part the save has to
    // drop. B2's SUM over C1:C3 lets a changed C1 show that formulas are left for recalculation.
    runPython(QStringLiteral(R"PY(
import sys, zipfile, shutil, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
wb.create_sheet("Sheet2"); wb.create_sheet("Sheet3")
ws["A1"] = "Heading"
ws["A1"].font = Font(bold=True, size=12)
ws["C1"] = 1; ws["C2"] = 2; ws["C3"] = 3
ws["B2"] = "=SUM(C1:C3)"
ws["D5"].fill = PatternFill("solid", fgColor="FFFF00")
ws["D5"] = "kept"
wb["Sheet3"]["A1"] = "third"
tmp = sys.argv[1] + ".tmp"
wb.save(tmp)
with zipfile.ZipFile(tmp) as zin, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "[Content_Types].xml":
            data = data.replace(b"</Types>", b'<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')
        zout.writestr(item, data)
    zout.writestr("xl/calcChain.xml", '<?xml version="1.0" encoding="UTF-8"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B2" i="1"/></calcChain>')
)PY"),
              {path});
    return path;
}

// Writes `to` as `from` with texts of its parts replaced: each edit names the
// part, the text found there and the text put in its place; an edit that
// finds nothing leaves the part out. "{nest N}" in a text put there stands for
// N elements nested in each other.
struct PartEdit {
    // Archive entry name, compared exactly against each zip member's name, for example
    // "xl/worksheets/sheet1.xml".
    QString part;
    // Bytes searched for in the part; the script stops with a message naming the part when they
    // are absent, so a template that no longer holds them fails loudly instead of passing
    // unedited. Empty means the whole part is left out of the new archive.
    QString found;
    // Replacement for every occurrence of `found`, with any "{nest N}" expanded first; it has no
    // effect when `found` is empty, since the part is dropped.
    QString put;
};

// Edits reach the script as one flat argument list, three strings per edit, and are read back as
// triples by slicing sys.argv. Several edits may name the same part: they apply in the order
// given, each to the output of the one before, and each replaces every occurrence of its text.
// With no edits the archive is rewritten entry by entry, which the tests use as a plain copy.
// Example: put "<a>{nest 2}</a>" becomes "<a><x><x></x></x></a>".
void editParts(const QString& from, const QString& to, const std::vector<PartEdit>& edits)
{
    // The source and destination come first, so the edits start at sys.argv[3].
    QStringList arguments{from, to};
    for (const PartEdit& e : edits) {
        arguments << e.part << e.found << e.put;
    }
    // A part named by any edit with empty found text is skipped before the other edits are looked
    // at, so dropping a part wins over replacing text in it; bytes.replace changes every match,
    // not only the first.
    runPython(QStringLiteral(R"PY(
import re, sys, zipfile
src, dst, edits = sys.argv[1], sys.argv[2], sys.argv[3:]
def expand(text):
    return re.sub(r"\{nest (\d+)\}", lambda m: "<x>" * int(m.group(1)) + "</x>" * int(m.group(1)), text)
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if any(part == item.filename and not found for part, found in zip(edits[0::3], edits[1::3])):
            continue
        for part, found, put in zip(edits[0::3], edits[1::3], edits[2::3]):
            if part == item.filename:
                if found.encode() not in data:
                    sys.exit("not in " + part + ": " + found)
                data = data.replace(found.encode(), expand(put).encode())
        zout.writestr(item, data)
)PY"),
              arguments);
}

// The edits that leave a template without document properties: the part,
// its relationship and its content type.
std::vector<PartEdit> withoutCoreProperties()
{
    // Each found text has to match the template's bytes exactly, or editParts stops; the
    // relationship and the override are replaced by nothing, which removes those elements and
    // leaves the rest of their parts as they were.
    return {{QStringLiteral("docProps/core.xml"), {}, {}},
            {QStringLiteral("_rels/.rels"),
             QStringLiteral(R"(<Relationship Type="http://schemas.openxmlformats.org/package/2006/)"
                            R"(relationships/metadata/core-properties" Target="docProps/core.xml" Id="rId2"/>)"),
             {}},
            {QStringLiteral("[Content_Types].xml"),
             QStringLiteral(R"(<Override PartName="/docProps/core.xml" ContentType="application/)"
                            R"(vnd.openxmlformats-package.core-properties+xml"/>)"),
             {}}};
}

// Returns the inflated bytes of one entry, or one of the markers "<no zip>" and "<missing>"; tests
// compare against "<missing>" directly to assert that a part is absent from a saved archive.
QByteArray zipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z) {
        return "<no zip>";
    }
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        // zip_stat reports the uncompressed size, so the buffer holds the whole entry and a single
        // zip_fread is meant to fill it.
        out.resize(static_cast<qsizetype>(st.size));
        zip_file_t* f = zip_fopen(z, name, 0);
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    } else {
        out = "<missing>";
    }
    // Closes the archive, which was opened read-only, without writing anything back.
    zip_discard(z);
    return out;
}

// readWorkbook's JSON carries numbers as text, so no digit is lost on the way through JSON;
// std::from_chars parses that text without regard to the current locale. When parsing fails, d
// keeps its NaN, which compares unequal to everything, so a missing or non-numeric value fails any
// EXPECT_EQ. Example: "0.1" parses to the double nearest 0.1, equal to the literal 0.1.
double fromRepr(const QJsonValue& v)
{
    const QByteArray text = v.toString().toLatin1();
    double d = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

// Any key missing along sheets, sheet, cells and ref yields an undefined value, so an absent cell
// comes back as an empty object whose fields read as empty, false or 0.
QJsonObject cellOf(const QJsonObject& book, const char* sheet, const char* ref)
{
    return book["sheets"][QLatin1String(sheet)]["cells"][QLatin1String(ref)].toObject();
}

// The number a cell holds as openpyxl read it; NaN when it holds none.
double numberIn(const QJsonObject& book, const char* sheet, const std::string& ref)
{
    // A cell's "v" is a two-element array holding a type tag and then the value; only the "n" tag
    // counts, so text, formulas and missing cells all give NaN.
    const QJsonArray v = cellOf(book, sheet, ref.c_str())["v"].toArray();
    return v.size() == 2 && v[0] == QStringLiteral("n") ? fromRepr(v[1]) : std::numeric_limits<double>::quiet_NaN();
}

// Runs f and returns the number carried by the VbException it throws, or 0 when it returns
// normally; any other exception passes through to the caller. The description is written only when
// a VbException is caught, so after a success the caller's string is as it was.
int errorNumberOf(const std::function<void()>& f, QString* description = nullptr)
{
    try {
        f();
    } catch (const VbException& e) {
        if (description) {
            *description = e.error().description;
        }
        return e.error().number;
    }
    return 0;
}

// The descriptors this process has open, the one listing them included.
int openDescriptors()
{
    // Entries "." and ".." begin with a dot and are skipped, and descriptor entries are named by
    // digits, so every other entry counts; 0 when the directory cannot be opened.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return count;
}

// A size of /proc/self/status in kB ("VmRSS", "VmSize"); -1 when missing.
long statusKb(const char* key)
{
    // A line matches only when the key is followed directly by a colon, so a key that is a prefix
    // of another cannot match the longer one. strtol skips the blanks before the figure. Example:
    // "VmRSS:\t  5120 kB" gives 5120; fgets stops at 256 bytes, which is more than a status line
    // holds.
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
                kb = std::strtol(line + n + 1, nullptr, 10);
                break;
            }
        }
        std::fclose(f);
    }
    return kb;
}

} // namespace

TEST(Workbook, NumbersRoundTripExactlyInEveryLocale)
{
    // Each value needs exact shortest text. 1/3 takes seventeen significant digits, 5e-324 is the
    // smallest subnormal double, and 1e300 needs an exponent. The two large values test digits on
    // both sides of the decimal point, and -0.0 is the zero with its sign set.
    const double values[] = {0.1, 1.0 / 3.0, -2.5e-7, 1e300, 20240101120000.0, 123456789012345.67, 5e-324, -0.0};
    // German writes a comma as its decimal separator, so any locale-aware formatting on the write
    // or read path would turn up here. Each locale gets its own template and output file.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        LocaleGuard guard(locale);
        TempFolder folder;
        Workbook wb = Workbook::open(makeTemplate(folder));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet2"));
        // Eight values fill A1:A8, leaving row at 9 for the widened float and 10 for the integer,
        // which are checked below as A9 and A10.
        int row = 1;
        for (double v : values) {
            ws.setNumber(row++, 1, v);
        }
        // The float 0.1f widened to double is a different number from 0.1, so A9 has to hold that
        // number's own text, and it must read back equal to the widened value.
        ws.setNumber(row, 1, 0.1f); // a single, widened exactly
        ws.setNumber(row + 1, 1, 42);
        wb.saveAs(folder.file(QStringLiteral("out.xlsx")));

        const QJsonObject book = readWorkbook(folder.file(QStringLiteral("out.xlsx")));
        row = 1;
        for (double v : values) {
            const QString ref = QStringLiteral("A%1").arg(row++);
            const QJsonArray cell = cellOf(book, "Sheet2", ref.toLatin1().constData())["v"].toArray();
            EXPECT_EQ(cell[0].toString(), QStringLiteral("n")) << ref.toStdString();
            EXPECT_EQ(fromRepr(cell[1]), v == 0.0 ? 0.0 : v) << ref.toStdString();
        }
        EXPECT_EQ(fromRepr(cellOf(book, "Sheet2", "A9")["v"].toArray()[1]), static_cast<double>(0.1f));
        EXPECT_EQ(fromRepr(cellOf(book, "Sheet2", "A10")["v"].toArray()[1]), 42.0);
        // Only A1 holds 0.1, so finding "<v>0.1</v>" in the sheet's XML shows that the writer
        // chose the shortest exact text over a seventeen-digit expansion.
        EXPECT_NE(zipEntry(folder.file(QStringLiteral("out.xlsx")), "xl/worksheets/sheet2.xml").indexOf("<v>0.1</v>"), -1);

        // Our own reader agrees.
        Worksheet back = Workbook::open(folder.file(QStringLiteral("out.xlsx"))).sheet(QStringLiteral("sheet2"));
        EXPECT_EQ(back.value(2, 1).number, 1.0 / 3.0);
        EXPECT_EQ(back.value(9, 1).number, static_cast<double>(0.1f));
    }
    // Infinity has no text a spreadsheet number can hold, so setNumber refuses it with Overflow.
    // The template is made inside the lambda, so everything that could throw runs inside
    // errorNumberOf.
    EXPECT_EQ(errorNumberOf([] {
                  TempFolder folder;
                  Workbook::open(makeTemplate(folder)).sheet(QStringLiteral("Sheet1")).setNumber(
                      1, 1, std::numeric_limits<double>::infinity());
              }),
              vberr::Overflow);
}

TEST(Workbook, TextBecomesANumberOnlyWhenItIsOneNumberInTheLocale)
{
    // One setText input: the locale it is written under, the text, whether it has to become a
    // number, and that number.
    struct Case {
        QLocale::Language language;
        const char* text;
        bool number;
        double value;
    };
    // Only plain decimal numbers written with the locale's own separator convert, with surrounding
    // blanks and an e exponent allowed. Percentages, formulas, booleans, dates, a d exponent,
    // binary-looking text, the empty text and the other locale's separator all stay text. Example:
    // "12,5" is text in English and 12.5 in German, and "12.5" is the reverse.
    const Case cases[] = {
        {QLocale::English, "12.5", true, 12.5},
        {QLocale::English, " 7 ", true, 7},
        {QLocale::English, "20240101120000", true, 20240101120000.0},
        {QLocale::English, "1e3", true, 1000},
        {QLocale::English, "-0.125", true, -0.125},
        {QLocale::English, "---", false, 0},
        {QLocale::English, "24.7%", false, 0},
        {QLocale::English, "=1+1", false, 0},
        {QLocale::English, "01101b", false, 0},
        {QLocale::English, "TRUE", false, 0},
        {QLocale::English, "2024-01-01", false, 0},
        {QLocale::English, "1d3", false, 0},
        {QLocale::English, "", false, 0},
        {QLocale::English, "12,5", false, 0},
        {QLocale::German, "12,5", true, 12.5},
        {QLocale::German, "12.5", false, 0},
    };
    // One workbook per locale, one row per case.
    for (QLocale::Language language : {QLocale::English, QLocale::German}) {
        LocaleGuard guard{QLocale(language)};
        TempFolder folder;
        Workbook wb = Workbook::open(makeTemplate(folder));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        // Rows from 10 down in column B are empty in the template, so every case writes a fresh
        // cell, one row per case of the current locale.
        int row = 10;
        for (const Case& c : cases) {
            if (c.language == language) {
                ws.setText(row++, 2, QString::fromUtf8(c.text));
            }
        }
        wb.saveAs(folder.file(QStringLiteral("out.xlsx")));
        const QJsonObject book = readWorkbook(folder.file(QStringLiteral("out.xlsx")));
        row = 10;
        for (const Case& c : cases) {
            if (c.language != language) {
                continue;
            }
            // The live worksheet is read after the save, so both setText's own conversion and what
            // reached the file are checked for every case.
            const CellValue mine = ws.value(row, 2);
            const QString ref = QStringLiteral("B%1").arg(row++);
            const QJsonArray cell = cellOf(book, "Sheet1", ref.toLatin1().constData())["v"].toArray();
            if (c.number) {
                EXPECT_EQ(mine.type, CellType::Number) << c.text;
                EXPECT_EQ(mine.number, c.value) << c.text;
                EXPECT_EQ(cell[0].toString(), QStringLiteral("n")) << c.text;
                EXPECT_EQ(fromRepr(cell[1]), c.value) << c.text;
            } else {
                EXPECT_EQ(mine.type, CellType::Text) << c.text;
                EXPECT_EQ(mine.text, QString::fromUtf8(c.text)) << c.text;
                // The type tag "s" marks a string cell, so a text that stays text must not reach
                // the file as a number or as a formula.
                EXPECT_EQ(cell[0].toString(), QStringLiteral("s")) << c.text;
                EXPECT_EQ(cell[1].toString(), QString::fromUtf8(c.text)) << c.text;
            }
        }
    }
}

TEST(Workbook, TextsAreKeptExactly)
{
    // These texts stress the writer's escaping. They cover leading and trailing blanks, a tab and
    // a line feed, and a CR LF pair that XML end-of-line handling would fold to LF if written raw.
    // They also cover control characters XML 1.0 cannot hold directly, and a literal _x0041_ that
    // a reader decoding _xHHHH_ escapes would turn into A unless it is escaped itself. The last
    // are markup characters and a character outside the basic plane, held as a surrogate pair in
    // QString.
    const QString texts[] = {
        QStringLiteral("  end blanks  "),
        QStringLiteral("试品资料与测试数据报表"),
        QStringLiteral("tab\tand\nline"),
        QStringLiteral("cr\r\nlf"),
        QString(QChar(1)) + QStringLiteral("ctl") + QChar(0x1F),
        QStringLiteral("_x0041_ literal"),
        QStringLiteral("<&>\"'"),
        QStringLiteral("𝄞 beyond the basic plane"),
    };
    TempFolder folder;
    Workbook wb = Workbook::open(makeTemplate(folder));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    int row = 20;
    for (const QString& t : texts) {
        ws.setText(row++, 1, t);
    }
    wb.saveAs(folder.file(QStringLiteral("out.xlsx")));

    const QJsonObject book = readWorkbook(folder.file(QStringLiteral("out.xlsx")));
    // The same file is checked twice: through readWorkbook and through this project's reader
    // reopened from disk.
    Worksheet back = Workbook::open(folder.file(QStringLiteral("out.xlsx"))).sheet(QStringLiteral("Sheet1"));
    row = 20;
    for (const QString& t : texts) {
        const QString ref = QStringLiteral("A%1").arg(row);
        EXPECT_EQ(cellOf(book, "Sheet1", ref.toLatin1().constData())["v"].toArray()[1].toString(), t)
            << t.toStdString();
        EXPECT_EQ(back.value(row, 1).text, t) << t.toStdString();
        ++row;
    }
}

TEST(Workbook, StylesSizesMergesAndPropertiesAsTheExportsSetThem)
{
    TempFolder folder;
    Workbook wb = Workbook::open(makeTemplate(folder));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    // The text is expected back in C4 as the number 3.14159, by the conversion rule checked in the
    // locale test above.
    ws.setText(4, 3, QStringLiteral("3.14159"));
    // Column-wide settings come first and the A1 ones after, so A1 ends at size 14 while the rest
    // of A:H keeps 10. The lower-case "a:h" parses as columns A to H.
    ws.setFontSize(Range::parse(QStringLiteral("a:h")), 10);
    ws.setVerticalAlignment(Range::allColumns(), Alignment::Center);
    ws.setHorizontalAlignment(Range::allColumns(), Alignment::Center);
    // Width 10 goes on every column and then 30 on E alone, so the saved column list has to split
    // the all-column setting around E.
    ws.setColumnWidth(Range::allColumns(), 10);
    ws.setFontSize(Range::parse(QStringLiteral("A1")), 14);
    ws.setBold(Range::parse(QStringLiteral("A1")), true);
    // Columns C to H get the number format, so C4 and the new G7 carry it while cells in A and B
    // do not.
    ws.setNumberFormat(Range::parse(QStringLiteral("c:h")), QStringLiteral("0.00_ "));
    ws.setRowHeight(Range::rows(1, 1), 30);
    // The merge is made before A1's text is written, and the text still has to land in A1, the
    // merge's first cell.
    ws.merge(Range::parse(QStringLiteral("A1:E1")));
    ws.setText(1, 1, QStringLiteral("公司试品资料与测试数据报表"));
    ws.merge(Range::parse(QStringLiteral("A2:E2")));
    ws.setBold(Range::parse(QStringLiteral("A2")), true);
    ws.setText(2, 1, QStringLiteral("结果"));
    ws.setColumnWidth(Range::parse(QStringLiteral("E:E")), 30);
    // G7 does not exist in the template, so the cell created here has to take column G's font
    // size, alignment and number format rather than the default style.
    ws.setText(7, 7, QStringLiteral("new cell")); // takes its column's style
    wb.setTitle(QStringLiteral("GB/T 228 标准"));
    wb.setSubject(QStringLiteral("拉伸 test"));
    wb.saveAs(folder.file(QStringLiteral("out.xlsx")));

    const QJsonObject book = readWorkbook(folder.file(QStringLiteral("out.xlsx")));
    EXPECT_EQ(book["title"].toString(), QStringLiteral("GB/T 228 标准"));
    EXPECT_EQ(book["subject"].toString(), QStringLiteral("拉伸 test"));
    const QJsonObject a1 = cellOf(book, "Sheet1", "A1");
    EXPECT_EQ(a1["size"].toDouble(), 14);
    EXPECT_TRUE(a1["bold"].toBool());
    EXPECT_EQ(a1["h"].toString(), QStringLiteral("center"));
    EXPECT_EQ(a1["vert"].toString(), QStringLiteral("center"));
    EXPECT_EQ(a1["v"].toArray()[1].toString(), QStringLiteral("公司试品资料与测试数据报表"));
    EXPECT_TRUE(cellOf(book, "Sheet1", "A2")["bold"].toBool());
    const QJsonObject c4 = cellOf(book, "Sheet1", "C4");
    EXPECT_EQ(c4["fmt"].toString(), QStringLiteral("0.00_ "));
    EXPECT_EQ(c4["size"].toDouble(), 10);
    EXPECT_EQ(fromRepr(c4["v"].toArray()[1]), 3.14159);
    const QJsonObject g7 = cellOf(book, "Sheet1", "G7");
    EXPECT_EQ(g7["fmt"].toString(), QStringLiteral("0.00_ "));
    EXPECT_EQ(g7["size"].toDouble(), 10);
    EXPECT_EQ(g7["h"].toString(), QStringLiteral("center"));
    // Row heights in the JSON are keyed by the row number as text.
    EXPECT_EQ(book["sheets"]["Sheet1"]["rows"]["1"].toDouble(), 30);
    const QJsonArray merges = book["sheets"]["Sheet1"]["merges"].toArray();
    EXPECT_EQ(merges, (QJsonArray{QStringLiteral("A1:E1"), QStringLiteral("A2:E2")}));
    // Column widths: 10 everywhere, 30 for E.
    double widthOfE = 0;
    double widthOfA = 0;
    // Finds the width of the cols entry covering A and of the entry covering E; the two
    // expectations below then need different widths for them.
    for (const QJsonValue& col : book["sheets"]["Sheet1"]["cols"].toArray()) {
        const int min = col["min"].toInt();
        const int max = col["max"].toInt();
        if (min <= 5 && 5 <= max) {
            widthOfE = col["width"].toDouble();
        }
        if (min <= 1 && 1 <= max) {
            widthOfA = col["width"].toDouble();
        }
    }
    EXPECT_EQ(widthOfE, 30);
    EXPECT_EQ(widthOfA, 10);
    // Column 16384 is the last column, XFD, still inside the all-column width of 10.
    EXPECT_EQ(ws.columnWidth(5), 30);
    EXPECT_EQ(ws.columnWidth(16384), 10);
    EXPECT_EQ(ws.rowHeight(1), 30);

    // The sheet keeps the schema's element order (cols before sheetData,
    // mergeCells after it).
    const QByteArray xml = zipEntry(folder.file(QStringLiteral("out.xlsx")), "xl/worksheets/sheet1.xml");
    EXPECT_LT(xml.indexOf("<dimension"), xml.indexOf("<cols>"));
    EXPECT_LT(xml.indexOf("<cols>"), xml.indexOf("<sheetData"));
    EXPECT_LT(xml.indexOf("</sheetData>"), xml.indexOf("<mergeCells"));
    EXPECT_LT(xml.indexOf("<mergeCells"), xml.indexOf("<pageMargins"));
}

TEST(Workbook, TemplatePartsSurviveAndFormulasRecalculateOnLoad)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    Workbook wb = Workbook::open(tpl);
    // The upper-case "SHEET1" resolves to Sheet1 through the case-blind lookup.
    Worksheet ws = wb.sheet(QStringLiteral("SHEET1"));
    EXPECT_EQ(ws.value(1, 1).type, CellType::Text);
    // The comment names a shared string, yet the DeeplyNested test searches Sheet1 for A1 written
    // inline; both hold only because editParts stops when its found text is absent.
    EXPECT_EQ(ws.value(1, 1).text, QStringLiteral("Heading")); // shared string
    EXPECT_EQ(ws.value(1, 3).number, 1.0);
    // I9 lies outside every row the template holds, and it reads as Empty rather than as an error.
    EXPECT_EQ(ws.value(9, 9).type, CellType::Empty);
    // Changing C1 from 1 to 10 leaves B2's stored SUM of 6 stale; the save has to ask for
    // recalculation for B2 to show 15.
    ws.setNumber(1, 3, 10);
    wb.saveAs(folder.file(QStringLiteral("out.xlsx")));

    const QString out = folder.file(QStringLiteral("out.xlsx"));
    const QJsonObject book = readWorkbook(out);
    EXPECT_EQ(book["order"].toArray(), (QJsonArray{"Sheet1", "Sheet2", "Sheet3"}));
    EXPECT_EQ(cellOf(book, "Sheet1", "A1")["v"].toArray()[1].toString(), QStringLiteral("Heading"));
    EXPECT_TRUE(cellOf(book, "Sheet1", "A1")["bold"].toBool());
    EXPECT_EQ(cellOf(book, "Sheet1", "A1")["size"].toDouble(), 12);
    EXPECT_EQ(cellOf(book, "Sheet1", "B2")["v"].toArray(), (QJsonArray{"f", "=SUM(C1:C3)"}));
    EXPECT_EQ(cellOf(book, "Sheet1", "D5")["v"].toArray()[1].toString(), QStringLiteral("kept"));
    EXPECT_EQ(cellOf(book, "Sheet3", "A1")["v"].toArray()[1].toString(), QStringLiteral("third"));
    // The formula chain is gone from the archive and from the content types, and the workbook part
    // asks for a full recalculation on load in its place.
    EXPECT_EQ(zipEntry(out, "xl/calcChain.xml"), QByteArray("<missing>"));
    EXPECT_EQ(zipEntry(out, "[Content_Types].xml").indexOf("calcChain"), -1);
    EXPECT_NE(zipEntry(out, "xl/workbook.xml").indexOf("fullCalcOnLoad=\"1\""), -1);
    // Only a number changed, so no shared string or style had to be added; these parts, the theme
    // and the unopened Sheet3 must come out byte for byte as stored.
    for (const char* unchanged : {"xl/sharedStrings.xml", "xl/styles.xml", "docProps/app.xml", "xl/theme/theme1.xml",
                                  "xl/worksheets/sheet3.xml"}) {
        EXPECT_EQ(zipEntry(out, unchanged), zipEntry(tpl, unchanged)) << unchanged;
    }
    // D5's solid yellow fill is still in the styles part.
    const QByteArray fill = zipEntry(out, "xl/styles.xml");
    EXPECT_NE(fill.indexOf("FFFF00"), -1);
}

// Template sheets whose rows or cells are out of order or repeated: every
// write of A2:C3 lands, the cells the sheet held stay (of a repeated cell the
// later one), and the saved sheet has its rows and cells once each, ascending.
TEST(Workbook, DisorderedSheetsAreSavedInOrderWithEveryWrite)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    // A cell outside A2:C3 whose value must survive: its 1-based row and column and the number
    // expected there.
    struct Kept {
        int row;
        int column;
        double number;
    };
    // label names the disorder; sheetData is the row markup handed to craftWorkbook for Sheet1;
    // kept lists the template cells outside the written block.
    struct Case {
        const char* label;
        const char* sheetData;
        std::vector<Kept> kept;
    };
    // In "a repeated row", the later element's F2=6 joins the first element's E2=2, and the first
    // element's height of 20 stays. In "a repeated cell", the second E2 wins and the unnumbered
    // cell after D3 becomes E3. In "cells in another row's element", the unnumbered cell after E3
    // inside row 2's element becomes F2. In "rows descending", the unnumbered row after row 2
    // becomes row 3.
    const Case cases[] = {
        {"in order",
         R"(<row r="1"><c r="E1"><v>1</v></c></row><row r="2"><c r="A2"><v>0</v></c><c r="E2"><v>2</v></c></row>)"
         R"(<row r="5"><c r="E5"><v>5</v></c></row>)",
         {{1, 5, 1}, {2, 5, 2}, {5, 5, 5}}},
        {"a repeated row",
         R"(<row r="2" ht="20" customHeight="1"><c r="A2"><v>0</v></c><c r="E2"><v>2</v></c></row>)"
         R"(<row r="3"><c r="E3"><v>3</v></c></row><row r="2"><c r="C2"><v>0</v></c><c r="F2"><v>6</v></c></row>)",
         {{2, 5, 2}, {3, 5, 3}, {2, 6, 6}}},
        {"rows descending",
         R"(<row r="5"><c r="E5"><v>5</v></c></row><row r="2"><c r="E2"><v>2</v></c></row>)"
         R"(<row><c r="E3"><v>3</v></c></row>)", // unnumbered: follows row 2
         {{5, 5, 5}, {2, 5, 2}, {3, 5, 3}}},
        {"cells descending",
         R"(<row r="2"><c r="E2"><v>2</v></c><c r="C2"><v>0</v></c><c r="A2"><v>0</v></c></row>)"
         R"(<row r="3"><c r="F3"><v>6</v></c><c r="E3"><v>3</v></c></row>)",
         {{2, 5, 2}, {3, 5, 3}, {3, 6, 6}}},
        {"a repeated cell",
         R"(<row r="2"><c r="E2"><v>1</v></c><c r="A2"><v>0</v></c><c r="E2"><v>2</v></c></row>)"
         R"(<row r="3"><c r="D3"><v>0</v></c><c><v>3</v></c><c r="B3"><v>0</v></c></row>)",
         {{2, 5, 2}, {3, 4, 0}, {3, 5, 3}}},
        // A cell's address names its row; an unnumbered one follows the cell
        // before it in the same element.
        {"cells in another row's element",
         R"(<row r="2"><c r="E3"><v>3</v></c><c><v>6</v></c><c r="B3"><v>0</v></c></row>)"
         R"(<row r="4"><c r="E5"><v>5</v></c></row>)",
         {{3, 5, 3}, {2, 6, 6}, {5, 5, 5}}},
        {"a cell repeated in another row's element",
         R"(<row r="3"><c r="E3"><v>1</v></c><c r="F2"><v>1</v></c></row>)"
         R"(<row r="2"><c r="E3"><v>3</v></c><c r="F2"><v>2</v></c></row>)",
         {{3, 5, 3}, {2, 6, 2}}},
    };
    // Each cell gets a value of its own, for example 32 for B3, so a write that lands in the wrong
    // cell shows.
    const auto written = [](int row, int column) { return row * 10.0 + column; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
        const QString out = folder.file(QStringLiteral("out.xlsx"));
        craftWorkbook(tpl, crafted, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("sheet"),
                      QString::fromUtf8(c.sheetData));
        {
            // The block ends this workbook before the saved file is opened again below.
            Workbook wb = Workbook::open(crafted);
            Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
            // The crafted file is read by readWorkbook before any save, so the kept values are
            // also what another reader makes of the disorder.
            const QJsonObject others = readWorkbook(crafted);
            for (const Kept& k : c.kept) {
                // Builds the address from the column number; this holds for columns A to Z, which
                // covers every column the cases use.
                const QString ref = QStringLiteral("%1%2").arg(QChar(u'A' + k.column - 1)).arg(k.row);
                EXPECT_EQ(ws.value(k.row, k.column).number, k.number) << ref.toStdString();
                // As the other readers of the file take it.
                EXPECT_EQ(numberIn(others, "Sheet1", ref.toStdString()), k.number) << ref.toStdString();
            }
            for (int r = 2; r <= 3; ++r) {
                for (int col = 1; col <= 3; ++col) {
                    ws.setNumber(r, col, written(r, col));
                }
            }
            wb.saveAs(out);
        }
        // The expected cells are the kept ones plus all six written ones; none of them overlap,
        // since every kept cell lies outside A2:C3.
        std::vector<Kept> expected = c.kept;
        for (int r = 2; r <= 3; ++r) {
            for (int col = 1; col <= 3; ++col) {
                expected.push_back({r, col, written(r, col)});
            }
        }
        Worksheet back = Workbook::open(out).sheet(QStringLiteral("Sheet1"));
        const QJsonObject book = readWorkbook(out);
        for (const Kept& k : expected) {
            const QString ref = QStringLiteral("%1%2").arg(QChar(u'A' + k.column - 1)).arg(k.row);
            EXPECT_EQ(back.value(k.row, k.column).number, k.number) << ref.toStdString();
            EXPECT_EQ(numberIn(book, "Sheet1", ref.toStdString()), k.number) << ref.toStdString();
        }
        // Only this case gives a row a height, on the first of its two row-2 elements.
        if (std::string(c.label) == "a repeated row") {
            EXPECT_EQ(back.rowHeight(2), 20);
        }

        // Rows and cells once each and ascending, every cell in its row.
        const QByteArray xml = zipEntry(out, "xl/worksheets/sheet1.xml");
        // The saved sheet is parsed with pugixml to check its structure apart from either reader
        // used above.
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(xml.constData(), static_cast<std::size_t>(xml.size())));
        int previousRow = 0;
        std::size_t cells = 0;
        for (pugi::xml_node row : doc.document_element().child("sheetData").children()) {
            EXPECT_STREQ(row.name(), "row");
            // A missing r attribute reads as 0, which fails the ascending check, so every saved
            // row has to carry its number.
            const int r = row.attribute("r").as_int();
            EXPECT_GT(r, previousRow);
            previousRow = r;
            int previousColumn = 0;
            for (pugi::xml_node cell : row.children("c")) {
                // Every cell has to carry its address, and the row in that address has to equal
                // the enclosing row's number.
                const Range at = Range::parse(QString::fromLatin1(cell.attribute("r").value()));
                EXPECT_EQ(at.firstRow, r) << cell.attribute("r").value();
                EXPECT_GT(at.firstColumn, previousColumn) << cell.attribute("r").value();
                previousColumn = at.firstColumn;
                ++cells;
            }
        }
        // Rows and cells strictly ascend, so none repeats; the count then shows that no cell
        // beyond the expected ones was written.
        EXPECT_EQ(cells, expected.size());
    }
}

// Templates where a write would land in a place the other readers of the file
// do not look, be overwritten or left out by the save, or be saved in a file
// they refuse: A2:C3 written and made bold, A1 made bold and the title set
// either fail before the save ends (75, as a damaged sheet does) or every cell
// reads back after it, here and elsewhere.
TEST(Workbook, MalformedTemplatesLoseNoWrite)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Sheet1's relationship target as the template spells it, an absolute part name; the helpers
    // below replace exactly this text.
    const QString sheet1Target = QStringLiteral(R"(Target="/xl/worksheets/sheet1.xml")");
    // holding gives a maker for a template whose Sheet1 holds the given rows.
    const auto holding = [&](const char* sheetData) {
        return [=](const QString& path) {
            craftWorkbook(tpl, path, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("sheet"),
                          QString::fromUtf8(sheetData));
        };
    };
    // sheet1At points Sheet1's relationship at another part, so one part is named for two roles.
    const auto sheet1At = [&](const char* target) {
        return [=](const QString& path) {
            editParts(tpl, path, {{rels, sheet1Target, QStringLiteral(R"(Target="%1")").arg(QLatin1String(target))}});
        };
    };
    // sheet1AtStrings first builds a template with a shared-string table in strings.xlsx, then
    // points Sheet1 at that table.
    const auto sheet1AtStrings = [&](const QString& path) {
        const QString strings = folder.file(QStringLiteral("strings.xlsx"));
        craftWorkbook(tpl, strings, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("strings"),
                      QStringLiteral("1"));
        editParts(strings, path, {{rels, sheet1Target, QStringLiteral(R"(Target="sharedStrings.xml")")}});
    };
    // withStrings edits the shared-string table of such a template. The folder is captured by
    // reference and everything else by value.
    const auto withStrings = [&](const char* found, const char* put) {
        return [=, &folder](const QString& path) {
            const QString strings = folder.file(QStringLiteral("strings.xlsx"));
            craftWorkbook(tpl, strings, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("strings"),
                          QStringLiteral("1"));
            editParts(strings, path,
                      {{QStringLiteral("xl/sharedStrings.xml"), QLatin1String(found), QLatin1String(put)}});
        };
    };
    // edited replaces one text in one part of the template.
    const auto edited = [&](const char* part, const char* found, const char* put) {
        return [=](const QString& path) {
            editParts(tpl, path, {{QLatin1String(part), QLatin1String(found), QLatin1String(put)}});
        };
    };
    // chainAtSheet1 adds a formula-chain relationship whose target is Sheet1's own part.
    const auto chainAtSheet1 = [&](const QString& path) {
        editParts(tpl, path,
                  {{rels, QStringLiteral("</Relationships>"),
                    QStringLiteral(R"(<Relationship Id="rIdChain" Type="http://schemas.openxmlformats.org/)"
                                   R"(officeDocument/2006/relationships/calcChain" Target="worksheets/sheet1.xml"/>)"
                                   R"(</Relationships>)")}});
    };
    struct Case {
        const char* label;
        std::function<void(const QString& path)> make;
        int number;
    };
    // Duplicate attributes make a part not well-formed XML, so each such case has to be refused,
    // wherever the duplicate sits: in a cell written, in a row beyond the written cells, or in a
    // part other than the sheet. "a shared string" replaces a text with itself. It is a control
    // that still needs the table to exist, since editParts stops otherwise.
    const Case cases[] = {
        {"a cell in another row's element", holding(R"(<row r="2"><c r="B3"><v>1</v></c></row>)"), 0},
        {"an attribute given twice", holding(R"(<row r="2"><c r="B2" t="str" t="str"><v>x</v></c></row>)"),
         vberr::PathFileAccessError},
        {"an attribute given twice beyond the cells written",
         holding(R"(<row r="2"><c r="A2"><v>1</v></c></row><row r="9" ht="20" ht="20"/>)"),
         vberr::PathFileAccessError},
        {"Sheet1's part the styles", sheet1At("styles.xml"), vberr::PathFileAccessError},
        {"Sheet1's part the document properties", sheet1At("../docProps/core.xml"), vberr::PathFileAccessError},
        {"Sheet1's part the formula chain", sheet1At("calcChain.xml"), vberr::PathFileAccessError},
        {"Sheet1's part a formula chain by its relationship", chainAtSheet1, vberr::PathFileAccessError},
        {"Sheet1's part the shared strings", sheet1AtStrings, vberr::PathFileAccessError},
        {"Sheet1's part the workbook", sheet1At("workbook.xml"), vberr::PathFileAccessError},
        {"Sheet1's part the workbook's relationships", sheet1At("_rels/workbook.xml.rels"),
         vberr::PathFileAccessError},
        {"Sheet1's part the content types", sheet1At("../[Content_Types].xml"), vberr::PathFileAccessError},
        {"Sheet1's part the application properties", sheet1At("../docProps/app.xml"), vberr::PathFileAccessError},
        {"the template as made", [&](const QString& path) { editParts(tpl, path, {}); }, 0},
        {"no document properties",
         [&](const QString& path) {
             // Removes the document properties, so the title set below has to create their part
             // and relationship.
             editParts(tpl, path,
                       withoutCoreProperties());
         },
         0},
        {"a shared string", withStrings("<t>first</t>", "<t>first</t>"), 0},
        {"a cell format naming its font twice",
         edited("xl/styles.xml", R"(fontId="1")", R"(fontId="1" fontId="1")"), vberr::PathFileAccessError},
        {"the workbook naming a sheet's number twice",
         edited("xl/workbook.xml", R"(sheetId="1")", R"(sheetId="1" sheetId="1")"), vberr::PathFileAccessError},
        {"a shared string naming an attribute twice",
         withStrings("<t>first</t>", R"(<t xml:space="preserve" xml:space="preserve">first</t>)"),
         vberr::PathFileAccessError},
        {"the workbook's relationships naming a target twice",
         edited("xl/_rels/workbook.xml.rels", R"(Target="styles.xml")", R"(Target="styles.xml" Target="styles.xml")"),
         vberr::PathFileAccessError},
        {"the package relationships naming an id twice", edited("_rels/.rels", R"(Id="rId3")", R"(Id="rId3" Id="rId3")"),
         vberr::PathFileAccessError},
        {"the content types naming a type twice",
         edited("[Content_Types].xml", R"(<Default Extension="xml")", R"(<Default Extension="xml" Extension="xml")"),
         vberr::PathFileAccessError},
        {"the document properties naming an attribute twice",
         edited("docProps/core.xml", R"(xsi:type="dcterms:W3CDTF")",
                R"(xsi:type="dcterms:W3CDTF" xsi:type="dcterms:W3CDTF")"),
         vberr::PathFileAccessError},
    };
    // Each written cell gets row × 10 + column, so C3 holds 33.
    const auto written = [](int row, int column) { return row * 10.0 + column; };
    const auto refOf = [](int row, int column) {
        return QStringLiteral("%1%2").arg(QChar(u'A' + column - 1)).arg(row).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
        const QString out = folder.file(QStringLiteral("out.xlsx"));
        // The output is removed first, so the existence check after a refusal concerns this case
        // alone.
        QFile::remove(out);
        c.make(crafted);
        const int number = errorNumberOf([&] {
            Workbook wb = Workbook::open(crafted);
            Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
            for (int r = 2; r <= 3; ++r) {
                for (int col = 1; col <= 3; ++col) {
                    ws.setNumber(r, col, written(r, col));
                }
            }
            ws.setBold(Range::cells(2, 1, 3, 3), true);
            ws.setBold(Range::cell(1, 1), true);
            wb.setTitle(QStringLiteral("Run 7"));
            wb.saveAs(out);
        });
        EXPECT_EQ(number, c.number);
        // A refusal has to leave no output file at all.
        if (number != 0) {
            EXPECT_FALSE(QFileInfo::exists(out));
            continue;
        }
        Worksheet back = Workbook::open(out).sheet(QStringLiteral("Sheet1"));
        const QJsonObject book = readWorkbook(out);
        EXPECT_EQ(book["title"].toString(), QStringLiteral("Run 7"));
        for (int r = 2; r <= 3; ++r) {
            for (int col = 1; col <= 3; ++col) {
                const std::string ref = refOf(r, col);
                double ours = std::numeric_limits<double>::quiet_NaN();
                // Reading back inside errorNumberOf keeps a throw from ending the test; ours then
                // stays NaN, which fails the next check too.
                EXPECT_EQ(errorNumberOf([&] { ours = back.value(r, col).number; }), 0) << ref;
                EXPECT_EQ(ours, written(r, col)) << ref;
                EXPECT_EQ(numberIn(book, "Sheet1", ref), written(r, col)) << ref;
                EXPECT_TRUE(cellOf(book, "Sheet1", ref.c_str())["bold"].toBool()) << ref;
            }
        }
        EXPECT_TRUE(cellOf(book, "Sheet1", "A1")["bold"].toBool());
    }
}

// Templates with elements nested far deeper than any workbook's, inside what
// the edits read, replace or remove. Each edit runs in a child with the stack
// this process has, so that a crash fails its row: it either fails with an
// error number, no file saved, or its value reads back after the save.
TEST(Workbook, DeeplyNestedTemplatesFailWithAnErrorNotACrash)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    // A1's cell markup as the edits search for it in Sheet1's part; editParts stops if the
    // template holds it otherwise.
    const char* a1 = R"(<c r="A1" s="1" t="inlineStr"><is><t>Heading</t></is></c>)";
    const auto nestedIn = [&](const QString& part, const char* found, const QString& put) {
        return [=](const QString& path) { editParts(tpl, path, {{part, QLatin1String(found), put}}); };
    };
    // Puts depth nested elements after A1's text inside <is>. With repeated set, it also adds a
    // second A1 reading "Again" after it. As in the disordered-sheet test, the later of two copies
    // of a cell is the one read.
    const auto a1Nested = [&](int depth, bool repeated) {
        QString cell = QStringLiteral(R"(<c r="A1" s="1" t="inlineStr"><is><t>Heading</t>{nest %1}</is></c>)").arg(depth);
        if (repeated) {
            cell += QStringLiteral(R"(<c r="A1" s="1" t="inlineStr"><is><t>Again</t></is></c>)");
        }
        return nestedIn(sheet1, a1, cell);
    };
    // A template maker, the number every edit of that template has to end with, and A1's text as
    // read right after opening.
    struct Template {
        const char* label;
        std::function<void(const QString& path)> make;
        int number;
        QString a1 = QStringLiteral("Heading"); // A1 as read when it opens
    };
    // Nesting 50 levels deep has to be accepted. Depths of 200,000 and 1,000,000 have to be
    // refused with PathFileAccessError, whether they sit in A1, in the relationships, in the
    // content types, in a column, in a merge or in the styles. The depth must never take the
    // process's stack.
    const Template templates[] = {
        {"the template as made", [&](const QString& path) { editParts(tpl, path, {}); }, 0},
        {"A1 nested 50 deep", a1Nested(50, false), 0},
        {"A1 nested 50 deep, then repeated", a1Nested(50, true), 0, QStringLiteral("Again")},
        {"A1 nested 200,000 deep", a1Nested(200000, false), vberr::PathFileAccessError},
        {"A1 nested 200,000 deep, then repeated", a1Nested(200000, true), vberr::PathFileAccessError},
        {"A1 nested 1,000,000 deep", a1Nested(1000000, false), vberr::PathFileAccessError},
        {"A1 nested 1,000,000 deep, then repeated", a1Nested(1000000, true), vberr::PathFileAccessError},
        {"a formula-chain relationship 200,000 deep",
         nestedIn(QStringLiteral("xl/_rels/workbook.xml.rels"), "</Relationships>",
                  QStringLiteral(R"(<Relationship Id="rIdChain" Type="http://schemas.openxmlformats.org/)"
                                 R"(officeDocument/2006/relationships/calcChain" Target="calcChain.xml">)"
                                 R"({nest 200000}</Relationship></Relationships>)")),
         vberr::PathFileAccessError},
        {"the formula chain's content type 200,000 deep",
         nestedIn(QStringLiteral("[Content_Types].xml"), R"(calcChain+xml"/>)",
                  QStringLiteral(R"(calcChain+xml">{nest 200000}</Override>)")),
         vberr::PathFileAccessError},
        {"a column 200,000 deep",
         nestedIn(sheet1, "<sheetData>",
                  QStringLiteral(R"(<cols><col min="1" max="1" width="12" customWidth="1">{nest 200000}</col>)"
                                 R"(</cols><sheetData>)")),
         vberr::PathFileAccessError},
        {"a merged range 200,000 deep",
         nestedIn(sheet1, "</sheetData>",
                  QStringLiteral(R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:B1">{nest 200000})"
                                 R"(</mergeCell></mergeCells>)")),
         vberr::PathFileAccessError},
        {"a font's bold element 200,000 deep",
         nestedIn(QStringLiteral("xl/styles.xml"), R"(<b val="1"/>)", QStringLiteral(R"(<b val="1">{nest 200000}</b>)")),
         vberr::PathFileAccessError},
    };
    // Each edit of A1 or its column, and how its saved workbook reads back.
    struct Edit {
        const char* label;
        // The change made to Sheet1 before the save.
        std::function<void(Worksheet& ws)> apply;
        // Reads the saved copy back as text, to compare with wanted or with A1's template text.
        std::function<QString(Worksheet& back)> readBack;
        QString wanted{}; // empty: A1 as the template holds it
    };
    // Reads A1's text, for edits that have to leave A1 as it was.
    const auto a1Text = [](Worksheet& back) { return back.value(1, 1).text; };
    // The edits read A1, write text or a number into it, widen its column, merge it, and make it
    // bold and then plain again, so every path through A1's cell and column meets the deep
    // nesting.
    const Edit edits[] = {
        {"A1 read", [](Worksheet& ws) { ws.value(1, 1); }, a1Text},
        {"a text into A1", [](Worksheet& ws) { ws.setText(1, 1, QStringLiteral("written")); }, a1Text,
         QStringLiteral("written")},
        {"a number into A1", [](Worksheet& ws) { ws.setNumber(1, 1, 42.5); },
         [](Worksheet& back) { return QString::number(back.value(1, 1).number); }, QStringLiteral("42.5")},
        {"the width of A", [](Worksheet& ws) { ws.setColumnWidth(Range::columns(1, 1), 20.0); },
         [](Worksheet& back) { return QString::number(back.columnWidth(1)); }, QStringLiteral("20")},
        {"A1:C1 merged", [](Worksheet& ws) { ws.merge(Range::cells(1, 1, 1, 3)); }, a1Text},
        {"A1 made bold and plain again",
         [](Worksheet& ws) {
             ws.setBold(Range::cell(1, 1), true);
             ws.setBold(Range::cell(1, 1), false);
         },
         a1Text},
    };
    // The crafted file is rebuilt once per template and opened afresh by every edit in its own
    // child.
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Template& t : templates) {
        t.make(crafted);
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(t.label) + " / " + e.label);
            // Removing the saved file before each edit tells a refused or crashed run apart from a
            // leftover of the previous edit.
            QFile::remove(saved);
            // The child records what it saw as named strings; a crash leaves finished false, and
            // the signal appears in place of the keys.
            const ChildResult run = runInChild([&](ChildResult& out) {
                try {
                    Workbook wb = Workbook::open(crafted);
                    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
                    // A1 is read before the edit, so the template's own text is checked on every
                    // edit, and the refused templates can already fail here.
                    out.set(QStringLiteral("a1"), ws.value(1, 1).text);
                    e.apply(ws);
                    wb.saveAs(saved);
                    Worksheet back = Workbook::open(saved).sheet(QStringLiteral("Sheet1"));
                    out.set(QStringLiteral("back"), e.readBack(back));
                    out.set(QStringLiteral("number"), QStringLiteral("0"));
                } catch (const VbException& x) {
                    out.set(QStringLiteral("number"), QString::number(x.error().number));
                }
            });
            EXPECT_TRUE(run.finished) << "signal " << run["signal"].toStdString();
            // Every edit of one template has to end with that template's number, whatever the
            // edit.
            EXPECT_EQ(run["number"], QString::number(t.number));
            if (!run.finished || t.number != 0) {
                EXPECT_FALSE(QFileInfo::exists(saved));
                continue;
            }
            EXPECT_EQ(run["a1"], t.a1);
            // An edit with an empty wanted has to leave A1 as the template held it.
            EXPECT_EQ(run["back"], e.wanted.isEmpty() ? t.a1 : e.wanted);
        }
        // saved now holds the file of the last edit, bold and then plain again, since each edit
        // overwrote it.
        if (t.number == 0) {
            // The last edit's file as another reader takes it: A1 merged over
            // nothing, plain again.
            const QJsonObject book = readWorkbook(saved);
            EXPECT_FALSE(cellOf(book, "Sheet1", "A1")["bold"].toBool());
            EXPECT_EQ(cellOf(book, "Sheet1", "A1")["v"].toArray()[1].toString(), t.a1);
        }
    }
}

namespace {

// Relationship type of a formula chain, used to add chain relationships that point at various
// parts.
const char* const kChainType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";

// The template with a shared-string table: A1 of Sheet1 its first string
// ("first"), 1 in C1.
QString makeStringsTemplate(const TempFolder& folder, const QString& tpl, const QString& name)
{
    // Built in the test's folder under `name`, so it sits beside the plain template that it is
    // made from.
    const QString path = folder.file(name);
    craftWorkbook(tpl, path, QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("strings"), QStringLiteral("1"));
    return path;
}

// Writes `to` as `from` with the elements of the named parts under a prefix
// instead of the default namespace: "x" for the spreadsheet's, "p" for the
// relationships' and "ct" for the content types'.
void prefixParts(const QString& from, const QString& to, const QStringList& parts)
{
    // ElementTree rewrites each named part using the registered prefixes. The script stops if a
    // default namespace declaration remains, so every named part comes out wholly prefixed. The
    // "r" prefix keeps relationship-id attributes named in the workbook part, and parts not named
    // are copied unchanged.
    runPython(QStringLiteral(R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
src, dst, parts = sys.argv[1], sys.argv[2], sys.argv[3:]
ET.register_namespace("x", "http://schemas.openxmlformats.org/spreadsheetml/2006/main")
ET.register_namespace("r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
ET.register_namespace("p", "http://schemas.openxmlformats.org/package/2006/relationships")
ET.register_namespace("ct", "http://schemas.openxmlformats.org/package/2006/content-types")
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename in parts:
            data = ET.tostring(ET.fromstring(data), encoding="UTF-8", xml_declaration=True)
            if b"xmlns=" in data:
                sys.exit("not prefixed: " + item.filename)
        zout.writestr(item, data)
)PY"),
              QStringList{from, to} + parts);
}

// What the exports do to Sheet1 of a template: numbers in A2:C3, a text in
// A4 made bold and larger, a width for column B, A5:C5 merged and centred, a
// height for row 4, a number format for C3, and the title.
void exportEdits(Workbook& wb, Worksheet& ws)
{
    // Values row × 10 + column, for example 32 in B3, the same rule expectExportEdits checks.
    for (int r = 2; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            ws.setNumber(r, c, r * 10.0 + c);
        }
    }
    // The text is set before its bold and size, so both styles apply to a cell that already
    // exists.
    ws.setText(4, 1, QStringLiteral("Specimen 1"));
    ws.setBold(Range::cell(4, 1), true);
    ws.setFontSize(Range::cell(4, 1), 14);
    ws.setColumnWidth(Range::columns(2, 2), 20);
    ws.setRowHeight(Range::rows(4, 4), 24);
    // A5:C5 is merged, and then the merge's first cell is centred.
    ws.merge(Range::cells(5, 1, 5, 3));
    ws.setHorizontalAlignment(Range::cell(5, 1), Alignment::Center);
    ws.setNumberFormat(Range::cell(3, 3), QStringLiteral("0.000"));
    wb.setTitle(QStringLiteral("Run 7"));
}

// The column width openpyxl reads for `column`; 0 when none is set.
double widthIn(const QJsonObject& book, const char* sheet, int column)
{
    // The first cols entry covering the column wins; 0 when no entry covers it.
    for (const QJsonValue& c : book["sheets"][QLatin1String(sheet)]["cols"].toArray()) {
        if (c["min"].toInt() <= column && column <= c["max"].toInt()) {
            return c["width"].toDouble();
        }
    }
    return 0.0;
}

// The exports' edits as openpyxl and our reader take the saved file, with
// every sheet of the template, A1 of Sheet1 as `a1` and A1 of Sheet3 as made.
void expectExportEdits(const QString& saved, const QString& a1)
{
    const QJsonObject book = readWorkbook(saved);
    EXPECT_EQ(book["order"].toArray(), (QJsonArray{"Sheet1", "Sheet2", "Sheet3"}));
    for (int r = 2; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // Builds references for columns A to C only, the written block.
            const std::string ref = std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r);
            EXPECT_EQ(numberIn(book, "Sheet1", ref), r * 10.0 + c) << ref;
        }
    }
    // A1 has to hold the template's text as a shared string, untouched by the edits around it.
    EXPECT_EQ(cellOf(book, "Sheet1", "A1")["v"].toArray(), (QJsonArray{"s", a1}));
    EXPECT_EQ(cellOf(book, "Sheet1", "A4")["v"].toArray(), (QJsonArray{"s", "Specimen 1"}));
    EXPECT_TRUE(cellOf(book, "Sheet1", "A4")["bold"].toBool());
    EXPECT_EQ(cellOf(book, "Sheet1", "A4")["size"].toDouble(), 14.0);
    EXPECT_EQ(cellOf(book, "Sheet1", "A5")["h"].toString(), QStringLiteral("center"));
    EXPECT_EQ(cellOf(book, "Sheet1", "C3")["fmt"].toString(), QStringLiteral("0.000"));
    EXPECT_EQ(widthIn(book, "Sheet1", 2), 20.0);
    EXPECT_EQ(book["sheets"]["Sheet1"]["rows"]["4"].toDouble(), 24.0);
    EXPECT_TRUE(book["sheets"]["Sheet1"]["merges"].toArray().contains(QStringLiteral("A5:C5")));
    // Sheet3 stands for the sheets the edits never opened.
    EXPECT_EQ(cellOf(book, "Sheet3", "A1")["v"].toArray(), (QJsonArray{"s", "third"}));

    // The same checks through this project's reader; the sheet reads run inside errorNumberOf so a
    // refusal fails the expectation rather than ending the test.
    Workbook back = Workbook::open(saved);
    EXPECT_EQ(back.title(), QStringLiteral("Run 7"));
    EXPECT_EQ(errorNumberOf([&] {
                  Worksheet ws = back.sheet(QStringLiteral("Sheet1"));
                  EXPECT_EQ(ws.value(1, 1).text, a1);
                  EXPECT_EQ(ws.value(3, 2).number, 32.0);
                  EXPECT_EQ(ws.value(4, 1).text, QStringLiteral("Specimen 1"));
                  EXPECT_EQ(ws.columnWidth(2), 20.0);
                  EXPECT_EQ(ws.rowHeight(4), 24.0);
                  EXPECT_EQ(back.sheet(QStringLiteral("Sheet3")).value(1, 1).text, QStringLiteral("third"));
              }),
              0);
}

// Opens `crafted`, makes the exports' edits in Sheet1 and saves it as
// `saved`, failing with `number` (0 for none). False, with no file written,
// when it fails.
bool saveWithExportEdits(const QString& crafted, const QString& saved, int number)
{
    // The old output is removed, so its existence afterwards reflects this save alone.
    QFile::remove(saved);
    const int failed = errorNumberOf([&] {
        Workbook wb = Workbook::open(crafted);
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        exportEdits(wb, ws);
        wb.saveAs(saved);
    });
    EXPECT_EQ(failed, number);
    // A file has to exist exactly when the save worked, so a refusal leaves nothing behind.
    EXPECT_EQ(QFileInfo::exists(saved), failed == 0);
    return failed == 0;
}

} // namespace

// Templates whose relationships name one part for two roles, the templates
// as made as control. Each takes the exports' edits and is saved: it fails
// with 75 and writes no file, or every sheet, edit and shared text reads back
// with the properties in their one part.
TEST(Workbook, APartNamedForTwoRolesIsRefusedNotLost)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString strings = makeStringsTemplate(folder, tpl, QStringLiteral("strings.xlsx"));
    const QString workbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString packageRels = QStringLiteral("_rels/.rels");
    // chainAt adds a formula-chain relationship with the given target to `from`'s workbook
    // relationships.
    const auto chainAt = [&](const QString& from, const char* target) {
        return [=](const QString& path) {
            editParts(from, path,
                      {{workbookRels, QStringLiteral("</Relationships>"),
                        QStringLiteral(R"(<Relationship Id="rIdChain" Type="%1" Target="%2"/></Relationships>)")
                            .arg(QLatin1String(kChainType), QLatin1String(target))}});
        };
    };
    // propertiesAt points the package's document-properties relationship at another part.
    const auto propertiesAt = [&](const QString& from, const char* target) {
        return [=](const QString& path) {
            editParts(from, path,
                      {{packageRels, QStringLiteral(R"(Target="docProps/core.xml")"),
                        QStringLiteral(R"(Target="%1")").arg(QLatin1String(target))}});
        };
    };
    struct Case {
        const char* label;
        std::function<void(const QString& path)> make;
        int number;
        QString a1 = QStringLiteral("Heading");
        // The part where the saved title has to be found; only its relationship, override and
        // bytes are checked for it.
        const char* propertiesPart = "docProps/core.xml";
        // Extra checks on the saved file; the default does nothing.
        std::function<void(const QString& saved)> alsoSaved = [](const QString&) {};
    };
    // Two sheets that share one part are accepted. A formula chain or the document properties that
    // share a part with anything else are refused. When the properties' relationship names a part
    // the archive lacks, the save writes the properties there, so the relationship and the content
    // type both go on naming props.xml.
    const Case cases[] = {
        {"the template as made", [&](const QString& path) { editParts(tpl, path, {}); }, 0},
        {"with a shared-string table", [&](const QString& path) { editParts(strings, path, {}); }, 0,
         QStringLiteral("first")},
        {"Sheet2 naming Sheet1's part",
         [&](const QString& path) {
             // Sheet2's relationship is made to name Sheet1's part.
             editParts(tpl, path,
                       {{workbookRels, QStringLiteral(R"(Target="/xl/worksheets/sheet2.xml")"),
                         QStringLiteral(R"(Target="/xl/worksheets/sheet1.xml")")}});
         },
         0, QStringLiteral("Heading"), "docProps/core.xml",
         [](const QString& saved) {
             // Sheet2 reads the same part as Sheet1, so Sheet1's edits show in Sheet2 too: A4's
             // text and B3 = 32.
             EXPECT_EQ(cellOf(readWorkbook(saved), "Sheet2", "A4")["v"].toArray(), (QJsonArray{"s", "Specimen 1"}));
             EXPECT_EQ(Workbook::open(saved).sheet(QStringLiteral("Sheet2")).value(3, 2).number, 32.0);
         }},
        {"a formula chain naming the workbook part", chainAt(tpl, "workbook.xml"), vberr::PathFileAccessError},
        {"a formula chain naming the styles", chainAt(tpl, "styles.xml"), vberr::PathFileAccessError},
        {"a formula chain naming Sheet2", chainAt(tpl, "worksheets/sheet2.xml"), vberr::PathFileAccessError},
        {"a formula chain naming the shared strings", chainAt(strings, "sharedStrings.xml"),
         vberr::PathFileAccessError},
        {"a formula chain naming the theme", chainAt(tpl, "theme/theme1.xml"), vberr::PathFileAccessError},
        {"the properties naming the styles", propertiesAt(tpl, "xl/styles.xml"), vberr::PathFileAccessError},
        {"the properties naming the workbook part", propertiesAt(tpl, "xl/workbook.xml"),
         vberr::PathFileAccessError},
        {"the properties naming the shared strings", propertiesAt(strings, "xl/sharedStrings.xml"),
         vberr::PathFileAccessError},
        {"the properties naming the theme", propertiesAt(tpl, "xl/theme/theme1.xml"), vberr::PathFileAccessError},
        {"the properties naming a missing part",
         [&](const QString& path) {
             // The part is dropped while its relationship and override are renamed together, so
             // the package stays consistent about a part that is simply absent.
             editParts(tpl, path,
                       {{QStringLiteral("docProps/core.xml"), {}, {}},
                        {packageRels, QStringLiteral(R"(Target="docProps/core.xml")"),
                         QStringLiteral(R"(Target="docProps/props.xml")")},
                        {QStringLiteral("[Content_Types].xml"), QStringLiteral(R"(PartName="/docProps/core.xml")"),
                         QStringLiteral(R"(PartName="/docProps/props.xml")")}});
         },
         0, QStringLiteral("Heading"), "docProps/props.xml"},
    };
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(crafted);
        // A refusal, and the absence of a file, were checked inside saveWithExportEdits; only
        // saved files go on to the read-back.
        if (!saveWithExportEdits(crafted, saved, c.number)) {
            continue;
        }
        expectExportEdits(saved, c.a1);
        // The properties in the part their one relationship names.
        const QByteArray rels = zipEntry(saved, "_rels/.rels");
        // One core-properties relationship, one relationship targeting the properties part, one
        // content-type override for it and the title inside it: the save neither duplicated nor
        // moved the properties.
        EXPECT_EQ(rels.count("core-properties"), 1) << rels.toStdString();
        EXPECT_EQ(rels.count(QByteArray(QByteArray("Target=\"") + c.propertiesPart + '"')), 1) << rels.toStdString();
        EXPECT_EQ(zipEntry(saved, "[Content_Types].xml").count(QByteArray(QByteArray("\"/") + c.propertiesPart + '"')), 1);
        EXPECT_NE(zipEntry(saved, c.propertiesPart).indexOf("<dc:title>Run 7</dc:title>"), -1);
        // The title is checked through readWorkbook only when the properties sit in their usual
        // part.
        if (std::strcmp(c.propertiesPart, "docProps/core.xml") == 0) {
            EXPECT_EQ(readWorkbook(saved)["title"].toString(), QStringLiteral("Run 7"));
        }
        c.alsoSaved(saved);
    }
}

// Templates whose spreadsheet parts put their elements under a prefix take
// every edit into that namespace: other programs read them all, and so do we.
TEST(Workbook, PrefixedTemplatesTakeEveryEdit)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString strings = makeStringsTemplate(folder, tpl, QStringLiteral("strings.xlsx"));
    // A column and a merged range already there, for the edits to join.
    const QString base = folder.file(QStringLiteral("base.xlsx"));
    // Sheet1 gets a width for E and a merge of E7:F7, so the export's width for B and merge of
    // A5:C5 have to join these lists rather than start second ones.
    editParts(strings, base,
              {{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("<sheetData>"),
                QStringLiteral(R"(<cols><col min="5" max="5" width="30" customWidth="1"/></cols><sheetData>)")},
               {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("</sheetData>"),
                QStringLiteral(R"(</sheetData><mergeCells count="1"><mergeCell ref="E7:F7"/></mergeCells>)")}});
    const QStringList sheets{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
                             QStringLiteral("xl/worksheets/sheet3.xml")};
    struct Case {
        const char* label;
        QStringList prefixed;
    };
    // The cases run from no prefix at all, through Sheet1 alone, to every spreadsheet part the
    // edits write.
    const Case cases[] = {
        {"no part prefixed", {}},
        {"the sheet alone prefixed", {sheets[0]}},
        {"the workbook, sheets, styles and shared strings prefixed",
         sheets + QStringList{QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/styles.xml"),
                              QStringLiteral("xl/sharedStrings.xml")}},
    };
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(saved);
        // With an empty list prefixParts copies base unchanged.
        prefixParts(base, crafted, c.prefixed);
        EXPECT_EQ(errorNumberOf([&] {
                      Workbook wb = Workbook::open(crafted);
                      Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
                      // Reading before editing checks that prefixed parts are understood: A1 is
                      // the shared string "first", and C1 is the number 1.
                      EXPECT_EQ(ws.value(1, 1).text, QStringLiteral("first"));
                      EXPECT_EQ(ws.value(1, 3).number, 1.0);
                      EXPECT_EQ(wb.sheet(QStringLiteral("Sheet3")).value(1, 1).text, QStringLiteral("third"));
                      exportEdits(wb, ws);
                      // C1 turns from a number into text, which adds a shared string to a table
                      // that may be prefixed.
                      ws.setText(1, 3, QStringLiteral("over C1"));
                      wb.saveAs(saved);
                  }),
                  0);
        expectExportEdits(saved, QStringLiteral("first"));
        const QJsonObject book = readWorkbook(saved);
        EXPECT_EQ(cellOf(book, "Sheet1", "C1")["v"].toArray(), (QJsonArray{"s", "over C1"}));
        EXPECT_EQ(widthIn(book, "Sheet1", 5), 30.0);
        // The saved list holds the new merge and the kept one, in that order.
        EXPECT_EQ(book["sheets"]["Sheet1"]["merges"].toArray(), (QJsonArray{"A5:C5", "E7:F7"}));
        // Nothing added outside the part's namespace.
        for (const QString& part : c.prefixed) {
            const QByteArray xml = zipEntry(saved, part.toUtf8().constData());
            // A default namespace declaration would put unprefixed elements in the part's
            // namespace beside the prefixed ones.
            EXPECT_EQ(xml.indexOf("xmlns=\""), -1) << part.toStdString();
            // Matches a start tag without a prefix, letters followed by a blank, slash or ">";
            // "<?xml" and end tags do not match, and "<x:row" fails at the colon.
            EXPECT_EQ(QRegularExpression(QStringLiteral("<[a-zA-Z]+[ />]")).match(QString::fromUtf8(xml)).hasMatch(),
                      false)
                << part.toStdString();
        }
    }
}

namespace {

// The parts of a workbook that a namespace-aware parser refuses, each with
// its reason.
QJsonArray unreadableParts(const QString& path)
{
    // Parses every .xml and .rels entry with ElementTree, which rejects unbound prefixes and
    // duplicate attributes among other errors. It returns "name: reason" for each entry that
    // fails, so an empty array means every part parses.
    return QJsonDocument::fromJson(runPython(QStringLiteral(R"PY(
import json, sys, zipfile, xml.etree.ElementTree as ET
bad = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if name.endswith((".xml", ".rels")):
            try:
                ET.fromstring(z.read(name))
            except ET.ParseError as e:
                bad.append(name + ": " + str(e))
print(json.dumps(bad))
)PY"),
                                                    {path}))
        .array();
}

// The elements a path finds in a part (ElementTree's syntax; the prefixes
// m: the spreadsheet, f: "urn:example:foreign", p: relationships, ct: content
// types), each as its name, attributes, text and children, as a
// namespace-aware parser reads them.
QJsonArray elementsAt(const QString& path, const QString& part, const QString& where)
{
    // Each element comes back as its tag in {uri}local form, its sorted attribute pairs, its text
    // or "", and its children in the same form. Namespaced attributes keep their URI, and two
    // reads of the same element compare equal. The path is evaluated from the part's root with the
    // prefixes listed above.
    return QJsonDocument::fromJson(runPython(QStringLiteral(R"PY(
import json, sys, zipfile, xml.etree.ElementTree as ET
ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main", "f": "urn:example:foreign",
      "p": "http://schemas.openxmlformats.org/package/2006/relationships",
      "ct": "http://schemas.openxmlformats.org/package/2006/content-types"}
def tree(e):
    return [e.tag, sorted(e.attrib.items()), e.text or "", [tree(c) for c in e]]
with zipfile.ZipFile(sys.argv[1]) as z:
    root = ET.fromstring(z.read(sys.argv[2]))
print(json.dumps([tree(e) for e in root.findall(sys.argv[3], ns)]))
)PY"),
                                                    {path, part, where}))
        .array();
}

// The namespace of the foreign elements in the cases below.
constexpr const char* kForeign = "urn:example:foreign";

} // namespace

// Templates whose parts hold elements of other namespaces under our names,
// prefixes declared below the document element, or prefixed relationships
// and content types. Each takes the exports' edits in Sheet1 and is saved:
// it fails with an error number and writes no file, or every part of the
// saved file parses in a namespace-aware reader, every edit reads back and
// the foreign elements are as they were.
TEST(Workbook, ElementsAreOursOnlyInOurNamespace)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString styles = QStringLiteral("xl/styles.xml");
    const QString workbook = QStringLiteral("xl/workbook.xml");
    const QString workbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QString packageRels = QStringLiteral("_rels/.rels");
    const QString types = QStringLiteral("[Content_Types].xml");
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // edited gives a maker that applies the edits to the template.
    const auto edited = [&](std::vector<PartEdit> edits) {
        return [=](const QString& path) { editParts(tpl, path, edits); };
    };
    // A foreign element put before `found` in a part.
    const auto foreignBefore = [&](const QString& part, const QString& found, const QString& element) {
        return edited({{part, found, element + found}});
    };
    // foreignStyles fills the foreign namespace into put's %1 and replaces found in the styles
    // part with it.
    const auto foreignStyles = [&](const char* found, const char* put) {
        return edited({{styles, QLatin1String(found), QString::fromLatin1(put).arg(QLatin1String(kForeign))}});
    };
    // number is what the export's save has to end with, untouched lists the parts and paths of
    // foreign elements to compare before and after, and alsoSaved receives both files.
    struct Case {
        const char* label;
        std::function<void(const QString& path)> make;
        int number = 0;
        // Foreign elements that must be as they were: part and path.
        std::vector<std::pair<QString, QString>> untouched = {};
        std::function<void(const QString& crafted, const QString& saved)> alsoSaved = [](const QString&,
                                                                                          const QString&) {};
    };
    // The template as made, a workbook written by openpyxl and one with every spreadsheet part
    // prefixed serve as controls. The remaining cases put our elements under prefixes declared
    // inside the sheet. They also set elements of another namespace where ours go, put foreign
    // entries in the style lists, and add a foreign sheet list or sheet id to the workbook part.
    // Last come prefixed relationships and content types.
    const Case cases[] = {
        {"the template as made", edited({})},
        {"a workbook made by openpyxl",
         [](const QString& path) {
             // openpyxl's own output is a control laid out differently from the template.
             runPython(QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "Sheet1"
wb.create_sheet("Sheet2"); wb.create_sheet("Sheet3")
wb["Sheet1"]["A1"] = "Heading"
wb["Sheet3"]["A1"] = "third"
wb.save(sys.argv[1])
)PY"),
                       {path});
         }},
        {"every spreadsheet part prefixed",
         [&](const QString& path) {
             // Every spreadsheet part is rewritten under the x prefix, so each edit has to be
             // written in that prefix too.
             prefixParts(tpl, path,
                         {sheet1, QStringLiteral("xl/worksheets/sheet2.xml"),
                          QStringLiteral("xl/worksheets/sheet3.xml"), workbook, styles});
         }},
        {"cells of row 4 inside row 1, their prefix declared on that row",
         edited({{sheet1, QStringLiteral(R"(<row r="1">)"),
                  QStringLiteral(R"(<row r="1" xmlns:y="%1"><y:c r="A4"><y:v>44</y:v></y:c>)"
                                 R"(<y:c r="E4" t="inlineStr"><y:is><y:t>moved</y:t></y:is></y:c>)")
                      .arg(main)}}),
         0,
         {},
         [](const QString& crafted, const QString& saved) {
             // A4 and E4 sit inside row 1's element with y bound to our namespace, so they are our
             // cells, and their addresses place them in row 4. The export's edits leave E4 as
             // "moved".
             EXPECT_EQ(cellOf(readWorkbook(saved), "Sheet1", "E4")["v"].toArray(), (QJsonArray{"s", "moved"}));
             // Taken and saved without an edit, the cells keep their values.
             const QString plain = crafted + QStringLiteral(".plain.xlsx");
             // Saved without any edit, the moved cells have to keep their values and every part
             // has to parse.
             EXPECT_EQ(errorNumberOf([&] {
                           Workbook wb = Workbook::open(crafted);
                           EXPECT_EQ(wb.sheet(QStringLiteral("Sheet1")).value(4, 1).number, 44.0);
                           wb.saveAs(plain);
                       }),
                       0);
             EXPECT_EQ(unreadableParts(plain), QJsonArray());
             const QJsonObject book = readWorkbook(plain);
             EXPECT_EQ(numberIn(book, "Sheet1", "A4"), 44.0);
             EXPECT_EQ(cellOf(book, "Sheet1", "E4")["v"].toArray(), (QJsonArray{"s", "moved"}));
         }},
        // The repeated row binds the prefix the first one gives our namespace
        // to another.
        {"a repeated row whose attribute's prefix is declared on it",
         edited({{sheet1, QStringLiteral(R"(<row r="1">)"),
                  QStringLiteral(R"(<row r="1" xmlns:y="%1"><y:c r="G1"><y:v>5</y:v></y:c>)").arg(main)},
                 {sheet1, QStringLiteral("</sheetData>"),
                  QStringLiteral(
                      R"(<row r="1" xmlns:y="urn:example:q" y:mark="7"><c r="F1"><v>6</v></c></row></sheetData>)")}}),
         0,
         {},
         [](const QString&, const QString& saved) {
             // Row 1's two elements merge on the save: G1 from the first and F1 from the second
             // both read back.
             EXPECT_EQ(numberIn(readWorkbook(saved), "Sheet1", "F1"), 6.0);
             EXPECT_EQ(numberIn(readWorkbook(saved), "Sheet1", "G1"), 5.0);
             // The saved sheet has a single row 1, found through our namespace.
             const QJsonArray row = elementsAt(saved, QStringLiteral("xl/worksheets/sheet1.xml"),
                                               QStringLiteral("m:sheetData/m:row[@r='1']"));
             ASSERT_EQ(row.size(), 1);
             // The second element rebound y to another namespace, so its y:mark is foreign and has
             // to keep that namespace after the merge.
             EXPECT_TRUE(row[0][1].toArray().contains(QJsonArray{"{urn:example:q}mark", "7"}));
         }},
        {"a sheetData of another namespace under a prefix",
         foreignBefore(sheet1, QStringLiteral("<sheetData>"),
                       QStringLiteral(R"(<f:sheetData xmlns:f="%1"><f:row r="2"><f:c r="A2"><f:v>99</f:v></f:c>)"
                                      R"(</f:row></f:sheetData>)")
                           .arg(QLatin1String(kForeign))),
         0,
         {{sheet1, QStringLiteral("f:sheetData")}}},
        {"a sheetData of another default namespace",
         foreignBefore(sheet1, QStringLiteral("<sheetData>"),
                       QStringLiteral(R"(<sheetData xmlns="%1"><row r="2"><c r="A2"><v>99</v></c></row></sheetData>)")
                           .arg(QLatin1String(kForeign))),
         0,
         {{sheet1, QStringLiteral("f:sheetData")}}},
        {"a row of another namespace where row 2 goes",
         foreignBefore(sheet1, QStringLiteral(R"(<row r="2">)"),
                       QStringLiteral(R"(<f:row xmlns:f="%1" r="2"><f:c r="A2"><f:v>99</f:v></f:c></f:row>)")
                           .arg(QLatin1String(kForeign))),
         0,
         {{sheet1, QStringLiteral("m:sheetData/f:row")}}},
        {"cols and mergeCells of another namespace",
         edited({{sheet1, QStringLiteral("<sheetData>"),
                  QStringLiteral(R"(<f:cols xmlns:f="%1"><f:col min="2" max="2" width="5"/></f:cols><sheetData>)")
                      .arg(QLatin1String(kForeign))},
                 {sheet1, QStringLiteral("</sheetData>"),
                  QStringLiteral(R"(</sheetData><f:mergeCells xmlns:f="%1" count="1"><f:mergeCell ref="A5:B5"/>)"
                                 R"(</f:mergeCells>)")
                      .arg(QLatin1String(kForeign))}}),
         0,
         {{sheet1, QStringLiteral("f:cols")}, {sheet1, QStringLiteral("f:mergeCells")}}},
        // Styles are numbered by their place in the lists: an element of
        // another namespace named as a list or within one is refused.
        {"fonts of another namespace beside ours",
         foreignStyles(R"(<fonts count="2">)", R"(<f:fonts xmlns:f="%1"><f:font/></f:fonts><fonts count="2">)"),
         vberr::PathFileAccessError},
        {"a font of another namespace among ours",
         foreignStyles(R"(<fonts count="2">)", R"(<fonts count="2"><f:font xmlns:f="%1"><f:b val="1"/></f:font>)"),
         vberr::PathFileAccessError},
        {"cell formats of another namespace beside ours",
         foreignStyles(R"(</cellXfs>)", R"(</cellXfs><f:cellXfs xmlns:f="%1"><f:xf fontId="0"/></f:cellXfs>)"),
         vberr::PathFileAccessError},
        {"a cell format of another namespace among ours",
         foreignStyles(R"(<cellXfs count="3">)", R"(<cellXfs count="3"><f:xf xmlns:f="%1" fontId="1"/>)"),
         vberr::PathFileAccessError},
        {"a number format of another namespace among ours",
         foreignStyles(R"(<numFmts count="0"/>)",
                       R"(<numFmts count="1"><f:numFmt xmlns:f="%1" numFmtId="164" formatCode="0.0"/></numFmts>)"),
         vberr::PathFileAccessError},
        {"another element of another namespace in the styles",
         foreignBefore(styles, QStringLiteral(R"(<fonts count="2">)"),
                       QStringLiteral(R"(<f:font xmlns:f="%1"><f:b val="1"/></f:font>)").arg(QLatin1String(kForeign))),
         0,
         {{styles, QStringLiteral("f:font")}}},
        {"a sheet list of another namespace naming Sheet2's part Sheet1",
         foreignBefore(workbook, QStringLiteral("<sheets>"),
                       QStringLiteral(R"(<f:sheets xmlns:f="%1"><f:sheet xmlns:r="%2" name="Sheet1" sheetId="9" )"
                                      R"(r:id="rId2"/></f:sheets>)")
                           .arg(QLatin1String(kForeign),
                                QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"))),
         0,
         {{workbook, QStringLiteral("f:sheets")}}},
        {"a sheet entry with an id of another namespace",
         edited({{workbook, QStringLiteral(R"(<sheet xmlns:r)"),
                  QStringLiteral(R"(<sheet xmlns:f="%1" f:id="rId2" xmlns:r)").arg(QLatin1String(kForeign))}})},
        {"both relationships parts prefixed",
         [&](const QString& path) { prefixParts(tpl, path, {packageRels, workbookRels}); }},
        {"prefixed workbook relationships with a formula chain naming a sheet",
         [&](const QString& path) {
             // The chain relationship is added while the relationships are still unprefixed, and
             // then the part is prefixed, so the refusal has to see through the prefix.
             const QString chained = path + QStringLiteral(".chained.xlsx");
             editParts(tpl, chained,
                       {{workbookRels, QStringLiteral("</Relationships>"),
                         QStringLiteral(R"(<Relationship Id="rIdChain" Type="%1" Target="worksheets/sheet2.xml"/>)"
                                        R"(</Relationships>)")
                             .arg(QLatin1String(kChainType))}});
             prefixParts(chained, path, {workbookRels});
         },
         vberr::PathFileAccessError},
        {"prefixed content types and relationships, a formula chain and no document properties",
         [&](const QString& path) {
             // Document properties are removed first, so the save has to add their relationship
             // and content type inside parts that now use prefixes.
             const QString bare = path + QStringLiteral(".bare.xlsx");
             editParts(tpl, bare,
                       withoutCoreProperties());
             prefixParts(bare, path, {types, packageRels, workbookRels});
         },
         0,
         {},
         [&](const QString&, const QString& saved) {
             // The properties' relationship added once, in the namespace.
             const QString rel = QStringLiteral("{http://schemas.openxmlformats.org/package/2006/relationships}");
             // Counts core-properties relationships, and every relationship has to keep the
             // relationships namespace.
             int core = 0;
             for (const QJsonValue& entry : elementsAt(saved, packageRels, QStringLiteral("*"))) {
                 EXPECT_EQ(entry[0].toString(), rel + QStringLiteral("Relationship"));
                 core += entry[1].toArray().contains(
                     QJsonArray{"Type", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                        "core-properties"});
             }
             EXPECT_EQ(core, 1);
             // The content types' root and each of its entries have to stay in the content-types
             // namespace.
             const QString ct = QStringLiteral("{http://schemas.openxmlformats.org/package/2006/content-types}");
             const QJsonArray root = elementsAt(saved, types, QStringLiteral("."));
             ASSERT_EQ(root.size(), 1);
             EXPECT_TRUE(root[0][0].toString().startsWith(ct));
             QStringList names;
             for (const QJsonValue& entry : root[0][3].toArray()) {
                 EXPECT_TRUE(entry[0].toString().startsWith(ct)) << entry[0].toString().toStdString();
                 for (const QJsonValue& attribute : entry[1].toArray()) {
                     // Part names are gathered lower-cased, so entries that differ only in case
                     // count as duplicates in the set comparison below.
                     if (attribute[0] == QStringLiteral("PartName")) {
                         names << attribute[1].toString().toLower();
                     }
                 }
             }
             EXPECT_EQ(names.count(QStringLiteral("/docprops/core.xml")), 1) << names.join(u' ').toStdString();
             EXPECT_FALSE(names.contains(QStringLiteral("/xl/calcchain.xml")));
             EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
             // The chain part is gone, as is its content-type entry.
             EXPECT_EQ(zipEntry(saved, "xl/calcChain.xml"), QByteArray("<missing>"));
         }},
    };
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(crafted);
        // Foreign fonts, cell formats or number formats in or beside our style lists end here, as
        // does a formula chain naming a sheet, each with PathFileAccessError and no file.
        if (!saveWithExportEdits(crafted, saved, c.number)) {
            continue;
        }
        // Every part of the saved file has to parse in a namespace-aware reader.
        EXPECT_EQ(unreadableParts(saved), QJsonArray());
        expectExportEdits(saved, QStringLiteral("Heading"));
        EXPECT_EQ(readWorkbook(saved)["title"].toString(), QStringLiteral("Run 7"));
        for (const auto& [part, where] : c.untouched) {
            // The foreign elements have to come out exactly as they went in: sheetData, rows, cols
            // and mergeCells in the sheet, a font outside the style lists, and a sheet list in the
            // workbook part. The export's edits went into our own elements beside them. The f:
            // path also finds the default-namespace sheetData, whose URI is the same.
            const QJsonArray before = elementsAt(crafted, part, where);
            // A path that found nothing would compare two empty arrays, so the crafted file has to
            // hold the element first.
            EXPECT_FALSE(before.isEmpty()) << where.toStdString();
            EXPECT_EQ(elementsAt(saved, part, where), before) << where.toStdString();
        }
        c.alsoSaved(crafted, saved);
    }
}

namespace {

// element[1] holds sorted name and value pairs. A namespaced attribute's name carries its {uri},
// so a plain name matches only an attribute without a namespace. The result is empty when the
// attribute is absent.
QString attributeOf(const QJsonValue& element, const char* name)
{
    for (const QJsonValue& a : element[1].toArray()) {
        if (a[0] == QLatin1String(name)) {
            return a[1].toString();
        }
    }
    return {};
}

// Sheet1's rows and cells as a namespace-aware reader finds them, a row with
// the addresses of its cells ("2: B2 C2"), and its column ranges ("2-3").
QStringList rowsAndCells(const QString& path)
{
    // Rows come in document order, and a row without cells reads as "6:".
    QStringList out;
    for (const QJsonValue& row :
         elementsAt(path, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("m:sheetData/m:row"))) {
        QString line = attributeOf(row, "r") + u':';
        for (const QJsonValue& cell : row[3].toArray()) {
            line += u' ' + attributeOf(cell, "r");
        }
        out << line;
    }
    return out;
}

QStringList columnRanges(const QString& path)
{
    QStringList out;
    for (const QJsonValue& col :
         elementsAt(path, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("m:cols/m:col"))) {
        out << attributeOf(col, "min") + u'-' + attributeOf(col, "max");
    }
    return out;
}

} // namespace

// Templates whose styles are refused, the template as made as control. Every
// style operation is tried three times on a cell not yet made, a whole column
// and a whole row: refused with 75 each time, it leaves nothing it would have
// made. The workbook then takes a number and a column width and is saved, its
// styles part as stored.
TEST(Workbook, RefusedStylesStayRefusedAndLeaveNothingBehind)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString styles = QStringLiteral("xl/styles.xml");
    // Fills the foreign namespace into a markup template's %1.
    const auto foreign = [](const char* text) { return QString::fromLatin1(text).arg(QLatin1String(kForeign)); };
    struct Case {
        const char* label;
        std::vector<PartEdit> edits;
        int number;
    };
    // Each refused case takes away something a style index needs. It removes the styles part
    // through a renamed relationship type, renames the font or cell-format list, empties the
    // formats, or shifts positions inside a list with a foreign entry or a foreign list beside
    // ours.
    const Case cases[] = {
        {"the template as made", {}, 0},
        {"no styles part",
         {{QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral(R"(relationships/styles")"),
           QStringLiteral(R"(relationships/unknown")")}},
         vberr::PathFileAccessError},
        {"no fonts",
         {{styles, QStringLiteral(R"(<fonts count="2">)"), QStringLiteral(R"(<fontList count="2">)")},
          {styles, QStringLiteral("</fonts>"), QStringLiteral("</fontList>")}},
         vberr::PathFileAccessError},
        {"no cell formats",
         {{styles, QStringLiteral(R"(<cellXfs count="3">)"), QStringLiteral(R"(<xfList count="3">)")},
          {styles, QStringLiteral("</cellXfs>"), QStringLiteral("</xfList>")}},
         vberr::PathFileAccessError},
        {"an empty list of cell formats",
         {{styles, QStringLiteral(R"(<cellXfs count="3">)"),
           QStringLiteral(R"(<cellXfs count="0"/><xfList count="3">)")},
          {styles, QStringLiteral("</cellXfs>"), QStringLiteral("</xfList>")}},
         vberr::PathFileAccessError},
        {"a foreign entry among the cell formats",
         {{styles, QStringLiteral(R"(<cellXfs count="3">)"),
           foreign(R"(<cellXfs count="3"><f:xf xmlns:f="%1" fontId="1"/>)")}},
         vberr::PathFileAccessError},
        {"a foreign entry among the fonts",
         {{styles, QStringLiteral(R"(<fonts count="2">)"),
           foreign(R"(<fonts count="2"><f:font xmlns:f="%1"><f:b val="1"/></f:font>)")}},
         vberr::PathFileAccessError},
        {"a foreign entry among the number formats",
         {{styles, QStringLiteral(R"(<numFmts count="0"/>)"),
           foreign(R"(<numFmts count="1"><f:numFmt xmlns:f="%1" numFmtId="164" formatCode="0.0"/></numFmts>)")}},
         vberr::PathFileAccessError},
        {"a foreign fonts list beside ours",
         {{styles, QStringLiteral(R"(<fonts count="2">)"),
           foreign(R"(<f:fonts xmlns:f="%1"><f:font/></f:fonts><fonts count="2">)")}},
         vberr::PathFileAccessError},
    };
    // Every style operation meets the same three ranges, three times each.
    const std::pair<const char*, std::function<void(Worksheet&, const Range&)>> operations[] = {
        {"font size", [](Worksheet& ws, const Range& r) { ws.setFontSize(r, 14); }},
        {"bold", [](Worksheet& ws, const Range& r) { ws.setBold(r, true); }},
        {"horizontal", [](Worksheet& ws, const Range& r) { ws.setHorizontalAlignment(r, Alignment::Center); }},
        {"vertical", [](Worksheet& ws, const Range& r) { ws.setVerticalAlignment(r, Alignment::Center); }},
        {"number format", [](Worksheet& ws, const Range& r) { ws.setNumberFormat(r, QStringLiteral("0.000")); }},
    };
    // I9 is a cell the template lacks, E:E a whole column and 7:7 a whole row.
    const std::pair<const char*, Range> ranges[] = {
        {"I9", Range::cell(9, 9)}, {"E:E", Range::columns(5, 5)}, {"7:7", Range::rows(7, 7)}};
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        editParts(tpl, crafted, c.edits);
        QFile::remove(saved);
        Workbook wb = Workbook::open(crafted);
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        for (const auto& [name, operation] : operations) {
            for (const auto& [at, range] : ranges) {
                for (int attempt = 1; attempt <= 3; ++attempt) {
                    // Each attempt has to give the case's number, so a refusal stays a refusal on
                    // the second and third try.
                    EXPECT_EQ(errorNumberOf([&] { operation(ws, range); }), c.number)
                        << name << " on " << at << ", attempt " << attempt;
                }
            }
        }
        // A number and a column width have to work even when every style operation was refused.
        ASSERT_EQ(errorNumberOf([&] {
                      ws.setNumber(2, 2, 42);
                      ws.setColumnWidth(Range::columns(2, 2), 20);
                      if (c.number == 0) { // cells made in the styled column and row take their style
                          ws.setNumber(1, 5, 1);
                          ws.setNumber(7, 7, 1);
                      }
                      wb.saveAs(saved);
                  }),
                  0);
        Worksheet back = Workbook::open(saved).sheet(QStringLiteral("Sheet1"));
        EXPECT_EQ(back.value(2, 2).number, 42.0);
        EXPECT_EQ(back.columnWidth(2), 20.0);
        if (c.number == 0) {
            const QJsonObject book = readWorkbook(saved);
            // E1 and G7 are made only now, in the column and the row styled earlier; they have to
            // take those styles, just as I9 took its own.
            for (const char* ref : {"I9", "E1", "G7"}) {
                const QJsonObject cell = cellOf(book, "Sheet1", ref);
                EXPECT_TRUE(cell["bold"].toBool()) << ref;
                EXPECT_EQ(cell["size"].toDouble(), 14.0) << ref;
                EXPECT_EQ(cell["h"].toString(), QStringLiteral("center")) << ref;
                EXPECT_EQ(cell["vert"].toString(), QStringLiteral("center")) << ref;
                EXPECT_EQ(cell["fmt"].toString(), QStringLiteral("0.000")) << ref;
            }
            EXPECT_EQ(numberIn(book, "Sheet1", "B2"), 42.0);
            continue;
        }
        // A refused case leaves nothing the failed operations would have made. The styles part is
        // byte for byte as stored, and no row or cell was added, since B2 already exists in the
        // template. The only column entry is B's width.
        EXPECT_EQ(zipEntry(saved, "xl/styles.xml"), zipEntry(crafted, "xl/styles.xml"));
        EXPECT_EQ(rowsAndCells(saved), rowsAndCells(crafted));
        EXPECT_EQ(columnRanges(saved), QStringList{QStringLiteral("2-2")});
    }
}

// Workbooks whose refusals are deferred to the operations: a file that is not
// a workbook, a workbook part that is malformed or beyond the reader's bounds,
// a sheet that does not open, columns covering every column twice, a merged
// area the sheet cannot name, and the template as made (where only a number
// that cannot be written is refused). Every operation is tried three times:
// each time it fails the same way or works, and a refused one leaves nothing
// behind. A sheet that did not open does not keep another from opening.
TEST(Workbook, DeferredRefusalsRepeatAndLeaveNothingBehind)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString crafted = folder.file(QStringLiteral("crafted.xlsx"));
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    const auto edited = [&](std::vector<PartEdit> edits) {
        return [=](const QString& path) { editParts(tpl, path, edits); };
    };
    const auto crafting = [&](QString part, QString kind, QString arg) {
        return [=](const QString& path) { craftWorkbook(tpl, path, part, kind, arg); };
    };
    // sheet1Opens checks the saved Sheet1's rows and cells against the listed lines.
    const auto sheet1Opens = [&](const std::vector<std::string>& cellsAfter) {
        return [&, cellsAfter](Workbook&) {
            QStringList expected;
            for (const std::string& line : cellsAfter) {
                expected << QString::fromStdString(line);
            }
            EXPECT_EQ(rowsAndCells(saved), expected);
        };
    };
    // sheet1Refused checks the refusal twice, and then that Sheet2 still takes a number and the
    // workbook saves with it.
    const auto sheet1Refused = [&](int number) {
        return [&, number](Workbook& wb) {
            for (int attempt = 1; attempt <= 2; ++attempt) {
                EXPECT_EQ(errorNumberOf([&] { wb.sheet(QStringLiteral("Sheet1")).value(1, 1); }), number);
            }
            EXPECT_EQ(errorNumberOf([&] {
                          wb.sheet(QStringLiteral("Sheet2")).setNumber(1, 1, 5);
                          wb.saveAs(saved);
                      }),
                      0);
            EXPECT_EQ(Workbook::open(saved).sheet(QStringLiteral("Sheet2")).value(1, 1).number, 5.0);
        };
    };
    const int notWorkbook = vberr::PathFileAccessError;
    const int tooLarge = vberr::OutOfMemory;
    // Operations on the workbook itself, which work although Sheet1 is refused.
    const std::map<std::string, int> workbookWorks = {{"title", 0}, {"save", 0}};
    struct Case {
        const char* label;
        std::function<void(const QString& path)> make;
        int number;                         // of every operation
        std::map<std::string, int> except = {}; // operations that fail otherwise
        // Runs after every operation, with the workbook still open.
        std::function<void(Workbook&)> then = [](Workbook&) {};
    };
    // Three groups follow: the whole file refused, Sheet1 alone refused, and Sheet1 open with some
    // operations refused. For the template as made, the expected rows follow from the operations.
    // B2's text and C2's number join existing cells, and bold creates I9. The number format
    // creates A8 and B8, the height and the row alignment create empty rows 6 and 7, and the
    // refused infinite number creates no row 10.
    const Case cases[] = {
        {"not a workbook", [&](const QString& path) { folder.write(QFileInfo(path).fileName(), "just text"); },
         notWorkbook},
        {"a workbook part not well-formed",
         edited({{QStringLiteral("xl/workbook.xml"), QStringLiteral("<sheets>"), QStringLiteral("<sheets><broken>")}}),
         notWorkbook},
        {"a workbook part beyond the reader's bounds",
         crafting(QStringLiteral("xl/workbook.xml"), QStringLiteral("claim"), {}), tooLarge},
        {"Sheet1 of 31 MB not well-formed",
         [&](const QString& path) {
             // Sheet1 is padded large first and then broken with an unclosed element, so its
             // refusal is the parse failure, not the size bound.
             const QString large = folder.file(QStringLiteral("large.xlsx"));
             craftWorkbook(tpl, large, sheet1, QStringLiteral("blanks"), QStringLiteral("31"));
             editParts(large, path, {{sheet1, QStringLiteral("<sheetData>"), QStringLiteral("<sheetData><broken>")}});
         },
         notWorkbook, workbookWorks, sheet1Refused(notWorkbook)},
        {"Sheet1 beyond the reader's bounds", crafting(sheet1, QStringLiteral("blanks"), QStringLiteral("40")),
         tooLarge, workbookWorks, sheet1Refused(tooLarge)},
        {"columns covering every column twice", crafting(sheet1, QStringLiteral("cols"), QStringLiteral("2")), 0,
         {{"text", notWorkbook},
          {"number", notWorkbook},
          {"infinite number", vberr::Overflow},
          {"bold on a cell", notWorkbook},
          {"font size on columns", notWorkbook},
          {"number format on a block", notWorkbook},
          {"column width", notWorkbook},
          {"width", notWorkbook}},
         sheet1Opens({"1: A1", "6:", "7:"})},
        {"a merged area the sheet cannot name",
         edited({{sheet1, QStringLiteral("</sheetData>"),
                  QStringLiteral(R"(</sheetData><mergeCells count="2"><mergeCell ref="A1:B1"/>)"
                                 R"(<mergeCell ref="bogus"/></mergeCells>)")}}),
         0, {{"merge", vberr::InvalidProcedureCall}, {"infinite number", vberr::Overflow}},
         [&](Workbook&) {
             // The refused merge leaves the list, its unnameable area included, as the template
             // held it.
             const QString merged = QStringLiteral("m:mergeCells/m:mergeCell");
             EXPECT_EQ(elementsAt(saved, sheet1, merged), elementsAt(crafted, sheet1, merged));
         }},
        {"the template as made", edited({}), 0, {{"infinite number", vberr::Overflow}},
         sheet1Opens({"1: A1 C1", "2: B2 C2", "3: C3", "5: D5", "6:", "7:", "8: A8 B8", "9: I9"})},
    };
    // The operations cover a read, text and number writes, an infinite number, styles on a cell, a
    // column, a row and a block, a width, a height, a merge, the size reads, the title and the
    // save.
    const std::pair<const char*, std::function<void(Workbook&, Worksheet&)>> operations[] = {
        {"value", [](Workbook&, Worksheet& ws) { ws.value(1, 1); }},
        {"text", [](Workbook&, Worksheet& ws) { ws.setText(2, 2, QStringLiteral("x")); }},
        {"number", [](Workbook&, Worksheet& ws) { ws.setNumber(2, 3, 42); }},
        {"infinite number",
         [](Workbook&, Worksheet& ws) { ws.setNumber(10, 10, std::numeric_limits<double>::infinity()); }},
        {"bold on a cell", [](Workbook&, Worksheet& ws) { ws.setBold(Range::cell(9, 9), true); }},
        {"font size on columns", [](Workbook&, Worksheet& ws) { ws.setFontSize(Range::columns(5, 5), 14); }},
        {"alignment on rows",
         [](Workbook&, Worksheet& ws) { ws.setHorizontalAlignment(Range::rows(7, 7), Alignment::Center); }},
        {"number format on a block",
         [](Workbook&, Worksheet& ws) { ws.setNumberFormat(Range::cells(8, 1, 8, 2), QStringLiteral("0.000")); }},
        {"column width", [](Workbook&, Worksheet& ws) { ws.setColumnWidth(Range::columns(6, 6), 12); }},
        {"row height", [](Workbook&, Worksheet& ws) { ws.setRowHeight(Range::rows(6, 6), 30); }},
        {"merge", [](Workbook&, Worksheet& ws) { ws.merge(Range::cells(1, 1, 1, 3)); }},
        {"width", [](Workbook&, Worksheet& ws) { ws.columnWidth(2); }},
        {"height", [](Workbook&, Worksheet& ws) { ws.rowHeight(2); }},
        {"title", [](Workbook& wb, Worksheet&) { wb.setTitle(QStringLiteral("Run 7")); }},
        {"save", [&](Workbook& wb, Worksheet&) { wb.saveAs(saved); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(saved);
        c.make(crafted);
        Workbook wb = Workbook::open(crafted);
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        for (const auto& [name, operation] : operations) {
            const auto except = c.except.find(name);
            // An operation listed in except expects its own number; any other expects the case's.
            const int expected = except == c.except.end() ? c.number : except->second;
            QString first;
            for (int attempt = 1; attempt <= 3; ++attempt) {
                QString description;
                EXPECT_EQ(errorNumberOf([&] { operation(wb, ws); }, &description), expected)
                    << name << ", attempt " << attempt;
                if (attempt == 1) {
                    first = description;
                }
                // The description has to repeat too, so a later attempt cannot fail for another
                // reason under the same number.
                EXPECT_EQ(description, first) << name << ", attempt " << attempt;
            }
        }
        // The save's expected number decides whether the file may exist: except's entry when there
        // is one, otherwise the case's.
        EXPECT_EQ(QFileInfo::exists(saved), c.except.count("save") ? c.except.at("save") == 0 : c.number == 0);
        c.then(wb);
    }
}

namespace {

// Sheet1's merged areas as written, and the count its list gives.
QStringList mergedAreas(const QString& path, QString* count = nullptr)
{
    // The count attribute comes back empty when the sheet has no merge list.
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    QStringList out;
    for (const QJsonValue& m : elementsAt(path, sheet1, QStringLiteral("m:mergeCells/m:mergeCell"))) {
        out << attributeOf(m, "ref");
    }
    if (count) {
        const QJsonArray list = elementsAt(path, sheet1, QStringLiteral("m:mergeCells"));
        *count = list.isEmpty() ? QString() : attributeOf(list[0], "count");
    }
    return out;
}

} // namespace

// Merges of whole columns, whole rows, every column and a block, each on a
// fresh template: the saved sheet names each area by its first and last cell,
// and openpyxl reads the file and lists the same area. Its reader would then
// fill every merged cell with an object of its own (two whole columns: 26 s,
// 700 MB), a step after the area is read that the listing skips.
TEST(Workbook, MergedAreasAreWrittenByTheirFirstAndLastCell)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    struct Case {
        const char* label;
        Range range;
        const char* written;
    };
    // Whole columns end at row 1048576 and whole rows at column XFD, the sheet's last row and
    // column.
    const Case cases[] = {
        {"whole columns", Range::parse(QStringLiteral("C:D")), "C1:D1048576"},
        {"whole rows", Range::rows(5, 6), "A5:XFD6"},
        {"every column", Range::allColumns(), "A1:XFD1048576"},
        {"a block", Range::parse(QStringLiteral("B2:C4")), "B2:C4"},
    };
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(saved);
        EXPECT_EQ(errorNumberOf([&] {
                      // Each case opens the template afresh, so every saved sheet holds exactly
                      // the one merge.
                      Workbook wb = Workbook::open(tpl);
                      wb.sheet(QStringLiteral("Sheet1")).merge(c.range);
                      wb.saveAs(saved);
                  }),
                  0);
        QString count;
        EXPECT_EQ(mergedAreas(saved, &count), QStringList{QLatin1String(c.written)});
        EXPECT_EQ(count, QStringLiteral("1"));
        // The patch lets openpyxl list merged areas without filling their cells; the areas are
        // printed sorted and joined by blanks.
        const QByteArray listed = runPython(QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.worksheet import Worksheet
Worksheet._clean_merge_range = lambda self, area: None
ws = openpyxl.load_workbook(sys.argv[1])["Sheet1"]
print(" ".join(sorted(str(m) for m in ws.merged_cells.ranges)))
)PY"),
                                            {saved});
        EXPECT_EQ(listed.trimmed(), QByteArray(c.written));
    }
}

// A template whose sheet holds whole-column and whole-row merges in their
// short forms, as another spreadsheet program may write them: a merge that
// overlaps one of them takes it in, a merge that touches neither adds itself,
// and an area no merge touches is saved as stored.
TEST(Workbook, ShortFormMergesOfATemplateAreKeptWhereNoMergeTouchesThem)
{
    TempFolder folder;
    const QString base = folder.file(QStringLiteral("base.xlsx"));
    // The short forms C:D and 5:6 name whole columns and whole rows without a first and a last
    // cell.
    editParts(makeTemplate(folder), base,
              {{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("</sheetData>"),
                QStringLiteral(R"(</sheetData><mergeCells count="2"><mergeCell ref="C:D"/>)"
                               R"(<mergeCell ref="5:6"/></mergeCells>)")}});
    struct Case {
        const char* label;
        Range range;
        QStringList written;
    };
    // F:G covers every row and so crosses 5:6, which leaves the list while C:D stays in its short
    // form. Rows 8:9 cross C:D in the same way. A1:B2 crosses neither and is appended after both.
    const Case cases[] = {
        {"columns F:G over rows 5:6", Range::columns(6, 7), {"C:D", "F1:G1048576"}},
        {"rows 8:9 over columns C:D", Range::parse(QStringLiteral("8:9")), {"5:6", "A8:XFD9"}},
        {"A1:B2 over neither", Range::cells(1, 1, 2, 2), {"C:D", "5:6", "A1:B2"}},
    };
    const QString saved = folder.file(QStringLiteral("saved.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(saved);
        EXPECT_EQ(errorNumberOf([&] {
                      Workbook wb = Workbook::open(base);
                      Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
                      // A cell written before the merge has to survive the rewrite of the merge
                      // list.
                      ws.setNumber(3, 1, 7.5);
                      ws.merge(c.range);
                      wb.saveAs(saved);
                  }),
                  0);
        QString count;
        EXPECT_EQ(mergedAreas(saved, &count), c.written);
        // The list's count has to equal the entries actually written.
        EXPECT_EQ(count, QString::number(c.written.size()));
        EXPECT_EQ(Workbook::open(saved).sheet(QStringLiteral("Sheet1")).value(3, 1).number, 7.5);
    }
}

TEST(Workbook, OpeningFailuresSurfaceAtTheFirstCellOperation)
{
    TempFolder folder;
    const QString notAWorkbook = folder.write(QStringLiteral("plain.xlsx"), "just text");
    const QString missing = folder.file(QStringLiteral("novix.xlsx"));
    const QString tpl = makeTemplate(folder);
    struct Case {
        QString path;
        QString sheet;
        int number;
        QString named;
    };
    // A missing file and a folder give FileNotFound, a file that is not a workbook gives
    // PathFileAccessError, and a sheet the workbook lacks gives SubscriptOutOfRange. The
    // description has to name the file or the sheet.
    const Case cases[] = {
        {missing, QStringLiteral("Sheet1"), vberr::FileNotFound, QStringLiteral("novix.xlsx")},
        {notAWorkbook, QStringLiteral("Sheet1"), vberr::PathFileAccessError, QStringLiteral("plain.xlsx")},
        {folder.root(), QStringLiteral("Sheet1"), vberr::FileNotFound, QString()},
        {tpl, QStringLiteral("Sheet4"), vberr::SubscriptOutOfRange, QStringLiteral("Sheet4")},
    };
    for (const Case& c : cases) {
        Workbook wb = Workbook::open(c.path); // never throws
        Worksheet ws = wb.sheet(c.sheet);     // never throws
        QString description;
        EXPECT_EQ(errorNumberOf([&] { ws.setText(1, 1, QStringLiteral("x")); }, &description), c.number)
            << c.path.toStdString();
        // For the folder the name is empty, and an empty string is contained in any description.
        EXPECT_TRUE(description.contains(c.named)) << description.toStdString();
        EXPECT_EQ(errorNumberOf([&] { ws.value(1, 1); }), c.number);
    }
    // A default-constructed Worksheet belongs to no workbook.
    EXPECT_EQ(errorNumberOf([&] { Worksheet().value(1, 1); }), vberr::ObjectVariableNotSet);
}

// An open holds the file as it is, not room for the largest file allowed:
// twenty workbooks open at once take about their own size of address space.
TEST(Workbook, OpenWorkbooksHoldTheirFileNotTheBound)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const qint64 size = QFileInfo(tpl).size();
    // Room for the bound of each (64 MB) would take 1.3 GB.
    const ChildRun run = runBounded(
        [&] {
            Workbook::open(tpl).sheet(QStringLiteral("Sheet1")).value(1, 3); // settles what stays for good
            const long before = statusKb("VmSize");
            std::vector<Workbook> books;
            for (int i = 0; i < 20; ++i) {
                // Every workbook stays open in the vector; reading C1 shows that it really read
                // its file.
                books.push_back(Workbook::open(tpl));
                if (books.back().sheet(QStringLiteral("Sheet1")).value(1, 3).number != 1.0) {
                    return 1;
                }
            }
            const long after = statusKb("VmSize");
            std::printf("    20 workbooks of %lld bytes open: VmSize %ld -> %ld kB\n", static_cast<long long>(size),
                        before, after);
            // The limit is 20 × 4 × 1024 kB, that is 81,920 kB or 80 MB, four megabytes of address
            // space per workbook; before also has to be a real reading.
            return before > 0 && after - before < 20 * 4 * 1024 ? 0 : 2;
        },
        4 * OneGigabyte);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, 0) << "1 a workbook did not read, 2 the address space grew by more than 80 MB";

    // Files the open refuses, each in a child under the usual bounds.
    const auto sized = [&](const char* name, qint64 bytes) {
        QFile f(folder.file(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(bytes));
        return f.fileName();
    };
    const QString fifo = folder.file(QStringLiteral("pipe.xlsx"));
    // A named pipe that no process writes to.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* label;
        QString path;
        int number;
    };
    // One byte over 64 MB is refused by its size. Exactly 64 MB passes the size test and fails as
    // an archive. /proc/self/status reports a smaller size than it reads. A device and a pipe are
    // not regular files.
    const Case cases[] = {
        {"one byte beyond 64 MB", sized("beyond.xlsx", (qint64(64) << 20) + 1), vberr::OutOfMemory},
        {"64 MB of zeros", sized("bound.xlsx", qint64(64) << 20), vberr::PathFileAccessError},
        {"longer than its size", QStringLiteral("/proc/self/status"), vberr::PathFileAccessError},
        {"a device", QStringLiteral("/dev/zero"), vberr::FileNotFound},
        {"a pipe", fifo, vberr::FileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each refused file opens in its own bounded child, so a crash shows as a signal rather
        // than ending the test run.
        const ChildRun refused = runBounded([&] {
            try {
                Workbook::open(c.path).sheet(QStringLiteral("Sheet1")).value(1, 1);
            } catch (const VbException& e) {
                return e.error().number;
            }
            return 0;
        }, OneGigabyte, 10);
        ASSERT_TRUE(refused.exited) << "signal " << refused.signal;
        EXPECT_EQ(refused.code, c.number);
    }
}

// Workbook files that try to exhaust the reader. Each opens in a child process
// limited to 1 GB of address space and 30 s; the child takes Sheet1, reads A1
// (a shared string), runs the case's check, writes a cell and saves. Its exit
// code is the error number raised, 0 when all went through.
TEST(Workbook, HostileFilesFailTheOpenQuicklyAndLegalSizesWork)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString strings = QStringLiteral("xl/sharedStrings.xml");
    // The template's bytes, kept for the truncated-archive case.
    const QByteArray good = folder.read(QStringLiteral("template.xlsx"));
    const auto numberAt = [](int row, int column, double wanted) {
        return [=](Worksheet& ws) { return ws.value(row, column).number == wanted; };
    };
    // row makes a one-row sheet numbered r that holds 7 in the named cell.
    const auto row = [](const char* r, const char* cell) {
        return QStringLiteral(R"(<row r="%1"><c r="%2"><v>7</v></c></row>)").arg(QLatin1String(r), QLatin1String(cell));
    };
    struct Case {
        const char* label;
        std::function<void(const QString& path)> make;
        int number;
        // Runs after A1 is read; false makes the child exit with 100.
        std::function<bool(Worksheet&)> check = nullptr;
    };
    const auto crafted = [&](const QString& part, const char* kind, const QString& arg = {}) {
        return [=](const QString& path) { craftWorkbook(tpl, path, part, QLatin1String(kind), arg); };
    };
    const auto written = [&](const QByteArray& bytes) {
        return [=](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
    };
    // Bombs have to be refused in any part the open reads, while a bomb in a part never read does
    // not stop the file. Rows past the sheet's last row, at or past 2147483647, negative, or
    // unnumbered after the last row are refused. So are columns past XFD, whether spelled out or
    // reached by counting unnumbered cells.
    const Case cases[] = {
        {"sheet claiming 4 GB", crafted(sheet1, "claim"), vberr::OutOfMemory},
        {"zip bomb, 2 GB in the sheet", crafted(sheet1, "bomb"), vberr::OutOfMemory},
        {"zip bomb claiming 1 KB", crafted(sheet1, "lying"), vberr::OutOfMemory},
        {"zip bomb in the shared strings", crafted(strings, "lying"), vberr::OutOfMemory},
        {"zip bomb in a part never used", crafted(QStringLiteral("xl/theme/theme1.xml"), "lying"), 0,
         numberAt(1, 3, 1)},
        {"2 M shared strings", crafted(strings, "strings", QStringLiteral("2000000")), vberr::OutOfMemory},
        {"100,000 shared strings", crafted(strings, "strings", QStringLiteral("100000")), 0,
         [](Worksheet& ws) { return ws.value(1, 1).text == QStringLiteral("first"); }},
        {"300,000 rows", crafted(sheet1, "rows", QStringLiteral("300000")), 0, numberAt(300000, 1, 300000)},
        {"last row and column", crafted(sheet1, "sheet", row("1048576", "XFD1048576")), 0,
         numberAt(1048576, 16384, 7)},
        {"row 2147483648", crafted(sheet1, "sheet", row("2147483648", "A1")), vberr::PathFileAccessError},
        {"row 2147483647", crafted(sheet1, "sheet", row("2147483647", "A1")), vberr::PathFileAccessError},
        {"row 1048577", crafted(sheet1, "sheet", row("1048577", "A1")), vberr::PathFileAccessError},
        {"row -1", crafted(sheet1, "sheet", row("-1", "A1")), vberr::PathFileAccessError},
        {"unnumbered row after the last",
         crafted(sheet1, "sheet", QStringLiteral(R"(<row r="1048576"/><row><c><v>1</v></c></row>)")),
         vberr::PathFileAccessError},
        {"cell row 2147483648", crafted(sheet1, "sheet", row("1", "A2147483648")), vberr::PathFileAccessError},
        {"column XFE", crafted(sheet1, "sheet", row("1", "XFE1")), vberr::PathFileAccessError},
        {"16385 unnumbered cells",
         crafted(sheet1, "sheet", QStringLiteral("<row r=\"1\">") + QStringLiteral("<c/>").repeated(16385)
                                      + QStringLiteral("</row>")),
         vberr::PathFileAccessError},
        {"a row of 1 M attributes", crafted(sheet1, "attributes", QStringLiteral("1000000")), 0, numberAt(1, 1, 7)},
        {"a row of 1 M attributes, one twice", crafted(sheet1, "attributes", QStringLiteral("1000000 twice")),
         vberr::PathFileAccessError},
        {"column ranges over every column twice", crafted(sheet1, "cols", QStringLiteral("2")),
         vberr::PathFileAccessError},
        {"100,000 column ranges over every column", crafted(sheet1, "cols", QStringLiteral("100000")),
         vberr::PathFileAccessError},
        {"one column range over every column", crafted(sheet1, "cols", QStringLiteral("1")), 0, numberAt(1, 1, 7)},
        {"2 M empty cells", crafted(sheet1, "dense", QStringLiteral("8")), vberr::OutOfMemory},
        {"770,000 empty cells", crafted(sheet1, "dense", QStringLiteral("3")), 0, numberAt(47, 16384, 0)},
        {"truncated archive", written(good.left(good.size() / 2)), vberr::PathFileAccessError},
        {"not a zip", written("PK\x03\x04 not a workbook"), vberr::PathFileAccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = folder.file(QStringLiteral("crafted.xlsx"));
        const QString saved = folder.file(QStringLiteral("saved.xlsx"));
        QFile::remove(saved);
        c.make(path);
        // Exit codes are the error number, or 100 when the case's check fails, 101 when allocation
        // throws, and 102 when the saved cell does not read back.
        const ChildRun run = runBounded([&] {
            try {
                {
                    QElapsedTimer clock;
                    clock.start();
                    Workbook wb = Workbook::open(path);
                    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
                    ws.value(1, 1);
                    if (c.check && !c.check(ws)) {
                        return 100;
                    }
                    std::printf("    %-34s opened in %.2f s\n", c.label, static_cast<double>(clock.elapsed()) / 1000.0);
                    ws.setNumber(2, 1, 1.0);
                    wb.saveAs(saved);
                }
                return Workbook::open(saved).sheet(QStringLiteral("Sheet1")).value(2, 1).number == 1.0 ? 0 : 102;
            } catch (const VbException& e) {
                return e.error().number;
            } catch (const std::bad_alloc&) {
                return 101;
            }
        });
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        EXPECT_EQ(run.code, c.number);
        // Generous guards: a failing open takes well under a second, a legal
        // one its open, save and second open.
        EXPECT_LT(run.seconds, c.number == 0 ? 20.0 : 3.0);
        std::printf("    %-34s %5.2f s in all\n", c.label, run.seconds);
        if (c.number == 0) {
            // A part never read is copied as stored: the bomb stays 2 MB.
            EXPECT_LT(QFileInfo(saved).size(), 16 << 20);
        }
    }
}

TEST(Workbook, TheReadsOfOneFileAreBoundedTogether)
{
    // Three sheets of 30 MB each (blanks between the rows): each alone is
    // within the bound of one part, the third is beyond the bound of the file.
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString padded = folder.file(QStringLiteral("padded.xlsx"));
    const QString sheet = QStringLiteral("xl/worksheets/sheet%1.xml");
    const QString blanks = QStringLiteral("blanks");
    const QString thirty = QStringLiteral("30");
    // Three rounds of craftWorkbook, each on the previous round's output, pad the three sheets one
    // at a time.
    craftWorkbook(tpl, folder.file(QStringLiteral("a.xlsx")), sheet.arg(1), blanks, thirty);
    craftWorkbook(folder.file(QStringLiteral("a.xlsx")), folder.file(QStringLiteral("b.xlsx")), sheet.arg(2), blanks,
                  thirty);
    craftWorkbook(folder.file(QStringLiteral("b.xlsx")), padded, sheet.arg(3), blanks, thirty);
    const ChildRun run = runBounded([&] {
        Workbook wb = Workbook::open(padded);
        const int first = errorNumberOf([&] { wb.sheet(QStringLiteral("Sheet1")).value(1, 1); });
        const int second = errorNumberOf([&] { wb.sheet(QStringLiteral("Sheet2")).value(1, 1); });
        const int third = errorNumberOf([&] { wb.sheet(QStringLiteral("Sheet3")).value(1, 1); });
        // The exit code is the third sheet's number when the first two opened, and otherwise 100
        // plus their numbers, so a failure there is told apart.
        return first == 0 && second == 0 ? third : 100 + first + second;
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, vberr::OutOfMemory);
}

// A save reads nothing from the file again. A workbook without document
// properties whose parts the open and its two sheets take read up to 10 bytes
// short of what one file may inflate is saved twice: both saves work and add
// the properties with their relationship.
TEST(Workbook, SavesReadNothingFromTheFileAgain)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString bare = folder.file(QStringLiteral("bare.xlsx"));
    const QString full = folder.file(QStringLiteral("full.xlsx"));
    // The template loses its document properties, so every save has to add the part and its
    // relationship.
    editParts(tpl, bare,
              withoutCoreProperties());
    // Sheet2 at the bound of one part, Sheet1 padded with blanks to the rest.
    runPython(QStringLiteral(R"PY(
import sys, zipfile
src, dst = sys.argv[1:3]
read = ["_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml",
        "xl/styles.xml", "xl/sharedStrings.xml"]
head = b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1"><v>%d</v></c></row>'
tail = b"</sheetData></worksheet>"
def padded(number, size):
    start = head % number
    return start + b" " * (size - len(start) - len(tail)) + tail
with zipfile.ZipFile(src) as zin:
    entries = [(i, zin.read(i.filename)) for i in zin.infolist()]
others = sum(len(d) for i, d in entries if i.filename in read)
sizes = {"xl/worksheets/sheet2.xml": 32 << 20, "xl/worksheets/sheet1.xml": (64 << 20) - (32 << 20) - others - 10}
with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for item, data in entries:
        if item.filename in sizes:
            data = padded(int(item.filename[-5]), sizes[item.filename])
        zout.writestr(item, data)
)PY"),
              {bare, full});
    // Sheet2 is exactly 32 MB, and Sheet1 fills what remains of 64 MB after the parts read at
    // open, less 10 bytes. The digit before ".xml" in each sheet's name becomes its A1, so Sheet1
    // holds 1 and Sheet2 holds 2. Opening both sheets brings the reads to 10 bytes under the
    // file's bound.
    Workbook wb = Workbook::open(full);
    Worksheet sheet1 = wb.sheet(QStringLiteral("Sheet1"));
    Worksheet sheet2 = wb.sheet(QStringLiteral("Sheet2"));
    ASSERT_EQ(errorNumberOf([&] {
                  EXPECT_EQ(sheet1.value(1, 1).number, 1.0);
                  EXPECT_EQ(sheet2.value(1, 1).number, 2.0);
              }),
              0);
    // Two saves in a row, each with its own title and number, both have to work from what is
    // already in memory.
    for (const char* title : {"Run 7", "Run 8"}) {
        const QString saved = folder.file(QLatin1String(title) + QStringLiteral(".xlsx"));
        EXPECT_EQ(errorNumberOf([&] {
                      sheet1.setNumber(2, 1, 42);
                      wb.setTitle(QLatin1String(title));
                      wb.saveAs(saved);
                  }),
                  0)
            << title;
        Workbook back = Workbook::open(saved);
        EXPECT_EQ(back.title(), QLatin1String(title));
        EXPECT_EQ(back.sheet(QStringLiteral("Sheet1")).value(2, 1).number, 42.0);
    }
}

TEST(Workbook, SavesReplaceWholeOrNotAtAll)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    QDir(folder.root()).mkdir(QStringLiteral("excel"));
    const QString target = folder.file(QStringLiteral("excel/20240101120000.xlsx"));
    {
        Workbook wb = Workbook::open(tpl);
        wb.sheet(QStringLiteral("Sheet1")).setText(4, 1, QStringLiteral("first"));
        wb.saveAs(target);
    }
    // The first save's bytes, to compare with the replacement.
    const QByteArray first = folder.read(QStringLiteral("excel/20240101120000.xlsx"));

    // The same name again replaces it without a question.
    Workbook wb = Workbook::open(tpl);
    wb.sheet(QStringLiteral("Sheet1")).setText(4, 1, QStringLiteral("second"));
    wb.saveAs(target);
    EXPECT_EQ(Workbook::open(target).sheet(QStringLiteral("Sheet1")).value(4, 1).text, QStringLiteral("second"));
    const QByteArray second = folder.read(QStringLiteral("excel/20240101120000.xlsx"));
    EXPECT_NE(first, second);

    // A write that fails midway keeps the earlier file and leaves no stray file.
    EXPECT_EQ(errorNumberOf([&] {
                  // The writer leaves a partial temporary file and reports failure. The save has
                  // to turn that into PathFileAccessError and leave the target as it was, with no
                  // file beside it.
                  saveReplacing(target, [](const QString& temporary) {
                      QFile f(temporary);
                      f.open(QIODevice::WriteOnly);
                      f.write("partial");
                      return WriteResult::failed();
                  });
              }),
              vberr::PathFileAccessError);
    EXPECT_EQ(folder.read(QStringLiteral("excel/20240101120000.xlsx")), second);
    // Only the target remains in the folder, hidden files included.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("excel"))).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A directory under the target's name, which a file cannot replace.
    QDir(folder.root()).mkdir(QStringLiteral("excel/taken.xlsx"));
    struct Case {
        QString target;
        int number;
    };
    const Case cases[] = {
        {folder.file(QStringLiteral("missing/out.xlsx")), vberr::PathNotFound},
        {folder.file(QStringLiteral("excel/taken.xlsx")), vberr::PermissionDenied},
    };
    for (const Case& c : cases) {
        QString description;
        EXPECT_EQ(errorNumberOf([&] { wb.saveAs(c.target); }, &description), c.number) << c.target.toStdString();
        // The description names the target with native separators.
        EXPECT_TRUE(description.contains(QDir::toNativeSeparators(c.target))) << description.toStdString();
    }
    // A bitmap goes the same way.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // saveBitmap replaces its target the same way, and a missing folder gives it PathNotFound too.
    saveBitmap(image, folder.file(QStringLiteral("excel/20240101120000.bmp")));
    EXPECT_EQ(QImage(folder.file(QStringLiteral("excel/20240101120000.bmp"))).size(), QSize(4, 3));
    EXPECT_EQ(errorNumberOf([&] { saveBitmap(image, folder.file(QStringLiteral("missing/x.bmp"))); }),
              vberr::PathNotFound);
}

// Saves that fail, 400 times each: every one throws, keeps the earlier file,
// leaves no stray file, and releases what it held. Each case runs in a forked
// child, which counts its open descriptors and resident memory after the first
// ten failures and again after the 400.
TEST(Workbook, FailedSavesReleaseWhatTheyHold)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString overrun = folder.file(QStringLiteral("overrun.xlsx"));
    // A part never read whose stored data runs past the end of the file: the
    // copy fails as the archive is written.
    craftWorkbook(tpl, overrun, QStringLiteral("xl/theme/theme1.xml"), QStringLiteral("overrun"));
    // The template's bytes serve as the earlier file that the failed saves have to keep.
    const QByteArray oldFile = folder.read(QStringLiteral("template.xlsx"));
    const auto writeOld = [&](const QString& target) {
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write(oldFile) == oldFile.size();
    };
    struct Case {
        const char* label;
        QString workbook;
        // Readies the target's folder once the workbook is open; false skips
        // the case, with the reason.
        std::function<bool(const QString& target, QString& reason)> prepare;
        int number; // of every failure; 0: not checked
    };
    // These are three ways a save fails after the workbook opened: its stored data cannot be
    // copied, its folder is gone, or its disk is full. The last needs a private mount namespace,
    // and it is skipped with the reason when that is not possible.
    const Case cases[] = {
        {"stored part overruns the file", overrun, [&](const QString& target, QString&) { return writeOld(target); },
         vberr::PathFileAccessError},
        {"folder gone between open and save", tpl,
         [](const QString& target, QString&) { return QDir(QFileInfo(target).path()).removeRecursively(); },
         vberr::PathNotFound},
        {"disk full (64 KB tmpfs)", tpl,
         [&](const QString& target, QString& reason) {
             // The tmpfs is mounted over the case's folder inside the child's own mount namespace;
             // an empty reason means each step worked.
             const QString path = QFileInfo(target).path();
             reason = ownMountNamespace();
             if (reason.isEmpty()) {
                 reason = mountTmpfs(path, 64 * 1024);
             }
             if (!reason.isEmpty()) {
                 return false;
             }
             // The earlier file has to fit before the disk is filled; otherwise the case is
             // skipped.
             if (!writeOld(target)) {
                 reason = QStringLiteral("no room for the earlier file");
                 return false;
             }
             // The rest of the disk is taken.
             fillUntilFree(path + QStringLiteral("/filler"), 0);
             return true;
         },
         vberr::DiskFull},
    };
    // These are the child's exit codes. The order of the checks below decides which failure is
    // reported when several hold. Skipped is 77, apart from every result.
    enum Outcome { Passed, Saved, OtherNumber, DescriptorsKept, MemoryKept, EarlierFileLost, StrayFiles, Skipped = 77 };
    // Resident memory may grow by up to 256 kB over the 400 saves before it counts as kept.
    constexpr long kRssSlackKb = 256;
    QStringList skipped;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString dir = folder.file(QStringLiteral("case%1").arg(++row));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString target = dir + QStringLiteral("/out.xlsx");
        // The child returns only a code, so a skip's reason travels through this file.
        const QString reasonFile = folder.file(QStringLiteral("reason%1.txt").arg(row));
        const ChildRun run = runBounded([&] {
            // The workbook is opened and edited before prepare runs, so the failure comes from the
            // save alone.
            Workbook wb = Workbook::open(c.workbook);
            wb.sheet(QStringLiteral("Sheet1")).setNumber(2, 1, 1.0);
            QString reason;
            if (!c.prepare(target, reason)) {
                QFile f(reasonFile);
                f.open(QIODevice::WriteOnly);
                f.write(reason.toUtf8());
                return int(Skipped);
            }
            QFile old(target);
            // The earlier file's bytes and the folder's listing, taken before any save, are what
            // every failure has to leave.
            const QByteArray earlier = old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray("<none>");
            old.close();
            const QStringList present = QDir(dir).entryList(QDir::Files | QDir::Hidden);
            const auto save = [&] {
                try {
                    wb.saveAs(target);
                } catch (const VbException& e) {
                    return e.error().number;
                }
                return 0;
            };
            const int number = save();
            bool allFailed = number != 0;
            bool sameNumber = true;
            // The first few settle what stays allocated for good.
            for (int i = 0; i < 9; ++i) {
                // The warm-up saves also call both counters, so the counters' own first
                // allocations fall before the baseline.
                sameNumber = sameNumber && save() == number;
                openDescriptors();
                statusKb("VmRSS");
            }
            // This is the baseline after ten failures, and the next 400 must not raise it.
            const int descriptors = openDescriptors();
            const long rss = statusKb("VmRSS");
            for (int i = 0; i < 400; ++i) {
                const int n = save();
                allFailed = allFailed && n != 0;
                sameNumber = sameNumber && n == number;
            }
            const int descriptorsAfter = openDescriptors();
            const long rssAfter = statusKb("VmRSS");
            std::printf("    %-34s error %2d  descriptors %3d -> %3d  VmRSS %6ld -> %6ld kB\n", c.label, number,
                        descriptors, descriptorsAfter, rss, rssAfter);
            QFile after(target);
            const QByteArray now = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("<none>");
            // A save that worked fails the case at once, before the other checks.
            if (!allFailed) {
                return int(Saved);
            }
            if (!sameNumber || (c.number != 0 && number != c.number)) {
                return int(OtherNumber);
            }
            if (descriptorsAfter > descriptors) {
                return int(DescriptorsKept);
            }
            // A negative reading means /proc could not be read, and it counts as memory kept.
            if (rss < 0 || rssAfter - rss > kRssSlackKb) {
                return int(MemoryKept);
            }
            if (now != earlier) {
                return int(EarlierFileLost);
            }
            if (QDir(dir).entryList(QDir::Files | QDir::Hidden) != present) {
                return int(StrayFiles);
            }
            return int(Passed);
        });
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        if (run.code == Skipped) {
            QFile f(reasonFile);
            f.open(QIODevice::ReadOnly);
            const QString reason = QString::fromUtf8(f.readAll());
            std::printf("    %-34s skipped: %s\n", c.label, qPrintable(reason));
            skipped << QStringLiteral("%1: %2").arg(QLatin1String(c.label), reason);
            continue;
        }
        EXPECT_EQ(run.code, Passed) << "1 saved, 2 other number, 3 descriptors kept, 4 memory kept, "
                                       "5 earlier file lost, 6 stray files";
    }
    // Skips are reported once after every case ran, so a skipped case hides no other case's
    // result.
    if (!skipped.isEmpty()) {
        GTEST_SKIP() << qPrintable(skipped.join(QStringLiteral("; ")));
    }
}

TEST(AtomicSave, SavedFilesGetTheOperatorsModeAndLeftoversGo)
{
    TempFolder folder;
    // Permission bits of a path, setuid, setgid and sticky included; 0 when stat fails.
    const auto modeOf = [](const QString& path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // A minimal writer for saveReplacing, done only when every byte reached the temporary file.
    const auto save = [](const QString& target, const QByteArray& bytes) {
        saveReplacing(target, [&](const QString& temporary) {
            QFile f(temporary);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? WriteResult::done()
                                                                                  : WriteResult::failed();
        });
    };
    // The umask is kept for restoring at the end of the test.
    const mode_t before = umask(022);
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    // A new file gets 0666 less the umask, for example 0666 & ~022 = 0644, and bitmaps follow the
    // same rule.
    for (const Case& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        umask(c.umask);
        // The umask in three octal digits names the file, as in new-022.xlsx.
        const QString target = folder.file(QStringLiteral("new-%1.xlsx").arg(c.umask, 3, 8, QLatin1Char('0')));
        save(target, "x");
        EXPECT_EQ(modeOf(target), c.mode) << std::oct << c.umask;
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        saveBitmap(image, target + QStringLiteral(".bmp"));
        EXPECT_EQ(modeOf(target + QStringLiteral(".bmp")), c.mode) << std::oct << c.umask;
    }
    // A replaced file keeps its mode, whatever the umask.
    umask(077);
    const QString kept = folder.file(QStringLiteral("kept.xlsx"));
    save(kept, "first");
    ::chmod(QFile::encodeName(kept).constData(), 0640);
    // The replacement keeps the existing 0640, although umask 077 would give a new file 0600.
    save(kept, "second");
    EXPECT_EQ(modeOf(kept), 0640u);
    EXPECT_EQ(folder.read(QStringLiteral("kept.xlsx")), QByteArray("second"));
    umask(before);

    // What an interrupted save left goes with the next save into the folder;
    // files of other names stay, and so does the temporary file of a save still
    // being written by this run.
    const QStringList leftovers = {QStringLiteral(".save-a1B2c3.tmp"), QStringLiteral(".save-ZZZZZZ.tmp")};
    // These names come close to the leftover pattern but fall outside it: another extension, no
    // leading dot, seven characters in place of six, or no .save- prefix.
    const QStringList others = {QStringLiteral(".save-notes.txt"), QStringLiteral("save-a1B2c3.tmp"),
                                QStringLiteral(".save-a1B2c3d.tmp"), QStringLiteral("report.tmp")};
    for (const QString& name : leftovers + others) {
        folder.write(name, "left");
    }
    // A directory matching the pattern has to stay as well.
    QDir(folder.root()).mkdir(QStringLiteral(".save-dir123.tmp"));
    QString outerTemporary;
    bool outerSurvived = false;
    // The inner save runs while the outer one's temporary exists. It clears the leftovers but must
    // not remove that temporary, which the outer writer fills afterwards.
    saveReplacing(folder.file(QStringLiteral("outer.xlsx")), [&](const QString& temporary) {
        outerTemporary = temporary;
        save(folder.file(QStringLiteral("inner.xlsx")), "inner"); // clears the leftovers
        outerSurvived = QFile::exists(temporary);
        QFile f(temporary);
        return f.open(QIODevice::WriteOnly) && f.write("outer") == 5 ? WriteResult::done() : WriteResult::failed();
    });
    EXPECT_TRUE(outerSurvived);
    EXPECT_EQ(folder.read(QStringLiteral("outer.xlsx")), QByteArray("outer"));
    EXPECT_EQ(folder.read(QStringLiteral("inner.xlsx")), QByteArray("inner"));
    for (const QString& name : leftovers) {
        EXPECT_FALSE(QFile::exists(folder.file(name))) << name.toStdString();
    }
    for (const QString& name : others) {
        EXPECT_TRUE(QFile::exists(folder.file(name))) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral(".save-dir123.tmp"))).isDir());
    // The outer temporary is gone once its save completed.
    EXPECT_FALSE(QFile::exists(outerTemporary));
}

namespace {

// Saves a workbook and a bitmap over earlier ones in `folder` once
// `squeeze` has taken the room they need, and reports the error numbers and
// what the folder holds then.
void saveOverEarlierFiles(ChildResult& out, const QString& tpl, const QString& folder,
                          const std::function<QString()>& squeeze)
{
    // Both earlier files are written first, while there is room, and their bytes are kept for
    // comparison.
    const QString book = folder + QStringLiteral("/20240101120000.xlsx");
    const QString picture = folder + QStringLiteral("/20240101120000.bmp");
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    Workbook::open(tpl).saveAs(book);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    saveBitmap(image, picture);
    const QByteArray earlierBook = read(book);
    const QByteArray earlierPicture = read(picture);

    // Cells that do not pack small, and a picture of 120 KB.
    Workbook large = Workbook::open(tpl);
    // Xorshift steps give base-36 texts that do not repeat, so the workbook stays large after
    // compression.
    quint64 seed = 88172645463325252ULL;
    for (int row = 1; row <= 600; ++row) {
        for (int column = 1; column <= 5; ++column) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            large.sheet(QStringLiteral("Sheet2")).setText(row, column, QString::number(seed, 36));
        }
    }
    QImage wide(200, 200, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);

    // squeeze runs after the large workbook and picture are built; a non-empty answer skips the
    // child with that reason.
    if (const QString why = squeeze(); !why.isEmpty()) {
        out.skipped = why;
        return;
    }
    out.set(QStringLiteral("workbook"), QString::number(errorNumberOf([&] { large.saveAs(book); })));
    out.set(QStringLiteral("bitmap"), QString::number(errorNumberOf([&] { saveBitmap(wide, picture); })));
    // Whether each earlier file survived, compared with "1" by the tests.
    out.set(QStringLiteral("workbook kept"), read(book) == earlierBook);
    out.set(QStringLiteral("bitmap kept"), read(picture) == earlierPicture);
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The filler that squeezes the disk is left out, so the listing shows the saved files and any
    // temporary left behind.
    files.removeAll(QStringLiteral("filler"));
    out.set(QStringLiteral("files"), files.join(u' '));
}

} // namespace

TEST(AtomicSave, AFullDiskIsToldAsDiskFullAndKeepsTheEarlierFile)
{
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString excel = folder.file(QStringLiteral("excel"));
    QDir().mkpath(excel);
    const ChildResult child = runInChild([&](ChildResult& out) {
        QString why = strevant::test::ownMountNamespace();
        if (why.isEmpty()) {
            // A 256 kB file system over the folder, in the child's own mount namespace; failing
            // either step skips the test with its reason.
            why = strevant::test::mountTmpfs(excel, 256 * 1024);
        }
        if (!why.isEmpty()) {
            out.skipped = why;
            return;
        }
        // fillUntilFree is given 4096; a false answer skips the test with the reason below.
        saveOverEarlierFiles(out, tpl, excel, [&] {
            return strevant::test::fillUntilFree(excel + QStringLiteral("/filler"), 4096)
                ? QString()
                : QStringLiteral("the small file system cannot be filled");
        });
    });
    if (!child.skipped.isEmpty()) {
        GTEST_SKIP() << child.skipped.toStdString();
    }
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["workbook"], QString::number(vberr::DiskFull));
    EXPECT_EQ(child["bitmap"], QString::number(vberr::DiskFull));
    EXPECT_EQ(child["workbook kept"], QStringLiteral("1"));
    EXPECT_EQ(child["bitmap kept"], QStringLiteral("1"));
    // Only the two earlier files remain, so no temporary outlived the failure.
    EXPECT_EQ(child["files"], QStringLiteral("20240101120000.bmp 20240101120000.xlsx"));
}

TEST(AtomicSave, AWriteFailingOtherwiseKeepsItsNumber)
{
    // Files may not grow past 2 KB: writes fail with EFBIG.
    TempFolder folder;
    const QString tpl = makeTemplate(folder);
    const QString excel = folder.file(QStringLiteral("excel"));
    QDir().mkpath(excel);
    const ChildResult child = runInChild([&](ChildResult& out) {
        saveOverEarlierFiles(out, tpl, excel, [] {
            // Failing for this reason is not a full disk, so both saves have to report
            // PathFileAccessError and still keep the earlier files.
            strevant::test::limitFileSize(2048);
            return QString();
        });
    });
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["workbook"], QString::number(vberr::PathFileAccessError));
    EXPECT_EQ(child["bitmap"], QString::number(vberr::PathFileAccessError));
    EXPECT_EQ(child["workbook kept"], QStringLiteral("1"));
    EXPECT_EQ(child["bitmap kept"], QStringLiteral("1"));
    EXPECT_EQ(child["files"], QStringLiteral("20240101120000.bmp 20240101120000.xlsx"));
}

TEST(Workbook, ProgramTemplatesHoldThreeSheetsAndNoMacros)
{
    TempFolder folder;
    for (const char* name : {"novix.xlsx", "novix1.xlsx", "max.xlsx", "hardware.xlsx", "read.xlsx", "write.xlsx"}) {
        // Templates shipped with the program, read from the directory the build passes in.
        const QString tpl = QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name);
        const QJsonObject book = readWorkbook(tpl);
        EXPECT_EQ(book["order"].toArray(), (QJsonArray{"Sheet1", "Sheet2", "Sheet3"})) << name;
        // None of them holds a macro project part.
        EXPECT_EQ(zipEntry(tpl, "xl/vbaProject.bin"), QByteArray("<missing>")) << name;

        Workbook wb = Workbook::open(tpl);
        // Each is edited through a lower-case sheet name and saved into the test folder, leaving
        // the shipped file as it is.
        Worksheet ws = wb.sheet(QStringLiteral("sheet2"));
        ws.setText(3, 1, QStringLiteral("公司"));
        wb.setTitle(QStringLiteral("title"));
        wb.saveAs(folder.file(QLatin1String(name)));
        const QJsonObject saved = readWorkbook(folder.file(QLatin1String(name)));
        EXPECT_EQ(cellOf(saved, "Sheet2", "A3")["v"].toArray()[1].toString(), QStringLiteral("公司")) << name;
        EXPECT_EQ(saved["title"].toString(), QStringLiteral("title")) << name;
    }
}

TEST(WorkbookCells, NumberOfConvertsAsTheRunTimeDoes)
{
    LocaleGuard guard{QLocale(QLocale::German)};
    struct Case {
        CellValue cell;
        double number;
        int error;
    };
    // In the German locale " 12,5 " converts despite its blanks, while "12.5" is refused. A true
    // Boolean gives -1 and a false one 0, as the run time's True and False do. Non-numeric text
    // and an Error cell are refused with 13.
    const Case cases[] = {
        {{CellType::Empty, 0, {}}, 0, 0},
        {{CellType::Number, 12.5, {}}, 12.5, 0},
        {{CellType::Text, 0, " 12,5 "}, 12.5, 0},
        {{CellType::Bool, 1, {}}, -1, 0},
        {{CellType::Bool, 0, {}}, 0, 0},
        {{CellType::Text, 0, "12.5"}, 0, 13},
        {{CellType::Text, 0, "abc"}, 0, 13},
        {{CellType::Error, 0, "#DIV/0!"}, 0, 13},
    };
    for (const Case& c : cases) {
        // A throw skips both expectations in the try, and the catch checks the number instead, so
        // a case expecting 0 that throws fails there, and a case expecting an error that returns
        // fails the second expectation.
        try {
            EXPECT_EQ(numberOf(c.cell), c.number) << c.cell.text.toStdString();
            EXPECT_EQ(c.error, 0) << c.cell.text.toStdString();
        } catch (const VbException& e) {
            EXPECT_EQ(e.error().number, c.error) << c.cell.text.toStdString();
        }
    }
}
