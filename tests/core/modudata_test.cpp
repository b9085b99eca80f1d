/*
 * Exercises how ModuData opens and closes the database, keeps an operation journal and compacts
 * the database file, all against a real file in a temporary program folder. The fixture builds
 * DataBase.dat with the default key and creates a Data subfolder before each test. ModuData
 * receives the connection, the folder, a settings store, the prompts, a user session and a clock
 * lambda, so tests set the time stamps the journal records. Tests that need a full disk, or a user
 * bound by file modes, run in a child process and pass their results back as named strings, and
 * they skip when the host cannot provide the setup. Failures are checked through the text, icon
 * and title of each recorded prompt.
 */
#include "core/modudata.h"

#include "core/dbconnection.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"
#include "support/childrun.h"
#include "support/permissions.h"
#include "support/syncprobe.h"
#include "support/testenv.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace strevant::core;
using strevant::platform::MsgIcon;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::test::ChildResult;
using strevant::test::runInChild;
using strevant::test::TempFolder;

namespace {

// Also used by ConnectDB when SysConfig/DbPassword is not set. Writing that setting replaces this
// key, as the test that builds a file with "other key" shows.
const QString DefaultKey = QStringLiteral("marblepan:zut");

// Schema first, then seed, so the seed rows have tables to go into.
QStringList databaseScripts()
{
    const QString dir = strevant::test::resourcesDir();
    return {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")};
}

using strevant::test::PermissionsEnforced;

// Holds all five journal columns as text. The defaulted == lets a whole vector of rows be compared
// in one EXPECT_EQ.
struct JournalRow {
    QString admin_id, admin_name, affairtype, affair, OperDate;
    bool operator==(const JournalRow&) const = default;
};

// Found by gtest through argument-dependent lookup, so a failed comparison prints readable rows
// instead of raw bytes.
void PrintTo(const JournalRow& r, std::ostream* os)
{
    *os << "{" << r.admin_id.toStdString() << ", " << r.admin_name.toStdString() << ", "
        << r.affairtype.toStdString() << ", " << r.affair.toStdString() << ", " << r.OperDate.toStdString() << "}";
}

class ModuDataTest : public ::testing::Test {
protected:
    // Data is where compaction writes TempDB.mdb. Some tests remove it, or block paths beside the
    // database, to reach the failure branches.
    void SetUp() override
    {
        strevant::tools::createDatabase(dbPath(), DefaultKey, databaseScripts());
        QDir(folder.root()).mkpath(QStringLiteral("Data"));
    }

    QString dbPath() const { return folder.file(QStringLiteral("DataBase.dat")); }
    QString workPath() const { return folder.file(QStringLiteral("Data/TempDB.mdb")); }

    // Reads through the fixture's connection, so the database must be open. Ordering by adminRecNo
    // makes the before-and-after comparison around compaction independent of storage order.
    std::vector<JournalRow> journal()
    {
        std::vector<JournalRow> rows;
        Recordset rs = db.execute(QStringLiteral(
            "select admin_id, admin_name, affairtype, affair, OperDate from OperRec order by adminRecNo"));
        for (; !rs.Eof(); rs.MoveNext()) {
            rows.push_back({rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(),
                            rs.field(3).toString(), rs.field(4).toString()});
        }
        return rows;
    }

    int journalCount() { return db.execute(QStringLiteral("select * from OperRec")).RecordCount(); }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    ScriptedPrompts prompts;
    UserSession user;
    DbConnection db;
    // Returned by the lambda on each call, so reassigning it changes the time of every journal row
    // written afterwards.
    QDateTime now{QDate(2026, 2, 3), QTime(9, 5, 7)};
    // Declared last, because it refers to every member above it. The lambda captures this, so it
    // reads now when it is called, not when it is built.
    ModuData modu{db, program, settings, prompts, user, [this] { return now; }};
};

} // namespace

// ------------------------------------------------------------------ opening

TEST_F(ModuDataTest, ConnectsWithTheDefaultKeyAndClosesAgain)
{
    EXPECT_TRUE(modu.ConnectDB());
    EXPECT_TRUE(db.isOpen());
    // ConnectDB leaves no override cursor behind once it returns.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(modu.DisconnectDB());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuDataTest, KeyIsTheSettingAndTheFileNameMatchesWithoutCase)
{
    // The file is recreated as "database.DAT" with a different key. ConnectDB still finds it even
    // though the case differs, but the first attempt fails with the default key and its box is
    // cleared.
    QFile::remove(dbPath());
    const QString path = folder.file(QStringLiteral("database.DAT"));
    strevant::tools::createDatabase(path, QStringLiteral("other key"), databaseScripts());
    EXPECT_FALSE(modu.ConnectDB()); // the default key does not fit
    prompts.clear();

    settings.write(QStringLiteral("SysConfig"), QStringLiteral("DbPassword"), QStringLiteral("other key"));
    EXPECT_TRUE(modu.ConnectDB());
    EXPECT_EQ(db.filePath(), path);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuDataTest, MissingDatabaseGivesFalseWithoutAMessage)
{
    QFile::remove(dbPath());
    // A missing file gives false without a box, and ConnectDB does not create it.
    EXPECT_FALSE(modu.ConnectDB());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dbPath())); // never created
}

