/*
 * Tests the peak-data export. exporter.work fills a template workbook's Sheet1 with the CoName
 * heading, the sample and row counts, the first test's stamp and each peak-force row. It fills
 * Sheet2 and Sheet3 with the numbered peaks and their average, maximum and minimum, and returns
 * the save name. saveName turns the stamp cell into that name, and gates checks the sample count
 * and the saved flag. QovExcelmenuFileOut_file runs the gates, the paused receive, the work and
 * the save through the frame. Most tests save the filled workbook and read it back as JSON.
 */
#include "excel/peakdata.h"

#include "platform/vberrors.h"
#include "results/resultlist.h"

#include "excelfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>

#include <gtest/gtest.h>

using namespace strevant;
using platform::MsgIcon;
using platform::VbException;
using platform::xlsx::CellType;
using platform::xlsx::CellValue;
using platform::xlsx::Workbook;
using platform::xlsx::Worksheet;
using test::readWorkbook;
using test::LocaleGuard;
namespace vberr = platform::vberr;

namespace {

// Runs f and returns the number of the VbException it throws, or 0 when it returns normally; any
// other exception passes through.
int errorNumberOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const VbException& e) {
        return e.error().number;
    }
    return 0;
}

// A cell as openpyxl reads it: "n:<value>" for numbers, "s:<text>" for
// texts, "" for a cell it does not list.
QString cell(const QJsonObject& book, const char* sheet, const QString& ref)
{
    // Numbers are reprinted with 17 significant digits, so a stored "1234.5" and num(1234.5) give
    // the same text; a cell of kind "empty" counts as absent.
    const QJsonArray v = book["sheets"][QLatin1String(sheet)]["cells"][ref]["v"].toArray();
    if (v.isEmpty() || v[0].toString() == QLatin1String("empty")) {
        return {};
    }
    const QString kind = v[0].toString();
    if (kind == QLatin1String("n")) {
        return QStringLiteral("n:") + QString::number(v[1].toString().toDouble(), 'g', 17);
    }
    return kind + u':' + v[1].toString();
}
// Same form as the number branch of cell, so expected values compare as text.
QString num(double value) { return QStringLiteral("n:") + QString::number(value, 'g', 17); }
QString str(const char* text) { return QStringLiteral("s:") + QString::fromUtf8(text); }

// The first test's stamp; the file is saved as a blank followed by it.
const QString Stamp = QStringLiteral("20240101120000");

class PeakData : public test::ExcelFixture {
protected:
    // A1's heading starts with this setting.
    PeakData() { settings.write(QStringLiteral("Settings"), QStringLiteral("CoName"), QStringLiteral("Acme Lab")); }

    struct Result {
        QString item;
        QString code;
        QString value;
    };
    // One reopened test: its header row with the stamp, then its results.
    void reopened(int number, const QString& stamp, const std::vector<Result>& results)
    {
        list.addRow({QStringLiteral("No.:%1").arg(number), stamp, {}, {}, {}, {}});
        for (const Result& r : results) {
            list.addRow({QStringLiteral("05"), r.item, r.code, r.value, QStringLiteral("Fmax"), QStringLiteral("n")});
        }
    }
    // Six results, the peak force among them.
    static std::vector<Result> sixResults(const QString& peak)
    {
        return {{QStringLiteral("拉伸强度(MPa)"), QStringLiteral("S"), QStringLiteral("12.300")},
                {QStringLiteral("最大力(N)"), QStringLiteral("F"), peak},
                {QStringLiteral("伸长率%"), QStringLiteral("E"), QStringLiteral("5.000")},
                {QStringLiteral("断裂力(N)"), QStringLiteral("B"), QStringLiteral("800.000")},
                {QStringLiteral("屈服力(N)"), QStringLiteral("Y"), QStringLiteral("700.000")},
                {QStringLiteral("厚度(mm)"), QStringLiteral("H"), QStringLiteral("2.000")}};
    }

    // Runs the work on the template and saves under its name; the workbook
    // read back, or an empty object when the work threw.
    QJsonObject exportWorkbook(QString* name = nullptr, int* error = nullptr)
    {
        // Work runs on Sheet1 of the template. Only when it returns is the book saved under
        // excel/<name>.xlsx and read back, so a throw leaves nothing on disk.
        Workbook book = Workbook::open(folder.file(QStringLiteral("max.xlsx")));
        Worksheet sheet1 = book.sheet(QStringLiteral("Sheet1"));
        QString saveName;
        const int number = errorNumberOf([&] { saveName = exporter.work(book, sheet1); });
        if (error != nullptr) {
            *error = number;
        }
        if (name != nullptr) {
            *name = saveName;
        }
        if (number != 0) {
            return {};
        }
        const QString path = excelFile(saveName + QStringLiteral(".xlsx"));
        book.saveAs(path);
        return readWorkbook(path);
    }

