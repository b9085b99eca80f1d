/*
 * Drives ExportFrame::run over each of the six export rows with a dummy export. The dummy's work
 * writes "done" into A1 and returns a fixed save name. Each test checks the receive pause and
 * resume, the mouse pointer, the progress window, saving and reopening, and the chart restore.
 * Cases cover the plain run and the three file faults, an opener that fails, and a repeated name.
 * They also cover refusing gates, a busy machine, a closed port or a parameter read, a discard
 * failing before the template, and a failure in the tail. Loops reuse one fixture, so reset()
 * clears recorders, counters, the alarm log and the saved workbook before each case.
 */
#include "excel/exportframe.h"

#include "excelfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace strevant;
using namespace strevant::excel;
using platform::MsgIcon;
namespace vberr = platform::vberr;

namespace {

// Returned by every dummy work, so the frame saves to excel/SaveName.xlsx and each case knows the
// path in advance.
const QString SaveName = QStringLiteral("20240101120000");

// The label goes into SCOPED_TRACE so a failure names its row.
struct RowCase {
    const char* label;
    ExportRow row;
};

std::vector<RowCase> tableRows()
{
    return {
        {"current test", ExportRows::currentTest()},     {"special grid", ExportRows::specialGrid()},
        {"peak data", ExportRows::peakData()},           {"parameter sheet", ExportRows::parameterSheet()},
        {"parameter words", ExportRows::parameterWords()}, {"parameter import", ExportRows::parameterImport()},
    };
}

QStringList receiveCalls(int threshold)
{
    // The receive calls on an open, streaming port: the pause discards the buffer and sets
    // threshold 0, and the resume discards again and sets the row's threshold. For peak data the
    // last entry is "RThreshold=23", as the tail-failure test also checks.
    return {QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=0"), QStringLiteral("InBufferCount=0"),
            QStringLiteral("RThreshold=%1").arg(threshold)};
}

class ExportFrameTest : public test::ExcelFixture {
protected:
    // An export of the row that writes "done" into A1 and names its file SaveName.
    Export dummy(const ExportRow& row)
    {
        Export e;
        e.row = row;
        e.name = QStringLiteral("dummyExport");
        // Counts its runs and reports 50% through the run, so tests can check the work ran once
        // and its progress reached the window.
        e.work = [this](ExportRun& r) {
            ++works;
            r.progress(50, QStringLiteral("50%"));
            r.sheet().setText(1, 1, QStringLiteral("done"));
            return SaveName;
        };
        // Counts chart restores; expected once per export that got past its gates, failures
        // included.
        e.restore = [this] { ++restores; };
        return e;
    }

    void reset()
    {
        prompts.clear();
        receive.calls.clear();
        progress.calls.clear();
        pointer.pointers.clear();
        // The saved-but-unopened test expects this to stay 0, so it must start at 0.
        alarmState.QovErrorType = 0;
        alarmView.shows = 0;
        works = 0;
        restores = 0;
        // Removes the log and the workbook so the existence checks see only this case's files.
        QFile::remove(program.path(core::AlarmLog::fileName()));
        QFile::remove(excelFile(SaveName + QStringLiteral(".xlsx")));
    }

    int works = 0;
    int restores = 0;
};

} // namespace

