// The word search on the master dataset as the program runs it: records edited, added and
// deleted through the dataset reach the index, a search narrows the visible rows, a search
// without a match shows all of them, and the search combines with another filter.

#include "catalogfixture.h"

#include "core/memorydataset.h"
#include "search/datasetindexsource.h"
#include "search/recordfilterchain.h"
#include "search/searchfilter.h"
#include "search/tableindexsource.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace vellumix;
using namespace vellumix::testing;
using namespace Qt::StringLiterals;

using Ids = QList<qint64>;

namespace {

// The IDs come in row order, so comparing them checks the order of the rows as well as which ones
// the filter lets through.
Ids visibleIds(const Dataset &dataset)
{
    Ids ids;
    for (int row = 0; row < dataset.recordCount(); ++row)
        ids.append(dataset.rowId(row));
    return ids;
}

// The edit goes through the dataset's own edit and post, not through SQL, because a connected
// search learns of changes from the dataset. Nothing is saved to the catalog file here.
void editDescription(Dataset &dataset, qint64 id, const QString &text)
{
    QVERIFY(dataset.locate(u"ID"_s, id));
    QVERIFY(dataset.edit());
    dataset.setValue(u"Description"_s, text);
    QVERIFY(dataset.post());
}

// Every held row's indexed text, by ID.
QMap<qint64, QByteArray> texts(const IndexSource &source)
{
    // The map is sorted by ID, so two sources compare equal whatever order they visit their
    // records in. QByteArray copies the bytes, so the result does not rely on the source's buffer
    // after the callback returns.
    QMap<qint64, QByteArray> out;
    source.forEachRecord(
        WordIndex::indexedFieldPositions(source.fieldNames()),
        [&](qint64 id, const char *utf8, int size) { out.insert(id, QByteArray(utf8, size)); });
    return out;
}

} // namespace

class TestSearchFilter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void edgeCases_data();
    void edgeCases();
    void newRecordIsFound();
    void deletedRecordLeavesIndex();
    void vetoedDeleteKeepsRecord();
    void missingIndexIsBuiltFromMemory();
    void detachedSearchShowsAll();
    void combinesWithAnotherFilter();
    void otherCatalogDropsResult();
    void newColumnAfterRebuild();
    void noIndexedField();
    void memoryAndFileGiveSameText();

private:
    void open(const QStringList &records);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<MemoryDataset> m_master;
    std::unique_ptr<SearchFilter> m_search;
};

// Only the folder is made here. Each test builds its own catalog, most through open(), since some
// need a dataset or database that open() would not give.
void TestSearchFilter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The search goes first because it was connected to both the dataset and the database, and the
// folder goes last because the open database file lies in it. Resetting also leaves the next test
// with null pointers instead of the objects of this one.
void TestSearchFilter::cleanup()
{
    m_search.reset();
    m_master.reset();
    m_db.reset();
    m_dir.reset();
}

// The dataset is loaded before the search connects, since a missing index is filled from the rows
// in memory. The fixture creates no tblWords, so each call here also goes through building the
// index.
void TestSearchFilter::open(const QStringList &records)
{
    m_db = createCatalog(m_dir->path(), records);
    m_master = std::make_unique<MemoryDataset>();
    m_master->load(*m_db);
    m_search = std::make_unique<SearchFilter>();
    QVERIFY(m_search->connectCatalog(*m_db, *m_master));
}

