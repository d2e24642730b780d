// tblWords is an ordinary FTS5 table with our tokenizer. It keeps each record's indexed text, so
// replacing or removing an entry needs only the record's "ID" (FTS5 re-reads the old text to
// take its words out); the per-row size table is left out, nothing here ranks results. Its
// declaration, field rule and phrase query are WordTable's.

#include "search/wordindex.h"

#include "search/indexsource.h"
#include "search/words/sqlitestatement.h"
#include "search/words/wordsplitter.h"
#include "search/words/wordtable.h"
#include "search/words/wordtokenizer.h"

#include <SQLiteCpp/Database.h>

namespace vellumix {
namespace {

std::string_view view(const QByteArray &utf8)
{
    return {utf8.constData(), size_t(utf8.size())};
}

} // namespace

WordIndex::WordIndex(SQLite::Database &db) : m_db(db)
{
    WordTokenizer::registerOn(db.getHandle());
}

WordIndex::~WordIndex() = default;

QString WordIndex::tableName()
{
    return QString::fromLatin1(WordTable::kName);
}

bool WordIndex::isIndexedField(const QString &name)
{
    return WordTable::isIndexedField(view(name.toUtf8()));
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
    return QByteArray::fromStdString(WordTable::phraseExpression(view(query.toUtf8())));
}

QStringList WordIndex::words(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QStringList words;
    WordSplitter::forEachWord(utf8.constData(), int(utf8.size()), &words,
                              [](void *context, const char *word, int size, int, int) {
                                  static_cast<QStringList *>(context)->append(QString::fromUtf8(word, size));
                                  return 0;
                              });
    return words;
}

void WordIndex::setFieldList(const QStringList &fieldNames)
{
    m_positions = indexedFieldPositions(fieldNames);
    m_fields.clear();
    for (const int p : std::as_const(m_positions))
        m_fields.append(fieldNames.at(p));
}

QStringList WordIndex::makeFieldList(const IndexSource &source)
{
    setFieldList(source.fieldNames());
    return m_fields;
}

void WordIndex::createTable()
{
    m_db.exec(WordTable::kCreateSql);
}

void WordIndex::dropTable()
{
    m_db.exec(WordTable::kDropSql);
}

void WordIndex::prepare()
{
    sqlite3 *db = m_db.getHandle();
    m_insert = std::make_unique<SqliteStatement>(db, WordTable::kInsertSql);
    m_delete = std::make_unique<SqliteStatement>(db, WordTable::kDeleteSql);
    m_match = std::make_unique<SqliteStatement>(db, WordTable::kMatchSql);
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
    const WordTable::State state = WordTable::state(m_db.getHandle());
    m_created = state != WordTable::State::Ours;
    if (m_created) {
        SqliteSavepoint savepoint(m_db.getHandle());
        if (state == WordTable::State::Foreign)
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
        SqliteStatement insert(db, WordTable::kInsertSql);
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
    const QByteArray utf8 = query.toUtf8();
    return SearchResult(WordTable::match(*m_match, view(utf8)));
}

} // namespace vellumix
