// Prepared statements and savepoints over the raw SQLite interface.

#include "search/words/sqlitestatement.h"

#include <SQLiteCpp/Exception.h>

namespace vellumix {

// The length is passed along with the text, so sql need not be NUL-terminated. When preparing
// fails SQLite leaves m_stmt null, so there is nothing to finalize although the destructor does
// not run for a constructor that throws.
SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql) : m_db(db)
{
    const int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bindText(int index, const char *utf8, int size)
{
    // A null pointer would bind NULL; an empty text must stay a text.
    const int rc = sqlite3_bind_text(m_stmt, index, utf8 ? utf8 : "", size, SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

void SqliteStatement::bindInt64(int index, sqlite3_int64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

// A failed step resets the statement before it throws, so the caller can run it again without
// cleaning up first.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error message belongs to the connection; take it before the reset clears the state.
    SQLite::Exception error(m_db, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void SqliteStatement::reset()
{
    // The result is dropped because sqlite3_reset only repeats the error of the last step, which
    // step() has already thrown. Bound values survive the reset.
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
    return ColumnType(sqlite3_column_type(m_stmt, column));
}

sqlite3_int64 SqliteStatement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

const char *SqliteStatement::columnText(int column) const
{
    return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
}

int SqliteStatement::columnBytes(int column) const
{
    return sqlite3_column_bytes(m_stmt, column);
}

std::string_view SqliteStatement::columnView(int column) const
{
    // Fetch the text before its size: the text call may convert the value to UTF-8, and the size
    // must count the converted bytes. The view is valid only until the next step or reset; SQL
    // NULL gives an empty view.
    const char *text = columnText(column);
    return text ? std::string_view(text, size_t(columnBytes(column))) : std::string_view();
}

std::string SqliteStatement::quoteIdentifier(std::string_view utf8Name)
{
    std::string quoted = "\"";
    // For example, a"b becomes "a""b".
    for (const char c : utf8Name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::vector<std::string> SqliteStatement::tableColumns(sqlite3 *db, std::string_view table)
{
    std::vector<std::string> names;
    SqliteStatement info(db, "SELECT name FROM pragma_table_info(?1)");
    info.bindText(1, table);
    // Each name is copied into a string, since the next step invalidates the view.
    while (info.step())
        names.emplace_back(info.columnView(0));
    return names;
}

SqliteSavepoint::SqliteSavepoint(sqlite3 *db) : m_db(db)
{
    const int rc = sqlite3_exec(db, "SAVEPOINT vellumix_words", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

SqliteSavepoint::~SqliteSavepoint()
{
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must
    // follow. Errors are ignored because a destructor must not throw.
    if (m_open) {
        sqlite3_exec(m_db, "ROLLBACK TO vellumix_words", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE vellumix_words", nullptr, nullptr, nullptr);
    }
}

void SqliteSavepoint::release()
{
    const int rc = sqlite3_exec(m_db, "RELEASE vellumix_words", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
    // Cleared only after success, so a failed release still leaves the rollback to the destructor.
    m_open = false;
}

} // namespace vellumix
