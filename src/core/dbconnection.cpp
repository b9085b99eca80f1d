/*
 * Wraps an SQLCipher build of SQLite in record-set style objects. DbConnection opens a file with a
 * key and proves the key with a first read. execute() then runs exactly one statement with
 * positional parameters and copies every result row into a Recordset. That Recordset is a detached
 * in-memory snapshot walked by a current-row index. Failures come out as VbException carrying the
 * engine's message or a fixed text. DbTransaction begins an immediate transaction when built and
 * rolls it back when destroyed unless commit() completed.
 */
#include "core/dbconnection.h"

#include "platform/vberrors.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#ifndef SQLITE_HAS_CODEC
// The SQLCipher header declares sqlite3_key only when this macro is defined before it is included.
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include <memory>

namespace strevant::core {

using platform::VbException;
namespace vberr = platform::vberr;

namespace {

[[noreturn]] void throwItemNotFound()
{
    throw VbException(dberr::ItemNotFound,
                      QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal."));
}

[[noreturn]] void throwNoCurrentRecord()
{
    throw VbException(dberr::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                     "deleted. Requested operation requires a current record."));
}

[[noreturn]] void throwClosed()
{
    throw VbException(dberr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

// Overwrites a buffer that held a secret.
void wipe(QByteArray& bytes)
{
    // The volatile pointer makes each zeroing store count as observable, so it is kept even though
    // the buffer is discarded right after.
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        p[i] = 0;
    }
    bytes.clear();
}

// The message with every occurrence of the secret blanked out.
QString withoutSecret(QString message, const QString& secret)
{
    if (!secret.isEmpty()) {
        message.replace(secret, QStringLiteral("***"));
    }
    return message;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

bool onlyBlanksOrComments(sqlite3* db, const char* tail)
{
    // A rest that prepares to no statement holds only blanks and comments.
    sqlite3_stmt* next = nullptr;
    // Preparing a tail that holds nothing yields SQLITE_OK with a null statement; a real statement
    // yields one, which the guard finalises, or an error.
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    Statement guard(next);
    return rc == SQLITE_OK && next == nullptr;
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    // Each cell takes its type from the value stored, not from the column declaration; NULL gives
    // an invalid QVariant.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The byte count is read after the text pointer and passed along, so the length matches
        // the text returned.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return QVariant();
    }
}

} // namespace

// ---------------------------------------------------------------- Recordset

void Recordset::Close()
{
    // Closing twice throws ObjectClosed, and after closing every accessor throws the same way.
    requireOpen();
    open_ = false;
    names_.clear();
    rows_.clear();
    current_ = 0;
}

void Recordset::requireOpen() const
{
    if (!open_) {
        throwClosed();
    }
}

int Recordset::RecordCount() const
{
    requireOpen();
    return static_cast<int>(rows_.size());
}

bool Recordset::Eof() const
{
    requireOpen();
    // An empty set is at Eof at once, since current_ 0 is not below a size of 0.
    return current_ >= rows_.size();
}

bool Recordset::Bof() const
{
    requireOpen();
    // MoveFirst and MoveNext never make current_ negative, so on a non-empty set Bof is false.
    return current_ < 0 || rows_.isEmpty();
}

void Recordset::MoveFirst()
{
    requireOpen();
    current_ = 0;
}

void Recordset::MoveNext()
{
    // One step past the last row reaches Eof; the next call throws NoCurrentRecord.
    if (Eof()) {
        throwNoCurrentRecord();
    }
    ++current_;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return static_cast<int>(names_.size());
}

QString Recordset::fieldName(int index) const
{
    return names_.at(checkedColumn(index));
}

int Recordset::fieldIndex(const QString& name) const
{
    requireOpen();
    for (qsizetype i = 0; i < names_.size(); ++i) {
        // Names match ignoring case; when two columns share a name, the first one wins.
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Recordset::columnOf(const QString& name) const
{
    const int column = fieldIndex(name);
    if (column < 0) {
        throwItemNotFound();
    }
    return column;
}

int Recordset::checkedColumn(int index) const
{
    requireOpen();
    if (index < 0 || index >= names_.size()) {
        throwItemNotFound();
    }
    return index;
}

const QVariantList& Recordset::rowAt(int row) const
{
    requireOpen();
    // Reading a field while at Eof ends here and throws NoCurrentRecord.
    if (row < 0 || row >= rows_.size()) {
        throwNoCurrentRecord();
    }
    return rows_[row];
}

QVariant Recordset::field(const QString& name) const
{
    return value(current_, name);
}

QVariant Recordset::field(int index) const
{
    return value(current_, index);
}

QVariant Recordset::value(int row, const QString& name) const
{
    // The column is checked before the row, so an unknown name throws ItemNotFound even at Eof.
    const int column = columnOf(name);
    return rowAt(row).at(column);
}

QVariant Recordset::value(int row, int column) const
{
    const int checked = checkedColumn(column);
    return rowAt(row).at(checked);
}

// ------------------------------------------------------------- DbConnection

DbConnection::~DbConnection()
{
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

void DbConnection::fail() const
{
    const QString message = db_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(db_))
                                           : QStringLiteral("out of memory");
    throw VbException(vberr::DatabaseError, message);
}

void DbConnection::requireOpen() const
{
    if (db_ == nullptr) {
        throw VbException(dberr::ConnectionClosed,
                          QStringLiteral("The connection cannot be used to perform this operation. "
                                         "It is either closed or invalid in this context."));
    }
}

void DbConnection::open(const QString& filePath, const QString& key, OpenMode mode, Timeouts timeouts)
{
    // The previous connection is dropped first, so a failed open leaves the object closed rather
    // than still on the old file.
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        filePath_.clear();
    }

    // The engine takes an empty file for a new database; an existing database
    // is never empty.
    if (mode == OpenMode::Existing) {
        const QFileInfo info(filePath);
        if (info.exists() && info.isFile() && info.size() == 0) {
            throw VbException(vberr::DatabaseError, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));
        }
    }

    // NOMUTEX leaves out the connection's own lock; only Create mode adds the flag that makes a
    // missing file.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(filePath);
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);

