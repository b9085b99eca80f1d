#include "records/readdata.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/lookups.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "device/devicestate.h"
#include "mkdb/dbbuilder.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"
#include "support/testenv.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace strevant::records;
using strevant::core::AlarmCentre;
using strevant::core::AlarmLog;
using strevant::platform::MsgIcon;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::platform::VbException;
using strevant::test::TempFolder;
namespace core = strevant::core;
namespace device = strevant::device;
namespace vberr = strevant::platform::vberr;

namespace strevant::records {

// Lets googletest print a row in failure messages. It is found by argument-dependent lookup
// because it lives in the row's namespace. Sub-item 0 is left out because row() always leaves it
// empty.
void PrintTo(const ResultListRow& r, std::ostream* os)
{
    *os << "{" << r.Text.toStdString() << " [" << r.image.toStdString() << "]";
    for (int i = 1; i < 6; ++i) {
        *os << " | " << r.SubItems[std::size_t(i)].toStdString();
    }
    *os << "}";
}

} // namespace strevant::records

namespace {

const QString Key = QStringLiteral("marblepan:zut");
// A, B and C are distinct stamps. B never gets a curve file, so a list naming it raises the
// missing-data alarm. Truncated's file is written broken in the syntax test.
const QString A = QStringLiteral("20240301100000");
const QString B = QStringLiteral("20240301100100");
const QString C = QStringLiteral("20240301100200");
const QString Truncated = QStringLiteral("20240301100300");

// Builds n samples whose values are i*scale, i*0.01*scale, -i*0.001 and i*0.1. With n = 50 and
// scale 3 the last sample is 147, 1.47, -0.049, 4.9. The third value is never positive, so the
// extension maximum keeps its floor.
std::vector<device::SampleRecord> curve(int n, double scale)
{
    std::vector<device::SampleRecord> records;
    for (int i = 0; i < n; ++i) {
        records.push_back({i * scale, i * 0.01 * scale, -i * 0.001, i * 0.1});
    }
    return records;
}

// Builds an expected list row. Sub-item 0 stays empty, then name, code, value, formula and note
// follow. Header rows use only text, image and the stamp as name.
ResultListRow row(const QString& text, const QString& image, const QString& name = {}, const QString& code = {},
                  const QString& value = {}, const QString& formula = {}, const QString& note = {})
{
    ResultListRow r;
    r.Text = text;
    r.image = image;
    r.SubItems = {QString(), name, code, value, formula, note};
    return r;
}

class ReopenTest : public ::testing::Test {
protected:
    // Builds and opens the database under Key and points the language at the English strings file.
    // It sets N and mm with unit factors of 1, so stored values show unconverted, and creates the
    // Data folder that the curve files go into.
    void SetUp() override
    {
        const QString dir = strevant::test::resourcesDir();
        strevant::tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                                        {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        language.LangIndex = 2;
        language.LangFilePath = dir + QStringLiteral("/lngEN.ini");
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QStringLiteral("2")); // N
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitLen"), QStringLiteral("0"));    // mm
        unitState.ForceUnitFactor = 1;
        unitState.LengthUnitFactor = 1;
        window.tab = 1;
        QDir(folder.root()).mkpath(QStringLiteral("Data"));
    }

    // Writes through curveFilePath, so the file lands where ReadData looks for that stamp.
    void writeCurve(const QString& stamp, const std::vector<device::SampleRecord>& records)
    {
        writeCurveFile(curveFilePath(program, stamp), records);
    }
    // Code goes to titalName, name to prjName and value to resultv. Formula and note default to f
    // and n, which the expected rows rely on.
    void addResult(const QString& stamp, const QVariant& code, const QVariant& name, const QVariant& value,
                   const QVariant& formula = QStringLiteral("f"), const QVariant& note = QStringLiteral("n"))
    {
        db.execute(QStringLiteral("insert into ReportTable (titalName, prjName, resultv, formula, note, TestNo) "
                                  "values (?, ?, ?, ?, ?, ?)"),
                   {code, name, value, formula, note, stamp});
    }
    // Every test row is put under batch B1; only the standard and the stamp in savepath vary.
    void addTest(const QString& stamp, const QString& standard)
    {
        db.execute(QStringLiteral("insert into TestData (TestNo, TestGB, Name, savepath) values (?, ?, ?, ?)"),
                   {QStringLiteral("B1"), standard, QStringLiteral("tensile"), stamp});
    }

