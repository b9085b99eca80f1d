/*
 * Runs every workbook export in one fixed order. The frame refuses the export while the machine is
 * busy and pauses the serial receive unless a parameter read is running. It then passes the
 * export's gates, opens the template's "Sheet1", runs the work, and saves, reopens and opens the
 * result. Failures from the steps before arming are collected in pending, and failures from the
 * tail in tailFailure. The leave lambda closes the progress window, resumes the receive and
 * reports any tail failure on every exit after the pause.
 */
#include "excel/exportframe.h"

#include "core/alarm.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "device/paramblock.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "records/deletion.h"

#include <QDir>
#include <QCursor>
#include <QGuiApplication>

#include <exception>
#include <new>

namespace strevant::excel {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::VbError;
using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// The results folder under the program folder; workbookPath and bitmapPath both build on it.
const QString ExcelFolderName = QStringLiteral("excel");

// Runs one statement of the steps before arming; its failure stays pending
// (the first one counts).
template <class F>
void keepFailure(std::optional<VbError>& pending, F&& statement)
{
    // Exceptions other than these three pass through to the caller.
    try {
        statement();
    } catch (const VbException& e) {
        // Only the first failure is kept; later ones are dropped.
        if (!pending) {
            pending = e.error();
        }
    } catch (const std::bad_alloc&) {
        if (!pending) {
            pending = platform::vbError(vberr::OutOfMemory);
        }
    } catch (const std::exception& e) {
        if (!pending) {
            // Foreign exceptions are mapped to InvalidProcedureCall, with the what() text as the
            // description.
            pending = VbError{vberr::InvalidProcedureCall, QString::fromLocal8Bit(e.what())};
        }
    }
}

} // namespace

// --- ExportRows ---------------------------------------------------------------

ExportRow ExportRows::currentTest()
{
    return {QStringLiteral("novix.xlsx"), true, QStringLiteral("Sheet2"), true, DataFrameThreshold, true};
}

ExportRow ExportRows::specialGrid()
{
    return {QStringLiteral("novix1.xlsx"), true, QStringLiteral("Sheet3"), true, GridWorkbookThreshold, true};
}

ExportRow ExportRows::peakData()
{
    return {QStringLiteral("max.xlsx"), false, QStringLiteral("Sheet2"), false, DataFrameThreshold, true};
}

ExportRow ExportRows::parameterSheet()
{
    return {QStringLiteral("hardware.xlsx"), false, QStringLiteral("Sheet1"), false, DataFrameThreshold, true};
}

ExportRow ExportRows::parameterWords()
{
    return {QStringLiteral("read.xlsx"), false, QStringLiteral("Sheet1"), false, DataFrameThreshold, true};
}

ExportRow ExportRows::parameterImport()
{
    return {QStringLiteral("write.xlsx"), false, QString(), false, DataFrameThreshold, false};
}

// --- MousePointer -------------------------------------------------------------

