/*
 * Builds a new database file from SQL script files. Every script is read first, then all of them
 * run inside one BEGIN/COMMIT on a ".building" file beside the target. That file is closed and
 * only then renamed onto the target. Any failure removes the temporary file and ends in a
 * VbException.
 */
#include "mkdb/dbbuilder.h"

#include "core/dbconnection.h"
#include "platform/vberrors.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace strevant::tools {

using platform::VbException;
namespace vberr = platform::vberr;

namespace {

// The script is decoded as UTF-8. A file that cannot be opened throws FileNotFound.
QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw VbException(vberr::FileNotFound, QStringLiteral("File not found: ") + path);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

void createDatabase(const QString& filePath, const QString& key, const QStringList& sqlFiles)
{
    if (QFileInfo::exists(filePath)) {
        throw VbException(vberr::FileAlreadyExists, QStringLiteral("File already exists: ") + filePath);
    }
    QStringList scripts;
    // Reading every script before opening the database means a missing script fails before any
    // file is made.
    for (const QString& file : sqlFiles) {
        scripts.append(readScript(file));
    }

    const QString temp = filePath + QStringLiteral(".building");
    // Clears a leftover temporary file from an earlier interrupted run.
    QFile::remove(temp);
    try {
        core::DbConnection db;
        db.open(temp, key, core::DbConnection::OpenMode::Create);
        db.execute(QStringLiteral("BEGIN"));
        for (const QString& script : scripts) {
            db.executeScript(script);
        }
        db.execute(QStringLiteral("COMMIT"));
        db.close();
    } catch (...) {
        QFile::remove(temp);
        // Rethrows the original exception once the partial file is gone.
        throw;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(filePath).constData()) != 0) {
        QFile::remove(temp);
        throw VbException(vberr::PathFileAccessError, QStringLiteral("Cannot create ") + filePath);
    }
}

} // namespace strevant::tools
