/*
 * Tests ParameterSheets' two sheet writers directly, on workbooks opened from the shipped
 * templates, without any port or frame. A Machine holds the parameter block and the values of the
 * moment. Its helpers place a word at a relative address either as four hexadecimal characters or
 * as a little-endian 32-bit integer. The hardware-sheet tests check labels and values row by row,
 * which encoding the marker at 575 selects, and that a thrown VbException stops writing at the
 * failing row. The word-sheet tests check one row per word, the workbook name taken from the
 * customer number, and the marker's 16-bit range.
 */
#include "controller/parametersheets.h"

#include "core/appstate.h"
#include "platform/prompts.h"
#include "platform/vberrors.h"
#include "platform/workbook.h"

#include "support/openpyxl.h"
#include "support/testenv.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace strevant;
using controller::ParameterSheets;
using platform::xlsx::CellType;
using platform::xlsx::Workbook;
using platform::xlsx::Worksheet;
using test::TempFolder;

namespace {

QString templatePath(const char* name)
{
    // STREVANT_TEMPLATE_DIR is a string-literal macro, so it joins "/" at compile time.
    return QStringLiteral(STREVANT_TEMPLATE_DIR "/") + QLatin1String(name);
}

// The block and the values of the moment, with setters by relative address.
struct Machine {
    device::ParamBlockState block;
    device::LinkState link;
    device::LoadCellState loadCell;
    core::RunParams standard;
    platform::ScriptedPrompts prompts;

    ParameterSheets sheets() { return ParameterSheets({block, link, loadCell, standard}); }