TEST_F(ExportFrameTest, EveryRowSavesShowsAndResumesWithItsThreshold)
{
    for (const RowCase& c : tableRows()) {
        SCOPED_TRACE(c.label);
        reset();
        frame.run(dummy(c.row));

        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
        EXPECT_EQ(receive.calls, receiveCalls(c.row.resumeThreshold));
        EXPECT_EQ(pointer.pointers, (QList<int>{MousePointer::Hourglass, MousePointer::Default}));
        EXPECT_EQ(works, 1);
        EXPECT_EQ(restores, 1);
        // The frame itself reports 1% before the work's 50%, then closes the window.
        if (c.row.progressWindow) {
            EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("show:") + text("Main", "Ctr114"),
                                                   QStringLiteral("1:1%"), QStringLiteral("50:50%"),
                                                   QStringLiteral("close")}));
        } else {
            EXPECT_TRUE(progress.calls.isEmpty());
        }
        const QString saved = excelFile(SaveName + QStringLiteral(".xlsx"));
        // Rows that neither save nor reopen, such as the parameter import, must leave no file and
        // open nothing.
        if (!c.row.saveAndReopen) {
            EXPECT_FALSE(QFile::exists(saved));
            EXPECT_TRUE(openedDocuments().isEmpty());
            continue;
        }
        EXPECT_EQ(openedDocuments(), QStringList{saved});
        const QJsonObject book = test::readWorkbook(saved);
        EXPECT_EQ(book["title"].toString(), testStandard);
        EXPECT_EQ(book["subject"].toString(), testName);
        // A cell's "v" is a pair [type, value]; index 1 holds the text.
        EXPECT_EQ(book["sheets"]["Sheet1"]["cells"]["A1"]["v"].toArray()[1].toString(), QStringLiteral("done"));
    }
}

TEST_F(ExportFrameTest, FailuresAreReportedOnceWithAnAlarmAndEverythingBack)
{
    // Each fault breaks a different step: opening the template, finding the output folder, or
    // writing the file.
    enum Fault { TemplateMissing, ExcelFolderMissing, SaveRefused };
    struct FaultCase {
        const char* label;
        Fault fault;
        int number;
        QString inDescription;
    };
    // A template fault is matched against the row's template name instead, so only the save fault
    // needs the file name here.
    const FaultCase faults[] = {
        {"template missing", TemplateMissing, vberr::FileNotFound, QString()},
        {"excel missing", ExcelFolderMissing, vberr::PathNotFound, QString()},
        {"save refused", SaveRefused, vberr::PermissionDenied, SaveName + QStringLiteral(".xlsx")},
    };
    for (const RowCase& c : tableRows()) {
        for (const FaultCase& f : faults) {
            // Rows that do not save are tried only with a missing template; the other two faults
            // never apply to them.
            if (!c.row.saveAndReopen && f.fault != TemplateMissing) {
                continue; // the import neither saves nor shows
            }
            SCOPED_TRACE(std::string(c.label) + ", " + f.label);
            reset();
            const QString tpl = folder.file(c.row.templateName);
            const QString moved = tpl + QStringLiteral(".away");
            if (f.fault == TemplateMissing) {
                QFile::rename(tpl, moved);
            } else if (f.fault == ExcelFolderMissing) {
                QDir(folder.file(QStringLiteral("excel"))).removeRecursively();
            } else if (f.fault == SaveRefused) {
                // A directory at the workbook's path makes the save fail with permission denied.
                QDir().mkpath(excelFile(SaveName + QStringLiteral(".xlsx"))); // a folder in the file's place
            }

            frame.run(dummy(c.row));

            EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
            EXPECT_EQ(frame.lastFailure().number, f.number);
            const QString description = frame.lastFailure().description;
            EXPECT_TRUE(description.contains(f.fault == TemplateMissing ? c.row.templateName : f.inDescription))
                << description.toStdString();
            const auto messages = prompts.messages();
            // Exactly the report and the error number box; a third generic box would mean the
            // error was reported twice.
            ASSERT_EQ(messages.size(), 2u); // no "System Error Info" after the report
            EXPECT_EQ(messages[0].text, QStringLiteral(u"输出数据失败！\r") + description);
            EXPECT_EQ(messages[0].icon, MsgIcon::Critical);
            EXPECT_EQ(messages[0].title, QStringLiteral(u"错误信息"));
            EXPECT_EQ(messages[1].text, QStringLiteral(u"错误号：%1").arg(f.number));
            EXPECT_EQ(messages[1].icon, MsgIcon::None);
            EXPECT_EQ(messages[1].title, QStringLiteral("Strevant"));
            // One log line: the message's CR written as a blank.
            EXPECT_EQ(alarmLines(), QStringList{QStringLiteral("3;") + text("Main", "Ctr85") + u' ' + description});
            EXPECT_GT(alarmView.shows, 0); // the alarm centre shown
            EXPECT_EQ(pointer.current, MousePointer::Default);
            EXPECT_FALSE(progress.shown);
            EXPECT_EQ(receive.calls, receiveCalls(c.row.resumeThreshold));
            EXPECT_EQ(restores, 1); // the chart comes back on the failure too
            EXPECT_TRUE(openedDocuments().isEmpty());

            // Undoes the fault so the next row starts with the template and the folder back, since
            // every iteration shares one folder.
            if (f.fault == TemplateMissing) {
                QFile::rename(moved, tpl);
            } else if (f.fault == ExcelFolderMissing) {
                QDir(folder.root()).mkdir(QStringLiteral("excel"));
            } else if (f.fault == SaveRefused) {
                QDir().rmdir(excelFile(SaveName + QStringLiteral(".xlsx")));
            }
        }
    }
}

