/*
 * Tests how Power holds an idle inhibit: the first TimeCycle takes one inhibit through its
 * IdleInhibitor, later calls keep it while the inhibitor reports it still held, and release or
 * destruction hands the cookie back once. A scripted inhibitor writes every request into an
 * InhibitLog owned by the fixture, so the test can still inspect it after Power has taken
 * ownership of the inhibitor. Further tests drive ScreenSaverInhibitor over an unreachable bus and
 * over a private dbus-daemon, with a screen-saver object answering from a thread of its own,
 * covering a missing, a late and a restarted service. Failures of the inhibitor surface as one
 * message box through ScriptedPrompts.
 */
#include "core/power.h"

#include "platform/prompts.h"
#include "platform/vberrors.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace strevant::core;
using strevant::platform::ScriptedPrompts;
using strevant::platform::VbException;

namespace {

// What a scripted inhibitor was asked; shared with the test because Power owns
// the inhibitor.
struct InhibitLog {
    bool available = true; // the service answers
    bool lost = false;     // the service forgot the inhibit (restarted)
    bool fail = false;     // inhibit throws
    // Counts only inhibits that returned a cookie; refused or throwing calls do not count.
    int inhibits = 0;
    // The first cookie handed out is 41 and the next 42, which the release tests expect.
    quint32 nextCookie = 41;
    // Cookies passed to uninhibit, in call order.
    std::vector<quint32> released;
    QString application;
    QString reason;
};

// fail is checked before available, so a failing service throws even when also marked unavailable.
class ScriptedInhibitor : public IdleInhibitor {
public:
    explicit ScriptedInhibitor(InhibitLog& log) : log_(log) {}

    std::optional<quint32> inhibit(const QString& application, const QString& reason) override
    {
        if (log_.fail) {
            throw VbException(strevant::platform::vberr::AutomationError);
        }
        if (!log_.available) {
            return std::nullopt;
        }
        ++log_.inhibits;
        // A fresh inhibit clears lost, so holds reports true again until a test sets lost once
        // more.
        log_.lost = false;
        log_.application = application;
        log_.reason = reason;
        return log_.nextCookie++;
    }
    // The cookie is ignored; whether the inhibit is held depends only on the lost flag.
    bool holds(quint32) const override { return !log_.lost; }
    void uninhibit(quint32 cookie) override { log_.released.push_back(cookie); }

private:
    InhibitLog& log_;
};

class PowerTest : public ::testing::Test {
protected:
    // Power takes ownership of the inhibitor, but the inhibitor refers to the fixture's log, so
    // the log must outlive every Power made here.
    std::unique_ptr<Power> makePower()
    {
        return std::make_unique<Power>(prompts, std::make_unique<ScriptedInhibitor>(log));
    }

    InhibitLog log;
    ScriptedPrompts prompts;
};

} // namespace

// Five ticks lead to a single inhibit: after the first, TimeCycle asks again only when holds
// reports the inhibit lost.
TEST_F(PowerTest, FirstCallTakesOneInhibitThatLaterCallsKeep)
{
    auto power = makePower();
    EXPECT_FALSE(power->holdsInhibit());
    for (int tick = 0; tick < 5; ++tick) {
        power->TimeCycle();
    }
    EXPECT_EQ(log.inhibits, 1);
    EXPECT_TRUE(power->holdsInhibit());
    EXPECT_EQ(log.application, QStringLiteral("Strevant"));
    EXPECT_FALSE(log.reason.isEmpty());
    EXPECT_TRUE(log.released.empty());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PowerTest, InhibitIsReleasedOnceWhenPowerGoes)
{
    auto power = makePower();
    power->TimeCycle();
    power->TimeCycle();
    // release gives back cookie 41; the reset afterwards must not give it back a second time.
    power->release();
    EXPECT_EQ(log.released, std::vector<quint32>{41});
    EXPECT_FALSE(power->holdsInhibit());
    power.reset();
    EXPECT_EQ(log.released, std::vector<quint32>{41});

    // A second Power shares the log, so it gets cookie 42, and destroying it without release still
    // hands 42 back.
    power = makePower();
    power->TimeCycle();
    power.reset();
    EXPECT_EQ(log.released, (std::vector<quint32>{41, 42}));

    power = makePower(); // never called: nothing to give back
    power.reset();
    EXPECT_EQ(log.released.size(), 2u);
}

