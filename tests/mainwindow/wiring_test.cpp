// The result evaluation and the test files wired into the program: a test
// saved through the File menu and by the end-of-run save, the result list on
// tab 5, the yield panel, the catalogue editor of the Tools menu and the
// reopening of a stored test through the history window or a stand-in, on a
// started program in a temporary program folder (no controller).

#include "admin/frmlogin.h"
#include "admin/frmsetting.h"
#include "admin/frmsysinfo.h"
#include "core/dbconnection.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "mainwindow/resultfilecommands.h"
#include "mainwindow/yieldpanel.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "platform/vb.h"
#include "platform/settingsstore.h"
#include "records/curvefile.h"
#include "records/frmhistory.h"
#include "records/recordsport.h"
#include "reports/frmselprint.h"
#include "reports/selprint.h"
#include "reports/specialprint.h"
#include "specialreport/vasko.h"
#include "results/frmcalculate.h"
#include "results/resultlistwidget.h"
#include "support/eventwait.h"
#include "support/openpyxl.h"
#include "support/stagedfolder.h"
#include "support/testenv.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace strevant;
using mainwindow::MainProgram;

namespace {

const QDateTime SaveTime(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString Stamp = QStringLiteral("20240305140709");

// The checked rows of the English catalogue of the shipped database, in
// insertion order.
const QStringList CheckedCodes{QStringLiteral("L"),  QStringLiteral("S"),  QStringLiteral("F"),
                               QStringLiteral("B"),  QStringLiteral("T"),  QStringLiteral("Le"),
                               QStringLiteral("Lb"), QStringLiteral("Qu"), QStringLiteral("Tw")};

// STREVANT_PORTS set to no port at all for the test's lifetime.
class NoPorts {
public:
    NoPorts() : had_(qEnvironmentVariableIsSet("STREVANT_PORTS")), old_(qgetenv("STREVANT_PORTS"))
    {
        qputenv("STREVANT_PORTS", ":");
    }
    ~NoPorts()
    {
        if (had_) {
            qputenv("STREVANT_PORTS", old_);
        } else {
            qunsetenv("STREVANT_PORTS");
        }
    }
    NoPorts(const NoPorts&) = delete;
    NoPorts& operator=(const NoPorts&) = delete;

private:
    bool had_;
    QByteArray old_;
};

// A started program on a staged folder with the shipped database, English
// texts and the force unit N; the log-in lets the empty user table in and
// every other modal window goes to onModal.
class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::stageProgramFolder(folder));
        const QString sysConfig = QStringLiteral("SysConfig");
        settings.write(sysConfig, QStringLiteral("UnitWeight"), QStringLiteral("2")); // N
        settings.write(sysConfig, QStringLiteral("UnitLen"), QStringLiteral("0"));    // mm
        startProgram();
    }

    void startProgram()
    {
        program.reset();
        MainProgram::Options o;
        o.folder = folder.root();
        o.settingsFile = settings.filePath();
        o.lockFile = lockDir.filePath(QStringLiteral("Strevant.lock"));
        o.quit = [](int) {};
        o.showModal = [this](QDialog& dialog) {
            if (auto* login = dynamic_cast<admin::frmLogIn*>(&dialog)) {
                login->Form_Activate();
                login->cmdInputpsd_Click();
            } else if (onModal) {
                onModal(dialog);
            }
        };
        o.sleep = [](int) {};
        o.clock = [] { return SaveTime; };
        program = std::make_unique<MainProgram>(prompts, std::move(o));
        ASSERT_TRUE(program->start()) << prompts.messageTexts().join(u'|').toStdString();
        ASSERT_FLOAT_EQ(program->units().ForceUnitFactor, 1.0f);

        // The specimen and batch of the run.
        program->specimen().GaugeLength = 50;
        program->specimen().SectionArea = 20;
        program->batch().CurrentBatchNo = QStringLiteral("B-7");
        program->deviceSettings().AskBreakLength = 0;
        prompts.clear();
    }

    void TearDown() override { program.reset(); }

    mainwindow::FrmMain& window() { return program->window(); }
    results::ResultListWidget& list() { return window().resultList(); }
    void choose(const char* name)
    {
        QAction* action = window().menuEntry(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    // A run that has just ended: 201 samples, sample 0 at the origin, the
    // force rising by 8 N a sample to the upper yield of 600 N at sample 75,
    // 590 N from sample 76 to 80, rising again by 8 N a sample to its peak of
    // 1000 N at sample 130, falling by 2 N a sample to 862 N at sample 199,
    // and the break sample 200 at 5 N. The break index is 198 (the largest
    // force of the last three), so a save keeps samples 0 .. 197.
    static double forceAt(int i)
    {
        if (i <= 75) {
            return 8.0 * i;
        }
        if (i <= 80) {
            return 590;
        }
        if (i <= 130) {
            return 600 + 8.0 * (i - 80);
        }
        return i < 200 ? 1000 - 2.0 * (i - 130) : 5;
    }
    void endRun()
    {
        device::SampleStore& store = program->samples();
        store.Samples.assign(1000, device::SampleRecord{});
        for (int i = 0; i <= 200; ++i) {
            const double force = forceAt(i);
            store.Samples[std::size_t(i)] = {force, i * 0.04, i * 0.012, i * 0.1};
        }
        store.SampleCount = 201;
        store.MaxForce = 1000;
        store.MaxDisplacement = 8;
        store.MaxExtension = 2.4;
        store.MaxTime = 20;
        saved_ = store.Samples;
        program->runFlags().DataSaved = false;
        // The axes as the live drawing left them.
        window().ChkCYValue(window().stbPicshowTab(), true);
    }

    // The run saved, then reopened twice from the history window.
    void saveAndReopenTwice()
    {
        endRun();
        window().menuFileSave_Click();
        reopenTwice();
    }
    void reopenTwice()
    {
        records::HistoryWindowStandIn history;
        history.onShow = [&](records::HistoryWindowStandIn&) {
            program->testFiles().SaveStampList = Stamp + QLatin1Char(',') + Stamp + QLatin1Char(',');
        };
        program->historySlot().use(&history);
        choose("menuFileOpen");
        program->historySlot().use(&program->history());
    }
    // The special report's columns: a result number each, switched on where
    // it is not 0.
    void specialColumns(const std::array<int, 8>& numbers)
    {
        for (int k = 0; k < 8; ++k) {
            program->sub().WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head10%1").arg(k),
                                           QString::number(numbers[std::size_t(k)]));
            program->sub().WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head20%1").arg(k),
                                           numbers[std::size_t(k)] != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }

    // The enabled state of a print-selection item, which stays hidden (a
    // hidden action reads as disabled).
    bool printSelEnabled(int index)
    {
        QAction* item = window().menuEntry(QStringLiteral("menuFilePrintSel(%1)").arg(index));
        item->setVisible(true);
        const bool enabled = item->isEnabled();
        item->setVisible(false);
        return enabled;
    }

    QStringList rows(const QString& sql)
    {
        const core::Recordset rs = program->db().execute(sql);
        QStringList out;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                fields << rs.value(r, c).toString();
            }
            out << fields.join(u'|');
        }
        return out;
    }

    QStringList listColumn(int column)
    {
        QStringList out;
        for (int r = 0; r < list().topLevelItemCount(); ++r) {
            out << list().topLevelItem(r)->text(column);
        }
        return out;
    }

    test::TempFolder folder;
    QTemporaryDir lockDir;
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    platform::ScriptedPrompts prompts;
    NoPorts noPorts;
    std::function<void(QDialog&)> onModal;
    std::unique_ptr<MainProgram> program;
    std::vector<device::SampleRecord> saved_;
};