// An opener that fails after a good save is not an error: one information box with the native
// path, no alarm, no log file, QovErrorType untouched.
TEST_F(ExportFrameTest, ASavedWorkbookThatNoProgramOpensIsToldAsSavedNotAsAFailure)
{
    for (const RowCase& c : tableRows()) {
        if (!c.row.saveAndReopen) {
            continue; // the import neither saves nor shows
        }
        SCOPED_TRACE(c.label);
        reset();
        // Makes the next open-document calls report failure.
        prompts.setOpenResult(false);

        frame.run(dummy(c.row));

        const QString saved = excelFile(SaveName + QStringLiteral(".xlsx"));
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_EQ(openedDocuments(), QStringList{saved}); // it was tried
        const auto messages = prompts.messages();
        ASSERT_EQ(messages.size(), 1u);
        // The path uses native separators, e.g. backslashes on Windows.
        EXPECT_EQ(messages[0].text, text("Main", "Ctr141") + u'\r' + QDir::toNativeSeparators(saved));
        EXPECT_EQ(messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(messages[0].title, text("system", "Hintinfo"));
        EXPECT_TRUE(alarmLines().isEmpty());
        EXPECT_FALSE(QFile::exists(program.path(core::AlarmLog::fileName())));
        EXPECT_EQ(alarmView.shows, 0);
        EXPECT_EQ(alarmState.QovErrorType, 0);
        const QJsonObject book = test::readWorkbook(saved);
        EXPECT_EQ(book["sheets"]["Sheet1"]["cells"]["A1"]["v"].toArray()[1].toString(), QStringLiteral("done"));
        EXPECT_EQ(pointer.current, MousePointer::Default);
        EXPECT_FALSE(progress.shown);
        EXPECT_EQ(receive.calls, receiveCalls(c.row.resumeThreshold));
        EXPECT_EQ(restores, 1);
    }
    // Later opens succeed again.
    prompts.setOpenResult(true);
}

TEST_F(ExportFrameTest, WithTheAlarmSwitchesOffBothBoxesStillShowButNoAlarm)
{
    alarmState.AlarmAutoSave = false;
    alarmState.AlarmAutoShow = false;
    // Removing novix.xlsx makes the current-test export fail at its template.
    QFile::remove(folder.file(QStringLiteral("novix.xlsx")));
    frame.run(dummy(ExportRows::currentTest()));
    // Both boxes of a failure still appear with the alarm switches off; only the log line and the
    // alarm window depend on them.
    EXPECT_EQ(prompts.messages().size(), 2u);
    EXPECT_TRUE(alarmLines().isEmpty());
    EXPECT_FALSE(QFile::exists(program.path(core::AlarmLog::fileName())));
    EXPECT_EQ(alarmView.shows, 0);
}

TEST_F(ExportFrameTest, TheSameNameTwiceReplacesTheFirstWithoutAQuestion)
{
    Export e = dummy(ExportRows::peakData());
    frame.run(e);
    // Only the work changes; the row, name and restore stay as in the first run.
    e.work = [](ExportRun& r) {
        r.sheet().setText(1, 1, QStringLiteral("second"));
        return SaveName;
    };
    frame.run(e);
    // The second save replaces the first workbook silently: no overwrite question.
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(openedDocuments().size(), 2);
    const QJsonObject book = test::readWorkbook(excelFile(SaveName + QStringLiteral(".xlsx")));
    EXPECT_EQ(book["sheets"]["Sheet1"]["cells"]["A1"]["v"].toArray()[1].toString(), QStringLiteral("second"));
}

TEST_F(ExportFrameTest, AGateThatRefusesLeavesWithTheReceiveOnAndTheProgressClosed)
{
    enum Gate { BeforePause, AfterPause, AfterProgress };
    for (const RowCase& c : tableRows()) {
        for (Gate gate : {BeforePause, AfterPause, AfterProgress}) {
            SCOPED_TRACE(std::string(c.label) + " gate " + std::to_string(int(gate)));
            reset();
            Export e = dummy(c.row);
            // A gate that posts its own message and returns false; the frame must add nothing to
            // it.
            const auto refuse = [](ExportRun& r) {
                r.prompts().message(QStringLiteral("refused"), MsgIcon::Information, QString());
                return false;
            };
            (gate == BeforePause ? e.gatesBeforePause : gate == AfterPause ? e.gates : e.gatesAfterProgress) = refuse;
            frame.run(e);

            EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Gated);
            EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("refused")});
            EXPECT_EQ(works, 0);
            EXPECT_EQ(restores, 0);
            EXPECT_TRUE(pointer.pointers.isEmpty());
            // Before the pause the port is untouched; once paused, a refusal still resumes with
            // the row's threshold, giving the full four calls.
            EXPECT_EQ(receive.calls, gate == BeforePause ? QStringList() : (QStringList{QStringLiteral("InBufferCount=0"),
                                                                                     QStringLiteral("RThreshold=0"),
                                                                                     QStringLiteral("InBufferCount=0"),
                                                                                     QStringLiteral("RThreshold=%1").arg(c.row.resumeThreshold)}));
            // The window opens only before the last gate and only for rows with a progress window;
            // it closes with no progress updates.
            const bool shown = c.row.progressWindow && gate == AfterProgress;
            EXPECT_EQ(progress.calls, shown ? (QStringList{QStringLiteral("show:") + text("Main", "Ctr114"),
                                                           QStringLiteral("close")})
                                            : QStringList());
        }
    }
}

