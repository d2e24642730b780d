// TableDataset: every post and delete reaches the file at once, the CurrentID range, restructuring
// in the file, and a refused write that leaves memory and file as they were.

#include "core/datasetsql.h"
#include "core/tabledataset.h"

#include "sqlvalues.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

using test::scalar;
using test::text;
} // namespace

// Exercises TableDataset on a real SQLite file holding one small table, tblDetails. init rebuilds
// the folder, the table and two connections before each test: datasets work through m_db, while
// m_reader looks at the same file from outside. A test moves the dataset through append, edit,
// setValue and post or cancel, then asks m_reader what arrived, so data held only in memory or in
// an open transaction can't pass for written data.
class TestTableDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void postsAreWrittenThrough();
    void rangeByCurrentId_data();
    void rangeByCurrentId();
    void insertInRangeGetsLink();
    void refusedWriteChangesNothing();
    void restructureInFile_data();
    void restructureInFile();

private:
    // Declared before the connections, so at destruction they close first and the folder is
    // removed last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<SQLite::Database> m_reader; // a second connection sees only what was written
};

void TestTableDataset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const std::string path = m_dir->filePath(u"database.edb"_s).toStdString();
    m_db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    datasetsql::createTable(*m_db, u"tblDetails"_s,
                            {systemfields::id(),
                             systemfields::currentId(),
                             {u"Roll"_s, FieldKind::Text, 512},
                             {u"Metres"_s, FieldKind::Float, 0}});
    // This index makes CurrentID the hard case for restructureInFile: SQLite refuses to drop a
    // column that is indexed.
    m_db->exec("CREATE INDEX tblDetails_CurrentID ON tblDetails (CurrentID)");
    // ID is left to the database, which numbers the rows 1 to 5. Master 1 gets r1, r3 and r5,
    // master 2 gets r2, master 3 gets r4; the expected counts below rest on this.
    m_db->exec("INSERT INTO tblDetails (CurrentID, Roll, Metres) VALUES "
               "(1, 'r1', 10), (2, 'r2', 20), (1, 'r3', 30), (3, 'r4', 40), (1, 'r5', 50)");
    // Opened last, because a read-only connection can't create the file.
    m_reader = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
}

void TestTableDataset::postsAreWrittenThrough()
{
    TableDataset ds(*m_db);
    ds.open();
    QCOMPARE(ds.recordCount(), 5);
    QVERIFY(ds.append());
    // The key is handed out at append, before the post: five rows exist, so it is 6.
    const qint64 id = ds.value(u"ID"_s).toLongLong();
    QCOMPARE(id, 6);
    ds.setValue(u"CurrentID"_s, 2);
    ds.setValue(u"Roll"_s, u"рулон"_s);
    QCOMPARE(scalar(*m_reader, u"SELECT count(*) FROM tblDetails"_s), 5); // not before the post
    QVERIFY(ds.post());
    QCOMPARE(text(*m_reader, u"SELECT Roll FROM tblDetails WHERE ID = 6"_s), u"рулон"_s);

    // locate makes r2 the current record; the edits, the cancel and the remove below all act on
    // it.
    QVERIFY(ds.locate(u"Roll"_s, u"r2"_s));
    QVERIFY(ds.edit());
    ds.setValue(u"Metres"_s, 21.5);
    QVERIFY(ds.post());
    QCOMPARE(text(*m_reader, u"SELECT Metres FROM tblDetails WHERE Roll = 'r2'"_s), u"21.5"_s);

    QVERIFY(ds.edit());
    ds.setValue(u"Metres"_s, 99);
    ds.cancel();
    QCOMPARE(text(*m_reader, u"SELECT Metres FROM tblDetails WHERE Roll = 'r2'"_s), u"21.5"_s);

    QVERIFY(ds.remove());
    QCOMPARE(scalar(*m_reader, u"SELECT count(*) FROM tblDetails WHERE Roll = 'r2'"_s), 0);
    // Five rows at the start, one appended, one removed.
    QCOMPARE(scalar(*m_reader, u"SELECT count(*) FROM tblDetails"_s), 5);

    // A cancelled insert never reaches the file; the key is not handed out twice.
    QVERIFY(ds.append());
    ds.cancel();
    QVERIFY(ds.append());
    // The cancelled append used up 7, so this one gets 8.
    QCOMPARE(ds.value(u"ID"_s).toLongLong(), 8);
    QVERIFY(ds.post());
    QCOMPARE(scalar(*m_reader, u"SELECT max(ID) FROM tblDetails"_s), 8);
}

void TestTableDataset::rangeByCurrentId_data()
{
    QTest::addColumn<qint64>("master");
    QTest::addColumn<QStringList>("rolls");
    QTest::newRow("three rows") << qint64(1) << QStringList{u"r1"_s, u"r3"_s, u"r5"_s};
    QTest::newRow("one row") << qint64(3) << QStringList{u"r4"_s};
    QTest::newRow("no rows") << qint64(9) << QStringList{};
}

void TestTableDataset::rangeByCurrentId()
{
    QFETCH(qint64, master);
    QFETCH(QStringList, rolls);
    TableDataset ds(*m_db);
    // Setting a master also loads the rows; no open call is needed.
    ds.setMasterId(master);
    QStringList seen;
    for (int r = 0; r < ds.recordCount(); ++r)
        seen << ds.valueAt(r, u"Roll"_s).toString();
    QCOMPARE(seen, rolls);
    // Without a master the range is lifted and the five rows are back.
    ds.setMasterId(std::nullopt);
    QCOMPARE(ds.recordCount(), 5);
}