TEST_F(WiringTest, StartUpListsTheCheckedCatalogueRowsOnTabFive)
{
    EXPECT_EQ(window().controls().stbPicshow->findChild<results::ResultListWidget*>(QStringLiteral("listvResult")),
              &list());
    EXPECT_EQ(list().columnCount(), 6);
    EXPECT_EQ(listColumn(2), CheckedCodes);
    EXPECT_EQ(listColumn(3), QStringList(CheckedCodes.size(), results::NoValue));
    // The caption pass hid the print and export group.
    EXPECT_FALSE(window().menuEntry(QStringLiteral("menuFileOut"))->isVisible());
    EXPECT_FALSE(window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());
}

TEST_F(WiringTest, SavingThroughTheFileMenuWritesTheCurveTheRowsAndShowsTheValues)
{
    endRun();
    choose("menuFileSave");
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();

    // The curve file of the stamp, cut before the break sample.
    const QString path = records::curveFilePath(platform::ProgramFolder(folder.root()), Stamp);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.front().trimmed(), QByteArray("198"));
    EXPECT_EQ(lines.size(), 1 + 198 + 1); // the last line ends with CR LF too
    EXPECT_EQ(program->samples().SampleCount, 198);
    EXPECT_EQ(program->testFiles().SaveStampList, Stamp);

    // One TestData row and one ReportTable row per checked catalogue row.
    EXPECT_EQ(rows(QStringLiteral("select TestNo, savepath, maxPr, length from TestData")),
              QStringList{QStringLiteral("B-7|") + Stamp + QStringLiteral("|1000|50")});
    const QStringList report = rows(QStringLiteral("select titalName, TestNo from ReportTable order by IndexNo"));
    ASSERT_EQ(report.size(), CheckedCodes.size());
    for (int i = 0; i < CheckedCodes.size(); ++i) {
        EXPECT_EQ(report[i], CheckedCodes[i] + QLatin1Char('|') + Stamp);
    }
    EXPECT_EQ(rows(QStringLiteral("select resultv from ReportTable where titalName in ('L','F','T') order by IndexNo")),
              (QStringList{QStringLiteral("50"), QStringLiteral("1000"), QStringLiteral("50")}));

    // The values in the result list, forces and stresses in the display unit.
    const QStringList values = listColumn(3);
    ASSERT_EQ(values.size(), CheckedCodes.size());
    EXPECT_EQ(values[0], QStringLiteral("50"));
    EXPECT_EQ(values[2], QStringLiteral("1000.00"));
    EXPECT_EQ(values[4], QStringLiteral("50.00"));
    EXPECT_FALSE(values.contains(results::NoValue)) << values.join(u'|').toStdString();

    // Saved once: the count goes up, a second save does nothing.
    EXPECT_TRUE(program->runFlags().DataSaved);
    EXPECT_EQ(program->batch().qovform1counter, 1);
    EXPECT_EQ(window().controls().Label7->text(), QStringLiteral("1"));
    choose("menuFileSave");
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TestData")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(program->batch().qovform1counter, 1);
    // Saving leaves the print and export group as it was.
    EXPECT_FALSE(window().menuEntry(QStringLiteral("menuFileOut"))->isVisible());
}

TEST_F(WiringTest, TheYieldPanelShowsTheYieldForceOfTheCurve)
{
    // The first local peak of nine samples: the upper yield of 600 N.
    endRun();
    program->deviceSettings().YieldMethod = 2;
    EXPECT_FLOAT_EQ(window().QovYieldValue(), 600.0f);
    window().controls().Frame3->Command1_Click();
    EXPECT_EQ(window().controls().Frame3->Label9->text(), QStringLiteral("600.000"));
    EXPECT_EQ(window().controls().Frame3->Label10->text(), QStringLiteral("30.000")); // N/mm2 on 20 mm2
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

TEST_F(WiringTest, TheToolsMenuShowsTheCatalogueEditorThenRebuildsTheListOnce)
{
    endRun();
    choose("menuFileSave");
    ASSERT_EQ(listColumn(3)[2], QStringLiteral("1000.00"));

    int shown = 0;
    onModal = [&](QDialog& dialog) {
        ++shown;
        auto* editor = dynamic_cast<results::frmCalculate*>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->parentWidget(), &window());
        // Unticks "L" (formulaNo 1) and ticks "W" (3).
        for (int r = 0; r < editor->lvstgs->topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = editor->lvstgs->topLevelItem(r);
            const int n = results::frmCalculate::formulaNoOf(item).toInt();
            if (n == 1) {
                item->setCheckState(0, Qt::Unchecked);
            } else if (n == 3) {
                item->setCheckState(0, Qt::Checked);
            }
        }
        editor->cmdok_Click();
    };
    int rebuilds = 0;
    const QObject counting; // ends the count with the test, before the window goes
    QObject::connect(list().model(), &QAbstractItemModel::modelReset, &counting, [&] { ++rebuilds; });

    choose("menuToolFrum");

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rebuilds, 1);
    QStringList expected = CheckedCodes;
    expected.removeFirst();
    expected.insert(1, QStringLiteral("W"));
    EXPECT_EQ(listColumn(2), expected);
    EXPECT_EQ(listColumn(3), QStringList(expected.size(), results::NoValue));
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