TEST_F(PowerTest, WithoutServiceNothingIsHeldNothingShownAndTheNextCallTriesAgain)
{
    // With the service unavailable inhibit returns no cookie; Power holds nothing, shows nothing
    // and tries again on every tick, while log.inhibits stays 0 because refusals are not counted.
    log.available = false;
    auto power = makePower();
    power->TimeCycle();
    power->TimeCycle();
    EXPECT_FALSE(power->holdsInhibit());
    EXPECT_EQ(log.inhibits, 0);

    log.available = true; // the desktop's service came up
    power->TimeCycle();
    // Two ticks after the service appears still give only one inhibit, since the second tick finds
    // it held.
    power->TimeCycle();
    EXPECT_TRUE(power->holdsInhibit());
    EXPECT_EQ(log.inhibits, 1);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PowerTest, LostInhibitIsTakenAgainWithoutReleasingTheOldCookie)
{
    auto power = makePower();
    power->TimeCycle();
    // The service forgets the inhibit; the next tick takes cookie 42 without uninhibiting 41,
    // which the service no longer knows, so only 42 is released when Power is destroyed.
    log.lost = true;
    power->TimeCycle();
    power->TimeCycle();
    EXPECT_EQ(log.inhibits, 2);
    EXPECT_TRUE(log.released.empty());
    power.reset();
    EXPECT_EQ(log.released, std::vector<quint32>{42});
}

TEST_F(PowerTest, FailingServiceIsReportedUnderTimeCycle)
{
    // inhibit throws a VbException; Power catches it inside TimeCycle, shows one message box
    // prefixed with the method name, and holds no inhibit.
    log.fail = true;
    auto power = makePower();
    power->TimeCycle();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messageTexts().constFirst().startsWith(QStringLiteral("TimeCycle(440) ")));
    EXPECT_EQ(prompts.messages().front().title, QStringLiteral("System Error Info"));
    EXPECT_FALSE(power->holdsInhibit());
}

TEST(ScreenSaverInhibitorWithoutBus, StaysQuietAndHoldsNothing)
{
    // A bus address on a socket path that does not exist, so the connection never connects; its
    // name is removed from Qt's connection list at the end.
    const QDBusConnection nobus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/strevant-test-bus"), QStringLiteral("strevant-test-nobus"));
    ASSERT_FALSE(nobus.isConnected());
    ScriptedPrompts prompts;
    {
        // Power lives in an inner scope so its destructor runs before the prompt check; destroying
        // it with nothing held must not prompt either.
        Power power(prompts, std::make_unique<ScreenSaverInhibitor>(nobus));
        power.TimeCycle();
        power.TimeCycle();
        EXPECT_FALSE(power.holdsInhibit());
    }
    EXPECT_TRUE(prompts.calls().empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("strevant-test-nobus"));
}

// ---- Against a private message bus with a stand-in screen saver service ----

namespace {

// Exported with its public slots as D-Bus methods under the interface named in the class info; a
// mutex guards the state because the slots run in the service thread while the test thread reads
// it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int inhibits() const
    {
        QMutexLocker lock(&mutex_);
        return inhibits_;
    }
    QList<uint> released() const
    {
        QMutexLocker lock(&mutex_);
        return released_;
    }
    QString application() const
    {
        QMutexLocker lock(&mutex_);
        return application_;
    }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason)
    {
        QMutexLocker lock(&mutex_);
        Q_UNUSED(reason);
        application_ = application;
        // The nth inhibit gets cookie 100 + n, so the first is 101 and the second 102.
        return 100 + static_cast<uint>(++inhibits_);
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&mutex_);
        released_.append(cookie);
    }

private:
    mutable QMutex mutex_;
    int inhibits_ = 0;
    QList<uint> released_;
    QString application_;
};