// Each row gives the records, an optional first search, an optional edit and then the query under
// test. An empty "found" stands for a search that matches nothing, after which edgeCases() expects
// every record to be visible.
void TestSearchFilter::edgeCases_data()
{
    QTest::addColumn<QStringList>("records"); // IDs 1..n; "a || b" is Name a, Description b
    QTest::addColumn<QString>("before");      // a search run first (none when empty)
    QTest::addColumn<qint64>("editId"); // a record whose Description is then edited and posted (0: none)
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Ids>("found"); // empty: nothing found, no filter

    // The first literal has 39 letters and the added one makes 40, the length at which words are
    // cut. The size checks guard the row built on these words: if a literal were changed by a
    // letter, that row would no longer test the limit. There the 39-letter record must stay out,
    // while the 40, 45 and 46-letter ones match.
    const QString w40 = u"электроэнцефалографическийкардиомонитор"_s + u"ы"_s;
    QCOMPARE(w40.size(), 40);
    const QString w45 = w40 + u"ового"_s;
    QCOMPARE(w45.size(), 45);

    QTest::newRow("phrase ignores case")
        << QStringList{u"Большой КРАСНЫЙ стол"_s, u"стол красный"_s} << QString() << qint64(0) << QString()
        << u"красный стол"_s << Ids{1};
    // Record 1 has a word between the two, and record 2 has them the other way round. In record 3
    // the comma only separates words, so "красный" and "стол" are still neighbours.
    QTest::newRow("order and adjacency count")
        << QStringList{u"красный большой стол"_s, u"стол красный"_s, u"красный, стол"_s} << QString()
        << qint64(0) << QString() << u"красный стол"_s << Ids{3};
    // If "and" were taken as an operator, all three records would match. As a word it must stand
    // between the other two in this order, which leaves only record 1.
    QTest::newRow("and is a word") << QStringList{u"black and white"_s, u"black white"_s,
                                                  u"white and black"_s}
                                   << QString() << qint64(0) << QString() << u"black and white"_s << Ids{1};
    QTest::newRow("and alone") << QStringList{u"rock and roll"_s, u"rock roll"_s} << QString() << qint64(0)
                               << QString() << u"and"_s << Ids{1};
    // Records 1 and 4 hold 10 directly followed by 12, split by a hyphen or a space. Record 2 has
    // "и" between them, record 3 has them reversed, and 1012 in record 5 is a single word.
    QTest::newRow("10-12 is two adjacent words")
        << QStringList{u"размер 10-12 см"_s, u"10 и 12"_s, u"12-10"_s, u"от 10 12"_s, u"1012"_s} << QString()
        << qint64(0) << QString() << u"10-12"_s << Ids{1, 4};
    // The query's word is cut like the stored ones, so all words sharing the first 40 letters match.
    QTest::newRow("45 letters match the first 40")
        << QStringList{w45, w40 + u"альный"_s, w40, w40.left(39)} << QString() << qint64(0) << QString()
        << w45 << Ids{1, 2, 3};
    // Upper and lower case ё are treated as the same letter, so "ЁЛКА" is found. The record
    // spelled with е is not.
    QTest::newRow("yo folds, ye is another letter")
        << QStringList{u"ЁЛКА"_s, u"елка"_s} << QString() << qint64(0) << QString() << u"ёлка"_s << Ids{1};
    // TS lies between Name and Description in the table but is left out of the indexed text, so
    // the last word of Name is followed at once by the first word of Description. Record 2 gives
    // "стол красный", the wrong order.
    QTest::newRow("phrase runs from one field into the next")
        << QStringList{u"красный || стол"_s, u"стол || красный"_s} << QString() << qint64(0) << QString()
        << u"красный стол"_s << Ids{1};
    QTest::newRow("GUID is never found") << QStringList{u"стол"_s} << QString() << qint64(0) << QString()
                                         << QString::fromLatin1(kGuidValue) << Ids{};
    QTest::newRow("Wizard is never found") << QStringList{u"стол"_s} << QString() << qint64(0) << QString()
                                           << QString::fromLatin1(kWizardValue) << Ids{};
    QTest::newRow("TS is never found")
        << QStringList{u"стол"_s} << QString() << qint64(0) << QString() << u"45123"_s << Ids{};
    QTest::newRow("CurrentID is never found")
        << QStringList{u"стол"_s} << QString() << qint64(0) << QString() << u"777"_s << Ids{};
    // Five records are needed so that one has ID 4. Its GUID ends in 4 too, while its Description
    // is "d" and its Price 3.25, so a hit could only come from a field that must not be indexed.
    QTest::newRow("ID is never found") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << QString()
                                       << qint64(0) << QString() << u"4"_s << Ids{};
    QTest::newRow("other number fields are found")
        << QStringList{u"стол"_s} << QString() << qint64(0) << QString() << u"3.25"_s << Ids{1};
    // The edit is posted while the first search is still filtering, and the same query is then run
    // again. Record 1 must drop out, which fails if the old words stay in the index after the
    // post.
    QTest::newRow("edited record is no longer found")
        << QStringList{u"красный стол"_s, u"красный стол у окна"_s} << u"красный стол"_s << qint64(1)
        << u"синий стол"_s << u"красный стол"_s << Ids{2};
    // The first search leaves only record 2 visible, yet the second one must return record 1 as
    // well. A search looks through the whole index, not just through the rows the last one left.
    QTest::newRow("edited record is found by its new text")
        << QStringList{u"красный стол"_s, u"синий стул"_s} << u"синий"_s << qint64(2) << u"синий стол"_s
        << u"стол"_s << Ids{1, 2};
    // The filter of the first search must be removed when the second finds nothing; if it stayed,
    // record 1 alone would still be shown.
    QTest::newRow("no match after a match shows all")
        << QStringList{u"красный стол"_s, u"синий стул"_s} << u"красный"_s << qint64(0) << QString()
        << u"зелёный"_s << Ids{};
    QTest::newRow("empty query after a match shows all")
        << QStringList{u"красный стол"_s, u"синий стул"_s} << u"красный"_s << qint64(0) << QString()
        << QString() << Ids{};
    // The query is not empty as a string but holds no word, and it must behave like an empty one.
    QTest::newRow("query of delimiters shows all")
        << QStringList{u"красный стол"_s} << QString() << qint64(0) << QString() << u" -,; "_s << Ids{};
}

