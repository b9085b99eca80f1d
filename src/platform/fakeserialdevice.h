#pragma once

// An in-memory SerialDevice for tests: devices exist by path, bytes are fed
// in by the test, written bytes are recorded, errors can be injected and a
// hook can answer writes (a scripted controller).
//
//     auto fake = std::make_unique<FakeSerialDevice>();
//     FakeSerialDevice& dev = *fake;
//     dev.addDevice("/dev/fake3");
//     dev.setOnWrite([&](const QString& path, const QByteArray& data) {
//         if (path == "/dev/fake3" && data == "?IDENTIFY\r") dev.feed("!");
//     });
//     CommPort port(std::move(fake));
//     port.setPortMap({"/dev/fake1", "", "/dev/fake3"});

#include "platform/commport.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace strevant::platform {

class FakeSerialDevice : public SerialDevice {
public:
    using WriteHook = std::function<void(const QString& path, const QByteArray& data)>;

    explicit FakeSerialDevice(QObject* parent = nullptr) : SerialDevice(parent) {}

    // --- set-up -----------------------------------------------------------
    void addDevice(const QString& path) { present_.insert(path); }
    void removeDevice(const QString& path) { present_.remove(path); }
    // A present device that refuses to open as busy.
    void setBusy(const QString& path, bool busy = true)
    {
        if (busy) {
            busy_.insert(path);
        } else {
            busy_.remove(path);
        }
    }
    // Settings the device refuses (applySettings and open fail).
    void setRefuseSettings(bool refuse) { refuseSettings_ = refuse; }
    // Called after every accepted write, with the open device's path.
    void setOnWrite(WriteHook hook) { onWrite_ = std::move(hook); }
    // The next write fails with this error (Fatal closes the port).
    void failNextWrite(ErrorKind kind = ErrorKind::Fatal) { failWrite_ = kind; }

    // --- driving ----------------------------------------------------------
    // Bytes "received" from the line; readyRead follows at once unless
    // quiet (then only pollInput or readAll sees them).
    void feed(const QByteArray& bytes, bool quiet = false)
    {
        if (!open_) {
            return;
        }
        if (quiet) {
            pending_.append(bytes);
            return;
        }
        rx_.append(bytes);
        Q_EMIT readyRead();
    }
    // Reports a port error as the real device would.
    void injectError(ErrorKind kind, const QString& text = QStringLiteral("injected error"))
    {
        last_ = kind;
        lastText_ = text;
        Q_EMIT errorOccurred(kind);
    }

    // --- observation ------------------------------------------------------
    const QString& path() const { return path_; }
    const PortSettings& settings() const { return settings_; }
    // Every accepted write, one entry per write call.
    const QByteArrayList& writes() const { return writes_; }
    QByteArray written() const { return writes_.join(); }
    void clearWrites() { writes_.clear(); }
    // Every path open() was called with, in order.
    const QStringList& openAttempts() const { return openAttempts_; }
    int closeCount() const { return closes_; }
    qsizetype waitingBytes() const { return rx_.size() + pending_.size(); }

    // --- SerialDevice -----------------------------------------------------
    bool open(const QString& path, const PortSettings& settings) override
    {
        openAttempts_.append(path);
        if (open_) {
            return fail(ErrorKind::Busy, QStringLiteral("already open"));
        }
        if (!present_.contains(path)) {
            return fail(ErrorKind::NotFound, QStringLiteral("no such device"));
        }
        if (busy_.contains(path)) {
            return fail(ErrorKind::Busy, QStringLiteral("device busy"));
        }
        if (refuseSettings_) {
            return fail(ErrorKind::Fatal, QStringLiteral("settings refused"));
        }
        open_ = true;
        path_ = path;
        settings_ = settings;
        rx_.clear();
        pending_.clear();
        last_ = ErrorKind::None;
        return true;
    }
    bool applySettings(const PortSettings& settings) override
    {
        if (refuseSettings_) {
            return fail(ErrorKind::Fatal, QStringLiteral("settings refused"));
        }
        settings_ = settings;
        return true;
    }
    void close() override
    {
        if (open_) {
            ++closes_;
        }
        open_ = false;
        rx_.clear();
        pending_.clear();
    }
    bool isOpen() const override { return open_; }
    bool write(QByteArrayView data) override
    {
        if (!open_) {
            return false;
        }
        if (failWrite_ != ErrorKind::None) {
            const ErrorKind kind = failWrite_;
            failWrite_ = ErrorKind::None;
            injectError(kind, QStringLiteral("write failed"));
            return false;
        }
        const QByteArray bytes = data.toByteArray();
        writes_.append(bytes);
        if (onWrite_) {
            onWrite_(path_, bytes);
        }
        return true;
    }
    bool waitForBytesWritten(int) override { return open_; }
    qint64 bytesToWrite() const override { return 0; }
    void pollInput() override
    {
        if (open_ && !pending_.isEmpty()) {
            rx_.append(std::exchange(pending_, QByteArray()));
            Q_EMIT readyRead();
        }
    }
    QByteArray readAll() override { return std::exchange(rx_, QByteArray()); }
    void clearInput() override
    {
        rx_.clear();
        pending_.clear();
    }
    ErrorKind lastError() const override { return last_; }
    QString errorString() const override { return lastText_; }

private:
    bool fail(ErrorKind kind, const QString& text)
    {
        last_ = kind;
        lastText_ = text;
        return false;
    }

    QSet<QString> present_;
    QSet<QString> busy_;
    bool refuseSettings_ = false;
    WriteHook onWrite_;
    ErrorKind failWrite_ = ErrorKind::None;

    bool open_ = false;
    QString path_;
    PortSettings settings_;
    QByteArray rx_;
    QByteArray pending_;
    QByteArrayList writes_;
    QStringList openAttempts_;
    int closes_ = 0;
    ErrorKind last_ = ErrorKind::None;
    QString lastText_;
};

} // namespace strevant::platform