TEST_F(WiringTest, CancelledOrMissingHistoryWindowChangesNothing)
{
    endRun();
    choose("menuFileSave");
    ASSERT_EQ(program->samples().SampleCount, 198);
    program->runFlags().DataSaved = false;

    // The history window's close box.
    int shown = 0;
    onModal = [&](QDialog& dialog) {
        ++shown;
        auto* history = dynamic_cast<records::frmHistory*>(&dialog);
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->lsvSpbt->topLevelItemCount(), 0); // no TestParm row
        history->reject();
    };
    // The run is not saved: OK to the question first.
    prompts.queueAnswer(platform::MsgAnswer::Ok);
    choose("menuFileOpen");
    EXPECT_EQ(shown, 1);
    // An empty slot counts as Cancel as well.
    program->historySlot().use(nullptr);
    prompts.queueAnswer(platform::MsgAnswer::Ok);
    choose("menuFileOpen");
    EXPECT_EQ(shown, 1);

    EXPECT_EQ(program->samples().SampleCount, 198);
    EXPECT_FALSE(window().storedTests().ShowingStoredTests);
    EXPECT_EQ(program->history().QovListViewEnable(), 0);
    EXPECT_EQ(program->historySlot().QovListViewEnable(), 0);
    EXPECT_FALSE(program->runFlags().DataSaved);
    EXPECT_EQ(listColumn(3)[2], QStringLiteral("1000.00"));
}

TEST_F(WiringTest, TheHistoryWindowReopensTheTestsOfTheTickedBatch)
{
    endRun();
    choose("menuFileSave");
    program->db().execute(
        QStringLiteral("insert into TestParm (ExaminNo, StuffNum, TestName, TestDate) values (?, ?, ?, ?)"),
        {QStringLiteral("B-7"), 0, QStringLiteral("Bars"), QStringLiteral("2024-03-05")});
    program->samples().SampleCount = 0;

    onModal = [&](QDialog& dialog) {
        auto& history = dynamic_cast<records::frmHistory&>(dialog);
        ASSERT_EQ(history.lsvSpbt->topLevelItemCount(), 1);
        history.lsvSpbt->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ASSERT_EQ(history.listvRecord->topLevelItemCount(), 1);
        history.cmdSelect->click();
    };
    choose("menuFileOpen");

    EXPECT_EQ(program->testFiles().SaveStampList, Stamp + QLatin1Char(','));
    EXPECT_EQ(program->testFiles().CurrentTestDate, QStringLiteral("2024-03-05"));
    EXPECT_EQ(window().controls().labInfo->text(), QStringLiteral("Bars"));
    EXPECT_EQ(program->samples().SampleCount, 198);
    EXPECT_EQ(window().storedTests().TestSampleEnd, (std::vector<qint32>{0, 198}));
    EXPECT_EQ(list().topLevelItem(0)->text(1), Stamp);
    EXPECT_EQ(window().members().QovFileNumer, 1);
}

TEST_F(WiringTest, ReopeningASavedTestFillsTheStoreTheStoredTestsAndTheList)
{
    // Saved by the automatic save at the end of the run.
    endRun();
    window().menuFileSave_Click();
    ASSERT_EQ(program->samples().SampleCount, 198);
    ASSERT_EQ(rows(QStringLiteral("select savepath from TestData")), QStringList{Stamp});

    // A new run replaced the samples since.
    program->samples().Samples.assign(1000, device::SampleRecord{});
    program->samples().SampleCount = 0;
    program->runFlags().DataSaved = false;

    records::HistoryWindowStandIn history;
    history.onShow = [&](records::HistoryWindowStandIn&) {
        program->testFiles().SaveStampList = Stamp + QLatin1Char(',');
    };
    program->historySlot().use(&history);
    choose("menuFileOpen");
    program->historySlot().use(&program->history());
    EXPECT_EQ(history.shown, 1);

    // The curve as saved, to four decimals.
    const device::SampleStore& store = program->samples();
    ASSERT_EQ(store.SampleCount, 198);
    for (int i = 0; i < 198; ++i) {
        const device::SampleRecord& got = store.Samples[std::size_t(i)];
        const device::SampleRecord& want = saved_[std::size_t(i)];
        ASSERT_NEAR(got.Force, want.Force, 5e-5) << i;
        ASSERT_NEAR(got.Displacement, std::round(want.Displacement * 1e4) / 1e4, 1e-9) << i;
        ASSERT_NEAR(got.Time, std::round(want.Time * 1e4) / 1e4, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(store.MaxForce, 1000);
    EXPECT_TRUE(window().storedTests().ShowingStoredTests);
    EXPECT_EQ(window().storedTests().TestSampleEnd, (std::vector<qint32>{0, 198}));
    EXPECT_TRUE(program->runFlags().DataSaved);
    EXPECT_EQ(window().members().QovFileNumer, 1);

    // The heading row of the test, then its stored results.
    ASSERT_EQ(list().topLevelItemCount(), 1 + CheckedCodes.size());
    EXPECT_EQ(list().topLevelItem(0)->text(0), QStringLiteral("No.:1"));
    EXPECT_EQ(list().topLevelItem(0)->text(1), Stamp);
    EXPECT_EQ(listColumn(2).mid(1), CheckedCodes);
    EXPECT_EQ(list().topLevelItem(3)->text(3), QStringLiteral("1000.000")); // F in N
    EXPECT_EQ(list().topLevelItem(1)->text(3), QStringLiteral("50.000"));   // L in mm

    // More than 10 samples of one test: the print group shown, the print
    // item for one test enabled.
    EXPECT_TRUE(window().menuEntry(QStringLiteral("menuFileOut"))->isVisible());
    EXPECT_TRUE(window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());
    EXPECT_TRUE(printSelEnabled(0));
    EXPECT_FALSE(printSelEnabled(1));
    EXPECT_FALSE(printSelEnabled(2));

    // New leaves the stored-test view.
    choose("menuFileNew");
    EXPECT_FALSE(window().storedTests().ShowingStoredTests);
}

} // namespace

namespace {

TEST_F(WiringTest, TheUserAndSettingsEntriesOpenTheirWindows)
{
    QStringList opened;
    onModal = [&](QDialog& dialog) { opened << dialog.objectName(); };
    for (const char* entry : {"menuSysUser", "menuSysUserLog", "menuToolOPt", "menuToolCom", "menuHelpAbout"}) {
        choose(entry);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmAdmin"), QStringLiteral("frmJour"), QStringLiteral("frmSysInfo"),
                                   QStringLiteral("frmSetting"), QStringLiteral("frmAbout")}));
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
}

