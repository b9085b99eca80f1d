#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

struct sqlite3;

namespace strevant::core {

// Error numbers of the database layer besides vberr::DatabaseError, which
// carries every failure of the engine with the engine's text.
namespace dberr {
inline constexpr int ItemNotFound = 3265;     // no field of that name or position
inline constexpr int NoCurrentRecord = 3021;  // BOF or EOF
inline constexpr int ObjectClosed = 3704;     // closed connection or recordset
inline constexpr int ConnectionClosed = 3709; // statement on a connection that is not open
} // namespace dberr

// The rows of one statement, all fetched when it ran, so RecordCount is
// exact. Walked like a classic recordset (Eof/MoveNext, fields of the current
// row by name or by 0-based position in column order) or read directly by
// row and column. Values are qlonglong, double, QString, QByteArray or a null
// QVariant for Null. Failures throw platform::VbException.
class Recordset {
public:
    Recordset() = default; // closed

    bool isOpen() const { return open_; }
    void Close();

    // Rows read by the statement (0 when none); 3704 when closed.
    int RecordCount() const;
    // Rows changed by an insert, update or delete.
    qint64 RecordsAffected() const { return affected_; }

    // Walking: the current row is the first after the statement ran.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext(); // 3021 at EOF
    int position() const { return current_; }

    // Columns. Names are matched without regard to case.
    int fieldCount() const;
    QString fieldName(int index) const; // 3265 when out of range
    int fieldIndex(const QString& name) const; // -1 when there is none

    // A field of the current row: 3021 at BOF/EOF, 3265 for an unknown
    // name or position.
    QVariant field(const QString& name) const;
    QVariant field(int index) const;

    // Any row, any column (same errors, 3021 for a row out of range).
    QVariant value(int row, const QString& name) const;
    QVariant value(int row, int column) const;

private:
    friend class DbConnection;
    void requireOpen() const;
    int columnOf(const QString& name) const;
    int checkedColumn(int index) const;
    const QVariantList& rowAt(int row) const;

    bool open_ = false;
    QStringList names_;
    QList<QVariantList> rows_;
    int current_ = 0;
    qint64 affected_ = 0;
};

// How long a statement waits for a file that another connection has locked.
struct DbTimeouts {
    int connectMs = 15000; // while opening
    int commandMs = 3000;  // per statement
};

// The one connection to an encrypted database file. Every statement takes
// its values as bound parameters ("?" placeholders); nothing is ever pasted
// into the SQL text. Failures throw platform::VbException: engine failures
// as vberr::DatabaseError with the engine's message, which never contains
// the key.
class DbConnection {
public:
    enum class OpenMode {
        Existing, // the file must exist; it is never created
        Create,   // a new file is created (the database build tool only)
    };

    using Timeouts = DbTimeouts;

    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the file with the key and proves the key by reading the schema.
    // An open connection is closed first. On failure the connection stays
    // closed.
    void open(const QString& filePath, const QString& key, OpenMode mode = OpenMode::Existing,
              Timeouts timeouts = {});
    // 3704 when not open.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& filePath() const { return filePath_; }

    // Runs one statement with its parameters. A query gives its rows; any
    // other statement gives an open recordset without columns whose
    // RecordsAffected says how many rows changed. A text holding more than one
    // statement is refused.
    Recordset execute(const QString& sql, const QVariantList& params = {});

    // Runs a script of several statements without parameters (schema files).
    void executeScript(const QString& sql);

    // The key of the last row inserted through this connection.
    qint64 lastInsertId() const;

    // A transaction: begin takes the write lock at once (a second begin
    // fails); commit and rollback end it. inTransaction is false again when
    // the engine has rolled back on its own after a failure.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The text a date and time is stored as: "yyyy-mm-dd hh:mm:ss".
    static QString dateTimeText(const QDateTime& value);

private:
    [[noreturn]] void fail() const;
    void requireOpen() const;

    sqlite3* db_ = nullptr;
    QString filePath_;
};

// Holds a transaction for one scope: begun on construction, rolled back on
// leaving the scope unless commit() was called (an exception passing through
// undoes every statement of the scope).
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();

private:
    DbConnection& db_;
    bool open_ = true;
};

} // namespace strevant::core
