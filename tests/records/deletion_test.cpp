/*
 * Tests the history deletion commands against the HistoryFixture database. Deleting one test or
 * one batch asks a question first. Batch deletion is refused while tests are listed or still
 * belong to the batch. The purge is guarded by an access code from the settings and removes every
 * batch with its tests and curve files, oldest batch first. Prompts are scripted: answers are
 * queued before a command, and the recorded calls are checked after it. Successful deletions are
 * journaled, a failing batch is rolled back and kept, and the port's receive is paused and resumed
 * around the purge. A final test checks CommPortReceive on a fake serial device.
 */
#include "records/deletion.h"

#include "historyfixture.h"
#include "platform/commport.h"
#include "platform/fakeserialdevice.h"
#include "platform/prompts.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace strevant::records;
using strevant::platform::MsgAnswer;
using strevant::platform::MsgButtons;
using strevant::platform::MsgIcon;
using strevant::platform::ScriptedPrompts;
using strevant::test::HistoryFixture;

namespace {

// Fourteen-digit savepaths that name curve files. Orphan is added under a batch that has no row.
const QString A1 = QStringLiteral("20240301100000");
const QString A2 = QStringLiteral("20240301100500");
const QString B1 = QStringLiteral("20240302090000");
const QString B2 = QStringLiteral("20240302093000");
const QString Orphan = QStringLiteral("20240101000000");

// Provides fixture helpers that build two batches, run the purge with a scripted code and pick out
// the input-box calls.
class DeletionTest : public HistoryFixture {
protected:
    // Two batches of two tests each (dates in reverse of their numbers), a
    // test whose batch is gone.
    void twoBatches()
    {
        // B-2 is added first but has the later TestDate, so a purge ordered by date handles B-1
        // first.
        addBatch(QStringLiteral("B-2"), 2, QStringLiteral("later"), QStringLiteral("2024-03-02"));
        addBatch(QStringLiteral("B-1"), 1, QStringLiteral("earlier"), QStringLiteral("2024-03-01"));
        addTest(QStringLiteral("B-1"), A1);
        addTest(QStringLiteral("B-1"), A2);
        addTest(QStringLiteral("B-2"), B1);
        addTest(QStringLiteral("B-2"), B2);
        addTest(QStringLiteral("gone"), Orphan);
    }
    PurgeResult purgeWith(const QString& answer)
    {
        // The purge asks for the code through an input box, so the answer is queued before the
        // click.
        prompts.queueInput(answer);
        return deletion.Command1_Click(progress);
    }
    std::vector<ScriptedPrompts::Call> inputs() const
    {
        // Keeps only input-box calls, leaving out message boxes.
        std::vector<ScriptedPrompts::Call> found;
        for (const auto& call : prompts.calls()) {
            if (call.kind == ScriptedPrompts::Call::Input) {
                found.push_back(call);
            }
        }
        return found;
    }

    // Records the show and done calls of the purge's progress window.
    PurgeProgressStandIn progress;
};

// ---------------------------------------------------------------------------
// One record

TEST_F(DeletionTest, RecordDeletionAsksThenDeletesTheRowAndJournalsIt)
{
    twoBatches();
    prompts.queueAnswer(MsgAnswer::Yes);

    // Returns true only when the row was deleted after a Yes.
    EXPECT_TRUE(deletion.cmdDelHead_Click(A1));

    const auto asked = prompts.messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, text("History", "Ctr8"));
    EXPECT_EQ(asked[0].buttons, MsgButtons::YesNo);
    // Default button 1 of a Yes/No box is No.
    EXPECT_EQ(asked[0].defaultButton, 1); // No
    EXPECT_EQ(asked[0].icon, MsgIcon::Question);
    EXPECT_EQ(testRows(A1), 0);
    EXPECT_EQ(testRows(A2), 1);
    // The curve file and the stored results stay.
    EXPECT_TRUE(curveExists(A1));
    EXPECT_EQ(resultRows(A1), 1);
    // Exactly one journal line, naming the deleted test.
    EXPECT_EQ(journalLines(), QStringList{deleted(A1)});
}