TEST_F(WiringTest, OptionsChangeTheChartColoursTheDebugFrameAndTheYieldMethod)
{
    onModal = [&](QDialog& dialog) {
        if (auto* sysInfo = dynamic_cast<admin::frmSysInfo*>(&dialog)) {
            prompts.queueColor(0x0000FFu);
            sysInfo->colourBox_Click(admin::ChartColour::Curve);
            prompts.queueColor(0x00FFFFu);
            sysInfo->colourBox_Click(admin::ChartColour::Back);
        } else if (auto* setting = dynamic_cast<admin::frmSetting*>(&dialog)) {
            setting->Option7->setChecked(true);
            setting->Command2_Click();
            setting->Option2->setChecked(true);
            setting->Command1_Click();
        }
    };
    choose("menuToolOPt");
    // No redraw now; the chart draws with them next time.
    EXPECT_EQ(window().chartState().CurveColor, 0x0000FFu);
    EXPECT_EQ(window().controls().PicPaint->BackColor(), 0x808000u);
    window().drawChartFrame();
    EXPECT_EQ(window().controls().PicPaint->BackColor(), 0x00FFFFu);
    EXPECT_EQ(window().controls().PicPaint->Image().pixelColor(1, 1), QColor(255, 255, 0));
    EXPECT_EQ(settings.read(QStringLiteral("ManageColor"), QStringLiteral("CurOperColor")), QStringLiteral("255"));

    ASSERT_TRUE(window().controls().Frame3->isHidden());
    choose("menuToolCom");
    EXPECT_FALSE(window().controls().Frame3->isHidden());
    EXPECT_EQ(program->deviceSettings().Qovdebug, 1);
    EXPECT_EQ(program->deviceSettings().YieldMethod, 2);
    EXPECT_EQ(program->sub().loadParStr(QStringLiteral("MoveLen"), QStringLiteral("YieldType")), QStringLiteral("2"));
}

} // namespace

TEST_F(WiringTest, TheEasyReportPrintsTheReopenedTestsWithTheirAverage)
{
    saveAndReopenTwice();
    ASSERT_EQ(window().members().QovFileNumer, 2);

    program->settings().write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    program->sub().WriteloadParStr(QStringLiteral("Body"), QStringLiteral("Body1"), QStringLiteral("001"));
    platform::ReportPresenterStandIn presenter;
    program->setReportPresenter(&presenter);
    window().controls().stbPicshow->setTab(5);
    choose("menuFileEasyPrint");
    program->setReportPresenter(nullptr);

    ASSERT_EQ(presenter.shown, 1);
    QStringList numbers;
    QStringList values;
    for (const QString& line : presenter.lastDump) {
        if (line.contains(QStringLiteral(" Detail Field2 "))) {
            numbers << line.section(u' ', 3);
        } else if (line.contains(QStringLiteral(" Detail Field4 "))) {
            values << line.section(u' ', 3);
        }
    }
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), program->sub().loadStr(QStringLiteral("SelPrint"), QStringLiteral("Ctr12"))}));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(values[2], platform::vb::Format(platform::vb::Val(values[0]), QStringLiteral("#0.000")));
    EXPECT_EQ(window().members().QovActivereport, 20);
    EXPECT_EQ(window().controls().stbPicshow->Tab(), 5);
    EXPECT_TRUE(rows(QStringLiteral("select affairtype, affair from OperRec"))
                    .contains(QStringLiteral("Print|Print Easy Report Data ")));
}

namespace {

// The report preview's own texts in one language: the buttons in the bar's
// order, and the title and filter of the PDF save dialog.
struct PreviewLanguage {
    int language; // the index of menuLangu
    std::array<const char*, 8> buttons;
    const char* pdfTitle;
    const char* pdfFilter;
};
const PreviewLanguage PreviewLanguages[] = {
    {0, {"放大", "缩小", "适合宽度", "上一页", "下一页", "打印...", "另存为 PDF...", "关闭"}, "另存为 PDF", "PDF 文件|*.pdf"},
    {1, {"放大", "縮小", "符合寬度", "上一頁", "下一頁", "列印...", "另存為 PDF...", "關閉"}, "另存為 PDF", "PDF 檔案|*.pdf"},
    {2,
     {"Zoom in", "Zoom out", "Fit width", "Previous page", "Next page", "Print...", "Save as PDF...", "Close"},
     "Save as PDF",
     "PDF files|*.pdf"},
};
const char* const PreviewButtons[] = {"zoomIn", "zoomOut", "fitWidth", "previousPage",
                                      "nextPage", "print", "savePdf", "close"};

} // namespace