TEST_F(ModuDataTest, WrongKeyShowsTheConnectDbBoxWithoutTheKey)
{
    const QString secret = QStringLiteral("not-the-key");
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("DbPassword"), secret);
    bool cursorBackAtBox = false;
    // The callback records whether the override cursor was already gone when the box appeared,
    // that is, the cursor is restored before the message is shown.
    prompts.setOnMessage([&](const auto&) { cursorBackAtBox = QGuiApplication::overrideCursor() == nullptr; });

    EXPECT_FALSE(modu.ConnectDB());
    ASSERT_EQ(prompts.messages().size(), 1U);
    const auto box = prompts.messages().front();
    // The message carries the code and the driver text, but neither the configured nor the default
    // key.
    EXPECT_EQ(box.text, QStringLiteral("ConnectDB(-2147467259) file is encrypted or is not a database"));
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_EQ(box.title, QStringLiteral("System Error Info"));
    EXPECT_FALSE(box.text.contains(secret));
    EXPECT_FALSE(box.text.contains(DefaultKey));
    EXPECT_TRUE(cursorBackAtBox);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(db.isOpen());
}

TEST_F(ModuDataTest, DamagedOrTruncatedDatabaseIsRefusedWithTheConnectDbBox)
{
    const QByteArray good = folder.read(QStringLiteral("DataBase.dat"));
    // The damaged case keeps the file's length: the first 100 bytes, then 4000 equal filler bytes,
    // then the rest from offset 4100.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("this is no database\r\n").repeated(300)},
        {"first 1000 bytes", good.left(1000)},
        {"first half", good.left(good.size() / 2)},
        {"damaged first page", good.left(100) + QByteArray(4000, '\x55') + good.mid(4100)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        prompts.clear();
        folder.write(QStringLiteral("DataBase.dat"), bytes);
        EXPECT_FALSE(modu.ConnectDB());
        EXPECT_FALSE(db.isOpen());
        ASSERT_EQ(prompts.messages().size(), 1U);
        EXPECT_TRUE(prompts.messages().front().text.startsWith(QStringLiteral("ConnectDB(-2147467259) ")))
            << prompts.messages().front().text.toStdString();
        // A refused file is never rewritten or repaired; its bytes stay exactly as written.
        EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), bytes); // left as it was
    }
}

TEST_F(ModuDataTest, ClosingAConnectionThatWasNeverOpenedShowsTheConnectDbBox)
{
    // Closing a connection that was never opened returns false and reports under the ConnectDB
    // name. A second close after a good close does the same, so one box is counted after the
    // clear.
    EXPECT_FALSE(modu.DisconnectDB());
    ASSERT_EQ(prompts.messages().size(), 1U);
    EXPECT_EQ(prompts.messages().front().text,
              QStringLiteral("ConnectDB(3704) Operation is not allowed when the object is closed."));

    prompts.clear();
    ASSERT_TRUE(modu.ConnectDB());
    ASSERT_TRUE(modu.DisconnectDB());
    EXPECT_FALSE(modu.DisconnectDB()); // closed already
    EXPECT_EQ(prompts.messages().size(), 1U);
}

