#include "reports/layouts.h"

namespace strevant::reports {

using platform::ControlFont;
using platform::ReportControl;
using platform::ReportControlKind;
using platform::ReportLayout;
using platform::ReportSection;
using platform::ReportSectionType;

namespace {

ControlFont font(const char* face, double size, bool bold = false, int charset = 0)
{
    ControlFont f;
    f.name = QString::fromUtf8(face);
    f.size = size;
    f.setBold(bold);
    f.charset = charset;
    return f;
}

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
    return text(ReportControlKind::Field, name, left, top, width, height, {}, f, visible);
}

// A table cell: a field framed on four sides.
ReportControl cell(const char* name, int left, int top, int width, int height, const ControlFont& f, bool visible)
{
    ReportControl c = field(name, left, top, width, height, f, visible);
    c.borders = {1, 1, 1, 1};
    return c;
}

ReportControl line(const char* name, int x1, int y1, int x2, int y2, bool visible = true, int style = 1)
{
    ReportControl c = placed(ReportControlKind::Line, name, x1, y1, x2, y2);
    c.visible = visible;
    c.lineStyle = style;
    return c;
}

ReportControl image(const char* name, int left, int top, int width, int height)
{
    ReportControl c = placed(ReportControlKind::Image, name, left, top, width, height);
    c.borders = {1, 1, 1, 1};
    return c;
}

ReportSection section(const char* name, ReportSectionType type, int height, std::vector<ReportControl> controls)
{
    return ReportSection{QString::fromLatin1(name), type, height, true, std::move(controls)};
}

} // namespace

ReportLayout repDataLLayout()
{
    ReportLayout l;
    l.name = QStringLiteral("repDataL");
    l.printWidth = 9075;
    l.reportText = QStringLiteral("Material Test Report ");
    l.windowPlace = QRect(1965, 1380, 12720, 9060);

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
        const auto& p = Pairs[k];
        header.push_back(field(PairNames[2 * k], p[0], p[1], 1350, 360, Sans));
        header.push_back(field(PairNames[2 * k + 1], p[2], p[3], p[4], 360, Sans));
    }
    header.push_back(label("Label1", 45, 3345, 1935, 285, QStringLiteral("Test Result:"), Kai975));
    header.push_back(label("Label2", 2070, 3345, 1935, 285, QStringLiteral("Label2"), Kai975, false));
    ReportControl rich = placed(ReportControlKind::RichText, "RichEdit1", 4140, 3345, 1935, 285);
    rich.font = font("Times New Roman", 9.75);
    header.push_back(rich);

    std::vector<ReportControl> pageHeader{
        cell("Field1", 0, 0, 570, 460, Sans, true),      cell("Field3", 615, 0, 1410, 465, Serif, true),
        cell("Field5", 2010, 0, 1350, 465, Serif, false), cell("Field7", 3375, 0, 1410, 460, Serif, false),
        cell("Field9", 4800, 0, 1410, 460, Serif, false), cell("Field11", 6225, 0, 1425, 460, Serif, false),
        cell("Field31", 7665, 0, 1350, 460, Serif, false)};
    std::vector<ReportControl> detail{
        cell("Field2", 0, 0, 570, 360, Sans, true),       cell("Field4", 585, 0, 1410, 360, Sans, true),
        cell("Field6", 2010, 0, 1350, 360, Sans, false),  cell("Field8", 3375, 0, 1410, 360, Sans, false),
        cell("Field10", 4800, 0, 1410, 360, Sans, false), cell("Field12", 6225, 0, 1425, 360, Sans, false),
        cell("Field32", 7665, 0, 1350, 360, Sans, true)};
    std::vector<ReportControl> pageFooter{
        label("labaddress", 0, 75, 4545, 285, QStringLiteral("Address："), Kai975),
        label("labfax", 7005, 75, 1995, 285, QStringLiteral("Fax："), Kai975), line("Line1", 0, 0, 9213, 0),
        label("Tel", 4635, 75, 2250, 285, QStringLiteral("Tel："), Kai975)};
    std::vector<ReportControl> reportFooter{image("imgBak", 0, 283, 9000, 5937),
                                            image("imgshape", 495, 285, 8505, 5625),
                                            label("labTital", 3435, 0, 2640, 285, QStringLiteral("L-T"), Kai825)};

    l.sections = {section("ReportHeader", ReportSectionType::ReportHeader, 3705, std::move(header)),
                  section("PageHeader", ReportSectionType::PageHeader, 465, std::move(pageHeader)),
                  section("Detail", ReportSectionType::Detail, 375, std::move(detail)),
                  section("PageFooter", ReportSectionType::PageFooter, 435, std::move(pageFooter)),
                  section("ReportFooter", ReportSectionType::ReportFooter, 6345, std::move(reportFooter))};
    return l;
}

ReportLayout repDataLineLayout()
{
    ReportLayout l;
    l.name = QStringLiteral("repDataLine");
    l.printWidth = 9180;
    l.caption = QStringLiteral("数据图形报表");
    l.windowPlace = QRect(60, 345, 11235, 11010);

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
    for (int k = 0; k < 8; ++k) {
        pageHeader.push_back(cell(HeadNames[k], 1590 + 1500 * (k / 2), 360 * (k % 2), 1500, 360, Arial9, false));
    }
    static const char* const DetailNames[12] = {"Field1", "Field2", "Field3",  "Field4",  "Field5",  "Field6",
                                                "Field7", "Field8", "Field9", "Field10", "Field11", "Field12"};
    std::vector<ReportControl> detail;
    for (int k = 0; k < 12; ++k) {
        detail.push_back(cell(DetailNames[k], 90 + 1500 * (k / 2), 360 * (k % 2), 1500, 360, Arial9, false));
    }
    detail.push_back(line("lineShow", 90, 720, 9105, 720, false, 4));
    std::vector<ReportControl> pageFooter{
        label("labaddress", 15, 225, 6660, 225, QStringLiteral("地址："), Arial975),
        label("labfax", 6630, 225, 2340, 225, QStringLiteral("传真："), Arial975), line("Line1", 15, 120, 9195, 120)};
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

} // namespace strevant::reports