// The easy report's preview in the language chosen last at run time: its
// buttons, and the title and filter of the PDF save dialog, which writes the
// file chosen there. A language file without the preview's section leaves
// the built-in texts.
TEST_F(WiringTest, TheReportPreviewSpeaksTheLanguageChosenLast)
{
    saveAndReopenTwice();
    program->settings().write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    program->sub().WriteloadParStr(QStringLiteral("Body"), QStringLiteral("Body1"), QStringLiteral("001"));
    QStringList buttons;
    QString pdf;
    onModal = [&](QDialog& dialog) {
        auto* preview = dynamic_cast<platform::ReportPreview*>(&dialog);
        ASSERT_NE(preview, nullptr) << dialog.metaObject()->className();
        buttons.clear();
        for (const char* name : PreviewButtons) {
            const auto* button = preview->findChild<QPushButton*>(QString::fromLatin1(name));
            buttons << (button != nullptr ? button->text() : QStringLiteral("<none>"));
        }
        prompts.queueFileName(pdf);
        preview->findChild<QPushButton*>(QStringLiteral("savePdf"))->click();
    };
    // The easy report in a language; the save dialogs it asked for.
    const auto printIn = [&](int language) {
        choose(QStringLiteral("menuLangu(%1)").arg(language).toLatin1().constData());
        EXPECT_EQ(program->language().LangIndex, language);
        reopenTwice();
        pdf = folder.file(QStringLiteral("easy-%1.pdf").arg(language));
        buttons.clear();
        prompts.clear();
        choose("menuFileEasyPrint");
        std::vector<platform::FileSaveRequest> saves;
        for (const auto& call : prompts.calls()) {
            if (call.kind == platform::ScriptedPrompts::Call::SaveFileName) {
                saves.push_back(call.save);
            }
        }
        return saves;
    };

    for (const PreviewLanguage& l : PreviewLanguages) {
        SCOPED_TRACE(l.language);
        const auto saves = printIn(l.language);
        QStringList want;
        for (const char* text : l.buttons) {
            want << QString::fromUtf8(text);
        }
        EXPECT_EQ(buttons, want);
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].title, QString::fromUtf8(l.pdfTitle));
        EXPECT_EQ(saves[0].filter, QString::fromUtf8(l.pdfFilter));
        EXPECT_TRUE(QFile::exists(pdf));
    }

    // The Chinese file without the section: the built-in texts, while the
    // file's other texts are still read.
    QByteArray chinese = folder.read(QStringLiteral("lngCH.ini"));
    const qsizetype from = chinese.indexOf("[Preview]\r\n");
    ASSERT_GE(from, 0);
    const qsizetype to = chinese.indexOf("\r\n[", from) + 2;
    ASSERT_GT(to, from);
    chinese.remove(from, to - from);
    folder.write(QStringLiteral("lngCH.ini"), chinese);
    const auto saves = printIn(0);
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Zoom in"), QStringLiteral("Zoom out"), QStringLiteral("Fit width"),
                                    QStringLiteral("Previous page"), QStringLiteral("Next page"),
                                    QStringLiteral("Print..."), QStringLiteral("Save as PDF..."),
                                    QStringLiteral("Close")}));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].title, QStringLiteral("Save as PDF"));
    EXPECT_EQ(saves[0].filter, QStringLiteral("PDF files|*.pdf"));
    EXPECT_EQ(program->sub().loadStr(QStringLiteral("system"), QStringLiteral("BtnClose")), QStringLiteral("关闭"));
    onModal = nullptr;
}

TEST_F(WiringTest, CtrlPShowsThePrintSelectionWhileThePrintGroupIsHidden)
{
    QAction* set = window().menuEntry(QStringLiteral("menuFilePrintSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(window().menuEntry(QStringLiteral("menuFilePrint"))->isVisible());
    EXPECT_TRUE(set->isVisible());
    EXPECT_EQ(set->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    reports::SelPrintWindowStandIn selection;
    program->setSelPrintWindow(&selection);
    choose("menuFilePrintSet");
    program->setSelPrintWindow(nullptr);
    EXPECT_EQ(selection.shown, 1);
    // The result list was handed over: the window offers its rows.
    EXPECT_FALSE(program->selPrint().isLoaded());
    EXPECT_EQ(program->selPrint().listItemCount(), CheckedCodes.size());
    program->selPrint().closeWindow();
}

// File › 打印 › 专用报表 on two reopened copies of a saved test, with the
// force, strength and gauge length columns and no printer.
TEST_F(WiringTest, TheSpecialReportPrintsTheStoredResultsOfTheReopenedTests)
{
    saveAndReopenTwice();
    ASSERT_EQ(window().members().QovFileNumer, 2);

    // Columns 1 to 3: F, T and L; the rest off.
    specialColumns({5, 8, 1, 0, 0, 0, 0, 0});
    int workbook = 0;
    program->specialPrintLink().setWorkbook([&] { ++workbook; });
    platform::ReportPresenterStandIn presenter;
    presenter.printer.clear();
    program->setReportPresenter(&presenter);
    window().controls().stbPicshow->setTab(5);
    prompts.clear();

    choose("menuFileCustomer");

    ASSERT_EQ(presenter.shown, 1);
    EXPECT_EQ(presenter.lastPages, 1);
    const auto printed = [&](const QString& field) {
        const QStringList hit = presenter.lastDump.filter(QStringLiteral(" PageHeader ") + field + u' ');
        return hit.size() == 1 ? hit.front().section(u' ', 3) : QStringLiteral("<%1 lines>").arg(hit.size());
    };
    const auto stored = [&](const char* code) {
        const QStringList v = rows(QStringLiteral("select resultv from ReportTable where titalName = '%1'")
                                       .arg(QLatin1String(code)));
        return v.size() == 1 ? platform::vb::Format(platform::vb::Val(v.front()), QStringLiteral("#0.00"))
                             : QString();
    };
    const char* codes[3] = {"F", "T", "L"};
    for (int c = 1; c <= 3; ++c) {
        const QString want = stored(codes[c - 1]);
        ASSERT_FALSE(want.isEmpty()) << codes[c - 1];
        // Both specimens, then maximum, minimum and average.
        for (int row : {0, 1, 25, 26, 27}) {
            EXPECT_EQ(printed(QStringLiteral("Field%1").arg(1000 * c + row)), want) << c << ' ' << row;
        }
        EXPECT_EQ(printed(QStringLiteral("Field%1").arg(1000 * c + 2)), QStringLiteral("<0 lines>")) << c;
    }
    EXPECT_EQ(printed(QStringLiteral("Field1000")), QStringLiteral("1000.00"));
    EXPECT_TRUE(presenter.lastDump.filter(QStringLiteral(" -1")).isEmpty()) << presenter.lastDump.join(u'\n').toStdString();

    // The no-printer box once per show, titled with the program's name.
    ASSERT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("Please Install Printer.Device")});
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("Strevant"));
    EXPECT_EQ(window().members().QovActivereport, 20);
    EXPECT_EQ(window().controls().stbPicshow->Tab(), 5);

    // A second print: a second box, still one journal row.
    choose("menuFileCustomer");
    EXPECT_EQ(presenter.shown, 2);
    EXPECT_EQ(prompts.messageTexts().size(), 2);
    EXPECT_EQ(window().controls().stbPicshow->Tab(), 5);
    const QString journalRow = QStringLiteral("Print|Print Easy Report Data ");
    EXPECT_EQ(rows(QStringLiteral("select affairtype, affair from OperRec")).count(journalRow), 1);

    // The workbook entry behind the same gate.
    choose("menuFileOutCustom");
    EXPECT_EQ(workbook, 1);

    // Nine samples: neither entry does anything.
    program->samples().SampleCount = 9;
    choose("menuFileCustomer");
    choose("menuFileOutCustom");
    EXPECT_EQ(presenter.shown, 2);
    EXPECT_EQ(workbook, 1);
    EXPECT_EQ(prompts.messageTexts().size(), 2);
    program->setReportPresenter(nullptr);
}