TEST_F(DeletionTest, AnswerNoDeletesNothingAndJournalsNothing)
{
    twoBatches();
    // Each command uses up one queued answer, so No is queued once per call.
    prompts.queueAnswer(MsgAnswer::No);
    EXPECT_FALSE(deletion.cmdDelHead_Click(A1));
    prompts.queueAnswer(MsgAnswer::No);
    EXPECT_FALSE(deletion.cmdData_Click(QStringLiteral("empty"), 0));

    EXPECT_EQ(testRows(A1), 1);
    EXPECT_TRUE(journalLines().isEmpty());
}

TEST_F(DeletionTest, FailedRecordDeletionKeepsTheRowAndWritesNoJournalLine)
{
    twoBatches();
    // The delete fails after a Yes, so no journal line is written.
    failDeletingTest(A1);
    prompts.queueAnswer(MsgAnswer::Yes);

    EXPECT_FALSE(deletion.cmdDelHead_Click(A1));

    EXPECT_EQ(testRows(A1), 1);
    EXPECT_TRUE(journalLines().isEmpty());
    // Two boxes: the question, then an error box headed by the method name.
    ASSERT_EQ(prompts.messageTexts().size(), 2u);
    EXPECT_TRUE(prompts.messageTexts().at(1).startsWith(QStringLiteral("cmdDelHead_Click(")));
}

TEST_F(DeletionTest, KeysWithQuotesAreValuesNotSql)
{
    twoBatches();
    // The quoted text is passed as a value. No test has it as savepath, so all 5 test rows stay,
    // and deleting it as a batch removes only its own row.
    const QString evil = QStringLiteral("x' or '1'='1");
    addBatch(evil, 3, QStringLiteral("evil"), QStringLiteral("2024-03-03"));

    prompts.queueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(deletion.cmdDelHead_Click(evil));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestData")), 5);

    prompts.queueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(deletion.cmdData_Click(evil, 0));
    EXPECT_EQ(batchRows(evil), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestParm")), 2);
}

// ---------------------------------------------------------------------------
// One batch

TEST_F(DeletionTest, BatchDeletionIsRefusedWhileTestsAreShownOrStillCarryItsNumber)
{
    twoBatches();
    addBatch(QStringLiteral("empty"), 4, QStringLiteral("none"), QStringLiteral("2024-03-04"));
    struct Case {
        const char* batch;
        // The number of tests the list currently shows.
        int shown;
    } cases[] = {
        {"empty", 3}, // the list shows the tests of another batch
        {"B-1", 0},   // the list is empty, the table is not
    };
    for (const Case& c : cases) {
        prompts.clear();
        EXPECT_FALSE(deletion.cmdData_Click(QString::fromLatin1(c.batch), c.shown)) << c.batch;
        const auto told = prompts.messages();
        // A refused batch deletion only informs; no question is asked.
        ASSERT_EQ(told.size(), 1u) << c.batch; // no question
        EXPECT_EQ(told[0].text, text("History", "Ctr9"));
        EXPECT_EQ(told[0].icon, MsgIcon::Information);
        EXPECT_EQ(batchRows(QString::fromLatin1(c.batch)), 1) << c.batch;
    }
    EXPECT_TRUE(journalLines().isEmpty());
}

TEST_F(DeletionTest, EmptyBatchIsDeletedAfterItsQuestion)
{
    addBatch(QStringLiteral("B-9"), 4, QStringLiteral("none"), QStringLiteral("2024-03-04"));
    prompts.queueAnswer(MsgAnswer::Yes);

    EXPECT_TRUE(deletion.cmdData_Click(QStringLiteral("B-9"), 0));

    ASSERT_EQ(prompts.messages().size(), 1u);
    // The question is Ctr10, then the batch name, then Ctr11.
    EXPECT_EQ(prompts.messages()[0].text, text("History", "Ctr10") + QStringLiteral("B-9") + text("History", "Ctr11"));
    EXPECT_EQ(prompts.messages()[0].defaultButton, 1);
    EXPECT_EQ(batchRows(QStringLiteral("B-9")), 0);
    EXPECT_EQ(journalLines(), QStringList{deleted(QStringLiteral("B-9"))});
}

TEST_F(DeletionTest, BatchDeletionWithoutABatchReportsError91)
{
    // Without a batch, the command shows an error box starting "cmdData_Click(91)" and returns
    // false.
    EXPECT_FALSE(deletion.cmdData_Click(std::nullopt, 0));
    ASSERT_EQ(prompts.messageTexts().size(), 1u);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("cmdData_Click(91)")));
}

