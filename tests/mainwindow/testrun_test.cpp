// Whole test runs of the program against the controller simulator on a
// pseudo-terminal, in real time: the wizard chooses the specimen, F1 or the
// tool strip starts, the simulated specimen breaks, the run ends by its break
// rule, the markers appear and the automatic return drives the crosshead
// back; jogging and the keys refused while running; the limit-load and
// over-load stops with a smaller load cell.

#include "admin/frmlogin.h"
#include "core/alarm.h"
#include "core/frmoutinfo.h"
#include "support/eventwait.h"
#include "support/simprogram.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "device/runsupervisor.h"
#include "excel/exportframe.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/chartstate.h"
#include "mainwindow/chart/chartsurface.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainprogram.h"
#include "mainwindow/toolstrip.h"
#include "mkdb/dbbuilder.h"
#include "platform/commport.h"
#include "platform/prompts.h"
#include "platform/report.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"
#include "records/frmhistory.h"
#include "records/readdata.h"
#include "results/resultlistwidget.h"
#include "setup/frmguide.h"
#include "support/captionfit.h"
#include "support/openpyxl.h"
#include "support/testenv.h"

#include <QAction>
#include <QColor>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace strevant;
using mainwindow::MainProgram;
using platform::MsgAnswer;

namespace {

using strevant::test::PortsVariable;
using strevant::test::waitFor;

// The controller's commands and the words written before them, one word a
// received request: "speed", "preset", or the command ("run up", "stop
// motor", "encoder zero", ...). Reads and the stream switches are left out.
QStringList motorWords(const QString& recordPath, qsizetype from = 0)
{
    QStringList words;
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return words;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(u'\t');
        if (fields.size() < 4 || !fields[3].startsWith(QLatin1String("memory "))) {
            continue;
        }
        const QString note = fields[3];
        if (note.contains(QLatin1String(": speed "))) {
            words << QStringLiteral("speed");
        } else if (note.contains(QLatin1String(": encoder preset "))) {
            words << QStringLiteral("preset");
        } else {
            const QString command = note.section(QStringLiteral(": "), 1);
            if (command != QLatin1String("stream on") && command != QLatin1String("stream off")) {
                words << command;
            }
        }
    }
    return words;
}

qsizetype recordLines(const QString& recordPath)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    return file.readAll().split('\n').size() - 1;
}

class TestRunTest : public test::SimProgramFixture {};

// The value as the curve file keeps it: four decimals. A value within
// rounding noise of a half step may go either way.
bool matchesFourDecimals(double got, double value)
{
    const double scaled = value * 1e4;
    if (std::abs(got - std::round(scaled) / 1e4) <= 1e-9) {
        return true;
    }
    const double fraction = std::abs(scaled - std::floor(scaled) - 0.5);
    return fraction < 1e-6 && std::abs(got - value) <= 0.5e-4 + 1e-9;
}

} // namespace

