#pragma once
// The word index of one catalog: the FTS5 table tblWords in the catalog database, one entry per
// master record (rowid = the record's "ID") over its indexed text, split and folded by
// WordSplitter. It is attached to the open catalog (connect), follows each posted and deleted
// record (reindex, remove), is rebuilt whole on demand, and answers phrase searches.

#include "search/searchresult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace SQLite {
class Database;
}

namespace vellumix {

class IndexSource;
class SqliteStatement;

class WordIndex final
{
    Q_DISABLE_COPY_MOVE(WordIndex)
public:
    // Registers the tokenizer on the connection; the index starts detached.
    explicit WordIndex(SQLite::Database &db);
    ~WordIndex();

    static QString tableName(); // "tblWords"
    // The fields that are never indexed, by exact (case-sensitive) name: GUID, ID, TS, Wizard, CurrentID.
    static bool isIndexedField(const QString &name);
    // Positions in fields of the indexed fields, in field order.
    static QList<int> indexedFieldPositions(const QStringList &fields);
    // The MATCH text for a query: the whole query as one quoted phrase, inner quotes doubled, so
    // nothing in it (AND, OR, NOT, NEAR, *, ^, column names) acts as query syntax.
    static QByteArray phraseExpression(const QString &query);

    // The words of a text as the index stores and looks them up (split and folded).
    static QStringList words(const QString &text);

    // Recomputes the indexed-field list from the source; returns it.
    QStringList makeFieldList(const IndexSource &source);
    QStringList fields() const { return m_fields; }

    // Attaches the index: with no indexed field, nothing is attached and false is returned.
    // A missing tblWords (or one that is not this index's table) is created and filled from the
    // source, without a message; createdOnConnect() then tells so.
    bool connect(const IndexSource &source);
    // Detaches: afterwards no change reaches the index and searches find nothing.
    void disconnect();
    bool isConnected() const { return m_connected; }
    bool createdOnConnect() const { return m_created; }

    // Rebuilds tblWords from every record of the source in one transaction. Recomputes the field
    // list first; does nothing (returns false) when detached or when no field is indexed.
    bool rebuild(const IndexSource &source);

    // One record's entry replaced by its new indexed text (UTF-8). Nothing when detached.
    void reindex(qint64 id, const char *utf8, int size);
    void reindex(qint64 id, const QByteArray &utf8) { reindex(id, utf8.constData(), int(utf8.size())); }
    // One record's entry removed. Nothing when detached.
    void remove(qint64 id);

    // The records whose indexed text holds the query's words one after another, in order.
    // Empty (no filter) when detached, for a query without words, and when nothing matches.
    SearchResult search(const QString &query) const;

private:
    void setFieldList(const QStringList &fieldNames);
    void createTable();
    void dropTable();
    void prepare();
    void finalize();

    SQLite::Database &m_db;
    QStringList m_fields;
    QList<int> m_positions;
    bool m_connected = false;
    bool m_created = false;
    std::unique_ptr<SqliteStatement> m_insert;
    std::unique_ptr<SqliteStatement> m_delete;
    std::unique_ptr<SqliteStatement> m_match;
};

} // namespace vellumix
