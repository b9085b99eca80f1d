/*
 * Builds three fixed report layouts as ReportLayout values, named vasko, repDataL and repDataLine,
 * and one 32 x 32 icon that all three carry as windowIcon. Small builders stack on one another:
 * placed sets kind, name and place; text and label add caption, font and visibility; field, cell
 * and headerField add stored markers and borders on top of that. line and image cover the other
 * control kinds, and section wraps a list of controls into a band. Each design sets its identity
 * and window values and then assembles five bands: report header, page header, detail, page footer
 * and report footer. Controls sit in each band in the order they are pushed.
 */
#include "layoutrecords/designs.h"

#include <QtEndian>

namespace strevant::tools {

namespace {

using platform::ControlFont;
using platform::ReportControl;
using platform::ReportControlKind;
using platform::ReportLayout;
using platform::ReportSection;
using platform::ReportSectionType;


ControlFont font(const char* face, double size, bool bold = false, int charset = 0)
{
    // charset defaults to 0; the Chinese faces below pass 134, and FontH passes 1.
    ControlFont f;
    f.name = QString::fromUtf8(face);
    f.size = size;
    f.setBold(bold);
    f.charset = charset;
    return f;
}

// Fonts used by repDataL and repDataLine; FontA to FontI further down serve the vasko report.
const ControlFont Kai21 = font("楷体_GB2312", 21.75, true, 134);
const ControlFont Kai975 = font("楷体_GB2312", 9.75, false, 134);
const ControlFont Kai825 = font("楷体_GB2312", 8.25, false, 134);
const ControlFont Sans = font("MS Sans Serif", 8.25);
const ControlFont Serif = font("MS Serif", 8.25);
const ControlFont Arial975 = font("Arial", 9.75);
const ControlFont Arial9 = font("Arial", 9);

// A control of a kind at its place (a line: its two end points).
ReportControl placed(ReportControlKind kind, const char* name, int left, int top, int width, int height)
{
    ReportControl c;
    c.kind = kind;
    c.name = QString::fromLatin1(name);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

ReportControl text(ReportControlKind kind, const char* name, int left, int top, int width, int height,
                   const QString& caption, const ControlFont& f, bool visible = true)
{
    // Builds on placed; label passes the Label kind, and field passes the Field kind with an empty
    // caption.
    ReportControl c = placed(kind, name, left, top, width, height);
    c.text = caption;
    c.font = f;
    c.visible = visible;
    return c;
}

ReportControl label(const char* name, int left, int top, int width, int height, const QString& caption,
                    const ControlFont& f, bool visible = true)
{
    return text(ReportControlKind::Label, name, left, top, width, height, caption, f, visible);
}

ReportControl field(const char* name, int left, int top, int width, int height, const ControlFont& f,
                    bool visible = true)
{
    // Every field starts with fieldKind 2 and fieldMark -1. headerField resets fieldKind to 0, and
    // repDataL's table cells reset fieldMark, so those overrides must come after this call.
    ReportControl c = text(ReportControlKind::Field, name, left, top, width, height, {}, f, visible);
    c.stored.fieldKind = 2;
    c.stored.fieldMark = -1;
    return c;
}

// A table cell: a field framed on four sides.
ReportControl cell(const char* name, int left, int top, int width, int height, const ControlFont& f, bool visible)
{
    // Adds four-sided borders and textStyle 2 to a field. visible has no default here, so every
    // call states it.
    ReportControl c = field(name, left, top, width, height, f, visible);
    c.borders = {1, 1, 1, 1};
    c.stored.textStyle = 2;
    return c;
}

ReportControl line(const char* name, int x1, int y1, int x2, int y2, bool visible = true, int style = 1)
{
    // The end points travel in the left, top, width and height slots: Line27, from (270, 720) to
    // (10710, 720), stores width 10710 and height 720, which is not a size. style defaults to 1;
    // Line27 passes 3 and lineShow passes 4.
    ReportControl c = placed(ReportControlKind::Line, name, x1, y1, x2, y2);
    c.visible = visible;
    c.lineStyle = style;
    return c;
}

ReportControl image(const char* name, int left, int top, int width, int height)
{
    // Frames the image on all four sides; both images in each report footer are made here.
    ReportControl c = placed(ReportControlKind::Image, name, left, top, width, height);
    c.borders = {1, 1, 1, 1};
    return c;
}

ReportSection section(const char* name, ReportSectionType type, int height, std::vector<ReportControl> controls,
                      qint16 storedFlag = -1)
{
    // The fourth member is true for every band built here. storedFlag stays -1 except in
    // repDataL's detail band, which passes 0.
    return ReportSection{QString::fromLatin1(name), type, height, true, std::move(controls), storedFlag};
}


// Rich text with no visible content; it becomes the text of repDataL's RichEdit1.
const QString EmptyRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
    "Roman;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs20\\par\r\n}");

// --- The special report -------------------------------------------------------

const ControlFont FontA = font("楷体_GB2312", 21.75, true, 134);
const ControlFont FontB = font("楷体_GB2312", 18, true, 134);
const ControlFont FontC = font("楷体_GB2312", 9.75, false, 134);
const ControlFont FontD = font("楷体_GB2312", 8.25, false, 134);
const ControlFont FontE = font("宋体", 9, true, 134);
const ControlFont FontF = font("Arial", 9.75, true);
const ControlFont FontG = font("Arial", 9, true);
const ControlFont FontH = font("Arial", 8, false, 1);
const ControlFont FontI = font("MS Sans Serif", 8.25, true);

QString blanks(int n)
{
    // n spaces, used to pad captions: fifteen go before the title labels, and nine go between the
    // two characters of Label38.
    return QString(n, QLatin1Char(' '));
}

// A header value field: empty, with the fill-in line under it.
ReportControl headerField(const char* name, int left, int top, int width)
{
    // Always FontE and height 270. fieldKind is set back to 0 after field set it to 2, and only
    // the fourth border entry is 1.
    ReportControl c = field(name, left, top, width, 270, FontE);
    c.borders = {0, 0, 0, 1};
    c.stored.fieldKind = 0;
    return c;
}

ReportControl vaskoLabel(const char* name, int left, int top, int width, int height, const QString& caption,
                         const ControlFont& f = FontG, bool visible = true)
{
    // Defaults to FontG, which most vasko labels use.
    return label(name, left, top, width, height, caption, f, visible);
}

std::vector<ReportControl> vaskoReportHeader()
{
    // Under the title labels and the full-width Line27 rule (style 3) come three rows of
    // caption/value pairs at tops 810, 1140 and 1470; two items of the third row sit at 1440.
    // Label35 and Label48 are built hidden.
    return {
        vaskoLabel("labCoName", 210, 0, 8610, 495, QStringLiteral("Company"), FontA),
        vaskoLabel("Label35", 270, 270, 8640, 450, blanks(15) + QStringLiteral("抗拉强度检测报告"), FontB, false),
        vaskoLabel("Label48", 1080, 360, 7290, 270,
                   blanks(15) + QStringLiteral("Report On Determination of Bending Strength"), FontF, false),
        line("Line27", 270, 720, 10710, 720, true, 3),
        vaskoLabel("Label36", 270, 810, 1080, 270, QStringLiteral("送检单位：")),
        headerField("Field272", 1260, 810, 2610),
        vaskoLabel("Label38", 3960, 810, 1440, 270, QStringLiteral("批") + blanks(9) + QStringLiteral("号：")),
        headerField("Field273", 5310, 810, 1350),
        vaskoLabel("Label37", 6750, 810, 1350, 270, QStringLiteral("试验日期：")),
        headerField("Field274", 7740, 810, 1170),
        vaskoLabel("Label39", 270, 1140, 1170, 270, QStringLiteral("材料名称：")),
        headerField("Field31", 1260, 1140, 2610),
        vaskoLabel("Label40", 3960, 1140, 1080, 270, QStringLiteral("测试速度：")),
        headerField("Field276", 5310, 1140, 540),
        vaskoLabel("Label41", 5940, 1140, 900, 270, QStringLiteral("mm/min")),
        vaskoLabel("Label42", 6750, 1140, 1350, 270, QStringLiteral("标") + blanks(7) + QStringLiteral("距：")),
        headerField("Field277", 7740, 1140, 720),
        vaskoLabel("Label43", 8550, 1140, 450, 270, QStringLiteral("mm")),
        vaskoLabel("Label44", 270, 1470, 1170, 270, QStringLiteral("试验温度：")),
        headerField("Field278", 1350, 1470, 810),
        vaskoLabel("Label47", 2250, 1440, 1080, 270, QStringLiteral("试验湿度：")),
        headerField("Field275", 3330, 1440, 1170),
        vaskoLabel("Label45", 5130, 1470, 1170, 270, QStringLiteral("参考标准：")),
        headerField("Field279", 6480, 1470, 1710),
        vaskoLabel("Label46", 8280, 1470, 900, 270, QStringLiteral("试验员：")),
        headerField("Field280", 9180, 1470, 900),
    };
}

QByteArray nameOf(const QString& s)
{
    // The names built at run time are ASCII, so toLatin1 keeps them unchanged for the const char*
    // builders.
    return s.toLatin1();
}

ReportControl namedLine(const QString& name, int x1, int y1, int x2, int y2, bool visible = true)
{
    // The QByteArray from nameOf lives until the end of the full expression, so constData stays
    // valid while line copies the name through placed.
    return line(nameOf(name).constData(), x1, y1, x2, y2, visible);
}

std::vector<ReportControl> vaskoPageHeader()
{
    std::vector<ReportControl> out;
    // The outer frame: 10800 x 9100 from (90, 90).
    out.push_back(placed(ReportControlKind::Shape, "Shape2", 90, 90, 10800, 9100));

    // The horizontal rules by row: Y = 700 + 300 k.
    static const char* const Rules[28] = {
        "Line32",  "Line31",  "Line30",  "Line6",   "Line11",  "Line7",   "Line8",   "Line9",   "Line14",  "Line15",
        "Line10",  "Line26",  "Line21",  "Line22",  "Line33",  "Line107", "Line108", "Line109", "Line110", "Line111",
        "Line112", "Line113", "Line114", "Line115", "Line116", "Line118", "Line119", "Line120"};
    auto rule = [&](int k) {
        // Rule k lies at y = 700 + 300 k, so rule 27 is at 8800. Only rule 0 runs on to x 10905;
        // the others stop at 10900.
        return namedLine(QString::fromLatin1(Rules[k]), 90, 700 + 300 * k, k == 0 ? 10905 : 10900, 700 + 300 * k);
    };
    // Rules 1 to 27 are added here. Rule 0 is pushed after the row numbers, so it comes later in
    // the band's control order.
    for (int k = 1; k < 28; ++k) {
        out.push_back(rule(k));
    }
    // Row numbers 1 to 25.
    for (int rr = 0; rr < 25; ++rr) {
        // Zero-padded to two digits: row 0 is Field800 and row 24 is Field824. Each sits at y =
        // 700 + 300 × row, and its text is the row plus 1.
        const QString name = QStringLiteral("Field8%1").arg(rr, 2, 10, QLatin1Char('0'));
        // Rows 16 and 24 are 5 narrower than the others, and row 7 is 300 high instead of 270.
        const int width = (rr == 16 || rr == 24) ? 495 : 500;
        const int height = rr == 7 ? 300 : 270;
        ReportControl c = field(nameOf(name).constData(), 300, 700 + 300 * rr, width, height, FontI);
        c.text = QString::number(rr + 1);
        out.push_back(c);
    }
    out.push_back(rule(0));
    // Line12 is the only visible vertical. The seven separators Line100 to Line106 at SeparatorX
    // are built hidden, and Line100 alone ends at 9195.
    out.push_back(line("Line12", 900, 105, 900, 9200));
    static constexpr int SeparatorX[7] = {1890, 3105, 4320, 5580, 7035, 8490, 9750};
    for (int s = 0; s < 7; ++s) {
        out.push_back(namedLine(QStringLiteral("Line%1").arg(100 + s), SeparatorX[s], 105, SeparatorX[s],
                                s == 0 ? 9195 : 9200, false));
    }
    out.push_back(vaskoLabel("Label5", 180, 360, 810, 270, QStringLiteral("编 号"), FontE));
    struct Heading {
        int left, width, height;
        const char* caption;
    };
    static const Heading Headings[8] = {{990, 1080, 270, "宽度"},     {1980, 1170, 270, "厚度"},
                                        {3150, 1350, 270, "峰值"},     {4320, 1440, 360, "拉伸强度"},
                                        {5580, 1440, 270, "定伸强度"}, {7110, 1440, 270, "伸长率"},
                                        {8550, 1260, 270, "定伸强度"}, {9810, 1080, 270, "伸长率"}};
    for (int c = 0; c < 8; ++c) {
        const Heading& h = Headings[c];
        // The first heading (Label1000) takes FontE with its charset cleared to 0. Label2000 to
        // Label8000 take FontG unchanged.
        ControlFont f = c == 0 ? FontE : FontG;
        if (c == 0) {
            f.charset = 0;
        }
        out.push_back(vaskoLabel(nameOf(QStringLiteral("Label%1").arg(1000 * (c + 1))).constData(), h.left, 180,
                                 h.width, h.height, QString::fromUtf8(h.caption), f));
    }
    struct Unit {
        int left, width, height;
    };
    static const Unit Units[8] = {{1080, 810, 180}, {2070, 900, 180},  {3150, 990, 180},  {4410, 1080, 180},
                                  {5670, 1080, 270}, {7110, 1260, 270}, {8550, 1170, 270}, {9810, 990, 270}};
    for (int c = 0; c < 8; ++c) {
        const Unit& u = Units[c];
        // Unit labels Label1001 to Label8001 sit at top 450, under the headings at 180, and are
        // all captioned mm.
        out.push_back(vaskoLabel(nameOf(QStringLiteral("Label%1").arg(1000 * (c + 1) + 1)).constData(), u.left, 450,
                                 u.width, u.height, QStringLiteral("mm")));
    }
    static const char* const Statistics[3] = {"最大值", "最小值", "平均值"};
    for (int s = 0; s < 3; ++s) {
        // Label8012 to Label8014 sit at y 8200, 8500 and 8800, level with value-cell rows 25 to 27
        // (700 + 300 × 25 = 8200).
        out.push_back(vaskoLabel(nameOf(QStringLiteral("Label%1").arg(8012 + s)).constData(), 90, 8200 + 300 * s,
                                 720, 270, QString::fromUtf8(Statistics[s])));
    }
    // Value cells, column by column.
    static constexpr int Lefts[8] = {1080, 2070, 3150, 4410, 5760, 7110, 8670, 9910};
    for (int c = 1; c <= 8; ++c) {
        for (int rr = 0; rr < 28; ++rr) {
            // Column c, row rr is named Field followed by 1000 c + rr. Column 3, row 4 is
            // Field3004, and the 28 rows per column give Field1000 to Field8027.
            const QString name = QStringLiteral("Field%1").arg(1000 * c + rr);
            int left = Lefts[c - 1];
            // Column 7 moves to 8640 from row 15 on, and column 8 to 9810 from row 16 on; every
            // other cell keeps its Lefts entry.
            if (c == 7 && rr >= 15) {
                left = 8640;
            } else if (c == 8 && rr >= 16) {
                left = 9810;
            }
            // Row 0 sits at 720, 20 below the 700 the formula would give; the other rows sit at
            // 700 + 300 rr.
            ReportControl cell = field(nameOf(name).constData(), left, rr == 0 ? 720 : 700 + 300 * rr, 900, 270, FontI);
            // Every cell holds 130.00, except column 5, whose rows 9 and 10 hold 131.00 and
            // 132.00.
            cell.text = QStringLiteral("130.00");
            if (c == 5 && rr == 9) {
                cell.text = QStringLiteral("131.00");
            } else if (c == 5 && rr == 10) {
                cell.text = QStringLiteral("132.00");
            }
            const bool wide = c == 5 || c == 7 || c == 8;
            // Columns 2 to 8 get #,##0.00 on row 0 and on rows 4 to 10, or rows 4 to 12 for
            // columns 5, 7 and 8. Example: column 3, row 11 stays unformatted, column 5, row 11 is
            // formatted, and column 1 never is.
            const bool formatted = c != 1 && (rr == 0 || (rr >= 4 && rr <= (wide ? 12 : 10)));
            if (formatted) {
                cell.outputFormat = QStringLiteral("#,##0.00");
            }
            out.push_back(cell);
        }
    }
    // Label6 is built with height 0 in FontH and is the last control of the band.
    out.push_back(vaskoLabel("Label6", 180, 1530, 540, 0, QStringLiteral("Label6"), FontH));
    return out;
}

// --- The report window's icon ---------------------------------------------

void put16(QByteArray& b, quint16 v)
{
    char x[2];
    // qToLittleEndian stores the low byte first whatever the host's byte order; put32 does the
    // same with four bytes.
    qToLittleEndian(v, x);
    b.append(x, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}

} // namespace

QByteArray reportIcon()
{
    // 32 x 32, 32 bits: a white sheet with a blue frame and a rising curve
    // that levels off, as a tensile curve does.
    constexpr int N = 32;
    // Pixels start as all zero, which makes everything outside the sheet fully transparent; the
    // values read as 0xAARRGGBB.
    std::vector<quint32> pixels(N * N, 0x00000000);
    for (int y = 3; y < 29; ++y) {
        for (int x = 6; x < 26; ++x) {
            // The sheet spans x 6..25 and y 3..28. Its outermost pixels form the blue frame, and
            // the inside is white.
            const bool edge = x == 6 || x == 25 || y == 3 || y == 28;
            pixels[std::size_t(y * N + x)] = edge ? 0xFF1F4E99 : 0xFFFFFFFF;
        }
    }
    for (int x = 8; x < 24; ++x) {
        const double t = double(x - 8) / 15.0;
        // t runs from 0 to 1 across x 8..23, and the curve climbs 20 rows, steep at first and flat
        // at the end. x 8 gives y 26; x 15 gives t 7/15 and y 26 − 14 = 12; x 23 gives y 6. y
        // counts down from the top here.
        const int y = 26 - int(20.0 * (1.0 - (1.0 - t) * (1.0 - t)));
        // Each column of the curve is two pixels thick, on rows y and y + 1.
        for (int d = 0; d < 2; ++d) {
            pixels[std::size_t((y + d) * N + x)] = 0xFFC0392B;
        }
    }
    QByteArray image;
    // A 40-byte bitmap info header: width 32, height 64 for colour plus mask, 1 plane, 32 bits and
    // no compression. Then comes the image size, 32·32·4 + 32·4 = 4224, followed by four zero
    // fields.
    put32(image, 40);
    put32(image, N);
    put32(image, 2 * N); // colour and mask
    put16(image, 1);
    put16(image, 32);
    put32(image, 0);
    put32(image, N * N * 4 + N * 4);
    for (int i = 0; i < 4; ++i) {
        put32(image, 0);
    }
    // Rows go out bottom first, as bitmaps store them, so pixel row 31 is written first.
    // Little-endian put32 turns each 0xAARRGGBB value into blue, green, red and alpha bytes.
    for (int y = N - 1; y >= 0; --y) {
        for (int x = 0; x < N; ++x) {
            put32(image, pixels[std::size_t(y * N + x)]);
        }
    }
    // 32 mask rows of 32 one-bit pixels take four bytes each; this is the 32·4 counted in the size
    // field.
    for (int y = 0; y < N; ++y) {
        put32(image, 0); // mask: alpha decides
    }
    QByteArray icon;
    // The icon directory: reserved 0, type 1, one image. Its 16-byte entry follows: 32 x 32, no
    // palette, reserved 0, 1 plane, 32 bits, the image's byte size, and the offset 22 = 6 + 16,
    // right after the directory and the entry.
    put16(icon, 0);
    put16(icon, 1);
    put16(icon, 1);
    icon.append(char(N));
    icon.append(char(N));
    icon.append(char(0));
    icon.append(char(0));
    put16(icon, 1);
    put16(icon, 32);
    put32(icon, quint32(image.size()));
    put32(icon, 22);
    icon.append(image);
    return icon;
}

ReportLayout vaskoDesign()
{
    ReportLayout l;
    l.name = QStringLiteral("vasko");
    l.printWidth = 11025;
    // No caption: the preview takes the program's name, as the simple report's does.
    l.windowPlace = QRect(60, 345, 13140, 11490);
    l.layoutId = QUuid(QStringLiteral("{E15A765B-05B3-4C5D-AE59-06774DB7B602}"));
    l.secondId = QUuid(QStringLiteral("{CAD05CEF-37F2-4F7E-8017-71C2464BA450}"));
    l.trailerFlag = 1;
    l.trailerCode = 16;
    l.windowBytes = {{0x19, 3}};
    l.windowIcon = reportIcon();

    // Line23 starts at x 2520, where labaddress ends (495 + 2025), and Line25 starts to the right
    // of Tel; both lie at y 360.
    std::vector<ReportControl> pageFooter{
        vaskoLabel("labaddress", 495, 75, 2025, 285, QStringLiteral("试验员(Tested By)："), FontC),
        vaskoLabel("Tel", 6480, 90, 2160, 285, QStringLiteral("审核(Certified By)："), FontC),
        line("Line23", 2520, 360, 3960, 360), line("Line25", 8910, 360, 10260, 360)};
    // imgshape sits inside imgBak: it starts 495 further right, is 495 narrower and shares top
    // 465, so both end at x 10280.
    std::vector<ReportControl> reportFooter{image("imgBak", 500, 465, 9780, 3840),
                                            image("imgshape", 995, 465, 9285, 3525),
                                            vaskoLabel("labTital", 3780, 90, 2880, 285, QStringLiteral("L-T"), FontD)};
    // The data table sits entirely in the 9255-high page header as fixed cells, so the detail band
    // is 15 high and holds no control.
    l.sections = {section("ReportHeader", ReportSectionType::ReportHeader, 1770, vaskoReportHeader()),
                  section("PageHeader", ReportSectionType::PageHeader, 9255, vaskoPageHeader()),
                  section("Detail", ReportSectionType::Detail, 15, {}),
                  section("PageFooter", ReportSectionType::PageFooter, 375, std::move(pageFooter)),
                  section("ReportFooter", ReportSectionType::ReportFooter, 4395, std::move(reportFooter))};
    return l;
}

ReportLayout repDataLDesign()
{
    ReportLayout l;
    l.name = QStringLiteral("repDataL");
    l.printWidth = 9075;
    l.reportText = QStringLiteral("Material Test Report ");
    l.windowPlace = QRect(1965, 1380, 12720, 9060);
    l.layoutId = QUuid(QStringLiteral("{9845B553-8425-4316-BE5F-45B52B793AC5}"));
    l.secondId = QUuid(QStringLiteral("{41EC4FC9-8005-4B35-93CF-97A31E94476A}"));
    l.trailerFlag = 0;
    l.trailerCode = 8;
    l.windowBytes = {{0x0F, 1}, {0x11, 0}, {0x12, 0}};
    l.windowIcon = reportIcon();

    // Shape1 frames the caption/value block: 8850 x 2190 from (60, 1080), around pair tops 1155 to
    // 2565.
    std::vector<ReportControl> header{placed(ReportControlKind::Shape, "Shape1", 60, 1080, 8850, 2190),
                                      label("labCoName", 210, 0, 8610, 495, QStringLiteral("Company"), Kai21)};
    // The nine caption/value pairs: Left, Top, Width of caption and value.
    static constexpr int Pairs[9][5] = {{180, 1155, 1455, 1155, 2640}, {180, 1515, 1500, 1515, 2595},
                                        {180, 1860, 1500, 1860, 2595}, {180, 2220, 1485, 2220, 2610},
                                        {4725, 1155, 6045, 1155, 2595}, {4725, 1515, 6060, 1515, 2580},
                                        {4725, 1860, 6045, 1860, 2595}, {4725, 2220, 6015, 2220, 2625},
                                        {180, 2565, 1620, 2565, 6990}};
    static const char* const PairNames[18] = {"Field13", "Field14", "Field15", "Field16", "Field17", "Field18",
                                              "Field19", "Field20", "Field21", "Field22", "Field23", "Field24",
                                              "Field25", "Field26", "Field27", "Field28", "Field29", "Field30"};
    for (int k = 0; k < 9; ++k) {
        // Each Pairs row holds the caption's left and top, then the value's left, top and width;
        // captions are always 1350 wide, and both are 360 high. Pair k uses PairNames 2k and 2k +
        // 1, so the last pair puts Field29 at (180, 2565) and Field30 at (1620, 2565), 6990 wide
        // across both columns.
        const auto& p = Pairs[k];
        header.push_back(field(PairNames[2 * k], p[0], p[1], 1350, 360, Sans));
        header.push_back(field(PairNames[2 * k + 1], p[2], p[3], p[4], 360, Sans));
    }
    header.push_back(label("Label1", 45, 3345, 1935, 285, QStringLiteral("Test Result:"), Kai975));
    header.push_back(label("Label2", 2070, 3345, 1935, 285, QStringLiteral("Label2"), Kai975, false));
    // The rich-text control gets its own Times New Roman font and EmptyRtf as text, without going
    // through text.
    ReportControl rich = placed(ReportControlKind::RichText, "RichEdit1", 4140, 3345, 1935, 285);
    rich.font = font("Times New Roman", 9.75);
    rich.text = EmptyRtf;
    header.push_back(rich);

    std::vector<ReportControl> pageHeader{
        cell("Field1", 0, 0, 570, 460, Sans, true),      cell("Field3", 615, 0, 1410, 465, Serif, true),
        cell("Field5", 2010, 0, 1350, 465, Serif, false), cell("Field7", 3375, 0, 1410, 460, Serif, false),
        cell("Field9", 4800, 0, 1410, 460, Serif, false), cell("Field11", 6225, 0, 1425, 460, Serif, false),
        cell("Field31", 7665, 0, 1350, 460, Serif, false)};
    // The page-header cell of the second column stores an empty text value.
    pageHeader[2].stored.valueIsText = true;
    // In the page header only Field1 and Field3 are visible; in the detail band only Field2,
    // Field4 and Field32 are.
    std::vector<ReportControl> detail{
        cell("Field2", 0, 0, 570, 360, Sans, true),       cell("Field4", 585, 0, 1410, 360, Sans, true),
        cell("Field6", 2010, 0, 1350, 360, Sans, false),  cell("Field8", 3375, 0, 1410, 360, Sans, false),
        cell("Field10", 4800, 0, 1410, 360, Sans, false), cell("Field12", 6225, 0, 1425, 360, Sans, false),
        cell("Field32", 7665, 0, 1350, 360, Sans, true)};
    // Every cell of both bands gets fieldMark 0 in place of the -1 that field set. Field2 is then
    // set back to -1, which holds only because that line comes after this loop.
    for (auto* band : {&pageHeader, &detail}) {
        for (ReportControl& c : *band) {
            c.stored.fieldMark = 0;
        }
    }
    detail[0].stored.fieldMark = -1;
    std::vector<ReportControl> pageFooter{
        label("labaddress", 0, 75, 4545, 285, QStringLiteral("Address："), Kai975),
        label("labfax", 7005, 75, 1995, 285, QStringLiteral("Fax："), Kai975), line("Line1", 0, 0, 9213, 0),
        label("Tel", 4635, 75, 2250, 285, QStringLiteral("Tel："), Kai975)};
    std::vector<ReportControl> reportFooter{image("imgBak", 0, 283, 9000, 5937),
                                            image("imgshape", 495, 285, 8505, 5625),
                                            label("labTital", 3435, 0, 2640, 285, QStringLiteral("L-T"), Kai825)};

    // The detail band passes storedFlag 0; no other band of the three designs does.
    l.sections = {section("ReportHeader", ReportSectionType::ReportHeader, 3705, std::move(header)),
                  section("PageHeader", ReportSectionType::PageHeader, 465, std::move(pageHeader)),
                  section("Detail", ReportSectionType::Detail, 375, std::move(detail), 0),
                  section("PageFooter", ReportSectionType::PageFooter, 435, std::move(pageFooter)),
                  section("ReportFooter", ReportSectionType::ReportFooter, 6345, std::move(reportFooter))};
    return l;
}

ReportLayout repDataLineDesign()
{
    ReportLayout l;
    l.name = QStringLiteral("repDataLine");
    l.printWidth = 9180;
    l.caption = QStringLiteral("数据图形报表");
    l.windowPlace = QRect(60, 345, 11235, 11010);
    l.layoutId = QUuid(QStringLiteral("{03CACE95-8A31-4F28-92C3-C2E2D5A5D3A9}"));
    l.secondId = QUuid(QStringLiteral("{28B1CEEC-2E58-4FF8-BA5D-653FD18C1F89}"));
    l.trailerFlag = 1;
    l.trailerCode = 8;
    l.windowBytes = {{0x19, 2}};
    l.windowIcon = reportIcon();

    // labGuest is the only header label with an empty caption.
    std::vector<ReportControl> header{
        label("labCoName", 540, 0, 8370, 510, QStringLiteral("公司名称"), Kai21),
        label("Label2", 495, 1005, 1350, 270, QStringLiteral("试验名称："), Arial975),
        label("Label3", 495, 1365, 1350, 270, QStringLiteral("实验者："), Arial975),
        label("Label4", 5520, 1005, 1365, 270, QStringLiteral("试验日期："), Arial975),
        label("Label5", 5520, 1365, 1365, 270, QStringLiteral("报表日期："), Arial975),
        label("labdate", 6705, 1365, 2340, 270, QStringLiteral("labdate"), Arial975),
        label("labcreatdate", 6705, 1005, 2340, 270, QStringLiteral("labcreatdate"), Arial975),
        label("lablabname", 1665, 1005, 3195, 270, QStringLiteral("lablabname"), Arial975),
        label("labGuest", 1665, 1365, 2700, 270, {}, Arial975),
        line("Line2", 0, 1800, 9180, 1800)};
    static const char* const HeadNames[8] = {"Field13", "Field14", "Field15", "Field16",
                                             "Field17", "Field18", "Field19", "Field20"};
    std::vector<ReportControl> pageHeader;
    // Eight hidden cells, 1500 wide, in a 4 × 2 grid: k / 2 picks the column and k % 2 the row, so
    // Field18 (k 5) sits at (4590, 360).
    for (int k = 0; k < 8; ++k) {
        pageHeader.push_back(cell(HeadNames[k], 1590 + 1500 * (k / 2), 360 * (k % 2), 1500, 360, Arial9, false));
    }
    static const char* const DetailNames[12] = {"Field1", "Field2", "Field3",  "Field4",  "Field5",  "Field6",
                                                "Field7", "Field8", "Field9", "Field10", "Field11", "Field12"};
    std::vector<ReportControl> detail;
    // Twelve hidden cells in a 6 × 2 grid from x 90: Field12 (k 11) sits at (7590, 360) and ends
    // at 9090.
    for (int k = 0; k < 12; ++k) {
        detail.push_back(cell(DetailNames[k], 90 + 1500 * (k / 2), 360 * (k % 2), 1500, 360, Arial9, false));
    }
    // lineShow is hidden, drawn in style 4 at y 720: the bottom of the two 360-high rows and of
    // the 720-high detail band.
    detail.push_back(line("lineShow", 90, 720, 9105, 720, false, 4));
    std::vector<ReportControl> pageFooter{
        label("labaddress", 15, 225, 6660, 225, QStringLiteral("地址："), Arial975),
        label("labfax", 6630, 225, 2340, 225, QStringLiteral("传真："), Arial975), line("Line1", 15, 120, 9195, 120)};
    // Both footer captions get textStyle 10012; every other control in this design keeps the value
    // its builder gave it.
    pageFooter[0].stored.textStyle = 10012;
    pageFooter[1].stored.textStyle = 10012;
    // imgshape again sits inside imgBak, starting 495 further right, and both end at x 9195.
    std::vector<ReportControl> reportFooter{
        image("imgBak", 0, 720, 9195, 7290), image("imgshape", 495, 720, 8700, 6990),
        label("labTital", 3420, 180, 2520, 270, QStringLiteral("荷重－时间(KGF-S)"), Arial975)};

    l.sections = {section("ReportHeader", ReportSectionType::ReportHeader, 1950, std::move(header)),
                  section("PageHeader", ReportSectionType::PageHeader, 765, std::move(pageHeader)),
                  section("Detail", ReportSectionType::Detail, 720, std::move(detail)),
                  section("PageFooter", ReportSectionType::PageFooter, 510, std::move(pageFooter)),
                  section("ReportFooter", ReportSectionType::ReportFooter, 8175, std::move(reportFooter))};
    return l;
}

} // namespace strevant::tools