// ------------------------------------------------------------------ journal

TEST_F(ModuDataTest, JournalSkipsAnEntryEqualToThePreviousJoinedKey)
{
    ASSERT_TRUE(modu.ConnectDB());
    struct Call {
        const char* affairtype;
        const char* affair;
        bool written;
    };
    // InOperateRec keeps the last key, affairtype joined directly to affair, and skips an entry
    // whose key is equal to it. Because the join has no separator, "ab"+"c" and "a"+"bc" collide.
    // Case and a trailing blank make keys differ.
    const Call calls[] = {
        {"Print", "Print Data file", true},
        {"Print", "Print Data file", false}, // the same action twice is journalled once
        {"Operate", "Operate system", true},
        {"Print", "Print Data file", true},  // written again after another entry
        {"ab", "c", true},
        {"a", "bc", false},                  // joins to the same key "abc"
        {"A", "bc", true},                   // the comparison is case-sensitive
        {"Print", "Print Easy Report Data ", true},
        {"Print", "Print Easy Report Data", true}, // the trailing blank counts
    };
    int expected = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.affairtype) + "/" + c.affair);
        modu.InOperateRec(QString::fromLatin1(c.affairtype), QString::fromLatin1(c.affair));
        expected += c.written ? 1 : 0;
        EXPECT_EQ(journalCount(), expected);
        // The last key is updated on every call, including calls that are skipped.
        EXPECT_EQ(modu.LastOperKey(), QString::fromLatin1(c.affairtype) + QString::fromLatin1(c.affair));
    }
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuDataTest, JournalRowCarriesTheUserAndTheTimeAsText)
{
    ASSERT_TRUE(modu.ConnectDB());
    // Before any log-in the session user number is 0 and the name is empty, and they are stored as
    // "0" and empty text. OperDate is written as "yyyy-MM-dd HH:mm:ss" from now.
    modu.InOperateRec(QStringLiteral("loginout"), QStringLiteral("Fail login")); // before any log-in
    user.CurrentUserNo = 7;
    user.CurrentUserName = QStringLiteral(u"李明");
    now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    modu.InOperateRec(QStringLiteral("Operate"), QStringLiteral("Delete User:O'Neil"));

    const std::vector<JournalRow> expected = {
        {QStringLiteral("0"), QString(), QStringLiteral("loginout"), QStringLiteral("Fail login"),
         QStringLiteral("2026-02-03 09:05:07")},
        {QStringLiteral("7"), QStringLiteral(u"李明"), QStringLiteral("Operate"),
         QStringLiteral("Delete User:O'Neil"), QStringLiteral("2026-12-31 23:59:59")},
    };
    EXPECT_EQ(journal(), expected);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ModuDataTest, FailedJournalInsertShowsItsBoxAndIsNotRetried)
{
    // With no connection the insert fails with one box, yet the last key is still set. After
    // connecting, the same entry is therefore skipped and the count stays 0; only a different
    // entry is written. No second box appears.
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file")); // no connection
    ASSERT_EQ(prompts.messages().size(), 1U);
    EXPECT_TRUE(prompts.messages().front().text.startsWith(QStringLiteral("InOperateRec(3709) ")));
    EXPECT_EQ(modu.LastOperKey(), QStringLiteral("PrintPrint Data file"));

    ASSERT_TRUE(modu.ConnectDB());
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    EXPECT_EQ(journalCount(), 0);
    modu.InOperateRec(QStringLiteral("Operate"), QStringLiteral("Operate system"));
    EXPECT_EQ(journalCount(), 1);
    EXPECT_EQ(prompts.messages().size(), 1U);
}

// --------------------------------------------------------------- compaction