TEST_F(DeletionTest, FailedBatchDeletionKeepsTheBatchAndWritesNoJournalLine)
{
    addBatch(QStringLiteral("B-9"), 4, QStringLiteral("none"), QStringLiteral("2024-03-04"));
    // The batch row delete fails after Yes, so the row stays and nothing is journaled.
    failDeletingBatch(QStringLiteral("B-9"));
    prompts.queueAnswer(MsgAnswer::Yes);

    EXPECT_FALSE(deletion.cmdData_Click(QStringLiteral("B-9"), 0));

    EXPECT_EQ(batchRows(QStringLiteral("B-9")), 1);
    EXPECT_TRUE(journalLines().isEmpty());
    EXPECT_TRUE(prompts.messageTexts().last().startsWith(QStringLiteral("cmdData_Click(")));
}

// ---------------------------------------------------------------------------
// The access code

TEST_F(DeletionTest, AccessCodeIsAskedInAMaskedBox)
{
    // A wrong code still shows the input box exactly once.
    purgeWith(QStringLiteral("wrong"));

    const auto asked = inputs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].input.masked);
    EXPECT_EQ(asked[0].input.prompt, text("History", "Ctr31"));
    EXPECT_EQ(asked[0].input.title, QStringLiteral(" "));
    EXPECT_EQ(asked[0].input.defaultText, QStringLiteral("0"));
}

TEST_F(DeletionTest, AnythingButTheExactCodeIsRefused)
{
    twoBatches();
    // Near misses with an extra leading digit, a missing digit, a blank, a letter, nothing, or the
    // box's default are all refused.
    for (const char* answer : {"071803925", "7180392", "71803925 ", " 71803925", "7180392S", "", "0"}) {
        prompts.clear();
        const PurgeResult result = purgeWith(QString::fromLatin1(answer));
        EXPECT_FALSE(result.started) << answer;
        const auto told = prompts.messages();
        ASSERT_EQ(told.size(), 1u) << answer;
        EXPECT_EQ(told[0].text, text("History", "Ctr30"));
        EXPECT_EQ(told[0].icon, MsgIcon::None);
        EXPECT_EQ(told[0].title, QStringLiteral("Strevant"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestData")), 5);
    // A refused code leaves the port, the progress window and the database untouched.
    EXPECT_TRUE(receive.calls.isEmpty());
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(journalLines().isEmpty());
}

TEST_F(DeletionTest, AccessCodeComesFromTheSettingAndIsNeverShown)
{
    EXPECT_EQ(purgeCode(settings), QStringLiteral("71803925"));
    // After the setting changes, the earlier code is refused and the stored one starts the purge.
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("PurgeCode"), QStringLiteral("5551234"));

    EXPECT_FALSE(purgeWith(QStringLiteral("71803925")).started);
    EXPECT_TRUE(purgeWith(QStringLiteral("5551234")).started);

    // No message, title, prompt, default text or journal line may contain the stored code.
    for (const auto& call : prompts.calls()) {
        EXPECT_FALSE(call.message.text.contains(QStringLiteral("5551234")));
        EXPECT_FALSE(call.message.title.contains(QStringLiteral("5551234")));
        EXPECT_FALSE(call.input.prompt.contains(QStringLiteral("5551234")));
        EXPECT_NE(call.input.defaultText, QStringLiteral("5551234"));
    }
    for (const QString& line : journalLines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("5551234")));
    }
}

TEST_F(DeletionTest, AnEmptyStoredCodeOpensNothing)
{
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("PurgeCode"), QString());
    // With an empty stored code, an empty answer still does not start the purge.
    EXPECT_FALSE(purgeWith(QString()).started);
}

// ---------------------------------------------------------------------------
// The purge