    results::ResultListStandIn list;
    // Written into cell A3.
    qint32 SampleCount = 500;
    bool DataSaved = true;
    excel::PeakDataExport exporter{frame,
                                   excel::PeakDataBindings{list, SampleCount, DataSaved, sub, settings, prompts}};
};


} // namespace

// Three tests of seven rows each, one peak row per test, in the machine's
// decimal notation.
TEST_F(PeakData, ThreeTestsFillAllThreeSheets)
{
    // Under each locale the values are written with that locale's decimal point, so the export
    // must read them in the machine's notation.
    for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        LocaleGuard guard(locale);
        list.rows.clear();
        // E.g. "1234.500" becomes "1234,500" under the German locale.
        auto decimal = [&](const char* text) { return QString::fromLatin1(text).replace(u'.', locale.decimalPoint()); };
        reopened(1, Stamp, sixResults(decimal("1234.500")));
        reopened(2, QStringLiteral("20240101130000"), sixResults(decimal("1250.250")));
        reopened(3, QStringLiteral("20240101140000"), sixResults(decimal("1198.000")));

        QString name;
        const QJsonObject book = exportWorkbook(&name);
        // The save name is the stamp with a leading blank.
        EXPECT_EQ(name, u' ' + Stamp);
        EXPECT_TRUE(prompts.calls().empty());

        // Sheet1: heading, counts, stamp, the three peak rows.
        EXPECT_EQ(cell(book, "Sheet1", "A1"), str("Acme Lab试品资料与测试数据报表"));
        EXPECT_EQ(cell(book, "Sheet1", "A2"), QStringLiteral("s:") + sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr21")));
        EXPECT_EQ(cell(book, "Sheet1", "A3"), num(500));
        // B3 is the list's row count: three blocks of seven rows give 21.
        EXPECT_EQ(cell(book, "Sheet1", "B3"), num(21));
        EXPECT_EQ(cell(book, "Sheet1", "A4"), num(20240101120000.0));
        const double peaks[] = {1234.5, 1250.25, 1198.0};
        // Peak rows start at row 9, one per test in list order.
        for (int i = 0; i < 3; ++i) {
            const QString r = QString::number(9 + i);
            EXPECT_EQ(cell(book, "Sheet1", u'A' + r), str("最大力(N)"));
            EXPECT_EQ(cell(book, "Sheet1", u'B' + r), str("F"));
            EXPECT_EQ(cell(book, "Sheet1", u'C' + r), num(peaks[i]));
            EXPECT_EQ(cell(book, "Sheet1", u'D' + r), str("Fmax"));
            EXPECT_EQ(cell(book, "Sheet1", u'E' + r), str("n"));
        }
        EXPECT_EQ(cell(book, "Sheet1", "A12"), QString());

        // Its formats.
        const QJsonObject sheet1 = book["sheets"]["Sheet1"].toObject();
        const QJsonObject a1 = sheet1["cells"]["A1"].toObject();
        EXPECT_EQ(a1["size"].toDouble(), 14);
        EXPECT_TRUE(a1["bold"].toBool());
        EXPECT_EQ(a1["h"].toString(), QStringLiteral("center"));
        EXPECT_EQ(a1["vert"].toString(), QStringLiteral("center"));
        EXPECT_TRUE(sheet1["cells"]["A2"]["bold"].toBool());
        EXPECT_FALSE(sheet1["cells"]["A9"]["bold"].toBool());
        EXPECT_EQ(sheet1["cells"]["A9"]["size"].toDouble(), 10);
        EXPECT_EQ(sheet1["cells"]["C9"]["fmt"].toString(), QStringLiteral("0.00_ "));
        EXPECT_EQ(sheet1["cells"]["B9"]["fmt"].toString(), QStringLiteral("General"));
        EXPECT_EQ(sheet1["rows"]["1"].toDouble(), 30);
        EXPECT_EQ(sheet1["merges"].toArray(), (QJsonArray{QStringLiteral("A1:E1"), QStringLiteral("A2:E2")}));
        std::map<int, double> widths;
        for (const QJsonValue& c : sheet1["cols"].toArray()) {
            // Column spans from the template are clamped to columns 1 to 8; column E is the wide
            // one.
            for (int k = c["min"].toInt(); k <= std::min(c["max"].toInt(), 8); ++k) {
                widths[k] = c["width"].toDouble();
            }
        }
        EXPECT_EQ(widths, (std::map<int, double>{{1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 30}, {6, 10}, {7, 10}, {8, 10}}));

        // Sheet2 and Sheet3: numbered peaks and their summary.
        const double average = (1234.5 + 1250.25 + 1198.0) / 3;
        for (const char* s : {"Sheet2", "Sheet3"}) {
            SCOPED_TRACE(s);
            for (int i = 0; i < 3; ++i) {
                // Rows 13 on hold the numbered peaks; the summary follows at row 13 plus the peak
                // count, here 16, 17 and 18.
                EXPECT_EQ(cell(book, s, QStringLiteral("A%1").arg(13 + i)), num(i + 1));
                EXPECT_EQ(cell(book, s, QStringLiteral("B%1").arg(13 + i)), num(peaks[i]));
            }
            EXPECT_EQ(cell(book, s, "A16"), str("平均值："));
            EXPECT_EQ(cell(book, s, "B16"), num(average));
            EXPECT_EQ(cell(book, s, "A17"), str("最大值："));
            EXPECT_EQ(cell(book, s, "B17"), num(1250.25));
            EXPECT_EQ(cell(book, s, "A18"), str("最小值："));
            EXPECT_EQ(cell(book, s, "B18"), num(1198));
        }
        // Sheet2 alone gets a verdict row after the summary, with five verdict cells in B to F.
        EXPECT_EQ(cell(book, "Sheet2", "A19"), str("判定"));
        for (const char* c : {"B19", "C19", "D19", "E19", "F19"}) {
            EXPECT_EQ(cell(book, "Sheet2", c), str("合格.不合格"));
        }
        EXPECT_EQ(cell(book, "Sheet2", "G19"), QString());
        EXPECT_EQ(cell(book, "Sheet3", "A19"), QString());
        // Sheet3 also shows the summary in C1 to D3, ordered maximum, minimum, average.
        EXPECT_EQ(cell(book, "Sheet3", "C1"), str("最大值："));
        EXPECT_EQ(cell(book, "Sheet3", "D1"), num(1250.25));
        EXPECT_EQ(cell(book, "Sheet3", "C2"), str("最小值："));
        EXPECT_EQ(cell(book, "Sheet3", "D2"), num(1198));
        EXPECT_EQ(cell(book, "Sheet3", "C3"), str("平均值："));
        EXPECT_EQ(cell(book, "Sheet3", "D3"), num(average));
        EXPECT_EQ(cell(book, "Sheet2", "C1"), QString());
    }
}