// File › 导出专用报表... on two reopened copies of a saved test: the grid of
// the force and strength columns in the workbook named after the first
// test, its chart picture beside it, the workbook shown and the results tab
// back.
TEST_F(WiringTest, TheGridWorkbookExportsTheReopenedTests)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/novix1.xlsx"), folder.file(QStringLiteral("novix1.xlsx"))));
    ASSERT_TRUE(QDir(folder.root()).mkdir(QStringLiteral("excel")));
    saveAndReopenTwice();
    ASSERT_EQ(window().members().QovFileNumer, 2);
    // Columns 1 and 2: F and T; the rest without a result.
    specialColumns({5, 8, 0, 0, 0, 0, 0, 0});
    QString force;
    QString strength;
    for (int r = 0; r < list().rowCount(); ++r) {
        const results::ResultRow row = list().rowAt(r);
        if (row.code == QStringLiteral("F")) {
            force = row.value;
        } else if (row.code == QStringLiteral("T")) {
            strength = row.value;
        }
    }
    ASSERT_FALSE(force.isEmpty());
    ASSERT_FALSE(strength.isEmpty());
    window().controls().stbPicshow->setTab(5);
    prompts.clear();

    choose("menuFileOutCustom");

    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    const QString saved = folder.file(QStringLiteral("excel/") + Stamp + QStringLiteral(".xlsx"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].kind, platform::ScriptedPrompts::Call::OpenDocument);
    EXPECT_EQ(prompts.calls()[0].path, saved);
    const QJsonObject cells =
        test::readWorkbook(saved)["sheets"].toObject()["Sheet2"].toObject()["cells"].toObject();
    const auto number = [&](const char* cell) {
        return cells[QLatin1String(cell)].toObject()["v"].toArray()[1].toString().toDouble();
    };
    for (const char* cell : {"C17", "C18", "C42", "C43", "C44", "C45"}) {
        EXPECT_NEAR(number(cell), platform::vb::Val(force), 1e-9) << cell;
    }
    EXPECT_EQ(number("C46"), 0);
    EXPECT_NEAR(number("D17"), platform::vb::Val(strength), 1e-9);
    EXPECT_FALSE(cells.contains(QStringLiteral("C19")));
    EXPECT_FALSE(cells.contains(QStringLiteral("E17")));
    EXPECT_EQ(number("E44"), 0);
    EXPECT_FALSE(cells["C14"].toObject()["v"].toArray()[1].toString().isEmpty());
    const QImage picture(folder.file(QStringLiteral("excel/") + Stamp + QStringLiteral(".bmp")));
    EXPECT_EQ(picture.size(), window().controls().picGridText->Image().size());
    EXPECT_EQ(window().controls().stbPicshow->Tab(), 5);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WiringTest, TheSpecialReportNeedsReopenedTests)
{
    endRun();
    window().menuFileSave_Click();
    ASSERT_GE(program->samples().SampleCount, 10);
    ASSERT_EQ(window().members().QovFileNumer, 0);
    int workbook = 0;
    program->specialPrintLink().setWorkbook([&] { ++workbook; });
    platform::ReportPresenterStandIn presenter;
    program->setReportPresenter(&presenter);
    prompts.clear();

    choose("menuFileCustomer");
    choose("menuFileOutCustom");

    program->setReportPresenter(nullptr);
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(workbook, 0);
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_FALSE(program->vasko().exists());
    EXPECT_FALSE(rows(QStringLiteral("select affair from OperRec")).contains(QStringLiteral("Print Easy Report Data ")));
}

// Under a real display with STREVANT_SHOT_DIR set: the special report's
// preview of two reopened tests, in Chinese and English, with its page saved
// as PDF beside the screenshots.
TEST_F(WiringTest, SpecialReportPreviewScreenshots)
{
    const QString dir = qEnvironmentVariable("STREVANT_SHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set STREVANT_SHOT_DIR under a display";
    }
    for (const int lang : {0, 2}) {
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("Language"), QString::number(lang));
        startProgram();
        if (lang == 0) { // saved once: the folder and its database stay
            endRun();
            window().menuFileSave_Click();
        }
        reopenTwice();
        specialColumns({1, 5, 8, 2, 20, 15, 22, 16});
        program->settings().write(QStringLiteral("Settings"), QStringLiteral("CoName"),
                                  lang == 0 ? QStringLiteral("华东材料检测中心") : QStringLiteral("Strevant Test Lab"));
        window().showMaximized();
        window().controls().stbPicshow->setTab(5);
        // The program's own preview, in the program's language.
        int shown = 0;
        onModal = [&](QDialog& preview) {
            if (dynamic_cast<platform::ReportPreview*>(&preview) == nullptr) {
                return;
            }
            ++shown;
            preview.show();
            QEventLoop wait;
            QTimer::singleShot(900, &wait, &QEventLoop::quit);
            wait.exec();
            const QString base = dir + QStringLiteral("/special-%1").arg(lang);
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), base + QStringLiteral(".png")});
            program->vasko().get().report().writePdf(base + QStringLiteral(".pdf"));
            preview.close();
        };
        choose("menuFileCustomer");
        onModal = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(window().controls().stbPicshow->Tab(), 5);
    }
}

