#include "excel/gridworkbook.h"

#include "device/receiver.h"
#include "device/supervisionrig.h"
#include "excelfixture.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "records/deletion.h"
#include "results/resultlist.h"
#include "specialreport/reportgrid.h"
#include "specialreport/reportmodule.h"
#include "specialreport/specialfixture.h"
#include "specialreport/vasko.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

using namespace strevant;
using excel::ExportOutcome;
using specialreport::ReportGrid;
using test::ChartRecorder;
using test::FrameGrey;
using test::PlotLeft;
namespace vberr = platform::vberr;

namespace {

// Stamp of the first reopened test. The saved workbook and its picture are named after it, even
// when later tests carry another stamp.
const QString Stamp = QStringLiteral("20240301093000");

class GridWorkbookTest : public test::ExcelFixture {
protected:
    // The defaults let the sample gate pass: 100 samples, where the gate case shows 2 is refused
    // and 3 is accepted. The chart starts on tab 5 so a run can be checked for putting it back.
    GridWorkbookTest()
    {
        store.SampleCount = 100;
        chart.tab = 5;
    }

    // Stores eight per-column settings in sub through test::writeColumns, one pair of entries for
    // each report column.
    void columns(const std::array<int, 8>& numbers, const std::array<int, 8>& on)
    {
        test::writeColumns(sub, numbers, on);
    }
    // One result row: the caption with its unit in brackets, the result code and the value as
    // text. The export splits the caption into heading row 14 and unit row 16.
    struct Result {
        QString caption;
        QString code;
        QString value;
    };
    // One reopened test: its heading row with the stamp, then its results.
    void reopened(int number, const std::vector<Result>& results, const QString& stamp = Stamp)
    {
        // The heading row carries "No.:n", the stamp and four empty cells; each result row after
        // it starts with "05".
        list.addRow({QStringLiteral("No.:%1").arg(number), stamp, {}, {}, {}, {}});
        for (const Result& r : results) {
            list.addRow({QStringLiteral("05"), r.caption, r.code, r.value, {}, {}});
        }
        // The last call sets the test count. The gate reads it: 25 tests pass, 26 are refused.
        QovFileNumer = qint16(number);
    }
    void oneTest()
    {
        columns({3, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0});
        reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("10")}});
    }
    // Turns a 1-based row and column into a cell name, e.g. (17, 3) gives "C17". Only columns 1 to
    // 26 give a single letter.
    static QString address(int row, int column) { return QString(QChar(u'A' + column - 1)) + QString::number(row); }
    // Lists the files in the program folder's "excel" subfolder, where the workbook and the bitmap
    // are written. A missing folder lists nothing.
    QStringList excelFiles() const { return QDir(folder.file(QStringLiteral("excel"))).entryList(QDir::Files); }
    // The last two receive calls, which every run that is not refused must end with.
    QStringList receiveTail() const { return receive.calls.mid(receive.calls.size() - 2); }
    // The expected tail: the input buffer cleared, then the receive threshold set back to 10.
    static QStringList resumed() { return {QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=10")}; }

    ReportGrid grid;
    // The report module works on grid through this instance, so a refused run can be detected by
    // GridCol1 keeping its sentinel.
    specialreport::VaskoInstance vasko{specialreport::VaskoContext{sub, settings, prompts}};
    specialreport::ReportModule module{grid, vasko, sub, prompts};
    results::ResultListStandIn list;
    device::SampleStore store;
    qint16 QovFileNumer = 0;
    bool DataSaved = true;
    ChartRecorder chart;
    // Binds the plot-left position for the picture and the company name that lands in cell A3.
    excel::GridWorkbookExport exporter{
        frame, excel::GridWorkbookBindings{sub, module, list, store, QovFileNumer, DataSaved, chart,
                                           [] { return PlotLeft; }, [] { return QStringLiteral("ACME Testing"); }}};
};

} // namespace

