#include "records/savetest.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"
#include "results/curveresults.h"
#include "support/childrun.h"
#include "support/permissions.h"
#include "support/syncprobe.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <span>
#include <vector>

using namespace strevant::records;
using strevant::core::AlarmCentre;
using strevant::core::AlarmLog;
using strevant::platform::ErrorScope;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::test::ChildResult;
using strevant::test::PermissionsEnforced;
using strevant::test::runInChild;
using strevant::test::TempFolder;
namespace core = strevant::core;
namespace device = strevant::device;
namespace vberr = strevant::platform::vberr;

namespace {

// The fixture's `now` (2024-03-05 14:07:09) in fourteen digits; every save made without moving
// `now` is expected under this name.
const QString Stamp = QStringLiteral("20240305140709");

class SaveTestTest : public ::testing::Test {
protected:
    // These values come back in the expectations: tab 3 and the show limits 25 and 500 appear in
    // the window calls, averPower 42.5 as averpr, and QovErrorType starts at 0 so an alarm can be
    // seen to set it.
    SaveTestTest()
    {
        language.LangIndex = 2;
        language.LangFilePath = strevant::test::resourcesDir() + QStringLiteral("/lngEN.ini");
        alarmState.QovErrorType = 0;
        window.tab = 3;
        window.xShowMax = 25;
        window.yShowMax = 500;
        window.averPower = 42.5f;
    }

    // A finished run of n samples, stored as the live writer keeps them (the
    // array grows in blocks); forces go up with the index unless given.
    void run(int n)
    {
        // Rounds up to the next whole thousand above n, so at least one spare record always
        // follows the run: n = 500 gives 1000, n = 1000 gives 2000, n = 5000 gives 6000.
        store.Samples.assign(std::size_t((n / 1000 + 1) * 1000), device::SampleRecord{});
        for (int i = 0; i < n; ++i) {
            store.Samples[std::size_t(i)] = {i * 0.5, i * 0.01, -i * 0.001, i * 0.1};
        }
        store.SampleCount = n;
        store.MaxForce = n * 0.5;
    }
    void setForce(int i, double force) { store.Samples[std::size_t(i)].Force = force; }

    // Hidden files are listed too, so a hidden leftover of a failed save would make the
    // single-file checks fail.
    QStringList dataFiles() const
    {
        return QDir(folder.file(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden);
    }
    QByteArray curveOf(const QString& stamp) const { return folder.read(QStringLiteral("Data/") + stamp + ".DAT"); }
    std::vector<core::AlarmLogLine> alarmLines() const { return AlarmLog::inFolder(program).read(); }
    // The box text expected for a given error number under the menuFileSave_Click scope.
    QString boxOf(int number) const
    {
        return ErrorScope::messageText(QStringLiteral("menuFileSave_Click"), strevant::platform::vbError(number));
    }

    // Everything a save leaves untouched when it stores nothing.
    void expectNothingStored(qint32 sampleCount)
    {
        EXPECT_EQ(store.SampleCount, sampleCount);
        EXPECT_TRUE(results.calls.empty());
        EXPECT_FALSE(DataSaved);
        EXPECT_EQ(files.SaveStampList, QString());
        EXPECT_EQ(batch.qovform1counter, 0);
        EXPECT_EQ(window.Label7, QStringLiteral("0"));
        EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(u' ').toStdString();
    }

    // Saves a run of 5000 samples over an earlier file of the same stamp once
    // `squeeze` has taken the room the file needs, and reports what the save
    // left.
    void saveOverAnEarlierFile(ChildResult& out, const std::function<QString()>& squeeze)
    {
        const QByteArray earlier("an earlier file of the same stamp");
        // Written first so the test can see whether a failed save replaced or removed an existing
        // file under the same stamp.
        folder.write(QStringLiteral("Data/") + Stamp + QStringLiteral(".DAT"), earlier);
        run(5000);
        // An empty reason means the room is taken; any other text skips the case without clicking
        // save.
        if (const QString why = squeeze(); !why.isEmpty()) {
            out.skipped = why;
            return;
        }
        save.menuFileSave_Click();
        out.set(QStringLiteral("messages"), prompts.messageTexts().join(u'|'));
        out.set(QStringLiteral("unsaved"), !DataSaved && results.calls.empty() && files.SaveStampList.isEmpty() &&
                                               batch.qovform1counter == 0);
        // A stored run would be cut to 4999, so 5000 shows the samples stayed in memory whole.
        out.set(QStringLiteral("samples"), QString::number(store.SampleCount));
        out.set(QStringLiteral("files"), dataFiles().join(u' '));
        out.set(QStringLiteral("earlier kept"), curveOf(Stamp) == earlier);
    }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    core::LanguageState language;
    ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn mainWindow;
    AlarmCentre alarms{alarmState, sub, settings, program, mainWindow, prompts};
    device::RunState runState;
    device::SampleStore store;
    core::SpecimenState specimen;
    device::DeviceSettings deviceSettings;
    strevant::results::CurveResults curve{store, specimen, deviceSettings, prompts};
    core::BatchState batch;
    TestFileState files;
    // Bound into the save, which sets it once a test is stored; while it is set a click stores
    // nothing.
    bool DataSaved = false;
    TestResultStorageStandIn results{files};
    RecordsWindowStandIn window;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9)};
    // The clock lambda reads `now` at each click, so tests change the stamp by moving `now`.
    SaveTest save{SaveBindings{program, sub, prompts, alarms, runState, store, curve, batch, files, DataSaved,
                               results, window, [this] { return now; }}};
};

} // namespace

