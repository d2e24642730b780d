// The grid's view of the record tables: the master table read in place with its signals passed
// on, grid edits through the dataset's edit cycle (kept open or posted at once), and the detail
// views over the one details table following every change of the table, written through to the
// file.

#include "core/datasetgridsource.h"
#include "core/datasetsql.h"
#include "core/detailgridprovider.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"

#include "sqlvalues.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

using test::text;
// Rows get the names "запись 1" to "запись 4" and the prices 10.5, 21, 31.5 and 42. The ids are
// left to the dataset, and the tests count on them running from 1 to 4. A QVERIFY that fails in
// here returns from this helper only: the test is marked as failed, but the caller goes on with
// whatever rows exist.
void fillMaster(MemoryDataset &ds)
{
    // The order fixes the field indexes used as bare numbers below: ID is 0, Name is 1, Price is
    // 2.
    ds.setFieldDefs(
        {systemfields::id(), {u"Name"_s, FieldKind::Text, 512}, {u"Price"_s, FieldKind::Float, 0}});
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(ds.append());
        ds.setValue(u"Name"_s, QString(u"запись "_s + QString::number(i)));
        ds.setValue(u"Price"_s, i * 10.5);
        QVERIFY(ds.post());
    }
}

// Collects the ids through the source and not the dataset, so the list holds just the rows the
// view shows, in the view's order.
QList<qint64> ids(const GridDataSource &s)
{
    QList<qint64> out;
    for (int r = 0; r < s.rowCount(); ++r)
        out << s.rowId(r).toLongLong();
    return out;
}

} // namespace

// The master tests wrap a local MemoryDataset in a DatasetGridSource. The detail tests open a
// TableDataset on the file made by init() and take their sources from a DetailGridProvider. In
// both cases a test changes one side, the dataset or the source, and checks the other through
// values, row ids, signal spies and the dataset's state.
class TestDatasetGridSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsRowsInPlace();
    void signalsFollowTheDataset();
    void filterNarrowsRows();
    void editKeptOpenUntilRowChanges();
    void refusedValueChangesNothing_data();
    void refusedValueChangesNothing();
    void vetoedEditRefused();
    void readOnlyRefuses();
    void detailRowsOfOneMaster_data();
    void detailRowsOfOneMaster();
    void detailViewFollowsTable();
    void detailEditWrittenThrough();
    void detailMovedToOtherMaster();

private:
    // Declared before the connections, so that on destruction it goes last, after both databases
    // have closed their file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    // A second connection to the same file. It sees only what m_db has committed, so reading
    // through it proves that an edit reached the file and not just the dataset's memory.
    std::unique_ptr<SQLite::Database> m_reader;
};

// Qt Test runs this before each test function and again before each data row, so edits made to the
// table by one case never reach the next.
void TestDatasetGridSource::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const std::string path = m_dir->filePath(u"database.edb"_s).toStdString();
    m_db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    datasetsql::createTable(*m_db, u"tblDetails"_s,
                            {systemfields::id(),
                             systemfields::currentId(),
                             {u"Roll"_s, FieldKind::Text, 512},
                             {u"Metres"_s, FieldKind::Float, 0}});
    // The ids follow the insert order, 1 to 5. Master 1 owns ids 1, 3 and 5, master 2 owns 2 and
    // master 3 owns 4. The masters are interleaved on purpose of the checks: row 1 of master 1's
    // view is "r3", which is row 2 of the table, so mixing up the two numberings shows.
    m_db->exec("INSERT INTO tblDetails (CurrentID, Roll, Metres) VALUES "
               "(1, 'r1', 10), (2, 'r2', 20), (1, 'r3', 30), (3, 'r4', 40), (1, 'r5', 50)");
    // Opened last, because a read-only open does not create a missing file.
    m_reader = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
}

void TestDatasetGridSource::readsRowsInPlace()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds);
    QCOMPARE(s.rowCount(), 4);
    QCOMPARE(s.fieldNames(), (QStringList{u"ID"_s, u"Name"_s, u"Price"_s}));
    // The lookup ignores case: "price" finds "Price".
    QCOMPARE(s.fieldIndex(u"price"_s), 2);
    QCOMPARE(s.value(2, 1).toString(), u"запись 3"_s);
    QCOMPARE(s.value(3, 2).toDouble(), 42.0);
    QCOMPARE(s.rowId(0), QVariant(qlonglong(1)));
    // An id is turned back into a row index. An unknown id and a value that is no number both give
    // -1.
    QCOMPARE(s.rowOfId(qlonglong(3)), 2);
    QCOMPARE(s.rowOfId(qlonglong(99)), -1);
    QCOMPARE(s.rowOfId(u"x"_s), -1);
    // Out of range reads are empty, not a crash.
    QVERIFY(!s.value(9, 0).isValid());
    QVERIFY(!s.value(0, 9).isValid());
    QVERIFY(!s.rowId(-1).isValid());
}