TEST_F(TestRunTest, ARunEndsAtTheBreakShowsTheMarkersAndReturnsTheCrosshead)
{
    addSpecimen("300", "600");
    settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1"));
    startOnSimulator();
    ASSERT_EQ(program->loadCell().DisplacementSource, 0);

    // Jogging: up, stop, down, up at once, stop.
    qsizetype mark = recordLines(recordPath);
    key(Qt::Key_Up);
    pause(200);
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return motorWords(recordPath, mark).size() >= 17; }, 5000));
    EXPECT_EQ(motorWords(recordPath, mark),
              (QStringList{QStringLiteral("speed"), QStringLiteral("speed"), QStringLiteral("run up"),
                           QStringLiteral("speed"), QStringLiteral("speed"), QStringLiteral("stop motor"),
                           QStringLiteral("stop motor"), QStringLiteral("speed"), QStringLiteral("speed"),
                           QStringLiteral("run down"), QStringLiteral("speed"), QStringLiteral("speed"),
                           QStringLiteral("run up"), QStringLiteral("speed"), QStringLiteral("speed"),
                           QStringLiteral("stop motor"), QStringLiteral("stop motor")}));

    // The wizard chooses specimen 5 and its standard.
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    ASSERT_EQ(program->specimen().CurrentStuffId, 5);
    EXPECT_EQ(window().controls().labInfo->text(), QStringLiteral("Tensile lot"));

    // F1 starts the run; the motor keys, F1, F2 and F3 are refused while it
    // runs.
    mark = recordLines(recordPath);
    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(window().controls().txtSpeed->text(), QStringLiteral("300"));
    EXPECT_EQ(run().MotionState, 1);
    for (const int code : {Qt::Key_Up, Qt::Key_Down, Qt::Key_F1, Qt::Key_F2, Qt::Key_F3}) {
        key(code);
    }

    // The curve grows while the specimen stretches.
    ASSERT_TRUE(waitFor([&] { return program->samples().SampleCount > 20; }, 15000));
    EXPECT_TRUE(run().TestRunning);
    EXPECT_TRUE(waitFor([&] { return window().chartState().LastDrawnIndex > 2; }, 5000));

    // The break ends the run by rule 30; the markers appear.
    bool breakShown = false;
    ASSERT_TRUE(waitFor(
        [&] {
            breakShown = breakShown || labstate() == mainText("Ctr124");
            return !run().TestRunning;
        },
        30000));
    EXPECT_EQ(run().EndReason, device::EndByBreak);
    EXPECT_GT(program->samples().SampleCount, 10);
    EXPECT_TRUE(window().markers().LinePoint(0).isVisible());
    EXPECT_TRUE(window().markers().LabPoint(1).isVisible());
    EXPECT_TRUE(window().controls().cmdAverage->isEnabled());
    EXPECT_FALSE(window().controls().picFun[1]->isVisible());
    EXPECT_TRUE(window().controls().picFun[0]->isVisible());
    window().controls().cmdAverage->click();
    EXPECT_GT(platform::vb::Val(window().controls().txtVal->text()), 100.0); // kgf, between 0 % and 100 %
    // Saved at once ("Settings"/"AtuoSave" 1): one curve file, one test more
    // in the batch.
    EXPECT_TRUE(program->runFlags().DataSaved);
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Data"))).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 1);
    EXPECT_EQ(program->batch().qovform1counter, 1);

    // The automatic return runs back down and ends at its start position.
    ASSERT_TRUE(waitFor(
        [&] {
            breakShown = breakShown || labstate() == mainText("Ctr124");
            return run().Returning;
        },
        10000));
    EXPECT_TRUE(breakShown);
    EXPECT_EQ(run().MotionState, 3);
    EXPECT_EQ(window().controls().txtSpeed->text(), QStringLiteral("600"));
    ASSERT_TRUE(waitFor([&] { return !run().Returning; }, 15000));
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_EQ(labstate(), mainText("Ctr127"));

    // What the controller received, in order, from F1 on: the displacement
    // zero with its preset, the test zero, the run up; the end's motor stop,
    // the return set-up's displacement zero; the return down, its stop and
    // the displacement zero at the start position.
    ASSERT_TRUE(waitFor([&] { return motorWords(recordPath, mark).size() >= 21; }, 5000));
    EXPECT_EQ(motorWords(recordPath, mark),
              (QStringList{QStringLiteral("preset"), QStringLiteral("preset"), QStringLiteral("encoder zero"),
                           QStringLiteral("test zero"), QStringLiteral("speed"), QStringLiteral("speed"),
                           QStringLiteral("run up"), QStringLiteral("stop motor"), QStringLiteral("preset"),
                           QStringLiteral("preset"), QStringLiteral("encoder zero"), QStringLiteral("speed"),
                           QStringLiteral("speed"), QStringLiteral("run down"), QStringLiteral("speed"),
                           QStringLiteral("speed"), QStringLiteral("stop motor"), QStringLiteral("stop motor"),
                           QStringLiteral("preset"), QStringLiteral("preset"), QStringLiteral("encoder zero")}));

    // A second run from the tool strip; the stop while its return waits
    // drops the return: no movement follows.
    window().picFun_Click(0);
    ASSERT_TRUE(run().TestRunning);
    ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 30000));
    ASSERT_TRUE(waitFor([&] { return run().ReturnRequested; }, 5000));
    mark = recordLines(recordPath);
    key(Qt::Key_Space);
    EXPECT_FALSE(run().ReturnRequested);
    pause(1500);
    EXPECT_FALSE(run().Returning);
    EXPECT_FALSE(motorWords(recordPath, mark).contains(QStringLiteral("run down")));
    EXPECT_EQ(run().MotionState, 0);
}

