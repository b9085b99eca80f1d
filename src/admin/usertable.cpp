/*
 * Runs the statements on table Admin with bound values and applies the rules of the user window on
 * top of them. UserTable turns result sets into UserRow values and counts. UserAdmin checks the
 * logged-in user's rights and the form's boxes against the stored rows, then inserts or updates
 * with a PBKDF2 hash and writes a journal line. A save that renames the user's own row also
 * changes the session's current name, so later checks in the same session compare against the new
 * name.
 */
#include "admin/usertable.h"

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/modudata.h"
#include "platform/controlhost.h"
#include "platform/vberrors.h"

namespace strevant::admin {

using platform::trimBlanks;

namespace {

// Null or invalid gives "". A Double goes through QString::number, so a stored 12.0 shows as "12",
// and any other type uses its own text.
QString typeText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble()) : value.toString();
}

UserRow rowOf(const core::Recordset& rs, int row)
{
    return UserRow{rs.value(row, QStringLiteral("UserNo")).toLongLong(),
                   rs.value(row, QStringLiteral("UserName")).toString(),
                   typeText(rs.value(row, QStringLiteral("UserType")))};
}

// Only the first row counts, so a second row of the same name is ignored.
std::optional<UserRow> firstRow(const core::Recordset& rs)
{
    if (rs.RecordCount() == 0) {
        return std::nullopt;
    }
    return rowOf(rs, 0);
}

} // namespace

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

std::vector<UserRow> UserTable::list() const
{
    const core::Recordset rs =
        db_.execute(QStringLiteral("select UserNo,UserName,UserType from Admin order by UserNo"));
    std::vector<UserRow> rows;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        rows.push_back(rowOf(rs, i));
    }
    return rows;
}

std::optional<UserRow> UserTable::byNumber(qint64 number) const
{
    return firstRow(db_.execute(QStringLiteral("select UserNo,UserName,UserType from Admin where UserNo=?"), {number}));
}

std::optional<UserRow> UserTable::named(const QString& name) const
{
    return firstRow(byName(name));
}

int UserTable::superAdministrators() const
{
    const core::Recordset rs = db_.execute(QStringLiteral("select count(*) from Admin where UserType=0"));
    return rs.value(0, 0).toInt();
}

bool UserTable::empty() const
{
    return db_.execute(QStringLiteral("select count(*) from Admin")).value(0, 0).toInt() == 0;
}

void UserTable::insert(qint64 number, const QString& name, const QString& passwordHash, const QString& type)
{
    db_.execute(QStringLiteral("insert into Admin ([UserNo],[UserName],[pwd],[UserType]) values (?,?,?,?)"),
                {number, name, passwordHash, type.toLongLong()});
}

void UserTable::update(qint64 number, const QString& name, const QString& passwordHash, const QString& type)
{
    // The statement grows by each optional column, and values are appended in placeholder order
    // with the number last for the where clause. With both hash and type empty, only the name
    // changes.
    QString sql = QStringLiteral("update Admin set [UserName]=?");
    QVariantList values{name};
    if (!passwordHash.isEmpty()) {
        sql += QStringLiteral(",[pwd]=?");
        values << passwordHash;
    }
    if (!type.isEmpty()) {
        sql += QStringLiteral(",[UserType]=?");
        values << type.toLongLong();
    }
    sql += QStringLiteral(" where [UserNo]=?");
    values << number;
    db_.execute(sql, values);
}

qint64 UserTable::remove(qint64 number)
{
    // The delete's RecordsAffected is 0 when no row has the number, and UserAdmin::remove uses
    // that to skip the journal line.
    return db_.execute(QStringLiteral("delete from Admin where [UserNo]=?"), {number}).RecordsAffected();
}

UserAdmin::UserAdmin(UserTable& table, core::ModuData& journal, core::UserSession& user)
    : table_(table), journal_(journal), user_(user)
{
}

bool UserAdmin::isSuperAdministrator() const
{
    return user_.CurrentUserType == 0;
}

