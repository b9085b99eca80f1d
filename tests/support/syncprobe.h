#pragma once

// Stands in for the disk under the program's saves: every sync a save asks
// for (platform::syncFile) is recorded with what it found, and fails with a
// chosen cause, as a worn or full disk would answer.

#include "platform/filewrite.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strevant::test {

// The inode of a file, 0 when there is none.
inline quint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The bytes of a file, "<none>" when there is none.
inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class SyncProbe {
public:
    // What one sync found.
    struct Sync {
        QByteArray content; // of the file being synced
        quint64 inode = 0;  // its inode
        QByteArray watched; // what the watched path held at that moment
    };

    // Each sync fails with `cause` (an errno value) and syncs nothing; 0 lets
    // it sync. `watched` is read at each sync: a target still holding its
    // earlier bytes then has not been replaced yet.
    explicit SyncProbe(int cause = 0, QString watched = {})
        : state_(std::make_shared<State>(State{cause, std::move(watched), {}}))
    {
        const std::shared_ptr<State> state = state_;
        previous_ = platform::replaceSyncCall([state](int fd) {
            state->syncs.push_back(found(fd, state->watched));
            if (state->cause != 0) {
                errno = state->cause;
                return -1;
            }
            return ::fsync(fd);
        });
    }
    ~SyncProbe() { platform::replaceSyncCall(std::move(previous_)); }
    SyncProbe(const SyncProbe&) = delete;
    SyncProbe& operator=(const SyncProbe&) = delete;

    const std::vector<Sync>& syncs() const { return state_->syncs; }

private:
    struct State {
        int cause;
        QString watched;
        std::vector<Sync> syncs;
    };

    static Sync found(int fd, const QString& watched)
    {
        Sync sync;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            sync.inode = quint64(st.st_ino);
        }
        // The descriptor may be open for writing only: the file is read
        // through its entry under /proc, which also reaches a file without
        // a name yet.
        sync.content = bytesOf(QStringLiteral("/proc/self/fd/%1").arg(fd));
        sync.watched = watched.isEmpty() ? QByteArray() : bytesOf(watched);
        return sync;
    }

    std::shared_ptr<State> state_;
    platform::SyncCall previous_;
};

} // namespace strevant::test