// The order is first search, edit, then the query under test, so that the edit meets a filter
// already in place. The final checks look at the same outcome from four sides: the return value,
// the search's own state, the result IDs and the rows the dataset shows.
void TestSearchFilter::edgeCases()
{
    QFETCH(QStringList, records);
    QFETCH(QString, before);
    QFETCH(qint64, editId);
    QFETCH(QString, editText);
    QFETCH(QString, query);
    QFETCH(Ids, found);

    open(records);
    Ids all;
    for (qsizetype i = 1; i <= records.size(); ++i)
        all.append(i);
    if (!before.isEmpty()) {
        QVERIFY(m_search->search(before));
        // The IDs of the result are in a std::vector, so they are copied into a QList to compare
        // with the visible rows.
        const auto &ids = m_search->result().ids();
        QCOMPARE(visibleIds(*m_master), Ids(ids.begin(), ids.end()));
    }
    if (editId != 0)
        editDescription(*m_master, editId, editText);

    const bool narrowed = m_search->search(query);
    // search() returns true only when it has narrowed the rows, so for no match, an empty query or
    // a query without words it must be false.
    QCOMPARE(narrowed, !found.isEmpty());
    QCOMPARE(m_search->isFiltering(), !found.isEmpty());
    QCOMPARE(Ids(m_search->result().ids().begin(), m_search->result().ids().end()), found);
    QCOMPARE(visibleIds(*m_master), found.isEmpty() ? all : found);
    QCOMPARE(m_master->isFiltered(), !found.isEmpty());
}

