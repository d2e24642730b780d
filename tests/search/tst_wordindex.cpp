// The word index over a catalog database: that query syntax stays inert, how the index is
// created, follows changes, is rebuilt and detached. What a phrase finds is tested through the
// master dataset in tst_searchfilter.

#include "catalogfixture.h"

#include "search/tableindexsource.h"
#include "search/wordindex.h"

#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace vellumix;
using namespace vellumix::testing;
using namespace Qt::StringLiterals;

using Ids = QList<qint64>;

namespace {

// Exercises a word index against small catalog databases made on disk. Most tests build a catalog,
// wrap it in a table source, connect an index, and compare the ids of a search with the record
// numbers, which follow the order of the texts given, from 1. A search without a match gives no
// ids and an inactive result. The fixture directory is made anew before each test function and
// data row, so no index table carries over. The source must have filled the index before a search
// means anything, hence connect comes first.
Ids toIds(const SearchResult &result)
{
    return Ids(result.ids().begin(), result.ids().end());
}

// The record's indexed text as the source gives it.
QByteArray recordText(const IndexSource &source, qint64 wanted)
{
    // Walks the whole source and copies the bytes of the matching record, so the result outlives
    // the visitor call. It stays empty if no record has the wanted id.
    QByteArray text;
    // The positions come from the index's own choice of fields, so text handed to reindex() is
    // made of the same fields as the index selects.
    const QList<int> positions = WordIndex::indexedFieldPositions(source.fieldNames());
    source.forEachRecord(positions, [&](qint64 id, const char *utf8, int size) {
        if (id == wanted)
            text = QByteArray(utf8, size);
    });
    return text;
}

// Stops with an exception after a number of records, as a failing read would.
class FailingSource final : public IndexSource
{
public:
    // Keeps a reference to the wrapped source, which must therefore outlive this object.
    FailingSource(const IndexSource &inner, int failAfter) : m_inner(inner), m_failAfter(failAfter) {}
    QStringList fieldNames() const override { return m_inner.fieldNames(); }
    void forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const override
    {
        int seen = 0;
        m_inner.forEachRecord(fields, [&](qint64 id, const char *utf8, int size) {
            // The test precedes the visit: with a limit of 2, records one and two are passed on
            // and the third throws before the visitor sees it. A source with no more records than
            // the limit runs through without a failure.
            if (seen++ == m_failAfter)
                throw std::runtime_error("read failed");
            visit(id, utf8, size);
        });
    }

private:
    const IndexSource &m_inner;
    int m_failAfter;
};

} // namespace

class TestWordIndex final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void querySyntaxIsInert_data();
    void querySyntaxIsInert();
    void phraseExpressionQuotes();
    void connectCreatesAndFillsMissingTable();
    void connectKeepsExistingTable();
    void connectReplacesForeignTable();
    void noIndexedField();
    void detachedIndexIgnoresChanges();
    void newAndRemovedRecords();
    void rebuildFollowsColumns();
    void failedRebuildKeepsOldIndex();
    void rebuildInsideCallersTransaction();

private:
    // Replaced in init(), which Qt Test runs before each function and each data row; the old
    // directory is removed with its catalog.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWordIndex::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row gives a text that would mean something to the FTS5 query language or to SQL, and the
// records it must find when read as plain words in sequence.
void TestWordIndex::querySyntaxIsInert_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("expected");
    // Records: 1 "a or b", 2 "a", 3 "b", 4 "near a b", 5 "ab", 6 "words x", 7 "x", 8 "b a",
    // 9 "drop table tblwords".
    QTest::newRow("OR") << u"a OR b"_s << Ids{1};
    // Read as the three words A, AND, B, which stand next to each other in no record. As an
    // operator it would have found 1, 4 and 8.
    QTest::newRow("AND") << u"a AND b"_s << Ids{};
    QTest::newRow("NOT") << u"a NOT b"_s << Ids{};
    // The bracket is a delimiter, leaving the words NEAR, A, B, which is record 4 as it stands.
    QTest::newRow("NEAR(") << u"NEAR(a b)"_s << Ids{4};
    QTest::newRow("unbalanced NEAR(") << u"NEAR("_s << Ids{4};
    // No word is left after splitting, so nothing is found and no syntax error may arise.
    QTest::newRow("lone quote") << u"\""_s << Ids{};
    // The quote only separates: A followed directly by B. Record 1 has a word between them and
    // record 8 has them reversed.
    QTest::newRow("quote inside") << u"a\"b"_s << Ids{4};
    QTest::newRow("quoted phrase") << u"\"b a\""_s << Ids{8};
    QTest::newRow("star alone") << u"*"_s << Ids{};
    // As a prefix search this would also find record 5, "ab".
    QTest::newRow("star is no prefix") << u"a*"_s << Ids{1, 2, 4, 8};
    // As a column filter this would also find record 7, "x"; as a phrase it needs WORDS directly
    // before X.
    QTest::newRow("column filter") << u"Words:x"_s << Ids{6};
    QTest::newRow("unknown column") << u"col:x"_s << Ids{};
    QTest::newRow("caret is no first-token marker") << u"^a"_s << Ids{1, 2, 4, 8};
    QTest::newRow("minus is no negation") << u"-b"_s << Ids{1, 3, 4, 8};
    QTest::newRow("braces") << u"{Words}: x"_s << Ids{6};
    QTest::newRow("plus") << u"a + b"_s << Ids{4};
    // The words left are DROP, TABLE, TBLWORDS, the text of record 9. The table check in the test
    // shows that nothing was executed.
    QTest::newRow("SQL text") << u"'; DROP TABLE tblWords; --"_s << Ids{9};
    // The literal keeps the NUL as a second character; the result must equal that of "a" alone.
    QTest::newRow("NUL inside") << u"a\u0000"_s << Ids{1, 2, 4, 8};
}