    // The history window's OK with the stamps, each followed by ",".
    void chooseOnOk(const QStringList& stamps)
    {
        // The list and CurrentStuffId 7 are set inside onShow, so a path that never shows the
        // window leaves them untouched. Code 0 is the non-cancel result.
        history.onShow = [this, stamps](HistoryWindowStandIn& w) {
            files.SaveStampList.clear();
            for (const QString& s : stamps) {
                files.SaveStampList += s + u',';
            }
            specimen.CurrentStuffId = 7;
            w.code = 0;
        };
    }

    // Reads the alarm log file from the program folder, so it sees only alarms that were actually
    // written.
    std::vector<core::AlarmLogLine> alarmLines() const { return AlarmLog::inFolder(program).read(); }
    qsizetype callsOf(const QString& name) const { return window.calls.count(name); }

    // Members are built in declaration order, and later ones take references to earlier ones, so
    // this order must stay.
    TempFolder folder;
    ProgramFolder program{folder.root()};
    core::LanguageState language;
    ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn mainWindow;
    AlarmCentre alarms{alarmState, sub, settings, program, mainWindow, prompts};
    core::DbConnection db;
    core::SpecimenState specimen;
    core::Lookups lookups{db, sub, prompts, specimen, mainWindow};
    core::UnitState unitState;
    core::Units units{unitState, settings, sub, mainWindow, prompts};
    device::RunState runState;
    device::SampleStore store;
    strevant::core::StoredTests stored;
    TestFileState files;
    // Starts with old values, so a test can tell whether Reopening overwrote or cleared them.
    SpecialReportFieldsStandIn vasko{QStringLiteral("old speed"), QStringLiteral("old standard")};
    bool DataSaved = false;
    qint16 QovFileNumer = 0;
    // Starts at 9, so a test can see whether the counter was rewritten.
    qint16 QovListViewCounter = 9;
    HistoryWindowStandIn history;
    RecordsWindowStandIn window;
    // DataSaved and the two counters are read back after each call, so the tests see what
    // Reopening wrote to them through the bindings.
    Reopening reopening{ReopenBindings{program, sub, prompts, alarms, db, lookups, units, unitState, specimen, runState,
                                       store, stored, files, vasko, DataSaved, QovFileNumer, QovListViewCounter,
                                       history, window}};
};

} // namespace

// ---------------------------------------------------------------------------
// ReadData

TEST_F(ReopenTest, ReadDataLoadsTheListedCurvesOneAfterAnother)
{
    const auto first = curve(100, 1.0);
    const auto second = curve(50, 3.0);
    writeCurve(A, first);
    writeCurve(C, second);
    // TestSampleEnd starts with the 0 after which each loaded curve's end is appended: 100 for the
    // first curve, then 100 + 50 = 150.
    stored.TestSampleEnd = {0};

    reopening.ReadData(A + u',' + C + u',');

    EXPECT_EQ(stored.TestSampleEnd, (std::vector<qint32>{0, 100, 150}));
    EXPECT_EQ(store.SampleCount, 150);
    ASSERT_GE(store.Samples.size(), 150u);
    EXPECT_DOUBLE_EQ(store.Samples[99].Force, 99);
    // The second curve starts at index 100, so its first force is 0 again.
    EXPECT_DOUBLE_EQ(store.Samples[100].Force, 0);
    // Index 149 is the second curve's sample 49: 49 * 0.01 * 3 = 1.47, and the 147 below is 49 *
    // 3.
    EXPECT_DOUBLE_EQ(store.Samples[149].Displacement, 1.47);
    EXPECT_DOUBLE_EQ(store.MaxForce, 147);
    EXPECT_DOUBLE_EQ(store.MaxDisplacement, 1.47);
    EXPECT_DOUBLE_EQ(store.MaxExtension, 0.1); // every extension is below the floor
    // 9.9 comes from the first curve's sample 99 (99 * 0.1), which beats the second curve's last
    // time of 4.9.
    EXPECT_DOUBLE_EQ(store.MaxTime, 9.9);
    // EnPrintf(1) comes with the first loaded curve and EnPrintf(0) with the second. The three
    // chart calls come last.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("EnPrintf(1)"), QStringLiteral("EnPrintf(0)"),
                                         QStringLiteral("ChkCYValue(1,1)"), QStringLiteral("LastDrawnIndex=0"),
                                         QStringLiteral("DrawLineGrid(1)")}));
    EXPECT_TRUE(alarmLines().empty());
}