// Tests with different numbers of results: every peak row is listed and
// summarised, though B3 divided by the last block's size would give 2.
// Only "F" counts, exactly: "f" rows stay out.
TEST_F(PeakData, EveryPeakRowCountsWhateverTheBlockSizes)
{
    std::vector<Result> two{{QStringLiteral("最大力(N)"), QStringLiteral("F"), QStringLiteral("900.000")},
                            {QStringLiteral("峰值(N)"), QStringLiteral("f"), QStringLiteral("5000.000")}};
    // Nine results in the third block: the six, then three more.
    std::vector<Result> nine = sixResults(QStringLiteral("950.000"));
    nine.push_back({QStringLiteral("T1(N)"), QStringLiteral("T1"), QStringLiteral("1.000")});
    nine.push_back({QStringLiteral("T2(N)"), QStringLiteral("T2"), QStringLiteral("2.000")});
    nine.push_back({QStringLiteral("T3(N)"), QStringLiteral("T3"), QStringLiteral("3.000")});
    reopened(1, Stamp, sixResults(QStringLiteral("1000.000")));
    reopened(2, QStringLiteral("20240101130000"), two);
    reopened(3, QStringLiteral("20240101140000"), nine);
    // Blocks of 7, 3 and 10 rows.
    ASSERT_EQ(list.rowCount(), 7 + 3 + 10);

    const QJsonObject book = exportWorkbook();
    // The row count 20, not a count of tests.
    EXPECT_EQ(cell(book, "Sheet1", "B3"), num(20));
    EXPECT_EQ(cell(book, "Sheet1", "C11"), num(950));
    EXPECT_EQ(cell(book, "Sheet1", "A12"), QString());
    for (const char* s : {"Sheet2", "Sheet3"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(cell(book, s, "A15"), num(3));
        // Peaks 1000, 900 and 950 average 950; the "f" row's 5000 would have raised the maximum.
        EXPECT_EQ(cell(book, s, "B15"), num(950));
        EXPECT_EQ(cell(book, s, "B16"), num(950));  // average
        EXPECT_EQ(cell(book, s, "B17"), num(1000)); // maximum
        EXPECT_EQ(cell(book, s, "B18"), num(900));  // minimum
    }
    EXPECT_EQ(cell(book, "Sheet2", "A19"), str("判定"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PeakData, EqualPeaksGiveThatValueThreeTimes)
{
    // Two equal peaks: rows 13 and 14, then average, maximum and minimum in rows 15 to 17, all the
    // same value.
    for (int t = 1; t <= 2; ++t) {
        reopened(t, Stamp, sixResults(QStringLiteral("777.125")));
    }
    const QJsonObject book = exportWorkbook();
    for (const char* ref : {"B15", "B16", "B17"}) {
        EXPECT_EQ(cell(book, "Sheet2", ref), num(777.125));
    }
    EXPECT_EQ(cell(book, "Sheet2", "A18"), str("判定"));
}

// Failures of the statistics step are shown once under its own name and the
// export goes on to its save name.
TEST_F(PeakData, StatisticsFailuresAreReportedAtTheirEnd)
{
    // No peak rows: the average divides 0 by 0.
    reopened(1, Stamp, {{QStringLiteral("伸长率%"), QStringLiteral("E"), QStringLiteral("5.000")}});
    QString name;
    QJsonObject book = exportWorkbook(&name);
    EXPECT_EQ(name, u' ' + Stamp);
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("QovExcelData(6) Overflow")});
    EXPECT_EQ(prompts.messages().at(0).title, QStringLiteral("System Error Info"));
    EXPECT_EQ(cell(book, "Sheet2", "A13"), str("平均值："));
    EXPECT_EQ(cell(book, "Sheet2", "B13"), num(0));
    EXPECT_EQ(cell(book, "Sheet2", "A16"), str("判定"));
    EXPECT_EQ(cell(book, "Sheet3", "D1"), num(0));

    // A template without "Sheet3": "Sheet2" is written all the same.
    prompts.clear();
    list.rows.clear();
    reopened(1, Stamp, sixResults(QStringLiteral("10.000")));
    // Overwrites the template with one that has only Sheet1 and Sheet2.
    test::runPython(QStringLiteral("import sys, openpyxl\n"
                                   "wb = openpyxl.Workbook(); wb.active.title = 'Sheet1'; wb.create_sheet('Sheet2')\n"
                                   "wb.save(sys.argv[1])\n"),
                    {folder.file(QStringLiteral("max.xlsx"))});
    book = exportWorkbook(&name);
    EXPECT_EQ(name, u' ' + Stamp);
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_TRUE(prompts.messageTexts().at(0).startsWith(QStringLiteral("QovExcelData(9) "))) << prompts.messageTexts().at(0).toStdString();
    // One peak: row 13, then average 14, maximum 15, minimum 16 and verdict 17.
    EXPECT_EQ(cell(book, "Sheet2", "B13"), num(10));
    EXPECT_EQ(cell(book, "Sheet2", "B16"), num(10));
    EXPECT_EQ(cell(book, "Sheet2", "F17"), str("合格.不合格"));
}

TEST_F(PeakData, SaveNameOfTheStampCell)
{
    struct Case {
        CellValue value;
        QString name; // empty: type mismatch
    };
    // A non-negative number gets a leading blank and a negative one does not. Numeric text is
    // accepted, and an empty cell gives " 0". Other text and error cells give TypeMismatch.
    const Case cases[] = {
        {{CellType::Number, 20240101120000.0, {}}, QStringLiteral(" 20240101120000")},
        {{CellType::Text, 0, QStringLiteral("20240101120000")}, QStringLiteral(" 20240101120000")},
        {{CellType::Number, 12.5, {}}, QStringLiteral(" 12.5")},
        {{CellType::Number, -3, {}}, QStringLiteral("-3")},
        {{CellType::Number, 0, {}}, QStringLiteral(" 0")},
        {{CellType::Number, 1e15, {}}, QStringLiteral(" 1E+15")},
        {{CellType::Text, 0, QStringLiteral("最大力(N)")}, {}},
        {{CellType::Empty, 0, {}}, QStringLiteral(" 0")},
        {{CellType::Error, 0, QStringLiteral("#N/A")}, {}},
    };
    // Under the German locale 12.5 still prints with a dot, so the name does not follow the
    // locale.
    LocaleGuard guard(QLocale(QLocale::German));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString name;
        const int error = errorNumberOf([&] { name = excel::PeakDataExport::saveName(c.value); });
        if (c.name.isEmpty()) {
            EXPECT_EQ(error, platform::vberr::TypeMismatch);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(name, c.name);
        }
    }
}

