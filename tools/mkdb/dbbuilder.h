#pragma once

#include <QString>
#include <QStringList>

namespace strevant::tools {

// Creates a new encrypted database file and runs the SQL script files in it,
// in one transaction. The file is built under a temporary name beside the
// target and renamed into place when complete, so an interrupted build never
// leaves a half-made database. An existing file is refused and left as it is.
// Failures throw platform::VbException (never carrying the key).
void createDatabase(const QString& filePath, const QString& key, const QStringList& sqlFiles);

} // namespace strevant::tools