TEST_F(ReopenTest, ReadDataFollowsTheListSyntax)
{
    writeCurve(A, curve(4, 1.0));
    writeCurve(C, curve(6, 1.0));
    // Three full lines and then a cut one follow the first line, so the file reads as broken.
    folder.write(QStringLiteral("Data/") + Truncated + QStringLiteral(".DAT"),
                 " 5 \r\n1 2 3 4\r\n5 6 7 8\r\n9 9 9 9\r\n1 1");
    // A file a path outside the folder would reach: never read.
    folder.write(QStringLiteral("secret.DAT"), " 1 \r\n1 2 3 4\r\n");
    const QString M = QStringLiteral("20240301109999"); // no file

    struct Case {
        QString list;
        std::vector<qint32> ends;
        QStringList enPrintf;
        int alarms;
    };
    const QStringList one{QStringLiteral("EnPrintf(1)")};
    const QStringList two{QStringLiteral("EnPrintf(1)"), QStringLiteral("EnPrintf(0)")};
    // Worked case A,M,C: A loads (ends 0,4), the missing M raises one alarm, and C appends its 6
    // samples to reach 10 with a second EnPrintf. The two badly formed stamps share one alarm.
    const Case cases[] = {
        {QString(), {0}, {}, 0},
        {A, {0}, {}, 0},                          // no "," after the stamp
        {A + u',', {0, 4}, one, 0},
        {A + u',' + C, {0, 4}, one, 0},           // the last stamp lacks its ","
        {u',' + A + u',', {0}, {}, 0},            // a list that begins with ","
        {A + QStringLiteral(",,") + C + u',', {0, 4}, one, 0}, // an empty item ends the walk
        {A + u',' + M + u',' + C + u',', {0, 4, 10}, two, 1},
        {Truncated + u',' + A + u',', {0, 4}, one, 0},          // broken: skipped quietly, its slot reused
        {A + u',' + Truncated + u',' + C + u',', {0, 4, 10}, two, 0},
        {QStringLiteral("..\\secret,") + A + u',', {0, 4}, one, 1},
        {QStringLiteral("2024030110000,") + QStringLiteral("2024030110000a,") + A + u',', {0, 4}, one, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        // Each case starts from an empty alarm log and no current alarm kind, or one case's alarm
        // would suppress the next case's.
        QFile::remove(folder.file(QStringLiteral("AlarmInfo.ref")));
        alarmState.QovErrorType = 0;
        window.calls.clear();
        stored.TestSampleEnd = {0};
        // 77 shows that SampleCount is always rewritten to the last end, even when nothing loads.
        store.SampleCount = 77;

        reopening.ReadData(c.list);

        EXPECT_EQ(stored.TestSampleEnd, c.ends);
        EXPECT_EQ(store.SampleCount, c.ends.back());
        QStringList enPrintf = window.calls.filter(QStringLiteral("EnPrintf"));
        EXPECT_EQ(enPrintf, c.enPrintf);
        EXPECT_EQ(int(alarmLines().size()), c.alarms);
        // The chart is refitted and redrawn in every case.
        EXPECT_EQ(window.calls.mid(window.calls.size() - 3),
                  (QStringList{QStringLiteral("ChkCYValue(1,1)"), QStringLiteral("LastDrawnIndex=0"),
                               QStringLiteral("DrawLineGrid(1)")}));
    }
}

TEST_F(ReopenTest, ReadDataOfNothingResetsTheStore)
{
    // A large stale store shows that the reset shrinks Samples to one entry, zeroes the force
    // maximum and returns the other maxima to their 0.1 floor.
    store.Samples.assign(500, {9, 9, 9, 9});
    store.SampleCount = 500;
    store.MaxForce = 9;
    stored.TestSampleEnd = {0};
    reopening.ReadData(QString());
    EXPECT_EQ(store.SampleCount, 0);
    EXPECT_EQ(store.Samples.size(), 1u);
    EXPECT_DOUBLE_EQ(store.MaxForce, 0);
    EXPECT_DOUBLE_EQ(store.MaxDisplacement, 0.1);
    EXPECT_DOUBLE_EQ(store.MaxExtension, 0.1);
    EXPECT_DOUBLE_EQ(store.MaxTime, 0.1);
    EXPECT_EQ(callsOf(QStringLiteral("DrawLineGrid(1)")), 1);
}

TEST_F(ReopenTest, MissingFilesRaiseTheDataAlarmOncePerKind)
{
    // Two missing stamps in one list give one line, because the second alarm has the kind just
    // made current.
    const QString list = QStringLiteral("20240301109998,20240301109999,");
    stored.TestSampleEnd = {0};
    reopening.ReadData(list);
    const auto lines = alarmLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kindField, QStringLiteral("3"));
    EXPECT_EQ(lines[0].message, QStringLiteral("The test data are missing or incomplete!"));

    // Kind 3 is current now: both alarms are dropped.
    reopening.ReadData(list);
    EXPECT_EQ(alarmLines().size(), 1u);

    // With the alarm log off nothing is logged.
    alarmState.QovErrorType = 0;
    alarmState.AlarmAutoSave = false;
    reopening.ReadData(list);
    EXPECT_EQ(alarmLines().size(), 1u);
}