TEST_F(ModuDataTest, CompactionShrinksTheFileKeepsEveryRowAndReopens)
{
    ASSERT_TRUE(modu.ConnectDB());
    // 200 distinct entries of over 2000 characters each make the file large. Deleting every row
    // above adminRecNo 5 leaves free space that compaction must give back, below a quarter of the
    // earlier size.
    for (int i = 0; i < 200; ++i) {
        modu.InOperateRec(QStringLiteral("Operate"), QStringLiteral("Delete Data:%1 ").arg(i) + QString(2000, u'x'));
    }
    db.execute(QStringLiteral("delete from OperRec where adminRecNo > ?"), {5});
    const std::vector<JournalRow> before = journal();
    const qint64 sizeBefore = QFileInfo(dbPath()).size();

    EXPECT_TRUE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
    EXPECT_TRUE(prompts.calls().empty());
    EXPECT_TRUE(db.isOpen());
    EXPECT_LT(QFileInfo(dbPath()).size(), sizeBefore / 4);
    EXPECT_EQ(journal(), before);
    // After a successful compaction the work file stays in Data, and no ".compacted" file is left
    // beside the database.
    EXPECT_TRUE(QFileInfo::exists(workPath())); // left in place until the next compaction
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral(".compacted")));

    // The autonumber goes on where it was, the catalogue is complete.
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    // 200 rows were inserted before, so 201 shows the autonumber counter survived compaction and
    // deleted numbers are not reused.
    EXPECT_EQ(db.execute(QStringLiteral("select max(adminRecNo) from OperRec")).field(0).toLongLong(), 201);
    EXPECT_EQ(db.execute(QStringLiteral("select * from FormulaInfo1")).RecordCount(), 30);
}

TEST_F(ModuDataTest, CompactionDeletesAWorkFileLeftFromEarlierFirst)
{
    // Junk left in the work file's place must be deleted first. Afterwards the work file opens
    // with the default key and holds all 30 seed rows.
    folder.write(QStringLiteral("Data/TempDB.mdb"), QByteArray("left over from an earlier run"));
    ASSERT_TRUE(modu.ConnectDB());
    EXPECT_TRUE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
    EXPECT_TRUE(prompts.calls().empty());
    DbConnection work;
    work.open(workPath(), DefaultKey); // the new work file is a sound copy
    EXPECT_EQ(work.execute(QStringLiteral("select * from FormulaInfo0")).RecordCount(), 30);
}

TEST_F(ModuDataTest, CompactionWithoutTheDataFolderFailsAndKeepsTheDatabaseOpen)
{
    QDir(folder.file(QStringLiteral("Data"))).removeRecursively();
    ASSERT_TRUE(modu.ConnectDB());
    // One journal row is written, then the connection is closed so the file's bytes can be read
    // unchanged, and reopened for the compaction.
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    db.close();
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));
    ASSERT_TRUE(modu.ConnectDB());

    EXPECT_FALSE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
    // No prompt is shown for a missing Data folder; false is the only report. The connection stays
    // open and the folder is not recreated.
    EXPECT_TRUE(prompts.calls().empty()); // the caller raises the alarm
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(journalCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Data")))); // not created
    db.close();
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), original);
}

TEST_F(ModuDataTest, FailedReplacementLeavesTheOriginalAndReportsFalse)
{
    // Something in the way of the file that replaces the database.
    folder.write(QStringLiteral("DataBase.dat.compacted/blocker"), QByteArray("x"));
    ASSERT_TRUE(modu.ConnectDB());
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    db.close();
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));
    ASSERT_TRUE(modu.ConnectDB());

    EXPECT_FALSE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("CompactJetDatabase(75) Path/File access error")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(journalCount(), 1);
    db.close();
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), original);
}

TEST_F(ModuDataTest, ACopyThatDoesNotReachTheDiskDoesNotReplaceTheDatabase)
{
    ASSERT_TRUE(modu.ConnectDB());
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    db.close();
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));
    ASSERT_TRUE(modu.ConnectDB());
    {
        // While the probe built with EIO exists, compaction must record at least one sync. It
        // still returns false with the same 75 message, keeps the original and leaves no
        // ".compacted" file.
        strevant::test::SyncProbe probe(EIO);
        EXPECT_FALSE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
        EXPECT_FALSE(probe.syncs().empty());
    }
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("CompactJetDatabase(75) Path/File access error")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(journalCount(), 1);
    db.close();
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), original);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral(".compacted")));
}