// After a new run the first row is a result, not a stamp: the work fails on
// the save name with "Sheet1" filled.
TEST_F(PeakData, FirstRowWithoutStampFailsTheSaveName)
{
    // A result row first, so the stamp cell A4 holds text and the save name fails.
    list.addRow({QStringLiteral("01"), QStringLiteral("最大力(N)"), QStringLiteral("F"), QStringLiteral("12.000"), {}, {}});
    Workbook book = Workbook::open(folder.file(QStringLiteral("max.xlsx")));
    Worksheet sheet1 = book.sheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(errorNumberOf([&] { exporter.work(book, sheet1); }), platform::vberr::TypeMismatch);
    // Sheet1's peak row is already filled before the throw.
    EXPECT_EQ(sheet1.value(9, 3).number, 12);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("excel"))).isEmpty());
}

TEST_F(PeakData, GatesBeforeThePause)
{
    struct Case {
        qint32 samples;
        bool saved;
        const char* section; // the box shown, or nullptr
        const char* key;
        MsgIcon icon;
    };
    // Fewer than 3 samples, even 0, give the critical data box and are checked before the saved
    // flag; 3 unsaved samples give the information box.
    const Case cases[] = {
        {2, true, "system", "DataErr ", MsgIcon::Critical},
        {2, false, "system", "DataErr ", MsgIcon::Critical},
        {0, true, "system", "DataErr ", MsgIcon::Critical},
        {3, false, "Main", "Ctr80", MsgIcon::Information},
        {3, true, nullptr, nullptr, MsgIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        prompts.clear();
        SampleCount = c.samples;
        DataSaved = c.saved;
        const bool passed = exporter.gates();
        EXPECT_EQ(passed, c.section == nullptr);
        if (c.section == nullptr) {
            EXPECT_TRUE(prompts.calls().empty());
            continue;
        }
        ASSERT_EQ(prompts.messages().size(), 1U);
        const platform::MessageRequest m = prompts.messages().at(0);
        EXPECT_EQ(m.text, sub.loadStr(QString::fromLatin1(c.section), QString::fromLatin1(c.key)));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.title, sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
    }
}

// Through the frame: gates before the pause, the work, saved under the stamp
// with its leading blank, reopened and shown, the receive back at 23.
TEST_F(PeakData, FrameRunSavesUnderTheStampAndResumesTheReceive)
{
    reopened(1, Stamp, sixResults(QStringLiteral("1234.500")));
    reopened(2, QStringLiteral("20240101130000"), sixResults(QStringLiteral("1250.250")));
    exporter.QovExcelmenuFileOut_file();

    // The run saves, reopens and shows the workbook with no box.
    EXPECT_EQ(frame.lastOutcome(), excel::ExportOutcome::Done);
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    const QString saved = excelFile(u' ' + Stamp + QStringLiteral(".xlsx"));
    EXPECT_EQ(openedDocuments(), QStringList{saved});
    // The receive is paused by clearing the buffer and setting threshold 0, then resumed with the
    // buffer cleared again and threshold 23.
    EXPECT_EQ(receive.calls, (QStringList{QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=0"),
                                          QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=23")}));
    EXPECT_TRUE(progress.calls.isEmpty());
    // Hourglass during the work, default afterwards; no progress window is used.
    EXPECT_EQ(pointer.pointers, (QList<int>{excel::MousePointer::Hourglass, excel::MousePointer::Default}));
    const QJsonObject book = readWorkbook(saved);
    EXPECT_EQ(book["title"].toString(), testStandard);
    EXPECT_EQ(book["subject"].toString(), testName);
    // Two blocks of seven rows give 14. With two peaks, B16 is the maximum and Sheet3's D2 the
    // minimum.
    EXPECT_EQ(cell(book, "Sheet1", "B3"), num(14));
    EXPECT_EQ(cell(book, "Sheet2", "B16"), num(1250.25));
    EXPECT_EQ(cell(book, "Sheet3", "D2"), num(1234.5));
    EXPECT_EQ(book["order"].toArray().size(), 3);

    // A statistics failure shows its own box only; the workbook is saved.
    prompts.clear();
    QFile::remove(saved);
    list.rows.clear();
    reopened(1, Stamp, {{QStringLiteral("伸长率%"), QStringLiteral("E"), QStringLiteral("5.000")}});
    // A statistics failure still ends Done, with the workbook saved and opened again.
    exporter.QovExcelmenuFileOut_file();
    EXPECT_EQ(frame.lastOutcome(), excel::ExportOutcome::Done);
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("QovExcelData(6) Overflow")});
    EXPECT_EQ(openedDocuments(), QStringList{saved});
    EXPECT_TRUE(alarmLines().isEmpty());
}

// The gates, and the frame's refusal while the machine is busy, leave the
// port as it was and touch no workbook.
TEST_F(PeakData, RefusalsLeaveThePortUntouched)
{
    struct Case {
        const char* label;
        qint32 samples;
        bool saved;
        bool testRunning;
        QString box;
    };
    // The running test is refused with only its own box, before the sample and saved gates are
    // checked.
    const Case cases[] = {
        {"too few samples", 2, true, false, text("system", "DataErr ")},
        {"not saved", 3, false, false, text("Main", "Ctr80")},
        {"test running", 2, false, true, text("Main", "Ctr93")},
    };
    reopened(1, Stamp, sixResults(QStringLiteral("1.000")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prompts.clear();
        SampleCount = c.samples;
        DataSaved = c.saved;
        run.TestRunning = c.testRunning;
        exporter.QovExcelmenuFileOut_file();
        EXPECT_NE(frame.lastOutcome(), excel::ExportOutcome::Done);
        EXPECT_EQ(prompts.messageTexts(), QStringList{c.box});
        // A refused run leaves no receive call, no pointer change and no file.
        EXPECT_TRUE(receive.calls.isEmpty());
        EXPECT_TRUE(pointer.pointers.isEmpty());
        EXPECT_TRUE(QDir(folder.file(QStringLiteral("excel"))).isEmpty());
    }
}

// A missing template, and a first row without a stamp, end in the failure
// report; nothing is saved and the receive comes back.
TEST_F(PeakData, FailuresInTheRunAreReportedOnce)
{
    struct Case {
        const char* label;
        bool templateThere;
        bool stampFirst;
        int number;
    };
    const Case cases[] = {
        {"template missing", false, true, vberr::FileNotFound},
        {"no stamp in A4", true, false, vberr::TypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prompts.clear();
        receive.calls.clear();
        list.rows.clear();
        if (!c.stampFirst) {
            // An extra result row placed before the stamp heading.
            list.addRow({QStringLiteral("01"), QStringLiteral("最大力(N)"), QStringLiteral("F"), QStringLiteral("12.000"), {}, {}});
        }
        reopened(1, Stamp, sixResults(QStringLiteral("1.000")));
        const QString tpl = folder.file(QStringLiteral("max.xlsx"));
        if (!c.templateThere) {
            // Renamed away and back after the run, so the other cases find the template.
            QFile::rename(tpl, tpl + QStringLiteral(".away"));
        }
        exporter.QovExcelmenuFileOut_file();
        if (!c.templateThere) {
            QFile::rename(tpl + QStringLiteral(".away"), tpl);
        }
        EXPECT_EQ(frame.lastOutcome(), excel::ExportOutcome::Failed);
        EXPECT_EQ(frame.lastFailure().number, c.number);
        EXPECT_EQ(messageTitles(), (QStringList{QStringLiteral("错误信息"), QStringLiteral("Strevant")}));
        // The receive is back at 23 even after a failure.
        EXPECT_EQ(receive.calls.last(), QStringLiteral("RThreshold=23"));
        EXPECT_TRUE(openedDocuments().isEmpty());
        EXPECT_TRUE(QDir(folder.file(QStringLiteral("excel"))).isEmpty());
    }
}
