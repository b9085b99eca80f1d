#include "excel/chartpicture.h"
#include "excel/gridworkbook.h"

#include "device/devicestate.h"
#include "platform/workbook.h"
#include "specialreport/specialfixture.h"
#include "support/openpyxl.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

using namespace strevant;
using platform::VbException;
using specialreport::ReportGrid;

namespace {

// The chart with the curve area 30 pixels right of the axis box's left edge.
class ExportChartStandIn : public excel::ExportChart {
public:
    qint16 currentTab() const override { return tab; }
    QString tabCaption(qint16) const override { return {}; }
    QString ChangeUnit(qint16, quint8) const override { return {}; }
    void showTab(qint16 t) override
    {
        calls << QStringLiteral("showTab(%1)").arg(t);
        tab = t;
    }
    float XShowMax() const override { return 10; }
    float YShowMax() const override { return 20; }
    void DrawGrid(float, float, bool PrintIf) override
    {
        calls << QStringLiteral("DrawGrid(%1)").arg(int(PrintIf));
        printColours = PrintIf;
    }
    void setLastDrawnIndex(qint32 index) override { calls << QStringLiteral("LastDrawnIndex=%1").arg(index); }
    void DrawLineGrid(qint16 t) override { calls << QStringLiteral("DrawLineGrid(%1)").arg(t); }
    QImage plotImage() const override
    {
        QImage image(50, 40, QImage::Format_RGB32);
        image.fill(printColours ? Qt::white : Qt::black);
        return image;
    }
    QImage frameImage() const override { return frame; }
    void paintPlotOntoFrame() override
    {
        calls << QStringLiteral("paint");
        const QImage plot = plotImage();
        for (int y = 0; y < plot.height(); ++y) {
            for (int x = 0; x < plot.width(); ++x) {
                frame.setPixel(x + 30, y, plot.pixel(x, y));
            }
        }
    }

    qint16 tab = 1;
    bool printColours = false;
    QImage frame = [] {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }();
    QStringList calls;
};

class GridWorkbookTest : public test::SpecialFixture {
protected:
    GridWorkbookTest()
    {
        QDir().mkpath(excelFolder);
        QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/novix1.xlsx"), folder.file(QStringLiteral("novix1.xlsx")));
        store.SampleCount = 100;
        QovFileNumer = 1;
    }

    // Opens the template, works, saves the workbook under the name.
    QString run()
    {
        platform::xlsx::Workbook book = platform::xlsx::Workbook::open(folder.file(QStringLiteral("novix1.xlsx")));
        const QString name = exporter.work(
            book, [&](int value, const QString& label) { steps.append({value, label}); }, excelFolder);
        book.saveAs(excelFolder + u'/' + name + QStringLiteral(".xlsx"));
        return name;
    }
    static QString address(int row, int column)
    {
        return QString(QChar(u'A' + column - 1)) + QString::number(row);
    }

    device::SampleStore store;
    bool DataSaved = true;
    ExportChartStandIn chart;
    QString excelFolder = folder.file(QStringLiteral("excel"));
    excel::GridWorkbook exporter{excel::GridWorkbookBindings{module, list, store, QovFileNumer, DataSaved, chart,
                                                             [] { return QStringLiteral("ACME Testing"); }, sub,
                                                             prompts}};
    QList<std::pair<int, QString>> steps;
};

} // namespace

