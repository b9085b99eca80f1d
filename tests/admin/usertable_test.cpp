/*
 * Checks UserTable over an empty database seeded with two users, admin and operator, both holding
 * the password text "plain". The tests cover listing every user in order, finding one user by
 * name, and replacing one user's stored password while the other's stays as it was.
 */
#include "admin/usertable.h"

#include "admin/passwordhash.h"
#include "support/emptydb.h"

#include <gtest/gtest.h>

using namespace strevant;
using admin::UserTable;

namespace {

class Users : public test::EmptyDatabase {
protected:
    void SetUp() override
    {
        EmptyDatabase::SetUp();
        // Users 1 and 2 get user types 0 and 2, inserted into Admin with bound parameters.
        for (const auto& [no, name, type] : {std::tuple{1, "admin", 0}, std::tuple{2, "operator", 2}}) {
            db.execute(QStringLiteral("insert into Admin (UserNo, UserName, pwd, UserType) values (?,?,?,?)"),
                       {no, QString::fromLatin1(name), QStringLiteral("plain"), type});
        }
    }
};

TEST_F(Users, ListsEveryUserAndFindsOneByName)
{
    const UserTable users(db);
    // The test expects admin at row 0 and operator at row 1.
    core::Recordset all = users.all();
    ASSERT_EQ(all.RecordCount(), 2);
    EXPECT_EQ(all.value(0, QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(all.value(1, QStringLiteral("UserName")).toString(), QStringLiteral("operator"));

    core::Recordset found = users.byName(QStringLiteral("operator"));
    ASSERT_EQ(found.RecordCount(), 1);
    EXPECT_EQ(found.field(QStringLiteral("UserNo")).toInt(), 2);
    EXPECT_EQ(found.field(QStringLiteral("UserType")).toInt(), 2);
    EXPECT_EQ(found.field(QStringLiteral("pwd")).toString(), QStringLiteral("plain"));

    // A typed name is a value, never part of the statement.
    EXPECT_TRUE(users.byName(QStringLiteral("x' or '1'='1")).Eof());
}

TEST_F(Users, SetsThePasswordOfOneUserOnly)
{
    const UserTable users(db);
    const QString stored = admin::hashPassword(QStringLiteral("secret"), 1000);
    // setPassword takes a user number and the stored text; the admin row must still hold "plain"
    // afterwards.
    users.setPassword(2, stored);
    EXPECT_EQ(users.byName(QStringLiteral("operator")).field(QStringLiteral("pwd")).toString(), stored);
    EXPECT_EQ(users.byName(QStringLiteral("admin")).field(QStringLiteral("pwd")).toString(), QStringLiteral("plain"));
}

} // namespace
