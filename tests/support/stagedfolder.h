#pragma once
// A program folder staged as the program ships it: the language and INI
// files, a database made from the shipped schema and seed, English texts.

#include "core/modudata.h"
#include "mkdb/dbbuilder.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace strevant::test {

// Call under ASSERT_NO_FATAL_FAILURE.
inline void stageProgramFolder(const TempFolder& folder)
{
    const QString res = resourcesDir();
    for (const char* name : {"lngCH.ini", "lngGB.ini", "lngEN.ini", "ParamInfo.ini", "SetReport.ini"}) {
        const QString file = QString::fromLatin1(name);
        ASSERT_TRUE(QFile::copy(res + QLatin1Char('/') + file, folder.file(file))) << name;
    }
    platform::SettingsStore settings(folder.file(QStringLiteral("config/Strevant.ini")));
    tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), core::databasePassword(settings),
                          {res + QStringLiteral("/schema.sql"), res + QStringLiteral("/seed.sql")});
    settings.write(QStringLiteral("SysConfig"), QStringLiteral("Language"), QStringLiteral("2"));
}

} // namespace strevant::test
