/*
 * Checks the file-writing helpers, which report failure as an errno value, with 0 for success,
 * instead of throwing. writeAll writes a whole buffer to a descriptor, writeFileContent replaces
 * the content of an existing file, syncFile flushes a descriptor, and writeErrorNumber turns an
 * errno into a classic error number. replaceSyncCall swaps the sync call and returns the one it
 * replaced, so a test can put it back. Some cases rely on /dev/full and pipe2, and one runs in a
 * child process through runInChild.
 */
#include "platform/filewrite.h"

#include "platform/vberrors.h"
#include "support/childrun.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

using namespace strevant::platform;
using strevant::test::ChildResult;
using strevant::test::runInChild;
using strevant::test::TempFolder;

TEST(WriteErrorNumber, OnlyAFullDiskOrQuotaIsDiskFull)
{
    struct Case {
        int cause;
        int otherwise;
        int number;
    };
    // Only ENOSPC and EDQUOT become DiskFull; any other cause, and 0 for an unknown one, leaves
    // the fallback number as given.
    const Case cases[] = {
        {ENOSPC, vberr::DeviceIoError, vberr::DiskFull},
        {ENOSPC, vberr::PathFileAccessError, vberr::DiskFull},
        {EDQUOT, vberr::DeviceIoError, vberr::DiskFull},
        {EDQUOT, vberr::PermissionDenied, vberr::DiskFull},
        {EIO, vberr::DeviceIoError, vberr::DeviceIoError},
        {EIO, vberr::PathFileAccessError, vberr::PathFileAccessError},
        {EFBIG, vberr::DeviceIoError, vberr::DeviceIoError},
        {EACCES, vberr::PermissionDenied, vberr::PermissionDenied},
        {EROFS, vberr::PermissionDenied, vberr::PermissionDenied},
        {EPIPE, vberr::DeviceIoError, vberr::DeviceIoError},
        {EBADF, vberr::PathFileAccessError, vberr::PathFileAccessError},
        {0, vberr::PathFileAccessError, vberr::PathFileAccessError}, // cause unknown
        {0, vberr::DeviceIoError, vberr::DeviceIoError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeErrorNumber(c.cause, c.otherwise), c.number)
            << std::strerror(c.cause) << " instead of " << c.otherwise;
    }
}

TEST(WriteAll, AFullDeviceGivesItsCause)
{
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        GTEST_SKIP() << "/dev/full cannot be opened here: " << std::strerror(errno);
    }
    // A large write and a one-byte write both fail with ENOSPC.
    EXPECT_EQ(writeAll(fd, QByteArray(100000, 'x')), ENOSPC);
    EXPECT_EQ(writeAll(fd, QByteArray("x")), ENOSPC);
    EXPECT_EQ(writeAll(fd, QByteArray()), 0); // nothing to write, nothing fails
    ::close(fd);
}

TEST(WriteAll, OtherFailuresGiveTheirOwnCause)
{
    // A descriptor open for reading only, and one already closed.
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("read-only"), "x");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A read-only descriptor and a closed one both give EBADF, and the file keeps its single byte.
    EXPECT_EQ(writeAll(fd, QByteArray("more")), EBADF);
    ::close(fd);
    EXPECT_EQ(writeAll(fd, QByteArray("more")), EBADF);
    EXPECT_EQ(folder.read(QStringLiteral("read-only")), QByteArray("x"));

    // A pipe nobody reads any more.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    // SIGPIPE is ignored so that the write returns EPIPE instead of ending the process; the
    // earlier handler is restored afterwards.
    const auto before = ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(writeAll(fds[1], QByteArray("x")), EPIPE);
    ::signal(SIGPIPE, before);
    ::close(fds[1]);
}

