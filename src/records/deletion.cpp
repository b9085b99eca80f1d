/*
 * Carries out the history window's three deletions through the bindings: the TestData rows of one
 * savepath, the TestParm row of a batch without tests, and the purge of every batch. Each command
 * runs inside an ErrorScope named after its handler, so a failing statement ends in that scope's
 * box and the command returns false or an unchanged result. The purge pauses serial receive first,
 * then deletes each batch in its own transaction through purgeBatch. Curve files are removed and
 * journal entries written only after a commit, so a batch that was undone keeps both.
 */
#include "records/deletion.h"

#include "core/dbconnection.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "platform/commport.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"
#include "records/historyqueries.h"

#include <QFile>
#include <QVariant>

#include <vector>

namespace strevant::records {

namespace vberr = platform::vberr;
using platform::ErrorScope;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::VbException;

namespace {

// A null field, such as a missing savepath, becomes an empty string, which isSaveStamp rejects, so
// no curve file path is ever built from it.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// One record of a batch as the purge deletes it.
struct PurgedRecord {
    // Kept as the value the query returned, so the delete binds the key exactly as it was read.
    QVariant TestID;
    // Column 10 of the batch's test query: it names the curve file and is the key of the record's
    // journal entry.
    QString savepath;
};

} // namespace

QString purgeCode(const platform::SettingsStore& settings)
{
    return settings.read(QString::fromLatin1(PurgeCodeSection), QString::fromLatin1(PurgeCodeKey),
                         QString::fromLatin1(PurgeCodeDefault));
}

// For example, the batch number B7 gives "Delete Data:B7".
QString deleteJournalAffair(const QString& key)
{
    return QStringLiteral("Delete Data:") + key;
}

void CommPortReceive::setInBufferCount(int count)
{
    // Emptying the buffer is passed over for a closed port, but setRThreshold below reaches the
    // port either way.
    if (port_.PortOpen()) {
        port_.setInBufferCount(count);
    }
}

void CommPortReceive::setRThreshold(int threshold)
{
    port_.setRThreshold(threshold);
}

StoredTestDeletion::StoredTestDeletion(DeletionBindings bindings) : b_(bindings) {}

QString StoredTestDeletion::loadStr(const char* section, const char* key) const
{
    return b_.sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
}

void StoredTestDeletion::showDataError() const
{
    b_.prompts.message(loadStr("system", "DataErr "), MsgIcon::Critical, loadStr("system", "Errinfo"));
}

void StoredTestDeletion::journal(const QString& key) const
{
    b_.journal.InOperateRec(QString::fromLatin1(DeleteJournalType), deleteJournalAffair(key));
}

bool StoredTestDeletion::cmdDelHead_Click(const QString& savepath)
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdDelHead_Click"));
    // Any answer but Yes returns false before a statement runs, so nothing is deleted or
    // journalled.
    if (b_.prompts.message(loadStr("History", "Ctr8"), MsgIcon::Question, loadStr("system", "Qinfo "),
                           MsgButtons::YesNo, 1) != MsgAnswer::Yes) {
        return false;
    }
    // The savepath is bound as a parameter, and every TestData row with it goes. False means the
    // scope has already shown its box.
    if (!err.attempt([&] { b_.db.execute(QStringLiteral("delete from TestData where SavePath=?"), {savepath}); })) {
        return false;
    }
    journal(savepath);
    return true;
}

bool StoredTestDeletion::cmdData_Click(const std::optional<QString>& batchNo, int shownRecords)
{
    ErrorScope err(b_.prompts, QStringLiteral("cmdData_Click"));
    const auto refuse = [&] {
        b_.prompts.message(loadStr("History", "Ctr9"), MsgIcon::Information, loadStr("system", "Hintinfo"));
    };
    // Rows still on screen refuse the deletion before the database is asked.
    if (shownRecords > 0) {
        refuse();
        return false;
    }
    // With no current batch row, error 91 is raised in this procedure's box and nothing is asked.
    if (!batchNo) {
        err.raise(vberr::ObjectVariableNotSet);
        return false;
    }
    // The list shows the tests of the batch last clicked, not necessarily of
    // this one: the table decides.
    qlonglong tests = 0;
    if (!err.attempt([&] {
            tests = b_.db.execute(QStringLiteral("select count(*) from TestData where TestNo=?"), {*batchNo})
                        .value(0, 0)
                        .toLongLong();
        })) {
        return false;
    }
    // The table is the judge: even an empty list is refused while a TestData row carries the
    // number.
    if (tests > 0) {
        refuse();
        return false;
    }
    if (b_.prompts.message(loadStr("History", "Ctr10") + *batchNo + loadStr("History", "Ctr11"), MsgIcon::Question,
                           loadStr("system", "Qinfo "), MsgButtons::YesNo, 1) != MsgAnswer::Yes) {
        return false;
    }
    // Runs only after a Yes, and the journal entry follows only when this delete succeeded.
    if (!err.attempt([&] { b_.db.execute(QStringLiteral("delete from TestParm where ExaminNo=?"), {*batchNo}); })) {
        return false;
    }
    journal(*batchNo);
    return true;
}