// ---------------------------------------------------------------------------
// Display rule

TEST(StoredResultDisplay, ValuesInTheUnitsOfTheMoment)
{
    // The fields are force unit, area unit, length unit, force factor and length factor. With kgf,
    // T 356.25 / 9.8065 gives 36.328 KGf/mm2. With cm, L 50 / 10 gives 5.000 cm, and T 356.25
    // times 10 squared gives 35625.000 N/cm2.
    const DisplayUnits nmm{QStringLiteral("N"), QStringLiteral("mm2"), QStringLiteral("mm"), 1.0f, 1.0f};
    const DisplayUnits kgf{QStringLiteral("KGf"), QStringLiteral("mm2"), QStringLiteral("mm"), 9.8065f, 1.0f};
    const DisplayUnits cm{QStringLiteral("N"), QStringLiteral("cm2"), QStringLiteral("cm"), 1.0f, 10.0f};
    struct Case {
        const DisplayUnits* units;
        QString code;
        QString stored;
        QString unit;
        std::optional<QString> value;
    };
    // Converted values get three decimals. Y shows in MPa with three decimals whatever the units.
    // D, Tw, Qd and the G codes keep their stored text, Le keeps its percent sign and Lb is
    // multiplied by 100. A code with no rule gets no value and no unit.
    const Case cases[] = {
        {&nmm, "T", "356.25", "MPa", "356.250"},
        {&nmm, "F", "1234.5678", "N", "1234.568"},
        {&nmm, "L", "50", "mm", "50.000"},
        {&kgf, "T", "356.25", "KGf/mm2", "36.328"},
        {&kgf, "B", "1234.5678", "KGf", "125.893"},
        {&kgf, "Qu", "356.25", "KGf/mm2", "36.328"},
        {&cm, "L", "50", "cm", "5.000"},
        {&cm, "E", "12.5", "cm", "1.250"},
        {&cm, "T", "356.25", "N/cm2", "35625.000"},
        {&cm, "S", "78.5", "", "78.5"}, // areas stay in stored mm2, without a unit
        {&nmm, "Le", "24.7%", "%", "24.7%"},
        {&nmm, "Lb", "0.123", "%", "12.3"},
        {&nmm, "Y", "300.12345", "MPa", "300.123"},
        {&kgf, "Y", "300.12345", "MPa", "300.123"},
        {&kgf, "D", "1234", "MPa", "1234"},
        {&nmm, "Tw", "abc", "", "abc"},
        {&nmm, "Tw", "12.5", "", "12.5"}, // N/mm: no unit of its own
        {&nmm, "Qd", "2.5", "J", "2.5"},
        {&nmm, "G5", "123", "", "123"},
        {&nmm, "G1", "0", "", "0"},
        {&nmm, "ZZ", "5", "", std::nullopt},
        {&nmm, "l", "50", "", std::nullopt}, // codes compare case included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.code + u' ' + c.stored).toStdString());
        EXPECT_EQ(Reopening::unitText(c.code, *c.units), c.unit);
        EXPECT_EQ(Reopening::valueText(c.code, c.stored, *c.units), c.value);
    }
}

