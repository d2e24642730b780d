#pragma once
// SQLite helpers shared by the datasets and the catalog database: table structure, restructuring
// that keeps every value, and moving typed values between statements and memory.
// Table and field names always enter SQL as quoted identifiers; values always as bound parameters.

#include "core/fielddef.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <sqlite3.h>

#include <vector>

namespace vellumix {

class DatasetColumn;

namespace datasetsql {

bool tableExists(SQLite::Database &db, const QString &table);
// The columns of a table in their order, kinds taken from the declared types; empty when no table.
FieldDefs tableFields(SQLite::Database &db, const QString &table);

// CREATE TABLE with these fields; a field "ID" of kind Integer becomes INTEGER PRIMARY KEY
// AUTOINCREMENT, so record keys are never handed out twice, even after the last row is deleted.
QString createTableSql(const QString &table, const FieldDefs &fields);
void createTable(SQLite::Database &db, const QString &table, const FieldDefs &fields);

// ALTER TABLE ADD COLUMN (existing rows get NULL).
void addColumn(SQLite::Database &db, const QString &table, const FieldDef &field);
// ALTER TABLE DROP COLUMN; when SQLite refuses (the column is indexed, for example) the table is
// rebuilt without it, keeping every other value, its indexes and triggers. Run inside a transaction
// to make it atomic.
void dropColumn(SQLite::Database &db, const QString &table, const QString &column);
// Rebuilds the table with the given fields, copying the values of the columns both have.
void rebuildTable(SQLite::Database &db, const QString &table, const FieldDefs &fields);

// Highest "ID" ever given in the table (AUTOINCREMENT's counter or the largest present), 0 if none.
qint64 highestId(SQLite::Database &db, const QString &table);

// Typed values.
void bindValue(sqlite3_stmt *stmt, int index, FieldKind kind, const QVariant &value);
void bindColumnValue(sqlite3_stmt *stmt, int index, const DatasetColumn &column, int row);
QVariant readValue(sqlite3_stmt *stmt, int column, FieldKind kind);
// Appends the statement's column value to a column store (the fast path of loading).
void appendColumnValue(sqlite3_stmt *stmt, int column, DatasetColumn &target);

// A prepared statement on the raw handle, for the loops that load and save many rows.
class Stmt final
{
    Q_DISABLE_COPY_MOVE(Stmt)
public:
    Stmt(SQLite::Database &db, const QString &sql);
    ~Stmt();
    sqlite3_stmt *get() const { return m_stmt; }
    // Steps the bound statement to its end, resets it for the next use, returns the changed rows.
    int run();

private:
    SQLite::Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A savepoint that rolls back unless released. Outside a transaction it is one; inside it nests,
// so a step can be atomic whether or not its caller holds a transaction.
class SavepointGuard final
{
    Q_DISABLE_COPY_MOVE(SavepointGuard)
public:
    explicit SavepointGuard(SQLite::Database &db);
    ~SavepointGuard();
    void release();

private:
    SQLite::Database &m_db;
    bool m_open = true;
};

// Reads the rows of a table into one column store per field, in "ID" order (rowid order without
// "ID"). With a link field, only rows whose link equals linkValue.
std::vector<DatasetColumn> readRows(SQLite::Database &db, const QString &table, const FieldDefs &fields,
                                    const QString &linkField = {}, qint64 linkValue = 0);

// Throws SQLite::Exception with the database's message when rc is not SQLITE_OK/ROW/DONE.
void check(SQLite::Database &db, int rc);

} // namespace datasetsql
} // namespace vellumix
