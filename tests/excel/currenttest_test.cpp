/*
 * Tests CurrentTestExport, which reads the result list, the sample store, the unit factors and the
 * settings, draws the chart to a bitmap, and writes a three-sheet xlsx named after the first
 * test's stamp, which it then opens. The fixture builds the list and the samples with addTest,
 * calls menuFileOut_Click, and reads the saved workbook back as JSON, where cell() picks out one
 * cell's value. The frame reports whether the export ended Done, Gated or Failed. The tests also
 * check prompts, progress steps, chart calls and what is left in the excel folder. A separate test
 * checks that saveChartPicture restores the chart when drawing throws.
 */
#include "excel/currenttest.h"

#include "core/appstate.h"
#include "device/devicestate.h"
#include "excel/chartpicture.h"
#include "excelfixture.h"
#include "reports/chartcapture.h"
#include "results/resultlist.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace strevant;
using namespace strevant::excel;
using platform::MsgIcon;
namespace vberr = platform::vberr;

namespace {

// A stamp is the header's second field and names the saved files; Sheet1 writes it back as a
// number in column A.
const QString Stamp1 = QStringLiteral("20240101120000");
const QString Stamp2 = QStringLiteral("20240102093000");
using test::ChartRecorder;
using test::FrameGrey;
using test::PlotLeft;

// A header row: "No.:1", the stamp, and four empty fields.
results::ResultRow header(const QString& stamp)
{
    return {QStringLiteral("No.:1"), stamp, {}, {}, {}, {}};
}

// Result row k: its number, the caption "Item k(N)", the code F, the value "k.25", an F/S field
// and a note, so k = 3 gives "Item 3(N)" and "3.25".
results::ResultRow result(int k)
{
    return {QString::number(k), QStringLiteral("Item %1(N)").arg(k), QStringLiteral("F"),
            QStringLiteral("%1.25").arg(k), QStringLiteral("F/S"), QStringLiteral("note %1").arg(k)};
}

class CurrentTestTest : public test::ExcelFixture {
protected:
    CurrentTestTest()
    {
        // Sheet1 writes the force factor to C3 and the length factor to D3.
        units.ForceUnitFactor = 1000.0f;
        units.LengthUnitFactor = 0.1f;
        settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QStringLiteral(u"橡塑检测"));
        // StrItem shows up in E3 with a "b" appended.
        settings.write(QStringLiteral("SysPrintf"), QStringLiteral("StrItem"), QStringLiteral("01101"));
    }

    // One stored test: its header row, `results` result rows, `samples` samples.
    void addTest(const QString& stamp, int results, int samples)
    {
        list.rows.push_back(header(stamp));
        for (int k = 1; k <= results; ++k) {
            list.rows.push_back(result(k));
        }
        // Samples of later tests follow the earlier ones: sample i holds 0.5 i, 0.01 i, 0 and 0.1
        // i, where i counts from the start of the store, so a second test goes on with the series
        // instead of starting again at 0.
        const qint32 first = store.SampleCount;
        store.Samples.resize(std::size_t(first + samples));
        for (qint32 i = 0; i < samples; ++i) {
            store.Samples[std::size_t(first + i)] = {0.5 * (first + i), 0.01 * (first + i), 0, 0.1 * (first + i)};
        }
        store.SampleCount = first + samples;
    }

    QJsonObject readSaved(const QString& stamp) const
    {
        return test::readWorkbook(excelFile(stamp + QStringLiteral(".xlsx")));
    }
    static QJsonValue cell(const QJsonObject& book, const char* sheet, const char* address)
    {
        // Each cell's "v" is an array whose second element holds the value as text.
        return book["sheets"][QLatin1String(sheet)]["cells"][QLatin1String(address)]["v"].toArray()[1];
    }