TEST(StoredResultDisplay, ValuesThatCannotBeFormedThrow)
{
    const DisplayUnits none{QStringLiteral("N"), QString(), QString(), 0.0f, 0.0f};
    const DisplayUnits nmm{QStringLiteral("N"), QStringLiteral("mm2"), QStringLiteral("mm"), 1.0f, 1.0f};
    // Returns the VbException's error number, or 0 when nothing was thrown, so a missing throw
    // fails the comparison.
    const auto numberOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const VbException& e) {
            return e.error().number;
        }
        return 0;
    };
    // Text that is not a number cannot be converted, and an empty Lb value is not taken as zero.
    EXPECT_EQ(numberOf([&] { Reopening::valueText(QStringLiteral("L"), QStringLiteral("abc"), nmm); }),
              vberr::TypeMismatch);
    EXPECT_EQ(numberOf([&] { Reopening::valueText(QStringLiteral("Lb"), QString(), nmm); }), vberr::TypeMismatch);
    // With both factors 0, a nonzero F or H value reports division by zero instead of giving a
    // text.
    EXPECT_EQ(numberOf([&] { Reopening::valueText(QStringLiteral("F"), QStringLiteral("1"), none); }),
              vberr::DivisionByZero);
    EXPECT_EQ(numberOf([&] { Reopening::valueText(QStringLiteral("H"), QStringLiteral("1"), none); }),
              vberr::DivisionByZero);
    // A stored 0 over a zero factor is 0 / 0: an overflow, as every division
    // of the program reports it.
    for (const char* code : {"L", "F", "H"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(numberOf([&] { Reopening::valueText(QString::fromLatin1(code), QStringLiteral("0"), none); }),
                  vberr::Overflow);
    }
}

// ---------------------------------------------------------------------------
// menuFileOpen_Click

TEST_F(ReopenTest, ReopensTheChosenTestsWithTheirStoredResults)
{
    // Material 7 gives the material label, and the standard GB/T 228 gives the special report's
    // speed 5. chooseOnOk sets CurrentStuffId to 7.
    db.execute(QStringLiteral("insert into StuffData (StuffID, StuffName, Stufflen, Area, TestGB) "
                              "values (?, ?, ?, ?, ?)"),
               {7, QStringLiteral("steel"), 40, 20, QStringLiteral("GB/T 228")});
    db.execute(QStringLiteral("insert into Stabdard (stNum, stName, stRunsp) values (?, ?, ?)"),
               {1, QStringLiteral("GB/T 228"), QStringLiteral("5")});
    writeCurve(A, curve(6, 1.0));
    writeCurve(C, curve(6, 2.0));
    addTest(A, QStringLiteral("ISO 6892"));
    addTest(C, QStringLiteral("GB/T 228"));
    // The first result's number is 1207: the list shows the stored number.
    db.execute(QStringLiteral("insert into ReportTable (IndexNo, titalName, prjName, resultv, formula, note, TestNo) "
                              "values (1207, 'L', 'Gauge length', '50.5', 'L0', 'n1', ?)"),
               {A});
    addResult(A, QStringLiteral("F"), QStringLiteral("Maximum force"), QStringLiteral("1234.5678"));
    addResult(A, QStringLiteral("Le"), QStringLiteral("Elongation"), QStringLiteral("24.7%"));
    addResult(A, QStringLiteral("S"), QStringLiteral("Area"), QStringLiteral("78.5"));
    // B has neither a curve nor results.
    addResult(C, QStringLiteral("L"), QStringLiteral("Gauge length"), QStringLiteral("51.5"));
    addResult(C, QStringLiteral("ZZ"), QStringLiteral("Custom"), QStringLiteral("5"), QStringLiteral("x+1"),
              QStringLiteral("mine"));
    addResult(C, QStringLiteral("T"), QVariant(), QStringLiteral("356.25"));
    addResult(C, QStringLiteral("Y"), QStringLiteral("Bend"), QVariant());
    chooseOnOk({A, B, C});
    // SectionArea starts at 1, so the 78.5 read back from A's S row shows.
    specimen.SectionArea = 1;

    reopening.menuFileOpen_Click();

    EXPECT_EQ(history.shown, 1);
    EXPECT_TRUE(stored.ShowingStoredTests);
    EXPECT_EQ(stored.TestSampleEnd, (std::vector<qint32>{0, 6, 12}));
    EXPECT_EQ(store.SampleCount, 12);
    // Each stamp gets a Split header numbered from 1 with the stamp as its name, then one row per
    // result. A result's name is followed by its unit in brackets when the code has one. B's
    // header has no rows beneath it.
    const std::vector<ResultListRow> expected{
        row(QStringLiteral("No.:1"), QStringLiteral("Split"), A),
        row(QStringLiteral("1207"), QStringLiteral("result"), QStringLiteral("Gauge length(mm)"), QStringLiteral("L"),
            QStringLiteral("50.500"), QStringLiteral("L0"), QStringLiteral("n1")),
        row(QStringLiteral("1208"), QStringLiteral("result"), QStringLiteral("Maximum force(N)"), QStringLiteral("F"),
            QStringLiteral("1234.568"), QStringLiteral("f"), QStringLiteral("n")),
        row(QStringLiteral("1209"), QStringLiteral("result"), QStringLiteral("Elongation(%)"), QStringLiteral("Le"),
            QStringLiteral("24.7%"), QStringLiteral("f"), QStringLiteral("n")),
        row(QStringLiteral("1210"), QStringLiteral("result"), QStringLiteral("Area"), QStringLiteral("S"),
            QStringLiteral("78.5"), QStringLiteral("f"), QStringLiteral("n")),
        row(QStringLiteral("No.:2"), QStringLiteral("Split"), B),
        row(QStringLiteral("No.:3"), QStringLiteral("Split"), C),
        row(QStringLiteral("1211"), QStringLiteral("result"), QStringLiteral("Gauge length(mm)"), QStringLiteral("L"),
            QStringLiteral("51.500"), QStringLiteral("f"), QStringLiteral("n")),
        row(QStringLiteral("1212"), QStringLiteral("result"), QStringLiteral("Custom"), QStringLiteral("ZZ"), QString(),
            QStringLiteral("x+1"), QStringLiteral("mine")),
        // A Null name leaves the unit alone; a Null value an empty cell.
        row(QStringLiteral("1213"), QStringLiteral("result"), QStringLiteral("(MPa)"), QStringLiteral("T"),
            QStringLiteral("356.250"), QStringLiteral("f"), QStringLiteral("n")),
        row(QStringLiteral("1214"), QStringLiteral("result"), QStringLiteral("Bend(MPa)"), QStringLiteral("Y"),
            QString(), QStringLiteral("f"), QStringLiteral("n")),
    };
    EXPECT_EQ(window.rows, expected);
    // One per listed stamp, B included although it loaded nothing.
    EXPECT_EQ(QovFileNumer, 3);
    EXPECT_EQ(QovListViewCounter, 5);
    EXPECT_TRUE(DataSaved);
    // The last L and S rows read win over the specimen record.
    EXPECT_EQ(specimen.GaugeLength, 52);
    EXPECT_FLOAT_EQ(specimen.SectionArea, 78.5f);
    // The material id and name from StuffData, joined by a full-width dash.
    EXPECT_EQ(mainWindow.labMaterNo, QStringLiteral(u"7－steel"));
    // The special report gets the last test's standard and its speed.
    EXPECT_EQ(vasko.Field279, QStringLiteral("GB/T 228"));
    EXPECT_EQ(vasko.Field276, QStringLiteral("5"));
    // One alarm: B's missing curve file.
    ASSERT_EQ(alarmLines().size(), 1u);
    EXPECT_EQ(alarmLines()[0].message, QStringLiteral("The test data are missing or incomplete!"));

    // The result rows were compared above, so only the other calls are kept. Loading comes first,
    // then the list is rebuilt with updates paused, then the print group is shown because 12
    // samples exceed 10.
    const QStringList calls = window.calls.filter(QRegularExpression(QStringLiteral("^(?!addResultRow)")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("EnPrintf(1)"), QStringLiteral("EnPrintf(0)"),
                                  QStringLiteral("ChkCYValue(1,1)"), QStringLiteral("LastDrawnIndex=0"),
                                  QStringLiteral("DrawLineGrid(1)"), QStringLiteral("ShowAverage(0)"),
                                  QStringLiteral("setResultListUpdates(0)"), QStringLiteral("clearResultList"),
                                  QStringLiteral("stripeResultList"), QStringLiteral("setResultListUpdates(1)"),
                                  QStringLiteral("PrinterEnable(1)")}));
}

