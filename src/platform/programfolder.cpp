/*
 * Resolves names below the program's folder and makes folders durable on disk. ProgramFolder keeps
 * a cleaned root, taken from STREVANT_HOME or the executable's folder. path hands the name to
 * resolve, which walks it part by part and swaps each part for an existing entry that differs only
 * in case. syncFolder opens a folder read-only and fsyncs it.
 */
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace strevant::platform {

ProgramFolder::ProgramFolder(QString root) : root_(QDir::cleanPath(std::move(root))) {}

ProgramFolder ProgramFolder::fromEnvironment()
{
    const QString home = qEnvironmentVariable("STREVANT_HOME");
    if (!home.isEmpty()) {
        return ProgramFolder(QDir(home).absolutePath());
    }
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::path(const QString& name) const
{
    return resolve(root_, name);
}

QString ProgramFolder::resolve(const QString& base, const QString& name)
{
    QString normalized = name;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool trailing = normalized.endsWith(QLatin1Char('/'));
    // Empty parts are dropped, so leading, doubled or trailing separators add nothing; a trailing
    // one is added back at the end.
    const QStringList parts = normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString current = QDir::cleanPath(base);
    bool exists = QFileInfo(current).isDir();
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).path();
            exists = QFileInfo(current).isDir();
            continue;
        }
        QString chosen = part;
        if (exists) {
            const QDir dir(current);
            // An exact match wins; only when the part is not there as written does the
            // case-insensitive scan run, taking the first listed match.
            if (!dir.exists(part)) {
                const QStringList entries =
                    dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        break;
                    }
                }
            }
        }
        current += QLatin1Char('/') + chosen;
        // Once a part is not an existing folder, exists stays false and no later part is looked
        // up: in base/Nope/data, "data" is kept as written.
        exists = exists && QFileInfo(current).isDir();
    }
    if (trailing) {
        current += QLatin1Char('/');
    }
    return current;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The descriptor is closed whatever fsync returned; only the sync result is reported.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace strevant::platform
