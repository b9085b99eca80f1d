#pragma once

#include "core/dbconnection.h"
#include "mkdb/dbbuilder.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

namespace strevant::test {

// A fresh database with the shipped schema and no rows, for the logic of one
// table.
class EmptyDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = folder.file(QStringLiteral("DataBase.dat"));
        tools::createDatabase(path, QStringLiteral("marblepan:zut"), {resourcesDir() + QStringLiteral("/schema.sql")});
        db.open(path, QStringLiteral("marblepan:zut"));
    }

    qint64 count(const QString& table)
    {
        return db.execute(QStringLiteral("select count(*) from ") + table).value(0, 0).toLongLong();
    }

    TempFolder folder;
    core::DbConnection db;
};

} // namespace strevant::test