TEST_F(TestRunTest, LimitLoadAndOverLoadStopTheMachine)
{
    // The 500 kg load cell: limit load at 475 kgf, over-load at 505 kgf; the
    // controller is made to report those forces once the run has samples.
    addSpecimen("30", "0");
    settings.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("1"));
    startOnSimulator();
    ASSERT_FLOAT_EQ(program->loadCell().FullScaleForce, platform::vb::f32(500 * 9.8065));
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    ASSERT_EQ(program->specimen().CurrentStuffId, 5);
    const QStringList stops{QStringLiteral("speed"),      QStringLiteral("speed"),      QStringLiteral("stop motor"),
                            QStringLiteral("stop motor"), QStringLiteral("stop motor"), QStringLiteral("stop motor")};

    // Limit load: the motor stops, the alarm is recorded, the run ends.
    qsizetype mark = recordLines(recordPath);
    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning);
    ASSERT_TRUE(waitFor([&] { return program->samples().SampleCount > 5; }, 15000));
    sim->command(QStringLiteral("frame 480 1 0"));
    ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 5000));
    EXPECT_TRUE(run().LimitLatch);
    ASSERT_TRUE(waitFor([&] { return motorWords(recordPath, mark).size() >= 13; }, 5000));
    // The start (zeroes, speed, run up), then FrequenceCtl(0) with its stop
    // twice, the stop command once more and the end of the run's stop.
    EXPECT_EQ(motorWords(recordPath, mark).mid(7), stops);
    EXPECT_TRUE(folder.read(QStringLiteral("AlarmInfo.ref")).contains(mainText("Ctr90").toUtf8()));

    // Over-load in the next run (the limit stop comes once per run of the
    // program): the motor stops, the alarm is recorded; the peak beyond full
    // scale then ends the run by the maximum-load rule.
    program->alarmState().QovErrorType = 0; // the operator closed the alarm centre
    prompts.queueAnswer(MsgAnswer::No);
    mark = recordLines(recordPath);
    window().picFun_Click(0);
    ASSERT_TRUE(run().TestRunning);
    ASSERT_TRUE(waitFor([&] { return program->samples().SampleCount > 5; }, 15000));
    sim->command(QStringLiteral("frame 510 1 0"));
    ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 5000));
    EXPECT_EQ(run().EndReason, device::EndByMaxLoad);
    ASSERT_TRUE(waitFor([&] { return motorWords(recordPath, mark).size() >= 13; }, 5000));
    EXPECT_EQ(motorWords(recordPath, mark).mid(7), stops);
    EXPECT_TRUE(folder.read(QStringLiteral("AlarmInfo.ref")).contains(mainText("Ctr89").toUtf8()));
    EXPECT_EQ(labstate(), mainText("Ctr131"));
}

