/*
 * Builds, for each test, a database file in its own temporary folder from the resource schema and
 * seed, opens it with Key and selects language 2. Helpers put a user into the session without
 * touching the database and insert users with hashed passwords. Others read back users, stored
 * hashes and journal lines as strings that tests compare directly. The members are wired together
 * at construction, and ctx, the admin context under test, is built last from all of them.
 */
#pragma once

#include "admin/admincontext.h"
#include "admin/passwordhash.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

namespace strevant::test {

// A fresh database with the shipped schema, the English texts, scripted
// prompts and a journal clock that stands still.
class AdminFixture : public ::testing::Test {
protected:
    static inline const QString Key = QStringLiteral("marblepan:zut");

    void SetUp() override
    {
        const QString dir = resourcesDir();
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                              {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        useLanguage(2);
    }

    void useLanguage(int index)
    {
        language.LangIndex = static_cast<qint16>(index);
        // The language file is looked up in the resources folder, not in the temporary program
        // folder.
        language.LangFilePath = resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
    }

    void logInAs(qint32 number, const QString& name, qint16 type)
    {
        // Only the session changes; the Admin table is not checked, so any number or name is
        // accepted.
        user.CurrentUserNo = number;
        user.CurrentUserName = name;
        user.CurrentUserType = type;
    }

    void addUser(qint64 number, const QString& name, const QString& password, qint64 type)
    {
        // Passwords go in through hashPassword(password, 20), so storedPassword returns that hash
        // rather than the plain text.
        db.execute(QStringLiteral("insert into Admin ([UserNo],[UserName],[pwd],[UserType]) values (?,?,?,?)"),
                   {number, name, admin::hashPassword(password, 20), type});
    }

    // "number|name|type" of every user, by number.
    QStringList users()
    {
        QStringList rows;
        const core::Recordset rs = db.execute(QStringLiteral("select UserNo,UserName,UserType from Admin order by UserNo"));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows << QStringLiteral("%1|%2|%3").arg(rs.value(i, 0).toString(), rs.value(i, 1).toString(),
                                                   rs.value(i, 2).toString());
        }
        return rows;
    }

    QString storedPassword(qint64 number)
    {
        return db.execute(QStringLiteral("select pwd from Admin where UserNo=?"), {number}).value(0, 0).toString();
    }

    // "type|affair" of every journal line, in order.
    QStringList journal()
    {
        QStringList rows;
        const core::Recordset rs =
            db.execute(QStringLiteral("select affairtype, affair from OperRec order by adminRecNo"));
        for (int i = 0; i < rs.RecordCount(); ++i) {
            rows << rs.value(i, 0).toString() + QLatin1Char('|') + rs.value(i, 1).toString();
        }
        return rows;
    }

    QString text(const char* section, const char* key) const
    {
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    // Members are built in declaration order and later ones take references to earlier ones, so
    // moving program above folder, or ctx above moduData, would hand over objects not yet built.
    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    core::DbConnection db;
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::UserSession user;
    core::ModuData moduData{db, program, settings, prompts, user,
                            [] { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3)); }};
    admin::AdminContext ctx{db, moduData, sub, prompts, settings, user, [] {}, {}, nullptr, &language, &program};
};

} // namespace strevant::test