TEST_F(ReopenTest, StoredGaugeLengthRoundsHalvesToEven)
{
    // 51.5 goes up to the even 52 and 50.5 down to 50; 50.4996 and 49.9996 both end at 50.
    const std::pair<const char*, qint32> cases[] = {{"50.5", 50}, {"51.5", 52}, {"50.4996", 50}, {"49.9996", 50}};
    for (const auto& [value, gauge] : cases) {
        // Clearing ReportTable leaves one L row, so it alone sets the gauge length.
        db.execute(QStringLiteral("delete from ReportTable"));
        addResult(A, QStringLiteral("L"), QStringLiteral("Gauge length"), QString::fromLatin1(value));
        chooseOnOk({A});
        reopening.menuFileOpen_Click();
        EXPECT_EQ(specimen.GaugeLength, gauge) << value;
    }
}

TEST_F(ReopenTest, PrintMenusAreShownOnlyAboveTenSamples)
{
    // 10 samples leave the print group hidden and 11 show it, so the threshold is strictly above
    // ten.
    for (const int samples : {10, 11}) {
        window.calls.clear();
        writeCurve(A, curve(samples, 1.0));
        chooseOnOk({A});
        reopening.menuFileOpen_Click();
        EXPECT_EQ(store.SampleCount, samples);
        EXPECT_EQ(callsOf(QStringLiteral("PrinterEnable(1)")), samples > 10 ? 1 : 0) << samples;
    }
}