// The record is added after the index was built and is never rebuilt into it, so finding it shows
// that post() alone brings a new row into the index.
void TestSearchFilter::newRecordIsFound()
{
    open({u"красный стол"_s});
    QVERIFY(m_master->append());
    m_master->setValue(u"Description"_s, u"красный шкаф"_s);
    // The ID is read while the row is still being inserted, which works because append() has
    // already given it one. After post() the current row need not be relied on.
    const qint64 id = m_master->rowId(m_master->recNo());
    QVERIFY(m_master->post());
    QVERIFY(m_search->search(u"красный шкаф"_s));
    QCOMPARE(visibleIds(*m_master), Ids{id});
    // A record cancelled while being inserted never reaches the index.
    m_search->clearResult();
    QVERIFY(m_master->append());
    m_master->setValue(u"Description"_s, u"отменённый"_s);
    m_master->cancel();
    QVERIFY(!m_search->search(u"отменённый"_s));
}

// "красный" stands in both records and "стол" only in the first. After the delete the shared word
// must give record 2 alone and the other word nothing, without any rebuild.
void TestSearchFilter::deletedRecordLeavesIndex()
{
    open({u"красный стол"_s, u"красный стул"_s});
    QVERIFY(m_master->locate(u"ID"_s, 1));
    QVERIFY(m_master->remove());
    QVERIFY(m_search->search(u"красный"_s));
    QCOMPARE(m_search->result().ids(), std::vector<qint64>{2});
    QVERIFY(!m_search->search(u"стол"_s));
}

// The delete is refused by a handler that runs after those connected earlier. If the search
// dropped a record's words as soon as beforeDelete was emitted, the record would still be in the
// table here but could no longer be found.
void TestSearchFilter::vetoedDeleteKeepsRecord()
{
    open({u"красный стол"_s, u"красный стул"_s});
    // Another handler, connected after the search, refuses the delete.
    connect(m_master.get(), &Dataset::beforeDelete, this, [](bool &cancel) { cancel = true; });
    QVERIFY(m_master->locate(u"ID"_s, 1));
    QVERIFY(!m_master->remove());
    QVERIFY(m_search->search(u"стол"_s));
    QCOMPARE(visibleIds(*m_master), Ids{1});
}

// The steps of open() are repeated by hand because the edit has to come between loading and
// connecting.
void TestSearchFilter::missingIndexIsBuiltFromMemory()
{
    m_db = createCatalog(m_dir->path(), {u"красный стол"_s, u"синий стул"_s});
    m_master = std::make_unique<MemoryDataset>();
    m_master->load(*m_db);
    // An edit held in memory only, not saved yet: the index follows the table in memory.
    editDescription(*m_master, 2, u"зелёный стул"_s);
    QVERIFY(!m_db->tableExists("tblWords"));
    m_search = std::make_unique<SearchFilter>();
    QVERIFY(m_search->connectCatalog(*m_db, *m_master));
    QVERIFY(m_db->tableExists("tblWords"));
    QVERIFY(m_search->search(u"зелёный"_s));
    QCOMPARE(visibleIds(*m_master), Ids{2});
    // "синий" is still in the database file, as the dataset has not been saved. A hit here would
    // mean that the index was filled from the file.
    QVERIFY(!m_search->search(u"синий"_s));
}

// Disconnecting has to take the filter off the dataset at once, and a search made while detached
// must return false without narrowing anything.
void TestSearchFilter::detachedSearchShowsAll()
{
    open({u"красный стол"_s, u"синий стул"_s});
    QVERIFY(m_search->search(u"красный"_s));
    m_search->disconnectCatalog();
    QVERIFY(!m_master->isFiltered());
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    QVERIFY(!m_search->search(u"красный"_s));
    // Changes made while detached do not reach the index.
    editDescription(*m_master, 2, u"красный стул"_s);
    // Reconnecting takes up the index as it was and does not rebuild it. Record 2 now reads
    // "красный стул" in memory, but only record 1 is found.
    QVERIFY(m_search->reconnect());
    QVERIFY(m_search->search(u"красный"_s));
    QCOMPARE(visibleIds(*m_master), Ids{1});
}