    // Closes the half-opened handle and throws with the engine's text.
    const auto abandon = [&](int code) {
        // A failed open can still return a handle carrying the message; without one, the text for
        // the result code is used.
        QString message = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db))
                                        : QString::fromUtf8(sqlite3_errstr(code));
        if (db != nullptr) {
            sqlite3_close_v2(db);
        }
        // The key text is blanked out of whatever message is thrown.
        throw VbException(vberr::DatabaseError, withoutSecret(std::move(message), key));
    };
    if (rc != SQLITE_OK) {
        abandon(rc);
    }

    QByteArray secret = key.toUtf8();
    // The key goes in with its byte length, and its UTF-8 copy is zeroed whether keying worked or
    // not.
    rc = sqlite3_key(db, secret.constData(), static_cast<int>(secret.size()));
    wipe(secret);
    if (rc != SQLITE_OK) {
        abandon(rc);
    }

    // The first read proves the key (a wrong one reads as "file is encrypted
    // or is not a database") and finds a truncated or damaged first page.
    sqlite3_busy_timeout(db, timeouts.connectMs);
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        abandon(rc);
    }
    sqlite3_busy_timeout(db, timeouts.commandMs);

    // The handle is kept only after every check has passed; abandon throws before this point.
    db_ = db;
    filePath_ = filePath;
}

