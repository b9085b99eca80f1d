#pragma once

// Test code that changes the process for good (another user, a mount
// namespace of its own, a file size limit) runs in a forked child; what it
// finds comes back to the test as named values.

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace strevant::test {

// What a child reported.
struct ChildResult {
    bool finished = false;          // the body ran to its end and reported
    QString skipped;                // why the body could not do its work
    QMap<QString, QString> values;  // what it found

    QString operator[](const QString& key) const { return values.value(key, QStringLiteral("<missing>")); }
    void set(const QString& key, const QString& value) { values.insert(key, value); }
    void set(const QString& key, bool value) { values.insert(key, value ? QStringLiteral("1") : QStringLiteral("0")); }
    void set(const QString& key, const char* value) { values.insert(key, QString::fromUtf8(value)); }
};

inline QString errnoText(const char* what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Runs `body` in a forked child, killed after `timeout` seconds. The test's
// own expectations belong in the parent: failures recorded in the child are
// lost with it.
inline ChildResult runInChild(const std::function<void(ChildResult&)>& body, unsigned timeout = 60)
{
    ChildResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.set(QStringLiteral("error"), errnoText("pipe"));
        return result;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(timeout);
        ChildResult out;
        try {
            body(out);
            out.finished = true;
        } catch (const std::exception& e) {
            out.set(QStringLiteral("exception"), e.what());
        } catch (...) {
            out.set(QStringLiteral("exception"), "unknown");
        }
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << out.finished << out.skipped << out.values;
        }
        const char* p = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, std::size_t(left));
            if (n <= 0 && errno != EINTR) {
                break;
            }
            if (n > 0) {
                p += n;
                left -= n;
            }
        }
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        result.set(QStringLiteral("error"), errnoText("fork"));
        return result;
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!bytes.isEmpty()) {
        QDataStream stream(bytes);
        stream >> result.finished >> result.skipped >> result.values;
    }
    if (WIFSIGNALED(status)) {
        result.finished = false;
        result.set(QStringLiteral("signal"), QString::number(WTERMSIG(status)));
    }
    return result;
}

// In a child: a mount namespace of its own, inside a user namespace of its
// own when this process may not mount. Empty when done, otherwise why not.
inline QString ownMountNamespace()
{
    const auto privateMounts = [] {
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? QString()
                                                                                 : errnoText("private mounts");
    };
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0) {
        return privateMounts();
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return errnoText("no mount namespace can be made here (unshare)");
    }
    const auto put = [](const char* file, const QByteArray& text) {
        QFile f(QString::fromLatin1(file));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        return QStringLiteral("the user namespace cannot be mapped");
    }
    return privateMounts();
}

// In a child with a mount namespace of its own: a tmpfs of `size` bytes
// over the existing folder. Empty when done, otherwise why not.
inline QString mountTmpfs(const QString& folder, qint64 size)
{
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                 options.constData()) != 0) {
        return errnoText("no file system can be mounted here (tmpfs)");
    }
    return {};
}

// Bytes still free for this user on the file system of `folder`; -1 when
// unknown.
inline qint64 freeBytes(const QString& folder)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        return -1;
    }
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Takes the free space of the file system of `folder` with the file `filler`
// until at most `leave` bytes are free.
inline bool fillUntilFree(const QString& filler, qint64 leave)
{
    const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const QByteArray chunk(4096, 'f');
    const QString folder = filler.left(filler.lastIndexOf(QLatin1Char('/')));
    bool ok = true;
    while (ok && freeBytes(folder) > leave) {
        const qint64 want = std::min<qint64>(chunk.size(), freeBytes(folder) - leave);
        const ssize_t n = ::write(fd, chunk.constData(), std::size_t(want));
        ok = n > 0;
    }
    ::close(fd);
    return freeBytes(folder) >= 0 && freeBytes(folder) <= leave;
}

// In a child run as root: the user nobody (65534), owning `folder` and all
// below it. A child not run as root stays the user it is. Empty when done,
// otherwise why not.
inline QString becomeNobody(const QString& folder)
{
    if (::geteuid() != 0) {
        return {};
    }
    constexpr uid_t Nobody = 65534;
    const auto own = [&](const QString& path) { return ::lchown(QFile::encodeName(path).constData(), Nobody, Nobody); };
    if (own(folder) != 0) {
        return errnoText("the folder cannot be given to nobody (chown)");
    }
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (own(it.next()) != 0) {
            return errnoText("the folder cannot be given to nobody (chown)");
        }
    }
    if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
        ::setresuid(Nobody, Nobody, Nobody) != 0) {
        return errnoText("the user cannot be changed");
    }
    if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) != 0) {
        return errnoText("the folder cannot be reached as nobody");
    }
    return {};
}

// In a child: files can grow to `bytes` and no further; a write past the
// limit fails with EFBIG instead of ending the process.
inline void limitFileSize(rlim_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace strevant::test
