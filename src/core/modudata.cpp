/*
 * Opens, closes and compacts the program's SQLCipher database file, and appends journal rows to
 * OperRec. Compaction runs in two stages: compactInto exports the database into a fresh work file
 * and verifies it against the source, then replaceWith copies that file beside the target, syncs
 * it and renames it over the original. throwFileError turns file-level failures into VbException
 * numbers, so ErrorScope reports them like any other error. InOperateRec and InOperateRecAlways
 * share LastOperKey_ to suppress repeated identical journal lines.
 */
#include "core/modudata.h"

#include "core/dbconnection.h"
#include "platform/deferrederror.h"
#include "platform/filewrite.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strevant::core {

using platform::ErrorScope;
using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// The hourglass over all windows, when the program has windows at all.
class WaitCursor {
public:
    WaitCursor()
    {
        // Only a GUI application has a cursor to override; in a console or test run nothing is
        // shown and restore does nothing.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            shown_ = true;
        }
    }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void restore()
    {
        // shown_ lets restore run twice, so an early restore followed by the destructor removes
        // the override only once.
        if (shown_) {
            QGuiApplication::restoreOverrideCursor();
            shown_ = false;
        }
    }

private:
    bool shown_ = false;
};

[[noreturn]] void throwFileError(int errorNumber)
{
    // Permission-type causes (EACCES, EPERM, EROFS) map to the permission-denied number and any
    // other cause to the path/file access number, both passed through writeErrorNumber together
    // with the errno.
    const bool denied = errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS;
    throw VbException(
        platform::writeErrorNumber(errorNumber, denied ? vberr::PermissionDenied : vberr::PathFileAccessError));
}

void syncDescriptor(int fd)
{
    if (fd < 0) {
        return;
    }
    // syncFile returns 0 on success or an error cause; any nonzero cause is raised.
    if (const int cause = platform::syncFile(fd)) {
        throwFileError(cause);
    }
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

private:
    int fd_;
};

// Copies a file and forces it to the disk before returning.
void copyDurably(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        throw VbException(vberr::PathFileAccessError);
    }
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL makes the open fail if the file already exists, so replaceWith deletes any leftover
    // before calling this.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throwFileError(errno);
    }
    const Descriptor out(fd);
    // The file is read in 1 MiB pieces, so a large database is never held in memory at once.
    constexpr qint64 Chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(Chunk);
        // An empty read counts as a failure only when QFile also reports an error.
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError) {
            throw VbException(vberr::DeviceIoError);
        }
        if (const int cause = platform::writeAll(fd, bytes)) {
            throw VbException(platform::writeErrorNumber(cause, vberr::DeviceIoError));
        }
    }
    // The copy is synced before returning, so the rename in replaceWith never puts in place a file
    // whose data has not yet reached the disk.
    syncDescriptor(fd);
}

// Makes a rename in the folder durable; a folder that cannot be synced is
// not an error.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // O_DIRECTORY refuses anything that is not a folder; a failure to open the folder or to sync
    // it is ignored.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// An identifier read from the database's own catalogue, quoted.
QString quotedName(const QString& name)
{
    QString quoted = name;
    // Embedded double quotes are doubled, so a table named a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Proves that the copy is sound and holds every table of the original with
// as many rows.
void verifyCopy(const QString& original, const QString& copy, const QString& key)
{
    DbConnection a;
    DbConnection b;
    a.open(original, key);
    b.open(copy, key);
    const Recordset check = b.execute(QStringLiteral("PRAGMA integrity_check"));
    // integrity_check returns the single row ok for a sound file; anything else, or no row at all,
    // counts as damage.
    if (check.RecordCount() == 0 || check.value(0, 0).toString() != QLatin1String("ok")) {
        throw VbException(vberr::DatabaseError, QStringLiteral("The compacted copy is damaged."));
    }
    const QString tables = QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? ORDER BY name");
    const Recordset left = a.execute(tables, {QStringLiteral("table")});
    const Recordset right = b.execute(tables, {QStringLiteral("table")});
    // Both name lists are sorted, so they match only when both databases hold exactly the same
    // tables.
    bool same = left.RecordCount() == right.RecordCount();
    for (int i = 0; same && i < left.RecordCount(); ++i) {
        const QString name = left.value(i, 0).toString();
        if (name != right.value(i, 0).toString()) {
            same = false;
            break;
        }
        const QString count = QStringLiteral("SELECT count(*) FROM ") + quotedName(name);
        // Row counts are compared table by table: 120 rows in the source against 119 in the copy
        // fails the check.
        same = a.execute(count).value(0, 0) == b.execute(count).value(0, 0);
    }
    if (!same) {
        throw VbException(vberr::DatabaseError, QStringLiteral("The compacted copy differs from the database."));
    }
}

} // namespace

