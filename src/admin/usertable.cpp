#include "admin/usertable.h"

namespace strevant::admin {

core::Recordset UserTable::all() const
{
    return db_.execute(QStringLiteral("select * from Admin "));
}

core::Recordset UserTable::byName(const QString& userName) const
{
    return db_.execute(QStringLiteral("select * from Admin where UserName=?"), {userName});
}

void UserTable::setPassword(const QVariant& userNo, const QString& pwd) const
{
    db_.execute(QStringLiteral("update Admin set pwd=? where UserNo=?"), {pwd, userNo});
}

} // namespace strevant::admin