void DbConnection::close()
{
    if (db_ == nullptr) {
        throwClosed();
    }
    sqlite3* db = db_;
    // The object counts as closed even when the close call fails, and the failure is still thrown.
    db_ = nullptr;
    filePath_.clear();
    if (sqlite3_close_v2(db) != SQLITE_OK) {
        throw VbException(vberr::DatabaseError, QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

Recordset DbConnection::execute(const QString& sql, const QVariantList& params)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The byte length is passed, so no closing zero byte is needed; tail is left pointing just
    // after the first statement.
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &raw, &tail) != SQLITE_OK) {
        fail();
    }
    Statement statement(raw);
    if (statement == nullptr) {
        throw VbException(vberr::DatabaseError, QStringLiteral("The command text holds no statement."));
    }
    // Trailing blanks or comments are allowed; a second real statement is refused instead of being
    // left unrun.
    if (tail != nullptr && !onlyBlanksOrComments(db_, tail)) {
        throw VbException(vberr::DatabaseError, QStringLiteral("The command text holds more than one statement."));
    }

    const int expected = sqlite3_bind_parameter_count(raw);
    // Every placeholder must get a value. Example: "WHERE a=? AND b=?" with one value throws
    // before anything is bound.
    if (expected != params.size()) {
        throw VbException(vberr::DatabaseError,
                          QStringLiteral("The statement takes %1 parameters, %2 were given.")
                              .arg(expected)
                              .arg(params.size()));
    }
    for (int i = 0; i < expected; ++i) {
        const QVariant& v = params[i];
        const int slot = i + 1;
        int rc = SQLITE_OK;
        // Slots count from 1. Dates and date-times are bound as text in a fixed layout, and any
        // type not listed is bound as its string form.
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(raw, slot);
            break;
        case QMetaType::Bool:
            rc = sqlite3_bind_int(raw, slot, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(raw, slot, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(raw, slot, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(raw, slot, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            // SQLITE_TRANSIENT makes the engine copy the temporary UTF-8 buffer, which is
            // destroyed at the end of the statement.
            rc = sqlite3_bind_text(raw, slot, dateTimeText(v.toDateTime()).toUtf8().constData(), -1,
                                   SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            rc = sqlite3_bind_text(raw, slot, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        default: {
            // An empty text stays an empty text: a null pointer would bind Null.
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(raw, slot, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            fail();
        }
    }

    Recordset result;
    const int columns = sqlite3_column_count(raw);
    for (int c = 0; c < columns; ++c) {
        result.names_.append(QString::fromUtf8(sqlite3_column_name(raw, c)));
    }
    // All rows are read now; an error partway through throws and discards the rows gathered so
    // far.
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail();
        }
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row.append(columnValue(raw, c));
        }
        result.rows_.append(std::move(row));
    }
    // A read-only statement reports 0 affected rows; otherwise the engine's count for the most
    // recent insert, update or delete is used.
    result.affected_ = sqlite3_stmt_readonly(raw) ? 0 : sqlite3_changes(db_);
    result.open_ = true;
    return result;
}

void DbConnection::executeScript(const QString& sql)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    char* error = nullptr;
    // Unlike execute, this runs every statement in the text in turn, without parameters or rows,
    // and stops at the first error.
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db_));
        // The message is copied out first; sqlite3_free accepts a null pointer.
        sqlite3_free(error);
        throw VbException(vberr::DatabaseError, message);
    }
}

qint64 DbConnection::lastInsertId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(db_);
}

void DbConnection::begin()
{
    // IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy
    // timeout, rather than at the first write.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void DbConnection::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void DbConnection::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

bool DbConnection::inTransaction() const
{
    // Autocommit is off only inside an open transaction; a closed connection never counts as being
    // in one.
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

QString DbConnection::dateTimeText(const QDateTime& value)
{
    // A fixed layout with seconds, so stored texts sort in time order.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ------------------------------------------------------------ DbTransaction

DbTransaction::DbTransaction(DbConnection& db) : db_(db)
{
    db_.begin();
}

DbTransaction::~DbTransaction()
{
    // Rolls back only when commit never completed and the engine still holds a transaction open; a
    // rollback error is swallowed so the destructor does not throw.
    if (open_ && db_.inTransaction()) {
        try {
            db_.rollback();
        } catch (const VbException&) {
            // The engine keeps the journal: the next open undoes the rest.
        }
    }
}

void DbTransaction::commit()
{
    // open_ is cleared only after a successful commit, so a commit that throws still gets the
    // rollback.
    db_.commit();
    open_ = false;
}

} // namespace strevant::core