QString databasePassword(const platform::SettingsStore& settings)
{
    return settings.read(QString::fromLatin1(DbPasswordSection), QString::fromLatin1(DbPasswordKey),
                         QString::fromLatin1(DbPasswordDefault));
}

ModuData::ModuData(DbConnection& connection, const platform::ProgramFolder& folder,
                   const platform::SettingsStore& settings, platform::Prompts& prompts, const UserSession& user,
                   Clock clock)
    : db_(connection), folder_(folder), settings_(settings), prompts_(prompts), user_(user),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

bool ModuData::ConnectDB()
{
    WaitCursor cursor;
    const QString path = folder_.path(QString::fromLatin1(DatabaseFileName));
    // The missing-file case returns before the scope exists, so no error box is shown.
    if (!QFileInfo::exists(path)) {
        return false;
    }
    ErrorScope err(prompts_, QStringLiteral("ConnectDB"));
    if (err.attempt([&] { db_.open(path, databasePassword(settings_)); })) {
        return true;
    }
    // The hourglass is removed before finish, so the error is reported with the normal pointer.
    cursor.restore();
    err.finish();
    return false;
}

bool ModuData::DisconnectDB()
{
    ErrorScope err(prompts_, QStringLiteral("ConnectDB"));
    return err.attempt([&] { db_.close(); });
}

void ModuData::compactInto(const QString& source, const QString& target, const QString& key) const
{
    if (!QFileInfo::exists(source)) {
        throw VbException(vberr::FileNotFound);
    }
    DbConnection db;
    // The source is opened first, so a wrong key or an unreadable file fails before the target is
    // created.
    db.open(source, key);
    try {
        // The target is created empty (its folder must exist), then every
        // table, index and sequence is written into it, encrypted with the
        // same key.
        DbConnection created;
        created.open(target, key, DbConnection::OpenMode::Create);
        created.close();
        // Parameters carry the path and the key, so neither is pasted into the SQL text.
        db.execute(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {target, key});
        db.execute(QStringLiteral("SELECT sqlcipher_export('compacted')"));
        db.execute(QStringLiteral("DETACH DATABASE compacted"));
        // The source is closed before the check, because verifyCopy opens both files again with
        // connections of its own.
        db.close();
        verifyCopy(source, target, key);
    } catch (...) {
        // On any failure the half-written target is deleted and the error rethrown, so no partial
        // work file is left behind.
        if (db.isOpen()) {
            db.close();
        }
        QFile::remove(target);
        throw;
    }
}