TEST_F(ExportFrameTest, EveryExportIsRefusedWhileTheMachineIsBusy)
{
    struct BusyCase {
        const char* label;
        void (*make)(device::RunState&);
    };
    const BusyCase cases[] = {
        {"test running", [](device::RunState& r) { r.TestRunning = true; }},
        {"motor up", [](device::RunState& r) { r.MotionState = 1, r.Jogging = true; }},
        {"motor down", [](device::RunState& r) { r.MotionState = 3, r.Jogging = true; }},
        {"return asked", [](device::RunState& r) { r.ReturnPending = true; }},
        {"return waiting", [](device::RunState& r) { r.ReturnRequested = true; }},
        {"returning", [](device::RunState& r) { r.Returning = true; }},
    };
    for (const BusyCase& b : cases) {
        for (const RowCase& c : tableRows()) {
            SCOPED_TRACE(std::string(b.label) + ", " + c.label);
            reset();
            // Clears the flags left by the previous busy case.
            run = {};
            b.make(run);
            Export e = dummy(c.row);
            bool gateRan = false;
            // The assignment yields true, so the gate passes; it only records whether the busy
            // check came first.
            e.gatesBeforePause = [&](ExportRun&) { return gateRan = true; };
            frame.run(e);
            EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Refused);
            ASSERT_EQ(prompts.messages().size(), 1u);
            EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr93"));
            EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
            EXPECT_FALSE(gateRan);
            // The busy check runs before the pause, so the port sees no calls.
            EXPECT_TRUE(receive.calls.isEmpty()); // the port untouched
            EXPECT_EQ(works, 0);
        }
    }
    // After a run without return the motor has stopped, though MotionState
    // keeps the run's direction: the export runs.
    reset();
    // MotionState alone does not count as busy once the run has an end reason: the export goes
    // ahead.
    run = {};
    run.MotionState = 1;
    run.EndReason = 30;
    frame.run(dummy(ExportRows::currentTest()));
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
}

