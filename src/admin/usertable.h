#pragma once

#include "core/dbconnection.h"

#include <QString>
#include <QVariant>

namespace strevant::admin {

// Table Admin, the users, as the log-in reads and writes it. Every statement
// binds its values; a failure throws VbException.
class UserTable {
public:
    explicit UserTable(core::DbConnection& db) : db_(db) {}

    // Every column of every user, in stored order.
    core::Recordset all() const;
    // Every column of the users of the name.
    core::Recordset byName(const QString& userName) const;
    // Stores the password (its stored form) of the user of the number.
    void setPassword(const QVariant& userNo, const QString& pwd) const;

private:
    core::DbConnection& db_;
};

} // namespace strevant::admin
