#pragma once

#include <QDBusConnection>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

// A desktop service that keeps the session from going idle (screen saver,
// display power saving) while an inhibit is held.
class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;

    // Takes an inhibit: its cookie, or nothing when there is no service to
    // ask or it refused.
    virtual std::optional<quint32> inhibit(const QString& application, const QString& reason) = 0;
    // True while the inhibit of that cookie still stands (the service that
    // gave it has not gone away).
    virtual bool holds(quint32 cookie) const = 0;
    virtual void uninhibit(quint32 cookie) = 0;
};

// org.freedesktop.ScreenSaver on a D-Bus connection, the session bus by
// default. Without a bus, or without the service on it, nothing is held.
class ScreenSaverInhibitor : public IdleInhibitor {
public:
    static constexpr int CallTimeoutMs = 1000;

    ScreenSaverInhibitor();
    explicit ScreenSaverInhibitor(QDBusConnection connection);

    std::optional<quint32> inhibit(const QString& application, const QString& reason) override;
    bool holds(quint32 cookie) const override;
    void uninhibit(quint32 cookie) override;

private:
    QString currentOwner() const;

    QDBusConnection connection_;
    QString owner_; // unique bus name of the service that gave the inhibit
    QString lastFailure_; // D-Bus error name of the last refused inhibit
};

// Keeps the computer and its display awake while the program runs. The
// supervision timer calls TimeCycle every 2 seconds; the first call takes one
// idle inhibit and later calls keep it (taking a new one only when the first
// was lost or could not be had). The inhibit is released when Power goes, and
// the desktop drops it by itself when the program ends in any other way.
class Power {
public:
    // The screen saver service of the session bus.
    explicit Power(platform::Prompts& prompts);
    Power(platform::Prompts& prompts, std::unique_ptr<IdleInhibitor> inhibitor);
    ~Power();
    Power(const Power&) = delete;
    Power& operator=(const Power&) = delete;

    void TimeCycle();

    // Gives the inhibit back, quietly.
    void release();

    bool holdsInhibit() const { return cookie_.has_value(); }

private:
    platform::Prompts& prompts_;
    std::unique_ptr<IdleInhibitor> inhibitor_;
    std::optional<quint32> cookie_;
};

} // namespace strevant::core
