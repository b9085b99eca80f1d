// strevant_mkdb: creates DataBase.dat, encrypted with the program's database
// key, from SQL script files.
//
//   strevant_mkdb [--settings Strevant.ini] DataBase.dat schema.sql [seed.sql ...]
//
// The key is the setting "SysConfig"/"DbPassword" of the given settings file,
// or of the current user's store, with the program's default when absent; it
// is never taken from the command line and never printed. An existing file is
// refused and left as it is.
#include "core/modudata.h"
#include "mkdb/dbbuilder.h"
#include "platform/settingsstore.h"
#include "platform/vberrors.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: strevant_mkdb [--settings FILE] OUTPUT SQLFILE...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    QString settingsFile;
    if (!args.isEmpty() && args.front() == QLatin1String("--settings")) {
        if (args.size() < 2) {
            return usage();
        }
        settingsFile = args.at(1);
        args.remove(0, 2);
    }
    if (args.size() < 2) {
        return usage();
    }
    const QString output = args.takeFirst();

    const strevant::platform::SettingsStore settings = settingsFile.isEmpty()
                                                           ? strevant::platform::SettingsStore::forCurrentUser()
                                                           : strevant::platform::SettingsStore(settingsFile);
    try {
        strevant::tools::createDatabase(output, strevant::core::databasePassword(settings), args);
    } catch (const strevant::platform::VbException& e) {
        std::fprintf(stderr, "strevant_mkdb: %s\n", e.error().description.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