TEST_F(ModuDataTest, CompactionInAReadOnlyProgramFolderFailsCleanly)
{
    ASSERT_TRUE(modu.ConnectDB());
    modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
    db.close();
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));
    ASSERT_TRUE(modu.ConnectDB());

    const auto writable = QFileInfo(folder.root()).permissions();
    // The root becomes read and execute only, for all. When PermissionsEnforced reports that modes
    // are not honoured here, the permissions are put back before skipping.
    QFile::setPermissions(folder.root(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    bool result = true;
    {
        PermissionsEnforced enforced;
        if (!enforced.enforced()) {
            QFile::setPermissions(folder.root(), writable);
            GTEST_SKIP() << "file permissions cannot be enforced here";
        }
        result = modu.CompactJetDatabase(QStringLiteral("DataBase.dat"));
    }
    // Restored straight after the call, before any check runs.
    QFile::setPermissions(folder.root(), writable);

    EXPECT_FALSE(result);
    EXPECT_EQ(prompts.messageTexts(), QStringList{QStringLiteral("CompactJetDatabase(70) Permission denied")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(journalCount(), 1);
    db.close();
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), original);
}

TEST_F(ModuDataTest, CompactionOnAFullDiskIsToldAsDiskFullAndKeepsTheDatabase)
{
    // The program folder on a small file system that still holds the work
    // file (its own, in Data) but not the copy that would replace the
    // database.
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));
    ASSERT_FALSE(original.isEmpty());
    const qint64 size = original.size();
    // The child first gets its own mount namespace. The root becomes a tmpfs twice the database's
    // size plus 64 KiB, and Data becomes its own tmpfs four times the size, so the work file fits
    // there. The root is then filled until half the database's size is free, so the replacing copy
    // cannot fit.
    const ChildResult child = runInChild([&](ChildResult& out) {
        QString why = strevant::test::ownMountNamespace();
        if (why.isEmpty()) {
            why = strevant::test::mountTmpfs(folder.root(), 2 * size + 65536);
        }
        if (why.isEmpty()) {
            // Mounting over the root hides the files already there, so the database is written
            // again and Data is recreated on the new file system.
            folder.write(QStringLiteral("DataBase.dat"), original);
            QDir(folder.root()).mkpath(QStringLiteral("Data"));
            why = strevant::test::mountTmpfs(folder.file(QStringLiteral("Data")), 4 * size + 65536);
        }
        if (why.isEmpty() && !strevant::test::fillUntilFree(folder.file(QStringLiteral("filler")), size / 2)) {
            why = QStringLiteral("the small file system cannot be filled");
        }
        if (!why.isEmpty()) {
            out.skipped = why;
            return;
        }
        out.set(QStringLiteral("connected"), modu.ConnectDB());
        out.set(QStringLiteral("result"), modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
        out.set(QStringLiteral("messages"), prompts.messageTexts().join(u'|'));
        out.set(QStringLiteral("rows"), db.execute(QStringLiteral("select * from FormulaInfo0")).RecordCount() == 30);
        out.set(QStringLiteral("files"), QDir(folder.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                                       QDir::Name).join(u' '));
        out.set(QStringLiteral("kept"), folder.read(QStringLiteral("DataBase.dat")) == original);
    });
    if (!child.skipped.isEmpty()) {
        GTEST_SKIP() << child.skipped.toStdString();
    }
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["connected"], QStringLiteral("1"));
    EXPECT_EQ(child["result"], QStringLiteral("0"));
    EXPECT_EQ(child["messages"], QStringLiteral("CompactJetDatabase(61) Disk full"));
    EXPECT_EQ(child["rows"], QStringLiteral("1")); // reopened on the database as it was
    // Only these three names remain, so no partial copy is left after the disk-full failure.
    EXPECT_EQ(child["files"], QStringLiteral("Data DataBase.dat filler"));
    EXPECT_EQ(child["kept"], QStringLiteral("1"));
}