// Each case sets the rows, samples, test count and saved flag, runs the export and checks that the
// receive resumes at 10 whatever the gate decided. The unsaved case shows that the saved-flag gate
// comes after the progress window has opened, since progress calls appear and end with "close".
TEST_F(GridWorkbookTest, GatesEndTheExportWithTheReceiveOnAtTen)
{
    struct Case {
        const char* name;
        qint32 samples;
        bool rows;
        qint16 tests;
        bool saved;
        ExportOutcome outcome;
        const char* section; // the one box's text, or null
        const char* key;
        bool progressShown;
    };
    const Case cases[] = {
        {"two samples", 2, true, 1, true, ExportOutcome::Gated, "system", "DataErr ", false},
        {"no result rows", 100, false, 1, true, ExportOutcome::Gated, nullptr, nullptr, false},
        {"26 tests", 100, true, 26, true, ExportOutcome::Gated, "system", "DataErr02", false},
        {"unsaved samples", 100, true, 1, false, ExportOutcome::Gated, "Main", "Ctr80", true},
        {"25 tests", 100, true, 25, true, ExportOutcome::Done, nullptr, nullptr, true},
        {"three samples", 3, true, 1, true, ExportOutcome::Done, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so the "no result rows" case really has none; the other cases add a single test.
        list.rows.clear();
        if (c.rows) {
            reopened(1, {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), QStringLiteral("10")}});
        }
        store.SampleCount = c.samples;
        QovFileNumer = c.tests;
        DataSaved = c.saved;
        // A sentinel: a refused export must not write into the grid.
        grid.GridCol1[0] = 77;
        progress.calls.clear();
        // Boxes shown so far, so that only this run's boxes are counted.
        const std::size_t boxes = prompts.messages().size();
        exporter.menuFileOutExcel();
        EXPECT_EQ(frame.lastOutcome(), c.outcome);
        EXPECT_EQ(receiveTail(), resumed());
        EXPECT_EQ(progress.calls.isEmpty(), !c.progressShown);
        if (c.progressShown) {
            EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
        }
        if (c.outcome == ExportOutcome::Gated) {
            EXPECT_EQ(grid.GridCol1[0], 77); // the grid untouched
            EXPECT_EQ(prompts.messages().size(), boxes + (c.section != nullptr ? 1 : 0));
            if (c.section != nullptr) {
                EXPECT_EQ(prompts.messages().back().text, text(c.section, c.key));
                EXPECT_EQ(prompts.messages().back().title, text("system", "Hintinfo"));
            }
        } else {
            EXPECT_EQ(prompts.messages().size(), boxes);
            EXPECT_TRUE(QFile::exists(excelFile(Stamp + QStringLiteral(".xlsx"))));
        }
    }
}

