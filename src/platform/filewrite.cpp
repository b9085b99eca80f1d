/*
 * Low-level write helpers that report failure as an errno value (0 for success) instead of
 * throwing. writeFileContent opens an existing file truncated and writes it through writeAll,
 * which loops over ::write until every byte is out. syncFile runs fsync, or a call put in its
 * place by replaceSyncCall; one mutex guards that shared call. writeErrorNumber turns full-disk
 * causes into the program's own error number.
 */
#include "platform/filewrite.h"

#include "platform/vberrors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace strevant::platform {

int writeErrorNumber(int cause, int otherwise)
{
    return cause == ENOSPC || cause == EDQUOT ? vberr::DiskFull : otherwise;
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The count is capped at SSIZE_MAX because write cannot report more than that in one
        // result.
        const ssize_t n = ::write(fd, p, std::size_t(std::min<qsizetype>(left, SSIZE_MAX)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            // No progress and no cause: not worth another try.
            return EIO;
        }
        p += n;
        left -= n;
    }
    return 0;
}

namespace {

std::mutex syncCallMutex;
SyncCall syncCall;

} // namespace

int syncFile(int fd)
{
    SyncCall call;
    {
        const std::lock_guard lock(syncCallMutex);
        // The call is copied under the lock and run outside it, so a replaceSyncCall made
        // meanwhile neither blocks on nor alters a sync in progress.
        call = syncCall;
    }
    for (;;) {
        // EINTR loops to try again; any other cause ends the loop.
        const int cause = (call ? call(fd) : ::fsync(fd)) == 0 ? 0 : errno;
        if (cause != EINTR) {
            return cause == EINVAL ? 0 : cause;
        }
    }
}

SyncCall replaceSyncCall(SyncCall call)
{
    const std::lock_guard lock(syncCallMutex);
    std::swap(syncCall, call);
    return call;
}

int writeFileContent(const QString& path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int cause = writeAll(fd, bytes);
    // A close failure is kept only when writing succeeded, so the first cause wins; EINTR from
    // close is not counted as a failure.
    if (::close(fd) != 0 && cause == 0 && errno != EINTR) {
        cause = errno;
    }
    return cause;
}

} // namespace strevant::platform