TEST_F(ExportFrameTest, ClosedPortDiscardsNothingAndAParameterReadKeepsItsReceive)
{
    for (const RowCase& c : tableRows()) {
        SCOPED_TRACE(c.label);
        // Closed: thresholds as the table, no discard, no pending failure.
        reset();
        // A closed port is also not streaming; the frame only sets thresholds and never discards.
        portOpen = false;
        link.Streaming = false;
        frame.run(dummy(c.row));
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_EQ(receive.calls, (QStringList{QStringLiteral("RThreshold=0"),
                                              QStringLiteral("RThreshold=%1").arg(c.row.resumeThreshold)}));
        EXPECT_TRUE(prompts.messages().empty());

        // Open during the link's parameter read: the receive is left alone.
        reset();
        portOpen = true;
        // Open but not streaming stands for the link's parameter read: the frame must leave both
        // the threshold and the buffer alone.
        receive.RThreshold = 17;
        frame.run(dummy(c.row));
        EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
        EXPECT_TRUE(receive.calls.isEmpty());
        EXPECT_EQ(receive.RThreshold, 17);
        // reset() does not restore streaming, so it is set back here for the next row's
        // closed-port case.
        link.Streaming = true;
    }
}

TEST_F(ExportFrameTest, AFailureBeforeTheTemplateEndsAProgressExportAndIsDroppedByArmingOtherwise)
{
    for (const RowCase& c : tableRows()) {
        SCOPED_TRACE(c.label);
        reset();
        // Only the pause's discard fails; the resume's discard passes.
        receive.failDiscards = 1; // the pause's discard
        frame.run(dummy(c.row));
        // Rows with a progress window end with a pending failure, an information box, no work and
        // the window closed; the other rows ignore the failure and export normally.
        if (c.row.progressWindow) {
            EXPECT_EQ(frame.lastOutcome(), ExportOutcome::PendingFailure);
            ASSERT_EQ(prompts.messages().size(), 1u);
            EXPECT_EQ(prompts.messages()[0].text, text("Main", "Ctr81"));
            EXPECT_EQ(prompts.messages()[0].icon, MsgIcon::Information);
            EXPECT_EQ(prompts.messages()[0].title, text("system", "Hintinfo"));
            EXPECT_EQ(works, 0);
            EXPECT_EQ(progress.calls.last(), QStringLiteral("close"));
        } else {
            EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
            EXPECT_TRUE(prompts.messages().empty());
            EXPECT_EQ(works, 1);
        }
        // Both branches still show all four receive calls, because the recorder logs a discard
        // before throwing.
        EXPECT_EQ(receive.calls, receiveCalls(c.row.resumeThreshold));
    }
}

TEST_F(ExportFrameTest, AFailureOfTheTailGetsTheCommonReportUnderTheExportsName)
{
    receive.failDiscards = 0;
    Export e = dummy(ExportRows::peakData());
    bool first = true;
    // Arms a failure after the pause has already passed, so only the resume's discard throws.
    e.work = [&](ExportRun& r) {
        r.sheet().setText(1, 1, QStringLiteral("x"));
        receive.failDiscards = first ? 1 : 0; // the resume's discard fails
        first = false;
        return SaveName;
    };
    frame.run(e);
    // A failure after the save leaves the outcome Done and gives one generic report titled with
    // the export's name and error number.
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].title, QStringLiteral("System Error Info"));
    EXPECT_TRUE(prompts.messages()[0].text.startsWith(QStringLiteral("dummyExport(8018)")))
        << prompts.messages()[0].text.toStdString();
    // The threshold is set after the failed discard, so the receive still resumes.
    EXPECT_EQ(receive.calls.last(), QStringLiteral("RThreshold=23")); // the threshold still comes back
}