    core::UnitState units;
    results::ResultListStandIn list;
    bool DataSaved = true;
    device::SampleStore store;
    ChartRecorder chart;
    // The last two bindings give the plot's left edge in the bitmap and the company name that
    // Sheet2 shows.
    CurrentTestExport exporter{frame,
                               {sub, settings, list, units, DataSaved, store, chart, [] { return PlotLeft; },
                                [] { return QStringLiteral(u"检测中心"); }}};
};

} // namespace

TEST_F(CurrentTestTest, OneReopenedTestFillsTheThreeSheetsAndIsNamedAfterItsStamp)
{
    // Eight results plus the header make 9 list rows, which A3 reports as "9.0"; rows 4 to 12 hold
    // the list, so row 12 is result 8 and row 13 stays empty.
    addTest(Stamp1, 8, 500);
    exporter.menuFileOut_Click();

    ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done) << frame.lastFailure().description.toStdString();
    EXPECT_TRUE(prompts.messages().empty());
    const QString saved = excelFile(Stamp1 + QStringLiteral(".xlsx"));
    EXPECT_EQ(openedDocuments(), QStringList{saved});
    EXPECT_TRUE(QFile::exists(excelFile(Stamp1 + QStringLiteral(".bmp"))));

    const QJsonObject book = readSaved(Stamp1);
    EXPECT_EQ(book["title"].toString(), testStandard);
    EXPECT_EQ(book["subject"].toString(), testName);
    // Sheet1: heading, factors, the list from row 4 on.
    EXPECT_EQ(cell(book, "Sheet1", "A1").toString(), QStringLiteral(u"橡塑检测试品资料与测试数据报表"));
    EXPECT_EQ(cell(book, "Sheet1", "A2").toString(), text("Main", "Ctr21"));
    EXPECT_EQ(cell(book, "Sheet1", "A3").toString(), QStringLiteral("9.0"));
    EXPECT_FALSE(book["sheets"]["Sheet1"]["cells"].toObject().contains(QStringLiteral("B3")));
    EXPECT_EQ(cell(book, "Sheet1", "C3").toString(), QStringLiteral("1000.0"));
    // The single-precision 0.1f is widened to double before it is written, hence the long text.
    EXPECT_EQ(cell(book, "Sheet1", "D3").toString(), QStringLiteral("0.10000000149011612")); // single, widened
    EXPECT_EQ(cell(book, "Sheet1", "E3").toString(), QStringLiteral("01101b"));
    // The header's stamp, written as a number.
    EXPECT_EQ(cell(book, "Sheet1", "A4").toString(), QStringLiteral("20240101120000.0"));
    EXPECT_EQ(cell(book, "Sheet1", "A12").toString(), QStringLiteral("Item 8(N)"));
    EXPECT_EQ(cell(book, "Sheet1", "C12").toString(), QStringLiteral("8.25"));
    EXPECT_EQ(cell(book, "Sheet1", "E12").toString(), QStringLiteral("note 8"));
    EXPECT_FALSE(book["sheets"]["Sheet1"]["cells"].toObject().contains(QStringLiteral("A13")));
    const QJsonObject s1 = book["sheets"]["Sheet1"].toObject();
    EXPECT_EQ(s1["merges"].toArray(), (QJsonArray{"A1:E1", "A2:E2"}));
    EXPECT_EQ(s1["rows"]["1"].toDouble(), 30.0);
    EXPECT_EQ(s1["cells"]["A1"]["size"].toDouble(), 14.0);
    EXPECT_TRUE(s1["cells"]["A1"]["bold"].toBool());
    EXPECT_TRUE(s1["cells"]["A2"]["bold"].toBool());
    EXPECT_EQ(s1["cells"]["C12"]["fmt"].toString(), QStringLiteral("0.00_ "));
    EXPECT_EQ(s1["cells"]["B12"]["size"].toDouble(), 10.0);
    EXPECT_EQ(s1["cells"]["B12"]["h"].toString(), QStringLiteral("center"));
    EXPECT_EQ(s1["cells"]["B12"]["vert"].toString(), QStringLiteral("center"));
    // Sheet3: the samples as stored.
    EXPECT_EQ(cell(book, "Sheet3", "A1").toString(), QStringLiteral("Total Number:"));
    EXPECT_EQ(cell(book, "Sheet3", "B1").toString(), QStringLiteral("500.0"));
    EXPECT_EQ(cell(book, "Sheet3", "C2").toString(), QStringLiteral(u"时间（秒）"));
    EXPECT_EQ(cell(book, "Sheet3", "A4").toString(), QStringLiteral("0.0"));
    // 500 samples fill rows 4 to 503, so row 503 is sample 499: 0.5·499 = 249.5 in A, 0.01·499 =
    // 4.99 in B, and 0.1·499, the fourth field, in C.
    EXPECT_EQ(cell(book, "Sheet3", "A503").toString(), QStringLiteral("249.5"));
    EXPECT_EQ(cell(book, "Sheet3", "B503").toString(), QStringLiteral("4.99"));
    EXPECT_EQ(cell(book, "Sheet3", "C503").toString(), QStringLiteral("49.900000000000006"));
    EXPECT_FALSE(book["sheets"]["Sheet3"]["cells"].toObject().contains(QStringLiteral("A504")));
    // Sheet2: the print selection's company name and the marker.
    EXPECT_EQ(cell(book, "Sheet2", "A3").toString(), QStringLiteral(u"检测中心"));
    EXPECT_EQ(cell(book, "Sheet2", "A4000").toString(), QStringLiteral("1.0"));
    // The export ends by setting the receive threshold back; the gated case checks the same.
    EXPECT_EQ(receive.calls.last(), QStringLiteral("RThreshold=23"));
}