TEST_F(SaveTestTest, StampIsTheLocalTimeInFourteenDigits)
{
    EXPECT_EQ(SaveTest::SaveStamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), Stamp);
    EXPECT_EQ(SaveTest::SaveStamp(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0))), QStringLiteral("19991231000000"));
}

TEST_F(SaveTestTest, CutsAtTheBreakSampleAndStoresTheTestOnce)
{
    struct Case {
        int samples;
        std::vector<std::pair<int, double>> forces; // index, force
        qint32 N;                                   // the break sample
        float breakpr;                              // largest force of the three before it
    };
    const Case cases[] = {
        // Three samples: N = 2, the file holds records 0 and 1, breakpr is
        // record 1's force.
        {3, {{0, 5}, {1, 7}, {2, 6}}, 2, 7},
        // The largest of the last three is 998; breakpr is the largest force
        // among 995 to 997.
        {1000, {{995, 30}, {996, 140}, {997, 100}, {998, 120}, {999, 90}}, 998, 140},
        // Equal largest forces: the later index.
        {1000, {{995, 1}, {996, 1}, {997, 80}, {998, 80}, {999, 80}}, 999, 80},
        {50, {{45, 9}, {46, 9}, {47, 9}, {48, 9}, {49, 8}}, 48, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        // Cleared per case because every case saves under the same stamp and the checks expect
        // exactly one file.
        QDir(folder.file(QStringLiteral("Data"))).removeRecursively();
        run(c.samples);
        for (const auto& [index, force] : c.forces) {
            setForce(index, force);
        }
        // Records 0 to N - 1, the content the curve file must hold after the cut.
        const std::vector<device::SampleRecord> before(store.Samples.begin(), store.Samples.begin() + c.N);
        // Reset so each case saves; with DataSaved left set the click would do nothing.
        DataSaved = false;
        results.calls.clear();
        window.calls.clear();

        save.menuFileSave_Click();

        EXPECT_EQ(curveOf(Stamp), curveFileBytes(before));
        EXPECT_EQ(dataFiles(), QStringList{Stamp + QStringLiteral(".DAT")});
        EXPECT_EQ(store.SampleCount, c.N);
        EXPECT_EQ(files.SaveStampList, Stamp);
        ASSERT_EQ(results.calls.size(), 1u);
        EXPECT_EQ(results.calls[0].SaveStampList, Stamp);
        EXPECT_EQ(results.calls[0].averpr, 42.5f);
        EXPECT_EQ(results.calls[0].breakpr, c.breakpr);
        EXPECT_TRUE(DataSaved);
        EXPECT_EQ(window.calls, (QStringList{QStringLiteral("GetAverPower"), QStringLiteral("ChkCYValue(3,1)"),
                                             QStringLiteral("DrawText(25,500)"), QStringLiteral("DrawLineGrid(3)")}));
        EXPECT_TRUE(prompts.messageTexts().isEmpty());
    }
    // One stored test per case, four cases, so the counter and Label7 both reach 4.
    EXPECT_EQ(batch.qovform1counter, 4);
    EXPECT_EQ(window.Label7, QStringLiteral("4"));
}

TEST_F(SaveTestTest, ARunIsSavedOnlyOnce)
{
    run(1000);
    // The result storage's length question lets events in: a save asked for
    // meanwhile does nothing.
    results.onSave = [&] {
        now = now.addSecs(1);
        save.menuFileSave_Click();
    };
    save.menuFileSave_Click();
    // A new stamp after the stored save still stores nothing, since DataSaved is now set.
    now = now.addSecs(1);
    save.menuFileSave_Click();

    EXPECT_EQ(results.calls.size(), 1u);
    EXPECT_EQ(dataFiles(), QStringList{Stamp + QStringLiteral(".DAT")});
    EXPECT_EQ(batch.qovform1counter, 1);

    // Three samples cut to two: a second request is refused for too few.
    results.onSave = nullptr;
    // Three samples are cut to two; the first click stores them as the second storage call.
    run(3);
    DataSaved = false;
    save.menuFileSave_Click();
    // DataSaved is set now, yet this click raises the too-few alarm, so the sample count is
    // checked before the saved flag.
    save.menuFileSave_Click();
    EXPECT_EQ(results.calls.size(), 2u);
    ASSERT_EQ(alarmLines().size(), 1u);
    EXPECT_EQ(alarmLines()[0].kindField, QStringLiteral("2"));
}

TEST_F(SaveTestTest, TooFewSamplesRaiseTheAlarmAndStoreNothing)
{
    // Two samples are too few: the alarm of kind 2 is logged, QovErrorType becomes 2, and the Data
    // folder is never made.
    run(2);
    save.menuFileSave_Click();
    expectNothingStored(2);
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("Data"))).exists());
    ASSERT_EQ(alarmLines().size(), 1u);
    EXPECT_EQ(alarmLines()[0].kindField, QStringLiteral("2"));
    EXPECT_EQ(alarmLines()[0].message, QStringLiteral("The test data are missing or incomplete!"));
    EXPECT_EQ(alarmState.QovErrorType, 2);

    // With the alarm log off nothing is recorded either.
    alarmState.QovErrorType = 0;
    // With AlarmAutoSave off the log keeps its single line from the first click.
    alarmState.AlarmAutoSave = false;
    save.menuFileSave_Click();
    EXPECT_EQ(alarmLines().size(), 1u);
}