TEST_F(GridWorkbookTest, GatesBeforeAndAfterTheProgressWindow)
{
    struct Case {
        const char* name;
        qint32 samples;
        bool rows;
        qint16 tests;
        bool saved;
        bool gates;
        bool after;
        const char* box; // the key of the one box, or null
    };
    const Case cases[] = {
        {"two samples", 2, true, 1, true, false, true, "DataErr "},
        {"three samples", 3, true, 1, true, true, true, nullptr},
        {"no result rows", 100, false, 1, true, false, true, nullptr},
        {"26 tests", 100, true, 26, true, false, true, "DataErr02"},
        {"25 tests", 100, true, 25, true, true, true, nullptr},
        {"unsaved samples", 100, true, 1, false, true, false, "Ctr80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.rows.clear();
        if (c.rows) {
            reopened(1, {});
        }
        store.SampleCount = c.samples;
        QovFileNumer = c.tests;
        DataSaved = c.saved;
        const std::size_t before = prompts.calls().size();
        EXPECT_EQ(exporter.gates(), c.gates);
        EXPECT_EQ(exporter.gatesAfterProgress(), c.after);
        if (c.box == nullptr) {
            EXPECT_EQ(prompts.calls().size(), before);
        } else {
            ASSERT_EQ(prompts.calls().size(), before + 1);
            const platform::MessageRequest& box = prompts.calls().back().message;
            EXPECT_EQ(box.text, sub.loadStr(QString::fromLatin1(c.box == std::string("Ctr80") ? "Main" : "system"),
                                            QString::fromLatin1(c.box)));
            EXPECT_EQ(box.title, sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
        }
    }
}

TEST_F(GridWorkbookTest, ColumnsCToJFromHeadingToCoefficientOfVariation)
{
    // Column 1 width, 2 force, 6 elongation, 7 no result; the second
    // test's width is "-1" (stored, equal to empty: not written), the third
    // "-0.5" (written), the fourth "abc" (no number: its row stays).
    columns({3, 5, 0, 0, 0, 6, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0});
    const QString widths[] = {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("-0.5"), QStringLiteral("abc")};
    for (int t = 1; t <= 4; ++t) {
        reopened(t, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), widths[t - 1]},
                     {QStringLiteral("峰值(kN)"), QStringLiteral("F"), QString::number(t)},
                     {QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("1%1.5%").arg(t)}});
    }
    list.rows[0].item = QStringLiteral("20240301093000");
    chart.tab = 5;

    EXPECT_EQ(run(), QStringLiteral("20240301093000"));
    const QJsonObject book = test::readWorkbook(excelFolder + QStringLiteral("/20240301093000.xlsx"));
    const QJsonObject cells = book[QStringLiteral("sheets")][QStringLiteral("Sheet2")][QStringLiteral("cells")].toObject();
    auto value = [&](int row, int column) { return cells[address(row, column)][QStringLiteral("v")].toArray(); };
    auto number = [](int v) { return QJsonArray{QStringLiteral("n"), QStringLiteral("%1.0").arg(v)}; };
    auto textCell = [](const QString& t) { return QJsonArray{QStringLiteral("s"), t}; };
    // Python's repr of a float: "10.0", "-0.5".
    auto pyNumber = [](const char* repr) { return QJsonArray{QStringLiteral("n"), QString::fromLatin1(repr)}; };

    EXPECT_EQ(value(14, 3), textCell(QStringLiteral("宽度")));
    EXPECT_EQ(value(16, 3), textCell(QStringLiteral("(mm)")));
    EXPECT_EQ(value(14, 4), textCell(QStringLiteral("峰值")));
    EXPECT_EQ(value(16, 4), textCell(QStringLiteral("(kN)")));
    EXPECT_EQ(value(14, 9), textCell(QStringLiteral("定伸强度"))); // column 7: the design caption
    EXPECT_EQ(value(16, 9), textCell(QStringLiteral("mm")));
    // Column C: 10, -1 left out, -0.5, "abc" left out; statistics over 10,
    // -1 and -0.5 (the values stored).
    EXPECT_EQ(value(17, 3), pyNumber("10.0"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C18")));
    EXPECT_EQ(value(19, 3), pyNumber("-0.5"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C20")));
    EXPECT_EQ(value(42, 3), pyNumber("10.0"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C43"))); // the minimum -1
    EXPECT_EQ(value(45, 3), pyNumber("-0.5"));
    // Column D: 1 to 4, the statistics in rows 42 to 46.
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(value(16 + t, 4), number(t));
    }
    EXPECT_EQ(value(42, 4), pyNumber("4.0"));
    EXPECT_EQ(value(43, 4), pyNumber("1.0"));
    EXPECT_EQ(value(44, 4), pyNumber("2.5"));
    EXPECT_EQ(value(45, 4), pyNumber("2.5"));
    EXPECT_EQ(value(46, 4).at(0), QStringLiteral("n"));
    EXPECT_NEAR(value(46, 4).at(1).toString().toDouble(), 51.63977794943222, 1e-9);
    // Column H (6): the elongations with their percent sign cut.
    EXPECT_EQ(value(17, 8), pyNumber("11.5"));
    // Column I (7): no values: rows 17 to 43 unwritten, 44 to 46 zero.
    for (int row = 17; row <= 43; ++row) {
        EXPECT_FALSE(cells.contains(address(row, 9))) << row;
    }
    for (int row = 44; row <= 46; ++row) {
        EXPECT_EQ(value(row, 9), pyNumber("0.0")) << row;
    }
    // Every other cell, and the sheets "Sheet1" and "Sheet3", as in the
    // template.
    const QJsonObject plain = test::readWorkbook(folder.file(QStringLiteral("novix1.xlsx")));
    auto written = [](const QString& key) {
        if (key == QStringLiteral("A3") || key == QStringLiteral("A4000")) {
            return true;
        }
        const QChar c = key.at(0);
        const int row = key.mid(1).toInt();
        return c >= u'C' && c <= u'J' && (row == 14 || row == 16 || (row >= 17 && row <= 46));
    };
    const QJsonObject before =
        plain[QStringLiteral("sheets")][QStringLiteral("Sheet2")][QStringLiteral("cells")].toObject();
    for (const QString& key : cells.keys() + before.keys()) {
        if (!written(key)) {
            EXPECT_EQ(cells[key], before[key]) << key.toStdString();
        }
    }
    for (const char* sheet : {"Sheet1", "Sheet3"}) {
        EXPECT_EQ(book[QStringLiteral("sheets")][QLatin1String(sheet)], plain[QStringLiteral("sheets")][QLatin1String(sheet)])
            << sheet;
    }
    // The picture: the axis box with the curve area painted in print colours.
    const QImage bitmap(excelFolder + QStringLiteral("/20240301093000.bmp"));
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), QSize(80, 40));
    EXPECT_EQ(bitmap.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(bitmap.pixelColor(40, 10), QColor(Qt::white));
    // The results tab shown as view 1 for the picture, then back, then the
    // screen colours once more.
    EXPECT_EQ(chart.calls, (QStringList{QStringLiteral("showTab(1)"), QStringLiteral("DrawGrid(1)"),
                                        QStringLiteral("LastDrawnIndex=0"), QStringLiteral("DrawLineGrid(1)"),
                                        QStringLiteral("paint"), QStringLiteral("showTab(5)"),
                                        QStringLiteral("DrawGrid(0)"), QStringLiteral("LastDrawnIndex=0"),
                                        QStringLiteral("DrawLineGrid(5)"), QStringLiteral("DrawGrid(0)"),
                                        QStringLiteral("LastDrawnIndex=0"), QStringLiteral("DrawLineGrid(5)")}));
    EXPECT_EQ(chart.tab, 5);
    EXPECT_EQ(prompts.calls().size(), 0u);
}

TEST_F(GridWorkbookTest, ProgressOfTheFirstThreeColumns)
{
    columns({3, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0});
    reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("10")}});
    store.SampleCount = 10;
    run();
    // 5%; then for column 1 the bar + i/2 taken half to even (5.5 -> 6, 8.5
    // -> 8, ...) until it stops at 100; the labels after columns 1 to 3.
    ASSERT_GE(steps.size(), 5);
    EXPECT_EQ(steps[0], (std::pair<int, QString>{5, QStringLiteral("5%")}));
    EXPECT_EQ(steps[1].first, 6);
    EXPECT_EQ(steps[2].first, 7);
    EXPECT_EQ(steps[3].first, 8);
    EXPECT_EQ(steps[4].first, 10);
    QStringList labels;
    for (const auto& [bar, label] : steps) {
        EXPECT_LE(bar, 100);
        if (labels.isEmpty() || labels.back() != label) {
            labels << label;
        }
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("5%"), QStringLiteral("30%"), QStringLiteral("60%"),
                                   QStringLiteral("90%")}));
    EXPECT_EQ(steps.back().first, 100);
    // One specimen: its statistics, a coefficient of variation of 0.
    EXPECT_EQ(grid.GridCol1[29], 0);
    EXPECT_EQ(grid.GridCol1[25], 10);
}