TEST_F(ReopenTest, CancelChangesNothing)
{
    // 300 unsaved samples make Reopening ask first. The queued Ok lets it reach the history
    // window, whose cancel must then leave the run in place.
    store.SampleCount = 300;
    files.SaveStampList = A + u',';
    history.onShow = [](HistoryWindowStandIn& w) { w.code = HistoryWindow::CancelCode; };
    prompts.queueAnswer(strevant::platform::MsgAnswer::Ok); // drop the unsaved run

    reopening.menuFileOpen_Click();

    EXPECT_EQ(history.shown, 1);
    EXPECT_EQ(history.code, 0);
    EXPECT_FALSE(stored.ShowingStoredTests);
    EXPECT_FALSE(DataSaved);
    EXPECT_EQ(QovFileNumer, 0);
    EXPECT_EQ(store.SampleCount, 300);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(vasko.Field279, QStringLiteral("old standard"));
}

TEST_F(ReopenTest, RefusedWhileATestRuns)
{
    // The running check comes before the unsaved question, so only one message appears, no window
    // opens and the store is untouched.
    runState.TestRunning = true;
    store.SampleCount = 300;
    reopening.menuFileOpen_Click();
    EXPECT_EQ(history.shown, 0);
    EXPECT_EQ(store.SampleCount, 300);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, QStringLiteral("A test is running. Please stop the test first."));
    EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Information"));
}

TEST_F(ReopenTest, AListWithoutAFinishedItemLoadsNothing)
{
    // After a save the list holds one stamp without ",".
    writeCurve(A, curve(20, 1.0));
    files.SaveStampList = A;
    // A row already in the list shows that the list is cleared even when nothing loads.
    window.rows.push_back(row(QStringLiteral("01"), QStringLiteral("result")));

    reopening.menuFileOpen_Click();

    EXPECT_TRUE(window.rows.empty());
    EXPECT_EQ(store.SampleCount, 0);
    EXPECT_EQ(QovFileNumer, 0);
    EXPECT_EQ(QovListViewCounter, 9);
    EXPECT_TRUE(DataSaved);
    EXPECT_EQ(vasko.Field276, QString());
    EXPECT_EQ(vasko.Field279, QString());
    EXPECT_EQ(callsOf(QStringLiteral("PrinterEnable(1)")), 0);
}

TEST_F(ReopenTest, FailedQueryRaisesTheDataAlarm)
{
    writeCurve(A, curve(20, 1.0));
    writeCurve(C, curve(20, 1.0));
    // Dropping ReportTable makes every result query fail while both curves still load, so only the
    // query alarm can appear.
    db.execute(QStringLiteral("drop table ReportTable"));
    chooseOnOk({A, C});

    reopening.menuFileOpen_Click();

    EXPECT_EQ(window.rows, (std::vector<ResultListRow>{row(QStringLiteral("No.:1"), QStringLiteral("Split"), A),
                                                       row(QStringLiteral("No.:2"), QStringLiteral("Split"), C)}));
    EXPECT_EQ(QovFileNumer, 2);
    EXPECT_EQ(QovListViewCounter, 1);
    // The second alarm has the current kind and is dropped.
    const auto lines = alarmLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kindField, QStringLiteral("3"));
    EXPECT_EQ(lines[0].message, QStringLiteral("The data could not be read!"));
}