TEST_F(CurrentTestTest, TwoTestsFollowOneAnotherAndTheFirstNamesTheFiles)
{
    // The first test takes 3 list rows and the second 4, 7 in all; the second header lands in row
    // 4 + 3 = 7 and the last result in row 10.
    addTest(Stamp1, 2, 20);
    addTest(Stamp2, 3, 30);
    exporter.menuFileOut_Click();

    ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    EXPECT_FALSE(QFile::exists(excelFile(Stamp2 + QStringLiteral(".xlsx"))));
    const QJsonObject book = readSaved(Stamp1);
    EXPECT_EQ(cell(book, "Sheet1", "A3").toString(), QStringLiteral("7.0"));
    EXPECT_EQ(cell(book, "Sheet1", "A4").toString(), QStringLiteral("20240101120000.0"));
    EXPECT_EQ(cell(book, "Sheet1", "A7").toString(), QStringLiteral("20240102093000.0"));
    EXPECT_EQ(cell(book, "Sheet1", "A10").toString(), QStringLiteral("Item 3(N)"));
    // The two sample series join to 50 samples, and row 53 holds sample 49, with 0.5·49 = 24.5.
    EXPECT_EQ(cell(book, "Sheet3", "B1").toString(), QStringLiteral("50.0"));
    EXPECT_EQ(cell(book, "Sheet3", "A53").toString(), QStringLiteral("24.5"));
}