// A dbus-daemon of our own on a socket in a temporary folder, with no
// service activation. The screen saver runs in a thread of its own, so that
// the blocking calls of the test thread are answered.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns off the debug output of the power logging category for these tests.
        QLoggingCategory::setFilterRules(QStringLiteral("strevant.power.debug=false"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            GTEST_SKIP() << "dbus-daemon not installed";
        }
        ASSERT_TRUE(dir_.isValid());
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A session-type bus listening on a socket in the temporary folder, with EXTERNAL
        // authentication and a policy that lets any connection send anywhere and own any name.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:dir=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        // --nofork keeps the daemon a child process that QProcess can stop, and --print-address=1
        // makes it write its bus address to standard output.
        daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        // Loops until a whole line is readable or a five-second wait passes without data; a
        // timeout leaves the address empty and the assertion below fails.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());

        // serial_ is static so connection names stay unique across tests, because Qt hands back an
        // existing connection when a name is reused.
        client_ = QStringLiteral("strevant-test-client-%1").arg(++serial_);
        ASSERT_TRUE(QDBusConnection::connectToBus(address_, client_).isConnected());

        // The thread is started and the service object moved to it, so its slots run in that
        // thread's event loop and answer the blocking calls made from the test thread.
        serviceThread_.start();
        service_ = new FakeScreenSaver;
        service_->moveToThread(&serviceThread_);
    }

    // Connections go first, then the service object is deleted in its own thread, the thread is
    // stopped, and the daemon is terminated last, killed if it ignores the request.
    void TearDown() override
    {
        for (const QString& name : connections_) {
            QDBusConnection::disconnectFromBus(name);
        }
        if (!client_.isEmpty()) {
            QDBusConnection::disconnectFromBus(client_);
        }
        if (service_ != nullptr) {
            // deleteLater is queued into the service thread, so the object is deleted there rather
            // than from the test thread.
            QMetaObject::invokeMethod(service_, &QObject::deleteLater);
        }
        serviceThread_.quit();
        serviceThread_.wait();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(3000)) {
                daemon_.kill();
                daemon_.waitForFinished(3000);
            }
        }
    }

    // Looks up the named client connection opened in SetUp.
    QDBusConnection client() const { return QDBusConnection(client_); }

    // Puts the screen saver on the bus over a new connection; the bus then
    // knows it under a new unique name.
    void startService()
    {
        // Each start uses a new connection, so the bus gives the service a new unique name, as
        // after a real restart.
        const QString name = QStringLiteral("strevant-test-service-%1").arg(++serial_);
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name);
        ASSERT_TRUE(connection.isConnected());
        connections_.push_back(name);
        // ExportAllSlots makes Inhibit and UnInhibit callable over the bus.
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), service_,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    // Closing the newest service connection takes the service name off the bus, while the object
    // stays alive for a later startService.
    void stopService()
    {
        ASSERT_FALSE(connections_.empty());
        QDBusConnection::disconnectFromBus(connections_.back());
        connections_.pop_back();
    }

    // Asks the bus daemon whether any connection currently owns the screen-saver name.
    bool serviceOnBus() const
    {
        return client().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    ScriptedPrompts prompts;
    FakeScreenSaver* service_ = nullptr;

private:
    static inline int serial_ = 0;
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString client_;
    std::vector<QString> connections_;
    QThread serviceThread_;
};

} // namespace

TEST_F(PrivateBusTest, OneInhibitOverManyCallsAndUnInhibitAtTheEnd)
{
    startService();
    {
        Power power(prompts, std::make_unique<ScreenSaverInhibitor>(client()));
        for (int tick = 0; tick < 4; ++tick) {
            power.TimeCycle();
        }
        EXPECT_TRUE(power.holdsInhibit());
        EXPECT_EQ(service_->inhibits(), 1);
        EXPECT_EQ(service_->application(), QStringLiteral("Strevant"));
        EXPECT_TRUE(service_->released().isEmpty());
    }
    // Power was destroyed at the end of the scope, which uninhibited the one cookie it held.
    EXPECT_EQ(service_->released(), QList<uint>{101});
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PrivateBusTest, BusWithoutScreenSaverIsQuietUntilTheServiceAppears)
{
    // No service is on the bus yet, so the first ticks hold nothing and must stay silent.
    Power power(prompts, std::make_unique<ScreenSaverInhibitor>(client()));
    power.TimeCycle();
    power.TimeCycle();
    EXPECT_FALSE(power.holdsInhibit());

    startService();
    power.TimeCycle();
    power.TimeCycle();
    EXPECT_TRUE(power.holdsInhibit());
    EXPECT_EQ(service_->inhibits(), 1);
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(PrivateBusTest, RestartedServiceGetsANewInhibitAndOnlyThatOneIsReleased)
{
    startService();
    Power power(prompts, std::make_unique<ScreenSaverInhibitor>(client()));
    power.TimeCycle();
    stopService();
    // The daemon drops the name asynchronously, so this polls up to 100 times, ten milliseconds
    // apart.
    for (int i = 0; i < 100 && serviceOnBus(); ++i) {
        QThread::msleep(10);
    }
    ASSERT_FALSE(serviceOnBus());
    startService();
    power.TimeCycle();
    power.TimeCycle();
    // The restarted service got a second inhibit, cookie 102; cookie 101 is never released because
    // its service went away.
    EXPECT_EQ(service_->inhibits(), 2);
    power.release();
    EXPECT_EQ(service_->released(), QList<uint>{102});
    EXPECT_TRUE(prompts.calls().empty());
}

#include "power_test.moc"
