/*
 * Keeps the desktop session from going idle through the org.freedesktop.ScreenSaver D-Bus service.
 * ScreenSaverInhibitor sends blocking Inhibit and UnInhibit calls, each limited to CallTimeoutMs.
 * It also remembers the unique bus name that owned the service when the cookie was given, so holds
 * treats a restarted service as a lost inhibit. Power drives it: TimeCycle asks for an inhibit
 * only when none is held or the held one is gone. release, which the destructor also runs, gives
 * the cookie back and swallows any exception.
 */
#include "core/power.h"

#include "platform/deferrederror.h"
#include "platform/programname.h"
#include "platform/prompts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QVariant>

namespace strevant::core {

Q_LOGGING_CATEGORY(lcPower, "strevant.power")

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

const QString InhibitReason = QStringLiteral("Supervising the testing machine");

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor() : ScreenSaverInhibitor(QDBusConnection::sessionBus()) {}

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection connection) : connection_(std::move(connection)) {}

QString ScreenSaverInhibitor::currentOwner() const
{
    // Without a connection or its bus interface there is no owner, and an empty owner makes holds
    // false.
    if (!connection_.isConnected() || connection_.interface() == nullptr) {
        return {};
    }
    const QDBusReply<QString> owner = connection_.interface()->serviceOwner(ScreenSaverService);
    return owner.isValid() ? owner.value() : QString();
}

std::optional<quint32> ScreenSaverInhibitor::inhibit(const QString& application, const QString& reason)
{
    if (!connection_.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverInterface, QStringLiteral("Inhibit"));
    call << application << reason;
    const QDBusMessage reply = connection_.call(call, QDBus::Block, CallTimeoutMs);
    // An error reply, or a reply with anything but a single argument, counts as a refusal.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        if (reply.errorName() != lastFailure_) { // once, not every 2 seconds
            lastFailure_ = reply.errorName();
            qCDebug(lcPower) << "no screen saver inhibit:" << reply.errorName() << reply.errorMessage();
        }
        return std::nullopt;
    }
    // Clearing the remembered error name after a success lets the next refusal be logged even if
    // it has the same name.
    lastFailure_.clear();
    bool ok = false;
    // A non-numeric argument gives no cookie, and owner_ keeps whatever it held before.
    const quint32 cookie = reply.arguments().constFirst().toUInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // The owner is read after the reply, so holds later compares against the connection that
    // actually handed out this cookie.
    owner_ = currentOwner();
    return cookie;
}

bool ScreenSaverInhibitor::holds(quint32) const
{
    // The cookie itself is not checked: any inhibit counts as held while the service's owner is
    // still the one seen at inhibit time.
    return !owner_.isEmpty() && currentOwner() == owner_;
}

void ScreenSaverInhibitor::uninhibit(quint32 cookie)
{
    // A cookie means nothing to a service that started after it was given.
    if (!holds(cookie)) {
        owner_.clear();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverInterface,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    // The reply is ignored; owner_ is cleared either way, so holds stays false until the next
    // inhibit.
    connection_.call(call, QDBus::Block, CallTimeoutMs);
    owner_.clear();
}

Power::Power(platform::Prompts& prompts) : Power(prompts, std::make_unique<ScreenSaverInhibitor>()) {}

Power::Power(platform::Prompts& prompts, std::unique_ptr<IdleInhibitor> inhibitor)
    : prompts_(prompts), inhibitor_(std::move(inhibitor))
{
}

// Releasing here gives a held cookie back while inhibitor_ still exists.
Power::~Power()
{
    release();
}

void Power::TimeCycle()
{
    platform::ErrorScope err(prompts_, QStringLiteral("TimeCycle"));
    err.attempt([&] {
        if (!inhibitor_) {
            return;
        }
        // A cookie whose service is still the same owner is kept, and nothing is sent on the bus.
        if (cookie_ && inhibitor_->holds(*cookie_)) {
            return;
        }
        cookie_.reset(); // lost with the service that gave it
        // A refusal leaves cookie_ empty, so the next cycle asks again.
        cookie_ = inhibitor_->inhibit(platform::ProgramName, InhibitReason);
    });
}

void Power::release()
{
    if (!cookie_ || !inhibitor_) {
        return;
    }
    // The cookie is taken and cleared before the call, so a throwing uninhibit still leaves
    // nothing held and a second release does nothing.
    const quint32 cookie = *cookie_;
    cookie_.reset();
    try {
        inhibitor_->uninhibit(cookie);
    } catch (...) {
        qCDebug(lcPower) << "screen saver inhibit not released";
    }
}

} // namespace strevant::core