TEST(WriteAll, GoesOnAfterShortWritesAndInterruptions)
{
    // A writer blocked on a full pipe is interrupted again and again while the
    // reader drains it slowly: each write ends early or with EINTR.
    struct sigaction action {};
    // The empty handler lets SIGUSR1 interrupt a blocked write without ending the process.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the interruption reaches the writer
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // 3 << 20 is 3145728 bytes, far more than the pipe's buffer, so the writer blocks until the
    // reader drains it.
    QByteArray bytes(3 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The value depends on the position and, through i / 4093, on the block, so a lost,
        // repeated or reordered chunk shows up in the final comparison.
        bytes[i] = char(i * 7 + i / 4093);
    }
    std::atomic<int> result{-1};
    std::atomic<bool> running{true};
    // The writer closes its end when it is done, which gives the reader end of file.
    std::thread writer([&] {
        result = writeAll(fds[1], bytes);
        running = false;
        ::close(fds[1]);
    });
    const pthread_t writerThread = writer.native_handle();
    QByteArray received;
    char buffer[1000];
    for (;;) {
        // Each round signals the writer while it is still running, so its pending write can return
        // short or with EINTR.
        if (running) {
            ::pthread_kill(writerThread, SIGUSR1);
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    writer.join();
    ::close(fds[0]);
    ::sigaction(SIGUSR1, &saved, nullptr);

    // writeAll resumed after every short or interrupted write: it returned 0 and every byte
    // arrived in order.
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, AWriteCutShortByALimitWritesWhatFitsAndGivesTheCause)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("limited"), "");
    const ChildResult child = runInChild([&](ChildResult& out) {
        // The limit is set inside the child's callback, so the test process itself keeps writing
        // without it.
        strevant::test::limitFileSize(4096);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        out.set(QStringLiteral("cause"), QString::number(writeAll(fd, QByteArray(10000, 'x'))));
        ::close(fd);
    });
    ASSERT_TRUE(child.finished) << child["exception"].toStdString();
    // 4096 of the 10000 bytes are written and the cause is EFBIG, which writeErrorNumber leaves at
    // the fallback DeviceIoError rather than DiskFull.
    EXPECT_EQ(child["cause"], QString::number(EFBIG));
    EXPECT_EQ(folder.read(QStringLiteral("limited")), QByteArray(4096, 'x'));
    EXPECT_EQ(writeErrorNumber(EFBIG, vberr::DeviceIoError), vberr::DeviceIoError);
}

TEST(WriteFileContent, ReplacesTheContentOfAnExistingFileOnly)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("kept"), "an earlier, longer content");
    // The longer earlier content is cut down to the three new bytes.
    EXPECT_EQ(writeFileContent(path, QByteArray("new")), 0);
    EXPECT_EQ(folder.read(QStringLiteral("kept")), QByteArray("new"));

    // A missing file gives ENOENT and is not created.
    EXPECT_EQ(writeFileContent(folder.file(QStringLiteral("missing")), QByteArray("x")), ENOENT);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("missing"))));

    if (QFile::exists(QStringLiteral("/dev/full"))) {
        EXPECT_EQ(writeFileContent(QStringLiteral("/dev/full"), QByteArray(5000, 'x')), ENOSPC);
    }
}

TEST(SyncFile, AFailedSyncGivesItsCauseUnlessTheFileSystemCannotSync)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("synced"), "x");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each case: what the sync call answers, one errno value (0: done) a
    // call, and what syncFile tells.
    struct Case {
        std::vector<int> answers;
        int cause;
    };
    const Case cases[] = {
        {{0}, 0},
        {{EIO}, EIO},
        {{ENOSPC}, ENOSPC},
        {{EDQUOT}, EDQUOT},
        {{EROFS}, EROFS},
        {{EINVAL}, 0},           // a file system without sync: nothing to wait for
        {{EINTR, EINTR, 0}, 0},  // an interrupted sync is asked again
        {{EINTR, EIO}, EIO},
    };
    for (const Case& c : cases) {
        std::size_t calls = 0;
        int seenFd = -1;
        // The stub records the descriptor, sets errno to the next answer and returns -1 for an
        // error or 0 for success. The call count then shows how often syncFile retried.
        const SyncCall previous = replaceSyncCall([&](int syncFd) {
            seenFd = syncFd;
            const int answer = c.answers.at(calls++);
            errno = answer;
            return answer == 0 ? 0 : -1;
        });
        // The strerror text of the first answer labels a failure.
        EXPECT_EQ(syncFile(fd), c.cause) << std::strerror(c.answers.front());
        EXPECT_EQ(calls, c.answers.size()) << std::strerror(c.answers.front());
        EXPECT_EQ(seenFd, fd);
        // The previous call is put back before the next case.
        replaceSyncCall(previous);
    }
    // The real call again: a file syncs, a pipe cannot be synced and passes, a
    // closed descriptor fails.
    EXPECT_EQ(syncFile(fd), 0);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // A pipe cannot be synced, and syncFile reports that as success.
    EXPECT_EQ(syncFile(fds[1]), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    ::close(fd);
    // The closed descriptor gives EBADF.
    EXPECT_EQ(syncFile(fd), EBADF);
}