void TestDatasetGridSource::signalsFollowTheDataset()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds);
    QSignalSpy inserted(&s, &GridDataSource::rowsInserted);
    QSignalSpy removed(&s, &GridDataSource::rowsRemoved);
    QSignalSpy changed(&s, &GridDataSource::rowChanged);
    QSignalSpy reset(&s, &GridDataSource::reset);

    // The insert goes in front of the current row, so the new row takes index 1 and the old rows 1
    // to 3 move down.
    QVERIFY(ds.setRecNo(1));
    QVERIFY(ds.insert());
    // The signal comes with the insert, before any post, and the row count already includes the
    // unfinished row. The arguments are the first row and the number of rows.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0], (QVariantList{1, 1}));
    QCOMPARE(s.rowCount(), 5);
    ds.setValue(u"Name"_s, u"новая"_s);
    QVERIFY(ds.post());
    // How many change signals an edit and its post raise is left open; only the row named by the
    // last one matters.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last()[0].toInt(), 1);
    QCOMPARE(s.value(1, 1).toString(), u"новая"_s);

    // With the new row at index 1 the ids stand as 1, new, 2, 3, 4, so index 3 is the row with id
    // 3.
    QVERIFY(ds.setRecNo(3));
    QVERIFY(ds.remove());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed[0], (QVariantList{3, 1}));

    // A restructure is a reset, and the field names follow it.
    ds.addField({u"Note"_s, FieldKind::Memo, 0});
    QVERIFY(reset.count() >= 1);
    QCOMPARE(s.fieldNames().last(), u"Note"_s);
}

// Under a filter the source's row numbers are those of the visible rows, for reading, for finding
// an id and for editing.
void TestDatasetGridSource::filterNarrowsRows()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds);
    QSignalSpy reset(&s, &GridDataSource::reset);
    // The predicate gets a raw index, counted over all the rows, and so has to read with
    // rawValueAt. Even ids pass, which leaves 2 and 4.
    ds.setFilter([](const Dataset &d, int raw) { return d.rawValueAt(raw, 0).toLongLong() % 2 == 0; });
    QCOMPARE(reset.count(), 1);
    QCOMPARE(ids(s), (QList<qint64>{2, 4}));
    // Id 4 is raw row 3 but visible row 1.
    QCOMPARE(s.rowOfId(qlonglong(4)), 1);
    // The edit has to land on id 4 as well. It stays open in the default mode, hence the separate
    // post.
    QVERIFY(s.setValue(1, 1, u"чётная"_s));
    QVERIFY(ds.post());
    QCOMPARE(ds.valueAt(1, u"Name"_s).toString(), u"чётная"_s);
}

// Covers the default mode: values set in one row gather in a single edit, and moving to another
// row posts it.
void TestDatasetGridSource::editKeptOpenUntilRowChanges()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds);
    int posts = 0;
    connect(&ds, &Dataset::afterPost, this, [&] { ++posts; });
    QVERIFY(s.setValue(0, 1, u"первая"_s));
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QVERIFY(s.setValue(0, 2, 1.25)); // the same row: the edit stays open
    QCOMPARE(posts, 0);
    // Row 0 is still in edit here. Setting a value in row 2 first posts row 0, which makes one
    // post for its two values, then moves the dataset's current row to 2 and opens a new edit
    // there.
    QVERIFY(s.setValue(2, 1, u"третья"_s)); // another row: the first is posted on the way
    QCOMPARE(posts, 1);
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(s.value(0, 1).toString(), u"первая"_s);
    QCOMPARE(s.value(0, 2).toDouble(), 1.25);
    // Nothing posts the last row by itself within this test, so the second post has to be asked
    // for.
    QVERIFY(ds.post());
    QCOMPARE(posts, 2);
}

// Valid rows are 0 to 3 and valid fields 0 to 2. The first two cases name an existing cell and
// fail on the value or the key; the last two point outside the table.
void TestDatasetGridSource::refusedValueChangesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text into a number") << 1 << 2 << QVariant(u"много"_s);
    QTest::newRow("key of a stored row") << 1 << 0 << QVariant(77);
    QTest::newRow("row out of range") << 8 << 1 << QVariant(u"x"_s);
    QTest::newRow("field out of range") << 1 << 5 << QVariant(u"x"_s);
}