TEST_F(TestRunTest, AnAutoSavedRunReopensFromTheHistoryAsSaved)
{
    addSpecimen("300", "0"); // no return after the run
    settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1"));
    startOnSimulator();
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    ASSERT_EQ(program->specimen().CurrentStuffId, 5);

    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 30000));
    ASSERT_EQ(run().EndReason, device::EndByBreak);
    ASSERT_TRUE(program->runFlags().DataSaved);

    // One curve file in Data, named by the stamp of the one TestData row,
    // holding the samples up to the break.
    const QStringList files =
        QDir(folder.file(QStringLiteral("Data"))).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const core::Recordset testRows = program->db().execute(QStringLiteral("select savepath from TestData"));
    ASSERT_EQ(testRows.RecordCount(), 1);
    const QString stamp = testRows.value(0, 0).toString();
    ASSERT_TRUE(records::isSaveStamp(stamp)) << stamp.toStdString();
    EXPECT_EQ(files.front(), stamp + QStringLiteral(".DAT"));

    const device::SampleStore& store = program->samples();
    const qint32 savedCount = store.SampleCount;
    ASSERT_GT(savedCount, 10);
    const std::vector<device::SampleRecord> saved(store.Samples.begin(), store.Samples.begin() + savedCount);
    QFile curve(folder.file(QStringLiteral("Data/") + files.front()));
    ASSERT_TRUE(curve.open(QIODevice::ReadOnly));
    EXPECT_EQ(curve.readLine().trimmed(), QByteArray::number(savedCount));

    // The stored peak force is the peak of the saved curve.
    const core::Recordset peakRow = program->db().execute(
        QStringLiteral("select resultv from ReportTable where TestNo=? and titalName=?"), {stamp, QStringLiteral("F")});
    ASSERT_EQ(peakRow.RecordCount(), 1);
    const QString storedPeak = peakRow.value(0, 0).toString();
    double peak = 0;
    for (const device::SampleRecord& record : saved) {
        peak = std::max(peak, record.Force);
    }
    EXPECT_NEAR(platform::vb::CDbl(storedPeak), peak, peak * 1e-5 + 1e-3) << storedPeak.toStdString();

    // Reopened through the history window: the batch ticked, then OK.
    prompts.clear();
    int shown = 0;
    onModal = [&](QDialog& dialog) {
        ++shown;
        auto* history = dynamic_cast<records::frmHistory*>(&dialog);
        ASSERT_NE(history, nullptr);
        ASSERT_EQ(history->lsvSpbt->topLevelItemCount(), 1);
        history->lsvSpbt->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ASSERT_EQ(history->listvRecord->topLevelItemCount(), 1);
        history->cmdSelect->click();
    };
    window().menuEntry(QStringLiteral("menuFileOpen"))->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(program->testFiles().SaveStampList, stamp + QLatin1Char(','));
    EXPECT_TRUE(window().storedTests().ShowingStoredTests);

    // Every sample as saved, to four decimals.
    ASSERT_EQ(store.SampleCount, savedCount);
    EXPECT_EQ(window().storedTests().TestSampleEnd, (std::vector<qint32>{0, savedCount}));
    for (qint32 i = 0; i < savedCount; ++i) {
        const device::SampleRecord& got = store.Samples[std::size_t(i)];
        const device::SampleRecord& want = saved[std::size_t(i)];
        ASSERT_TRUE(matchesFourDecimals(got.Force, want.Force)) << i << ": " << got.Force << " " << want.Force;
        ASSERT_TRUE(matchesFourDecimals(got.Displacement, want.Displacement))
            << i << ": " << got.Displacement << " " << want.Displacement;
        ASSERT_TRUE(matchesFourDecimals(got.Extension, want.Extension))
            << i << ": " << got.Extension << " " << want.Extension;
        ASSERT_TRUE(matchesFourDecimals(got.Time, want.Time)) << i << ": " << got.Time << " " << want.Time;
    }

    // The stored results in the units of the moment: each value cell is the
    // stored value under the display rule of its code.
    records::DisplayUnits units;
    units.ForceUnitFactor = program->units().ForceUnitFactor;
    units.LengthUnitFactor = program->units().LengthUnitFactor;
    const results::ResultListWidget& list = window().resultList();
    ASSERT_GT(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(1), stamp);
    bool peakListed = false;
    for (int r = 1; r < list.topLevelItemCount(); ++r) {
        const QString code = list.topLevelItem(r)->text(2);
        const core::Recordset stored = program->db().execute(
            QStringLiteral("select resultv from ReportTable where TestNo=? and titalName=?"), {stamp, code});
        ASSERT_EQ(stored.RecordCount(), 1) << code.toStdString();
        std::optional<QString> expected;
        try {
            expected = records::Reopening::valueText(code, stored.value(0, 0).toString(), units);
        } catch (const platform::VbException&) {
            expected = std::nullopt; // a value that cannot be formed leaves the cell as it was
        }
        if (expected) {
            EXPECT_EQ(list.topLevelItem(r)->text(3), *expected) << code.toStdString();
        }
        if (code == u"F") {
            peakListed = true;
            EXPECT_FALSE(list.topLevelItem(r)->text(3).isEmpty());
            EXPECT_NE(list.topLevelItem(r)->text(3), results::NoValue);
            EXPECT_EQ(list.topLevelItem(r)->text(3),
                      platform::vb::Format(platform::vb::CDbl(storedPeak) / double(units.ForceUnitFactor),
                                           QStringLiteral("#0.000")));
        }
    }
    EXPECT_TRUE(peakListed);

    // The simple report of the reopened test, the first result ticked: one
    // row with its stored value, the average of that one row, and the
    // journal row of the print.
    program->settings().write(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
    program->sub().WriteloadParStr(QStringLiteral("Body"), QStringLiteral("Body1"), QStringLiteral("1"));
    platform::ReportPresenterStandIn presenter;
    program->setReportPresenter(&presenter);
    window().menuEntry(QStringLiteral("menuFileEasyPrint"))->trigger();
    program->setReportPresenter(nullptr);
    ASSERT_EQ(presenter.shown, 1) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    const auto printed = [&](const char* section, const char* field) {
        QStringList texts;
        const QString marker = QStringLiteral(" %1 %2 ").arg(QLatin1String(section), QLatin1String(field));
        for (const QString& line : presenter.lastDump) {
            if (line.contains(marker)) {
                texts << line.section(u' ', 3);
            }
        }
        return texts;
    };
    const QString firstItem = list.topLevelItem(1)->text(1);
    const QString firstValue = list.topLevelItem(1)->text(3);
    EXPECT_EQ(printed("PageHeader", "Field3"), QStringList{firstItem});
    EXPECT_EQ(printed("Detail", "Field2"),
              (QStringList{QStringLiteral("1"), program->sub().loadStr(QStringLiteral("SelPrint"), QStringLiteral("Ctr12"))}));
    const QStringList values = printed("Detail", "Field4");
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0], firstValue);
    if (firstValue != results::NoValue) {
        EXPECT_EQ(values[1], platform::vb::Format(platform::vb::Val(firstValue), QStringLiteral("#0.000")));
    }
    const core::Recordset journal = program->db().execute(
        QStringLiteral("select count(*) from OperRec where affairtype=? and affair=?"),
        {QStringLiteral("Print"), QStringLiteral("Print Easy Report Data ")});
    EXPECT_EQ(journal.value(0, 0).toInt(), 1);
}

