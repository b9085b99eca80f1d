#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace strevant::platform {

// The error number a failed write of one of the program's files is reported
// with: 61 "Disk full" when the cause (an errno value) is a full disk or an
// exhausted quota, `otherwise` for any other cause and for an unknown one (0).
int writeErrorNumber(int cause, int otherwise);

// Writes every byte to the descriptor, going on after short writes and
// interruptions. 0 when all were written, otherwise the errno value of the
// failure.
int writeAll(int fd, QByteArrayView bytes);

// Replaces the content of an existing file with the bytes. 0 when done,
// otherwise the errno value of the failure.
int writeFileContent(const QString& path, QByteArrayView bytes);

// Forces the data of an open file to the disk before it takes the place of
// an earlier one. 0 when done, and when the file system cannot sync at all
// (EINVAL): there is nothing to wait for. Otherwise the errno value of the
// failure: the data may never reach the disk.
int syncFile(int fd);

// The call syncFile makes: fsync's contract, 0 or -1 with errno set. Tests
// put one in its place to play a failing disk; an empty one restores fsync.
// Returns the call it replaced.
using SyncCall = std::function<int(int fd)>;
SyncCall replaceSyncCall(SyncCall call);

// How a writer of a file ended: done, or failed with the errno value of the
// cause, 0 when the cause is not known. Built only through its two makers, so
// a plain truth value never passes for one.
class WriteResult {
public:
    static WriteResult done() { return WriteResult(true, 0); }
    static WriteResult failed(int cause = 0) { return WriteResult(false, cause); }

    bool ok() const { return ok_; }
    int cause() const { return cause_; }

private:
    WriteResult(bool ok, int cause) : ok_(ok), cause_(cause) {}

    bool ok_;
    int cause_;
};

} // namespace strevant::platform