TEST_F(WiringTest, TheParameterImportEntryStaysDisabledAndNoEntryOpensTheEditor)
{
    // The System entry of the import is there, disabled, and does nothing.
    QAction* writeHard = window().menuEntry(QStringLiteral("writeHard"));
    ASSERT_NE(writeHard, nullptr);
    EXPECT_FALSE(writeHard->isEnabled());
    writeHard->trigger();
    EXPECT_TRUE(prompts.calls().empty());

    // Every entry that may run here, run once: none opens the editor.
    QStringList modals;
    onModal = [&](QDialog& dialog) { modals << dialog.objectName(); };
    const QSet<QString> skipped{QStringLiteral("menuFileClose"), QStringLiteral("menuTestun"),
                                QStringLiteral("menuLangu(0)"), QStringLiteral("menuLangu(1)"),
                                QStringLiteral("menuLangu(2)")};
    // The print selection and the reports shown by stand-ins.
    reports::SelPrintWindowStandIn selection;
    program->setSelPrintWindow(&selection);
    platform::ReportPresenterStandIn presenter;
    program->setReportPresenter(&presenter);
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                walk(action->menu());
            } else if (!action->isSeparator() && action->isEnabled() && !skipped.contains(action->objectName())) {
                action->trigger();
            }
        }
    };
    int menus = 0;
    for (QAction* top : window().menuBar()->actions()) {
        if (top->menu() != nullptr) {
            ++menus;
            walk(top->menu());
        }
    }
    program->setSelPrintWindow(nullptr);
    program->setReportPresenter(nullptr);
    EXPECT_GT(menus, 5);
    EXPECT_FALSE(modals.contains(QStringLiteral("Hardware"))) << modals.join(u',').toStdString();
    for (QWidget* widget : QApplication::allWidgets()) {
        EXPECT_NE(widget->objectName(), QStringLiteral("Hardware"));
    }
}

namespace {

// How often each colour occurs in a picture.
std::map<QRgb, int> colourCounts(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    return counts;
}

QRgb screen(platform::OleColor colour)
{
    return platform::toQColor(colour).rgb() | 0xFF000000u;
}

struct ChartColourSet {
    platform::OleColor back, text, curve, grid;
};

// What the chart surfaces show of the four colours, by grabbing them as the
// screen does.
struct ChartOnScreen {
    std::map<QRgb, int> plot;
    std::map<QRgb, int> axes;
    int plotPixels = 0;

    int plotCount(platform::OleColor c) const
    {
        const auto it = plot.find(screen(c));
        return it == plot.end() ? 0 : it->second;
    }
    int axesCount(platform::OleColor c) const
    {
        const auto it = axes.find(screen(c));
        return it == axes.end() ? 0 : it->second;
    }
};

} // namespace

TEST_F(WiringTest, NewDisplayColoursShowAtTheNextDrawingOfTheChart)
{
    const ChartColourSet before{0x808000, 0x000000, 0x00FF00, 0xFFC0C0}; // the defaults
    const ChartColourSet first{0x402000, 0xFF00FF, 0xFFFF00, 0x0000FF};
    const ChartColourSet second{0x004000, 0x00FFFF, 0xFF8000, 0xFFFFFF};
    const auto grabChart = [&] {
        ChartOnScreen shown;
        const QImage plot = window().controls().PicPaint->grab().toImage();
        shown.plot = colourCounts(plot);
        shown.plotPixels = plot.width() * plot.height();
        shown.axes = colourCounts(window().controls().picGridText->grab().toImage());
        return shown;
    };
    // OK in the display settings with the four colours picked in its
    // colour dialog.
    const auto chooseColours = [&](const ChartColourSet& set) {
        onModal = [&](QDialog& dialog) {
            auto* sysInfo = dynamic_cast<admin::frmSysInfo*>(&dialog);
            ASSERT_NE(sysInfo, nullptr);
            const std::pair<admin::ChartColour, platform::OleColor> picks[4] = {
                {admin::ChartColour::Back, set.back}, {admin::ChartColour::Text, set.text},
                {admin::ChartColour::Curve, set.curve}, {admin::ChartColour::Grid, set.grid}};
            for (const auto& [which, colour] : picks) {
                prompts.queueColor(colour);
                sysInfo->colourBox_Click(which);
            }
            sysInfo->cmdOk->click();
        };
        choose("menuToolOPt");
        onModal = nullptr;
    };

    // A curve on the load-displacement view, drawn in the default colours.
    endRun();
    window().controls().stbPicshow->setTab(1);
    ChartOnScreen shown = grabChart();
    ASSERT_GT(shown.plotCount(before.back), shown.plotPixels / 2);
    ASSERT_GT(shown.plotCount(before.curve), 50);
    ASSERT_GT(shown.axesCount(before.text), 50);

    chooseColours(first);
    // Closing the window redraws nothing.
    EXPECT_GT(grabChart().plotCount(before.back), shown.plotPixels / 2);

    // The next drawing, a change of view, paints in the four new colours.
    window().controls().stbPicshow->setTab(2);
    shown = grabChart();
    EXPECT_GT(shown.plotCount(first.back), shown.plotPixels / 2);
    EXPECT_GT(shown.plotCount(first.grid), 100);
    EXPECT_GT(shown.plotCount(first.curve), 50);
    EXPECT_GT(shown.axesCount(first.text), 50);
    for (const platform::OleColor old : {before.back, before.grid, before.curve}) {
        EXPECT_EQ(shown.plotCount(old), 0) << std::hex << old;
    }
    EXPECT_EQ(shown.axesCount(before.text), 0);

    // Again, the next drawing being the layout after a change of the
    // window's size (it draws the frame; the curve comes with the next
    // curve drawing).
    chooseColours(second);
    const QSize plotSize = window().controls().PicPaint->size();
    window().showNormal();
    window().resize(window().width() - 60, window().height() - 40);
    ASSERT_TRUE(test::waitFor([&] { return window().controls().PicPaint->size() != plotSize; }, 5000));
    QApplication::processEvents();
    shown = grabChart();
    EXPECT_GT(shown.plotCount(second.back), shown.plotPixels / 2);
    EXPECT_GT(shown.plotCount(second.grid), 100);
    EXPECT_GT(shown.axesCount(second.text), 50);
    for (const platform::OleColor old : {first.back, first.grid}) {
        EXPECT_EQ(shown.plotCount(old), 0) << std::hex << old;
    }
    EXPECT_EQ(shown.axesCount(first.text), 0);
    window().controls().stbPicshow->setTab(1);
    EXPECT_GT(grabChart().plotCount(second.curve), 50);

    const QString shotDir = qEnvironmentVariable("STREVANT_SHOT_DIR");
    if (!shotDir.isEmpty()) {
        window().grab().save(shotDir + QStringLiteral("/chart-colours.png"));
    }
}

