#pragma once
// What the controller simulator recorded: one note per frame it received, in
// order (the fourth column of its record file).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace strevant::test {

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
