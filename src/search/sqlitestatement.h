#pragma once
// A thin owner of one prepared SQLite statement for the word index's hot paths: text is bound
// with its length and without a copy, and every failure throws SQLite::Exception like the rest of
// the program's database code. Reset after use, so no statement holds a table open.

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace vellumix {

class SqliteStatement final
{
    Q_DISABLE_COPY_MOVE(SqliteStatement)
public:
    enum ColumnType
    {
        Integer = 1,
        Float = 2,
        Text = 3,
        Blob = 4,
        Null = 5
    };

    SqliteStatement(sqlite3 *db, const QByteArray &sql);
    ~SqliteStatement();

    // The text stays owned by the caller until the statement is reset.
    void bindText(int index, const char *utf8, int size);
    void bindText(int index, const QByteArray &utf8) { bindText(index, utf8.constData(), int(utf8.size())); }
    void bindText(int index, QByteArray &&) = delete; // would dangle
    void bindInt64(int index, qint64 value);

    // True while a row is there; false when done.
    bool step();
    void reset();
    // Runs to the end and resets.
    void run();

    ColumnType columnType(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    const char *columnText(int column) const;
    int columnBytes(int column) const;
    QString columnString(int column) const;

    sqlite3_stmt *handle() const { return m_stmt; }

    // "name" with inner quotes doubled: names are never pasted into SQL unquoted.
    static QByteArray quoteIdentifier(const QString &name);

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs a block as one savepoint: released on success, rolled back when left by an exception.
// Savepoints nest, so this also works inside a transaction the caller has open.
class SqliteSavepoint final
{
    Q_DISABLE_COPY_MOVE(SqliteSavepoint)
public:
    explicit SqliteSavepoint(sqlite3 *db);
    ~SqliteSavepoint();
    void release();

private:
    sqlite3 *m_db;
    bool m_open = true;
};

} // namespace vellumix