// After trimming, only ASCII digits are accepted: " 12 " gives 12, "-3" or "1a" give nullopt, and
// a digit string too long for qint64 fails toLongLong and also gives nullopt.
std::optional<qint64> UserAdmin::numberOf(const QString& text)
{
    const QString digits = trimBlanks(text);
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The super administrator tick overrides the others, so super plus operation still gives "0";
// operation with calibration gives "12".
QString UserAdmin::rightsOf(const UserForm& form)
{
    if (form.superAdministrator) {
        return QStringLiteral("0");
    }
    QString rights;
    if (form.operation) {
        rights += QLatin1Char('1');
    }
    if (form.calibration) {
        rights += QLatin1Char('2');
    }
    return rights;
}

UserVerdict UserAdmin::mayAdd() const
{
    if (!isSuperAdministrator()) {
        return {UserVerdict::Hint, QStringLiteral("Ctr20")};
    }
    return {};
}

UserVerdict UserAdmin::mayModify(const QString& number, const QString& name) const
{
    if (isSuperAdministrator()) {
        return {};
    }
    // Others act on their own row only: their name and their number.
    if (trimBlanks(name) != user_.CurrentUserName || numberOf(number) != qint64(user_.CurrentUserNo)) {
        return {UserVerdict::Hint, QStringLiteral("Ctr23")};
    }
    return {};
}

UserVerdict UserAdmin::mayDelete(const QString& number, UserRow* row) const
{
    if (!isSuperAdministrator()) {
        return {UserVerdict::Hint, QStringLiteral("Ctr20")};
    }
    const auto no = numberOf(number);
    if (!no) {
        return {UserVerdict::Nothing};
    }
    const auto stored = table_.byNumber(*no);
    if (!stored) {
        return {UserVerdict::Nothing};
    }
    // A type 0 row may only be deleted while another super administrator remains, so the last one
    // cannot be removed.
    if (stored->UserType == QLatin1String("0") && table_.superAdministrators() < 2) {
        return {UserVerdict::Refusal, QStringLiteral("Ctr21")};
    }
    if (row != nullptr) {
        *row = *stored;
    }
    return {};
}

void UserAdmin::remove(const UserRow& row)
{
    if (table_.remove(row.UserNo) > 0) {
        journal_.InOperateRec(QStringLiteral("Operate"), QStringLiteral("Delete User:") + row.UserName);
    }
}

UserVerdict UserAdmin::save(const UserForm& form)
{
    const auto number = numberOf(form.number);
    if (!number) {
        return {UserVerdict::Refusal, QStringLiteral("Ctr24"), {}, QStringLiteral("number")};
    }
    const QString name = trimBlanks(form.name);
    if (name.isEmpty()) {
        return {UserVerdict::Refusal, QStringLiteral("Ctr25"), {}, QStringLiteral("name")};
    }
    const bool super = isSuperAdministrator();
    // A user who is not a super administrator may only edit the row with his own number and may
    // never add.
    if (!super && (form.addMode || *number != user_.CurrentUserNo)) {
        return {UserVerdict::Hint, QStringLiteral("Ctr23")};
    }
    const QString password = trimBlanks(form.password);
    // In add mode a password is required, while an edit with a blank box keeps the stored
    // password. The confirmation is compared with the untrimmed box, but the hash uses the trimmed
    // text.
    const bool newPassword = form.addMode || !password.isEmpty();
    if ((form.addMode && password.isEmpty()) || (newPassword && form.password != form.confirmation)) {
        return {UserVerdict::Refusal, QStringLiteral("Ctr26"), {}, QStringLiteral("password")};
    }

    const auto namesake = table_.named(name);
    const auto stored = table_.byNumber(*number);
    // A name held by another number is refused, and in add mode any existing holder refuses it.
    if (namesake && (form.addMode || namesake->UserNo != *number)) {
        return {UserVerdict::MessageLine, QStringLiteral("Ctr27"), {}, QStringLiteral("name")};
    }
    if (form.addMode && stored) {
        return {UserVerdict::MessageLine, QStringLiteral("Ctr28"), {}, QStringLiteral("name")};
    }
    // While no super administrator exists, an added user must be one.
    if (form.addMode && !form.superAdministrator && table_.superAdministrators() == 0) {
        return {UserVerdict::MessageLine, QStringLiteral("Ctr29"), {}, QStringLiteral("name")};
    }

    // Others keep their stored type; a super administrator sets it.
    const QString type = super ? rightsOf(form) : QString();
    // A super administrator who ticks no box gets an empty rights text, which is reported with the
    // invalid-procedure-call error text.
    if (super && type.isEmpty()) {
        const platform::VbError error = platform::vbError(platform::vberr::InvalidProcedureCall);
        return {UserVerdict::MessageLine, QStringLiteral("Ctr30"),
                QString::number(error.number) + QLatin1Char(' ') + error.description};
    }
    // Demoting a super administrator is refused while fewer than two exist, matching the delete
    // rule.
    if (!form.addMode && stored && stored->UserType == QLatin1String("0") && type != QLatin1String("0") &&
        table_.superAdministrators() < 2) {
        return {UserVerdict::Refusal, QStringLiteral("Ctr21")};
    }

    // An empty hash tells update to keep the stored pwd. In add mode newPassword is always true,
    // so an insert always gets a hash.
    const QString hash = newPassword ? hashPassword(password, iterations) : QString();
    // Only a VbException becomes Failed. The session name and the journal are touched only after
    // the statement succeeded.
    try {
        if (form.addMode) {
            table_.insert(*number, name, hash, type);
        } else {
            table_.update(*number, name, hash, type);
        }
    } catch (const platform::VbException& e) {
        return {UserVerdict::Failed, QStringLiteral("Ctr30"),
                QString::number(e.error().number) + QLatin1Char(' ') + e.error().description};
    }
    if (!form.addMode && *number == user_.CurrentUserNo) {
        // The own row renamed: the journal and the next checks use the new name.
        user_.CurrentUserName = name;
    }
    journal_.InOperateRec(QStringLiteral("Operate"),
                          (form.addMode ? QStringLiteral("Add User:") : QStringLiteral("Modify User:")) + name);
    return {UserVerdict::Done, QStringLiteral("Ctr31")};
}

} // namespace strevant::admin