TEST_F(TestRunTest, AControllerLostMidRunIsToldOnceEndsTheRunAndItsSamplesSave)
{
    addSpecimen("30", "600");
    settings.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("1"));
    startOnSimulator();
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    ASSERT_EQ(program->specimen().CurrentStuffId, 5);
    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
    ASSERT_TRUE(waitFor([&] { return program->samples().SampleCount > 20; }, 15000));
    ASSERT_TRUE(run().TestRunning);
    prompts.clear();

    // The controller goes away in the middle of the run.
    ASSERT_TRUE(sim->kill());
    ASSERT_TRUE(waitFor([&] { return program->link().ControllerLost; }, 5000));
    EXPECT_FALSE(program->port().PortOpen());
    const qint32 samples = program->samples().SampleCount;

    // Ended as by the stop: the start button back, the tabs free, no end of
    // the run's steps (no markers, no return), the samples kept unsaved.
    EXPECT_FALSE(run().TestRunning);
    EXPECT_EQ(run().MotionState, 0);
    EXPECT_FALSE(run().ReturnRequested);
    EXPECT_FALSE(run().Returning);
    EXPECT_TRUE(window().controls().picFun[0]->isVisibleTo(&window()));
    EXPECT_FALSE(window().markers().LinePoint(0).isVisible());
    EXPECT_FALSE(program->runFlags().DataSaved);
    EXPECT_GT(samples, 20);

    // Said once, in red, with no stale readouts and no box.
    const auto& c = window().controls();
    EXPECT_EQ(labstate(), mainText("Ctr140"));
    EXPECT_EQ(labstate(), QStringLiteral("Controller connection lost"));
    EXPECT_EQ(c.labstate->palette().color(QPalette::WindowText), QColor(Qt::red));
    for (QLabel* readout : {c.labData[1], c.labLen[1], c.labTime[1]}) {
        EXPECT_EQ(readout->text(), QStringLiteral("---"));
    }
    const auto alarms = [&] { return folder.read(QStringLiteral("AlarmInfo.ref")).count(mainText("Ctr140").toUtf8()); };
    EXPECT_EQ(alarms(), 1);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();

    // Idle afterwards: the timer ticks on, nothing spins, nothing more is said.
    const std::clock_t cpuBefore = std::clock();
    QElapsedTimer wall;
    wall.start();
    pause(1500);
    const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 0.25 * double(wall.elapsed())) << cpuMs << " ms CPU in " << wall.elapsed() << " ms";
    EXPECT_EQ(alarms(), 1);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(c.labData[1]->text(), QStringLiteral("---"));

    // The samples save: one curve file and its row.
    window().menuEntry(QStringLiteral("menuFileSave"))->trigger();
    EXPECT_TRUE(program->runFlags().DataSaved) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Data"))).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 1);
    EXPECT_EQ(program->db().execute(QStringLiteral("select count(*) from TestData")).value(0, 0).toInt(), 1);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(alarms(), 1);
}

