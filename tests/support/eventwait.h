#pragma once
// Helpers of the integration tests that run the program's event loop against
// the controller simulator.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <functional>

namespace strevant::test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Sets STREVANT_PORTS for the test's lifetime.
class PortsVariable {
public:
    explicit PortsVariable(const QString& value)
        : had_(qEnvironmentVariableIsSet("STREVANT_PORTS")), old_(qgetenv("STREVANT_PORTS"))
    {
        qputenv("STREVANT_PORTS", value.toLocal8Bit());
    }
    ~PortsVariable()
    {
        if (had_) {
            qputenv("STREVANT_PORTS", old_);
        } else {
            qunsetenv("STREVANT_PORTS");
        }
    }
    PortsVariable(const PortsVariable&) = delete;
    PortsVariable& operator=(const PortsVariable&) = delete;

private:
    bool had_;
    QByteArray old_;
};

} // namespace strevant::test
