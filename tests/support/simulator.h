#pragma once
// The controller simulator on a pseudo-terminal for integration tests, and
// what it recorded: one note per frame it received, in order.

#include "support/eventwait.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace strevant::test {

// The simulator started with a record file; ended with the test.
class Simulator {
public:
    explicit Simulator(const QString& program, const QString& recordPath, const QString& rate = QStringLiteral("50"))
    {
        process_.setProgram(program);
        process_.setArguments({QStringLiteral("--record"), recordPath, QStringLiteral("--rate"), rate});
        process_.start();
        if (process_.waitForStarted(5000) && waitFor([&] { return process_.canReadLine(); }, 5000)) {
            device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        }
    }
    ~Simulator()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The pseudo-terminal the simulator listens on.
    const QString& device() const { return device_; }

private:
    QProcess process_;
    QString device_;
};

// The notes of the record file (its fourth column).
inline QStringList recordedNotes(const QString& path)
{
    QStringList notes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return notes;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u'\t');
        if (fields.size() >= 4) {
            notes << fields[3];
        }
    }
    return notes;
}

} // namespace strevant::test