TEST_F(CurrentTestTest, AtMost32000SamplesAreWrittenAndTheStoreKeepsItsCount)
{
    struct Case {
        qint32 samples;
        bool box;
        qint32 written;
    };
    // 31999 samples are written with no box; at 32000 the box already appears, and 32001 is cut
    // down to 32000.
    for (const Case& c : {Case{31999, false, 31999}, Case{32000, true, 32000}, Case{32001, true, 32000}}) {
        SCOPED_TRACE(c.samples);
        list.rows.clear();
        store = {};
        prompts.clear();
        addTest(Stamp1, 1, c.samples);
        exporter.menuFileOut_Click();

        ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        // The cap limits only what is written; the store keeps the count addTest gave it.
        EXPECT_EQ(store.SampleCount, c.samples); // left alone
        if (c.box) {
            ASSERT_EQ(prompts.messages().size(), 1u);
            EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("MaxDataNum>32000"));
            EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Critical);
            EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Strevant"));
        } else {
            EXPECT_TRUE(prompts.messages().empty());
        }
        const QJsonObject book = readSaved(Stamp1);
        EXPECT_EQ(cell(book, "Sheet3", "B1").toString(), QStringLiteral("%1.0").arg(c.written));
        const QJsonObject cells = book["sheets"]["Sheet3"]["cells"].toObject();
        // The last sample row is written + 3, because samples start in row 4.
        EXPECT_TRUE(cells.contains(QStringLiteral("C%1").arg(c.written + 3)));
        EXPECT_FALSE(cells.contains(QStringLiteral("A%1").arg(c.written + 4)));
    }
}

TEST_F(CurrentTestTest, ProgressFollowsTheRowsAndTheSamples)
{
    struct Case {
        int results; // list rows = results + 1
        QStringList rowSteps;
    };
    // Between the fixed steps at 30% and 60% there is one step per list row: a single row reports
    // 45%, two rows report 40% and 50%. Both fit 30 + 30·k/(n + 1) for row k of n.
    const Case cases[] = {
        {0, {QStringLiteral("61: 45%")}},
        {1, {QStringLiteral("46: 40%"), QStringLiteral("61: 50%")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        list.rows.clear();
        store = {};
        progress.calls.clear();
        addTest(Stamp1, c.results, 2);
        exporter.menuFileOut_Click();
        ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        // After the list steps come fixed steps at 60%, 73.3% and 86.7%, then 100% and close.
        const QStringList expected = QStringList{QStringLiteral("show:") + text("Main", "Ctr114"),
                                                 QStringLiteral("1:1%"),   QStringLiteral("5:5%"),
                                                 QStringLiteral("10:10%"), QStringLiteral("20:20%"),
                                                 QStringLiteral("30:30%")} +
                                     c.rowSteps +
                                     QStringList{QStringLiteral("60:60%"), QStringLiteral("81: 73.3%"),
                                                 QStringLiteral("101: 86.7%"), QStringLiteral("100:100%"),
                                                 QStringLiteral("close")};
        EXPECT_EQ(progress.calls, expected);
    }
}

TEST_F(CurrentTestTest, AnEmptyCompanyNameLeavesTheHeadingAlone)
{
    // With no company name, the heading is the report title alone.
    settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QString());
    addTest(Stamp1, 1, 10);
    exporter.menuFileOut_Click();
    ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    EXPECT_EQ(cell(readSaved(Stamp1), "Sheet1", "A1").toString(), QStringLiteral(u"试品资料与测试数据报表"));
}

TEST_F(CurrentTestTest, ThePictureIsTheAxisBoxWithTheCurveAreaInPrintColoursAndTheViewComesBack)
{
    struct Case {
        qint16 tab;
        QStringList calls;
    };
    // From tab 5 the capture switches to tab 1 to draw in print colours, then returns to tab 5 and
    // redraws in screen colours; from tab 2 the tab never changes.
    const Case cases[] = {
        {5, {"tab1", "print", "line1", "tab5", "screen", "line5"}},
        {2, {"print", "line2", "screen", "line2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        list.rows.clear();
        store = {};
        chart.calls.clear();
        chart.tab = c.tab;
        addTest(Stamp1, 1, 10);
        exporter.menuFileOut_Click();
        ASSERT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_EQ(chart.calls, c.calls);
        EXPECT_EQ(chart.tab, c.tab);
        EXPECT_FALSE(chart.print);

        const QImage picture(excelFile(Stamp1 + QStringLiteral(".bmp")));
        // The bitmap is the axis box: the curve area starts at PlotLeft and is 200 pixels wide,
        // white in print colours, with grey frame on both sides.
        ASSERT_EQ(picture.size(), QSize(280, 120)); // the axis box's size
        EXPECT_EQ(picture.pixel(PlotLeft - 1, 60), FrameGrey);
        EXPECT_EQ(picture.pixel(PlotLeft, 0), 0xffffffff); // the curve area, white
        EXPECT_EQ(picture.pixel(PlotLeft + 199, 119), 0xffffffff);
        EXPECT_EQ(picture.pixel(PlotLeft + 200, 0), FrameGrey);
    }
}

TEST_F(CurrentTestTest, GatesEndWithoutWorkbook)
{
    // An empty list ends silently; unsaved samples end with "Ctr80".
    exporter.menuFileOut_Click();
    // An empty list is gated before any prompt, progress bar or chart work.
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Gated);
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_EQ(receive.calls.last(), QStringLiteral("RThreshold=23"));

    addTest(Stamp1, 1, 10);
    // Unsaved samples stop the export after progress has opened, so progress is closed, the chart
    // is never called and no file is written.
    DataSaved = false;
    exporter.menuFileOut_Click();
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Gated);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr80"));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
    EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
    EXPECT_TRUE(chart.calls.isEmpty());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("excel"))).isEmpty());
}

