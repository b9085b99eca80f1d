#pragma once

#include <QString>

namespace strevant::platform {

// The folder beside the program that holds its INI, language, database and
// data files: the executable's folder, or STREVANT_HOME when that is set.
class ProgramFolder {
public:
    explicit ProgramFolder(QString root);

    // STREVANT_HOME when set and not empty, else the running executable's folder.
    static ProgramFolder fromEnvironment();

    const QString& root() const { return root_; }

    // The full path of a name below the folder. The name may use "\" or "/"
    // and may start with a separator ("\Data\" and "Data" are the same); each
    // part that exists is matched without regard to case, so "data" finds
    // "Data". Parts that do not exist are kept as written.
    QString path(const QString& name) const;

    // The same resolution below any folder.
    static QString resolve(const QString& base, const QString& name);

private:
    QString root_;
};

// Makes the entries of a folder durable, so that a file just renamed into it
// outlives a power failure. False when the folder cannot be synced.
bool syncFolder(const QString& folder);

} // namespace strevant::platform
