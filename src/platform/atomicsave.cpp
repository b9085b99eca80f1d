#include "platform/atomicsave.h"

#include "platform/programfolder.h"
#include "platform/vberrors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strevant::platform {

namespace {

[[noreturn]] void failWith(int number, const QString& target)
{
    throw VbException(number, vbErrorDescription(number) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
}

// The mode a file made by the operator gets: 0666 less the umask.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return 0666 & ~static_cast<mode_t>(mask);
                }
            }
        }
    }
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// The temporary files this process is writing now; a save leaves them alone
// when it clears the ones an interrupted save left behind.
std::mutex inFlightMutex;
std::set<QString> inFlight;

struct InFlight {
    explicit InFlight(const QString& path) : path_(QFileInfo(path).absoluteFilePath())
    {
        const std::lock_guard lock(inFlightMutex);
        inFlight.insert(path_);
    }
    ~InFlight()
    {
        const std::lock_guard lock(inFlightMutex);
        inFlight.erase(path_);
    }
    QString path_;
};

void removeLeftovers(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.save-[A-Za-z0-9]{6}\\.tmp$"));
    const QDir dir(folder);
    const std::lock_guard lock(inFlightMutex);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        if (pattern.match(name).hasMatch() && !inFlight.contains(path)) {
            QFile::remove(path);
        }
    }
}

} // namespace

void saveReplacing(const QString& target, const std::function<WriteResult(const QString& temporary)>& write)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        failWith(vberr::PathNotFound, target);
    }
    if (info.fileName().isEmpty() || info.isDir()) {
        failWith(vberr::PermissionDenied, target);
    }
    QTemporaryFile temporary(folder + QStringLiteral("/.save-XXXXXX.tmp"));
    if (!temporary.open()) {
        failWith(QFileInfo(folder).isWritable() ? vberr::PathFileAccessError : vberr::PermissionDenied, target);
    }
    const QString temporaryPath = temporary.fileName();
    const InFlight writing(temporaryPath);
    temporary.close();
    if (const WriteResult written = write(temporaryPath); !written.ok()) {
        failWith(writeErrorNumber(written.cause(), vberr::PathFileAccessError), target);
    }
    // The temporary file is made private; the saved one gets the mode of the
    // file it replaces, or that of a new file.
    struct stat existing;
    const QByteArray targetName = QFile::encodeName(info.absoluteFilePath());
    const mode_t mode = ::stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        ? existing.st_mode & 07777
        : newFileMode();
    // The writer may have put a new file at the temporary path: it is opened
    // again by name. Its mode and data reach the disk before it takes the
    // place of the earlier file, so a power cut cannot leave that one empty
    // or partial.
    const int fd = ::open(QFile::encodeName(temporaryPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        failWith(vberr::PathFileAccessError, target);
    }
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        failWith(vberr::PathFileAccessError, target);
    }
    const int unsynced = syncFile(fd);
    ::close(fd);
    if (unsynced != 0) {
        failWith(writeErrorNumber(unsynced, vberr::PathFileAccessError), target);
    }
    if (std::rename(QFile::encodeName(temporaryPath).constData(), targetName.constData()) != 0) {
        const int cause = errno;
        failWith(cause == EACCES || cause == EPERM || cause == EISDIR || cause == EROFS || cause == EBUSY
                     ? vberr::PermissionDenied
                     : vberr::PathFileAccessError,
                 target);
    }
    temporary.setAutoRemove(false);
    syncFolder(folder);
    removeLeftovers(folder);
}

void saveBytes(const QByteArray& bytes, const QString& target)
{
    saveReplacing(target, [&](const QString& temporary) {
        const int cause = writeFileContent(temporary, bytes);
        return cause == 0 ? WriteResult::done() : WriteResult::failed(cause);
    });
}

void saveBitmap(const QImage& image, const QString& target)
{
    // Formed in memory and written by saveBytes: the image writer tells no
    // cause of a failed write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) {
        failWith(vberr::PathFileAccessError, target);
    }
    buffer.close();
    saveBytes(bytes, target);
}

} // namespace strevant::platform