TEST_F(CurrentTestTest, FailuresLeaveNothingSavedAndTheChartBack)
{
    // A4 not a number (a new run after a reopen): nothing saved, chart untouched.
    list.rows.push_back(result(1));
    addTest(Stamp1, 1, 10);
    // Pushing a result first and then erasing the header leaves two result rows. A4 then gets
    // "Item 1(N)" from the first row's second field, which is not a number, so the export fails
    // with TypeMismatch before the chart is touched.
    list.rows.erase(list.rows.begin() + 1); // the first row now a result caption
    exporter.menuFileOut_Click();
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
    EXPECT_EQ(frame.lastFailure().number, vberr::TypeMismatch);
    EXPECT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(chart.calls.isEmpty());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("excel"))).isEmpty());

    // No "excel" folder: the bitmap fails first; tab and colours come back.
    list.rows.clear();
    store = {};
    prompts.clear();
    alarmState.QovErrorType = 0;
    addTest(Stamp1, 1, 10);
    chart.tab = 5;
    // Without the excel folder, writing the bitmap fails first, with PathNotFound naming the .bmp,
    // and tab 5 and the screen colours must still come back.
    QDir(folder.file(QStringLiteral("excel"))).removeRecursively();
    exporter.menuFileOut_Click();
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
    EXPECT_EQ(frame.lastFailure().number, vberr::PathNotFound);
    EXPECT_TRUE(frame.lastFailure().description.contains(Stamp1 + QStringLiteral(".bmp")))
        << frame.lastFailure().description.toStdString();
    EXPECT_EQ(chart.tab, 5);
    EXPECT_FALSE(chart.print);
    EXPECT_EQ(prompts.messages().size(), 2u);
    EXPECT_EQ(alarmLines().size(), 2);
}

TEST(ChartPicture, ACaptureThatBreaksOffStillBringsTheViewBack)
{
    // Throws Overflow from DrawLineGrid only while drawing in print colours, which is partway
    // through the capture.
    class Breaking : public ChartRecorder {
    public:
        void DrawLineGrid(qint16 TestType) override
        {
            ChartRecorder::DrawLineGrid(TestType);
            if (print) {
                throw platform::VbException(vberr::Overflow);
            }
        }
    } chart;
    chart.tab = 5;
    test::TempFolder folder;
    // Even when drawing throws, saveChartPicture brings back the tab and the screen colours and
    // writes no file.
    EXPECT_THROW(saveChartPicture(chart, 10, folder.file(QStringLiteral("x.bmp"))), platform::VbException);
    EXPECT_EQ(chart.tab, 5);
    EXPECT_FALSE(chart.print);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("x.bmp"))));
}