void TestDatasetGridSource::refusedValueChangesNothing()
{
    QFETCH(int, row);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    // Each mode gets a dataset of its own, so the second pass does not depend on what the first
    // one left.
    for (auto mode : {DatasetGridSource::PostMode::KeepRowOpen, DatasetGridSource::PostMode::PostEachValue}) {
        MemoryDataset ds;
        fillMaster(ds);
        DatasetGridSource s(ds, mode);
        const QVariant before1 = s.value(1, 1);
        const QVariant before2 = s.value(1, 2);
        QVERIFY(!s.setValue(row, field, value));
        // A refusal must also close the edit it may have opened. A dataset left in Edit would
        // carry a half-made change into the next post.
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(s.value(1, 1), before1);
        QCOMPARE(s.value(1, 2), before2);
        // Guards the key case: row 1 must still have id 2 and not 77.
        QCOMPARE(s.rowId(1), QVariant(qlonglong(2)));
    }
}

// In PostEachValue mode setValue() posts before it returns, so a veto in beforePost shows as a
// false result, with the edit dropped and the old value back.
void TestDatasetGridSource::vetoedEditRefused()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds, DatasetGridSource::PostMode::PostEachValue);
    bool vetoPost = true;
    // The slot answers through the reference, so it has to run before the emit returns; a direct
    // connection ensures that.
    connect(
        &ds, &Dataset::beforePost, this, [&](bool &cancel) { cancel = vetoPost; }, Qt::DirectConnection);
    QVERIFY(!s.setValue(1, 1, u"нельзя"_s));
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(s.value(1, 1).toString(), u"запись 2"_s);
    // The same cell accepts a value once the veto is lifted, so the refused edit left nothing
    // behind that blocks the row.
    vetoPost = false;
    QVERIFY(s.setValue(1, 1, u"можно"_s));
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(s.value(1, 1).toString(), u"можно"_s);
}

void TestDatasetGridSource::readOnlyRefuses()
{
    MemoryDataset ds;
    fillMaster(ds);
    DatasetGridSource s(ds);
    s.setReadOnly(true);
    // The refusal comes without leaving the dataset in an edit state.
    QVERIFY(!s.setValue(0, 1, u"x"_s));
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(s.value(0, 1).toString(), u"запись 1"_s);
}

// A master without rows is a valid case and gives an empty source. The id may also come as text,
// as long as it converts to a number: "2" finds the row of master 2.
void TestDatasetGridSource::detailRowsOfOneMaster_data()
{
    QTest::addColumn<QVariant>("master");
    QTest::addColumn<QStringList>("rolls");
    QTest::newRow("three rows") << QVariant(qlonglong(1)) << QStringList{u"r1"_s, u"r3"_s, u"r5"_s};
    QTest::newRow("one row") << QVariant(qlonglong(3)) << QStringList{u"r4"_s};
    QTest::newRow("none") << QVariant(qlonglong(9)) << QStringList{};
    QTest::newRow("id as text") << QVariant(u"2"_s) << QStringList{u"r2"_s};
}

void TestDatasetGridSource::detailRowsOfOneMaster()
{
    QFETCH(QVariant, master);
    QFETCH(QStringList, rolls);
    TableDataset details(*m_db);
    details.open();
    DetailGridProvider provider(details);
    const auto s = provider.detailSource(master);
    // Checked before use, since the provider answers an id that is no number with a null source,
    // as the last line of this test shows.
    QVERIFY(s);
    QStringList got;
    for (int r = 0; r < s->rowCount(); ++r)
        got << s->value(r, s->fieldIndex(u"Roll"_s)).toString();
    QCOMPARE(got, rolls);
    QVERIFY(!provider.detailSource(u"не число"_s));
}

