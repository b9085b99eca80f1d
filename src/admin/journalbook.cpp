/*
 * Runs the journal viewer's queries against table OperRec through a DbConnection: the distinct
 * user names, the filtered lines and the deletion of filtered lines. lines and remove both build
 * their condition through where, so a deletion hits exactly the rows the same filter lists. Values
 * are passed as bound parameters, appended in the order of their ? marks.
 */
#include "admin/journalbook.h"

#include "core/appstate.h"
#include "core/dbconnection.h"

#include <QDateTime>
#include <QLocale>

namespace strevant::admin {

QStringList JournalBook::userNames() const
{
    const core::Recordset rs = db_.execute(QStringLiteral("select distinct admin_name from OperRec"));
    QStringList names;
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QVariant name = rs.value(i, 0);
        if (!name.isNull()) {
            names << name.toString();
        }
    }
    return names;
}

QString JournalBook::where(const JournalFilter& filter, QVariantList& values) const
{
    // The start day becomes "<day> 00:00:00" and the end day "<day> 23:59:59". The fixed-width,
    // zero-padded text compares in time order, so equal start and end days select that whole day.
    QString sql = QStringLiteral(" where OperDate>=? and OperDate<=?");
    values << QString(filter.start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"))
           << QString(filter.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"));
    // Values are appended in the order of the ? marks: the two dates, then the user, then the
    // kind.
    if (filter.user) {
        sql += QStringLiteral(" and admin_name=?");
        values << *filter.user;
    }
    if (filter.kind != JournalKind::All) {
        sql += QStringLiteral(" and affairtype=?");
        values << kindText(filter.kind);
    }
    return sql;
}

std::vector<JournalLine> JournalBook::lines(const JournalFilter& filter) const
{
    QVariantList values;
    const QString sql =
        QStringLiteral("select adminRecNo,admin_id,admin_name,affairtype,affair,OperDate from OperRec") +
        where(filter, values) + QStringLiteral(" order by adminRecNo desc");
    const core::Recordset rs = db_.execute(sql, values);
    std::vector<JournalLine> result;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        JournalLine line;
        // The six columns follow the select list. A Null value becomes empty text, and only column
        // 5, OperDate, is reformatted.
        for (int column = 0; column < 6; ++column) {
            const QVariant value = rs.value(row, column);
            const QString text = value.isNull() ? QString() : value.toString();
            line << (column == 5 ? timeText(text) : text);
        }
        result.push_back(line);
    }
    return result;
}

qint64 JournalBook::remove(const JournalFilter& filter)
{
    QVariantList values;
    const QString sql = QStringLiteral("delete from OperRec") + where(filter, values);
    // The count is the number of rows the delete statement reports as affected.
    return db_.execute(sql, values).RecordsAffected();
}

JournalFilter JournalBook::forUser(JournalFilter filter, const core::UserSession& user)
{
    // User type 0 keeps the filter's own user choice; any other type is limited to the current
    // user's name.
    if (user.CurrentUserType != 0) {
        filter.user = user.CurrentUserName;
    }
    return filter;
}

QString JournalBook::kindText(JournalKind kind)
{
    switch (kind) {
    case JournalKind::LogIn:
        return QStringLiteral("loginout");
    case JournalKind::Operate:
        return QStringLiteral("Operate");
    case JournalKind::Print:
        return QStringLiteral("Print");
    case JournalKind::All:
        break;
    }
    // All yields an empty text; where never asks kindText for it, because it adds no kind
    // condition for All.
    return {};
}

QString JournalBook::timeText(const QString& stored)
{
    const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid()) {
        return stored;
    }
    const QLocale locale = QLocale::system();
    // The long time without its time-zone field.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removing 't' drops the time-zone field, and trimmed() removes the space it leaves behind, so
    // "h:mm:ss AP t" becomes "h:mm:ss AP".
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time.time(), timeFormat.trimmed());
}

} // namespace strevant::admin