PurgeResult StoredTestDeletion::Command1_Click(PurgeProgress& progress)
{
    ErrorScope err(b_.prompts, QStringLiteral("Command1_Click"));
    platform::InputRequest request;
    request.prompt = loadStr("History", "Ctr31");
    request.title = QStringLiteral(" ");
    request.defaultText = QStringLiteral("0");
    // The input box hides what is typed; its default text is "0".
    request.masked = true;
    const QString answer = b_.prompts.input(request);
    const QString code = purgeCode(b_.settings);
    // Exactly the code's characters; an empty code (Cancel gives "") never
    // opens the purge.
    if (code.isEmpty() || answer != code) {
        // A wrong code or Cancel is told with Ctr30 under the program name. The empty result has
        // started false, so the window keeps its lists.
        b_.prompts.message(loadStr("History", "Ctr30"), MsgIcon::None, platform::ProgramName);
        return {};
    }
    return QovShowData(progress);
}

PurgeResult StoredTestDeletion::QovShowData(PurgeProgress& progress)
{
    ErrorScope err(b_.prompts, QStringLiteral("QovShowData"));
    PurgeResult result;
    // Set before anything can fail, so the caller empties its lists even when the batch query
    // fails.
    result.started = true;

    // Receive is paused: the bytes so far are dropped and events stopped. Each call has its own
    // attempt, so a port failure does not stop the purge.
    err.attempt([&] { b_.receive.setInBufferCount(0); });
    err.attempt([&] { b_.receive.setRThreshold(0); });

    QStringList batches;
    core::Recordset rs;
    // When the batch query fails, no batch is listed and nothing is deleted, but the window is
    // still set to OK and receive resumed below.
    if (!err.attempt([&] { rs = HistoryQueries(b_.db).batches(); })) {
        showDataError();
    } else {
        for (int row = 0; row < rs.RecordCount(); ++row) {
            batches << textOf(rs.value(row, 0));
        }
        rs.Close();
    }

    if (!batches.isEmpty()) {
        // The information window appears only when there are batches to purge.
        progress.showRunning(loadStr("Main", "Ctr114"));
        // Each batch stands alone: a failure puts its number in kept and the purge goes on with
        // the next.
        for (const QString& batchNo : batches) {
            (purgeBatch(batchNo) ? result.purged : result.kept) << batchNo;
        }
    }

    // Done is set in every case, and receive resumes with DataFrameThreshold (23) only after all
    // batches.
    progress.setDone(QStringLiteral("OK"));
    err.attempt([&] { b_.receive.setInBufferCount(0); });
    err.attempt([&] { b_.receive.setRThreshold(DataFrameThreshold); });
    return result;
}

bool StoredTestDeletion::purgeBatch(const QString& batchNo)
{
    ErrorScope err(b_.prompts, QStringLiteral("QovlsvSpbt_ItemClick"));

    std::vector<PurgedRecord> records;
    // The batch's test list is read before the transaction begins: column 0 is TestID and column
    // 10 the savepath.
    if (!err.attempt([&] {
            core::Recordset rs = HistoryQueries(b_.db).batchTests(batchNo);
            for (int row = 0; row < rs.RecordCount(); ++row) {
                records.push_back({rs.value(row, 0), textOf(rs.value(row, 10))});
            }
        })) {
        // Its tests are unknown: the batch stays with them.
        showDataError();
        return false;
    }

    // If the transaction cannot begin, nothing has been deleted and the batch is kept.
    if (!err.attempt([&] { b_.db.begin(); })) {
        return false;
    }
    bool deleted = true;
    for (const PurgedRecord& record : records) {
        // Each row's delete reports under its own box name. The first failure stops the loop,
        // leaving deleted false.
        ErrorScope step(b_.prompts, QStringLiteral("cmdDelHeadqov"));
        deleted = step.attempt(
            [&] { b_.db.execute(QStringLiteral("delete from TestData where TestID=?"), {record.TestID}); });
        if (!deleted) {
            break;
        }
    }
    if (deleted) {
        ErrorScope step(b_.prompts, QStringLiteral("cmdDataqov"));
        deleted = step.attempt([&] {
            // A TestData row with the batch number that was not among the rows listed above makes
            // the count non-zero.
            const qlonglong left =
                b_.db.execute(QStringLiteral("select count(*) from TestData where TestNo=?"), {batchNo})
                    .value(0, 0)
                    .toLongLong();
            if (left > 0) {
                // Throwing fails the step with Ctr9, so the TestParm row stays and the whole batch
                // is rolled back.
                throw VbException(vberr::DatabaseError, loadStr("History", "Ctr9"));
            }
            b_.db.execute(QStringLiteral("delete from TestParm where ExaminNo=?"), {batchNo});
        });
    }
    if (deleted) {
        // A failed commit also leads to the rollback below.
        deleted = err.attempt([&] { b_.db.commit(); });
    }
    if (!deleted) {
        // The box of the failed step has been shown; a failing undo is
        // reported as this procedure's.
        err.attempt([&] { b_.db.rollback(); });
        return false;
    }

    // Runs only after the commit. QFile::remove returns false for a missing file, and that result
    // is ignored.
    for (const PurgedRecord& record : records) {
        if (isSaveStamp(record.savepath)) {
            QFile::remove(curveFilePath(b_.folder, record.savepath));
        }
    }
    // One entry per deleted record in the order they were read, then the batch's own entry.
    for (const PurgedRecord& record : records) {
        journal(record.savepath);
    }
    journal(batchNo);
    return true;
}

} // namespace strevant::records