void TestWordIndex::querySyntaxIsInert()
{
    QFETCH(QString, query);
    QFETCH(Ids, expected);
    auto db = createCatalog(m_dir->path(), {u"a or b"_s, u"a"_s, u"b"_s, u"near a b"_s, u"ab"_s, u"words x"_s,
                                            u"x"_s, u"b a"_s, u"drop table tblwords"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    QCOMPARE(toIds(index.search(query)), expected);
    QVERIFY(db->tableExists("tblWords"));
    // A second, ordinary search shows that the odd query has left the index and its connection
    // usable.
    QCOMPARE(toIds(index.search(u"x"_s)), (Ids{6, 7}));
}

// The text becomes one FTS5 string: wrapped in double quotes, with each inner quote doubled, and
// encoded as UTF-8. Without the doubling an inner quote would end the string and the rest would be
// parsed as query syntax.
void TestWordIndex::phraseExpressionQuotes()
{
    QCOMPARE(WordIndex::phraseExpression(u"a \"b\" c"_s), QByteArray("\"a \"\"b\"\" c\""));
    QCOMPARE(WordIndex::phraseExpression(u"стол"_s), QString(u"\"стол\""_s).toUtf8());
}

void TestWordIndex::connectCreatesAndFillsMissingTable()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s, u"синий стул"_s});
    QVERIFY(!db->tableExists("tblWords"));
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    // Tells a table made by this connect from one found in place; connectKeepsExistingTable()
    // checks the opposite answer.
    QVERIFY(index.createdOnConnect());
    QVERIFY(db->tableExists("tblWords"));
    QCOMPARE(toIds(index.search(u"синий стул"_s)), Ids{2});
    QCOMPARE(index.fields(), (QStringList{u"Name"_s, u"Description"_s, u"Price"_s}));
}

void TestWordIndex::connectKeepsExistingTable()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s});
    TableIndexSource source(*db);
    {
        // The first index only has to leave a filled table behind; it is gone before the second
        // one connects.
        WordIndex index(*db);
        QVERIFY(index.connect(source));
    }
    // A record changed behind the index's back stays as indexed: connecting does not rebuild.
    setDescription(*db, 1, u"синий стул"_s);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    QVERIFY(!index.createdOnConnect());
    QCOMPARE(toIds(index.search(u"красный"_s)), Ids{1});
    QVERIFY(!index.search(u"синий"_s).isActive());
    // An explicit rebuild reads the records again, so the changed text replaces the indexed one.
    QVERIFY(index.rebuild(source));
    QCOMPARE(toIds(index.search(u"синий"_s)), Ids{1});
}

// A plain table that happens to bear the index's name must not be taken for the index. It is
// replaced, and connecting reports it as created, just as when no table was there.
void TestWordIndex::connectReplacesForeignTable()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s});
    db->exec("CREATE TABLE tblWords (Word TEXT, Keys BLOB)");
    db->exec("INSERT INTO tblWords VALUES ('KRASNYJ', x'00')");
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    QVERIFY(index.createdOnConnect());
    QCOMPARE(toIds(index.search(u"стол"_s)), Ids{1});
}