TEST_F(ModuDataTest, CompactionKeepsAWriteProtectedDatabaseAsItIs)
{
    // Made read-only by the operator in a writable folder: it cannot be
    // replaced any more than it could be deleted.
    const QString path = dbPath();
    // The inode is recorded to show later that the file was never replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QByteArray original = folder.read(QStringLiteral("DataBase.dat"));

    // As a user whom the mode binds: the tests may run as root.
    const ChildResult child = runInChild([&](ChildResult& out) {
        // The child drops to an unprivileged user, and skips if the 0444 mode still lets it write,
        // as it would for root.
        if (const QString why = strevant::test::becomeNobody(folder.root()); !why.isEmpty()) {
            out.skipped = why;
            return;
        }
        if (::access(QFile::encodeName(path).constData(), W_OK) == 0) {
            out.skipped = QStringLiteral("the file's mode does not bind this process");
            return;
        }
        out.set(QStringLiteral("connected"), modu.ConnectDB());
        out.set(QStringLiteral("result"), modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
        out.set(QStringLiteral("messages"), prompts.messageTexts().join(u'|'));
        out.set(QStringLiteral("open"), db.isOpen());
        out.set(QStringLiteral("rows"), db.execute(QStringLiteral("select * from FormulaInfo0")).RecordCount() == 30);
        out.set(QStringLiteral("work file"), QFileInfo::exists(workPath()));
        out.set(QStringLiteral("copy left"), QFileInfo::exists(path + QStringLiteral(".compacted")));
        prompts.clear();
        modu.InOperateRec(QStringLiteral("Print"), QStringLiteral("Print Data file"));
        out.set(QStringLiteral("later write"), prompts.messageTexts().join(u'|'));
    });
    if (!child.skipped.isEmpty()) {
        GTEST_SKIP() << child.skipped.toStdString();
    }
    ASSERT_TRUE(child.finished) << child["exception"].toStdString() << child["signal"].toStdString();
    EXPECT_EQ(child["connected"], QStringLiteral("1"));
    EXPECT_EQ(child["result"], QStringLiteral("0"));
    EXPECT_EQ(child["messages"], QStringLiteral("CompactJetDatabase(75) Path/File access error"));
    EXPECT_EQ(child["open"], QStringLiteral("1"));
    EXPECT_EQ(child["rows"], QStringLiteral("1"));
    EXPECT_EQ(child["work file"], QStringLiteral("1")); // left for the next compaction to delete
    EXPECT_EQ(child["copy left"], QStringLiteral("0"));
    // The database is still read-only after the failed compaction, so the next journal insert
    // fails with its own box.
    EXPECT_TRUE(child["later write"].startsWith(QStringLiteral("InOperateRec("))) // still protected
        << child["later write"].toStdString();

    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(folder.read(QStringLiteral("DataBase.dat")), original);
}

TEST_F(ModuDataTest, CompactedDatabaseKeepsTheModeOfTheFileItReplaces)
{
    // With umask 022 a newly created file cannot get group write, so a compacted file with mode
    // 0664 shows that the old mode was copied over. A new inode each round shows the file really
    // was replaced.
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {mode_t(0640), mode_t(0600), mode_t(0664)}) {
        ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), mode), 0);
        struct stat before {};
        ::stat(QFile::encodeName(dbPath()).constData(), &before);
        // Compaction leaves the connection open, so each round closes it at the end and connects
        // again at the start.
        ASSERT_TRUE(modu.ConnectDB());
        EXPECT_TRUE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
        EXPECT_TRUE(prompts.calls().empty());
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(dbPath()).constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(db.execute(QStringLiteral("select * from FormulaInfo0")).RecordCount(), 30);
        db.close();
    }
    ::umask(mask);
}

TEST_F(ModuDataTest, CompactionWithoutADatabaseOnlyReportsTheClosing)
{
    QFile::remove(dbPath());
    // With no file, only the box from the closing step appears, and the database is not created.
    EXPECT_FALSE(modu.CompactJetDatabase(QStringLiteral("DataBase.dat")));
    EXPECT_EQ(prompts.messageTexts(),
              QStringList{QStringLiteral("ConnectDB(3704) Operation is not allowed when the object is closed.")});
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
}