TEST_F(GridWorkbookTest, UnsafeNamesAndAMissingFolderWriteNothingAndTheChartComesBack)
{
    columns({3, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0});
    reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("10")}});
    struct Case {
        QString name;
        int error;
        bool removeFolder = false;
    };
    const Case cases[] = {
        {QString(), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("."), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral(".."), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("../novix1"), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("a\\b"), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("/tmp/x"), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("a\nb"), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("a\x7f"), platform::vberr::BadFileNameOrNumber},
        {QStringLiteral("20240101120000"), platform::vberr::PathNotFound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        list.rows[0].item = c.name;
        if (c.removeFolder) {
            QDir(excelFolder).removeRecursively();
        }
        chart.tab = 5;
        chart.calls.clear();
        platform::xlsx::Workbook book = platform::xlsx::Workbook::open(folder.file(QStringLiteral("novix1.xlsx")));
        try {
            exporter.work(book, [](int, const QString&) {}, excelFolder);
            ADD_FAILURE() << "no failure";
        } catch (const VbException& e) {
            EXPECT_EQ(e.error().number, c.error);
        }
        // Left in print colours on view 1 until the way out restores it.
        EXPECT_TRUE(chart.printColours);
        EXPECT_EQ(chart.tab, 1);
        exporter.restore();
        EXPECT_FALSE(chart.printColours);
        EXPECT_EQ(chart.tab, 5);
        EXPECT_EQ(QDir(excelFolder).entryList(QDir::Files), QStringList());
        EXPECT_EQ(QDir(folder.root()).entryList({QStringLiteral("*.bmp")}, QDir::Files), QStringList());
    }
    EXPECT_TRUE(excel::isPlainFileName(QStringLiteral("样品 1.2")));
}