TEST_F(DeletionTest, PurgeDeletesEveryBatchWithItsTestsAndCurveFiles)
{
    twoBatches();
    // The preset 17 is not what receive gets back after the purge, as the recorded calls show.
    receive.RThreshold = 17;

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.purged, (QStringList{QStringLiteral("B-1"), QStringLiteral("B-2")}));
    EXPECT_TRUE(result.kept.isEmpty());
    // Batches by TestDate, each one's tests newest first, then the batch.
    EXPECT_EQ(journalLines(), (QStringList{deleted(A2), deleted(A1), deleted(QStringLiteral("B-1")), deleted(B2),
                                           deleted(B1), deleted(QStringLiteral("B-2"))}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestParm")), 0);
    for (const QString& stamp : {A1, A2, B1, B2}) {
        EXPECT_EQ(testRows(stamp), 0);
        EXPECT_FALSE(curveExists(stamp));
        EXPECT_EQ(resultRows(stamp), 1); // stored results stay
    }
    // A test whose batch is gone is no batch's test.
    EXPECT_EQ(testRows(Orphan), 1);
    EXPECT_TRUE(curveExists(Orphan));

    // Receive is paused by clearing waiting bytes and zeroing the threshold, then cleared again
    // and resumed afterwards.
    EXPECT_EQ(receive.calls, (QStringList{QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=0"),
                                          QStringLiteral("InBufferCount=0"), QStringLiteral("RThreshold=23")}));
    // The window shows Ctr114 and ends with OK.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("show:") + text("Main", "Ctr114"), QStringLiteral("done:OK")}));
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(DeletionTest, PurgeOfAnEmptyHistoryDeletesNothingAndDoesNotShowTheWindow)
{
    // An empty history starts the purge but never shows the window. The label still ends as OK and
    // receive is resumed.
    receive.RThreshold = 0;

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.purged.isEmpty());
    EXPECT_TRUE(journalLines().isEmpty());
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(progress.labinfo, QStringLiteral("OK"));
    EXPECT_EQ(receive.RThreshold, DataFrameThreshold);
}

TEST_F(DeletionTest, BatchWithoutTestsLosesOnlyItsRow)
{
    // With no tests, the purge deletes and journals only the batch row.
    addBatch(QStringLiteral("B-9"), 4, QStringLiteral("none"), QStringLiteral("2024-03-04"));
    purgeWith(QStringLiteral("71803925"));
    EXPECT_EQ(batchRows(QStringLiteral("B-9")), 0);
    EXPECT_EQ(journalLines(), QStringList{deleted(QStringLiteral("B-9"))});
}

TEST_F(DeletionTest, FailingBatchIsRolledBackAndKeptWhileTheOthersArePurged)
{
    twoBatches();
    addBatch(QStringLiteral("B-3"), 3, QStringLiteral("last"), QStringLiteral("2024-03-03"));
    const QString C1 = QStringLiteral("20240303080000");
    addTest(QStringLiteral("B-3"), C1);
    // B-2's older test fails after its newer one was deleted.
    failDeletingTest(B1);

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    // B-2 is kept and the batches on either side are purged. The journal has no B-2 lines, not
    // even for B2, and one error box is shown.
    EXPECT_EQ(result.purged, (QStringList{QStringLiteral("B-1"), QStringLiteral("B-3")}));
    EXPECT_EQ(result.kept, QStringList{QStringLiteral("B-2")});
    EXPECT_EQ(batchRows(QStringLiteral("B-2")), 1);
    EXPECT_EQ(testRows(B2), 1); // deleted, then undone
    EXPECT_EQ(testRows(B1), 1);
    EXPECT_TRUE(curveExists(B1));
    EXPECT_TRUE(curveExists(B2));
    EXPECT_EQ(journalLines(), (QStringList{deleted(A2), deleted(A1), deleted(QStringLiteral("B-1")), deleted(C1),
                                           deleted(QStringLiteral("B-3"))}));
    const QStringList boxes = prompts.messageTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("cmdDelHeadqov(")));
    EXPECT_EQ(receive.RThreshold, DataFrameThreshold);
}

TEST_F(DeletionTest, FailingBatchRowUndoesItsTestDeletions)
{
    twoBatches();
    // The batch row fails after its tests were deleted. The tests and their curve files come back,
    // and B-2 is still purged.
    failDeletingBatch(QStringLiteral("B-1"));

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    EXPECT_EQ(result.kept, QStringList{QStringLiteral("B-1")});
    EXPECT_EQ(testRows(A1), 1);
    EXPECT_EQ(testRows(A2), 1);
    EXPECT_TRUE(curveExists(A1));
    EXPECT_EQ(journalLines(), (QStringList{deleted(B2), deleted(B1), deleted(QStringLiteral("B-2"))}));
    ASSERT_EQ(prompts.messageTexts().size(), 1);
    EXPECT_TRUE(prompts.messageTexts()[0].startsWith(QStringLiteral("cmdDataqov(")));
}