    // Each word takes four bytes and each five relative addresses take one word, so 575 maps to
    // index 460; an address that is not a multiple of 5 falls into the slot below.
    static int indexOf(int r) { return r / 5 * 4; }
    // Four characters as the controller sends a hexadecimal word.
    void hex(int r, const char* text)
    {
        for (int i = 0; i < 4; ++i) {
            block.ParamBuffer[std::size_t(indexOf(r) + i)] = quint8(text[i]);
        }
    }
    // A 32-bit little-endian word.
    void binary(int r, qint32 value)
    {
        for (int i = 0; i < 4; ++i) {
            // Byte i takes bits 8i to 8i+7 of the unsigned value, low byte first; for example,
            // 1001 (0x3E9) is stored as E9 03 00 00.
            block.ParamBuffer[std::size_t(indexOf(r) + i)] = quint8(quint32(value) >> (8 * i));
        }
    }
    // Every word of the block that the parameter sheet divides by or
    // multiplies, in binary form with marker 0.
    void binaryBlock()
    {
        // Uses marker 0000 rather than 601, so the channel words below are read as 32-bit binary.
        hex(575, "0000");
        for (int c = 0; c < 3; ++c) {
            // Each of the three channels spans 120 addresses: the zero value at b, the three force
            // ranges at b+5 to b+15, and six numerator/denominator pairs from b+30. The pairs
            // 3(k+1)/2 give the coefficients 1.5 to 9 that rows 5 to 10 expect.
            const int b = c * 120;
            binary(b, 100 + c);
            for (int k = 1; k <= 3; ++k) {
                binary(b + 5 * k, 1000 * (c + 1) + k);
            }
            for (int k = 0; k < 6; ++k) {
                binary(b + 30 + 10 * k, 3 * (k + 1));   // numerator
                binary(b + 35 + 10 * k, 2);             // denominator
            }
        }
        // These are the capacity words: row 32 expects 1250 = 500 × 10 / 4, row 33 expects 1000 =
        // 200 × 5, and row 34 expects 21 = 7 × 3.
        binary(90, 500);
        binary(95, 10);
        binary(100, 4);
        binary(210, 200);
        binary(215, 5);
        binary(330, 7);
        binary(335, 3);
        for (int r : {380, 385, 450, 455, 460, 465}) {
            hex(r, "0004");
        }
        // The words from here on are hexadecimal text: 0019 (25) at 460 over 0004 at 465 gives row
        // 36's 25/4, and 0BB8, 000A and 0032 give rows 40 to 42 their 3000, 10 and 50.
        hex(460, "0019");
        hex(470, "0003");
        hex(475, "0BB8");
        hex(480, "000A");
        hex(485, "0032");
        hex(560, "0002");
        // 1234 reads as 4660, the value row 50 expects.
        hex(570, "1234");
        hex(665, "0003");
    }
};

// A copy of a template with cells that no export writes, to see them kept.
QString markedTemplate(const TempFolder& folder, const char* name)
{
    // Adds text in columns A and B of rows 43, 49, 51 and 136 and in C1, cells no export writes,
    // then saves the copy in the temporary folder and returns its path.
    Workbook wb = Workbook::open(templatePath(name));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    for (int row : {43, 49, 51, 136}) {
        ws.setText(row, 1, QStringLiteral("keep A%1").arg(row));
        ws.setText(row, 2, QStringLiteral("keep B%1").arg(row));
    }
    ws.setText(1, 3, QStringLiteral("keep C1"));
    const QString path = folder.file(QLatin1String(name));
    wb.saveAs(path);
    return path;
}

int failureOf(const std::function<void()>& work)
{
    // Returns the VbException's error number, or 0 when the work finishes; any other exception
    // propagates to the test.
    try {
        work();
    } catch (const platform::VbException& e) {
        return e.error().number;
    }
    return 0;
}

QJsonObject cellsOf(const QString& path)
{
    // Returns the workbook as the openpyxl helper reads it back, narrowed to Sheet1's cell map.
    return test::readWorkbook(path)["sheets"].toObject()["Sheet1"].toObject()["cells"].toObject();
}

// A cell as openpyxl reads it: a number, a text, or nothing.
std::optional<double> numberAt(const QJsonObject& cells, const QString& ref)
{
    // Each cell's "v" holds a type tag and its text. Only tag "n" counts as a number, and a
    // missing cell gives an empty array and so no value.
    const QJsonArray v = cells[ref].toObject()["v"].toArray();
    if (v.isEmpty() || v[0].toString() != QStringLiteral("n")) {
        return std::nullopt;
    }
    return v[1].toString().toDouble();
}
QString textAt(const QJsonObject& cells, const QString& ref)
{
    const QJsonArray v = cells[ref].toObject()["v"].toArray();
    return v.size() == 2 && v[0].toString() == QStringLiteral("s") ? v[1].toString() : QString();
}

TEST(ParameterSheet, ListsTheBlockTheSerialSettingsAndTheValuesOfTheMoment)
{
    TempFolder folder;
    Machine m;
    m.binaryBlock();
    m.link.ControllerPort = 3;
    // Row 52 expects this float full scale divided by 9.8065 in double.
    m.loadCell.FullScaleForce = 9806.5f;
    m.loadCell.BreakPointPermille = 4;
    // No standard chosen yet: rows 53 to 55 hold 0.

    Workbook wb = Workbook::open(markedTemplate(folder, ParameterSheets::HardwareTemplate));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    const QString name = m.sheets().writeHardwareSheet(ws, m.prompts);
    EXPECT_EQ(name, QStringLiteral("20088888"));
    wb.saveAs(folder.file(name + QStringLiteral(".xlsx")));
    EXPECT_TRUE(m.prompts.calls().empty());

    const QJsonObject cells = cellsOf(folder.file(name + QStringLiteral(".xlsx")));
    struct Expect {
        int row;
        const char16_t* label;
        double value;
    };
    const Expect rows[] = {
        {1, u"1.力量区间一", 1001},   {2, u"1.力量区间二", 1002},   {3, u"1.力量区间三", 1003},
        {4, u"1.力量零点值", 100},    {5, u"1.系数一（零上）", 1.5}, {6, u"1.系数二（零上）", 3},
        {7, u"1.系数三（零上）", 4.5}, {8, u"1.系数一（零下）", 6},   {9, u"1.系数二（零下）", 7.5},
        {10, u"1.系数三（零下）", 9},  {11, u"2.力量区间一", 2001},  {14, u"2.力量零点值", 101},
        {15, u"2.系数一（零上）", 1.5}, {20, u"2.系数三（零下）", 9}, {21, u"3.力量区间一", 3001},
        {23, u"3.力量区间三", 3003},  {24, u"3.力量零点值", 102},   {30, u"3.系数三（零下）", 9},
        {31, u"传感器序号", 2},       {32, u"容量1", 1250},         {33, u"容量2", 1000},
        {34, u"容量3", 21},           {35, u"传感器个数", 3},       {36, u"全程位移", 25.0 / 4},
        {37, u"大变形系数", 1},       {38, u"小变形系数", 1},       {39, u"马达类型", 3},
        {40, u"最高转速", 3000},      {41, u"丝杆导程", 10},        {42, u"减速比", 50},
        {44, u"串口号", 3},           {45, u"波特率", 19200},       {46, u"数据位", 8},
        {48, u"停止位", 1},           {50, u"客户编号", 4660},
        {52, u"最大力值(kg)", double(9806.5f) / 9.8065},
        {53, u"测试速度", 0},         {54, u"定荷重(kg)", 0},       {55, u"定位移", 0},
        {56, u"断点比例", 4},
    };
    // Checks each row for its label in A and its value in B; numberAt gives nullopt for an empty
    // or text cell, so a missing value also fails.
    for (const Expect& e : rows) {
        const QString a = QStringLiteral("A%1").arg(e.row);
        const QString b = QStringLiteral("B%1").arg(e.row);
        EXPECT_EQ(textAt(cells, a), QString::fromUtf16(e.label)) << e.row;
        EXPECT_EQ(numberAt(cells, b), e.value) << e.row;
    }
    // Row 47 holds the text None rather than a number.
    EXPECT_EQ(textAt(cells, QStringLiteral("A47")), QStringLiteral(u"奇偶校验位"));
    EXPECT_EQ(textAt(cells, QStringLiteral("B47")), QStringLiteral("None"));
    // Rows 43, 49 and 51 and cell C1 must keep their marks, and nothing may be written past row
    // 56.
    for (int row : {43, 49, 51}) {
        EXPECT_EQ(textAt(cells, QStringLiteral("A%1").arg(row)), QStringLiteral("keep A%1").arg(row));
        EXPECT_EQ(textAt(cells, QStringLiteral("B%1").arg(row)), QStringLiteral("keep B%1").arg(row));
    }
    EXPECT_EQ(textAt(cells, QStringLiteral("C1")), QStringLiteral("keep C1"));
    EXPECT_FALSE(cells.contains(QStringLiteral("A57")));
}

TEST(ParameterSheet, TakesTheStandardsTargetsInKilogramsAndTheSpeedAsStored)
{
    Machine m;
    m.binaryBlock();
    // Row 53 takes the float speed widened to double, row 54 takes the force target divided by
    // 9.8065, and row 55 takes 12.25, which a float holds exactly.
    m.standard.StdRunSpeed = 50.5f;
    m.standard.StdForceTarget = 98.065f;
    m.standard.StdDispTarget = 12.25f;
    Workbook wb = Workbook::open(templatePath(ParameterSheets::HardwareTemplate));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    m.sheets().writeHardwareSheet(ws, m.prompts);
    EXPECT_EQ(ws.value(53, 2).number, double(50.5f));
    EXPECT_EQ(ws.value(54, 2).number, double(98.065f) / 9.8065);
    EXPECT_EQ(ws.value(55, 2).number, 12.25);
}

// The load-channel words follow FormatMarker, as the link reads them.
TEST(ParameterSheet, ReadsTheChannelWordsAsHexadecimalTextUnderMarker601)
{
    Machine m;
    // 0259 is 601, so every channel word below is parsed as hexadecimal text: 0064 gives 100, 03E8
    // gives 1000, 000F over 000A gives 1.5, and 01F4, 000A and 0004 give row 32 its 500 × 10 / 4 =
    // 1250.
    m.hex(575, "0259");
    for (int c = 0; c < 3; ++c) {
        const int b = c * 120;
        m.hex(b, "0064");
        for (int k = 1; k <= 3; ++k) {
            m.hex(b + 5 * k, "03E8");
        }
        for (int k = 0; k < 6; ++k) {
            m.hex(b + 30 + 10 * k, "000F");
            m.hex(b + 35 + 10 * k, "000A");
        }
    }
    m.hex(90, "01F4");
    m.hex(95, "000A");
    m.hex(100, "0004");
    m.hex(210, "00C8");
    m.hex(215, "0005");
    m.hex(330, "0001");
    m.hex(335, "0001");
    for (int r : {380, 385, 450, 455, 460, 465}) {
        m.hex(r, "0001");
    }
    Workbook wb = Workbook::open(templatePath(ParameterSheets::HardwareTemplate));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    m.sheets().writeHardwareSheet(ws, m.prompts);
    EXPECT_EQ(ws.value(1, 2).number, 1000);
    EXPECT_EQ(ws.value(4, 2).number, 100);
    EXPECT_EQ(ws.value(5, 2).number, 1.5);
    EXPECT_EQ(ws.value(30, 2).number, 1.5);
    EXPECT_EQ(ws.value(32, 2).number, 1250);
    EXPECT_EQ(ws.value(33, 2).number, 1000);
    // Row 56 is still written as a number, so the sheet reached its end.
    EXPECT_EQ(ws.value(56, 2).type, CellType::Number);
}

// A failure ends the work at its row: its label stands, its value and the
// rows after it are not written.
TEST(ParameterSheet, StopsAtTheFirstFailingRow)
{
    struct Case {
        const char* what;
        std::function<void(Machine&)> block;
        int failure;
        int lastLabel;   // the failing row, its label written
        int lastValue;   // the last row with a value (0: none)
    };
    // The failing rows follow the sheet's order: channel rows 1 to 30, then capacities 32 to 35,
    // then row 31, then row 36 onward. In the zero-denominator case, 175 = 120 + 35 + 10 × 2 is
    // channel 2's third pair, which is row 17.
    const Case cases[] = {
        {"a block never received", [](Machine&) {}, platform::vberr::Overflow, 5, 4},
        {"channel 2 all zero",
         [](Machine& m) {
             m.binaryBlock();
             for (int r = 120; r < 240; r += 5) {
                 m.binary(r, 0);
             }
         },
         platform::vberr::Overflow, 15, 14},
        {"a zero denominator", [](Machine& m) { m.binaryBlock(); m.binary(175, 0); },
         platform::vberr::DivisionByZero, 17, 16},
        {"capacity divisor 0", [](Machine& m) { m.binaryBlock(); m.binary(100, 0); },
         platform::vberr::DivisionByZero, 32, 30},
        {"capacity beyond 32 bits", [](Machine& m) { m.binaryBlock(); m.binary(215, 70000); m.binary(210, 70000); },
         platform::vberr::Overflow, 33, 32},
        {"full-stroke denominator 0", [](Machine& m) { m.binaryBlock(); m.hex(465, "0000"); },
         platform::vberr::DivisionByZero, 36, 35},
        // Text words read as little-endian (marker not 601) multiply beyond 32 bits.
        {"hexadecimal channel words with marker 0",
         [](Machine& m) {
             m.binaryBlock();
             // Addresses 0 to 355 include 90 and 95, so with marker 0 both capacity factors read
             // little-endian as 0x31303030 and row 32 overflows. Each channel pair is equal, so
             // rows 1 to 30 still succeed.
             for (int r = 0; r <= 355; r += 5) {
                 m.hex(r, "0001");
             }
         },
         platform::vberr::Overflow, 32, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        c.block(m);
        Workbook wb = Workbook::open(templatePath(ParameterSheets::HardwareTemplate));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        // Calls the writer inside failureOf, so the thrown error number is compared instead of the
        // exception ending the test.
        EXPECT_EQ(failureOf([&] { m.sheets().writeHardwareSheet(ws, m.prompts); }), c.failure);
        EXPECT_EQ(ws.value(c.lastLabel, 1).type, CellType::Text);
        EXPECT_EQ(ws.value(c.lastLabel, 2).type, CellType::Empty);
        if (c.lastValue > 0) {
            EXPECT_EQ(ws.value(c.lastValue, 2).type, CellType::Number);
        }
        // No case reaches the label of row 56.
        EXPECT_EQ(ws.value(56, 1).type, CellType::Empty);
        if (c.lastLabel < 36) {
            EXPECT_EQ(ws.value(31, 1).type, CellType::Empty); // written after 32 to 35
        }
    }
    // The block never received: rows 1 to 4 hold 0.
    Machine zero;
    Workbook wb = Workbook::open(templatePath(ParameterSheets::HardwareTemplate));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    failureOf([&] { zero.sheets().writeHardwareSheet(ws, zero.prompts); });
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(ws.value(row, 2).number, 0);
        EXPECT_EQ(ws.value(row, 2).type, CellType::Number);
    }
}

// ---------------------------------------------------------------------------

TEST(WordSheet, ListsEveryWordInTheEncodingTheMarkerTells)
{
    // Column B of row n holds the word at relative address 5(n − 1). Rows 1 to 72 follow the
    // marker; from row 73 on, the words are hexadecimal text whatever the marker, as B73 and B74
    // show.
    struct Case {
        const char* marker;
        double row1;   // "0000"
        double row2;   // "03E8"
        double row3;   // "FFFF"
    };
    // With marker 0000 the characters are read little-endian: 0000 becomes 0x30303030 = 808464432,
    // and FFFF becomes 0x46464646.
    const Case cases[] = {
        {"0259", 0, 1000, 65535},
        {"0000", 808464432, 944059184, double(0x46464646)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        TempFolder folder;
        Machine m;
        // Sets all 135 slots, so no row depends on bytes left at zero.
        for (int r = 0; r <= 670; r += 5) {
            m.hex(r, "0000");
        }
        m.hex(5, "03E8");
        m.hex(10, "FFFF");
        m.hex(360, "03E8");  // row 73: hexadecimal whatever the marker
        m.hex(570, "1234");
        m.hex(575, c.marker);
        m.hex(670, "00FF");

        Workbook wb = Workbook::open(markedTemplate(folder, ParameterSheets::WordTemplate));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        const QString name = m.sheets().writeWordSheet(ws, m.prompts);
        EXPECT_EQ(name, QStringLiteral(" 4660"));
        wb.saveAs(folder.file(QStringLiteral("excel.xlsx")));
        EXPECT_TRUE(m.prompts.calls().empty());

        const QJsonObject cells = cellsOf(folder.file(QStringLiteral("excel.xlsx")));
        // Column A numbers the rows from 40 at row 1 to 174 at row 135.
        EXPECT_EQ(numberAt(cells, QStringLiteral("A1")), 40);
        EXPECT_EQ(numberAt(cells, QStringLiteral("A135")), 174);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B1")), c.row1);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B2")), c.row2);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B3")), c.row3);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B72")), c.row1);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B73")), 1000);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B74")), 0);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B115")), 4660);
        // Row 116 shows the marker itself, read as hexadecimal text.
        EXPECT_EQ(numberAt(cells, QStringLiteral("B116")), c.marker == std::string("0259") ? 601 : 0);
        EXPECT_EQ(numberAt(cells, QStringLiteral("B135")), 255);
        EXPECT_EQ(textAt(cells, QStringLiteral("A136")), QStringLiteral("keep A136"));
        EXPECT_EQ(textAt(cells, QStringLiteral("C1")), QStringLiteral("keep C1"));
    }
}