void TestWordIndex::noIndexedField()
{
    // SQLite creates a missing database file but not its directory.
    QDir().mkpath(m_dir->filePath(u"Data"_s));
    SQLite::Database db(m_dir->filePath(u"Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // None of these columns counts as an indexed field, so there is nothing to build an index
    // from. Connecting must then fail without leaving a table, and searching for "w", which the
    // record does hold, stays inactive.
    db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, GUID TEXT, TS REAL, Wizard TEXT, CurrentID "
            "INTEGER)");
    db.exec("INSERT INTO tblCurrent VALUES (1, 'g', 1.0, 'w', 2)");
    TableIndexSource source(db);
    WordIndex index(db);
    QVERIFY(!index.connect(source));
    QVERIFY(!index.isConnected());
    QVERIFY(!db.tableExists("tblWords"));
    QVERIFY(!index.search(u"w"_s).isActive());
    QVERIFY(!index.rebuild(source));
}

void TestWordIndex::detachedIndexIgnoresChanges()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s, u"синий стул"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    index.disconnect();
    QVERIFY(!index.isConnected());
    QVERIFY(!index.search(u"красный"_s).isActive());
    // Both calls must do nothing while detached. The searches after reconnecting prove it: record
    // 1 is still found, and record 2 still has its old word.
    index.remove(1);
    index.reindex(2, QByteArray("зелёный"));
    // Refused for want of a connection, although the source itself is readable.
    QVERIFY(!index.rebuild(source));
    QVERIFY(index.connect(source));
    QCOMPARE(toIds(index.search(u"красный"_s)), Ids{1});
    QCOMPARE(toIds(index.search(u"синий"_s)), Ids{2});
    QVERIFY(!index.search(u"зелёный"_s).isActive());
}

void TestWordIndex::newAndRemovedRecords()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s, u"красный стул"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    const qint64 id = addRecord(*db, u"красный шкаф"_s);
    // The id is new to the index, so this adds a record; no rebuild is needed for it to be found.
    index.reindex(id, recordText(source, id));
    QCOMPARE(toIds(index.search(u"красный"_s)), (Ids{1, 2, 3}));
    index.remove(1);
    QCOMPARE(toIds(index.search(u"красный"_s)), (Ids{2, 3}));
    index.remove(2);
    index.remove(3);
    // Once the last record holding the word is gone, the result turns inactive instead of being
    // active with no ids.
    QVERIFY(!index.search(u"красный"_s).isActive());
    // Removing what is not there is harmless.
    index.remove(42);
}

void TestWordIndex::rebuildFollowsColumns()
{
    auto db = createCatalog(m_dir->path(), {u"стол"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    db->exec("ALTER TABLE tblCurrent ADD COLUMN tblCurrent1 TEXT");
    db->exec("UPDATE tblCurrent SET tblCurrent1 = 'дуб'");
    // The index keeps the columns it was built with until the rebuild below.
    QVERIFY(!index.search(u"дуб"_s).isActive());
    QVERIFY(index.rebuild(source));
    QCOMPARE(index.fields().last(), u"tblCurrent1"_s);
    // Name (empty), Description, Price, then the new field: "стол 3 25 дуб".
    QCOMPARE(toIds(index.search(u"стол 3 25 дуб"_s)), Ids{1});
    // The fields form one run of words, so a phrase may cross from one field into the next, but 3
    // and 25 stand between these two words.
    QVERIFY(!index.search(u"стол дуб"_s).isActive());
}

void TestWordIndex::failedRebuildKeepsOldIndex()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s, u"синий стул"_s, u"зелёный шкаф"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    setDescription(*db, 1, u"жёлтый стол"_s);
    // Fails at the last of three records, when the changed record 1 has already been delivered. A
    // rebuild that kept its partial work would lose "красный" and the third record.
    FailingSource failing(source, 2);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, index.rebuild(failing));
    QCOMPARE(toIds(index.search(u"красный"_s)), Ids{1});
    QCOMPARE(toIds(index.search(u"зелёный шкаф"_s)), Ids{3});
    QVERIFY(!index.search(u"жёлтый"_s).isActive());
    // The index still works afterwards.
    QVERIFY(index.rebuild(source));
    QCOMPARE(toIds(index.search(u"жёлтый"_s)), Ids{1});
}

// SQLite refuses a BEGIN inside an open transaction, so rebuild() and reindex() must both work
// within the caller's and leave the commit to it.
void TestWordIndex::rebuildInsideCallersTransaction()
{
    auto db = createCatalog(m_dir->path(), {u"красный стол"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    {
        SQLite::Transaction transaction(*db);
        setDescription(*db, 1, u"синий стол"_s);
        QVERIFY(index.rebuild(source));
        index.reindex(1, recordText(source, 1));
        transaction.commit();
    }
    QCOMPARE(toIds(index.search(u"синий стол"_s)), Ids{1});
}

QTEST_GUILESS_MAIN(TestWordIndex)
#include "tst_wordindex.moc"
