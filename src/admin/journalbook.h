#pragma once

// The operation journal as its viewer reads and prunes it: the filter of
// date range, user and kind, the query, the deletion and the texts of a line,
// all with bound values. Dates are compared as the stored text
// "yyyy-mm-dd hh:mm:ss", from the start day's 00:00:00 to the end day's
// 23:59:59.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace strevant::core {
class DbConnection;
struct UserSession;
} // namespace strevant::core

namespace strevant::admin {

// The kind options, by their index: all lines, log-in lines, operations,
// prints.
enum class JournalKind { All = 0, LogIn = 1, Operate = 2, Print = 3 };

struct JournalFilter {
    QDate start;
    QDate end;
    std::optional<QString> user; // nullopt: every user
    JournalKind kind = JournalKind::LogIn;

    friend bool operator==(const JournalFilter&, const JournalFilter&) = default;
};

// One line as the list shows it: number, user number, user name, kind, text,
// time (in the system's short date and long time).
using JournalLine = QStringList;

class JournalBook {
public:
    explicit JournalBook(core::DbConnection& db) : db_(db) {}

    // The names found in the journal, in the order the database gives them
    // (Null skipped).
    QStringList userNames() const;
    // The lines of a filter, newest first. Throws on failure.
    std::vector<JournalLine> lines(const JournalFilter& filter) const;
    // Deletes the lines of a filter; the rows deleted. Throws on failure.
    qint64 remove(const JournalFilter& filter);

    // The filter a user may use: anyone but a super administrator sees only
    // their own lines, whatever the user box says.
    static JournalFilter forUser(JournalFilter filter, const core::UserSession& user);
    // The affairtype of a kind; "" for all.
    static QString kindText(JournalKind kind);
    // A stored time in the system's short date and long time; other texts as
    // they are.
    static QString timeText(const QString& stored);

private:
    QString where(const JournalFilter& filter, QVariantList& values) const;

    core::DbConnection& db_;
};

} // namespace strevant::admin