TEST(WordSheet, NamesTheWorkbookAfterTheCustomerNumberWithItsSignPlace)
{
    // The name is the number with a leading blank in the sign's place. In !000 the first character
    // counts '!' − '0' = −15 in the 4096 place, so the number is −15 × 4096 = −61440.
    const std::pair<const char*, QString> cases[] = {
        {"1234", QStringLiteral(" 4660")},
        {"0000", QStringLiteral(" 0")},
        {"FFFF", QStringLiteral(" 65535")},
        {"!000", QStringLiteral("-61440")}, // a byte below "0" counts negative
    };
    for (const auto& [word, name] : cases) {
        Machine m;
        m.hex(575, "0000");
        m.hex(570, word);
        Workbook wb = Workbook::open(templatePath(ParameterSheets::WordTemplate));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        EXPECT_EQ(m.sheets().writeWordSheet(ws, m.prompts), name) << word;
    }
}

TEST(WordSheet, AMarkerBeyondSixteenBitsFailsBeforeAnyRow)
{
    // The marker is accepted only from −32768 to 32767. A zero block counts each byte as 0 − '0' =
    // −48, so it gives −48 × (4096 + 256 + 16 + 1) = −209712; 8000 and FFFF lie above the range.
    const std::function<void(Machine&)> blocks[] = {
        [](Machine&) {},                           // never received: -209712
        [](Machine& m) { m.hex(575, "8000"); },    // 32768
        [](Machine& m) { m.hex(575, "FFFF"); },
    };
    for (const auto& block : blocks) {
        Machine m;
        block(m);
        Workbook wb = Workbook::open(templatePath(ParameterSheets::WordTemplate));
        Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
        EXPECT_EQ(failureOf([&] { m.sheets().writeWordSheet(ws, m.prompts); }), platform::vberr::Overflow);
        // Failing before any row leaves A1 empty.
        EXPECT_EQ(ws.value(1, 1).type, CellType::Empty);
    }
    Machine m;
    m.hex(575, "7FFF");
    Workbook wb = Workbook::open(templatePath(ParameterSheets::WordTemplate));
    Worksheet ws = wb.sheet(QStringLiteral("Sheet1"));
    // 7FFF, the largest accepted marker, passes and is written to row 116.
    EXPECT_EQ(failureOf([&] { m.sheets().writeWordSheet(ws, m.prompts); }), 0);
    EXPECT_EQ(ws.value(116, 2).number, 32767);
}

} // namespace