void ModuData::replaceWith(const QString& compacted, const QString& target, const QString& key) const
{
    // A database file this process may not write is one it may not delete
    // either: it stays as it is, write-protected.
    const QByteArray targetName = QFile::encodeName(target);
    // Only EACCES stops here; a file that does not exist fails in stat below with its own number.
    if (::access(targetName.constData(), W_OK) != 0 && errno == EACCES) {
        throw VbException(vberr::PathFileAccessError);
    }
    struct stat existing;
    // The file's mode is kept in existing for the chmod below.
    if (::stat(targetName.constData(), &existing) != 0) {
        throwFileError(errno);
    }

    // The copy is made beside the target and renamed over it in one step, so
    // the target is at every moment either the old or the new database. It
    // gets the mode of the file it replaces.
    const QString temp = target + QStringLiteral(".compacted");
    // A leftover temp file from an earlier run is removed first, because copyDurably creates its
    // target with O_EXCL and would fail on it.
    if (QFileInfo::exists(temp) && !QFile::remove(temp)) {
        throw VbException(vberr::PathFileAccessError);
    }
    try {
        copyDurably(compacted, temp);
        DbConnection check;
        // Opening the copy with the key proves it is readable before it takes the target's place.
        check.open(temp, key);
        check.close();
        // Only the permission bits (07777) are copied, so a 0600 database gets a 0600 replacement.
        if (::chmod(QFile::encodeName(temp).constData(), existing.st_mode & 07777) != 0) {
            throwFileError(errno);
        }
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // A rename within one filesystem replaces the target in one step. On failure errno is saved
    // before the temp file is removed, because the removal can change it, and the saved number is
    // raised.
    if (std::rename(QFile::encodeName(temp).constData(), targetName.constData()) != 0) {
        const int error = errno;
        QFile::remove(temp);
        throwFileError(error);
    }
    // Syncing the folder makes the rename itself durable.
    syncFolderOf(target);
}

bool ModuData::CompactJetDatabase(const QString& fileName)
{
    ErrorScope err(prompts_, QStringLiteral("CompactJetDatabase"));
    // The connection is closed first, so the source file is not held open while it is exported and
    // replaced; the result of the close is not checked.
    DisconnectDB();

    const QString work = folder_.path(QString::fromLatin1(WorkFileName));
    const QString source = folder_.path(fileName);
    const QString key = databasePassword(settings_);

    const bool compacted = err.attempt([&] {
        // A leftover work file from an earlier compaction is removed, so the export starts from an
        // empty file.
        if (QFileInfo::exists(work) && !QFile::remove(work)) {
            throw VbException(vberr::PathFileAccessError);
        }
        compactInto(source, work, key);
    });
    if (!compacted) {
        // The caller raises the alarm; nothing is shown here.
        err.clear();
        ConnectDB();
        return false;
    }

    const bool replaced = err.attempt([&] { replaceWith(work, source, key); });
    // The failure is taken out of the scope before ConnectDB runs, since ConnectDB reports through
    // a scope of its own.
    platform::VbError failure = err.error();
    if (!key.isEmpty()) {
        // The key is passed to ATTACH and can appear in a database error description, so it is
        // masked before the error is shown.
        failure.description.replace(key, QStringLiteral("***"));
    }
    err.clear();
    const bool reopened = ConnectDB();
    if (failure.isSet()) {
        // The failure is raised only after reopening, so the connection is open again whichever
        // way compaction went.
        err.raise(failure);
    }
    return replaced && reopened;
}

void ModuData::InOperateRec(const QString& affairtype, const QString& affair)
{
    const QString key = affairtype + affair;
    // The check compares the joined text, so type ab with affair c equals type a with affair bc
    // and is skipped as well.
    if (key == LastOperKey_) {
        return;
    }
    InOperateRecAlways(affairtype, affair);
}

void ModuData::InOperateRecAlways(const QString& affairtype, const QString& affair)
{
    // Kept before the insert, so a failed insert is not retried by the next
    // equal call.
    LastOperKey_ = affairtype + affair;

    ErrorScope err(prompts_, QStringLiteral("InOperateRec"));
    err.attempt([&] {
        // OperDate is stored as DbConnection's date-time text of clock_, so tests can supply a
        // fixed time.
        db_.execute(QStringLiteral("insert into OperRec ([admin_id],[admin_name],[affairtype],[affair],[OperDate])"
                                   "values (?,?,?,?,?)"),
                    {QString::number(user_.CurrentUserNo), user_.CurrentUserName, affairtype, affair,
                     DbConnection::dateTimeText(clock_())});
    });
}

} // namespace strevant::core
