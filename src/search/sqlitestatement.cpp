// Prepared statements and savepoints over the raw SQLite interface.

#include "search/sqlitestatement.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace vellumix {

// The size is passed in bytes, so the text is compiled up to that length, and with no tail pointer
// anything after the first statement is ignored. When this throws, the destructor does not run,
// but SQLite leaves the handle null on failure, so nothing leaks.
SqliteStatement::SqliteStatement(sqlite3 *db, const QByteArray &sql) : m_db(db)
{
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// Parameter indexes start at 1, while result columns start at 0. A statement that has been stepped
// must be reset before it is bound again, otherwise SQLite refuses the bind and this throws.
void SqliteStatement::bindText(int index, const char *utf8, int size)
{
    // A null pointer would bind NULL; an empty text must stay a text.
    const int rc = sqlite3_bind_text(m_stmt, index, utf8 ? utf8 : "", size, SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

void SqliteStatement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error message belongs to the connection; take it before the reset clears the state.
    SQLite::Exception error(m_db, rc);
    // Resetting here lets the same statement be bound and run again after the caller has handled
    // the error.
    sqlite3_reset(m_stmt);
    throw error;
}

void SqliteStatement::reset()
{
    // The returned code is ignored because it only repeats the failure of the last step, which
    // step() has already thrown. Bound values survive a reset.
    sqlite3_reset(m_stmt);
}

void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

SqliteStatement::ColumnType SqliteStatement::columnType(int column) const
{
    // The enum values equal SQLite's own type codes (1 to 5), so a cast is enough. Ask before
    // reading the value as text, since a conversion leaves the reported type undefined.
    return ColumnType(sqlite3_column_type(m_stmt, column));
}

qint64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

const char *SqliteStatement::columnText(int column) const
{
    // The pointer belongs to the statement and is valid only until the next step, reset or
    // conversion of this column; it is null for NULL.
    return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
}

int SqliteStatement::columnBytes(int column) const
{
    return sqlite3_column_bytes(m_stmt, column);
}

QString SqliteStatement::columnString(int column) const
{
    // The text is fetched before its length, so the byte count refers to the UTF-8 form. NULL
    // gives a null pointer with length 0 and so a null string.
    const char *text = columnText(column);
    return QString::fromUtf8(text, columnBytes(column));
}

QByteArray SqliteStatement::quoteIdentifier(const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    // For example, a"b becomes "a""b".
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

SqliteSavepoint::SqliteSavepoint(sqlite3 *db) : m_db(db)
{
    const int rc = sqlite3_exec(db, "SAVEPOINT vellumix_words", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

SqliteSavepoint::~SqliteSavepoint()
{
    if (m_open) {
        // Rolling back undoes the changes but keeps the savepoint on the stack, so the release
        // must follow to remove it. With nested savepoints of the same name, both act on the
        // innermost one. Errors are ignored, as a destructor must not throw.
        sqlite3_exec(m_db, "ROLLBACK TO vellumix_words", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE vellumix_words", nullptr, nullptr, nullptr);
    }
}

void SqliteSavepoint::release()
{
    const int rc = sqlite3_exec(m_db, "RELEASE vellumix_words", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
    // Cleared only after success: when the release fails, the destructor still rolls the block
    // back.
    m_open = false;
}

} // namespace vellumix
