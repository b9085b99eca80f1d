#pragma once

// Table Admin and the rules of user administration, without any window: who
// may add, change and delete which user, the checks of a save, and the
// statements, all with bound values.

#include "admin/passwordhash.h"
#include "core/dbconnection.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace strevant::core {
class ModuData;
struct UserSession;
} // namespace strevant::core

namespace strevant::admin {

// One row of table Admin as the list shows it (never the password).
struct UserRow {
    qint64 UserNo = 0;
    QString UserName;
    QString UserType; // "0", or the digits of the rights; "" for Null
};

// Table Admin, the users, as the log-in and the administration window read
// and write it. Every statement binds its values; a failure throws
// platform::VbException.
class UserTable {
public:
    explicit UserTable(core::DbConnection& db) : db_(db) {}

    // Every column of every user, in stored order.
    core::Recordset all() const;
    // Every column of the users of the name, as the log-in finds them (the
    // table's case-insensitive text).
    core::Recordset byName(const QString& userName) const;
    // Stores the password (its stored form) of the user of the number.
    void setPassword(const QVariant& userNo, const QString& pwd) const;

    // Every user, ordered by number.
    std::vector<UserRow> list() const;
    std::optional<UserRow> byNumber(qint64 number) const;
    // The first user of the name (byName).
    std::optional<UserRow> named(const QString& name) const;
    // Users of type 0.
    int superAdministrators() const;
    bool empty() const;

    void insert(qint64 number, const QString& name, const QString& passwordHash, const QString& type);
    // An empty hash keeps the stored password; an empty type keeps the
    // stored type.
    void update(qint64 number, const QString& name, const QString& passwordHash, const QString& type);
    // Rows deleted.
    qint64 remove(qint64 number);

private:
    core::DbConnection& db_;
};

// What the administration window types into its boxes.
struct UserForm {
    QString number;
    QString name;
    QString password;
    QString confirmation;
    bool superAdministrator = false; // chkManage(0)
    bool operation = false;          // chkManage(1)
    bool calibration = false;        // chkManage(2)
    bool addMode = false;
};

// The answer of a check: nothing to show, a message box (section "Admin"
// key, shown as refusal or error), or a text for the message line.
struct UserVerdict {
    enum Kind {
        Done,        // carried out
        Nothing,     // silently nothing
        Hint,        // box: key, information icon, "Hintinfo"
        Refusal,     // box: key, stop icon, "Errinfo"
        MessageLine, // the message line: key (and `detail` after it)
        Failed,      // the statement failed: error in `detail`
    };
    UserVerdict() = default;
    UserVerdict(Kind k, QString k2 = {}, QString d = {}, QString f = {})
        : kind(k), key(std::move(k2)), detail(std::move(d)), focus(std::move(f))
    {
    }

    Kind kind = Done;
    QString key;
    QString detail;
    // For a message-line refusal: which box gets the focus ("name").
    QString focus;
};

// The rules of the window for the logged-in user.
class UserAdmin {
public:
    UserAdmin(UserTable& table, core::ModuData& journal, core::UserSession& user);

    bool isSuperAdministrator() const;

    // Add pressed.
    UserVerdict mayAdd() const;
    // Modify pressed with these boxes.
    UserVerdict mayModify(const QString& number, const QString& name) const;

    // Delete, before the question: Done with the stored row to name in the
    // question, or a refusal / Nothing.
    UserVerdict mayDelete(const QString& number, UserRow* row) const;
    // Delete after Yes: the statement and its journal line. Throws on failure.
    void remove(const UserRow& row);

    // Save: the checks, then the statement and the journal line.
    UserVerdict save(const UserForm& form);

    // The number of a box ("007" is 7); nullopt when it holds no digits.
    static std::optional<qint64> numberOf(const QString& text);
    // The rights text of the ticked boxes: "0", or "1", "2", "12"; "" when
    // none is ticked.
    static QString rightsOf(const UserForm& form);

    // Hashing cost of new passwords (tests lower it).
    int iterations = PasswordIterations;

private:
    UserTable& table_;
    core::ModuData& journal_;
    core::UserSession& user_;
};

} // namespace strevant::admin
