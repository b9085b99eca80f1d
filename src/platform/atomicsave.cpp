#include "platform/atomicsave.h"

#include "platform/programfolder.h"
#include "platform/vberrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace strevant::platform {

namespace {

[[noreturn]] void failWith(int number, const QString& target)
{
    throw VbException(number, vbErrorDescription(number) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
}

} // namespace

void saveReplacing(const QString& target, const std::function<bool(const QString& temporary)>& write)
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
    temporary.close();
    if (!write(temporaryPath)) {
        failWith(vberr::PathFileAccessError, target);
    }
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(info.absoluteFilePath()).constData())
        != 0) {
        const int cause = errno;
        failWith(cause == EACCES || cause == EPERM || cause == EISDIR || cause == EROFS || cause == EBUSY
                     ? vberr::PermissionDenied
                     : vberr::PathFileAccessError,
                 target);
    }
    temporary.setAutoRemove(false);
    syncFolder(folder);
}

void saveBitmap(const QImage& image, const QString& target)
{
    saveReplacing(target, [&](const QString& temporary) { return image.save(temporary, "BMP"); });
}

} // namespace strevant::platform