// Two views over one table are held at once, so each change can be checked both in the view it
// belongs to and in the one it must leave alone.
void TestDatasetGridSource::detailViewFollowsTable()
{
    TableDataset details(*m_db);
    details.open();
    DetailGridProvider provider(details);
    const auto one = provider.detailSource(qlonglong(1));
    const auto two = provider.detailSource(qlonglong(2));
    QSignalSpy inserted(one.get(), &GridDataSource::rowsInserted);
    QSignalSpy removed(one.get(), &GridDataSource::rowsRemoved);
    QSignalSpy otherInserted(two.get(), &GridDataSource::rowsInserted);

    // A row appended to the table for master 1, the way the record commands add one.
    QVERIFY(details.append());
    details.setValue(u"CurrentID"_s, 1);
    details.setValue(u"Roll"_s, u"r6"_s);
    QVERIFY(details.post());
    // Only the view of master 1 reports the row, once, although the link was set after the append.
    // It becomes row 3, after "r1", "r3" and "r5".
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(otherInserted.count(), 0);
    QCOMPARE(one->rowCount(), 4);
    QCOMPARE(one->value(3, 2).toString(), u"r6"_s);

    // A row inserted before the others shifts them without changing what the view shows.
    QVERIFY(details.first());
    // "r0" lands at the top of the table and so becomes row 0 of master 2's view, above "r2". All
    // of master 1's rows move down by one in the table, yet its row 0 must still read "r1".
    QVERIFY(details.insert());
    details.setValue(u"CurrentID"_s, 2);
    details.setValue(u"Roll"_s, u"r0"_s);
    QVERIFY(details.post());
    QCOMPARE(otherInserted.count(), 1);
    QCOMPARE(two->rowCount(), 2);
    QCOMPARE(two->value(0, 2).toString(), u"r0"_s);
    QCOMPARE(one->value(0, 2).toString(), u"r1"_s);

    // Deleting the row "r3" of master 1.
    QVERIFY(details.locate(u"Roll"_s, u"r3"_s));
    // "r3" is row 3 of the table by now (r0, r1, r2, r3) but row 1 of the view, and the signal has
    // to carry the view's number.
    QVERIFY(details.remove());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed[0], (QVariantList{1, 1}));
    QStringList got;
    for (int r = 0; r < one->rowCount(); ++r)
        got << one->value(r, 2).toString();
    QCOMPARE(got, (QStringList{u"r1"_s, u"r5"_s, u"r6"_s}));

    // A re-read of the table resets every view.
    QSignalSpy reset(one.get(), &GridDataSource::reset);
    details.refresh();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(one->rowCount(), 3);
}

void TestDatasetGridSource::detailEditWrittenThrough()
{
    TableDataset details(*m_db);
    details.open();
    DetailGridProvider provider(details);
    const auto one = provider.detailSource(qlonglong(1));
    // Row 1 of this view is "r3". The provider's sources post each value at once, so the dataset
    // is back in Browse and the file already holds 33.5.
    QVERIFY(one->setValue(1, one->fieldIndex(u"Metres"_s), 33.5));
    QCOMPARE(details.state(), Dataset::State::Browse);
    QCOMPARE(text(*m_reader, u"SELECT Metres FROM tblDetails WHERE Roll = 'r3'"_s), u"33.5"_s);
    QVERIFY(!one->setValue(1, one->fieldIndex(u"Metres"_s), u"не число"_s));
    QCOMPARE(text(*m_reader, u"SELECT Metres FROM tblDetails WHERE Roll = 'r3'"_s), u"33.5"_s);

    // The switch reaches sources handed out earlier as well as those asked for afterwards; both
    // are tried.
    provider.setReadOnly(true);
    QVERIFY(!one->setValue(1, one->fieldIndex(u"Metres"_s), 1));
    QVERIFY(!provider.detailSource(qlonglong(1))->setValue(0, 2, u"x"_s));
    QCOMPARE(text(*m_reader, u"SELECT Roll FROM tblDetails WHERE ID = 1"_s), u"r1"_s);
}

void TestDatasetGridSource::detailMovedToOtherMaster()
{
    TableDataset details(*m_db);
    details.open();
    DetailGridProvider provider(details);
    const auto one = provider.detailSource(qlonglong(1));
    const auto three = provider.detailSource(qlonglong(3));
    // "r5" moves from master 1 to master 3 by its link, as dragging detail rows does.
    QVERIFY(details.locate(u"Roll"_s, u"r5"_s));
    QVERIFY(details.edit());
    details.setValue(u"CurrentID"_s, 3);
    // After the post the row has left one view and joined the other. Id 5 stays with the row,
    // since only its link changed: master 1 keeps ids 1 and 3, master 3 has 4 and 5.
    QVERIFY(details.post());
    QCOMPARE(ids(*one), (QList<qint64>{1, 3}));
    QCOMPARE(ids(*three), (QList<qint64>{4, 5}));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDatasetGridSource)
#include "tst_datasetgridsource.moc"