TEST_F(GridWorkbookTest, ColumnsCToJFromHeadingToCoefficientOfVariation)
{
    // Column 1 width, 2 force, 6 elongation, 7 no result. The widths: 10,
    // "-1" (stored, but -1 is an empty cell), "-0.5" (written), "abc" (no
    // number: its row stays as in the template).
    columns({3, 5, 0, 0, 0, 6, 0, 0}, {1, 1, 0, 0, 0, 1, 0, 0});
    const QString widths[] = {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("-0.5"), QStringLiteral("abc")};
    for (int t = 1; t <= 4; ++t) {
        // Only test 1 carries Stamp; tests 2 to 4 get a later stamp that must not name the file.
        reopened(t,
                 {{QStringLiteral("宽度(mm)"), QStringLiteral("W"), widths[t - 1]},
                  {QStringLiteral("峰值(kN)"), QStringLiteral("F"), QString::number(t)},
                  {QStringLiteral("伸长率(%)"), QStringLiteral("E"), QStringLiteral("1%1.5%").arg(t)}},
                 t == 1 ? Stamp : QStringLiteral("20240302000000"));
    }

    exporter.menuFileOutExcel();
    ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    const QString saved = excelFile(Stamp + QStringLiteral(".xlsx"));
    EXPECT_EQ(openedDocuments(), QStringList{saved});
    // The receive threshold after the export, whatever it was before.
    EXPECT_EQ(receive.RThreshold, 10);
    const QJsonObject book = test::readWorkbook(saved);
    EXPECT_EQ(book[QStringLiteral("title")].toString(), testStandard);
    EXPECT_EQ(book[QStringLiteral("subject")].toString(), testName);
    const QJsonObject cells = book[QStringLiteral("sheets")][QStringLiteral("Sheet2")][QStringLiteral("cells")].toObject();
    // A cell is ["n", repr] for a number or ["s", text] for text, under its "v" key.
    auto value = [&](int row, int column) { return cells[address(row, column)][QStringLiteral("v")].toArray(); };
    auto number = [](const char* repr) { return QJsonArray{QStringLiteral("n"), QString::fromLatin1(repr)}; };
    auto textCell = [](const QString& t) { return QJsonArray{QStringLiteral("s"), t}; };

    EXPECT_EQ(value(14, 3), textCell(QStringLiteral("宽度")));
    EXPECT_EQ(value(16, 3), textCell(QStringLiteral("(mm)")));
    EXPECT_EQ(value(14, 4), textCell(QStringLiteral("峰值")));
    EXPECT_EQ(value(16, 4), textCell(QStringLiteral("(kN)")));
    // Column 7 took nothing: the report's design caption.
    EXPECT_EQ(value(14, 9), textCell(QStringLiteral("定伸强度")));
    EXPECT_EQ(value(16, 9), textCell(QStringLiteral("mm")));
    // Column C: 10, -1 left out, -0.5, "abc" left out; the statistics over
    // the stored 10, -1 and -0.5 (the minimum -1 left out).
    EXPECT_EQ(value(17, 3), number("10.0"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C18")));
    EXPECT_EQ(value(19, 3), number("-0.5"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C20")));
    EXPECT_EQ(value(42, 3), number("10.0"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C43")));
    EXPECT_EQ(value(45, 3), number("-0.5"));
    // Column D: 1 to 4, then maximum, minimum, average, median and the
    // coefficient of variation in rows 42 to 46.
    const char* const forces[] = {"1.0", "2.0", "3.0", "4.0", "4.0", "1.0", "2.5", "2.5"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(value(17 + i, 4), number(forces[i]));
        EXPECT_EQ(value(42 + i, 4), number(forces[4 + i]));
    }
    // Sample standard deviation of 1 to 4 is sqrt(5/3) = 1.29099; divided by the average 2.5 and
    // times 100 this gives 51.6398.
    EXPECT_NEAR(value(46, 4).at(1).toString().toDouble(), 51.63977794943222, 1e-9);
    // Column H (6): the elongations without their percent sign.
    EXPECT_EQ(value(17, 8), number("11.5"));
    // Column I (7): nothing in rows 17 to 43, 0 in rows 44 to 46.
    for (int row = 17; row <= 43; ++row) {
        EXPECT_FALSE(cells.contains(address(row, 9))) << row;
    }
    for (int row = 44; row <= 46; ++row) {
        EXPECT_EQ(value(row, 9), number("0.0")) << row;
    }
    EXPECT_EQ(value(3, 1), textCell(QStringLiteral("ACME Testing")));
    EXPECT_EQ(value(4000, 1), number("1.0"));

    // Every other cell, and the sheets "Sheet1" and "Sheet3", as in the
    // template.
    const QJsonObject plain = test::readWorkbook(folder.file(QStringLiteral("novix1.xlsx")));
    // The cells the export may write: A3, A4000, and columns C to J in rows 14, 16 and 17 to 46.
    auto written = [](const QString& key) {
        if (key == QStringLiteral("A3") || key == QStringLiteral("A4000")) {
            return true;
        }
        const QChar c = key.at(0);
        const int row = key.mid(1).toInt();
        return c >= u'C' && c <= u'J' && (row == 14 || row == 16 || (row >= 17 && row <= 46));
    };
    const QJsonObject before = plain[QStringLiteral("sheets")][QStringLiteral("Sheet2")][QStringLiteral("cells")].toObject();
    // Walks the union of both key sets, so a cell that is added or dropped is caught as well as
    // one that is changed.
    for (const QString& key : cells.keys() + before.keys()) {
        if (!written(key)) {
            EXPECT_EQ(cells[key], before[key]) << key.toStdString();
        }
    }
    for (const char* sheet : {"Sheet1", "Sheet3"}) {
        EXPECT_EQ(book[QStringLiteral("sheets")][QLatin1String(sheet)],
                  plain[QStringLiteral("sheets")][QLatin1String(sheet)])
            << sheet;
    }

    // The picture beside it: the axis box with the curve area in print
    // colours; the results tab drawn as view 1 and shown again.
    const QImage bitmap(excelFile(Stamp + QStringLiteral(".bmp")));
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), QSize(280, 120));
    EXPECT_EQ(bitmap.pixel(PlotLeft - 1, 60), FrameGrey);
    EXPECT_EQ(bitmap.pixel(PlotLeft, 0), 0xffffffff);
    // The chart is drawn as tab 1 first, then left on tab 5 in screen colours.
    EXPECT_EQ(chart.calls.first(), QStringLiteral("tab1"));
    EXPECT_EQ(chart.tab, 5);
    EXPECT_FALSE(chart.print);
    // Exactly the picture and the workbook, both named after the stamp.
    EXPECT_EQ(excelFiles(), (QStringList{Stamp + QStringLiteral(".bmp"), Stamp + QStringLiteral(".xlsx")}));
}

TEST_F(GridWorkbookTest, TenSamplesOneTestAndTheProgressOfTheFirstThreeColumns)
{
    oneTest();
    // Ten samples set the progress steps checked below.
    store.SampleCount = 10;
    exporter.menuFileOutExcel();
    ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    // One specimen and its statistics, the coefficient of variation 0.
    const QJsonObject cells = test::readWorkbook(excelFile(Stamp + QStringLiteral(".xlsx")))[QStringLiteral("sheets")]
                                  [QStringLiteral("Sheet2")][QStringLiteral("cells")]
                                      .toObject();
    EXPECT_EQ(cells[QStringLiteral("C17")][QStringLiteral("v")].toArray().at(1).toString(), QStringLiteral("10.0"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C18")));
    EXPECT_EQ(cells[QStringLiteral("C46")][QStringLiteral("v")].toArray().at(1).toString(), QStringLiteral("0.0"));
    // 1%, 5%; the bar plus i/2 taken half to even (5.5 to 6, 8.5 to 8, 12.5
    // to 12) until it stops at 100 in column 1; the labels after columns 1
    // to 3; then the tail closes the window.
    ASSERT_GE(progress.calls.size(), 8);
    EXPECT_EQ(progress.calls.mid(1, 7),
              (QStringList{QStringLiteral("1:1%"), QStringLiteral("5:5%"), QStringLiteral("6:5%"),
                           QStringLiteral("7:5%"), QStringLiteral("8:5%"), QStringLiteral("10:5%"),
                           QStringLiteral("12:5%")}));
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("100:5%")));
    EXPECT_EQ(progress.calls.mid(progress.calls.size() - 4),
              (QStringList{QStringLiteral("100:30%"), QStringLiteral("100:60%"), QStringLiteral("100:90%"),
                           QStringLiteral("close")}));
}

// Bad save names fail with BadFileNameOrNumber. The missing-folder and missing-template cases use
// a good name. Removals persist, so the template case also runs without the "excel" folder. It
// still reports FileNotFound, because the template is checked before the picture and the folder.
TEST_F(GridWorkbookTest, UnsafeNamesAMissingFolderOrTemplateWriteNothingAndTheChartComesBack)
{
    oneTest();
    struct Case {
        QString name;
        int error;
        const char* remove = nullptr; // a file or folder of the program folder taken away
    };
    const Case cases[] = {
        {QString(), vberr::BadFileNameOrNumber},
        {QStringLiteral("."), vberr::BadFileNameOrNumber},
        {QStringLiteral(".."), vberr::BadFileNameOrNumber},
        {QStringLiteral("../novix1"), vberr::BadFileNameOrNumber},
        {QStringLiteral("a\\b"), vberr::BadFileNameOrNumber},
        {QStringLiteral("/tmp/x"), vberr::BadFileNameOrNumber},
        {QStringLiteral("a\nb"), vberr::BadFileNameOrNumber},
        {QStringLiteral("a\x7f"), vberr::BadFileNameOrNumber},
        {Stamp, vberr::PathNotFound, "excel"},
        {Stamp, vberr::FileNotFound, "novix1.xlsx"},
    };
    const QStringList pictures{QStringLiteral("*.bmp"), QStringLiteral("*.xlsx")};
    // The program folder's pictures and workbooks before any run, so a bad name cannot leave a
    // file there unseen.
    const QStringList programFiles = QDir(folder.root()).entryList(pictures, QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The save name is taken from this item; the Stamp cases name the file as in a normal run.
        list.rows[0].item = c.name;
        if (c.remove != nullptr) {
            const QString path = folder.file(QLatin1String(c.remove));
            // Removes a folder with its contents or a single file, whichever the path is.
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        }
        chart.tab = 5;
        chart.calls.clear();
        const std::size_t boxes = prompts.messages().size();
        exporter.menuFileOutExcel();
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
        EXPECT_EQ(frame.lastFailure().number, c.error);
        // The two boxes of the failure report and nothing else.
        EXPECT_EQ(prompts.messages().size(), boxes + 2);
        EXPECT_EQ(receiveTail(), resumed());
        EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
        // Nothing written anywhere, the chart on the results tab in screen
        // colours (a missing template fails before the picture).
        EXPECT_EQ(excelFiles(), QStringList());
        if (c.remove == nullptr) {
            // Compared only when nothing was removed, since taking the template away changes this
            // listing.
            EXPECT_EQ(QDir(folder.root()).entryList(pictures, QDir::Files), programFiles);
        }
        EXPECT_EQ(chart.tab, 5);
        EXPECT_FALSE(chart.print);
        // Only the missing-folder case draws the chart, since a bad name or a missing template
        // fails before the picture is drawn.
        EXPECT_EQ(chart.calls.isEmpty(), c.error != vberr::PathNotFound);
    }
    // Non-ASCII letters, a blank and an inner dot are accepted in a name.
    EXPECT_TRUE(excel::isPlainFileName(QStringLiteral("样品 1.2")));
    EXPECT_TRUE(openedDocuments().isEmpty());
}

TEST_F(GridWorkbookTest, RefusedInARunWithThePortAndTheGridUntouched)
{
    oneTest();
    // While a test runs, the export is refused before the receive pause, the progress window and
    // the grid.
    run.TestRunning = true;
    grid.GridCol1[0] = 77;
    exporter.menuFileOutExcel();
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Refused);
    EXPECT_TRUE(receive.calls.isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_EQ(grid.GridCol1[0], 77);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages().back().text, text("Main", "Ctr93"));
    EXPECT_TRUE(excelFiles().isEmpty());
}

// Drives the real port and receiver, so the threshold the export leaves behind decides how bytes
// are grouped.
TEST_F(GridWorkbookTest, AfterTheExportTheReceiveTakesEveryFrameAtTen)
{
    // The real port and receive path: frames arrive in pieces of 7 bytes.
    auto device = std::make_unique<platform::FakeSerialDevice>();
    platform::FakeSerialDevice* fake = device.get();
    fake->addDevice(QStringLiteral("/dev/ctrl"));
    platform::CommPort port(std::move(device));
    port.setPortMap({QStringLiteral("/dev/ctrl")});
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setInputMode(platform::CommPort::comInputModeBinary);
    port.setPortOpen(true);
    // Frames are 23 bytes; the export must leave the threshold at 10 and frames must still be
    // taken whole.
    port.setRThreshold(23);
    bool returnRequested = false;
    qint16 returnDelay = 0;
    QList<QByteArray> taken;
    device::Receiver receiver(port, link, returnRequested, returnDelay,
                              [&](QByteArrayView f) { taken << f.toByteArray(); }, device::Receiver::ReplyHandler());
    records::CommPortReceive portReceive(port);
    excel::ExportFrame onPort{excel::FrameBindings{prompts, sub, program, alarms, portReceive, [] { return true; },
                                                   link, run, progress, pointer, [] { return QString(); },
                                                   [] { return QString(); }}};
    excel::GridWorkbookExport onPortExport{
        onPort, excel::GridWorkbookBindings{sub, module, list, store, QovFileNumer, DataSaved, chart,
                                            [] { return PlotLeft; }, [] { return QString(); }}};
    oneTest();
    onPortExport.menuFileOutExcel();
    ASSERT_EQ(onPort.lastOutcome(), ExportOutcome::Done);
    EXPECT_EQ(port.RThreshold(), 10);

    QByteArray stream;
    // Six frames of 23 bytes, 138 bytes in all.
    for (int n = 1; n <= 6; ++n) {
        stream += test::dataFrame(100 + n, 0.5 * n);
    }
    // Fed in 20 pieces, 19 of 7 bytes and a last of 5, each followed by processEvents so the port
    // can deliver it.
    for (qsizetype at = 0; at < stream.size(); at += 7) {
        fake->feed(stream.mid(at, 7));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(taken.size(), 6);
    for (int n = 0; n < 6; ++n) {
        // Each frame taken matches its own 23-byte slice, so no piece was split or merged across
        // frames.
        EXPECT_EQ(taken[n], stream.mid(23 * n, 23)) << n;
    }
}