// Under a real display with STREVANT_SHOT_DIR set: the alarm centre and the
// main window after the controller was lost mid-run, in Chinese and English.
TEST_F(TestRunTest, LostControllerScreenshots)
{
    const QString dir = qEnvironmentVariable("STREVANT_SHOT_DIR");
    if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set STREVANT_SHOT_DIR under a display";
    }
    addSpecimen("30", "0");
    settings.write(QStringLiteral("SysAlarm"), QStringLiteral("AutoSave"), QStringLiteral("1"));
    // The tool-strip pictures of the staged program folder, when built.
    const QDir images(QCoreApplication::applicationDirPath() + QStringLiteral("/../Strevant/image"));
    for (const QString& sub : images.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(folder.file(QStringLiteral("image/") + sub));
        for (const QString& file : QDir(images.filePath(sub)).entryList(QDir::Files)) {
            QFile::copy(images.filePath(sub + QLatin1Char('/') + file),
                        folder.file(QStringLiteral("image/%1/%2").arg(sub, file)));
        }
    }
    const auto shoot = [&](const QString& name) {
        pause(700);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                      dir + QLatin1Char('/') + name + QStringLiteral(".png")});
    };
    for (const int lang : {0, 2}) {
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("Language"), QString::number(lang));
        startOnSimulator();
        window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
        key(Qt::Key_F1);
        ASSERT_TRUE(waitFor([&] { return program->samples().SampleCount > 30; }, 15000));
        ASSERT_TRUE(sim->kill());
        ASSERT_TRUE(waitFor([&] { return program->link().ControllerLost; }, 5000));
        shoot(QStringLiteral("lost-alarmcentre-%1").arg(lang));
        program->alarms().Form_Unload();
        window().showMaximized();
        shoot(QStringLiteral("lost-main-%1").arg(lang));
        program.reset();
        sim.reset();
        ports.reset();
    }
}