OverrideCursorPointer::~OverrideCursorPointer()
{
    // qGuiApp is checked because the cursor calls need a running GUI application, and the
    // destructor may run after it is gone.
    if (pushed_ && qGuiApp != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void OverrideCursorPointer::set(int pointer)
{
    if (qGuiApp == nullptr) {
        return;
    }
    // A second hourglass replaces the pushed cursor rather than stacking another, so a single
    // restore always suffices.
    if (pointer == Hourglass) {
        if (pushed_) {
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            pushed_ = true;
        }
    } else if (pushed_) {
        QGuiApplication::restoreOverrideCursor();
        pushed_ = false;
    }
}

// --- ExportRun ----------------------------------------------------------------

ExportRun::ExportRun(const FrameBindings& b, const ExportRow& row) : b_(b), row_(row) {}

void ExportRun::progress(int value, const QString& label)
{
    // A step that changes neither bar nor label is not painted again.
    if (row_.progressWindow && progressShown_ && (value != lastValue_ || label != lastLabel_)) {
        lastValue_ = value;
        lastLabel_ = label;
        b_.progress.update(value, label);
    }
}

QString ExportRun::programFolder() const
{
    return b_.folder.root();
}

QString ExportRun::excelFolder() const
{
    return QDir(b_.folder.root()).filePath(ExcelFolderName);
}

platform::Prompts& ExportRun::prompts()
{
    return b_.prompts;
}

QString ExportRun::workbookPath(const QString& saveName) const
{
    return QDir(excelFolder()).filePath(saveName + QStringLiteral(".xlsx"));
}

QString ExportRun::bitmapPath(const QString& saveName) const
{
    return QDir(excelFolder()).filePath(saveName + QStringLiteral(".bmp"));
}

bool samplesSavedGate(ExportRun& run, bool DataSaved)
{
    if (DataSaved) {
        return true;
    }
    run.prompts().message(run.sub().loadStr(QStringLiteral("Main"), QStringLiteral("Ctr80")),
                          MsgIcon::Information,
                          run.sub().loadStr(QStringLiteral("system"), QStringLiteral("Hintinfo")));
    return false;
}

// --- ExportFrame --------------------------------------------------------------

ExportFrame::ExportFrame(FrameBindings bindings) : b_(std::move(bindings)) {}

QString ExportFrame::text(const char* section, const char* key) const
{
    return b_.sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
}

bool ExportFrame::machineBusy() const
{
    const device::RunState& r = b_.run;
    // MotionState alone keeps the run's direction after a run: a jog is what
    // moves the motor outside a run and its return.
    return r.TestRunning || r.Jogging || r.ReturnPending || r.ReturnRequested || r.Returning;
}

bool ExportFrame::parameterReadRunning() const
{
    // Depends on portOpen being set; an empty std::function would throw bad_function_call here.
    return b_.portOpen() && !b_.link.Streaming;
}

void ExportFrame::pause(std::optional<VbError>& pending)
{
    if (b_.portOpen()) {
        // The input buffer is cleared only while the port is open; the threshold is set to 0
        // either way.
        keepFailure(pending, [&] { b_.receive.setInBufferCount(0); });
    }
    keepFailure(pending, [&] { b_.receive.setRThreshold(0); });
}

void ExportFrame::resume(const ExportRow& row, std::optional<VbError>& pending)
{
    if (b_.portOpen()) {
        keepFailure(pending, [&] { b_.receive.setInBufferCount(0); });
    }
    // Restores the row's threshold: 23 for most exports, 10 for the grid workbook.
    keepFailure(pending, [&] { b_.receive.setRThreshold(row.resumeThreshold); });
}

void ExportFrame::reportFailure(const VbError& failure)
{
    b_.prompts.message(QStringLiteral(u"输出数据失败！") + QLatin1Char('\r') + failure.description,
                       MsgIcon::Critical, QStringLiteral(u"错误信息"));
    b_.prompts.message(QStringLiteral(u"错误号：") + QString::number(failure.number), MsgIcon::None,
                       platform::ProgramName, MsgButtons::Ok);
    // The alarm repeats the description after the "Ctr85" text, with kind 3.
    b_.alarm.raiseAlarm(text("Main", "Ctr85") + QLatin1Char('\r') + failure.description, 3);
}

void ExportFrame::run(const Export& e)
{
    // The failure is cleared first, so lastFailure describes only this run.
    failure_ = {};
    if (machineBusy()) {
        outcome_ = ExportOutcome::Refused;
        b_.prompts.message(text("Main", "Ctr93"), MsgIcon::Information, text("system", "Hintinfo"));
        return;
    }

    ExportRun r(b_, e.row);
    // This gate runs before the pause, so a refusal leaves the receive untouched and needs no
    // leave.
    if (e.gatesBeforePause && !e.gatesBeforePause(r)) {
        outcome_ = ExportOutcome::Gated;
        return;
    }

    // Failures of the steps before arming, and of the tail.
    std::optional<VbError> pending;
    std::optional<VbError> tailFailure;
    // During the link's parameter read the receive is left alone, on the way
    // in and on the way out.
    const bool paused = !parameterReadRunning();
    // When nothing was paused, leave does not resume either.
    if (paused) {
        pause(pending);
    }
    // Every return from here on calls leave; a tail failure is raised in a fresh ErrorScope under
    // the export's name.
    const auto leave = [&] {
        if (r.progressShown_) {
            keepFailure(tailFailure, [&] { b_.progress.close(); });
            r.progressShown_ = false;
        }
        if (paused) {
            resume(e.row, tailFailure);
        }
        // A failure in the tail is reported separately from the export's own failure.
        if (tailFailure) {
            platform::ErrorScope err(b_.prompts, e.name);
            err.raise(*tailFailure);
        }
    };

    if (e.gates && !e.gates(r)) {
        outcome_ = ExportOutcome::Gated;
        leave();
        return;
    }
    // progressShown_ is set before show, so leave also closes a window whose show threw.
    if (e.row.progressWindow) {
        keepFailure(pending, [&] {
            r.progressShown_ = true;
            b_.progress.show(text("Main", "Ctr114"));
        });
    }
    if (e.gatesAfterProgress && !e.gatesAfterProgress(r)) {
        outcome_ = ExportOutcome::Gated;
        leave();
        return;
    }
    // The pending-failure gate belongs to the exports with a progress window.
    if (e.row.progressWindow && pending) {
        outcome_ = ExportOutcome::PendingFailure;
        b_.prompts.message(text("Main", "Ctr81"), MsgIcon::Information, text("system", "Hintinfo"));
        pending.reset();
        leave();
        return;
    }

    r.progress(1, QStringLiteral("1%"));
    // A template that failed to open does not throw here; the failure surfaces at the first sheet
    // operation inside work.
    r.workbook_ = platform::xlsx::Workbook::open(QDir(r.programFolder()).filePath(e.row.templateName));
    r.sheet_ = r.workbook_.sheet(QStringLiteral("Sheet1"));
    keepFailure(pending, [&] { b_.pointer.set(MousePointer::Hourglass); });
    // Armed: a failure still pending from the steps before is dropped; a
    // template that did not open fails at the first sheet operation.
    pending.reset();

    // restore runs at most once, whether work returned, threw or the save failed.
    bool restored = false;
    const auto restore = [&] {
        if (!restored && e.restore) {
            restored = true;
            keepFailure(pending, e.restore);
        }
    };
    // The opener standing in for the spreadsheet program may be missing: the
    // workbook is saved all the same, so that is told, not reported.
    QString savedButNotShown;
    keepFailure(pending, [&] {
        const QString saveName = e.work ? e.work(r) : QString();
        // Runs right after work and before the save, so the chart is back before any failure
        // report.
        restore();
        if (!e.row.saveAndReopen) {
            return;
        }
        r.workbook_.setTitle(b_.testStandard ? b_.testStandard() : QString());
        r.workbook_.setSubject(b_.testName ? b_.testName() : QString());
        const QString path = r.workbookPath(saveName);
        r.workbook_.saveAs(path);
        r.savedPath_ = path;
        // Closed and opened again: the sheet of the table is only fetched.
        r.workbook_ = platform::xlsx::Workbook::open(path);
        // The reopened workbook is checked explicitly, because a failed open does not throw.
        if (!r.workbook_.isOpen()) {
            throw VbException(r.workbook_.failure());
        }
        r.sheet_ = r.workbook_.sheet(e.row.reopenSheet);
        // A missing opener is not a failure: the path is shown later in a "Ctr141" message.
        if (!b_.prompts.openDocument(path)) {
            savedButNotShown = path;
        }
    });
    // Covers the case where work threw before its own restore call.
    restore();

    if (pending) {
        outcome_ = ExportOutcome::Failed;
        failure_ = *pending;
        reportFailure(*pending);
        pending.reset();
    } else {
        outcome_ = ExportOutcome::Done;
        if (!savedButNotShown.isEmpty()) {
            b_.prompts.message(text("Main", "Ctr141") + QLatin1Char('\r') + QDir::toNativeSeparators(savedButNotShown),
                               MsgIcon::Information, text("system", "Hintinfo"));
        }
    }

    // The tail.
    keepFailure(tailFailure, [&] { b_.pointer.set(MousePointer::Default); });
    // Releases the workbook and sheet before leave resumes the receive.
    r.workbook_ = {};
    r.sheet_ = {};
    leave();
}

} // namespace strevant::excel
