#pragma once
// A thin owner of one prepared SQLite statement for the word index's hot paths: text is bound
// with its length and without a copy, and every failure throws SQLite::Exception like the rest of
// the program's database code. Reset after use, so no statement holds a table open. Plain C++
// without Qt, for the command-line tool's quick search as for the program.

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace vellumix {

class SqliteStatement final
{
public:
    enum ColumnType
    {
        Integer = 1,
        Float = 2,
        Text = 3,
        Blob = 4,
        Null = 5
    };

    SqliteStatement(sqlite3 *db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // The text stays owned by the caller until the statement is reset.
    void bindText(int index, const char *utf8, int size);
    void bindText(int index, std::string_view utf8) { bindText(index, utf8.data(), int(utf8.size())); }
    void bindText(int index, std::string &&) = delete; // would dangle
    void bindInt64(int index, sqlite3_int64 value);

    // True while a row is there; false when done.
    bool step();
    void reset();
    // Runs to the end and resets.
    void run();

    ColumnType columnType(int column) const;
    sqlite3_int64 columnInt64(int column) const;
    double columnDouble(int column) const;
    const char *columnText(int column) const;
    int columnBytes(int column) const;
    std::string_view columnView(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

    // "name" with inner quotes doubled: names are never pasted into SQL unquoted.
    static std::string quoteIdentifier(std::string_view utf8Name);
    // The column names of a table in column order; empty when there is no such table.
    static std::vector<std::string> tableColumns(sqlite3 *db, std::string_view table);

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs a block as one savepoint: released on success, rolled back when left by an exception.
// Savepoints nest, so this also works inside a transaction the caller has open.
class SqliteSavepoint final
{
public:
    explicit SqliteSavepoint(sqlite3 *db);
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint &) = delete;
    SqliteSavepoint &operator=(const SqliteSavepoint &) = delete;
    void release();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

} // namespace vellumix