TEST_F(TestRunTest, TheReopenedRunExportsItsWorkbookAndPicture)
{
    QFile::copy(QStringLiteral(STREVANT_TEMPLATE_DIR "/novix.xlsx"), folder.file(QStringLiteral("novix.xlsx")));
    QDir(folder.root()).mkdir(QStringLiteral("excel"));
    addSpecimen("300", "0");
    settings.write(QStringLiteral("Settings"), QStringLiteral("AtuoSave"), QStringLiteral("1"));
    startOnSimulator();
    window().menuEntry(QStringLiteral("menuFileGrude"))->trigger();
    key(Qt::Key_F1);
    ASSERT_TRUE(run().TestRunning) << prompts.messageTexts().join(u'|').toStdString();
    // Refused while the test runs: the port keeps its data frames.
    prompts.clear();
    window().menuEntry(QStringLiteral("menuFileOut"))->trigger();
    EXPECT_EQ(prompts.messageTexts(), QStringList{mainText("Ctr93")});
    EXPECT_EQ(program->port().RThreshold(), 23);
    ASSERT_TRUE(waitFor([&] { return !run().TestRunning; }, 30000));
    ASSERT_TRUE(program->runFlags().DataSaved);
    const QString stamp = program->db().execute(QStringLiteral("select savepath from TestData")).value(0, 0).toString();

    onModal = [&](QDialog& dialog) {
        auto* history = dynamic_cast<records::frmHistory*>(&dialog);
        ASSERT_NE(history, nullptr);
        history->lsvSpbt->topLevelItem(0)->setCheckState(0, Qt::Checked);
        history->cmdSelect->click();
    };
    window().menuEntry(QStringLiteral("menuFileOpen"))->trigger();
    const qint32 count = program->samples().SampleCount;
    ASSERT_GT(count, 10);

    // Unsaved samples: the export ends at its "Ctr80" box, shown over the
    // progress window, which is painted and holds its caption uncut.
    program->runFlags().DataSaved = false;
    prompts.clear();
    bool progressSeen = false;
    prompts.setOnMessage([&](const platform::MessageRequest&) {
        ASSERT_TRUE(program->outInfo().isLoaded());
        core::frmOutInfo& info = program->outInfo().get();
        progressSeen = info.isVisible();
        EXPECT_EQ(info.labinfo().text(), mainText("Ctr114"));
        EXPECT_TRUE(test::captionsCut(info).isEmpty()) << test::captionsCut(info).join(u'|').toStdString();
        const QString dir = qEnvironmentVariable("STREVANT_SHOT_DIR");
        if (!dir.isEmpty()) {
            info.grab().save(dir + QStringLiteral("/export-progress.png"));
        }
    });
    window().menuEntry(QStringLiteral("menuFileOut"))->trigger();
    prompts.setOnMessage({});
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(prompts.messageTexts(), QStringList{mainText("Ctr80")});
    EXPECT_FALSE(program->outInfo().isLoaded());
    EXPECT_EQ(program->port().RThreshold(), 23);
    program->runFlags().DataSaved = true;

    prompts.clear();
    window().menuEntry(QStringLiteral("menuFileOut"))->trigger();
    EXPECT_TRUE(prompts.messageTexts().isEmpty()) << prompts.messageTexts().join(u'|').toStdString();
    const QString saved = folder.file(QStringLiteral("excel/") + stamp + QStringLiteral(".xlsx"));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.calls()[0].kind, platform::ScriptedPrompts::Call::OpenDocument);
    EXPECT_EQ(prompts.calls()[0].path, saved);
    EXPECT_EQ(program->port().RThreshold(), 23);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const QJsonObject book = test::readWorkbook(saved);
    const auto cell = [&](const char* sheet, const QString& address) {
        return book["sheets"][QLatin1String(sheet)]["cells"][address]["v"].toArray()[1].toString();
    };
    EXPECT_EQ(cell("Sheet1", QStringLiteral("A4")), stamp + QStringLiteral(".0"));
    EXPECT_EQ(cell("Sheet1", QStringLiteral("A3")),
              QStringLiteral("%1.0").arg(window().resultList().topLevelItemCount()));
    EXPECT_EQ(cell("Sheet3", QStringLiteral("B1")), QStringLiteral("%1.0").arg(count));
    const device::SampleRecord& last = program->samples().Samples[std::size_t(count - 1)];
    EXPECT_DOUBLE_EQ(cell("Sheet3", QStringLiteral("A%1").arg(count + 3)).toDouble(), last.Force);
    EXPECT_DOUBLE_EQ(cell("Sheet3", QStringLiteral("C%1").arg(count + 3)).toDouble(), last.Time);

    const QImage picture(folder.file(QStringLiteral("excel/") + stamp + QStringLiteral(".bmp")));
    EXPECT_EQ(picture.size(), window().controls().picGridText->Image().size());

    // The data frames still arrive after the export.
    const qint32 frames = program->run().FrameTick;
    EXPECT_TRUE(waitFor([&] { return program->run().FrameTick != frames; }, 5000));
}

TEST_F(TestRunTest, AnExportDuringTheParameterReadLeavesTheReadToFinish)
{
    launchOnSimulator();
    ASSERT_TRUE(waitFor([&] { return program->port().PortOpen() && program->link().ParaAddress > 400; }, 60000));
    ASSERT_FALSE(program->link().Streaming);
    excel::Export e;
    e.row = excel::ExportRows::parameterSheet();
    e.name = QStringLiteral("probe");
    e.work = [](excel::ExportRun& r) {
        r.sheet().setText(1, 1, QStringLiteral("probe"));
        return QStringLiteral("probe");
    };
    program->exportFrame().run(e);
    // No "excel" folder: the export fails and is reported; the read goes on.
    EXPECT_EQ(program->exportFrame().lastOutcome(), excel::ExportOutcome::Failed);
    EXPECT_TRUE(waitFor([&] { return program->link().Streaming && program->link().AwaitingData == 0; }, 60000))
        << "read stalled at " << program->link().ParaAddress;
    EXPECT_EQ(program->port().RThreshold(), 23);
}