// The two filters are parts of one chain, and a row is shown only if both accept it. "красный"
// matches 1, 2 and 4, which with the even IDs gives 2 and 4.
void TestSearchFilter::combinesWithAnotherFilter()
{
    open({u"красный стол"_s, u"красный стул"_s, u"синий стол"_s, u"красный шкаф"_s});
    // Another narrowing on the same dataset: even IDs only.
    RecordFilterChain::of(*m_master).setPart(u"columns"_s, [](const Dataset &d, int raw) {
        return d.rawValueAt(raw, u"ID"_s).toLongLong() % 2 == 0;
    });
    QCOMPARE(visibleIds(*m_master), (Ids{2, 4}));
    QVERIFY(m_search->search(u"красный"_s));
    QCOMPARE(visibleIds(*m_master), (Ids{2, 4}));
    // "стол" matches records 1 and 3, both odd, so no row is left. search() still returns true,
    // because it reports its own matches and not what remains after the other filters.
    QVERIFY(m_search->search(u"стол"_s));
    QCOMPARE(visibleIds(*m_master), Ids{});
    // A search without a match leaves only the other filter.
    QVERIFY(!m_search->search(u"зелёный"_s));
    QCOMPARE(visibleIds(*m_master), (Ids{2, 4}));
    QVERIFY(m_search->search(u"красный"_s));
    // Taking away the other part must leave the search's part working, so record 1 comes back and
    // record 3, which lacks the word, stays hidden.
    RecordFilterChain::of(*m_master).removePart(u"columns"_s);
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2, 4}));
    QCOMPARE(RecordFilterChain::of(*m_master).partNames(), QStringList{SearchFilter::filterPartName()});
}

// Connecting to a second catalog must release the first: its dataset loses the filter, and its
// words are no longer searched. Both datasets stay alive during the switch, so both can be
// checked.
void TestSearchFilter::otherCatalogDropsResult()
{
    open({u"красный стол"_s, u"синий стул"_s});
    QVERIFY(m_search->search(u"красный"_s));
    QTemporaryDir other;
    QVERIFY(other.isValid());
    auto otherDb = createCatalog(other.path(), {u"зелёный стол"_s});
    MemoryDataset otherMaster;
    otherMaster.load(*otherDb);
    QVERIFY(m_search->connectCatalog(*otherDb, otherMaster));
    QVERIFY(!m_search->isFiltering());
    QVERIFY(!m_master->isFiltered());
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    QVERIFY(!m_search->search(u"красный"_s));
    QVERIFY(m_search->search(u"зелёный"_s));
    QCOMPARE(visibleIds(otherMaster), Ids{1});
    // otherMaster and otherDb are destroyed when this function returns, but m_search lives on
    // until cleanup(). It has to let go of them first.
    m_search->disconnectCatalog();
}

// Posting a value in the new field does not bring the field into the index. makeFieldList() takes
// it in, at the end of the list, and rebuild() then indexes the records with it.
void TestSearchFilter::newColumnAfterRebuild()
{
    open({u"стол"_s, u"стул"_s});
    m_master->addField(FieldDef{u"tblCurrent1"_s, FieldKind::Text, 100});
    QVERIFY(m_master->locate(u"ID"_s, 2));
    QVERIFY(m_master->edit());
    m_master->setValue(u"tblCurrent1"_s, u"дуб"_s);
    QVERIFY(m_master->post());
    // Until the field list is made again, the new field is not indexed.
    QVERIFY(!m_search->search(u"дуб"_s));
    QCOMPARE(m_search->makeFieldList().last(), u"tblCurrent1"_s);
    QVERIFY(m_search->rebuild());
    QVERIFY(m_search->search(u"дуб"_s));
    QCOMPARE(visibleIds(*m_master), Ids{2});
}