TEST_F(DeletionTest, SavepathOfOtherThan14DigitsDeletesItsRowButNoFile)
{
    addBatch(QStringLiteral("B-1"), 1, QStringLiteral("odd"), QStringLiteral("2024-03-01"));
    // A savepath that is not a 14-digit stamp gets its row deleted, but no file is touched. Here
    // that includes secret.DAT outside Data.
    const QString outside = QStringLiteral("../secret");
    const QString shortStamp = QStringLiteral("2024030110000");
    addTest(QStringLiteral("B-1"), shortStamp);
    addTest(QStringLiteral("B-1"), outside, QStringLiteral("GB228"), false);
    folder.write(QStringLiteral("secret.DAT"), "keep");
    addTest(QStringLiteral("B-1"), QVariant(), QStringLiteral("GB228"), false); // Null savepath

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    EXPECT_EQ(result.purged, QStringList{QStringLiteral("B-1")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestData")), 0);
    EXPECT_TRUE(curveExists(shortStamp));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("secret.DAT"))));
    // Newest savepath first; Null sorts last.
    EXPECT_EQ(journalLines(), (QStringList{deleted(shortStamp), deleted(outside), deleted(QString()),
                                           deleted(QStringLiteral("B-1"))}));
}

TEST_F(DeletionTest, MissingCurveFileIsPassedOverInSilence)
{
    addBatch(QStringLiteral("B-1"), 1, QStringLiteral("t"), QStringLiteral("2024-03-01"));
    // This test has no curve file on disk, as the test name says. The purge still deletes its row
    // and shows no message.
    addTest(QStringLiteral("B-1"), A1, QStringLiteral("GB228"), false);

    EXPECT_EQ(purgeWith(QStringLiteral("71803925")).purged, QStringList{QStringLiteral("B-1")});
    EXPECT_EQ(testRows(A1), 0);
    EXPECT_TRUE(prompts.messages().empty());
}

TEST_F(DeletionTest, FailedBatchQueryDeletesNothingAndResumesReceive)
{
    twoBatches();
    // Renaming TestParm makes the batch query fail, so the purge deletes nothing, shows only the
    // DataErr message and resumes receive.
    db.execute(QStringLiteral("alter table TestParm rename to TestParmGone"));

    const PurgeResult result = purgeWith(QStringLiteral("71803925"));

    EXPECT_TRUE(result.started);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TestData")), 5);
    // The message is the report: showing it ends the pending error.
    EXPECT_EQ(prompts.messageTexts(), QStringList{text("system", "DataErr ")});
    EXPECT_FALSE(progress.shown);
    EXPECT_EQ(receive.RThreshold, DataFrameThreshold);
    EXPECT_TRUE(journalLines().isEmpty());
}

// ---------------------------------------------------------------------------
// The port

TEST(CommPortReceive, PausesAClosedPortWithoutFailingAndDropsWaitingBytesOfAnOpenOne)
{
    using strevant::platform::CommPort;
    using strevant::platform::FakeSerialDevice;
    // The fake device is moved into the port, but the reference stays usable for feeding bytes.
    auto fake = std::make_unique<FakeSerialDevice>();
    FakeSerialDevice& device = *fake;
    device.addDevice(QStringLiteral("/dev/fake1"));
    CommPort port(std::move(fake));
    port.setPortMap({QStringLiteral("/dev/fake1")});
    port.setCommPort(1);
    CommPortReceive receive(port);

    // On a closed port, clearing the buffer must not throw, and the threshold is still set.
    EXPECT_NO_THROW(receive.setInBufferCount(0));
    receive.setRThreshold(0);
    EXPECT_EQ(port.RThreshold(), 0);

    port.setPortOpen(true);
    // Bytes fed to the open port are waiting until setInBufferCount(0) drops them.
    device.feed("12345", true);
    receive.setInBufferCount(0);
    EXPECT_EQ(port.InBufferCount(), 0);
    receive.setRThreshold(DataFrameThreshold);
    EXPECT_EQ(port.RThreshold(), DataFrameThreshold);
}

} // namespace
