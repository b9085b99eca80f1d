#pragma once

// The master side of a pseudo-terminal: the simulator's end of the line.
//
// The slave is put into raw mode at opening and again whenever a host leaves,
// so that every host sees the bytes unchanged before it sets anything itself;
// bytes a host left unread are dropped then. Whether a host has the slave open
// is read from the master's hang-up state: without a host, reads are stopped
// (a hung-up master would wake the event loop without end), and bytes to send
// are dropped instead of piling up for the next host. A host's arrival is
// seen through an inotify watch on the device (opening it is an event), with
// a slow poll of the hang-up state behind it; without inotify the state is
// polled every PresencePollMs.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace strevant::ctrlsim {

class PtyHost : public QObject {
    Q_OBJECT

public:
    // Short enough for the host's 10 ms wait between query and reply.
    static constexpr int PresencePollMs = 2;
    // Behind the inotify watch.
    static constexpr int SlowPresencePollMs = 250;

    explicit PtyHost(QObject* parent = nullptr);
    ~PtyHost() override;

    // Creates the pair. False with a message when the system refuses.
    bool open(QString* error = nullptr);
    void close();
    bool isOpen() const { return master_ >= 0; }

    // The slave device, for example "/dev/pts/3".
    QString devicePath() const { return path_; }
    bool peerPresent() const { return present_; }

    // Writes while a host has the device open; drops the bytes otherwise, and
    // drops what the line cannot take at the moment. Returns the number of
    // bytes written.
    qsizetype write(QByteArrayView bytes);

Q_SIGNALS:
    void received(const QByteArray& bytes);
    void peerConnected();
    void peerLost();

private:
    void onReadable();
    void onOpenEvent();
    void checkPresence();
    bool hungUp() const;
    void becomeAbsent();
    bool prepareSlave();

    int master_ = -1;
    QString path_;
    QSocketNotifier* notifier_ = nullptr;
    int inotify_ = -1;
    QSocketNotifier* openNotifier_ = nullptr;
    QTimer presenceTimer_;
    bool present_ = false;
};

} // namespace strevant::ctrlsim