TEST_F(SaveTestTest, NothingHappensWhileRunningOrAfterTheSave)
{
    run(2);
    // Even a two-sample run raises no alarm while a test runs, so the running check comes before
    // the sample count check.
    runState.TestRunning = true;
    save.menuFileSave_Click();
    EXPECT_TRUE(alarmLines().empty());

    run(100);
    save.menuFileSave_Click();
    expectNothingStored(100);

    runState.TestRunning = false;
    // With the saved flag set the 100 samples are not cut and no file appears.
    DataSaved = true;
    save.menuFileSave_Click();
    EXPECT_EQ(store.SampleCount, 100);
    EXPECT_TRUE(results.calls.empty());
    EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(SaveTestTest, CreatesTheMissingDataFolder)
{
    run(20);
    ASSERT_FALSE(QDir(folder.file(QStringLiteral("Data"))).exists());
    save.menuFileSave_Click();
    EXPECT_EQ(dataFiles(), QStringList{Stamp + QStringLiteral(".DAT")});
    EXPECT_TRUE(DataSaved);
}

TEST_F(SaveTestTest, FolderThatCannotHoldTheFileKeepsTheRunUnsaved)
{
    // A file stands where the folder should be.
    folder.write(QStringLiteral("Data"), "not a folder");
    run(500);
    // Forces rise with the index, so the break sample is 499 and a later save keeps records 0 to
    // 498.
    const std::vector<device::SampleRecord> kept(store.Samples.begin(), store.Samples.begin() + 499);

    save.menuFileSave_Click();

    expectNothingStored(500);
    EXPECT_EQ(prompts.messageTexts(), QStringList{boxOf(vberr::PathNotFound)});

    // Once the folder can be made, a retry saves the same samples.
    QFile::remove(folder.file(QStringLiteral("Data")));
    // Thirty seconds later gives the stamp 20240305140739.
    now = now.addSecs(30);
    save.menuFileSave_Click();
    const QString stamp = QStringLiteral("20240305140739");
    EXPECT_EQ(curveOf(stamp), curveFileBytes(kept));
    EXPECT_EQ(store.SampleCount, 499);
    ASSERT_EQ(results.calls.size(), 1u);
    EXPECT_EQ(results.calls[0].SaveStampList, stamp);
    EXPECT_TRUE(DataSaved);
    // The failed click did not count, so the counter is 1 after the retry.
    EXPECT_EQ(batch.qovform1counter, 1);
}

TEST_F(SaveTestTest, ReadOnlyFolderLeavesNoPartialFile)
{
    const QString data = folder.file(QStringLiteral("Data"));
    QDir(folder.root()).mkpath(QStringLiteral("Data"));
    // Kept so the folder can be made writable again before the retry and before any skip.
    const auto writable = QFileInfo(data).permissions();
    // Read and search rights only: the folder can be listed but no file can be created in it.
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    run(500);
    {
        // Where permissions are not enforced for this process the save would succeed, so the test
        // is skipped, restoring the rights first.
        PermissionsEnforced enforced;
        if (!enforced.enforced()) {
            QFile::setPermissions(data, writable);
            GTEST_SKIP() << "file permissions cannot be enforced here";
        }
        save.menuFileSave_Click();
    }
    QFile::setPermissions(data, writable);

    expectNothingStored(500);
    EXPECT_EQ(prompts.messageTexts(), QStringList{boxOf(vberr::PathFileAccessError)});
    EXPECT_TRUE(dataFiles().isEmpty());

    // Same `now`, so the retry writes under Stamp and cuts the run to 499.
    save.menuFileSave_Click();
    EXPECT_EQ(store.SampleCount, 499);
    EXPECT_EQ(dataFiles(), QStringList{Stamp + QStringLiteral(".DAT")});
}

TEST_F(SaveTestTest, AFullDiskIsToldAsDiskFullAndKeepsTheRunUnsaved)
{
    // Runs in a child so the mount namespace and the small file system stay out of the test
    // process.
    const ChildResult child = runInChild([&](ChildResult& out) {
        QString why = strevant::test::ownMountNamespace();
        if (why.isEmpty()) {
            // A 256 KiB tmpfs over the folder root; any non-empty reason from these steps skips
            // the test.
            why = strevant::test::mountTmpfs(folder.root(), 256 * 1024);
        }
        if (!why.isEmpty()) {
            out.skipped = why;
            return;
        }
        saveOverAnEarlierFile(out, [&] {
            // Fills with a filler file until only the given room is left; the expected DiskFull
            // box shows this is too little for the 5000-sample curve file.
            return strevant::test::fillUntilFree(folder.file(QStringLiteral("filler")), 8192)
                ? QString()
                : QStringLiteral("the small file system cannot be filled");
        });
    });
    if (!child.skipped.isEmpty()) {
        GTEST_SKIP() << child.skipped.toStdString();
    }
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["messages"], boxOf(vberr::DiskFull));
    EXPECT_EQ(child["unsaved"], QStringLiteral("1"));
    EXPECT_EQ(child["samples"], QStringLiteral("5000"));
    EXPECT_EQ(child["files"], Stamp + QStringLiteral(".DAT"));
    EXPECT_EQ(child["earlier kept"], QStringLiteral("1"));
}

