// tblWords is an ordinary FTS5 table with our tokenizer. It keeps each record's indexed text, so
// replacing or removing an entry needs only the record's "ID" (FTS5 re-reads the old text to
// take its words out); the per-row size table is left out, nothing here ranks results.

#include "search/wordindex.h"

#include "search/indexsource.h"
#include "search/sqlitestatement.h"
#include "search/wordsplitter.h"
#include "search/wordtokenizer.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <array>

namespace vellumix {
namespace {

using namespace Qt::StringLiterals;

// Compared with the stored declaration: a table of the same name declared otherwise (an older
// form, another program's table) is not this index and is built anew.
constexpr const char *kCreateSql =
    "CREATE VIRTUAL TABLE \"tblWords\" USING fts5(\"Words\", tokenize = 'vellumix', columnsize = 0)";

} // namespace

WordIndex::WordIndex(SQLite::Database &db) : m_db(db)
{
    WordTokenizer::registerOn(db.getHandle());
}

WordIndex::~WordIndex() = default;

QString WordIndex::tableName()
{
    return u"tblWords"_s;
}

bool WordIndex::isIndexedField(const QString &name)
{
    static const std::array<QString, 5> excluded = {u"GUID"_s, u"ID"_s, u"TS"_s, u"Wizard"_s, u"CurrentID"_s};
    return std::find(excluded.begin(), excluded.end(), name) == excluded.end();
}

QList<int> WordIndex::indexedFieldPositions(const QStringList &fields)
{
    QList<int> positions;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isIndexedField(fields.at(i)))
            positions.append(int(i));
    }
    return positions;
}

QByteArray WordIndex::phraseExpression(const QString &query)
{
    QByteArray text = query.toUtf8();
    // The FTS5 query parser reads its text up to the first NUL; one inside the query would cut
    // the phrase open. A NUL is no word character anyone types, so it is dropped.
    text.replace('\0', QByteArray());
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

QStringList WordIndex::makeFieldList(const IndexSource &source)
{
    const QStringList all = source.fieldNames();
    m_positions = indexedFieldPositions(all);
    m_fields.clear();
    for (const int p : std::as_const(m_positions))
        m_fields.append(all.at(p));
    return m_fields;
}

WordIndex::TableState WordIndex::tableState() const
{
    SqliteStatement query(
        m_db.getHandle(),
        "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'tblWords' COLLATE NOCASE");
    if (!query.step())
        return TableState::Missing;
    const QByteArray sql(query.columnText(0), query.columnBytes(0));
    return sql == kCreateSql ? TableState::Ours : TableState::Foreign;
}

void WordIndex::createTable()
{
    m_db.exec(kCreateSql);
}

void WordIndex::dropTable()
{
    m_db.exec("DROP TABLE IF EXISTS \"tblWords\"");
}

void WordIndex::prepare()
{
    sqlite3 *db = m_db.getHandle();
    m_insert =
        std::make_unique<SqliteStatement>(db, "INSERT INTO \"tblWords\"(rowid, \"Words\") VALUES (?1, ?2)");
    m_delete = std::make_unique<SqliteStatement>(db, "DELETE FROM \"tblWords\" WHERE rowid = ?1");
    m_match = std::make_unique<SqliteStatement>(
        db, "SELECT rowid FROM \"tblWords\" WHERE \"tblWords\" MATCH ?1 ORDER BY rowid");
}

void WordIndex::finalize()
{
    m_insert.reset();
    m_delete.reset();
    m_match.reset();
}

bool WordIndex::connect(const IndexSource &source)
{
    disconnect();
    if (makeFieldList(source).isEmpty())
        return false;
    const TableState state = tableState();
    m_created = state != TableState::Ours;
    if (m_created) {
        SqliteSavepoint savepoint(m_db.getHandle());
        if (state == TableState::Foreign)
            dropTable();
        createTable();
        savepoint.release();
    }
    prepare();
    m_connected = true;
    if (m_created)
        rebuild(source);
    return true;
}

void WordIndex::disconnect()
{
    finalize();
    m_connected = false;
    m_created = false;
}

bool WordIndex::rebuild(const IndexSource &source)
{
    if (!m_connected)
        return false;
    if (makeFieldList(source).isEmpty())
        return false;
    // Statements on the old table would keep it busy; they are prepared again on the new one.
    finalize();
    sqlite3 *db = m_db.getHandle();
    try {
        // All or nothing: a failed rebuild leaves the index as it was.
        SqliteSavepoint savepoint(db);
        // A fresh table is much faster to fill than one emptied row by row.
        dropTable();
        createTable();
        SqliteStatement insert(db, "INSERT INTO \"tblWords\"(rowid, \"Words\") VALUES (?1, ?2)");
        source.forEachRecord(m_positions, [&insert](qint64 id, const char *utf8, int size) {
            insert.bindInt64(1, id);
            insert.bindText(2, utf8, size);
            insert.run();
        });
        savepoint.release();
    } catch (...) {
        prepare();
        throw;
    }
    prepare();
    return true;
}

void WordIndex::reindex(qint64 id, const char *utf8, int size)
{
    if (!m_connected)
        return;
    SqliteSavepoint savepoint(m_db.getHandle());
    m_delete->bindInt64(1, id);
    m_delete->run();
    m_insert->bindInt64(1, id);
    m_insert->bindText(2, utf8, size);
    m_insert->run();
    savepoint.release();
}

void WordIndex::remove(qint64 id)
{
    if (!m_connected)
        return;
    m_delete->bindInt64(1, id);
    m_delete->run();
}

SearchResult WordIndex::search(const QString &query) const
{
    if (!m_connected)
        return {};
    QString text = query;
    text.remove(QChar(u'\0'));
    if (WordSplitter::split(text).isEmpty())
        return {};
    const QByteArray expression = phraseExpression(text);
    std::vector<qint64> ids;
    m_match->bindText(1, expression);
    while (m_match->step())
        ids.push_back(m_match->columnInt64(0));
    m_match->reset();
    return SearchResult(std::move(ids));
}

} // namespace vellumix
