#include "ctrlsim/ptyhost.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace strevant::ctrlsim {

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyHost::PtyHost(QObject* parent) : QObject(parent)
{
    presenceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&presenceTimer_, &QTimer::timeout, this, &PtyHost::checkPresence);
}

PtyHost::~PtyHost()
{
    close();
}

bool PtyHost::open(QString* error)
{
    close();
    const auto fail = [&](const char* what) {
        if (error) {
            *error = systemError(what);
        }
        close();
        return false;
    };

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        return fail("posix_openpt");
    }
    if (::fcntl(master_, F_SETFD, FD_CLOEXEC) < 0
        || ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) < 0) {
        return fail("fcntl");
    }
    if (::grantpt(master_) < 0) {
        return fail("grantpt");
    }
    if (::unlockpt(master_) < 0) {
        return fail("unlockpt");
    }
    char name[256] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        return fail("ptsname");
    }
    path_ = QString::fromLocal8Bit(name);

    if (!prepareSlave()) {
        return fail("slave settings");
    }

    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyHost::onReadable);

    presenceTimer_.setInterval(PresencePollMs);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 && ::inotify_add_watch(inotify_, name, IN_OPEN) >= 0) {
        openNotifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
        connect(openNotifier_, &QSocketNotifier::activated, this, &PtyHost::onOpenEvent);
        presenceTimer_.setInterval(SlowPresencePollMs);
    } else if (inotify_ >= 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    present_ = false;
    presenceTimer_.start();
    return true;
}

bool PtyHost::prepareSlave()
{
    // Raw mode: no echo, no line editing, no CR/LF translation. The settings
    // stay with the terminal after this descriptor closes, and the close
    // leaves the master hung up until a host opens the device. Input the last
    // host left unread is dropped here: the master cannot reach the slave's
    // line buffer.
    const int slave = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        return false;
    }
    termios tio{};
    bool configured = ::tcgetattr(slave, &tio) == 0;
    if (configured) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B19200);
        ::cfsetospeed(&tio, B19200);
        configured = ::tcsetattr(slave, TCSANOW, &tio) == 0;
    }
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
    return configured;
}

void PtyHost::close()
{
    presenceTimer_.stop();
    delete notifier_;
    notifier_ = nullptr;
    delete openNotifier_;
    openNotifier_ = nullptr;
    if (inotify_ >= 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    present_ = false;
    path_.clear();
}

bool PtyHost::hungUp() const
{
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

void PtyHost::onOpenEvent()
{
    char buffer[1024];
    while (::read(inotify_, buffer, sizeof buffer) > 0) {
    }
    checkPresence();
}

void PtyHost::checkPresence()
{
    if (master_ < 0 || present_ || hungUp()) {
        return;
    }
    presenceTimer_.stop();
    present_ = true;
    notifier_->setEnabled(true);
    Q_EMIT peerConnected();
}

void PtyHost::becomeAbsent()
{
    notifier_->setEnabled(false);
    // What the host did not read is not for the next one. (Its own bytes are
    // all read by now.)
    ::tcflush(master_, TCOFLUSH);
    prepareSlave();
    const bool was = present_;
    present_ = false;
    presenceTimer_.start();
    if (was) {
        Q_EMIT peerLost();
    }
}

void PtyHost::onReadable()
{
    if (master_ < 0) {
        return;
    }
    QByteArray data;
    bool lost = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN: all read. EIO or end of file: the host closed the device.
        lost = n == 0 || errno != EAGAIN;
        break;
    }
    if (!data.isEmpty()) {
        Q_EMIT received(data);
    }
    if (lost && master_ >= 0) {
        becomeAbsent();
    }
}

qsizetype PtyHost::write(QByteArrayView bytes)
{
    // A hang-up is handled by the read notifier, which it wakes.
    if (master_ < 0 || !present_ || hungUp()) {
        return 0;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + written, std::size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break; // the host reads nothing: the rest is lost, as on a real line
    }
    return written;
}

} // namespace strevant::ctrlsim