TEST_F(SaveTestTest, AWriteFailingOtherwiseKeepsItsNumber)
{
    // Files may not grow past 8 KB: writes fail with EFBIG.
    const ChildResult child = runInChild([&](ChildResult& out) {
        saveOverAnEarlierFile(out, [] {
            // Set inside the child so the size limit does not reach the test process; the EFBIG
            // failure must be told as DeviceIoError, not DiskFull.
            strevant::test::limitFileSize(8192);
            return QString();
        });
    });
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["messages"], boxOf(vberr::DeviceIoError));
    EXPECT_EQ(child["unsaved"], QStringLiteral("1"));
    EXPECT_EQ(child["samples"], QStringLiteral("5000"));
    EXPECT_EQ(child["files"], Stamp + QStringLiteral(".DAT"));
    EXPECT_EQ(child["earlier kept"], QStringLiteral("1"));
}

// A curve file whose sync fails is not saved: the run stays unsaved and in
// memory, and no file is left. Only a file system that cannot sync at all
// lets the save pass.
TEST_F(SaveTestTest, ASyncThatFailsKeepsTheRunUnsaved)
{
    struct Case {
        const char* label;
        // The errno every sync reports; EINVAL, a file system without sync, is expected to let the
        // save pass like a clean sync.
        int cause;  // of every sync; 0: none
        int number; // told; 0: saved
    };
    const Case cases[] = {
        {"disk in order", 0, 0},
        {"data lost on the way (EIO)", EIO, vberr::DeviceIoError},
        {"disk full at the sync", ENOSPC, vberr::DiskFull},
        {"quota exhausted at the sync", EDQUOT, vberr::DiskFull},
        {"file system without sync (EINVAL)", EINVAL, 0},
    };
    const QString path = folder.file(QStringLiteral("Data/") + Stamp + QStringLiteral(".DAT"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case from the same unsaved run, in a child of its own, with no
        // Data folder yet.
        QDir(folder.file(QStringLiteral("Data"))).removeRecursively();
        const ChildResult child = runInChild([&](ChildResult& out) {
            run(5000);
            // Rising forces put the break sample at 4999, so the synced content must be records 0
            // to 4998.
            const QByteArray expected = curveFileBytes(std::span(store.Samples.data(), 4999));
            strevant::test::SyncProbe probe(c.cause, path);
            save.menuFileSave_Click();
            out.set(QStringLiteral("messages"), prompts.messageTexts().join(u'|'));
            out.set(QStringLiteral("saved"), DataSaved);
            out.set(QStringLiteral("stored"), !results.calls.empty() || !files.SaveStampList.isEmpty() ||
                                                  batch.qovform1counter != 0);
            out.set(QStringLiteral("samples"), QString::number(store.SampleCount));
            out.set(QStringLiteral("files"), dataFiles().join(u' '));
            out.set(QStringLiteral("syncs"), QString::number(probe.syncs().size()));
            if (!probe.syncs().empty()) {
                const auto& sync = probe.syncs().front();
                out.set(QStringLiteral("synced whole"), sync.content == expected);
                out.set(QStringLiteral("name taken at the sync"), sync.watched != "<none>");
                // The file under the stamp must be the very inode that was synced and hold the
                // expected bytes.
                out.set(QStringLiteral("synced file kept"), strevant::test::inodeOf(path) == sync.inode &&
                                                                strevant::test::bytesOf(path) == expected);
            }
        });
        ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
        EXPECT_EQ(child["syncs"], QStringLiteral("1"));
        EXPECT_EQ(child["synced whole"], QStringLiteral("1"));
        EXPECT_EQ(child["name taken at the sync"], QStringLiteral("0"));
        // EIO, ENOSPC and EDQUOT must leave no file, store nothing and keep all 5000 samples.
        if (c.number != 0) {
            EXPECT_EQ(child["messages"], boxOf(c.number));
            EXPECT_EQ(child["saved"], QStringLiteral("0"));
            EXPECT_EQ(child["stored"], QStringLiteral("0"));
            EXPECT_EQ(child["samples"], QStringLiteral("5000"));
            EXPECT_EQ(child["files"], QString());
        } else {
            EXPECT_EQ(child["messages"], QString());
            EXPECT_EQ(child["saved"], QStringLiteral("1"));
            EXPECT_EQ(child["stored"], QStringLiteral("1"));
            EXPECT_EQ(child["samples"], QStringLiteral("4999"));
            EXPECT_EQ(child["files"], Stamp + QStringLiteral(".DAT"));
            EXPECT_EQ(child["synced file kept"], QStringLiteral("1"));
        }
    }
}