// The table holds nothing but system fields, none of which is indexed. It is built by hand because
// createCatalog() always adds Name, Description and Price.
void TestSearchFilter::noIndexedField()
{
    m_master = std::make_unique<MemoryDataset>();
    m_master->setFieldDefs(
        {systemfields::id(), systemfields::guid(), systemfields::ts(), systemfields::wizard()});
    QDir().mkpath(m_dir->filePath(u"Data"_s));
    m_db = std::make_unique<SQLite::Database>(m_dir->filePath(u"Data/database.edb"_s).toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    QVERIFY(m_master->append());
    m_master->setValue(u"Wizard"_s, u"стол"_s);
    QVERIFY(m_master->post());
    m_search = std::make_unique<SearchFilter>();
    // With nothing to index, connecting must fail and leave the database without tblWords. The
    // later search then returns false and hides no row, although "стол" stands in Wizard, and a
    // rebuild fails as well.
    QVERIFY(!m_search->connectCatalog(*m_db, *m_master));
    QVERIFY(!m_search->isConnected());
    QVERIFY(!m_db->tableExists("tblWords"));
    QVERIFY(!m_search->search(u"стол"_s));
    QCOMPARE(m_master->recordCount(), 1);
    QVERIFY(!m_search->rebuild());
}

// The index can be filled from the dataset in memory or from the saved table. Both must produce
// the same bytes for a record, or what a search finds would depend on which way the index was
// built.
void TestSearchFilter::memoryAndFileGiveSameText()
{
    // Every kind of field, written by the dataset, read back both ways.
    MemoryDataset table;
    table.setFieldDefs({systemfields::id(), FieldDef{u"Name"_s, FieldKind::Text, 100},
                        FieldDef{u"Notes"_s, FieldKind::Memo, 0}, FieldDef{u"Price"_s, FieldKind::Float, 0},
                        FieldDef{u"Count"_s, FieldKind::Integer, 0}, FieldDef{u"Made"_s, FieldKind::Date, 0},
                        FieldDef{u"Done"_s, FieldKind::Bool, 0}, FieldDef{u"Picture"_s, FieldKind::Blob, 0},
                        systemfields::ts(), FieldDef{u"Seen"_s, FieldKind::DateTime, 0}});
    const QVariantList rows[] = {
        {u"Стол"_s, u"дуб, 2 шт."_s, 1250.5, 3, QDate(2024, 1, 5), true, QByteArray("\x01\x02"), QVariant(),
         QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6))},
        {QVariant(), QVariant(), 100.0, QVariant(), QVariant(), false, QVariant(), QVariant(), QVariant()},
    };
    for (const QVariantList &values : rows) {
        QVERIFY(table.append());
        // The values begin at field 1, since field 0 is the ID, which append() fills in. The
        // expected texts below rely on the two rows getting IDs 1 and 2.
        for (qsizetype i = 0; i < values.size(); ++i)
            table.setValue(int(i + 1), values.at(i));
        QVERIFY(table.post());
    }
    QDir().mkpath(m_dir->filePath(u"Data"_s));
    SQLite::Database db(m_dir->filePath(u"Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // An exception from save() becomes a test failure that shows its message.
    try {
        table.save(db);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    // The fields are joined by single spaces, and an empty one still keeps its place. The two
    // spaces after "True" surround the Picture field, which gives no text, while ID and TS take no
    // place at all. In record 2 the empty Name and Notes give the two spaces before "100", and the
    // empty Count and Made give the three after it.
    const auto fromMemory = texts(DatasetIndexSource(table));
    QCOMPARE(fromMemory.value(1),
             QString(u"Стол дуб, 2 шт. 1250.5 3 05.01.2024 True  03.02.2024 04:05:06"_s).toUtf8());
    QCOMPARE(fromMemory.value(2), QByteArray("  100   False  "));
    QCOMPARE(texts(TableIndexSource(db)), fromMemory);
}

QTEST_GUILESS_MAIN(TestSearchFilter)
#include "tst_searchfilter.moc"