TEST_F(ReopenTest, NewLeavesTheStoredView)
{
    stored.ShowingStoredTests = true;
    store.SampleCount = 40;
    DataSaved = true;
    QovFileNumer = 2;
    reopening.menuFileNew_Click();
    EXPECT_FALSE(stored.ShowingStoredTests);
    EXPECT_EQ(store.SampleCount, 40);
    EXPECT_TRUE(DataSaved);
    EXPECT_EQ(QovFileNumer, 2);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(ReopenTest, AnUnsavedRunIsDroppedOnlyAfterTheQuestion)
{
    writeCurve(A, curve(20, 1.0));
    struct Case {
        bool saved;
        qint32 samples;
        bool asked;
    };
    // Only an unsaved run of at least 4 samples asks. 3 unsaved samples or any saved run go
    // straight to the history window.
    const Case cases[] = {{false, 4, true}, {false, 3, false}, {true, 4, false}, {true, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "saved " << c.saved << " samples " << c.samples);
        prompts.clear();
        history.shown = 0;
        DataSaved = c.saved;
        store.SampleCount = c.samples;
        chooseOnOk({A});
        if (c.asked) {
            // Answering Ok lets the reopening go on and replace the unsaved run.
            prompts.queueAnswer(strevant::platform::MsgAnswer::Ok);
        }
        reopening.menuFileOpen_Click();
        const auto messages = prompts.messages();
        ASSERT_EQ(messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Text and title come from the strings file loaded in SetUp.
            EXPECT_EQ(messages[0].text, sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr138")));
            EXPECT_FALSE(messages[0].text.isEmpty());
            EXPECT_EQ(messages[0].icon, MsgIcon::Question);
            EXPECT_EQ(messages[0].buttons, strevant::platform::MsgButtons::OkCancel);
            EXPECT_EQ(messages[0].defaultButton, 1);
            EXPECT_EQ(messages[0].title, sub.loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
        }
        EXPECT_EQ(history.shown, 1);
        EXPECT_EQ(store.SampleCount, 20);
        EXPECT_TRUE(DataSaved);
    }
}

TEST_F(ReopenTest, CancellingTheUnsavedQuestionKeepsTheRun)
{
    store.SampleCount = 4;
    store.MaxForce = 812;
    writeCurve(A, curve(20, 1.0));
    chooseOnOk({A});
    // Cancel on the unsaved question stops before the history window, so the store, the flags and
    // the window stay untouched.
    prompts.queueAnswer(strevant::platform::MsgAnswer::Cancel);

    reopening.menuFileOpen_Click();

    EXPECT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(history.shown, 0);
    EXPECT_EQ(store.SampleCount, 4);
    EXPECT_EQ(store.MaxForce, 812);
    EXPECT_FALSE(DataSaved);
    EXPECT_FALSE(stored.ShowingStoredTests);
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(ReopenTest, StoredValuesReadWithAPointInACommaLocale)
{
    // The default locale is restored right after the call, before any assertion can end the test
    // and leave German in place for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    writeCurve(A, curve(6, 1.0));
    // Doubles and text are both stored, and both must be read with a decimal point despite the
    // comma locale.
    addResult(A, QStringLiteral("L"), QStringLiteral("Gauge length"), 50.5);
    addResult(A, QStringLiteral("F"), QStringLiteral("Maximum force"), QStringLiteral("1234.5678"));
    addResult(A, QStringLiteral("S"), QStringLiteral("Area"), 78.5);
    addResult(A, QStringLiteral("Tw"), QStringLiteral("Work per width"), 12.5);
    chooseOnOk({A});
    DataSaved = true;

    reopening.menuFileOpen_Click();
    QLocale::setDefault(before);

    ASSERT_EQ(window.rows.size(), 5u);
    // Converted values are formatted with the locale's comma, while Tw keeps its stored text 12.5.
    EXPECT_EQ(window.rows[1].SubItems[3], QStringLiteral("50,500"));
    EXPECT_EQ(window.rows[2].SubItems[3], QStringLiteral("1234,568"));
    EXPECT_EQ(window.rows[4].SubItems[1], QStringLiteral("Work per width"));
    EXPECT_EQ(window.rows[4].SubItems[3], QStringLiteral("12.5"));
    EXPECT_EQ(specimen.GaugeLength, 50);
    EXPECT_FLOAT_EQ(specimen.SectionArea, 78.5f);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(ReopenTest, ReopeningStartsTheReadoutsOverAsAZeroDoes)
{
    writeCurve(A, curve(6, 1.0));
    chooseOnOk({A});
    DataSaved = true;
    // Time and the first readouts are set as a run would leave them, so the reset by reopening
    // shows.
    runState.CurrentTime = 19.2;
    using Readout = core::MainWindowPort::Readout;
    mainWindow.readouts[{Readout::Data, 0}] = QStringLiteral("812.0");
    mainWindow.readouts[{Readout::Time, 0}] = QStringLiteral("19.2");

    reopening.menuFileOpen_Click();

    EXPECT_EQ(runState.CurrentTime, 0);
    EXPECT_NE(mainWindow.readout(Readout::Data, 0), QStringLiteral("812.0"));
    EXPECT_NE(mainWindow.readout(Readout::Time, 0), QStringLiteral("19.2"));
}