void TestTableDataset::insertInRangeGetsLink()
{
    TableDataset ds(*m_db);
    ds.setMasterId(3);
    QVERIFY(ds.append());
    // append fills the link field from the master, so the new row belongs to the range without the
    // caller setting it.
    QCOMPARE(ds.value(u"CurrentID"_s).toLongLong(), 3);
    ds.setValue(u"Roll"_s, u"new"_s);
    QVERIFY(ds.post());
    QCOMPARE(scalar(*m_reader, u"SELECT CurrentID FROM tblDetails WHERE Roll = 'new'"_s), 3);
    // Moving a row to another master is a post like any other; it shows until the range is read again.
    QVERIFY(ds.first());
    QVERIFY(ds.edit());
    ds.setValue(u"CurrentID"_s, 1);
    QVERIFY(ds.post());
    // The moved row is still listed beside the new one; after refresh only the row that still has
    // master 3 is left.
    QCOMPARE(ds.recordCount(), 2);
    ds.refresh();
    QCOMPARE(ds.recordCount(), 1);
    // r1, r3 and r5 plus the row just moved.
    QCOMPARE(scalar(*m_reader, u"SELECT count(*) FROM tblDetails WHERE CurrentID = 1"_s), 4);
}

void TestTableDataset::refusedWriteChangesNothing()
{
    // The trigger aborts an update that would make Metres negative, which gives post a failure
    // from the database itself.
    m_db->exec("CREATE TRIGGER refuse BEFORE UPDATE ON tblDetails WHEN new.Metres < 0 "
               "BEGIN SELECT RAISE(ABORT, 'negative'); END");
    TableDataset ds(*m_db);
    ds.open();
    QVERIFY(ds.edit());
    ds.setValue(u"Metres"_s, -1);
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, ds.post());
    QCOMPARE(ds.state(), Dataset::State::Edit); // the edit stays pending
    // The edit survived the failed post, so it takes cancel to bring back the 10 of the first row.
    ds.cancel();
    QCOMPARE(ds.value(u"Metres"_s).toDouble(), 10.0);
    QCOMPARE(scalar(*m_reader, u"SELECT Metres FROM tblDetails WHERE ID = 1"_s), 10);
}

// Two ways to lose a column: Metres has no index on it, CurrentID has one and needs the table
// rebuilt.
void TestTableDataset::restructureInFile_data()
{
    QTest::addColumn<QString>("removed");
    QTest::newRow("plain column") << u"Metres"_s;
    QTest::newRow("indexed link column (table rebuilt)") << u"CurrentID"_s;
}

void TestTableDataset::restructureInFile()
{
    QFETCH(QString, removed);
    TableDataset ds(*m_db);
    ds.open();
    ds.addField({u"Colour"_s, FieldKind::Text, 512});
    // The new column gets a value before the other one is removed, so the removal has to carry it
    // over.
    QVERIFY(ds.locate(u"Roll"_s, u"r4"_s));
    QVERIFY(ds.edit());
    ds.setValue(u"Colour"_s, u"синий"_s);
    QVERIFY(ds.post());
    ds.removeField(removed);
    QVERIFY(!ds.hasField(removed));
    QVERIFY(!datasetsql::tableFields(*m_reader, u"tblDetails"_s)
                 .contains(FieldDef{removed, FieldKind::Float, 0}));
    // Four fields at the start, Colour added, one removed.
    QCOMPARE(datasetsql::tableFields(*m_reader, u"tblDetails"_s).size(), 4);
    QCOMPARE(text(*m_reader, u"SELECT Colour FROM tblDetails WHERE Roll = 'r4'"_s), u"синий"_s);
    // The inner query fixes the order by ID, so the joined text shows that no row was lost or
    // renumbered out of order.
    QCOMPARE(text(*m_reader, u"SELECT group_concat(Roll) FROM (SELECT Roll FROM tblDetails ORDER BY ID)"_s),
             u"r1,r2,r3,r4,r5"_s);
    // The index on CurrentID goes with its column; when Metres is removed it must still be there.
    if (removed != u"CurrentID")
        QCOMPARE(
            scalar(*m_reader, u"SELECT count(*) FROM sqlite_master WHERE name = 'tblDetails_CurrentID'"_s),
            1);
    QCOMPARE(text(*m_reader, u"PRAGMA integrity_check"_s), u"ok"_s);
    // Inside a caller's transaction the restructure goes with it.
    m_db->exec("BEGIN");
    // addField has to join the open transaction. If it committed by itself, the ROLLBACK could not
    // take Grade away again.
    ds.addField({u"Grade"_s, FieldKind::Integer, 0});
    m_db->exec("ROLLBACK");
    QCOMPARE(datasetsql::tableFields(*m_reader, u"tblDetails"_s).size(), 4);
    // The rollback went past the dataset, so it has to read the structure again before it is used.
    ds.refresh();
    QVERIFY(!ds.hasField(u"Grade"_s));
    // The dataset goes on writing with the new structure.
    QVERIFY(ds.append());
    ds.setValue(u"Colour"_s, u"белый"_s);
    QVERIFY(ds.post());
    // The restructured table still held five rows, so the appended one has ID 6.
    QCOMPARE(text(*m_reader, u"SELECT Colour FROM tblDetails WHERE ID = 6"_s), u"белый"_s);
}

QTEST_GUILESS_MAIN(TestTableDataset)
#include "tst_tabledataset.moc"