namespace {

// The print selection's captions in one language.
struct SelPrintTexts {
    int language; // the index of menuLangu
    const char* title;
    const char* hint; // labt
    std::array<const char*, 9> labinfo;
};
const SelPrintTexts ChineseTexts{0, "设定打印项", "请选择打印项，最多不能超过6项",
                                 {"产品编号", "产品名称", "产品阶段", "试验日期", "报告编号", "测试项目", "测试员",
                                  "打印日期", "样品描述"}};
const SelPrintTexts EnglishTexts{2, "Print settings", "Items to print (6 at most)",
                                 {"Product No.", "Product", "Stage", "Test date", "Report No.", "Test item", "Tester",
                                  "Print date", "Description"}};

QString pdfText(const platform::Report& report)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("easy.pdf"));
    try {
        report.writePdf(pdf);
    } catch (const platform::VbException&) {
        return {};
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(20000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// A print selection that a report's read loaded without showing it, in one
// language, is unloaded by the switch to another (storing what its closing
// stores); Ctrl+P and the easy report then use the new language's captions.
TEST_F(WiringTest, APrintSelectionLoadedHiddenTakesTheNewLanguageAfterASwitch)
{
    const QString shotDir = qEnvironmentVariable("STREVANT_SHOT_DIR");
    reports::SelPrint& selection = program->selPrint();
    platform::ReportPresenterStandIn presenter;
    program->setReportPresenter(&presenter);

    // Ctrl+P in English, one item ticked, OK.
    {
        reports::SelPrintDialog okDialog([](reports::FrmSelPrint& w) {
            w.listItem()->item(0)->setCheckState(Qt::Checked);
            w.cmdClose()->click();
        });
        program->setSelPrintWindow(&okDialog);
        choose("menuFilePrintSet");
        program->setSelPrintWindow(nullptr);
    }
    ASSERT_EQ(program->sub().SetloadParStr(QStringLiteral("Body"), QStringLiteral("Body1")).left(1), QStringLiteral("1"));
    ASSERT_EQ(settings.read(QStringLiteral("Settings"), QStringLiteral("prShow")), QStringLiteral("1"));
    saveAndReopenTwice();

    enum class Use { CtrlP, EasyPrint };
    struct Cycle {
        const SelPrintTexts& from;
        const SelPrintTexts& to;
        Use use;
    };
    const Cycle cycles[] = {{EnglishTexts, ChineseTexts, Use::EasyPrint},
                            {ChineseTexts, EnglishTexts, Use::CtrlP},
                            {EnglishTexts, ChineseTexts, Use::CtrlP},
                            {ChineseTexts, EnglishTexts, Use::EasyPrint}};
    int n = 0;
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(::testing::Message() << "cycle " << n << " to " << c.to.language);
        ASSERT_EQ(program->language().LangIndex, c.from.language);
        // The special report reads the header boxes: the window loads hidden
        // and stays so.
        choose("menuFileCustomer");
        ASSERT_TRUE(selection.isLoaded());
        ASSERT_FALSE(selection.isShown());
        ASSERT_EQ(selection.labinfo(0), QString::fromUtf8(c.from.labinfo[0]));
        const QString customer = QStringLiteral("Lab East %1").arg(n);
        selection.setText(60, customer);

        choose(QString::fromLatin1("menuLangu(%1)").arg(c.to.language).toLatin1().constData());
        ASSERT_EQ(program->language().LangIndex, c.to.language);
        EXPECT_FALSE(selection.isLoaded());
        // Unloaded as its closing does: the special-report box stored.
        EXPECT_EQ(program->sub().SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head8")), customer.toLower());
        reopenTwice();

        if (c.use == Use::CtrlP) {
            QString title;
            QString hint;
            QStringList captions;
            reports::SelPrintDialog dialog([&](reports::FrmSelPrint& w) {
                title = w.windowTitle();
                hint = w.findChild<QLabel*>(QStringLiteral("labt"))->text();
                for (int k = 0; k < 9; ++k) {
                    captions << w.findChild<QLabel*>(QStringLiteral("labinfo(%1)").arg(k))->text();
                }
                if (!shotDir.isEmpty()) {
                    w.show();
                    w.grab().save(shotDir + QStringLiteral("/selprint-%1.png").arg(c.to.language));
                }
            });
            program->setSelPrintWindow(&dialog);
            choose("menuFilePrintSet");
            program->setSelPrintWindow(nullptr);
            EXPECT_EQ(title, QString::fromUtf8(c.to.title));
            EXPECT_EQ(hint, QString::fromUtf8(c.to.hint));
            for (int k = 0; k < 9; ++k) {
                EXPECT_EQ(captions.value(k), QString::fromUtf8(c.to.labinfo[std::size_t(k)])) << k;
            }
        } else {
            QString page;
            presenter.onShow = [&](platform::Report& report) { page = pdfText(report); };
            const int shown = presenter.shown;
            choose("menuFileEasyPrint");
            presenter.onShow = nullptr;
            ASSERT_EQ(presenter.shown, shown + 1);
            ASSERT_FALSE(page.isEmpty());
            for (int k = 0; k < 9; ++k) {
                EXPECT_TRUE(page.contains(QString::fromUtf8(c.to.labinfo[std::size_t(k)]))) << k;
                EXPECT_FALSE(page.contains(QString::fromUtf8(c.from.labinfo[std::size_t(k)]))) << k;
            }
        }
        EXPECT_FALSE(selection.isLoaded());
        ++n;
    }
    program->setReportPresenter(nullptr);
}
